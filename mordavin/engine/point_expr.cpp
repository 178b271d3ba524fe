// Point expressions (two small stack programs of a unit point), grey samples of the
// screen and the outline curve.
#include <algorithm>
#include <cmath>

#include "engine/arith.h"
#include "engine/saver.h"
#include "ftdc.h"

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr float kLimit = 128.0f;
const float kEpsilon = 1.0f / 128.0f;

// Keeps stack values finite: a size under 1/128 becomes 0, a size over 128 becomes kLimit.
float settle(float t) {
  if (!(std::fabs(t) >= kEpsilon)) return 0;  // also NaN
  if (std::fabs(t) > kLimit) return kLimit;
  return t;
}
}  // namespace

// Runs program `index` at (u, v); returns the settled result and leaves the number of
// values on the stack in `depth`.
static float run_program(Saver& d, std::int32_t index, float u, float v, int& depth) {
  PointStack& st = d.expr_stack;
  st.top = -1;
  const int len = std::clamp(d.expr_lengths[index], 0, 22);
  for (int k = 0; k < len; ++k) {
    const int op = d.expr_programs[index][k];
    float* s = st.values;
    int& top = st.top;
    // An operation that finds the stack empty does nothing, and 6 to 8 work on a lone value, so
    // randomly drawn programs never read below the stack.
    switch (op) {
      case 0:
      case 1:
      case 2:
        if (top < 21) {
          ++top;
          // Operation 2 picks its constant by its place in the program, so the constant is the
          // same at every point.
          s[top] = op == 0 ? u : (op == 1 ? v : d.random_values[k % 50]);
        }
        break;
      case 3: if (top >= 0) s[top] = s[top] * s[top]; break;
      case 4: if (top >= 0) s[top] = std::sqrt(std::fabs(s[top])); break;
      case 5: if (top >= 0) s[top] = d.wave1.eval(s[top]); break;
      case 6:
        if (top == 0) s[0] = s[0] + s[0];
        else if (top > 0) { const float a = s[top--]; s[top] = a + s[top]; }
        break;
      case 7:
        if (top == 0) s[0] = s[0] * s[0];
        else if (top > 0) { const float a = s[top--]; s[top] = a * s[top]; }
        break;
      case 8:
        // The top value minus the one below: after pushing u and then v this leaves v - u.
        if (top == 0) s[0] = -s[0];
        else if (top > 0) { const float a = s[top--]; s[top] = a - s[top]; }
        break;
      case 9:
        if (top >= 1) std::swap(s[top], s[top - 1]);
        break;
      default: break;
    }
    if (top >= 0) s[top] = settle(s[top]);
  }
  depth = st.top + 1;
  if (st.top < 0) return 0;
  float t = st.values[st.top];
  if (!(std::fabs(t) >= kEpsilon)) return 0;
  // Beyond 1 only the fraction is kept, with its sign: 2.75 gives 0.75 and -2.75 gives -0.75,
  // while exactly 1 stays.
  if (std::fabs(t) > 1) t = t - std::trunc(t);
  return t;
}

float Saver::colour_at(std::int32_t index, float u, float v) {
  if (index < 0 || index > 1) return 0;
  int depth = 0;
  return run_program(*this, index, u, v, depth);
}

