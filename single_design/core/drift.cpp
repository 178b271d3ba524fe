/*
 * Animates a moving line as a kaleidoscopic figure with a limited trail. The constructors make the
 * random choices; draw() then computes two endpoints per frame and hands them to paint_figure,
 * directly or through paint_reflected, which turns, tiles and colours the copies and sends them to
 * GDI. The endpoints go into the global trail ring, and once that is full store_line repaints the
 * oldest line in the erase colour. Erasing repeats the original geometry, so the form() fields,
 * reflections and half sizes must not change while a trail is on the screen.
 */
#include "drift.h"

#include <algorithm>
#include <cmath>

#include "complex_ops.h"
#include "ftapp.h"
#include "ftcolor.h"
#include "ftdc.h"
#include "palette.h"
#include "shell.h"

// The index and the full flag belong to the saver object, not to these buffers, so a new saver
// overwrites the lines an earlier design left here before it reads a slot.
TrailBuffers trail;

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr double kHalfRoot2 = 0.7071067811865475;

void rot(double phi, float x, float y, float& ox, float& oy) {
  const double c = std::cos(phi), s = std::sin(phi);
  ox = static_cast<float>(x * c - y * s);
  oy = static_cast<float>(x * s + y * c);
}

std::uint32_t relative_bit() { return *rgb_flag() ? 0u : 0x02000000u; }

// The mask keeps an out-of-range channel from spilling into its neighbour, but it wraps rather
// than clamps: 300 becomes 44.
std::uint32_t build_rgb(int r, int g, int b) {
  return static_cast<std::uint32_t>(r & 0xFF) | static_cast<std::uint32_t>(g & 0xFF) << 8 |
         static_cast<std::uint32_t>(b & 0xFF) << 16 | relative_bit();
}
}  // namespace

// b and c are the Cartesian x and y, both computed before r is overwritten. On return r holds x
// and a holds y: r = 1, a = 0 becomes (0.7071, 0.7071).
void rotate45(float& r, float& a) {
  const double b = r * std::cos(a * kPi), c = r * std::sin(a * kPi);
  r = static_cast<float>((b - c) * kHalfRoot2);
  a = static_cast<float>((b + c) * kHalfRoot2);
}

Segment rotated_copy(const FigureForm& f, int s, float x1, float y1, float x2, float y2) {
  const int n = std::max(f.rotes, 1);
  // The modulo closes the polygon: with 4 copies, copy 3 ends at angle 0, where copy 0 starts.
  const double th = s * 2 * kPi / n, th2 = ((s + 1) % n) * 2 * kPi / n;
  const bool odd = s % 2 == 1;
  if (f.reflect && odd) {
    y1 = -y1;
    y2 = -y2;
  }
  Segment r;
  if (!f.do_poly) {
    rot(th, x1, y1, r.px, r.py);
    rot(th, x2, y2, r.qx, r.qy);
  } else if (!f.in_out) {
    rot(th, x1, y1, r.px, r.py);
    rot(th2, x1, y1, r.qx, r.qy);
  } else {
    const float k1 = f.in_out_unit ? 1.0f : std::fabs(x2), k2 = std::fabs(y2);
    // Here both corners come from the first endpoint, scaled by k1 and k2 in turn around the
    // figure. For (0.5, 0.25) with k1 = 0.2, k2 = 0.6 and 4 copies, copy 0 runs from (0.1, 0.05)
    // to (-0.15, 0.3).
    if (f.in_out_alternate) {
      const float ka = odd ? k2 : k1, kb = odd ? k1 : k2;
      rot(th, x1, y1, r.px, r.py);
      rot(th2, x1, y1, r.qx, r.qy);
      r.px *= ka;
      r.py *= ka;
      r.qx *= kb;
      r.qy *= kb;
    } else if (odd) {
      // Even copies run from the first endpoint to the second and odd ones back again, so without
      // reflect copy 1 begins at the point where copy 0 ended.
      rot(th, x2 * k2, y2 * k2, r.px, r.py);
      rot(th2, x1 * k1, y1 * k1, r.qx, r.qy);
    } else {
      rot(th, x1 * k1, y1 * k1, r.px, r.py);
      rot(th2, x2 * k2, y2 * k2, r.qx, r.qy);
    }
  }
  return r;
}

