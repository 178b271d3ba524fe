/*
 * Colours the screen by evaluating random functions over a small coordinate range. The constructor
 * draws the parameters, and draw then scans from point_x and point_y, where value computes a
 * number for a channel and colour_of turns the result into a colour or a palette index. The scan
 * position lives in members, so a draw stopped by a message continues in the next one.
 * fill_row_table has to run whenever the row coordinate changes, because value reads its products.
 */
#include "designs/formula.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "designs/design_util.h"
#include "engine/host.h"
#include "engine/layout.h"
#include "engine/paint_util.h"
#include "ftdisplay.h"
#include "ftglobals.h"

namespace {
constexpr double kPi = 3.14159265358979323846;

// |trunc(v)| mod 256, without overflow for any value.
int byte_of(double v) { return static_cast<int>(std::llabs(static_cast<long long>(trunc_i32(v))) % 256); }
}  // namespace

// A triangle wave between 1 and -1, flipped on even folds so that neighbouring folds join without
// a jump. With 4 folds, v = 0 gives 1, 0.125 gives 0, 0.25 gives -1 and 0.375 gives 0 again.
float fold_zigzag(float v, float folds) {
  const double t = std::fabs(static_cast<double>(v)) * folds;
  const double n = std::floor(t);
  double z = 2 * std::fabs(t - n) - 1;
  if (std::fmod(n, 2.0) == 0) z = -z;
  return static_cast<float>(z);
}

FormulaSaver::FormulaSaver() {
  SaverHost& w = host();
  const Array<float>& rc = w.regime_values;
  const double r_line = u();
  line_mode = w.speed != 1 && !w.keep_desktop && r_line < rc[56];
  if (line_mode) {
    colour_mode = 0;
    lt = pick_count();
    setup_style(lt);
  } else {
    dt = pick_kinds(-1);
    setup_kind(dt);
  }
  program = std::make_unique<ExprProgram>(rand, 3, false, false);
  // run_minutes depends on line_mode, which must be settled by now. At 15 minutes the chance of
  // scheme 3 is 1 in 30, in line mode 1 in 6.
  scheme = u() <= 0.5 / run_minutes() && app.display.pal().palette_mode ? 3 : 1;
  channels = scheme == 3 ? 3 : trunc_i32(3 * u()) + 1;
  const bool r_compose = trunc_i32(2 * u()) != 0;
  // Composition feeds channels 0 and 1 into channel 2, so it needs all three.
  compose = channels == 3 && r_compose;
  for (int i = 0; i < 3; ++i) {
    surface_scale[i] = static_cast<float>(1 - u());
    scale_x[i] = static_cast<float>(1 - u());
    scale_y[i] = static_cast<float>(1 - u());
    kinds[i] = std::clamp(design::pick_voted(6, 22), 0, 5);
    if (channels == 1 && kinds[0] == 4 && w.speed == 1) kinds[0] = 2;
    design::remember_in(22, kinds[i]);
    // Noise runs from the floor to 1, and the cube root favours a high floor: a draw of 0.875
    // gives cbrt(0.125) = 0.5.
    noise_floor[i] = static_cast<float>(std::cbrt(1 - u()));
    noise_span[i] = 1 - noise_floor[i];
    // The first channel that needs a surface creates the whole set, so a later channel of kind 3
    // finds its own.
    if (kinds[i] == 3 && !surfaces[0]) {
      for (auto& s : surfaces) {
        const double a = rand.next() * 1e-9, b = rand.next() * 1e-9;
        const int c = rand.next();
        s = std::make_unique<RandomSurface>(c, trunc_i32(64 * b) + 2, trunc_i32(63 * a) + 2);
      }
    }
    fold_x[i] = rc[48] * 0.25 > u() && pw * ph == 1;
    fold_y[i] = rc[49] * 0.25 > u() && pw * ph == 1;
    abs_x[i] = u() < rc[66];
    abs_y[i] = u() < rc[67];
    folds_x[i] = static_cast<float>(1 + range(64, 3));
    folds_y[i] = static_cast<float>(1 + range(64, 3));
    combine[i] = u() >= rc[25] ? 1 : 0;
    polar[i] = std::clamp(w.pick_kind(5, 22), 0, 4);
  }
  const int k = trunc_i32(7 * u());
  quad_factor = static_cast<float>((1 - u()) * std::pow(10.0, k));
  terms = trunc_i32(100 * u()) + 2;
  const bool same = u() < rc[24];
  terms_y = terms;
  for (Matrix<float>* m : {&amp_x, &amp_y, &phase_x, &phase_y, &row_table}) {
    m->resize(3, static_cast<std::uint32_t>(terms), 0, 1);
    m->fill(0);
  }
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < terms; ++j) {
      // Higher frequencies get weaker: the term j = 3 has at most half the amplitude of term 0.
      amp_x[i][j] = static_cast<float>((2 * u() - 1) / std::sqrt(j + 1.0));
      phase_x[i][j] = static_cast<float>((2 * u() - 1) * kPi);
    }
    for (int j = 0; j < terms_y; ++j) {
      if (same) {
        amp_y[i][j] = amp_x[i][j];
        phase_y[i][j] = phase_x[i][j];
      } else {
        amp_y[i][j] = static_cast<float>((2 * u() - 1) / std::sqrt(j + 1.0));
        phase_y[i][j] = static_cast<float>((2 * u() - 1) * kPi);
      }
    }
  }
  // Without phases the cosines are even, so their sum is mirrored around 0.
  if (trunc_i32(2 * u()) != 0) phase_x.fill(0);
  if (trunc_i32(2 * u()) != 0) phase_y.fill(0);
  dla = 0;
  outline = false;
  // A mirrored range with a positive x_lo would run backwards and is drawn again, as is one too
  // narrow. The negated test also rejects NaN.
  do {
    x_lo = static_cast<float>((2 * u() - 1) / pw);
    x_hi = coin() ? -x_lo : static_cast<float>(x_lo + (1 - u()) * (1 - x_lo) / pw);
  } while (!(x_hi - x_lo > 0.001f));
  if (coin()) {
    y_lo = x_lo, y_hi = x_hi;
  } else {
    do {
      y_lo = static_cast<float>((2 * u() - 1) / ph);
      y_hi = coin() ? -y_lo : static_cast<float>(y_lo + (1 - u()) * (1 - y_lo) / ph);
    } while (!(y_hi - y_lo > 0.001f));
  }
  mix_colour_a.random(spread);
  mix_colour_b.random(spread);
  point_y = -1;
  point_x = lower_edge(-1, nullptr);
}

