// A date and time of day held as one double: the day number counted from
// 30 December 1899 (day 0), with the time of day as its fraction. Day arithmetic
// and month lengths follow the Gregorian calendar.
#pragma once
#include <ostream>

#include "ftprintable.h"
#include "ftstring.h"

class ft_Date : public Printable {
 public:
  double day = 0;

  ft_Date() = default;
  explicit ft_Date(double d) : day(d) {}
  explicit ft_Date(const char* text);
  explicit ft_Date(const ft_String& text);
  ft_Date(int year, int month, int day_of_month, int hour, int minute, int second, bool clamp);

  static ft_Date now();
  static ft_Date today();

  // The day number of a calendar date and time. Years 0 to 99 are completed
  // (70..99 to 19xx, 0..69 to 20xx); months outside 1..12 roll into other years.
  static double make_day(int year, int month, int day_of_month, int hour, int minute, int second);
  static double parse(const char* text);
  static int days_in_month(int year, int month);

  void split(int& year, int& month, int& day_of_month) const;
  // The parts, the time rounded to whole seconds (a day's end carries into the next).
  void parts(int& year, int& month, int& day_of_month, int& hour, int& minute, int& second) const;
  // "dd-Mon-yyyy", with " hh:mm:ss" when the time is not midnight; in a shared
  // buffer valid until the next call.
  const char* text() const;

  void add(int years, int months, int days, bool clamp);
  bool is_month_end() const;
  void to_month_end();

  int year() const;
  int month() const;
  int day_of_month() const;
  int hour() const;
  int minute() const;
  int second() const;
  void set_year(int v);
  void set_month(int v);
  void set_day(int v);
  void set_hour(int v);
  void set_minute(int v);
  void set_second(int v);

  static void test();

  void print(std::ostream& os) const override { os << text(); }

 private:
  void set_part(int index, int v);
};
