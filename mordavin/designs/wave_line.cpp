/*
 * Draws figures made of straight lines, in eight kinds: random strokes, rays to a circle,
 * polygons, fans, a turning spoke and line pairs led by waves. The constructor draws the
 * parameters of all kinds, whichever is picked. draw paints the background, prepares the home
 * point and spans, then calls frame_step while step() allows. The ends of the lines come from
 * random numbers or from waves of t and frame_count, and they all pass through segment, which
 * draws and counts them. Kinds 0 and 1 return before t advances, since they do not use it.
 */
#include "designs/wave_line.h"

#include <algorithm>
#include <cmath>

#include "designs/budget.h"
#include "engine/mapping.h"
#include "engine/paint_util.h"
#include "ftglobals.h"

namespace {
constexpr double kPi = 3.14159265358979323846;
}

std::vector<WaveSeries> wave_bank() {
  std::vector<WaveSeries> bank;
  // With room for all entries reserved, no series is moved while the bank grows.
  bank.reserve(100);
  for (int i = 0; i < 100; ++i) bank.emplace_back();
  return bank;
}

WaveLineSaver::WaveLineSaver() {
  kind = design::pick_voted(8, 2);
  design::remember_in(2, kind);
  setup_style(lt);
  if (lt == 0 && !flag_r50) frame.shrink();
  arc_from = static_cast<float>(u());
  arc_to = static_cast<float>(u());
  vertex_scale = static_cast<float>(1 - u());
  // The four periods are whole numbers from 1 upward, so the later divisions by them never meet 0.
  x_period = static_cast<float>(1 + trunc_i32(10000 * u()));
  y_period = static_cast<float>(1 + trunc_i32(10000 * u()));
  anchor_x_period = static_cast<float>(1 + trunc_i32(10000 * u()));
  anchor_y_period = static_cast<float>(1 + trunc_i32(10000 * u()));
  hub[0] = static_cast<float>(2 * u() - 1);
  hub[1] = static_cast<float>(2 * u() - 1);
  points = at == 8 || at == 9 ? 3 : 2 + range(98, 3);
  {
    const bool chance = u() < design::regime(53);
    // The ramp needs more than two palette entries per point, so that neighbouring lines get
    // different entries.
    palette_ramp = chance && points < paint::pal_size() / 2;
  }
  t = 0;
  // A pair uses the wave entries 2i and 2i + 1, so the count has to stay within half of the
  // hundred.
  pairs = 2 + range(48, 4);
  for (int i = 0; i < 100; ++i) {
    x_phases[i] = lt == 7 ? static_cast<float>(u() * kPi) : 0.0f;
    y_phases[i] = lt == 7 ? static_cast<float>(u() * kPi) : 0.0f;
  }
  t_step = static_cast<float>(1 - u());
  if (dep) rotate45(hub[0], hub[1]);
  sweep = static_cast<float>((2 * u() - 1) * kPi);
  flat_start = u() < 0.15;
  // A power of two from 1 to 32.
  turns = 1 << trunc_i32(6 * u());
  mirror_odd = turns == 1 ? false : coin();
  box[0] = box[1] = -1;
  box[2] = box[3] = 1;
  if (turns > 3 && coin() && run_total > 1) {
    box[0] = static_cast<float>(2 * u() - 1);
    box[1] = static_cast<float>(2 * u() - 1);
    // The far corner is drawn between the near one and 1, so the box is never inverted: 0.2 with
    // u() = 0.5 gives 0.2 + 0.5 * 0.8 = 0.6.
    box[2] = static_cast<float>(box[0] + u() * (1 - box[0]));
    box[3] = static_cast<float>(box[1] + u() * (1 - box[1]));
  }
  x_offset = static_cast<float>(u() * kPi);
  y_offset = static_cast<float>(u() * kPi);
  offset_pair = coin();
}

ft_Color WaveLineSaver::ramp_colour(int i, int n) {
  const int size = paint::pal_size();
  return paint::pal_colour(n > 0 ? static_cast<int>(static_cast<std::int64_t>(i) * size / n) : 0);
}

void WaveLineSaver::anchor(bool screen_divisors, float& ax, float& ay) const {
  const float dx = screen_divisors ? static_cast<float>(screen_width()) : anchor_x_period;
  const float dy = screen_divisors ? static_cast<float>(screen_height()) : anchor_y_period;
  // Follows frame_count rather than t, so the anchor's speed does not depend on t_step.
  ax = wave2.eval(static_cast<float>(frame_count) / dx);
  ay = wave1.eval(static_cast<float>(frame_count) / dy);
}

