/*
 * Moves one point by a motion rule and paints its track inside the area shape. The constructor
 * picks the rule, then bends the step sizes, the angles, the shape and the number of copies to
 * suit it. draw paints the background and runs frame_step while step() allows; each frame calls
 * move, then paints the point or brings it back by a way that depends on the rule. Rules 0 to 4
 * add steps to x and y, rules 5 to 9 keep a polar position in theta and radius from which x and y
 * are recomputed, and rule 10 applies the tables filled by build_maps.
 */
#include "designs/wander.h"

#include <algorithm>
#include <cmath>

#include "designs/design_util.h"
#include "engine/layout.h"

namespace {
constexpr double kPi = 3.14159265358979323846;
}

float WanderSaver::random_angle() { return static_cast<float>((2 * u() - 1) * kPi); }
// Truncation splits the range at one half: u() = 0.3 gives 0 and so -1, u() = 0.7 gives 1.
std::int32_t WanderSaver::random_sign() { return trunc_i32(2 * u()) != 0 ? 1 : -1; }

WanderSaver::WanderSaver() {
  x = y = 0;
  point_x = point_y = 0;
  radius = 0;
  theta = random_angle();
  t = 0;
  phase = random_angle();
  flip = random_sign();
  sign_x = random_sign();
  sign_y = random_sign();
  rule = design::regime_mode() == 2 ? 3 : design::pick_voted(12, 1);
  design::remember_in(1, rule);
  turn_chance = static_cast<float>(u());
  heading = random_angle();
  copies = 1 + range(32, 4);
  switch (rule) {
    case 0: {
      if (at == 0) heading = 0;
      double c;
      // c = 1.5 makes the turn pi / 1.5, or 120 degrees, so with heading 0 the walk has just three
      // directions.
      if (at == 8 || at == 9) {
        heading = 0;
        c = 1.5;
      } else if (coin()) {
        // Halves from 1.5 to 5, so the turn lies between 120 and 36 degrees; a truncated value of
        // 1 gives c = 2, a right angle.
        c = (trunc_i32(8 * u()) + 3) * 0.5;
      } else {
        c = u();
        // A divisor near 0 would make the turn huge; 2 gives a right angle instead.
        if (c < 0.0001) c = 2;
      }
      theta = static_cast<float>(kPi / c);
      copies = 1;
      // Equal step sizes keep the turn angles true; unequal ones stretch the walk along one axis.
      if (coin()) y_adj = x_adj;
      break;
    }
    case 1:
      at = 0;
      copies = 1;
      break;
    case 5:
    case 6:
      // Squaring drops the sign, so the radius of these spirals never shrinks: -0.1 becomes 0.01.
      x_adj = x_adj * x_adj;
      y_adj = y_adj * y_adj;
      at = 0;
      copies = 1;
      break;
    case 7:
      at = 0;
      // The radius grows by at most 0.001 and the angle by at most a hundredth of a full turn per
      // frame, which keeps neighbouring points of the spiral close.
      x_adj = static_cast<float>(0.001 * (1 - u()));
      y_adj = static_cast<float>(0.06283185 * (1 - u()));
      copies = 1;
      break;
    case 8:
      x_adj = std::pow(std::fabs(x_adj), 3.0f);
      y_adj = std::pow(std::fabs(y_adj), 3.0f);
      copies = 1;
      break;
    case 9:
    case 4:
      // Rule 4 uses the results as steps, rule 9 as the speeds of its two waves. A size of 0.1
      // becomes 0.00001 for x and 0.001 for y.
      x_adj = std::pow(std::fabs(x_adj), 5.0f);
      y_adj = std::pow(std::fabs(y_adj), 3.0f);
      if (rule == 9) copies = 1;
      break;
    case 10:
      copies = 1;
      maps = 4 + range(11, 3);
      build_maps();
      break;
    default: break;
  }
  // The point starts at the centre and several rules return there, so a shape without its centre
  // is replaced.
  if (!inside(0, 0)) at = 0;
  if (design::regime_mode() == 2) copies = 1;
  // This must follow the last change of copies, because a step costs as much as all the copies it
  // paints. The product is formed in 64 bits so that it cannot overflow before add_sat sees it.
  decr = design::add_sat(0, static_cast<std::int64_t>(decr) * copies);
  design::remember_a(dt);
}

