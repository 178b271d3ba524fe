/*
 * Counts how many steps a complex iteration takes to escape at each block of a scan and turns the
 * count into a palette index. draw() first calls setup(), which redraws formula, constants and
 * window until a trial grid of points gives varied counts, and returns at once when ready is set.
 * Then count_steps() iterates from point_x and point_y, and modify() alters the count with the z
 * that was left behind, so the two must run in this order. The scan position lives in members,
 * which lets a later draw() go on from it.
 */
#include "designs/mandel.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "designs/design_util.h"
#include "engine/host.h"
#include "engine/layout.h"
#include "engine/paint_util.h"
#include "ftglobals.h"
#include "fttrace.h"

namespace {

const Complex kZero(0, 0), kOne(1, 0), kI(0, 1);

// Not a number, or below the reset bound.
bool tiny(double v) { return !(std::fabs(v) >= 0.000001); }
// One tiny part is enough: (0.5, 0) counts as tiny as a whole, and callers then reset the value to
// 0.
bool tiny(Complex v) { return tiny(v.real()) || tiny(v.imag()); }
bool huge(Complex v) { return std::fabs(v.real()) > 100 || std::fabs(v.imag()) > 100; }
// An upper bound alone: (-500, 3) passes, while a part that is not a number fails.
bool both_at_most_100(Complex v) { return v.real() <= 100 && v.imag() <= 100; }

// Multiplies by the conjugate of b over |b|^2. A zero b gives parts that are not finite, so the
// division steps test for 0 beforehand.
Complex cdiv(Complex a, Complex b) {
  const double d = std::norm(b);
  return Complex((a.real() * b.real() + a.imag() * b.imag()) / d, (a.imag() * b.real() - a.real() * b.imag()) / d);
}

double arg0(Complex z) { return z == kZero ? 0.0 : std::atan2(z.imag(), z.real()); }

}  // namespace

double sign(double x) { return x > 0 ? 1 : (x < 0 ? -1 : 0); }

Complex cpow(Complex z, Complex w) {
  // For other exponents log(0) is minus infinity, and the result is not finite.
  if (z == kZero) return w.real() > 0 ? kZero : std::exp(w * Complex(std::log(0.0), 0));
  return std::exp(w * Complex(std::log(std::abs(z)), arg0(z)));
}

// Works in polar form. A zero base with a = 0 gives pow(0, 0) = 1, hence (1, 0).
Complex rpow(Complex z, double a) {
  if (z == kZero && a > 0) return kZero;
  const double r = std::pow(std::abs(z), a), t = a * arg0(z);
  return Complex(r * std::cos(t), r * std::sin(t));
}

Complex safe_pow(Complex z, Complex w) {
  if (z == kZero && w == kZero) return kZero;
  const double re = std::fabs(w.real()), im = std::fabs(w.imag());
  if (re > 100 || im > 100 || re < 0.01 || im < 0.01) return kZero;
  return cpow(z, w);
}

MandelSaver::MandelSaver() {
  program.fill(0);
  fractal_colour.set_rgb(0, 0, 0);
  // The value is used for tracing alone, but the draw moves the generator on; without it the later
  // random choices would change.
  const int prior_r = rand.next();
  if (trace_on) trace_value("mandel2", 123, "prior_r", prior_r);
  // Leaves the choice of formula and window to setup() in the first draw().
  ready = 0;
  dt = pick_kinds(-1);
  setup_kind(dt);
  dla = 0;
  outline = false;
  fractal_colour.random(spread);
  modifier_count = range(5, 3);
  modifier_sources.fill(0);
  modifier_ops.fill(0);
  if (modifier_count > 0) {
    modifier_sources.resize(modifier_count, 0, 1);
    modifier_ops.resize(modifier_count, 0, 1);
    for (int i = 0; i < modifier_count; ++i) {
      // Gives 0 to 3, matching the cases of modify(): u = 0.8 gives trunc(3.2) = 3.
      modifier_ops[i] = trunc_i32(u() * 4);
      modifier_sources[i] = trunc_i32(u() * 4);
    }
  }
  limit = 0;
  julia = 0;
  warp = circle = 0;
  program_length = 0;
  exponent = root_exponent = kZero;
  palette_entries = paint::pal_size();
}

