/*
 * Colours each cell from two waves, one along x and one along y, whose amplitude, frequency and
 * phase may each be modulated by the other axis. draw() computes the two wave terms and entry_of()
 * merges them into a palette index between entry_lo and entry_hi, through either a fixed rule or
 * an expression program. The scan position lives in point_x and point_y, so a draw() cut short by
 * a message continues from there. Terms that depend on the row are kept in locals and must be
 * rebuilt on entry and at each new row.
 */
#include "designs/interference.h"

#include <algorithm>
#include <cmath>
#include <iomanip>

#include "designs/design_util.h"
#include "engine/host.h"
#include "engine/layout.h"
#include "engine/paint_util.h"
#include "ftglobals.h"
#include "winapi.h"

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr double kInvPi = 0.3183099;
}  // namespace

int interference_entry(int type, double u, double v, double A, double D, int lo, int hi) {
  const double span = static_cast<double>(hi) - lo;
  // Maps 0..1 onto lo..hi. The sum is made in 64 bits and then clamped, so it cannot overflow an
  // int.
  const auto t = [&](double w) { return clamp_i32(static_cast<std::int64_t>(lo) + trunc_i32(span * w)); };
  // Combining bits can exceed the span: with a span of 100, 100 | 27 = 127 is cut back to 100.
  const auto capped = [&](std::int64_t m) {
    return clamp_i32(static_cast<std::int64_t>(lo) + std::min<std::int64_t>(m, static_cast<std::int64_t>(span)));
  };
  switch (type) {
    case 0: {
      // While u and v stay within their amplitudes the quotient lies in -1..1. With A = D = 1, u =
      // 1, v = 0 and entries 10 to 110, the position is 0.75 and the entry 85. Two zero amplitudes
      // give lo instead of a division by zero.
      const double d = std::fabs(A) + std::fabs(D);
      return d == 0 ? lo : t(((u + v) / d + 1) * 0.5);
    }
    case 1: {
      const double d = std::fabs(A) * std::fabs(D);
      return d == 0 ? lo : t(((u * v) / d + 1) * 0.5);
    }
    case 2: {
      const double d = std::sqrt(A * A + D * D);
      // A root is never negative, so this rule starts at the middle of the range.
      return d == 0 ? lo : t((std::sqrt(u * u + v * v) / d + 1) * 0.5);
    }
    case 8:
      // The angle divided by pi lies in -1..1; u = v = 1 gives 0.25 and so position 0.625. If
      // either term is zero the middle is used.
      return u != 0 && v != 0 ? t((std::atan2(u, v) * kInvPi + 1) * 0.5) : t(0.5);
    default: break;
  }
  if (type < 3 || type > 7) return lo;
  // Brings each term to -1..1 by its amplitude before scaling to integers; a zero amplitude leaves
  // the term as it is.
  const double un = A == 0 ? u : u / A, vn = D == 0 ? v : v / D;
  const std::int64_t a = trunc_i32(span * (un + 1) * 0.5), b = trunc_i32(span * (vn + 1) * 0.5);
  switch (type) {
    case 3: return clamp_i32(lo + (a & b));
    case 4: return capped(a | b);
    case 5: return capped(a ^ b);
    // A zero divisor is answered with lo before the modulo is taken.
    case 6: return b == 0 ? lo : capped(a % b);
    default: return capped(std::min(a, b));
  }
}

InterferenceSaver::InterferenceSaver() {
  dt = pick_kinds(-1);
  setup_kind(dt);
  dla = 0;
  outline = false;
  SaverHost& w = host();
  const int voted = design::pick_voted(1, 29);
  combine_type = std::clamp(w.pick_kind(10, 29), 0, 9);
  do_polar = w.pick_kind(4, 29) == 0;
  if (combine_type == 9) {
    if (dev_mode) MessageBeep(0);
    program = std::make_unique<ExprProgram>(rand, 1, true, true);
  }
  design::remember_in(29, voted);
  // Either fractional amplitudes and frequencies up to 6 with phases from 0, or whole ones from 1
  // to 6 with phases on both sides of 0.
  if (coin()) {
    xampl = (1 - u()) * 6;
    xfreq = (1 - u()) * 6;
    xphas = u();
    yampl = (1 - u()) * 6;
    yfreq = (1 - u()) * 6;
    yphas = u();
  } else {
    xampl = trunc_i32(6 * u()) + 1;
    xfreq = trunc_i32(6 * u()) + 1;
    xphas = 2 * u() - 1;
    yampl = trunc_i32(6 * u()) + 1;
    yfreq = trunc_i32(6 * u()) + 1;
    yphas = 2 * u() - 1;
  }
  // Six independent switches, stored as 0 or 1, decide which modulations draw() applies.
  for (double* f : {&use_xampl, &use_xfreq, &use_xphas, &use_yampl, &use_yfreq, &use_yphas}) *f = coin() ? 1 : 0;
  const int P = paint::pal_size();
  entry_lo = P > 1 ? range(P - 1, 2) : 0;
  entry_hi = entry_lo + 1 + range(P - entry_lo, -2);
  point_y = -1;
  point_x = lower_edge(-1, nullptr);
}

bool InterferenceSaver::waits() const { return poll && paint::msg_waits(); }

// A 4 by 2 cell gives 15 / 4 = 3 minutes. The inner 1 prevents division by zero and the outer one
// keeps the result from reaching 0.
std::int32_t InterferenceSaver::run_minutes() const { return std::max(1, 15 / std::max({pw, ph, 1})); }

