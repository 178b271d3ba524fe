/*
 * Traces an epicycle curve by summing a chain of arms, whose angles each derive from the one
 * before. The constructor draws the radii and fixes the reach that scales the pen into the unit
 * disc. draw() then calls frame_step() once per granted step, which places the pen, chooses the
 * segment's other end, paints and advances the drive angle. The radii must not be zero, since the
 * angle of an arm is found by dividing by the next radius.
 */
#include "designs/gear.h"

#include <cmath>

#include "designs/design_util.h"
#include "engine/layout.h"
#include "ftapp.h"

namespace {
constexpr double kPi = 3.14159265358979323846;
}

// Covers the same arms that gear_pen adds up, so it bounds the pen's distance from the centre when
// both phases are 0. Radii 1, 0.5, 0.25 give 0.5 + 0.25 = 0.75; an empty chain gives 0.
double gear_reach(const Array<float>& r) {
  const int n = static_cast<int>(r.count);
  double sum = 0;
  for (int i = 1; i <= n - 2; ++i) sum += std::fabs(static_cast<double>(r[i - 1]) - r[i]);
  return n > 0 ? sum + std::fabs(static_cast<double>(r[n - 1])) : sum;
}

void gear_pen(const Array<float>& r, double a, double reach, double x_phase, double y_phase, float& x, float& y) {
  const int n = static_cast<int>(r.count);
  double px = 0, py = 0, b = a;
  for (int i = 0; i <= n - 3; ++i) {
    const double arm = static_cast<double>(r[i]) - r[i + 1];
    px += arm * std::cos(b + x_phase);
    py += arm * std::sin(b + y_phase);
    // The next circle turns the opposite way, faster by the ratio of the radii: from 1 to 0.5, an
    // angle of pi/2 becomes -pi.
    b = -std::fabs(static_cast<double>(r[i]) / r[i + 1]) * b;
  }
  if (n > 0) {
    px += r[n - 1] * std::cos(b + x_phase);
    py -= r[n - 1] * std::sin(b + y_phase);
  }
  if (reach != 0) {
    px /= reach;
    py /= reach;
  }
  x = static_cast<float>(px);
  y = static_cast<float>(py);
}

GearSaver::GearSaver() {
  const int n = 3 + app.rand.range(18, 2);
  arms.resize(static_cast<std::uint32_t>(n), false, true);
  random_frame();
  arms[0] = static_cast<float>(1 - u());
  for (int i = 1; i < n; ++i) {
    // Redraws a zero, which would otherwise be a divisor in gear_pen.
    do arms[i] = static_cast<float>(2 * u() - 1);
    while (arms[i] == 0);
  }
  reach = static_cast<float>(gear_reach(arms));
  drive = 0;
  point_x = 1;
  point_y = 0;
  if (lt == 3) lt = pick_count();
  setup_style(lt);
  x_phase = static_cast<float>(u() * kPi);
  y_phase = static_cast<float>(u() * kPi);
  twin = coin();
}

void GearSaver::print(std::ostream& os) const {
  os << arms << ' ' << reach << ' ';
  Saver::print(os);
}

void GearSaver::draw_spread4() { design::refuse(*this); }
void GearSaver::draw_spread10() { design::refuse(*this); }
void GearSaver::draw_spread12() { design::refuse(*this); }

void GearSaver::frame_step(double drive_step) {
  gear_pen(arms, drive, reach, 0, 0, point_x, point_y);
  if (twin) {
    gear_pen(arms, drive, reach, x_phase, y_phase, prev_x, prev_y);
  } else if (sparse) {
    if (flag_r50) {
      // The cast comes first so that the division is not done in integers.
      prev_x = wave2.eval(static_cast<float>(frame_count) / screen_width());
      prev_y = wave1.eval(static_cast<float>(frame_count) / screen_height());
    } else {
      prev_x = shift_x0;
      prev_y = shift_y0;
    }
  } else {
    map_point(point_x, point_y);
  }
  // The first frame has no earlier point to join, so it only records the start.
  if (pen_up != 0) {
    pen_up = 0;
    prev_x = point_x;
    prev_y = point_y;
  } else {
    paint_line(prev_x, prev_y, point_x, point_y, pen_colour);
  }
  drive = static_cast<float>(drive + drive_step);
}

void GearSaver::draw() {
  design::paint_background(*this);
  random_frame();
  const double c = random_values[0];
  const double drive_step = kPi / ((1 - c) * 200);
  while (step()) frame_step(drive_step);
}