void Saver::pick_colours(bool once) {
  SaverHost& w = host();
  // Both programs start as a single push of u and stay so unless kind 3 is drawn below.
  for (int p = 0; p < 2; ++p) {
    expr_lengths[p] = 1;
    for (int k = 0; k < 22; ++k) expr_programs[p][k] = 0;
  }
  // Unless once is set, a kind of 0 is drawn again, up to 1000 times or until a message waits.
  for (int tries = 0; tries < 1000; ++tries) {
    transform_kind = coin() ? 0 : trunc_i32(4 * u());
    if (once || transform_kind != 0 || !w.no_msg()) break;
  }
  if (transform_kind != 3) return;
  for (int round = 0; round < 102; ++round) {
    float value1 = 0;
    for (int p = 0; p < 2; ++p) {
      int len = trunc_i32(u() * 19) + 3;
      if (u() >= 0.5) {
        expr_programs[p][0] = 1;
        expr_programs[p][1] = 0;
      } else {
        expr_programs[p][0] = 0;
        expr_programs[p][1] = 1;
      }
      for (int k = 2; k < len; ++k) expr_programs[p][k] = trunc_i32(10 * u());
      expr_lengths[p] = len;
      int depth = 0;
      run_program(*this, p, 0.5f, -0.5f, depth);
      // Each added operation 6, 7 or 8 folds two values into one: 12 operations leaving 4 values
      // grow to 15. The depth depends on the operations alone, so one trial point is enough. At 22
      // operations folding stops and the top value is the result.
      while (depth > 1 && len < 22) {
        expr_programs[p][len] = 6 + trunc_i32(3 * u());
        ++len;
        --depth;
      }
      expr_lengths[p] = len;
      const float value = run_program(*this, p, 0.5f, -0.5f, depth);
      if (p == 1) value1 = value;
    }
    // The second program's value decides. At the trial point a bare coordinate gives 0.5 or -0.5
    // and a vanished result gives 0, so those rounds are repeated.
    if (value1 != 0.5f && value1 != -0.5f && value1 != 0) break;
    if (!w.no_msg()) break;
  }
}

void Saver::sample_colours() {
  SaverHost& w = host();
  const int rows = std::max(1, trunc_i32(mfbh)), cols = std::max(1, trunc_i32(mfbw));
  const int W = screen_width(), H = screen_height();
  bool flat = true;
  for (int round = 0; round < 11 && flat; ++round) {
    sample.resize(static_cast<std::uint32_t>(rows), static_cast<std::uint32_t>(cols), false, true);
    const int x0 = trunc_i32(u() * trunc_i32(W - mfbw));
    const int y0 = trunc_i32(u() * trunc_i32(H - mfbh));
    for (int i = 0; i < cols; ++i)
      for (int j = 0; j < rows; ++j) {
        COLORREF c = dc && dc->handle ? GetPixel(dc->handle, x0 + i, y0 + j) : 0;
        // CLR_INVALID has all its bits set and would otherwise count as white.
        if (c == CLR_INVALID) c = 0;
        const int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
        sample[j][i] = (r + g + b) / 3;
      }
    const int m = sample[0][0];
    int lo = 255, hi = 0;
    for (int j = 0; j < rows; ++j)
      for (int i = 0; i < cols; ++i) {
        int g = sample[j][i];
        // Greys are counted from the first pixel and wrap at 256: with m = 200, 210 becomes 10 and
        // 50 becomes 106.
        g = g >= m ? g - m : g + 256 - m;
        sample[j][i] = g;
        lo = std::min(lo, g);
        hi = std::max(hi, g);
      }
    if (lo != hi) {
      flat = false;
      // Stretches the range to 0..255: with lo 0 and hi 51 the factor is 5 and 20 becomes 100. The
      // test above keeps the divisor from being zero.
      const float f = 255.0f / static_cast<float>(hi - lo);
      for (int j = 0; j < rows; ++j)
        for (int i = 0; i < cols; ++i) sample[j][i] = trunc_i32(sample[j][i] * f - lo * f);
    }
    if (!w.no_msg()) break;
  }
  if (flat) sample.fill(255);
}

void Saver::random_point() {
  if (outline_ready) return;
  const double d = outline_random ? u() : outline_density;
  const int n = trunc_i32(d * 100 + 4);
  outline_x.resize(static_cast<std::uint32_t>(n), false, true);
  outline_y.resize(static_cast<std::uint32_t>(n), false, true);
  for (int i = 0; i < n; ++i) {
    // c runs from 0 to just under 2, one full turn in units of pi, so the first point is not
    // repeated. A wave value of -1 gives the centre, 1 the unit circle.
    const float c = 2.0f * i / n;
    const float rho = (wave1.eval(c) + 1) * 0.5f;
    outline_x[i] = static_cast<float>(std::cos(c * kPi) * rho);
    outline_y[i] = static_cast<float>(std::sin(c * kPi) * rho);
  }
  outline_ready = true;
}
