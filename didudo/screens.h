// Pure helpers of the show: the clock's text, places on the screen, the calendar's
// month, the order of the entries, moving pictures, and the drawn standard screens.
#pragma once
#include <string>

#include "winapi.h"

namespace didudo {

// "h:mm:ss am" in 12-hour form (0 and 12 o'clock show as 12).
std::string ClockText(int hour, int minute, int second);
// "h:mm:ss am  mm/dd/yyyy" for the clock kind with the date.
std::string ClockText(const SYSTEMTIME& t, int clock_type);

// Corners of the screen, in the clock's order: 0 lower right, 1 upper right, 2 lower
// left, 3 upper left; 4 is the centre. `margin` pixels from the edges.
POINT PlaceAt(int corner, SIZE item, SIZE screen, int margin);
// The clock's places by its option; the logo's options map to the same corners.
int LogoCorner(int logo_status);

// Days in a month and the weekday (0 Sunday) of its first day.
int DaysInMonth(int year, int month);
int FirstWeekday(int year, int month);
const char* MonthName(int month);  // 1 to 12

// The entry to show after `current` (-1 before the first): in order it wraps; at
// random it is any entry, given a number in [0, 1).
int NextIndex(int current, int count, bool in_order, float rnd);

// One coordinate of a moving thing: steps by *d and turns at 0 and at limit.
void Bounce(int* pos, int* d, int limit);

// The standard screens draw into a screen-sized DC a little at each step.
class StandardScreen {
 public:
  void Reset(int kind, int width, int height, int line_width, unsigned seed);
  // Draws one step; every few hundred steps the screen starts afresh.
  void Step(HDC dc);
  int Kind() const { return kind_; }

 private:
  unsigned next();
  int kind_ = 0, w_ = 1, h_ = 1, lw_ = 1, steps_ = 0;
  unsigned seed_ = 1, hue_ = 0;
  int x_[4] = {}, y_[4] = {}, dx_[4] = {}, dy_[4] = {};
};

COLORREF HueColor(unsigned hue);

}  // namespace didudo