void WanderSaver::build_maps() {
  const auto n = static_cast<std::uint32_t>(std::max(maps, 1));
  map_matrix.resize(4 * n, false, true);
  map_shift.resize(2 * n, false, true);
  map_odds.resize(n, false, true);
  // These live outside the loop because a copy is derived from the map before it.
  double q = 0, r = 0, s = 0, w = 0, a = 0, v = 0;
  double prev = 0;
  auto near = [&] { return 0.99 + 0.02 * u(); };
  for (int i = 0; i < maps; ++i) {
    // Map 1 always mirrors map 0, and a later map mirrors its predecessor one time in ten.
    // Negating r, w, a and s flips the sign of the resulting x and keeps y, up to the factors near
    // 1.
    const bool copy = i == 1 || (i >= 2 && u() < 0.1);
    // P is the cumulative odds. Map 1 gets the same share as map 0 where there is room, so 0.3 is
    // followed by 0.6; the last map ends at 1.
    double P;
    if (i == 0)
      P = 0.6 * u();
    else if (i == maps - 1)
      P = 1;
    else if (i == 1)
      P = prev < 0.5 ? 2 * prev : prev + u() * (1 - prev);
    else
      P = prev + u() * (1 - prev);
    const double weight = i == 0 ? P : P - prev;
    if (copy) {
      r = -near() * r;
      q = near() * q;
      w = -near() * w;
      v = near() * v;
      a = -near() * a;
      s = -near() * s;
    } else {
      if (u() < 1.0 / maps) {
        r = 0;
        q = 2 * u() - 1;
      } else {
        r = 0.5 * (2 * u() - 1);
        q = 0.5 * (2 * u() - 1);
      }
      w = r != 0 ? 2 * u() - 1 : 0;
      v = 2 * u() - 1;
      if (r == 0) {
        a = 1;
        s = 0;
      } else {
        // The angle, in quarter turns, shrinks as the map's share grows: a share of 0.6 leaves at
        // most 0.4, or 36 degrees. s stays within a tenth of a, so the matrix is close to a
        // rotation with scaled axes.
        a = (2 * u() - 1) * (1 - weight);
        s = (0.9 + 0.2 * u()) * a;
      }
    }
    const double h = kPi / 2;
    map_matrix[4 * i + 0] = static_cast<float>(w * std::cos(a * h));
    map_matrix[4 * i + 1] = static_cast<float>(-v * std::sin(s * h));
    map_matrix[4 * i + 2] = static_cast<float>(w * std::sin(a * h));
    map_matrix[4 * i + 3] = static_cast<float>(v * std::cos(s * h));
    map_shift[2 * i + 0] = static_cast<float>(r);
    map_shift[2 * i + 1] = static_cast<float>(q);
    map_odds[i] = static_cast<float>(P);
    prev = P;
  }
}

void WanderSaver::print(std::ostream& os) const {
  os << rule << ' ';
  Saver::print(os);
}

bool WanderSaver::move() {
  switch (rule) {
    case 0:
      if (u() < turn_chance)
        heading += theta;
      else
        heading -= theta;
      x += std::cos(heading) * x_adj;
      y += std::sin(heading) * y_adj;
      break;
    case 1: {
      // d is 1 at the centre and 0 at a corner of the square, so steps shrink on the way out; at a
      // distance of 0.7071 they are halved.
      const float d = (1.4142136f - std::sqrt(x * x + y * y)) * 0.70710678f;
      x += std::cos(sign_x * angle + heading) * x_adj * d;
      y += std::sin(sign_y * angle + heading) * y_adj * d;
      sign_x = random_sign();
      sign_y = random_sign();
      break;
    }
    case 2:
      x += static_cast<float>((2 * u() - 1) * x_adj * x_adj);
      y += static_cast<float>((2 * u() - 1) * y_adj * y_adj);
      break;
    case 3:
      if (flip == 1)
        x += static_cast<float>((2 * u() - 1) * x_adj);
      else
        y += static_cast<float>((2 * u() - 1) * y_adj);
      // The sign alternates, so successive frames step along x and y in turn.
      flip = -flip;
      break;
    case 4:
      x += static_cast<float>((1 - u()) * x_adj);
      y += static_cast<float>((1 - u()) * y_adj);
      break;
    case 5:
    case 6:
      if (u() < turn_chance) flip = -flip;
      radius += x_adj;
      theta += rule == 5 ? flip * y_adj : static_cast<float>(u() * flip * y_adj);
      break;
    case 7:
      radius += x_adj;
      theta += y_adj;
      break;
    case 8:
      theta += x_adj;
      radius = wave1.eval(static_cast<float>(theta / kPi));
      break;
    case 9:
      theta = static_cast<float>(kPi * wave1.eval(static_cast<float>(t * x_adj / kPi)));
      radius = wave2.eval(static_cast<float>(t * y_adj / kPi));
      t += 1;
      break;
    case 10: {
      // Takes the first map whose cumulative odds exceed the pick: with 0.3, 0.6, 1 and a pick of
      // 0.45 that is map 1. The last map needs no test.
      const double pick = u();
      int i = 0;
      while (i < maps - 1 && !(map_odds[i] > pick)) ++i;
      const double nx = map_matrix[4 * i] * x + map_matrix[4 * i + 1] * y + map_shift[2 * i];
      const double ny = map_matrix[4 * i + 2] * x + map_matrix[4 * i + 3] * y + map_shift[2 * i + 1];
      // Written as a negated range so that a NaN, which fails both comparisons, counts as bad too.
      // An exact 0 counts as collapsed.
      auto bad = [](double v) { return !(std::fabs(v) <= 1000000 && std::fabs(v) >= 1e-40); };
      if (bad(nx) || bad(ny)) {
        end_section();
        return false;
      }
      x = static_cast<float>(nx);
      y = static_cast<float>(ny);
      break;
    }
    default:
      x = static_cast<float>(2 * u() - 1);
      y = static_cast<float>(2 * u() - 1);
      break;
  }
  if (rule >= 5 && rule <= 9) {
    x = std::cos(theta + phase) * radius;
    y = std::sin(theta + phase) * radius;
  }
  return true;
}