// The result is at least 1: a larger measure of 20 gives 15 / 20 = 0, raised to 1. The 1 inside
// the inner maximum prevents a division by zero.
std::int32_t FormulaSaver::run_minutes() const {
  if (line_mode) return 3;
  return std::max(1, 15 / std::max({pw, ph, 1}));
}

void FormulaSaver::print(std::ostream& os) const {
  os << kinds << ' ' << channels << ' ' << scheme << ' ' << compose << ' ' << line_mode << ' ' << surface_scale << ' '
     << scale_x << ' ' << scale_y << ' ' << folds_y << ' ' << fold_x << ' ' << folds_x << ' ' << fold_y << ' '
     << combine << ' ' << polar << ' ' << quad_factor;
  Saver::print(os);
}

// Evaluates channel k after scaling, folding, taking absolute values and an optional polar change,
// in that order.
float FormulaSaver::value(int k, float x, float y, ExprStack& stack) {
  x *= scale_x[k];
  y *= scale_y[k];
  if (fold_x[k]) x = fold_zigzag(x, folds_x[k]);
  if (fold_y[k]) y = fold_zigzag(y, folds_y[k]);
  if (abs_x[k]) x = std::fabs(x);
  if (abs_y[k]) y = std::fabs(y);
  const int form = polar[k];
  if (form >= 2 && form <= 4) {
    float rho = std::sqrt(x * x + y * y);
    if (form == 4) rho = std::min(rho, 1.0f);
    float angle;
    if (form == 3)
      angle = x == 0 ? 0.0f : std::atan2(x, -y);
    else
      angle = y == 0 ? 0.0f : std::atan2(y, -x);
    // Brings the angle from -pi..pi to -1..1. The radius maps 0 to 1 and the corner distance, the
    // root of 2, to -1.
    x = angle * 0.3183099f;
    y = 1 - 2 * rho * 0.70710678f;
  }
  switch (kinds[k]) {
    case 0: {
      double sum = 0;
      for (int i = 0; i < terms; ++i) {
        const double X = amp_x[k][i] * std::cos(i * kPi * x + phase_x[k][i]);
        // In form 0 the y factor comes ready from row_table, which saves a cosine per term at each
        // point. The polar forms mix x into y, so they must compute it here.
        const double Y = form != 0 ? amp_y[k][i] * std::cos(i * kPi * y + phase_y[k][i]) : row_table[k][i];
        sum += combine[k] == 0 ? X + Y : X * Y;
      }
      return static_cast<float>(sum);
    }
    case 1: return combine[k] == 0 ? wave1.eval(x) + wave2.eval(y) : wave1.eval(x) * wave2.eval(y);
    case 2: return program->eval(stack, k, x, y, rand);
    case 3: return surfaces[k] ? surfaces[k]->value((x + 1) * 0.5f, (y + 1) * 0.5f) * surface_scale[k] : 0.0f;
    case 4: return static_cast<float>(u() * noise_span[k] + noise_floor[k]);
    case 5:
      // Composed channels can pass in large values; from 100 on a linear form replaces the square.
      if (std::fabs(x) >= 100 || std::fabs(y) >= 100) return (x + y) * 0.25f;
      return (x * x + y * y) * quad_factor;
    default: return 0;
  }
}

