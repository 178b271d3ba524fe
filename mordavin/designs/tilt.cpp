/*
 * Redraws the screen as a relief seen at an angle: a pixel that differs from the screen colour
 * becomes a line from its place on a tilted plane up to a height given by its brightness. draw()
 * copies the screen once, then walks the copy pixel by pixel and returns when a message waits; col
 * and row keep the place for the next call. finish_pass() notes the time, and calls that come
 * before tilt_interval has passed finish at once.
 */
#include "designs/tilt.h"

#include <algorithm>
#include <cmath>

#include "designs/design_util.h"
#include "designs/tilt_clock.h"
#include "engine/host.h"
#include "engine/paint_util.h"
#include "ftapp.h"
#include "ftdc.h"
#include "ftdisplay.h"
#include "ftglobals.h"
#include "shell/savewin.h"

namespace {
constexpr double kPi = 3.14159265358979323846;

// Compares the channels only, because the raw values may differ in flag bits such as the
// 0x02000000 added in draw().
bool same_rgb(const ft_Color& a, const ft_Color& b) {
  return a.red() == b.red() && a.green() == b.green() && a.blue() == b.blue();
}
}  // namespace

float saver_minutes() {
  if (swin) return swin->minutes_running();
  // The unsigned difference stays right when the tick count wraps round to 0.
  return static_cast<float>(static_cast<DWORD>(GetTickCount() - static_cast<DWORD>(app.start_time))) / 60000.0f;
}

// Slides the base of a line towards its tip until it is on the screen. The tip must already be on
// the screen, which also keeps the divisors from being 0. From (50, -100) to (150, 100) the base
// moves to (100, 0).
bool clip_to_screen(int& bx, int& by, int tx, int ty, int W, int H) {
  double x = bx, y = by;
  if (y < 0 || y > H - 1) {
    const double row = y < 0 ? 0 : H - 1;
    x += (tx - x) * (row - y) / (ty - y);
    y = row;
  }
  if (x < 0 || x > W - 1) {
    const double column = x < 0 ? 0 : W - 1;
    y += (ty - y) * (column - x) / (tx - x);
    x = column;
  }
  bx = trunc_i32(x);
  by = trunc_i32(y);
  return bx >= 0 && bx < W && by >= 0 && by < H;
}

TiltSaver::TiltSaver() {
  fill_colour.set_rgb(0, 0, 0);
  dla = 0;
  outline = false;
  pick_colours(false);
  anim_mode = 0;
  col = row = 0;
  low = high = 255;
  // Both are drawn again until the focal length lies strictly between half the distance and the
  // whole: 1000 allows 501 to 999.
  do {
    distance = static_cast<float>(trunc_i32(2000 * u()) + 100);
    focal = static_cast<float>(trunc_i32(2000 * u()) + 100);
  } while (!(distance / 2 < focal && focal < distance));
  turn = static_cast<float>(-(kPi / 4) * (2 * u() + 1));
  tilt = static_cast<float>(-(kPi / 2) * u());
  // project() uses these stored values, so a change of angle must renew them.
  sin_turn = std::sin(turn);
  sin_tilt = std::sin(tilt);
  cos_turn = std::cos(turn);
  cos_tilt = std::cos(tilt);
  use_power = trunc_i32(2 * u()) == 1;
  power = static_cast<float>(0.5 * u() + 0.5);
  // 1 means that a background fill is still due, 2 that it has been done.
  fill_state = trunc_i32(2 * u()) == 1 ? 1 : 0;
}

TiltSaver::~TiltSaver() {
  if (copy_held) {
    // A bitmap has to be selected out of its context before it can be deleted.
    SelectObject(mem_dc, old_bitmap);
    DeleteObject(copy_bitmap);
    copy_held = false;
  }
  if (mem_dc) DeleteDC(mem_dc);
}

void TiltSaver::print(std::ostream& os) const {
  os << distance << ' ' << focal << ' ' << turn << ' ' << tilt << ' ' << power << ' ';
  Saver::print(os);
}

// Turns the point, tilts it and divides by its depth Z, which is distance at the origin. At depth
// 0 it returns false and leaves sx and sy as they were.
bool TiltSaver::project(double x, double y, double z, double& sx, double& sy) const {
  const double X = -x * sin_turn + y * cos_turn;
  const double Y = -x * cos_turn * cos_tilt - y * sin_turn * cos_tilt + z * sin_tilt;
  const double Z = -x * cos_turn * sin_tilt - y * sin_turn * sin_tilt - z * cos_tilt + distance;
  if (Z == 0) return false;
  sx = X * focal / Z;
  sy = Y * focal / Z;
  return true;
}

double TiltSaver::brightness(int r, int g, int b) const {
  int n = 0, sum = 0;
  if (axis_bits & 1) sum += r, ++n;
  if (axis_bits & 2) sum += g, ++n;
  if (axis_bits & 4) sum += b, ++n;
  // With no channel chosen the brightness is 0; with red 100 and green 200 chosen it is 150.
  double v = n ? static_cast<double>(sum) / n : 0.0;
  if (use_power) v = std::pow(v, static_cast<double>(power));
  return v;
}

