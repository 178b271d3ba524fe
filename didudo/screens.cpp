/*
 * Works out text, places, dates and colours for the show from plain arguments, and draws the
 * moving line pictures. The free functions keep no state between calls; the drawing class does,
 * and expects Reset before its first Step. Reset scatters four points and gives them speeds; each
 * Step then moves them with Bounce, takes a pen colour from HueColor and adds one figure to what
 * the DC already holds, so the caller should hand in the same DC every time.
 */
#include "screens.h"

#include <algorithm>
#include <cstdio>

namespace didudo {

std::string ClockText(int hour, int minute, int second) {
  // Hour 0 gives 12 am, 12 gives 12 pm and 13 gives 1 pm.
  int h = hour % 12 == 0 ? 12 : hour % 12;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%d:%02d:%02d %s", h, minute, second, hour < 12 ? "am" : "pm");
  return buf;
}

std::string ClockText(const SYSTEMTIME& t, int clock_type) {
  std::string s = ClockText(t.wHour, t.wMinute, t.wSecond);
  if (clock_type == 1) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "  %02d/%02d/%04d", t.wMonth, t.wDay, t.wYear);
    s += buf;
  }
  return s;
}

POINT PlaceAt(int corner, SIZE item, SIZE screen, int margin) {
  int left = margin, top = margin;
  int right = screen.cx - item.cx - margin, bottom = screen.cy - item.cy - margin;
  switch (corner) {
    case 0: return {right, bottom};
    case 1: return {right, top};
    case 2: return {left, bottom};
    case 3: return {left, top};
    default: return {(screen.cx - item.cx) / 2, (screen.cy - item.cy) / 2};
  }
}

// The logo's options list the corners in another order than PlaceAt does: option 0, upper right,
// becomes corner 1. -1 and numbers above 6 fall to the centre.
int LogoCorner(int logo_status) {
  // Upper Right, Lower Right, Upper Left, Lower Left, Center (and the "only logo" kinds).
  static const int map[] = {1, 0, 3, 2, 4, 4, 4};
  return logo_status >= 0 && logo_status < 7 ? map[logo_status] : 4;
}

int DaysInMonth(int year, int month) {
  static const int d[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // 2000 and 2024 get 29 days here; 1900 goes on to the table's 28. The month must be at least 1.
  if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0)) return 29;
  return d[(month - 1) % 12];
}