bool MandelSaver::waits() const { return poll && paint::msg_waits(); }

std::int32_t MandelSaver::run_minutes() const {
  const int m = std::max(pw, ph);
  // The inner floor avoids a division by 0 when no block size is set; the outer one covers blocks
  // above 15 pixels, where the quotient is 0.
  return std::max(1, 15 / std::max(m, 1));
}

void MandelSaver::draw_spread4() { design::refuse(*this); }
void MandelSaver::draw_spread5() { design::refuse(*this); }
void MandelSaver::draw_spread12() { design::refuse(*this); }

void MandelSaver::print(std::ostream& os) const {
  auto cx = [&](Complex v) { os << "(" << v.real() << ", " << v.imag() << ") "; };
  // circle and warp are 8-bit integers, which a stream would write as characters without the
  // int().
  os << kind << ' ' << int(circle) << ' ' << limit << ' ' << julia << ' ' << int(warp) << ' ' << program_length << ' ';
  cx(exponent);
  cx(root_exponent);
  os << modifier_count << ' ' << modifier_ops << ' ' << modifier_sources << ' ' << program << ' ';
  Saver::print(os);
}

// Runs the codes as a postfix program: 0 to 2 push a value, higher ones work on the top of the
// stack. It ends early once the top becomes tiny or huge, so later codes may not run and more than
// one value can remain.
void MandelSaver::run_program(ComplexStack& st) {
  st.top = -1;
  const int n = std::clamp(program_length, 0, 12);
  for (int q = 0; q < n; ++q) {
    const int code = program[q];
    auto push = [&](Complex v) {
      // A push onto a full stack is dropped, which keeps top within the 12 values.
      if (st.top < 11) st.values[++st.top] = v;
    };
    if (code > 2 && st.top < 0) break;  // nothing to work on
    Complex& s = st.values[std::max(st.top, 0)];
    const bool two = st.top >= 1;
    // f gets the lower value first and the top second, and its result replaces both: after pushing
    // c and then z, code 6 leaves z - c. With a single value, one() stands in.
    auto binary = [&](auto f, auto one) {
      if (two) {
        const Complex top = s;
        --st.top;
        st.values[st.top] = f(st.values[st.top], top);
      } else {
        s = one(s);
      }
    };
    switch (code) {
      case 0: push(z); break;
      case 1: push(c); break;
      // The pair depends on the position q, not on a new draw, so a step pushes the same constant
      // in each iteration; q = 5 reads values 10 and 11.
      case 2: push(Complex(random_values[(2 * q) % 50], random_values[(2 * q + 1) % 50])); break;
      case 3: binary([](Complex b, Complex t) { return b + t; }, [](Complex t) { return t + t; }); break;
      case 4: binary([](Complex b, Complex t) { return t * b; }, [](Complex t) { return t * t; }); break;
      case 5:
        // With a zero on top nothing is popped, and the tiny test below then ends the program with
        // 0.
        if (s != kZero) binary([](Complex b, Complex t) { return cdiv(b, t); }, [](Complex t) { return cdiv(kOne, t); });
        break;
      case 6: binary([](Complex b, Complex t) { return t - b; }, [](Complex t) { return -t; }); break;
      case 7: s = s * s; break;
      case 8: s = rpow(s, 1.5); break;
      case 9: s = cpow(s, root_exponent); break;
      case 10: binary([](Complex b, Complex t) { return safe_pow(t, b); }, [](Complex t) { return safe_pow(t, t); }); break;
      case 11: s = cpow(s, cdiv(kOne, root_exponent)); break;
      case 12: s = std::sqrt(s); break;
      case 13: s = std::conj(s); break;
      case 14: s = std::cosh(s); break;
      case 15: s = Complex(s.imag(), s.real()); break;
      case 16: s = Complex(s.real(), 0); break;
      case 17: s = Complex(s.imag(), 0); break;
      case 18: s = std::sinh(s); break;
      case 19: s = std::tanh(s); break;
      case 20: s = std::tan(s); break;
      case 21:
        if (both_at_most_100(s)) s = std::exp(s);
        break;
      case 22:
        if (s != kZero) s = Complex(std::log(std::abs(s)), arg0(s));
        break;
      case 23: s = std::cos(s); break;
      case 24: s = std::sin(s); break;
      case 25:
        if (s != kZero) s = cdiv(kOne, s);
        break;
      default: break;
    }
    // The step may have pushed or popped, so the top is looked up again instead of using s.
    Complex& t = st.values[std::max(st.top, 0)];
    if (tiny(t)) {
      t = kZero;
      return;
    }
    if (huge(t)) {
      // Both parts equal the bound, so the next escape test in count_steps() succeeds.
      t = Complex(limit, limit);
      return;
    }
  }
}