Segment tiled(const FigureForm& f, const Segment& r, int i, int j) {
  Segment m = r;
  // Neighbouring tiles become mirror images that meet along their shared edge. The flip is about
  // the centre of the whole square, so it must come before the mapping into the tile.
  if (i % 2 == 1) {
    m.px = -m.px;
    m.qx = -m.qx;
  }
  if (j % 2 == 1) {
    m.py = -m.py;
    m.qy = -m.qy;
  }
  const float xlo = 2.0f * i / f.tiles_x - 1, xhi = 2.0f * (i + 1) / f.tiles_x - 1;
  const float ylo = 2.0f * j / f.tiles_y - 1, yhi = 2.0f * (j + 1) / f.tiles_y - 1;
  auto mx = [&](float x) { return xlo + (xhi - xlo) * (x + 1) / 2; };
  auto my = [&](float y) { return ylo + (yhi - ylo) * (y + 1) / 2; };
  m.px = mx(m.px);
  m.qx = mx(m.qx);
  m.py = my(m.py);
  m.qy = my(m.qy);
  return m;
}

double colour_measure(int vary_color, const Segment& m, float x1, float y1, bool abs_dx, bool abs_dy,
                      const float* freq) {
  const double dx = m.qx - m.px, dy = m.qy - m.py;
  switch (vary_color) {
    case 1: return std::sqrt(dx * dx + dy * dy) * kHalfRoot2;
    case 2: {
      if (dx == 0 && dy == 0) return 0;
      // A rightward line gives 0.75, a leftward one 0.25. Taking |dx| folds left onto right;
      // taking |dy| gives both vertical directions 0.5.
      const double a = abs_dx ? std::fabs(dx) : dx, b = abs_dy ? std::fabs(dy) : -dy;
      return (std::atan2(a, b) / kPi + 1) / 2;
    }
    case 3: return std::sqrt(static_cast<double>(m.px) * m.px + static_cast<double>(m.py) * m.py);
    // Measures 4 to 6 use the endpoint as passed, not the mapped segment, so the turned and tiled
    // copies of one paint_figure call share a measure.
    case 4: return (x1 + 1.0) / 2;
    case 5: return (y1 + 1.0) / 2;
    case 6:
      return ((std::sin(x1 * freq[2] * kPi) + 1) / 2 + (std::sin(y1 * freq[3] * kPi) + 1) / 2) / 2;
    default: return 0;
  }
}

DriftSaver::DriftSaver() {
  auto coin = [this] { return static_cast<int>(2 * u()) != 0; };
  rotes = rand.range(64, 3) + 1;
  reflections = u() >= 0.25 ? 0 : static_cast<int>(65 * u());
  set_colours_done = false;
  if (rotes > 3 && coin() && picture_count > 1) {
    min_x = static_cast<float>(2 * u() - 1);
    min_y = static_cast<float>(2 * u() - 1);
    max_x = static_cast<float>(min_x + u() * (1 - min_x));
    max_y = static_cast<float>(min_y + u() * (1 - min_y));
  }
  // In this branch both endpoints share frequencies, phases and speeds, so the second follows the
  // same sine path lag2 radians behind. In the other they move independently.
  if (coin() && picture_count > 1) {
    const float a = static_cast<float>(10 * u() + 1), b = static_cast<float>(10 * u() + 1);
    frequencies[0] = frequencies[2] = a;
    frequencies[1] = frequencies[3] = b;
    const float p = static_cast<float>(kPi * u()), q = static_cast<float>(kPi * u());
    phases[0] = phases[2] = p;
    phases[1] = phases[3] = q;
    const float s = static_cast<float>(u()), t = static_cast<float>(u());
    speeds[0] = speeds[2] = s;
    speeds[1] = speeds[3] = t;
    unused[0] = static_cast<float>(u());
    unused[1] = static_cast<float>(u());
    lag2 = static_cast<float>(1 - u());
    do_poly = coin() && rotes > 1;
  } else {
    do_poly = coin() && rotes > 1;
    for (int k : {0, 2, 1, 3}) frequencies[k] = static_cast<float>(10 * u() + 1);
    for (float& p : phases) p = static_cast<float>(kPi * u());
    for (float& v : unused) v = static_cast<float>(u());
    for (float& s : speeds) s = static_cast<float>(u());
    lag2 = 0;
  }
  colour_index = 0;
  std::fill(std::begin(times), std::end(times), 0.0f);
  frame_wait = 1;
  half_width = app.display.width / 2.0f;
  half_height = app.display.height / 2.0f;
  trail_length = static_cast<int>(1000 * u()) + 1;
  trail_index = 0;
  trail_full = false;
  vary_color = static_cast<int>(7 * u());
  vary_color_range = static_cast<int>(3 * u());
  ft_Palette& pal = app.display.pal();
  const int size = std::max(pal.size, 1);
  colour_a = pal.color(static_cast<int>(u() * size));
  colour_b = pal.color(static_cast<int>(u() * size));
  abs_dx = coin();
  abs_dy = coin();
  tiles_x = 1 << rand.range(3, 3);
  tiles_y = coin() ? tiles_x : 1 << rand.range(3, 3);
  polar1 = coin();
  polar2 = coin();
  // Mirroring and the in-out forms alternate between even and odd copies, which needs an even
  // count: with 5, the neighbours 4 and 0 would both be even.
  reflect = rotes % 2 == 0 && coin();
  in_out = rotes % 2 == 0 && coin();
  in_out_unit = coin();
  in_out_alternate = coin();
}

