/*
 * Checks the date class through its public interface: day numbers, month lengths, parsing,
 * printing and editing. Several tests take their expected value from make_day, so they rest on
 * DayNumbers, which ties that function to fixed numbers. Two sweeps, over whole years and over
 * each second of a day, show that building a date and splitting it are inverse to each other.
 */
#include "ftdate.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

struct Parts {
  int y, mo, d, h, mi, s;
  // Lets one assertion compare all six fields.
  bool operator==(const Parts&) const = default;
};

Parts parts_of(const ft_Date& date) {
  Parts p{};
  date.parts(p.y, p.mo, p.d, p.h, p.mi, p.s);
  return p;
}

TEST(Date, DayNumbers) {
  EXPECT_EQ(ft_Date::make_day(1899, 12, 30, 0, 0, 0), 0);
  EXPECT_EQ(ft_Date::make_day(1900, 1, 1, 0, 0, 0), 2);
  // 29 February 2000 lies between, as 2000 divides by 400; 2100 divides by 100 but not by 400, so
  // there the step is one day.
  EXPECT_EQ(ft_Date::make_day(2000, 3, 1, 0, 0, 0) - ft_Date::make_day(2000, 2, 28, 0, 0, 0), 2);
  EXPECT_EQ(ft_Date::make_day(2100, 3, 1, 0, 0, 0) - ft_Date::make_day(2100, 2, 28, 0, 0, 0), 1);
  EXPECT_EQ(ft_Date::make_day(1998, 13, 1, 0, 0, 0), ft_Date::make_day(1999, 1, 1, 0, 0, 0));
  EXPECT_EQ(ft_Date::make_day(1998, 0, 1, 0, 0, 0), ft_Date::make_day(1997, 12, 1, 0, 0, 0));
  EXPECT_EQ(ft_Date::make_day(1998, -11, 1, 0, 0, 0), ft_Date::make_day(1997, 1, 1, 0, 0, 0));
  EXPECT_DOUBLE_EQ(ft_Date::make_day(1900, 1, 1, 12, 0, 0), 2.5);
}

TEST(Date, YearCompletion) {
  // Both sides of the limits: 69 goes to 2069 and 70 to 1970, while 100 is kept as it is.
  EXPECT_EQ(ft_Date(69, 1, 1, 0, 0, 0, false).year(), 2069);
  EXPECT_EQ(ft_Date(70, 1, 1, 0, 0, 0, false).year(), 1970);
  EXPECT_EQ(ft_Date(0, 6, 1, 0, 0, 0, false).year(), 2000);
  EXPECT_EQ(ft_Date(1899, 6, 1, 0, 0, 0, false).year(), 1899);
  EXPECT_EQ(ft_Date(1500, 6, 1, 0, 0, 0, false).year(), 1500);
  EXPECT_EQ(ft_Date(100, 6, 1, 0, 0, 0, false).year(), 100);
}

TEST(Date, DaysInMonthIsGregorian) {
  struct Case {
    int y, m, days;
  };
  // The last three months lie outside 1..12: 0 is December 1996, 14 is February 1998 and -10 is
  // February 1996, in a leap year.
  const Case cases[] = {{1900, 2, 28}, {2000, 2, 29}, {2100, 2, 28}, {1996, 2, 29}, {1997, 2, 28},
                        {1997, 4, 30}, {1997, 0, 31}, {1997, 14, 28}, {1997, -10, 29}};
  for (const Case& c : cases) EXPECT_EQ(ft_Date::days_in_month(c.y, c.m), c.days) << c.y << "/" << c.m;
}

TEST(Date, CalendarRoundTripOverCenturies) {
  // 1600, 2000 and 2400 are leap years, 1900 and 2100 are not; dates before 30 December 1899 also
  // exercise negative day numbers.
  for (int y : {1600, 1899, 1900, 1999, 2000, 2024, 2100, 2400}) {
    for (int m = 1; m <= 12; ++m) {
      for (int d = 1; d <= ft_Date::days_in_month(y, m); ++d) {
        ft_Date date(y, m, d, 0, 0, 0, false);
        int yy, mm, dd;
        date.split(yy, mm, dd);
        ASSERT_EQ(yy, y);
        ASSERT_EQ(mm, m);
        ASSERT_EQ(dd, d);
        EXPECT_TRUE(date.is_month_end() == (d == ft_Date::days_in_month(y, m)));
      }
    }
  }
}

TEST(Date, EverySecondOfADaySplitsBack) {
  // The same times at day 36525 and at day 1, since a double has fewer bits left for the fraction
  // as the day number grows.
  for (int y : {1999, 1899}) {
    for (int t = 0; t < 86400; ++t) {
      Parts want{y, 12, 31, t / 3600, t / 60 % 60, t % 60};
      ft_Date date(y, 12, 31, want.h, want.mi, want.s, false);
      ASSERT_EQ(parts_of(date), want) << t;
    }
  }
  // Just below midnight rounds up into the next day.
  ft_Date late(ft_Date::make_day(1999, 12, 31, 0, 0, 0) + 0.99999999);
  EXPECT_EQ(parts_of(late), (Parts{2000, 1, 1, 0, 0, 0}));
  EXPECT_STREQ(ft_Date(1998, 3, 5, 0, 2, 0, false).text(), "05-Mar-1998 00:02:00");
}