void InterferenceSaver::print(std::ostream& os) const {
  auto line = [&](const char* label, auto value) { os << label << std::setw(9) << value << " \t\r\n"; };
  line("combine_type", combine_type);
  line("xampl", xampl);
  line("xfreq", xfreq);
  line("xphas", xphas);
  line("yampl", yampl);
  line("yfreq", yfreq);
  line("yphas", yphas);
  line("use_xampl", use_xampl);
  line("use_xfreq", use_xfreq);
  line("use_xphas", use_xphas);
  line("use_yampl", use_yampl);
  line("use_yfreq", use_yfreq);
  line("use_yphas", use_yphas);
  line("do_polar", do_polar);
  Saver::print(os);
}

int InterferenceSaver::entry_of(double u, double v, double A, double D, ExprStack& stack) {
  // Type 9 without a program also lands here, where interference_entry answers an unknown type
  // with entry_lo.
  if (combine_type != 9 || !program) return interference_entry(combine_type, u, v, A, D, entry_lo, entry_hi);
  const double e = program->eval(stack, 0, static_cast<float>(u), static_cast<float>(v), rand);
  const double span = static_cast<double>(entry_hi) - entry_lo;
  // A program result of -1 maps to entry_lo, 0 to the middle and 1 to entry_hi; results beyond
  // that are not held to the range, only to what an int can carry.
  return clamp_i32(static_cast<std::int64_t>(entry_lo) + trunc_i32(span * (e + 1) * 0.5));
}

void InterferenceSaver::draw() {
  ic = design::add_sat(ic, static_cast<std::int64_t>(decr) + 1);
  layout_budget = design::add_sat(layout_budget, static_cast<std::int64_t>(decr) + 1);
  ExprStack stack;
  float row_end = upper_edge(point_y, nullptr);
  // Larger cells advance by a random share of their width: for pw = 10 and a random value of 0.5
  // the step is 9 pixels. It never falls below one pixel.
  double dx = units_per_pixel_x * (pw == 1 ? 1.0 : std::max(1.0, (random_values[13] * 0.2 + 0.8) * pw));
  double dy = units_per_pixel_y * (ph == 1 ? 1.0 : std::max(1.0, (random_values[14] * 0.2 + 0.8) * ph));
  // A scan must move forward, whatever the measures gave.
  if (!(dx >= 1e-4)) dx = 1e-4;
  // The negated comparison also catches NaN, which a plain "less than" would let through.
  if (!(dy >= 1e-4)) dy = 1e-4;
  const double W = std::max(screen_width(), 1), H = std::max(screen_height(), 1);
  // Roughly 1 / pw: at 320 pixels across a width of 2, single-pixel cells give 320 / 1 / 320 = 1
  // and cells of 4 give 0.25.
  const double kx = std::max(1, trunc_i32(2 / units_per_pixel_x)) / static_cast<double>(std::max(pw, 1)) / W;
  const double ky = std::max(1, trunc_i32(2 / units_per_pixel_y)) / static_cast<double>(std::max(ph, 1)) / H;
  double fy = point_y * ky;
  double A = xampl, B = xfreq, C = xphas;
  // The y-dependent modulations of the x term, once per row.
  const auto row_terms = [&] {
    const float at = static_cast<float>(kPi * (yfreq * fy + yphas));
    A = use_yampl != 0 ? xampl * yampl * wave_yampl.eval(at) : xampl;
    B = use_yfreq != 0 ? xfreq * yampl * wave_yfreq.eval(at) : xfreq;
    C = use_yphas != 0 ? xphas * yampl * wave_yphas.eval(at) : xphas;
  };
  // Needed before the loop because a resumed scan may start in the middle of a row.
  row_terms();
  while (point_y <= 1) {
    const float x = point_x, y = point_y;
    double fx;
    if (do_polar) {
      const double rho = std::sqrt(static_cast<double>(x) * x + static_cast<double>(y) * y);
      const double theta = x == 0 ? 0.0 : std::atan2(x, -y);
      fx = kx * theta * kInvPi;
      // The centre maps to ky and a corner, at radius 1.414, to -ky. This replaces fy for the
      // point only; A, B and C keep the values taken from the row's own y.
      fy = ky * (1 - 2 * 0.70710678 * rho);
    } else {
      fx = x * kx;
    }
    double D = yampl, E = yfreq, F = yphas;
    const float at = static_cast<float>(kPi * (xfreq * fx + xphas));
    // The x-dependent modulations of the y term change from point to point, so they cannot be
    // shared across the row.
    if (use_xampl != 0) D = yampl * xampl * wave_xampl.eval(at);
    if (use_xfreq != 0) E = yfreq * xampl * wave_xfreq.eval(at);
    if (use_xphas != 0) F = yphas * xampl * wave_xphas.eval(at);
    const double tu = A * wave_x.eval(static_cast<float>(kPi * (B * fx + C)));
    const double tv = D * wave_y.eval(static_cast<float>(kPi * (E * fy + F)));
    fill_at(x, y, entry_of(tu, tv, A, D, stack));
    // Leaves before point_x advances, so the next draw() begins with this same cell.
    if (waits()) break;
    point_x = static_cast<float>(x + dx);
    if (point_x > row_end) {
      for_areas_y(y);
      point_y = static_cast<float>(y + dy);
      fy = point_y * ky;
      row_terms();
      point_x = lower_edge(point_y, nullptr);
      row_end = upper_edge(point_y, nullptr);
      // Time is checked only at the end of a row; a position beyond 1 ends the loop.
      if (time_up()) point_y = 1.1f;
    }
    if (anim_mode != 0) pace();
  }
  if (step()) end_section();
}