FigureForm DriftSaver::form() const {
  return FigureForm{rotes, do_poly, reflect, in_out, in_out_unit, in_out_alternate, tiles_x, tiles_y};
}

int DriftSaver::to_pixel_x(float x) const { return sat_int((x + 1.0) * half_width); }
int DriftSaver::to_pixel_y(float y) const { return sat_int((y + 1.0) * half_height); }

std::uint32_t DriftSaver::erase_colour() const {
  ft_Palette& pal = app.display.pal();
  return pal.color(pal.size - 1);
}

std::uint32_t DriftSaver::next_colour() {
  ft_Palette& pal = app.display.pal();
  const std::uint32_t c = pal.color(colour_index);
  colour_index = (colour_index + 1) % std::max(pal.size, 1);
  return c;
}

std::uint32_t DriftSaver::line_colour(const Segment& m, float x1, float y1, std::uint32_t colour) const {
  if (vary_color == 0) return colour;
  const double t = colour_measure(vary_color, m, x1, y1, abs_dx, abs_dy, frequencies);
  switch (vary_color_range) {
    case 0: {
      const int size = std::max(app.display.pal().size, 1);
      // A measure of 1 wraps to entry 0. The % operator keeps a negative sign, so size is added to
      // bring the index back into range.
      int i = sat_int(size * t) % size;
      if (i < 0) i += size;
      return app.display.pal().color(i);
    }
    case 1: {
      int ch[3];
      for (int c = 0; c < 3; ++c) {
        const int a = color_channel(colour_a, c), b = color_channel(colour_b, c);
        ch[c] = sat_int(a + t * (b - a));
      }
      return build_rgb(ch[0], ch[1], ch[2]);
    }
    default:
      return build_rgb(sat_int(color_channel(colour, 0) * t), sat_int(color_channel(colour, 1) * t),
                       sat_int(color_channel(colour, 2) * t));
  }
}

void DriftSaver::line(const Segment& m, std::uint32_t colour) {
  if (!dc) return;
  const HDC h = dc->handle;
  const int x0 = to_pixel_x(m.px), y0 = to_pixel_y(m.py), x1 = to_pixel_x(m.qx), y1 = to_pixel_y(m.qy);
  // LineTo leaves out its end point and would draw nothing for a zero-length line, so such a line
  // is set as one pixel.
  if (x0 == x1 && y0 == y1) {
    SetPixel(h, x0, y0, colour);
    return;
  }
  const HPEN pen = CreatePen(PS_SOLID, 1, colour);
  const HGDIOBJ old = SelectObject(h, pen);
  MoveToEx(h, x0, y0, nullptr);
  LineTo(h, x1, y1);
  SelectObject(h, old);
  DeleteObject(pen);
}

void DriftSaver::paint_figure(float x1, float y1, float x2, float y2, std::uint32_t colour, bool drawing) {
  const FigureForm f = form();
  for (int s = 0; s < rotes; ++s) {
    const Segment r = rotated_copy(f, s, x1, y1, x2, y2);
    for (int i = 0; i < tiles_x; ++i)
      for (int j = 0; j < tiles_y; ++j) {
        const Segment m = tiled(f, r, i, j);
        line(m, drawing ? line_colour(m, x1, y1, colour) : colour);
      }
    idle();
  }
}

