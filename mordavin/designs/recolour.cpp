/*
 * Changes the colours of pixels on the screen in place. The constructor picks the operation and
 * its parameters. On each call draw goes through the areas of its group, scan_area walks one area
 * row by row, and recolour works out each new colour from the one just read. A waiting message can
 * stop the scan at nearly any point, so resume_area and point_y carry the position to the next
 * call. The mask and texture positions are members too and move on as pixels are scanned.
 */
#include "designs/recolour.h"

#include <algorithm>

#include "designs/design_util.h"
#include "engine/layout.h"
#include "engine/paint_util.h"
#include "ftdc.h"
#include "shell/savewin.h"

namespace {

int ch(std::uint32_t c, int k) { return color_channel(c, k); }

}  // namespace

RecolourSaver::RecolourSaver() {
  SaverHost& w = host();
  kind = design::pick_voted(16, 18);
  if (!paint::pal().palette_mode) {
    // Without a palette only the shift and the colour field make sense. Votes may rule
    // both out, so the picks are bounded; the last one stands.
    for (int tries = 0; tries < 1000 && !(kind == 0 || (kind == 6 && avt != 0)) && !paint::msg_waits(); ++tries)
      kind = design::pick_voted(16, 18);
  }
  design::remember_in(18, kind);
  texture_x = texture_y = 0;
  mask_rows = trunc_i32(8 * u()) + 1;
  mask_cols = trunc_i32(8 * u()) + 1;
  mask_x = mask_y = 0;
  mask.resize(static_cast<std::uint32_t>(mask_rows), static_cast<std::uint32_t>(mask_cols), false, true);
  const double p = u();
  for (int r = 0; r < mask_rows; ++r)
    for (int c = 0; c < mask_cols; ++c) {
      const int coin_value = trunc_i32(2 * u()) != 0 ? 1 : 0;
      mask[r][c] = coin_value < p ? 1 : 0;
    }
  // Counts the channels chosen by the low three bits: 5 selects red and blue and gives 2. With no
  // bit set it becomes 3, so it can always serve as a divisor.
  channel_count = ((axis_bits & 1) != 0) + ((axis_bits & 2) != 0) + ((axis_bits & 4) != 0);
  if (channel_count == 0) channel_count = 3;
  jitter = trunc_i32(65 * u());
  poster_step = range(254, 5) + 2;
  const int size = paint::pal_size();
  if (kind == 5) {
    target_index = trunc_i32(u() * size);
    offset_x = trunc_i32(5 * u()) + 2;
    offset_y = trunc_i32(5 * u()) + 2;
  } else if (kind == 12 || kind == 13) {
    target_index = trunc_i32(u() * size);
    offset_x = trunc_i32(2 * u()) + 2;
    offset_y = trunc_i32(2 * u()) + 2;
  } else if (kind == 9) {
    // Kind 9 uses the shifts as divisors, so they must not be zero.
    random_red = std::max(random_red, 1);
    random_green = std::max(random_green, 1);
    random_blue = std::max(random_blue, 1);
  }
  every_pixel = u() < w.regime_values[21] || kind == 2 || kind == 5 || kind == 8 || kind == 12 || kind == 13 ||
                kind == 15;
  dla = 0;
}

void RecolourSaver::print(std::ostream& os) const {
  os << kind;
  Saver::print(os);
}

// Gives a relief effect from the difference between the palette indices of a pixel and its offset
// neighbour. Equal indices give target_index, so even areas take one colour and edges stand out. A
// negative index wraps once: with 256 colours, i = 10, n = 60 and target 20, -30 becomes 226.
// Anything still negative becomes 0.
std::uint32_t RecolourSaver::relief(std::uint32_t c, int px, int py) {
  const int size = paint::pal_size();
  const int i = saver_nearest_index(ft_Color(c));
  const int nx = std::clamp(px + offset_x, 0, screen_width()), ny = std::clamp(py + offset_y, 0, screen_height());
  const std::uint32_t neighbour = dc && dc->handle ? design::read_pixel(dc->handle, nx, ny) : c;
  const int n = saver_nearest_index(ft_Color(neighbour));
  int j = i + (target_index - n);
  if (j < 0) j = std::max(0, size + j);
  return paint::pal().color(j);
}