// Precomputes the y part of the cosine sums for one row, and skips the work when no active channel
// is of kind 0.
void FormulaSaver::fill_row_table(float fy) {
  bool any = false;
  for (int k = 0; k < channels && k < 3; ++k) any = any || kinds[k] == 0;
  if (!any) return;
  for (int k = 0; k < 3; ++k)
    for (int j = 0; j < terms_y; ++j) row_table[k][j] = amp_y[k][j] * static_cast<float>(std::cos(j * kPi * fy + phase_y[k][j]));
}

// Returns true when colour is set, and false when index holds a palette entry instead.
bool FormulaSaver::colour_of(float v, const float* vk, ft_Color& colour, int& index) const {
  if (scheme == 3) {
    int c[3];
    // Values wrap at 1: 1.25 gives 320 % 256 = 64, a quarter of the way from the first mix colour
    // to the second.
    for (int k = 0; k < 3; ++k) c[k] = byte_of(static_cast<double>(vk[k]) * 256);
    const ft_Color &a = mix_colour_a, &b = mix_colour_b;
    colour.set_rgb(a.red() + trunc_i32(c[0] * (b.red() - a.red()) / 256.0),
                   a.green() + trunc_i32(c[1] * (b.green() - a.green()) / 256.0),
                   a.blue() + trunc_i32(c[2] * (b.blue() - a.blue()) / 256.0));
    return true;
  }
  switch (ramp_kind) {
    case 0: {
      const int P = paint::pal_size();
      // The 64-bit sum can't overflow. The remainder keeps the sign, so with 256 entries v = -0.25
      // and offset 0 give -64, corrected to 192.
      index = static_cast<int>((static_cast<std::int64_t>(trunc_i32(static_cast<double>(P) * v)) + palette_offset) % P);
      if (index < 0) index += P;
      return false;
    }
    case 1: {
      const double f = std::fmod(static_cast<double>(v), 1.0);
      // For negative v the fraction is negative and the mix runs past a: from 20 towards 220 at
      // -0.5 gives -80, which byte_of turns into 80.
      const auto mix = [&](int a, int b) { return byte_of(a + (b - a) * f); };
      colour.set_rgb(mix(colour_a.red(), colour_b.red()), mix(colour_a.green(), colour_b.green()),
                     mix(colour_a.blue(), colour_b.blue()));
      return true;
    }
    default: {
      const double f = std::fmod(std::fabs(static_cast<double>(v)), 1.0);
      colour.set_rgb(trunc_i32(pen_colour.red() * f), trunc_i32(pen_colour.green() * f), trunc_i32(pen_colour.blue() * f));
      return true;
    }
  }
}

