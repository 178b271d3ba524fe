/*
 * Paints a colour ramp over an area row by row, as lines on a palette display and as cells
 * otherwise. The constructor settles straight or ring mode, the cell size and the two end colours;
 * drawing only reads them. Each draw call derives the channel slopes, then paints rows while
 * step() allows. Progress lives in point_y, so a stopped call leaves the next row to the following
 * one.
 */
#include "designs/ring_shade.h"

#include <algorithm>
#include <cmath>

#include "designs/budget.h"
#include "engine/paint_util.h"
#include "engine/sprite.h"

namespace {
bool palette_display() { return paint::pal().palette_mode; }
}  // namespace

RingShadeSaver::RingShadeSaver() {
  SaverHost& w = host();
  const bool pal = palette_display();
  const float f = pal ? 1.0f : 7.5f;
  cell_w = units_per_pixel_x * f;
  cell_h = units_per_pixel_y * f;
  if (pal) {
    radial = false;
  } else {
    // Spread 8 forces rings; otherwise they come up half the time, but not at speed 3 or spread 4.
    // u() stands first, so a random number is used up whatever the outcome.
    radial = (u() < 0.5 && w.speed != 3 && spread != 4) || spread == 8;
  }
  if (radial) {
    dt = pick_kinds(-1);
    setup_kind(dt);
    const double fx = pw == 1 ? 1.0 : std::max(1.0, (0.2 * random_values[13] + 0.8) * pw);
    const double fy = ph == 1 ? 1.0 : std::max(1.0, (0.2 * random_values[14] + 0.8) * ph);
    cell_w = static_cast<float>(units_per_pixel_x * fx);
    cell_h = static_cast<float>(units_per_pixel_y * fy);
    dla = 0;
  } else {
    setup_style(lt);
    float ew = 0, eh = 0;
    if (lt == 3) {
      ew = size2_w, eh = size2_h;
    } else if (lt == 4) {
      ew = mfbw, eh = mfbh;
    } else if (lt == 8 || lt == 10) {
      Sprite& sp = sprite();
      const int border = sp.shift_on ? sp.shift_half : 0;
      ew = static_cast<float>(sp.cols() + border);
      eh = static_cast<float>(sp.rows() + border);
    }
    // Styles other than 3, 4, 8 and 10 leave ew and eh at 0, so their cells keep the size set at
    // the top.
    cell_w = std::max(cell_w, 2 * units_per_pixel_x * ew);
    cell_h = std::max(cell_h, 2 * units_per_pixel_y * eh);
  }
  if (pal) {
    if (u() < design::regime(55)) {
      shade_a.random(spread);
      shade_b.random(spread);
    } else {
      shade_a = paint::black();
      shade_b = pen_colour;
    }
  } else {
    ft_Color c[4];
    for (auto& k : c) k.random(spread);
    // One weight serves all three channels, so the result lies on the straight line between the
    // two colours.
    auto mix = [&](const ft_Color& p, const ft_Color& q) {
      const double m = u();
      return paint::rgb(trunc_i32(m * p.red() + (1 - m) * q.red()), trunc_i32(m * p.green() + (1 - m) * q.green()),
                        trunc_i32(m * p.blue() + (1 - m) * q.blue()));
    };
    shade_a = mix(c[0], c[1]);
    shade_b = mix(c[2], c[3]);
  }
  background_done = false;
}

void RingShadeSaver::restart_kind() {
  if (radial)
    setup_kind(dt);
  else
    setup_style(lt);
}

void RingShadeSaver::slopes(int slope[3]) const {
  const double span = radial ? std::sqrt(8.0) : 2.0;
  slope[0] = trunc_i32((shade_b.red() - shade_a.red()) / span);
  slope[1] = trunc_i32((shade_b.green() - shade_a.green()) / span);
  slope[2] = trunc_i32((shade_b.blue() - shade_a.blue()) / span);
}

ft_Color RingShadeSaver::shade_at(double d, const int slope[3]) const {
  auto ch = [&](int k, int base) { return std::clamp(trunc_i32(d * slope[k] + base), 0, 255); };
  return paint::rgb(ch(0, shade_a.red()), ch(1, shade_a.green()), ch(2, shade_a.blue()));
}

void RingShadeSaver::paint_row(const int slope[3]) {
  design::top_up(*this);
  const float y = point_y;
  const ft_Color row = shade_at(static_cast<double>(y) + 1, slope);
  if (palette_display()) {
    if (random_values[0] < 0.25f) mlw = std::max(1, min_width + range(60 - min_width, 3));
    float x1 = lower_edge(y, nullptr), y1 = y, x2 = upper_edge(y, nullptr), y2 = y;
    map_point(x1, y1);
    map_point(x2, y2);
    paint_line(x1, y1, x2, y2, row);
  } else {
    const float step = design::forward(cell_w);
    // Starts on a multiple of step at or below the edge, so cells line up from row to row: edge
    // -0.93 with step 0.1 gives -1.0.
    float x = static_cast<float>(std::floor(lower_edge(y, nullptr) / step) * step);
    do {
      design::top_up(*this);
      ft_Color c = row;
      if (radial) {
        const double dx = x - shift_x, dy = y - shift_y;
        c = shade_at(std::sqrt(dx * dx + dy * dy), slope);
      }
      const ft_Brush brush(c.value);
      fill_rect(x, y, brush);
      x += step;
    } while (upper_edge(y, nullptr) >= x);
  }
  point_y = y + design::forward(cell_h);
}

void RingShadeSaver::draw() {
  if (!host().keep_desktop) {
    if (!palette_display() && host().speed == 1) dla = 5;
    int slope[3];
    slopes(slope);
    design::top_up(*this);
    do paint_row(slope);
    while (step() && point_y <= 1);
  }
  // Also reached when the desktop is kept, so the section ends without any painting.
  if (step()) end_section();
}