void WaveLineSaver::vertex(int i, float& x, float& y) const {
  x = x_waves[i].eval(static_cast<float>(t / x_period));
  y = y_waves[i].eval(static_cast<float>(t / y_period));
  if (flag_r50) {
    float ax, ay;
    anchor(true, ax, ay);
    // The anchor can push a vertex out of the square, so the sum is clamped before the turn by 45
    // degrees.
    x = clamp_unit(vertex_scale * x + ax);
    y = clamp_unit(vertex_scale * y + ay);
  }
  if (dep) rotate45(x, y);
}

void WaveLineSaver::segment(float sx, float sy, float ex, float ey, const ft_Color& colour) {
  draw_line(sx, sy, flat_start ? 1.0f : point_dir, ex, ey, point_dir, colour);
  ++segments;
}

void WaveLineSaver::clamp_home() {
  shift_y = clamp_unit(shift_y);
  // The edges depend on y, so shift_y is clamped first. std::clamp is undefined when its low bound
  // exceeds the high one, hence the max.
  shift_x = std::clamp(shift_x, lower_edge(shift_y, nullptr), std::max(lower_edge(shift_y, nullptr), upper_edge(shift_y, nullptr)));
}

// Draws the line turns times round the centre, each copy costing a step; false tells the caller
// that the steps ran out part way.
bool WaveLineSaver::copies(float px, float py, float qx, float qy, const ft_Color& colour) {
  for (int k = 0; k < turns; ++k) {
    if (!step()) return false;
    float ax = px, ay = py, bx = qx, by = qy;
    // The mirroring comes before the turn, so it is about the copy's own axis: with 4 turns, copy
    // 1 flips y and then turns by 90 degrees.
    if (mirror_odd && k % 2 == 1) ay = -ay, by = -by;
    const double a = 2 * kPi * k / turns, c = std::cos(a), s = std::sin(a);
    auto turn = [&](float& x, float& y) {
      // Both results are computed before x is overwritten, because ny still needs the old x.
      const double nx = x * c - y * s, ny = x * s + y * c;
      x = static_cast<float>(nx);
      y = static_cast<float>(ny);
    };
    turn(ax, ay);
    turn(bx, by);
    segment(ax, ay, bx, by, colour);
  }
  return true;
}