Complex MandelSaver::power(Complex v) const {
  return exponent.imag() == 0 ? rpow(v, exponent.real()) : cpow(v, exponent);
}

double MandelSaver::window_bound() {
  // Two statements fix the order of the draws; within one expression C++ leaves the order of the
  // two u() calls open. The result lies between -2 and 2 and gathers near 0.
  const double factor = (2 * u() - 1) * 2;
  return u() * factor;
}

std::uint32_t MandelSaver::count_steps(ComplexStack& st) {
  float x = point_x, y = point_y;
  if (warp) {
    float mx = x, my = y;
    map_point(mx, my);
    // A map that leaves the point where it was switches warp off, so later points skip the call
    // until setup() draws warp again.
    if (mx == x && my == y) warp = 0;
    x = mx, y = my;
  }
  // Maps -1..1 onto the window: x = -1 gives centre_x - half_w, its lower edge.
  const Complex p(centre_x + static_cast<double>(half_w) * x, centre_y + static_cast<double>(half_h) * y);
  if (julia) {
    c = seed_c;
  } else {
    c = p;
  }
  z = p;
  const std::uint32_t N = static_cast<std::uint32_t>(std::max(palette_entries, 1));
  for (std::uint32_t i = 0;; ++i) {
    // The count is then a partial one; draw() repeats the block later.
    if (waits()) return i;
    // Comparisons are false for a part that is not a number.
    const bool escaped = circle ? std::norm(z) >= limit
                                : (std::fabs(z.real()) >= limit || std::fabs(z.imag()) >= limit);
    // Tested before a step is made, so a start point outside the bound counts 0, and a count of N
    // means no escape.
    if (escaped || i >= N) return i;
    switch (kind) {
      case 0: z = z * z + c; break;
      case 1: z = power(z) + c; break;
      case 2: z = std::sqrt(power(z) + c); break;
      case 3: z = std::sqrt(power(z) + kOne) + c; break;
      case 4:
        if (z != kZero) z = cdiv(power(z) + c, z);
        break;
      case 5: z = c * std::cos(z); break;
      case 6:
        if (both_at_most_100(z)) z = (kI * c + kOne) * std::cos(z);
        break;
      case 7:
        if (both_at_most_100(z)) {
          // With ze = z e^z the new value is z^2 e^z - z e^z + c, at the cost of one exponential.
          const Complex ze = z * std::exp(z);
          z = z * ze - ze + c;
        }
        break;
      case 8: z = std::cos(z.imag()) * (c * z) + std::sin(z.real()) * (z * z) + c; break;
      default:
        run_program(st);
        z = st.top >= 0 ? st.values[st.top] : kZero;
        break;
    }
    // run_program() has already applied these resets after its own steps. For the other kinds, a
    // real c such as (0.5, 0) with kind 0 keeps the imaginary part at 0, so z returns to 0 each
    // time and the count runs to N.
    if (kind != 9) {
      if (tiny(z))
        z = kZero;
      else if (huge(z))
        z = Complex(limit, limit);
    }
  }
}

