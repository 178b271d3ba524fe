/*
 * Converts between calendar dates, text and a single day count held as a double. Dates given as
 * numbers, as text or by the system clock all end in make_day. Reading one back goes through
 * decompose, which separates the whole day from the seconds, and then calendar, which finds year,
 * month and day. The setters take the value apart, change one piece and rebuild it, leaving an
 * out-of-range piece for make_day to roll over.
 */
#include "ftdate.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "winapi.h"

namespace {

const char* const kMonthNames[13] = {"December", "January", "February", "March",     "April",
                                     "May",      "June",    "July",     "August",    "September",
                                     "October",  "November", "December"};
const int kMonthDays[13] = {31, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

constexpr std::int64_t kDayZero = 2415019;  // Julian day number of 30 December 1899

bool is_leap(std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// Brings the month into 1..12 and moves the year to match. Month 14 is February one year on; 24
// leaves remainder 0 and becomes December, with 23 / 12 adding one year. Month 0 is the previous
// December, and -12 the one before that.
void normalise_month(std::int64_t& year, std::int64_t& month) {
  if (month > 12) {
    year += (month - 1) / 12;
    month %= 12;
    if (month == 0) month = 12;
  } else if (month <= 0) {
    year -= (-month) / 12 + 1;
    month = month % 12 + 12;
  }
}

// The whole day and the seconds of the day, rounded to whole seconds; a time that
// rounds to 24:00:00 carries into the next day.
void decompose(double day, std::int64_t& whole, int& seconds) {
  // Infinities, NaN and huge values fall back to day 0, which keeps the integer conversions below
  // in range.
  if (!std::isfinite(day) || std::fabs(day) > 1e9) day = 0;
  // Floor, not truncation, so times before day 0 still count forwards from midnight: -0.25 is day
  // -1 at 18:00, as make_day builds it.
  double w = std::floor(day);
  long long s = std::llround((day - w) * 86400.0);
  if (s >= 86400) {
    s -= 86400;
    w += 1;
  }
  whole = static_cast<std::int64_t>(w);
  seconds = static_cast<int>(s);
}

// Inverse of the day count in make_day. Years begin in March here, so the leap day comes last and
// January and February have g = 14 and 15. For whole = 2, c is 2416557, d is 6615 and g is 14,
// giving day 1, month 14 - 13 = 1 and year 6615 - 4715 = 1900.
void calendar(std::int64_t whole, int& year, int& month, int& day) {
  std::int64_t a = whole + kDayZero;
  std::int64_t b = (4 * a - 7468865) / 146097;
  a = a + b + 1 - b / 4;
  std::int64_t c = a + 1524;
  std::int64_t d = (100 * c - 12210) / 36525;
  std::int64_t e = 365 * d + d / 4;
  std::int64_t g = (c - e) * 10000 / 306001;
  day = static_cast<int>(c - e - 153 * g / 5);
  std::int64_t mo = g - 1;
  if (mo > 12) mo = g - 13;
  month = static_cast<int>(mo);
  year = static_cast<int>(mo > 2 ? d - 4716 : d - 4715);
}

// The C rules for a decimal integer, on at most `len` characters from `pos`.
int number_at(const std::string& s, std::size_t pos, std::size_t len = std::string::npos) {
  // Lets parse ask for fields beyond the end of a short text, where substr could throw; they read
  // as 0.
  if (pos >= s.size()) return 0;
  std::string piece = s.substr(pos, len);
  long v = std::strtol(piece.c_str(), nullptr, 10);
  if (v > 2147483647L) v = 2147483647L;
  if (v < -2147483647L) v = -2147483647L;
  return static_cast<int>(v);
}

bool is_letter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

}  // namespace

ft_Date::ft_Date(const char* text) : day(parse(text)) {}

ft_Date::ft_Date(const ft_String& text) : day(parse(text.c_str())) {}

ft_Date::ft_Date(int year, int month, int day_of_month, int hour, int minute, int second, bool clamp) {
  if (clamp) {
    // Only days past the month's end are cut: 31 February 1997 becomes the 28th, while day 0 still
    // rolls back in make_day.
    int len = days_in_month(year >= 0 && year <= 99 ? year + (year > 69 ? 1900 : 2000) : year, month);
    if (day_of_month > len) day_of_month = len;
  }
  day = make_day(year, month, day_of_month, hour, minute, second);
}

double ft_Date::make_day(int year_in, int month_in, int day_of_month, int hour, int minute, int second) {
  std::int64_t year = year_in;
  std::int64_t month = month_in;
  if (year >= 0 && year <= 99) year += year > 69 ? 1900 : 2000;
  normalise_month(year, month);
  std::int64_t g;
  if (month <= 2) {
    year -= 1;
    g = month + 13;
  } else {
    g = month + 1;
  }
  // 1 January 1900 arrives here as year 1899 with g = 14: 428 + 693609 + 1 - 18 + 4 + 1720997 =
  // 2415021, which is day 2.
  std::int64_t jd = 153 * g / 5 + 1461 * year / 4 + day_of_month - year / 100 + (year / 100) / 4 + 1720997;
  // Summed as double, so large values cannot overflow an int; hour 25 lands in the next day.
  return static_cast<double>(jd - kDayZero) +
         (static_cast<double>(hour) * 3600 + static_cast<double>(minute) * 60 + second) / 86400.0;
}

int ft_Date::days_in_month(int year_in, int month_in) {
  std::int64_t year = year_in;
  std::int64_t month = month_in;
  normalise_month(year, month);
  if (month == 2 && is_leap(year)) return 29;
  return kMonthDays[month];
}

// The date runs to the first space: day first when it has a separator, otherwise yymmdd for six
// characters and yyyymmdd for other lengths. Nothing is rejected. Null counts as empty text and
// missing fields are 0, so an empty text rolls to 30 November 1999.
double ft_Date::parse(const char* text_in) {
  const std::string text(text_in ? text_in : "");
  std::size_t date_end = text.find(' ');
  if (date_end == std::string::npos) date_end = text.size();
  const std::string date = text.substr(0, date_end);
  int y = 0, mo = 0, d = 0;
  std::size_t sep = date.find_first_of("-/.");
  if (sep != std::string::npos && sep + 1 < date.size() && is_letter(date[sep + 1])) {
    d = number_at(date, 0);
    std::size_t sep2 = date.find_first_of("-/.", sep + 1);
    std::string name = date.substr(sep + 1, sep2 == std::string::npos ? std::string::npos : sep2 - sep - 1);
    // Stays 13 when no name matches, which make_day turns into January of the next year.
    mo = 13;
    for (int m = 1; m <= 12; ++m) {
      const char* full = kMonthNames[m];
      if (name.size() > std::strlen(full)) continue;
      bool same = true;
      for (std::size_t i = 0; i < name.size() && same; ++i)
        same = std::tolower(static_cast<unsigned char>(name[i])) ==
               std::tolower(static_cast<unsigned char>(full[i]));
      if (same) {
        mo = m;
        break;
      }
    }
    y = sep2 == std::string::npos ? 0 : number_at(date, sep2 + 1);
  } else if (sep != std::string::npos) {
    d = number_at(date, 0);
    mo = number_at(date, sep + 1);
    std::size_t sep2 = date.find_first_of("-/.", sep + 1);
    y = sep2 == std::string::npos ? 0 : number_at(date, sep2 + 1);
  } else if (date.size() == 6) {
    y = number_at(date, 0, 2);
    mo = number_at(date, 2, 2);
    d = number_at(date, 4, 2);
  } else {
    y = number_at(date, 0, 4);
    mo = number_at(date, 4, 2);
    d = number_at(date, 6, 2);
  }
  int h = 0, mi = 0, s = 0;
  if (date_end < text.size()) {
    // The time has fixed columns, 1, 4 and 7 characters after the space; the characters between
    // them are not checked.
    h = number_at(text, date_end + 1, 2);
    mi = number_at(text, date_end + 4, 2);
    s = number_at(text, date_end + 7, 2);
  }
  return make_day(y, mo, d, h, mi, s);
}

ft_Date ft_Date::now() {
  SYSTEMTIME st{};
  GetLocalTime(&st);
  return ft_Date(make_day(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond));
}

ft_Date ft_Date::today() { return ft_Date(std::floor(now().day)); }

void ft_Date::split(int& year, int& month, int& day_of_month) const {
  std::int64_t whole;
  int secs;
  decompose(day, whole, secs);
  calendar(whole, year, month, day_of_month);
}

void ft_Date::parts(int& year, int& month, int& day_of_month, int& hour, int& minute, int& second) const {
  std::int64_t whole;
  int secs;
  decompose(day, whole, secs);
  calendar(whole, year, month, day_of_month);
  hour = secs / 3600;
  minute = secs / 60 % 60;
  second = secs % 60;
}

const char* ft_Date::text() const {
  static char buf[64];
  int y, mo, d, h, mi, s;
  parts(y, mo, d, h, mi, s);
  char mon[4] = {0};
  std::memcpy(mon, kMonthNames[mo >= 0 && mo <= 12 ? mo : 0], 3);
  if (h + mi + s != 0)
    std::snprintf(buf, sizeof buf, "%02d-%3s-%04d %02d:%02d:%02d", d, mon, y, h, mi, s);
  else
    std::snprintf(buf, sizeof buf, "%02d-%3s-%04d", d, mon, y);
  return buf;
}

void ft_Date::add(int years, int months, int days, bool clamp) {
  // Plain day steps keep the exact fraction; the path below rounds the time to whole seconds.
  if (!clamp && years == 0 && months == 0) {
    day += days;
    return;
  }
  int y, mo, d, h, mi, s;
  parts(y, mo, d, h, mi, s);
  const int old_day = d;
  const int old_len = days_in_month(y, mo);
  std::int64_t ny = static_cast<std::int64_t>(y) + years;
  std::int64_t nm = static_cast<std::int64_t>(mo) + months;
  std::int64_t nd = static_cast<std::int64_t>(d) + days;
  normalise_month(ny, nm);
  if (clamp) {
    int len = days_in_month(static_cast<int>(ny), static_cast<int>(nm));
    // A date on the last day of its month lands on the last day of the target month: 30 April plus
    // one month is 31 May. Other days are only capped at the month's length.
    if ((years != 0 || months != 0) && old_day == old_len)
      nd = len;
    else if (nd > len)
      nd = len;
  }
  day = make_day(static_cast<int>(ny), static_cast<int>(nm), static_cast<int>(nd), h, mi, s);
}

bool ft_Date::is_month_end() const {
  int y, mo, d;
  split(y, mo, d);
  return d == days_in_month(y, mo);
}

void ft_Date::to_month_end() {
  int y, mo, d, h, mi, s;
  parts(y, mo, d, h, mi, s);
  day = make_day(y, mo, days_in_month(y, mo), h, mi, s);
}

// The getters share the rounding in decompose, so less than half a second before midnight on 31
// December this is already the next year.
int ft_Date::year() const {
  int y, mo, d;
  split(y, mo, d);
  return y;
}
int ft_Date::month() const {
  int y, mo, d;
  split(y, mo, d);
  return mo;
}
int ft_Date::day_of_month() const {
  int y, mo, d;
  split(y, mo, d);
  return d;
}
int ft_Date::hour() const {
  int y, mo, d, h, mi, s;
  parts(y, mo, d, h, mi, s);
  return h;
}
int ft_Date::minute() const {
  int y, mo, d, h, mi, s;
  parts(y, mo, d, h, mi, s);
  return mi;
}
int ft_Date::second() const {
  int y, mo, d, h, mi, s;
  parts(y, mo, d, h, mi, s);
  return s;
}

// The index follows the argument order of parts and must be 0 to 5. Values are not clamped, and
// years 0 to 99 are completed, so set_year(98) gives 1998.
void ft_Date::set_part(int index, int v) {
  int p[6];
  parts(p[0], p[1], p[2], p[3], p[4], p[5]);
  p[index] = v;
  day = make_day(p[0], p[1], p[2], p[3], p[4], p[5]);
}

void ft_Date::set_year(int v) { set_part(0, v); }
void ft_Date::set_month(int v) { set_part(1, v); }
void ft_Date::set_day(int v) { set_part(2, v); }
void ft_Date::set_hour(int v) { set_part(3, v); }
void ft_Date::set_minute(int v) { set_part(4, v); }
void ft_Date::set_second(int v) { set_part(5, v); }

void ft_Date::test() { std::cout << "ft_Date::test :  Undefine NDEBUG to test" << std::endl; }
