/*
 * Builds random stack programs over x and y and evaluates them to one float each. The constructor
 * draws the shared surface, constants, curves and cosine terms from the generator, then the
 * operation rows, trying each row out through run and replacing it while it looks constant. eval
 * checks the program number and passes the caller's stack to run, which empties it, carries out
 * the row and settles the top entry after every step. The order of the draws is part of the
 * result: moving one changes everything drawn after it for the same seed.
 */
#include "engine/exprprog.h"

#include <algorithm>
#include <cmath>
#include <vector>

// The reciprocal of the limit, so that 1 / t stays within the limit for any t above it in size.
const float expr_epsilon = 1.0f / expr_limit;

namespace {
constexpr double kPi = 3.14159265358979323846;

double draw(ft_Random& g) { return g.next() * 1e-9; }
float value_pm1(ft_Random& g) { return static_cast<float>(draw(g) * 2 - 1); }
// Keeps the sign: -1.25 gives -0.25.
float frac(float v) { return v - std::trunc(v); }

// Knots -1, then a running sum of draws up to 1; values in [-1, 1); the second-last
// value repeats the first.
void make_curve(ft_Random& g, Array<float>& xs, Array<float>& ys) {
  std::vector<float> k{-1.0f};
  double s = 0;
  // Draws of 0.4 and 0.7 give the knots -1, 0.4 and 1. The loop runs at least once, so there are
  // two knots or more, and the last is exactly 1. All knots are drawn before the first value.
  while (s < 1) {
    s += draw(g);
    k.push_back(static_cast<float>(std::min(s, 1.0)));
  }
  xs.resize(static_cast<std::uint32_t>(k.size()), false, true);
  ys.resize(static_cast<std::uint32_t>(k.size()), false, true);
  for (std::size_t i = 0; i < k.size(); ++i) xs.data[i] = k[i];
  for (std::size_t i = 0; i < k.size(); ++i) ys.data[i] = value_pm1(g);
  if (k.size() >= 2) ys.data[k.size() - 2] = ys.data[0];
}
}  // namespace