std::uint32_t RecolourSaver::recolour(std::uint32_t c, int px, int py, float x, float y) {
  const int R = ch(c, 0), G = ch(c, 1), B = ch(c, 2);
  const int size = paint::pal_size();
  ft_Color out(c);
  switch (kind) {
    case 0:
      // The sum wraps instead of stopping at 255: 250 + 30 gives 24.
      out = paint::rgb((R + random_red) % 256, (G + random_green) % 256, (B + random_blue) % 256);
      out.jitter(jitter);
      break;
    case 1:
      out = paint::rgb(axis_bits & 1 ? 255 - R : R, axis_bits & 2 ? 255 - G : G, axis_bits & 4 ? 255 - B : B);
      break;
    case 2: {
      const int sum = (axis_bits & 1 ? R : 0) + (axis_bits & 2 ? G : 0) + (axis_bits & 4 ? B : 0);
      // Averages only the chosen channels, or all three when none is chosen. With red 100, blue
      // 250 and both selected, the grey is 175.
      const int v = axis_bits & 7 ? sum / channel_count : (R + G + B) / 3;
      out = paint::rgb(v, v, v);
      break;
    }
    case 3: out.darken(axis_bits); break;
    case 4: out.lighten(axis_bits); break;
    case 5:
    case 12: out = ft_Color(relief(c, px, py)); break;
    case 6:
      switch (avt) {
        case 1: out.lighten(axis_bits); break;
        case 2: out.darken(axis_bits); break;
        case 3: out.radial_scale(x, y, random_values[25], flag_r42); break;
        case 4: out.radial_blend(x, y, random_values[25], flag_r42); break;
        case 5: {
          const float v = random_values[24] >= 0.5f ? colour_at(0, y, x) : colour_at(0, x, y);
          out.scale(random_values[25] * v);
          break;
        }
        default: break;
      }
      break;
    // Scales the grey value to the palette, so the index stays below size: with 16 colours, grey
    // 166 gives 10 and grey 255 gives 15.
    case 7: out = ft_Color(paint::pal().color((R + G + B) / 3 * size / 256)); break;
    case 8: {
      const int rows = static_cast<int>(sample.m), cols = static_cast<int>(sample.n);
      // An empty sample gives 128, the neutral value that leaves the colour unchanged.
      const int t = rows > 0 && cols > 0 ? sample[std::clamp(texture_y, 0, rows - 1)][std::clamp(texture_x, 0, cols - 1)] : 128;
      // Values below 128 darken, down to half at 0, and higher ones move towards white. For v =
      // 150, t = 0 gives 75 and t = 255 gives 202.
      auto shade = [t](int v) { return t < 128 ? v - v * (128 - t) / 256 : v + (256 - v) * (t - 128) / 256; };
      out = paint::rgb(shade(R), shade(G), shade(B));
      // The texture moves on by one cell per call, not by screen position, so the order and number
      // of calls decide which cell a pixel gets.
      if (++texture_x >= cols) {
        texture_x = 0;
        if (++texture_y >= rows) texture_y = 0;
      }
      break;
    }
    case 9:
      // Rounds each channel down to a multiple of its shift: 250 with a shift of 30 gives 240. A
      // shift of 1 changes nothing.
      out = paint::rgb(R - R % std::max(random_red, 1), G - G % std::max(random_green, 1),
                       B - B % std::max(random_blue, 1));
      break;
    case 10: {
      const int i = saver_nearest_index(ft_Color(c));
      const int m = index_ramp.in_range(i) ? index_ramp[i] : 0;
      out = ft_Color(paint::pal().color(m));
      break;
    }
    case 11: out = paint::rgb(red_ramp[R], green_ramp[G], blue_ramp[B]); break;
    case 13: {
      const std::uint32_t p = relief(c, px, py);
      const int v = (ch(p, 0) + ch(p, 1) + ch(p, 2)) / 3;
      out = paint::rgb(v, v, v);
      break;
    }
    case 14: {
      const int s = std::max(poster_step, 1);
      // The integer division drops the remainder, so a step of 60 turns 150 into 120.
      out = paint::rgb(R / s * s, G / s * s, B / s * s);
      break;
    }
    case 15: {
      // The tint is the design colour with its green and blue exchanged, on purpose:
      // the picture takes a second colour of the same brightness.
      const double b = ((R + G + B) / 3) / 255.0;
      out = paint::rgb(trunc_i32(b * pen_colour.red()), trunc_i32(b * pen_colour.blue()),
                       trunc_i32(b * pen_colour.green()));
      break;
    }
    default: break;
  }
  return out.value;
}