bool TiltSaver::copy_screen() {
  const int W = screen_width(), H = screen_height();
  copy_bitmap = CreateCompatibleBitmap(dc->handle, W, H);
  if (!copy_bitmap) return false;
  old_bitmap = SelectObject(mem_dc, copy_bitmap);
  if (BitBlt(mem_dc, 0, 0, W, H, dc->handle, 0, 0, SRCCOPY)) return true;
  SelectObject(mem_dc, old_bitmap);
  DeleteObject(copy_bitmap);
  copy_bitmap = nullptr;
  return false;
}

// The chances are nested: black 25 %, white 37.5 %, a grey about 28 % and the pen colour about 9
// %.
void TiltSaver::fill_once() {
  double r = u();
  if (r < 0.25) {
    fill_colour.set_rgb(0, 0, 0);
  } else if ((r = u()) < 0.5) {
    fill_colour.set_rgb(255, 255, 255);
  } else if ((r = u()) < 0.75) {
    const int grey = trunc_i32(256 * u());
    fill_colour.set_rgb(grey, grey, grey);
  } else {
    fill_colour = pen_colour;
  }
  ft_Brush b(fill_colour.value);
  dc->fill_screen(b);
  pen_up = 0;
  fill_state = 2;
}

void TiltSaver::finish_pass() {
  last_tilt = saver_minutes();
  if (fill_state == 2) screen_colour = fill_colour;
  end_section();
}

void TiltSaver::draw() {
  if (saver_minutes() - last_tilt < tilt_interval) {
    finish();
    return;
  }
  if (!dc || !dc->handle) return;
  if (!mem_dc) {
    mem_dc = CreateCompatibleDC(dc->handle);
    if (mem_dc) {
      SelectPalette(mem_dc, app.display.pal().handle, FALSE);
      RealizePalette(mem_dc);
    }
  }
  // Taken before the first line is drawn, so the walk reads the old picture and not its own lines.
  if (!copy_held && mem_dc) copy_held = copy_screen();
  if (!copy_held) {
    end_section();
  } else {
    const int W = screen_width(), H = screen_height();
    // Corners of the screen at height 0 give the offsets that centre the picture.
    double min_x = 1e300, max_x = -1e300, min_y = 1e300, max_y = -1e300;
    const int corners[4][2] = {{0, 0}, {W, 0}, {W, H}, {0, H}};
    for (const auto& c : corners) {
      double sx = 0, sy = 0;
      project(c[0], c[1], 0, sx, sy);
      const double px = std::trunc(sx + 0.5), py = std::trunc(sy + 0.5);
      min_x = std::min(min_x, px), max_x = std::max(max_x, px);
      min_y = std::min(min_y, py), max_y = std::max(max_y, py);
    }
    // A picture from -300 to 100 on a screen 800 wide gets 200 + 300 = 500 and so covers 200 to
    // 600.
    const std::int64_t offx = trunc_i64((W - (max_x - min_x)) / 2) - trunc_i64(min_x);
    const std::int64_t offy = trunc_i64((H - (max_y - min_y)) / 2) - trunc_i64(min_y);
    ft_Color last_pen = pen_colour;
    while (row < H) {
      if (paint::msg_waits()) return;
      const int x = col, y = row;
      // The position moves on before the tests below, so that skipping a pixel cannot repeat it.
      if (++col >= W) col = 0, ++row;
      ft_Color pixel(GetPixel(mem_dc, x, y) | (rgb_mode ? 0u : 0x02000000u));
      if (same_rgb(pixel, screen_colour)) continue;
      const double b = brightness(pixel.red(), pixel.green(), pixel.blue());
      // Includes the current pixel, so heights never go below 0: with low 55 and high 255, a
      // brightness of 155 gives 127.5.
      low = std::min(low, static_cast<float>(b));
      if (low == high) continue;
      const double h = (b - low) / (high - low) * 255;
      double sx = 0, sy = 0;
      if (!project(x, y, h, sx, sy)) continue;
      const int tx = trunc_i32(sx + offx), ty = trunc_i32(sy + offy);
      if (tx < 0 || tx >= W || ty < 0 || ty >= H) continue;
      if (!project(x, y, 0, sx, sy)) continue;
      int bx = trunc_i32(sx + offx), by = trunc_i32(sy + offy);
      if ((bx < 0 || bx >= W || by < 0 || by >= H) && !clip_to_screen(bx, by, tx, ty, W, H)) continue;
      // Held back until a line is certain to be drawn, so a pass without lines does not wipe the
      // screen.
      if (pen_up && fill_state == 1) fill_once();
      if (!same_rgb(pixel, last_pen)) {
        // The old pen must leave the context before it is deleted.
        dc->restore_pen();
        delete pen;  // null outside a paint step
        pen = new ft_Pen(pixel, 1, 0);
        dc->select_pen(*pen);
        last_pen = pixel;
      }
      MoveToEx(dc->handle, bx, by, nullptr);
      LineTo(dc->handle, tx, ty);
      ++lines;
    }
  }
  // If this returns, row is already at the end, so the next call skips the walk and finishes the
  // pass.
  if (paint::msg_waits()) return;
  finish_pass();
}