ExprProgram::ExprProgram(ft_Random& g, std::int32_t programs, bool allow_random, bool wrap_)
    : lengths(static_cast<std::uint32_t>(std::max(programs, 1)), 0),
      ops(static_cast<std::uint32_t>(std::max(programs, 1)), 22u),
      wave(),
      amplitudes(1u, 1u),
      phases(1u, 1u),
      wrap(wrap_ ? 1 : 0),
      count_(std::max(programs, 1)) {
  ops.fill(0);
  // Step 1.
  const int l = g.next();
  const int m = g.next();
  const int seed = g.next();
  surface = std::make_unique<RandomSurface>(seed, static_cast<int>(m * 1e-9 * 63) + 2, static_cast<int>(l * 1e-9 * 63) + 2);
  // Step 2.
  c1 = value_pm1(g);
  c2 = value_pm1(g);
  // Step 3.
  Array<float> xs(1u, 0), ys(1u, 0);
  make_curve(g, xs, ys);
  linear1 = std::make_unique<LinearInterp>(xs, ys);
  make_curve(g, xs, ys);
  linear2 = std::make_unique<LinearInterp>(xs, ys);
  make_curve(g, xs, ys);
  spline1 = std::make_unique<CubicSpline>(xs, ys);
  make_curve(g, xs, ys);
  spline2 = std::make_unique<CubicSpline>(xs, ys);
  // Steps 4 to 6.
  terms = static_cast<int>(draw(g) * 100) + 2;
  amplitudes.resize(static_cast<std::uint32_t>(count_), static_cast<std::uint32_t>(terms), false, true);
  phases.resize(static_cast<std::uint32_t>(count_), static_cast<std::uint32_t>(terms), false, true);
  for (int j = 0; j < count_; ++j)
    for (int i = 0; i < terms; ++i) {
      // Later terms weigh less: the fourth has half the range of the first.
      amplitudes.at(j, i) = value_pm1(g) / std::sqrt(static_cast<float>(i + 1));
      phases.at(j, i) = static_cast<float>(value_pm1(g) * kPi);
    }
  if (static_cast<int>(draw(g) * 2) == 1) phases.fill(0);
  // Step 7.
  ExprStack st;
  for (int p = 0; p < count_; ++p) {
    // A row that gives equal results at all the probe pairs is drawn again, up to ten times; the
    // eleventh is kept untested.
    for (int attempt = 1; attempt <= 11; ++attempt) {
      int len = g.range(19, 3) + 3;
      // Both inputs are pushed first, in either order, so the third operation already finds two
      // operands.
      if (static_cast<int>(draw(g) * 2) == 1) {
        ops.at(p, 0) = 0;
        ops.at(p, 1) = 1;
      } else {
        ops.at(p, 0) = 1;
        ops.at(p, 1) = 0;
      }
      for (int k = 2; k < len; ++k) {
        int op = static_cast<int>(draw(g) * 28);
        // Operation 4 pushes a new random number on every run, so without allow_random it is drawn
        // again, and 0 replaces it if the draws run out.
        for (int again = 0; !allow_random && op == 4 && again < 1000; ++again) op = static_cast<int>(draw(g) * 28);
        if (!allow_random && op == 4) op = 0;
        ops.at(p, k) = op;
      }
      // run reads the length from here, so it must be set before the trial.
      lengths[p] = len;
      int depth = 0;
      run(st, p, 0.5f, 0.5f, g, depth);
      // Operations 8 to 12 each turn two entries into one. A trial that leaves 3 entries gets two
      // of them appended, unless the row of 22 is full first.
      while (depth > 1 && len <= 21) {
        ops.at(p, len) = static_cast<int>(draw(g) * 5) + 8;
        ++len;
        --depth;
      }
      lengths[p] = len;
      if (attempt == 11) break;
      // The probes follow the four edges of the square from corner to corner and then go from one
      // corner to the centre.
      static const float pairs[5][4] = {
          {-1, -1, 1, -1}, {1, -1, 1, 1}, {1, 1, -1, 1}, {-1, 1, -1, -1}, {-1, -1, 0, 0}};
      bool varies = false;
      for (const auto& q : pairs) {
        int d = 0;
        const float a = run(st, p, q[0], q[1], g, d);
        const float b = run(st, p, q[2], q[3], g, d);
        if (a != b) {
          varies = true;
          break;
        }
      }
      if (varies) break;
    }
  }
}

ExprProgram::~ExprProgram() = default;

float ExprProgram::eval(ExprStack& stack, std::int32_t program, float x, float y, ft_Random& g) {
  if (program < 0 || program >= count_) return 0;
  int depth = 0;
  return run(stack, program, x, y, g, depth);
}