int FirstWeekday(int year, int month) {
  // Sakamoto's method for the first day of the month.
  static const int t[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  // January and February count with the year before, so that a leap day comes last. March 2024:
  // 2024 + 506 - 20 + 5 + 2 + 1 = 2518, and 2518 % 7 = 5, a Friday.
  int y = month < 3 ? year - 1 : year;
  return (y + y / 4 - y / 100 + y / 400 + t[month - 1] + 1) % 7;
}

const char* MonthName(int month) {
  static const char* names[] = {"January", "February", "March",     "April",   "May",      "June",
                                "July",    "August",   "September", "October", "November", "December"};
  return names[(month - 1) % 12];
}

int NextIndex(int current, int count, bool in_order, float rnd) {
  if (count <= 0) return -1;
  if (in_order) return (current + 1) % count;
  int i = static_cast<int>(rnd * static_cast<float>(count));
  // With three entries 0.5 gives 1. The clamp catches a product that reaches count itself.
  return std::clamp(i, 0, count - 1);
}

void Bounce(int* pos, int* d, int limit) {
  *pos += *d;
  if (*pos < 0) *pos = 0, *d = -*d;
  // A negative limit, as for a picture wider than the screen, holds the position at 0.
  if (*pos > limit) *pos = std::max(0, limit), *d = -*d;
}

COLORREF HueColor(unsigned hue) {
  // Three ramps of 256 steps run from red at 0 to green at 256, blue at 512 and back towards red.
  hue %= 768;
  int a = static_cast<int>(hue % 256), b = 255 - a;
  if (hue < 256) return RGB(b, a, 0);
  if (hue < 512) return RGB(0, b, a);
  return RGB(a, 0, b);
}

unsigned StandardScreen::next() {
  seed_ = seed_ * 1103515245u + 12345u;
  // The low bits of such a generator repeat in short cycles, so 15 higher ones are used: 0 to
  // 32767.
  return (seed_ >> 16) & 0x7FFF;
}

void StandardScreen::Reset(int kind, int width, int height, int line_width, unsigned seed) {
  // Both sizes are divisors, here and in Step, so neither may be 0.
  kind_ = kind, w_ = std::max(1, width), h_ = std::max(1, height), lw_ = std::max(1, line_width);
  seed_ = seed ? seed : 1;
  steps_ = 0;
  for (int i = 0; i < 4; ++i) {
    x_[i] = static_cast<int>(next() % static_cast<unsigned>(w_));
    y_[i] = static_cast<int>(next() % static_cast<unsigned>(h_));
    dx_[i] = static_cast<int>(next() % 9) + 3;
    dy_[i] = static_cast<int>(next() % 9) + 3;
  }
}

void StandardScreen::Step(HDC dc) {
  // Reset puts steps_ at 0, so the first step after it clears the canvas.
  if (steps_++ % 600 == 0) {
    RECT all{0, 0, w_, h_};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  }
  hue_ += 3;
  HPEN pen = CreatePen(PS_SOLID, lw_, HueColor(hue_));
  HGDIOBJ old_pen = SelectObject(dc, pen);
  HGDIOBJ old_brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  for (int i = 0; i < 4; ++i) {
    Bounce(&x_[i], &dx_[i], w_ - 1);
    Bounce(&y_[i], &dy_[i], h_ - 1);
  }
  int cx = w_ / 2, cy = h_ / 2;
  auto line = [&](int x1, int y1, int x2, int y2) {
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
  };
  // The first two points taken relative to the centre, for the mirrored kinds.
  int ax = x_[0] - cx, ay = y_[0] - cy, bx = x_[1] - cx, by = y_[1] - cy;
  switch (kind_) {
    case 0:  // four-fold mirror
      for (int sx : {-1, 1})
        for (int sy : {-1, 1}) line(cx + sx * ax, cy + sy * ay, cx + sx * bx, cy + sy * by);
      break;
    case 1:  // eight-fold: the mirror and its turn by a quarter
      for (int sx : {-1, 1})
        for (int sy : {-1, 1}) {
          line(cx + sx * ax, cy + sy * ay, cx + sx * bx, cy + sy * by);
          // The turn swaps the offsets and scales them to the screen's shape: at 800 by 600, ay =
          // 300 reaches 400 across.
          line(cx + sx * ay * w_ / h_, cy + sy * ax * h_ / w_, cx + sx * by * w_ / h_, cy + sy * bx * h_ / w_);
        }
      break;
    case 2:  // mirrored boxes
      for (int sx : {-1, 1})
        for (int sy : {-1, 1}) {
          int l = cx + sx * ax, t = cy + sy * ay, r = cx + sx * bx, b = cy + sy * by;
          // Mirroring can swap the corners, and Rectangle leaves out its right and bottom edges,
          // hence the + 1.
          Rectangle(dc, std::min(l, r), std::min(t, b), std::max(l, r) + 1, std::max(t, b) + 1);
        }
      break;
    case 3:  // one bouncing line
      line(x_[0], y_[0], x_[1], y_[1]);
      break;
    default: {  // a bouncing four-cornered shape
      POINT p[4];
      for (int i = 0; i < 4; ++i) p[i] = {x_[i], y_[i]};
      Polygon(dc, p, 4);
      break;
    }
  }
  // The pen must be out of the DC before it can be deleted.
  SelectObject(dc, old_brush);
  SelectObject(dc, old_pen);
  DeleteObject(pen);
}

}  // namespace didudo