TEST(Date, Text) {
  EXPECT_STREQ(ft_Date(1998, 3, 5, 0, 0, 0, false).text(), "05-Mar-1998");
  EXPECT_STREQ(ft_Date(1998, 3, 5, 0, 0, 1, false).text(), "05-Mar-1998 00:00:01");
  EXPECT_STREQ(ft_Date(2001, 12, 31, 23, 59, 59, false).text(), "31-Dec-2001 23:59:59");
}

TEST(Date, Parse) {
  // Exact comparison works because parse ends in the same make_day call with the same numbers.
  const double want = ft_Date::make_day(1998, 3, 5, 10, 20, 30);
  EXPECT_EQ(ft_Date("5-mar-1998 10:20:30").day, want);
  EXPECT_EQ(ft_Date("05/03/1998 10:20:30").day, want);
  EXPECT_EQ(ft_Date("5.3.1998 10:20:30").day, want);
  EXPECT_EQ(ft_Date(ft_String("5-MARCH-1998 10:20:30")).day, want);
  EXPECT_EQ(ft_Date("980305").day, ft_Date::make_day(1998, 3, 5, 0, 0, 0));
  EXPECT_EQ(ft_Date("19980305").day, ft_Date::make_day(1998, 3, 5, 0, 0, 0));
  EXPECT_EQ(ft_Date("1-ju-1998").month(), 6);  // the first matching name wins
  EXPECT_EQ(ft_Date("1-xyz-1998").day, ft_Date::make_day(1998, 13, 1, 0, 0, 0));
  // Short or broken texts read what is there and never past the end.
  for (const char* text : {"", " ", "5-", "5-m", "1998 1", "12/", "x", "5-mar-1998 1"}) {
    // No value is expected here; the loop only has to finish without a crash or an exception.
    ft_Date d(text);
    (void)d.text();
  }
}

TEST(Date, AddAndClamp) {
  // 31 January is a month's end, so it moves to the end of February; april shows the same upwards,
  // from 30 to 31.
  ft_Date d(1997, 1, 31, 8, 30, 0, false);
  d.add(0, 1, 0, true);
  EXPECT_STREQ(d.text(), "28-Feb-1997 08:30:00");
  ft_Date april(1997, 4, 30, 0, 0, 0, false);
  april.add(0, 1, 0, true);
  EXPECT_STREQ(april.text(), "31-May-1997");
  ft_Date roll(1997, 1, 31, 0, 0, 0, false);
  // Without clamping, 31 February 1997 is three days past the 28th.
  roll.add(0, 1, 0, false);
  EXPECT_STREQ(roll.text(), "03-Mar-1997");
  ft_Date days(1997, 12, 30, 6, 0, 0, false);
  days.add(0, 0, 3, false);
  EXPECT_STREQ(days.text(), "02-Jan-1998 06:00:00");
  ft_Date leap(2000, 2, 29, 0, 0, 0, false);
  leap.add(1, 0, 0, true);
  EXPECT_STREQ(leap.text(), "28-Feb-2001");
  ft_Date back(1997, 3, 15, 0, 0, 0, false);
  // Month 3 - 14 = -11, which is January of the year before.
  back.add(0, -14, 0, true);
  EXPECT_STREQ(back.text(), "15-Jan-1996");
  ft_Date clamped(1997, 2, 31, 0, 0, 0, true);
  EXPECT_STREQ(clamped.text(), "28-Feb-1997");
}

TEST(Date, PartsAndSetters) {
  ft_Date d(1997, 6, 15, 13, 45, 50, false);
  EXPECT_EQ(d.year(), 1997);
  EXPECT_EQ(d.month(), 6);
  EXPECT_EQ(d.day_of_month(), 15);
  EXPECT_EQ(d.hour(), 13);
  EXPECT_EQ(d.minute(), 45);
  EXPECT_EQ(d.second(), 50);
  d.set_month(2);
  d.set_day(30);  // not clamped: rolls into March
  EXPECT_STREQ(d.text(), "02-Mar-1997 13:45:50");
  d.set_hour(0);
  d.set_minute(0);
  d.set_second(0);
  d.set_year(2004);
  EXPECT_STREQ(d.text(), "02-Mar-2004");
  d.to_month_end();
  EXPECT_STREQ(d.text(), "31-Mar-2004");
  EXPECT_TRUE(d.is_month_end());
  std::ostringstream os;
  os << d;
  EXPECT_EQ(os.str(), "31-Mar-2004");
}

}  // namespace