// The negated comparisons send a NaN px to the lower edge instead of letting it through.
float WanderSaver::clamp_to_shape(float px, float py) const {
  const float lo = lower_edge(py, nullptr), hi = upper_edge(py, nullptr);
  if (!(px >= lo)) px = lo;
  if (!(px <= hi)) px = hi;
  return px;
}

void WanderSaver::frame_step() {
  point_dir = direction();
  // The result can be ignored: a failed step of rule 10 leaves the point where it was and has
  // already ended the design.
  move();
  bool paint_it = false;
  if (inside(x, y)) {
    paint_it = true;
  } else {
    pen_up = 1;
    if (rule >= 5 && rule <= 9) {
      // A spiral begins again at the centre, and the new phase sends it out in another direction.
      theta = radius = 0;
      phase = random_angle();
    } else if (rule == 1) {
      x = y = 0;
    } else {
      // Nothing here redraws this chance, so a design keeps its way back: below 0.3 to the centre,
      // below 0.6 to the shift point, below 0.8 to a random place, below 0.9 back along the axis
      // it left by, and otherwise to the opposite side.
      const float c = random_values[2];
      if (c < 0.6f) {
        if (c < 0.3f) shift_x = shift_y = 0;
        y = shift_y;
        x = clamp_to_shape(shift_x, y);
        paint_it = true;
      } else if (c < 0.8f) {
        y = static_cast<float>(2 * u() - 1);
        x = clamp_to_shape(static_cast<float>(2 * u() - 1), y);
        paint_it = true;
      } else if (c < 0.9f) {
        // The larger coordinate tells which side was crossed: at (1.2, 0.4) the x step is
        // reversed.
        if (std::fabs(y) < std::fabs(x))
          x_adj = -x_adj;
        else
          y_adj = -y_adj;
        // std::clamp would hand a NaN back unchanged, hence the test before it.
        y = std::clamp(std::isnan(y) ? 0.0f : y, -1.0f, 1.0f);
        x = clamp_to_shape(x, y);
        paint_it = true;
      } else {
        if (std::fabs(y) < std::fabs(x)) {
          x = -x;
          // The previous point moves across as well; x itself is still pulled to the edge below.
          prev_x = x;
        } else {
          y = -y;
          prev_y = y;
        }
        y = std::clamp(std::isnan(y) ? 0.0f : y, -1.0f, 1.0f);
        x = clamp_to_shape(x, y);
      }
      if (rule == 3) paint_it = false;
    }
    // A point that is not a number starts again at the centre.
    if (std::isnan(x) || std::isnan(y)) x = y = 0;
  }
  if (paint_it) {
    plot_n(copies, x, y, point_dir);
    ++painted;
  }
  point_x = x;
  point_y = y;
}

void WanderSaver::draw() {
  design::paint_background(*this);
  while (step()) frame_step();
}