void WaveLineSaver::frame_step() {
  switch (kind) {
    case 0: {
      float sx = shift_x, sy = shift_y;
      if (flag_r50) anchor(true, sx, sy);
      // The fourth power drops the sign and shortens the strokes: 0.5 becomes 0.0625.
      const double ax = std::pow(static_cast<double>(x_adj), 4), ay = std::pow(static_cast<double>(y_adj), 4);
      float ex, ey;
      if (random_values[2] >= 0.5f) {
        ex = static_cast<float>(sx + (2 * u() - 1) * ax);
        ey = static_cast<float>(sy + (2 * u() - 1) * ay);
      } else {
        ex = static_cast<float>((2 * u() - 1) * random_values[1]);
        ey = static_cast<float>((2 * u() - 1) * random_values[0]);
      }
      const float lo = lower_edge(ey, nullptr), hi = upper_edge(ey, nullptr);
      ex = std::clamp(ex, lo, std::max(lo, hi));
      map_point(sx, sy);
      map_point(ex, ey);
      // Tested after the mapping, which may carry an end out of the shape; such a stroke is
      // dropped and not cut.
      if (inside(sx, sy) && inside(ex, ey)) {
        // Moves the start along the line toward the end: quartic = 1 keeps the stroke, 0.5 halves
        // it. The slope needs different x values, so a vertical stroke stays whole.
        if (half_flag && sx != ex) {
          const double m = (static_cast<double>(ey) - sy) / (static_cast<double>(ex) - sx);
          const double b = ey - m * ex;
          sx = static_cast<float>(ex - (ex - sx) * quartic);
          sy = static_cast<float>(m * sx + b);
        }
        if (dep) rotate45(sx, sy), rotate45(ex, ey);
        point_dir = direction();
        segment(sx, sy, ex, ey, pen_colour);
      }
      return;
    }
    case 1: {
      // The arc limits are fractions of a full turn: 0.25 and 0.5 keep the rays between 90 and 180
      // degrees. It does not matter which limit is larger.
      const double a = (arc_from + u() * (arc_to - arc_from)) * 2 * kPi;
      float ex = static_cast<float>(std::cos(a)), ey = static_cast<float>(std::sin(a));
      float sx = shift_x, sy = shift_y;
      if (flag_r50) anchor(false, sx, sy);
      if (dep) rotate45(sx, sy), rotate45(ex, ey);
      point_dir = direction();
      segment(sx, sy, ex, ey, pen_colour);
      return;
    }
    case 2: {
      point_dir = direction();
      float px = 0, py = 0, fx = 0, fy = 0;
      bool stopped = false;
      for (int i = 0; i < points; ++i) {
        // A polygon can have many edges, so a waiting message is looked for at every vertex.
        if (paint::msg_waits()) {
          stopped = true;
          break;
        }
        float x, y;
        vertex(i, x, y);
        // The first vertex is kept for the closing edge.
        if (i == 0) fx = x, fy = y;
        if (i >= 1) segment(px, py, x, y, palette_ramp ? ramp_colour(i, points) : pen_colour);
        px = x, py = y;
      }
      // An interrupted polygon stays open; closing it from the last vertex reached would draw an
      // edge that does not belong to it.
      if (!stopped && !paint::msg_waits())
        segment(px, py, fx, fy, palette_ramp ? ramp_colour(1, points) : pen_colour);
      break;
    }
    case 3: {
      if (flag_r50) {
        float ax, ay;
        anchor(true, ax, ay);
        hub[0] = clamp_unit(hub[0] + ax);
        hub[1] = clamp_unit(hub[1] + ay);
        if (dep) rotate45(hub[0], hub[1]);
      }
      point_dir = direction();
      // A fan: every vertex is joined to the hub, and no closing line is needed.
      for (int i = 0; i < points; ++i) {
        if (paint::msg_waits()) break;
        float x, y;
        vertex(i, x, y);
        segment(hub[0], hub[1], x, y, palette_ramp ? ramp_colour(i, points) : pen_colour);
      }
      break;
    }
    case 4: {
      // The wave gives the length of the spoke. A negative value points it the opposite way.
      const float r = wave1.eval(static_cast<float>(t / spans));
      point_x = std::cos(sweep) * r;
      point_y = std::sin(sweep) * r;
      segment(0, 0, point_x, point_y, pen_colour);
      sweep += y_adj;
      point_dir = direction();
      break;
    }
    case 5: {
      const auto tt = static_cast<float>(t / spans);
      float px = wave1.eval(tt), py = wave2.eval(tt), qx, qy;
      // Either both ends follow the same two waves, the second end shifted by fixed offsets, or
      // the second end has two waves of its own.
      if (offset_pair) {
        qx = wave1.eval(tt + x_offset);
        qy = wave2.eval(tt + y_offset);
      } else {
        qx = wave3.eval(tt);
        qy = own_wave.eval(tt);
      }
      if (dep) rotate45(px, py), rotate45(qx, qy);
      auto into_box = [&](float& x, float& y) {
        // Maps -1 to box[0] and 1 to box[2]: in a box from 0.2 to 0.6, x = 0 lands at 0.4.
        x = box[0] + (box[2] - box[0]) * (x + 1) / 2;
        y = box[1] + (box[3] - box[1]) * (y + 1) / 2;
      };
      into_box(px, py);
      into_box(qx, qy);
      copies(px, py, qx, qy, pen_colour);
      break;
    }
    case 6: {
      const auto tx = static_cast<float>(t / x_period), ty = static_cast<float>(t / y_period);
      for (int i = 0; i < pairs; ++i) {
        // Each pair costs a step beyond the one draw took for the frame, so a frame can end part
        // way through its pairs.
        if (!step()) break;
        auto polar = [&](int j, float& x, float& y) {
          const float r = x_waves[j].eval(tx);
          // The second wave is an angle in half turns: a value of 0.5 is 90 degrees.
          const double a = kPi * y_waves[j].eval(ty);
          x = static_cast<float>(r * std::cos(a));
          y = static_cast<float>(r * std::sin(a));
        };
        float px, py, qx, qy;
        polar(2 * i, px, py);
        polar(2 * i + 1, qx, qy);
        segment(px, py, qx, qy, ramp_colour(i, pairs));
      }
      point_dir = direction();
      break;
    }
    case 7: {
      const auto tx = static_cast<float>(t / x_period), ty = static_cast<float>(t / y_period);
      for (int i = 0; i < pairs; ++i) {
        const int j = 2 * i;
        float px = x_waves[j].eval(tx), py = y_waves[j].eval(ty), qx, qy;
        if (offset_pair) {
          qx = x_waves[j].eval(tx + x_phases[j]);
          qy = y_waves[j].eval(ty + y_phases[j]);
        } else {
          qx = x_waves[j + 1].eval(tx);
          qy = y_waves[j + 1].eval(ty);
        }
        if (dep) rotate45(px, py), rotate45(qx, qy);
        // Once the steps are used up, the remaining pairs are given up too.
        if (!copies(px, py, qx, qy, ramp_colour(i, pairs))) break;
      }
      point_dir = direction();
      break;
    }
    default: break;
  }
  t += t_step;
}

void WaveLineSaver::draw() {
  design::paint_background(*this);
  // These two kinds start their lines at the shift point, which must first lie within the shape.
  if (kind == 0 || kind == 1) clamp_home();
  // Pixels across the area; kinds 4 and 5 divide t by it, so it is kept at 1 or more.
  spans = std::max(1, trunc_i32(2 / units_per_pixel_x));
  while (step()) frame_step();
}
