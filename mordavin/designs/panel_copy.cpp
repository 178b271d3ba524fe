/*
 * Copies a random block of the screen into memory, stretches it to the size of the first area and
 * mixes it into the areas of the design's group. draw() chooses the block and builds the bitmap,
 * and blend_areas() walks the areas pixel by pixel. When a message interrupts the walk,
 * resume_area, point_x and point_y keep the place for the next call, and draw() leaves the section
 * open.
 */
#include "designs/panel_copy.h"

#include <algorithm>
#include <cstdlib>

#include "designs/design_util.h"
#include "engine/layout.h"
#include "engine/paint_util.h"
#include "ftdc.h"

// The sign is dropped before the wrap, so -10 gives 10 and not 246; 250 with full weight and a
// shift of 10 gives 260, hence 4. Widening to 64 bits keeps the absolute value of the smallest int
// defined.
int blend_channel(int s, int b, float mix, int shift) {
  const std::int32_t v = trunc_i32(s * static_cast<double>(mix) + b * (1.0 - mix) + shift);
  return static_cast<int>(std::llabs(static_cast<long long>(v)) % 256);
}

PanelCopySaver::PanelCopySaver() {
  kind = design::pick_voted(1, 17);
  design::remember_in(17, kind);
  mix = static_cast<float>(u());
  dt = pick_kinds(-1);
  if (u() < 0.2) {
    red_shift = range(256, 3);
    green_shift = range(256, 3);
    blue_shift = range(256, 3);
  }
  dla = 0;
  outline = false;
}

void PanelCopySaver::draw() {
  block = RECT{0, 0, 0, 0};
  Area** first = areas.at(0);
  const int w1 = first ? (*first)->width() : 0, h1 = first ? (*first)->height() : 0;
  if (!host().safe_mode && w1 >= 4 && h1 >= 4 && dc && dc->handle) {
    // The sum is formed in 64 bits, so decr + 1 cannot overflow before add_sat sees it.
    ic = design::add_sat(ic, static_cast<std::int64_t>(decr) + 1);
    layout_budget = design::add_sat(layout_budget, static_cast<std::int64_t>(decr) + 1);
    HDC h = dc->handle;
    design::MemoryBitmap a(h, w1, h1);
    if (a.ok()) {
      const int SW = screen_width(), SH = screen_height();
      bool accepted = false;
      int x = 0, y = 0, w = 1, hh = 1;
      // A block at least half the area's size in one direction, not too small to enlarge.
      while (!accepted && !paint::msg_waits()) {
        x = trunc_i32(u() * (SW - 2));
        y = trunc_i32(u() * (SH - 2));
        w = range(SW - x, 2) + 1;
        hh = range(SH - y, 2) + 1;
        // The whole-number ratios must lie in 1 to 255, so the block is never larger than the
        // area. With w1 = 320 a width of 200 is enough by itself, while a width of 100 needs a
        // height above h1 / 2. The last two tests keep the block on the screen.
        accepted = (w1 / 2 < w || h1 / 2 < hh) && w1 / w >= 1 && w1 / w < 256 && h1 / hh >= 1 && h1 / hh < 256 &&
                   x + w < SW && y + hh < SH;
      }
      if (accepted) {
        bool ok;
        {
          // The block is first copied at its own size and then stretched from memory; b lives just
          // for this scope and is gone before the blend starts.
          design::MemoryBitmap b(h, w, hh);
          ok = b.ok() && StretchBlt(b.dc, 0, 0, w, hh, h, x, y, w, hh, SRCCOPY) &&
               StretchBlt(a.dc, 0, 0, w1, h1, b.dc, 0, 0, w, hh, SRCCOPY);
        }
        if (ok) {
          block = RECT{x, y, w, hh};
          blend_areas(a.dc, w1, h1);
        }
      }
    }
  }
  if (!paint::msg_waits()) end_section();
}

void PanelCopySaver::blend_areas(HDC mem, int w1, int h1) {
  HDC h = dc->handle;
  Area** pf = areas.at(0);
  if (!pf) return;
  const Area& first = **pf;
  // Pixel of the first area's unit corner; subtracting it turns screen positions into bitmap
  // positions that start at 0.
  const POINT origin = paint::area_px(first, -1, -1);
  const int shift[3] = {red_shift, green_shift, blue_shift};
  ListIter<Area*> it(areas);
  int index = 0;
  for (Area** pa = it.first(); pa; pa = it.next(), ++index) {
    Area& a = **pa;
    bool resumed = false;
    // Areas before the saved one are passed over. A message during this search leaves resume_area
    // set, so the place is not lost.
    if (resume_area >= 0) {
      if (index < resume_area) {
        if (paint::msg_waits()) break;
        continue;
      }
      resume_area = -1;
      resumed = true;
    }
    if (a.group == group) {
      float y = resumed ? point_y : -1.0f;
      float x = resumed ? point_x : lower_edge(-1, nullptr);
      float xe = upper_edge(y, resumed ? &a : nullptr);
      const float dx = a.scale_x, dy = a.scale_y;
      // Depends on y alone, so it is called again just when the row changes. The clamp keeps
      // rounding at the edges inside the bitmap.
      auto rows = [&](int& screen_row, int& block_row) {
        const float fy = y * frame.half_height + frame.centre_y;
        screen_row = paint::area_px(a, 0, fy).y;
        block_row = std::clamp(paint::area_px(first, 0, fy).y - origin.y, 0, h1 - 1);
      };
      int sy = 0, by = 0;
      rows(sy, by);
      while (y <= 1) {
        if (paint::msg_waits()) break;
        const float fx = x * frame.half_width + frame.centre_x;
        const int sx = paint::area_px(a, fx, 0).x;
        const int bx = std::clamp(paint::area_px(first, fx, 0).x - origin.x, 0, w1 - 1);
        const std::uint32_t s = design::read_pixel(h, sx, sy), b = design::read_pixel(mem, bx, by);
        int c[3];
        for (int k = 0; k < 3; ++k) c[k] = blend_channel(color_channel(s, k), color_channel(b, k), mix, shift[k]);
        SetPixel(h, sx, sy, paint::rgb(c[0], c[1], c[2]).value);
        x += dx;
        if (x > xe) {
          y += dy;
          rows(sy, by);
          x = lower_edge(y, &a);
          xe = upper_edge(y, &a);
        }
        if (anim_mode != 0) pace();
      }
      point_x = x;
      point_y = y;
    }
    // If the message came just after the area was finished, the saved point_y lies above 1 and the
    // resumed loop ends at once.
    if (paint::msg_waits()) {
      resume_area = index;
      break;
    }
  }
}

void PanelCopySaver::draw_spread10() { design::refuse(*this); }
void PanelCopySaver::draw_spread12() { design::refuse(*this); }