void FormulaSaver::draw() {
  ic = design::add_sat(ic, static_cast<std::int64_t>(decr) + 1);
  layout_budget = design::add_sat(layout_budget, static_cast<std::int64_t>(decr) + 1);
  ExprStack stack;
  float row_end = upper_edge(point_y, nullptr);
  double dx, dy;
  if (line_mode) {
    dx = sprite_size() * static_cast<double>(units_per_pixel_x);
    dy = sprite_size() * static_cast<double>(units_per_pixel_y);
  } else {
    // Coarse points are spaced a little closer than their size, but at least one pixel: pw = 5
    // with a random value of 0.5 gives 4.5 pixels.
    dx = units_per_pixel_x * (pw == 1 ? 1.0 : std::max(1.0, (random_values[13] * 0.2 + 0.8) * pw));
    dy = units_per_pixel_y * (ph == 1 ? 1.0 : std::max(1.0, (random_values[14] * 0.2 + 0.8) * ph));
  }
  // A scan must move forward, whatever the measures gave.
  if (!(dx >= 1e-4)) dx = 1e-4;
  if (!(dy >= 1e-4)) dy = 1e-4;
  // Maps the scan range -1..1 onto x_lo..x_hi. A full scan is 2 units long, hence the halves in
  // dfx and dfy.
  const double mx = (x_lo + x_hi) / 2.0, hx = (x_hi - x_lo) / 2.0;
  const double my = (y_lo + y_hi) / 2.0, hy = (y_hi - y_lo) / 2.0;
  double fx = mx + hx * point_x, fy = my + hy * point_y;
  const double dfx = (x_hi - x_lo) * dx / 2, dfy = (y_hi - y_lo) * dy / 2;
  fill_row_table(static_cast<float>(fy));
  while (point_y <= 1) {
    float x = point_x;
    const float y = point_y;
    const float ffx = static_cast<float>(fx), ffy = static_cast<float>(fy);
    float v = 0, vk[3] = {0, 0, 0};
    if (scheme == 3) {
      for (int k = 0; k < 3; ++k) vk[k] = value(k, ffx, ffy, stack);
    } else if (compose) {
      const float a = value(0, ffx, ffy, stack), b = value(1, ffx, ffy, stack);
      v = value(2, a, b, stack);
    } else {
      for (int k = 0; k < channels && k < 3; ++k) v += value(k, ffx, ffy, stack);
    }
    ft_Color colour;
    int index = 0;
    if (colour_of(v, vk, colour, index)) {
      if (line_mode)
        paint_line(x, y, row_end, y, colour);
      else
        fill_point(x, y, colour);
    } else if (line_mode) {
      paint_line(x, y, row_end, y, paint::pal_colour(index));
    } else {
      fill_at(x, y, index);
    }
    // Leaving before point_x advances means the next draw repeats this point and loses none.
    if (poll && paint::msg_waits()) break;
    // A line covers the whole row, so the step that follows goes past row_end and starts the next
    // row.
    if (line_mode) x = row_end;
    point_x = static_cast<float>(x + dx);
    fx += dfx;
    if (point_x > row_end) {
      for_areas_y(y);
      point_y = static_cast<float>(y + dy);
      fy += dfy;
      // Must follow the change of fy, or the new row would use the old row's cosines.
      fill_row_table(static_cast<float>(fy));
      point_x = lower_edge(point_y, nullptr);
      fx = mx + hx * point_x;
      row_end = upper_edge(point_y, nullptr);
      // Any value above 1 ends the loop and keeps later draws from scanning on.
      if (time_up()) point_y = 1.1f;
    }
    if (anim_mode != 0) pace();
  }
  if (step()) end_section();
}