std::uint32_t MandelSaver::modify(std::uint32_t count) const {
  const double N = std::max(palette_entries, 1);
  for (int i = 0; i < modifier_count; ++i) {
    double v = 0;
    switch (modifier_sources[i]) {
      case 0: v = static_cast<float>(z.real()); break;
      case 1: v = static_cast<float>(z.imag()); break;
      // Scales an angle to the palette: z = (1, 0) gives atan2(1, 1) = 0.785, times 0.5 and 256
      // about 100.5.
      case 2: v = z.real() == 0 ? 0.0f : static_cast<float>(std::atan2(z.real(), 1 - z.imag() / M_PI) * 0.5 * N); break;
      default: v = static_cast<float>(std::abs(z)); break;
    }
    const double n = count;
    double r = n;
    switch (modifier_ops[i]) {
      case 0: r = n + v; break;
      case 1: r = n - v; break;
      case 2: r = n * v; break;
      default:
        // Otherwise the count stays as it is, which also avoids dividing by 0.
        if (v != 0 && n > v) r = n / v;
        break;
    }
    // Going through 64 bits makes a negative result wrap: 5 - 100 = -95 becomes 4294967201, and
    // the next modifier works on that large count.
    count = static_cast<std::uint32_t>(static_cast<std::uint64_t>(trunc_i64(r)));
  }
  return count;
}

bool MandelSaver::setup(ComplexStack& st) {
  if (ready) return true;
  SaverHost& w = host();
  const int N = std::max(palette_entries, 1);
  int tries = 0;
  while (true) {
    ++tries;
    kind = w.safe_mode ? 0 : w.pick_kind(10, 11);
    if (kind < 0 || kind > 9) kind = 0;
    circle = coin() ? 1 : 0;
    warp = dev_mode && coin() ? 1 : 0;
    limit = range(18, 3) + 2;
    julia = coin() ? 1 : 0;
    root_exponent = Complex(range(100, 5) + 1, 0);
    exponent = Complex(range(100, 5) + 3, 0);
    do {
      double a = 1.75 * u();
      double re = u() * a;
      // Nine in ten values of re turn negative. im then takes the opposite sign with a chance of
      // 0.85 + 0.15 / 2 = 0.925.
      if (u() < 0.9) re = -re;
      double sg;
      if (u() < 0.85)
        sg = -sign(re);
      else
        sg = coin() ? 1 : -1;
      a = 1.75 * u();
      const double im = u() * a * sg;
      c = Complex(re, im);
    } while (!(std::norm(c) < limit * limit) && !waits());
    // count_steps() overwrites c with the sample point outside julia mode, so the drawn constant
    // is kept apart.
    seed_c = c;
    double x_lo, y_lo, x_hi, y_hi;
    do {
      // u() stands first so that it is drawn even when julia is 0; swapping the operands would
      // shift later draws. The cube favours small windows: u = 0.5 gives p = 0.125 and wd at most
      // 0.25.
      if (u() < 0.75 && julia == 1) {
        const double p = std::pow(u(), 3.0);
        const double wd = std::fabs((2 * u() - 1) * 2 * p);
        x_lo = y_lo = -wd;
        x_hi = y_hi = wd;
      } else {
        x_lo = window_bound(), y_lo = window_bound(), x_hi = window_bound(), y_hi = window_bound();
      }
    } while (!(x_hi - x_lo >= 0.001 && y_hi - y_lo >= 0.001));
    // The loop ends with upper bounds at least 0.001 above the lower ones, so both half sizes are
    // positive.
    half_w = static_cast<float>((x_hi - x_lo) / 2);
    centre_x = static_cast<float>((x_lo + x_hi) / 2);
    half_h = static_cast<float>((y_hi - y_lo) / 2);
    centre_y = static_cast<float>((y_lo + y_hi) / 2);
    // The circle test compares the squared magnitude, so 5 becomes 25. This must follow the choice
    // of c, which squares limit itself.
    if (circle) limit = std::min(limit * limit, 10000.0);
    program_length = trunc_i32(u() * 9) + 3;
    program.fill(0);
    program[0] = 1;
    program[1] = 0;
    for (int i = 2; i < program_length; ++i) program[i] = trunc_i32(u() * 26);
    z = Complex(0.5, 0.5);
    run_program(st);
    // A trial run shows how many values are left over, and codes 3 to 6 are added to fold them: a
    // depth of 3 adds two, as far as 12 codes allow.
    for (int n = st.top + 1; n > 1 && program_length < 12; --n) program[program_length++] = 3 + trunc_i32(u() * 4);
    if (dev_mode && trace_on) trace_value("mandel2", 442, "*this", *this);
    // Set in advance; the trial grid clears it when a point reaches N steps or the counts vary too
    // little.
    ready = 1;
    std::set<std::uint32_t> counts;
    static const float kAt[5] = {-1, -0.5f, 0, 0.5f, 1};
    for (int i = 0; i < 5 && ready && !waits(); ++i)
      for (int j = 0; j < 5 && ready && !waits(); ++j) {
        point_x = kAt[i];
        point_y = kAt[j];
        const std::uint32_t n = count_steps(st);
        counts.insert(n);
        if (n >= static_cast<std::uint32_t>(N)) ready = 0;
      }
    if (ready && !(counts.size() >= 4 || (counts.size() >= 3 && run_total <= 1))) ready = 0;
    // A message can end the search with ready still 0, which is why draw() tests ready besides the
    // result and tries again in a later call.
    if (ready || waits() || tries >= 201) break;
  }
  // The trial grid moved the sample point, so the scan start is set after it.
  point_y = -1;
  point_x = lower_edge(-1, nullptr);
  if (trace_on) {
    trace_value("mandel2", 487, "tries", tries);
    trace_value("mandel2", 488, "swin->no_msg()", waits() ? 0 : 1);
  }
  return tries <= 200;
}