void RecolourSaver::scan_area(Area& a) {
  HDC h = dc->handle;
  const float dx = a.scale_x, dy = a.scale_y;
  const bool flips = kind != 12 && kind != 13;
  while (point_y <= 1 && !paint::msg_waits()) {
    // Each row is paid for in advance, so a tall area does not use up the budgets partway through
    // the scan.
    ic = design::add_sat(ic, static_cast<std::int64_t>(decr) + 1);
    layout_budget = design::add_sat(layout_budget, static_cast<std::int64_t>(decr) + 1);
    const float y = point_y;
    const float fy = y * frame.half_height + frame.centre_y;
    float x = lower_edge(y, nullptr);
    const float xe = upper_edge(y, nullptr);
    const int py = paint::area_px(a, 0, fy, flips).y;
    texture_x = 0;
    while (x <= xe) {
      // The first mask index runs along the row and the second from row to row, which is why
      // mask_x wraps at mask_rows and mask_y at mask_cols.
      if (every_pixel || mask[mask_x][mask_y] == 1) {
        const float fx = x * frame.half_width + frame.centre_x;
        const int px = paint::area_px(a, fx, 0, flips).x;
        const std::uint32_t c = design::read_pixel(h, px, py);
        SetPixel(h, px, py, recolour(c, px, py, x, y));
        if (paint::msg_waits()) break;
      }
      if (paint::msg_waits()) break;
      x += dx;
      mask_x = (mask_x + 1) % std::max(mask_rows, 1);
      pace();
    }
    // A row that was broken off keeps its point_y, so the next call takes up the same row again.
    if (!paint::msg_waits()) {
      point_y = y + dy;
      mask_y = (mask_y + 1) % std::max(mask_cols, 1);
      mask_x = 0;
    }
  }
}

void RecolourSaver::draw() {
  // Kind 8 needs a sample to shade with, so one is fetched while the matrix still has a single
  // row.
  if (kind == 8 && sample.m == 1) sample_colours();
  ic = design::add_sat(ic, static_cast<std::int64_t>(decr) + 1);
  layout_budget = design::add_sat(layout_budget, static_cast<std::int64_t>(decr) + 1);
  if (dc && dc->handle) {
    dc->set_rop2(R2_COPYPEN);
    ListIter<Area*> it(areas);
    int index = 0;
    for (Area** pa = it.first(); pa && !time_up(); pa = it.next(), ++index) {
      // After an interruption, the areas before the stored one are passed over. The stored area
      // keeps its point_y, and clearing resume_area lets the following areas start from the first
      // row.
      if (resume_area >= 0 && index != resume_area) continue;
      if (resume_area < 0) {
        point_y = -1;
        texture_y = 0;
      } else {
        resume_area = -1;
      }
      if ((*pa)->group == group) scan_area(**pa);
      if (paint::msg_waits()) {
        resume_area = index;
        break;
      }
    }
  }
  if (step()) end_section();
}

void RecolourSaver::draw_spread5() { design::refuse(*this); }