float ExprProgram::run(ExprStack& stack, std::int32_t p, float x, float y, ft_Random& g, int& depth) {
  float* s = stack.values.data;
  int& top = stack.top;
  top = -1;
  const int len = std::clamp(lengths[p], 0, 22);
  for (int k = 0; k < len; ++k) {
    const int op = ops.at(p, k);
    // Taken before the operation runs. With too few operands, an operation falls back to its
    // one-entry form or leaves the stack as it is.
    const bool two = top >= 1, one = top >= 0;
    auto push = [&](float v) {
      if (top < 21) s[++top] = v;
    };
    switch (op) {
      case 0: push(x); break;
      case 1: push(y); break;
      case 2: push(c1); break;
      case 3: if (c2 != 0) push(std::min(1 / c2, expr_limit)); break;
      case 4: push(value_pm1(g)); break;
      case 5: if (one) s[top] = std::min(s[top] * s[top], expr_limit); break;
      case 6: if (one) s[top] = std::sqrt(std::fabs(s[top])); break;
      case 7: if (one) s[top] = wave.eval(s[top]); break;
      case 8:
        if (two) { const float a = s[top--]; s[top] = s[top] + a; }
        else if (one) s[top] = 2 * s[top];
        break;
      case 9:
        if (two) { const float a = s[top--]; s[top] = s[top] * a; }
        else if (one) s[top] = s[top] * s[top];
        break;
      case 10:
        // The popped entry minus the one beneath: pushing y 0.5 and then x 0.25 gives -0.25.
        if (two) { const float a = s[top--]; s[top] = a - s[top]; }
        else if (one) s[top] = -s[top];
        break;
      case 11:
        if (two) {
          const float a = s[top--];
          const float b = s[top];
          if (std::fabs(a) > expr_epsilon) s[top] = b / a;
          else s[top] = b != 0 ? 0.0f : (a > 0 ? 1.0f : (a < 0 ? -1.0f : 0.0f)) * expr_limit;
        } else if (one) {
          const float t = s[top];
          s[top] = std::fabs(t) > expr_epsilon ? 1 / t : (t > 0 ? 1.0f : (t < 0 ? -1.0f : 0.0f)) * expr_limit;
        }
        break;
      case 12:
        if (two) { const float a = s[top--]; s[top] = surface->value(a, s[top]); }
        else if (one) s[top] = surface->value(s[top], s[top]);
        break;
      case 13:
        if (two) {
          const float a = s[top--];
          const float b = s[top];
          s[top] = (std::fabs(a) >= 1000 || std::fabs(b) >= 1000) ? 0.0f : std::sqrt(a * a + b * b);
        }
        break;
      case 14:
        if (two) { const float a = s[top--]; s[top] = std::max(a, s[top]); }
        break;
      case 15: if (one && s[top] != 0) s[top] = std::log(std::fabs(s[top])); break;
      case 16:
        // Entries of size 5 or more pass unchanged, so 10 stays 10.
        if (one && std::fabs(s[top]) < 5) s[top] = std::clamp(std::exp(s[top]), expr_epsilon, expr_limit);
        break;
      case 17: if (two) std::swap(s[top], s[top - 1]); break;
      case 18: if (one) s[top] = frac(s[top]); break;
      // The factor is 2 / pi, which brings the arc tangent into -1 to 1: an entry of 1 becomes
      // 0.5.
      case 19: if (one) s[top] = static_cast<float>(std::atan(s[top]) * 0.6366197723675814); break;
      case 20: if (one) s[top] = std::asin(frac(s[top])); break;
      case 21:
        if (two) { const float a = s[top--]; const float b = s[top]; s[top] = b != 0 ? std::fmod(a, b) : 0.0f; }
        break;
      case 22:
        if (two) {
          const float a = s[top--];
          const float b = s[top--];
          // The length goes below and the angle in degrees on top: two entries of 1 leave 1.414
          // and 45.
          push(std::sqrt(a * a + b * b));
          push(a != 0 ? static_cast<float>(std::atan2(b, a) * 180 / kPi) : 0.0f);
        }
        break;
      case 23:
        if (one) {
          const double t = s[top] * kPi;
          double sum = 0;
          for (int i = 0; i < terms; ++i) sum += amplitudes.at(p, i) * std::cos(i * t + phases.at(p, i));
          s[top] = static_cast<float>(sum);
        }
        break;
      case 24: case 25: case 26: case 27:
        if (one) {
          const float t = s[top];
          // Folds the entry into the range of the curves' knots by negating the fraction when the
          // whole part is odd: 1.25 reads the curve at -0.25 and 2.25 at 0.25.
          float v = frac(t);
          const double whole = std::trunc(static_cast<double>(t));
          if (std::fmod(std::fabs(whole), 2.0) == 1.0) v = -v;
          LinearInterp* c = op == 24 ? linear1.get() : op == 25 ? linear2.get()
                                     : op == 26 ? static_cast<LinearInterp*>(spline1.get()) : spline2.get();
          s[top] = static_cast<float>(c->eval(v));
        }
        break;
      default: break;
    }
    if (top >= 0) {
      float& v = s[top];
      // The negated comparison also catches NaN, which becomes 0 just like values that are too
      // small.
      if (std::fabs(v) > expr_limit) v = v > 0 ? expr_limit : -expr_limit;
      else if (!(std::fabs(v) >= expr_epsilon)) v = 0;
    }
  }
  depth = top + 1;
  if (top < 0) return 0;
  float v = s[top];
  // A result of exactly 1 or -1 is kept; 1.25 becomes 0.25.
  if (wrap && std::fabs(v) > 1) v = frac(v);
  return v;
}

void ExprProgram::print(std::ostream& os) const {
  lengths.print(os);
  os << " ";
  ops.print(os);
}