void MandelSaver::draw() {
  ic = design::add_sat(ic, static_cast<std::int64_t>(decr) + 1);
  layout_budget = design::add_sat(layout_budget, static_cast<std::int64_t>(decr) + 1);
  ComplexStack st;
  if (setup(st) && ready) {
    if (dc) dc->set_rop2(R2_COPYPEN);
    const int base = saver_nearest_index(fractal_colour);
    const int N = std::max(palette_entries, 1);
    // A block of pw = 10 with a random value of 0.5 advances by (0.1 + 0.8) * 10 = 9 pixels.
    double dx = units_per_pixel_x * (pw == 1 ? 1.0 : std::max(1.0, (0.2 * random_values[13] + 0.8) * pw));
    double dy = units_per_pixel_y * (ph == 1 ? 1.0 : std::max(1.0, (0.2 * random_values[14] + 0.8) * ph));
    // A scan must move forward, whatever the measures gave.
    if (!(dx >= 1e-4)) dx = 1e-4;
    if (!(dy >= 1e-4)) dy = 1e-4;
    float right = upper_edge(point_y, nullptr);
    while (point_y <= 1) {
      ic = design::add_sat(ic, static_cast<std::int64_t>(decr) + 1);
      layout_budget = design::add_sat(layout_budget, static_cast<std::int64_t>(decr) + 1);
      const float x = point_x, y = point_y;
      const std::uint32_t count = count_steps(st);
      // Points that do not escape within N steps are not filled and keep what the picture shows
      // there.
      if (count < static_cast<std::uint32_t>(N)) {
        const std::int64_t signed_count = static_cast<std::int32_t>(modify(count));
        // The sum and its magnitude are taken in 64 bits, so neither can overflow: -95 with base
        // 20 gives 75.
        const int index = static_cast<int>(std::llabs(signed_count + base) % N);
        fill_at(x, y, index);
      }
      if (anim_mode != 0) pace();
      // Leaves before point_x moves, so the next draw() computes this block again in full.
      if (waits()) break;
      point_x = static_cast<float>(x + dx);
      if (point_x > right) {
        for_areas_y(y);
        point_y = static_cast<float>(y + dy);
        point_x = lower_edge(point_y, nullptr);
        right = upper_edge(point_y, nullptr);
        // Any value above 1 ends the loop, and later calls then skip the scan.
        if (time_up()) point_y = 1.1f;
      }
    }
  }
  if (step()) end_section();
}