// The bits select the other seven symmetries of the square: sign flips for 1, 2 and 4, swapped
// axes for 8 to 64. A value of 5 paints the line, its flip in y and its half turn.
void DriftSaver::paint_reflected(float x1, float y1, float x2, float y2, std::uint32_t colour, bool drawing) {
  paint_figure(x1, y1, x2, y2, colour, drawing);
  if (reflections & 1) paint_figure(x1, -y1, x2, -y2, colour, drawing);
  if (reflections & 2) paint_figure(-x1, y1, -x2, y2, colour, drawing);
  if (reflections & 4) paint_figure(-x1, -y1, -x2, -y2, colour, drawing);
  if (reflections & 8) paint_figure(y1, x1, y2, x2, colour, drawing);
  if (reflections & 16) paint_figure(y1, -x1, y2, -x2, colour, drawing);
  if (reflections & 32) paint_figure(-y1, x1, -y2, x2, colour, drawing);
  if (reflections & 64) paint_figure(-y1, -x1, -y2, -x2, colour, drawing);
}

void DriftSaver::store_line(float x1, float y1, float x2, float y2, bool reflected, std::uint32_t e) {
  const int k = std::clamp(trail_index, 0, kTrailSize - 1);
  // The old line must be erased before its slot is overwritten, and by the same painter that drew
  // it, or its mirrored copies would stay on the screen. With trail_length 3, the fourth line
  // erases the first.
  if (trail_full) {
    if (reflected) {
      paint_reflected(trail.x1[k], trail.y1[k], trail.x2[k], trail.y2[k], e, false);
    } else {
      paint_figure(trail.x1[k], trail.y1[k], trail.x2[k], trail.y2[k], e, false);
    }
  }
  trail.x1[k] = x1;
  trail.y1[k] = y1;
  trail.x2[k] = x2;
  trail.y2[k] = y2;
  if (trail_index + 1 == trail_length) trail_full = true;
  trail_index = (trail_index + 1) % trail_length;
}

void DriftSaver::frame_end(unsigned began) const {
  // Unsigned subtraction stays right when GetTickCount wraps: from 0xFFFFFFFF to 1 counts as 2 ms.
  // A pending message ends the wait early.
  while (GetTickCount() - began < static_cast<unsigned>(frame_wait) && no_msg()) {
  }
}

void DriftSaver::set_colours() {
  if (set_colours_done) return;
  // Set before the chance test below, so a design that skips the effect is not asked again.
  set_colours_done = true;
  if (picture_count < 3 || u() < 0.8) return;
  ft_Palette& pal = app.display.pal();
  const int size = std::max(pal.size, 1);
  const PALETTEENTRY target = pal.entry(size - 1);
  const int goal[3] = {target.peRed, target.peGreen, target.peBlue};
  if (pal.palette_device) {
    if (u() < 0.5) {
      // Fade: every entry steps one unit a channel toward the erase colour per pass.
      bool changed = true;
      while (changed && no_msg()) {
        changed = false;
        for (int i = 0; i < size && no_msg(); ++i) {
          const PALETTEENTRY e = pal.entry(i);
          int ch[3] = {e.peRed, e.peGreen, e.peBlue};
          if (ch[0] == goal[0] && ch[1] == goal[1] && ch[2] == goal[2]) continue;
          for (int c = 0; c < 3; ++c) ch[c] += (goal[c] > ch[c]) - (goal[c] < ch[c]);
          pal.set_entry(i, ft_Color(build_rgb(ch[0], ch[1], ch[2])), true);
          changed = true;
        }
      }
    } else {
      // Wipe: entry by entry to the erase colour, with a pause after each.
      const long polls = static_cast<long>(swin_speed_factor() * 4 * 5000 / size);
      for (int i = 0; i < size && no_msg(); ++i) {
        pal.set_entry(i, ft_Color(build_rgb(goal[0], goal[1], goal[2])), true);
        // The pause is counted in no_msg polls, not in time, and shrinks as the palette grows: a
        // speed factor of 1 with 256 entries gives 78 polls.
        for (long k = 0; k < polls && no_msg(); ++k) {
        }
      }
    }
  }
  if (dc) dc->fill_screen(ft_Brush(erase_colour()));
  apply_palette(pal);
}

void DriftSaver::draw() {
  set_colours();
  const std::uint32_t e = erase_colour();
  while (no_msg() && !run_expired()) {
    const unsigned began = GetTickCount();
    auto at = [&](int k, float lag) {
      return static_cast<float>(std::sin(frequencies[k] * times[k] * 0.01 + phases[k] - lag));
    };
    auto box_x = [&](float v) { return min_x + (max_x - min_x) * (v + 1) / 2; };
    auto box_y = [&](float v) { return min_y + (max_y - min_y) * (v + 1) / 2; };
    float x1 = box_x(at(0, 0)), y1 = box_y(at(1, 0)), x2 = box_x(at(2, lag2)), y2 = box_y(at(3, lag2));
    // The box coordinates are reread as a radius and an angle. The converted points are what is
    // painted and stored, so erasing needs no second conversion.
    if (polar1) rotate45(x1, y1);
    if (polar2) rotate45(x2, y2);
    paint_reflected(x1, y1, x2, y2, next_colour(), true);
    for (int k = 0; k < 4; ++k) {
      times[k] += speeds[k];
      if (times[k] > 1e6f) times[k] = 0;
    }
    store_line(x1, y1, x2, y2, true, e);
    frame_end(began);
  }
}

void DriftSaver::print(std::ostream& os) const {
  const auto flags = os.flags();
  const auto prec = os.precision(4);
  os << "rotes " << rotes << " \treflections " << reflections << " \tdo_poly " << do_poly << " \treflect "
     << reflect << " \tin_out " << in_out << " \tlag2 " << lag2 << " \tmin_x " << min_x << " \tmin_y " << min_y
     << " \tmax_x " << max_x << " \tmax_y " << max_y << " \tvary_color " << vary_color
     << " \tvary_color_range " << vary_color_range << " \t";
  // Restored before the base class prints, so the four-digit precision applies to this part alone.
  os.precision(prec);
  os.flags(flags);
  Saver::print(os);
}

// The base constructor has already run, so its rotation, tile, colour and trail choices apply here
// too. The sine paths and reflections it chose play no part in this draw().
DriftGearSaver::DriftGearSaver() {
  const int n = rand.range(18, 4) + 3;
  radii.assign(static_cast<std::size_t>(n), 0.0f);
  radii[0] = static_cast<float>(1 - u());
  single_point = u() < 0.2 && picture_count >= 2;
  arm_phases[0] = 0;
  arm_phases[1] = static_cast<float>(kPi * u());
  for (int i = 1; i < n; ++i) {
    // point() divides by these radii, so a zero is drawn again.
    do {
      radii[static_cast<std::size_t>(i)] = static_cast<float>(2 * u() - 1);
    } while (radii[static_cast<std::size_t>(i)] == 0);
  }
  double sum = 0;
  for (int i = 1; i <= n - 2; ++i) sum += std::fabs(radii[static_cast<std::size_t>(i - 1)] - radii[static_cast<std::size_t>(i)]);
  sum += std::fabs(radii[static_cast<std::size_t>(n - 1)]);
  total = static_cast<float>(sum);
  angle = 0;
  do_poly = false;
}

// Adds up the arms of a rolling chain, then scales the sum by total. An arm turns against the one
// before it, at a speed scaled by the ratio of their radii. Radii 1, 0.5 and -0.25 with angle pi /
// 2, phase 0 and total 0.75 give arm angles pi / 2, -pi and 2 pi, a sum of (-1, 0.5) and the point
// (-1.333, 0.667).
void DriftGearSaver::point(int k, float& x, float& y) const {
  const std::size_t n = radii.size();
  double a = angle, px = 0, py = 0;
  const double ph = arm_phases[k];
  for (std::size_t j = 0; j + 1 < n; ++j) {
    const double d = radii[j] - radii[j + 1];
    px += std::cos(a + ph) * d;
    py += std::sin(a + ph) * d;
    a = -std::fabs(radii[j] / radii[j + 1]) * a;
  }
  px += std::cos(a + ph) * radii[n - 1];
  py -= std::sin(a + ph) * radii[n - 1];
  x = static_cast<float>(px / total);
  y = static_cast<float>(py / total);
}

void DriftGearSaver::draw() {
  set_colours();
  const std::uint32_t e = erase_colour();
  while (no_msg() && !run_expired()) {
    const unsigned began = GetTickCount();
    float x0, y0, x1 = 0, y1 = 0;
    point(0, x0, y0);
    // With single_point this end stays at the centre of the square, (0, 0).
    if (!single_point) point(1, x1, y1);
    paint_figure(x1, y1, x0, y0, next_colour(), true);
    // The step is pi / 200, so the first arm takes 400 frames for a full turn.
    angle += 0.015707964f;
    store_line(x1, y1, x0, y0, false, e);
    frame_end(began);
  }
}

void DriftGearSaver::print(std::ostream& os) const {
  os << "[";
  for (std::size_t i = 0; i < radii.size(); ++i) os << (i ? ", " : "") << radii[i];
  os << "] " << total;
  DriftSaver::print(os);
}
