/*
 * Builds and evaluates a pair of small stack programs that map one point of the plane to the next,
 * and follows an orbit under that map. MapPrograms::build needs kind set first and calls run to
 * learn how deep a finished program leaves the stack. Orbit::step moves its point with apply,
 * which runs both programs, then tests for a return to a recent point and for escape.
 */
#include "designs/map_program.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kBig = 1000000.0f;
constexpr float kSmall = 0.000001f;

float sign_of(float v) { return v > 0 ? 1.0f : (v < 0 ? -1.0f : 0.0f); }
double draw(ft_Random& r) { return r.next() * 1e-9; }
int thirds(ft_Random& r, int lo, int mid, int hi) {
  const int k = static_cast<int>(3 * draw(r));
  return k == 0 ? lo : (k == 1 ? mid : hi);
}

}  // namespace

float map_divide(float t, float s) {
  if (std::fabs(s) > kSmall) return t / s;
  return t == 0 ? sign_of(s) * kBig : 0.0f;
}

float map_reciprocal(float s) { return std::fabs(s) > kSmall ? 1 / s : sign_of(s) * kBig; }

float MapPrograms::run(int row, float a, float b, float c, float v, int* depth) const {
  std::array<float, kMapCodes> st{};
  int top = -1;
  const int n = std::clamp(lengths[row], 0, kMapCodes);
  for (int p = 0; p < n; ++p) {
    const int code = codes.at(static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(p));
    auto push = [&](float value) {
      if (top < kMapCodes - 1) st[++top] = value;
    };
    // Operands are read before the switch; a missing one counts as 0, and binary and unary change
    // nothing on an empty stack. With 5 and then 2 pushed, code 4 sees t = 5 and s = 2 and leaves
    // 3.
    const bool two = top >= 1;
    const float s = top >= 0 ? st[top] : 0.0f;
    const float t = two ? st[top - 1] : 0.0f;
    auto binary = [&](float both, float one) {
      if (two) {
        st[--top] = both;
      } else if (top == 0) {
        st[0] = one;
      }
    };
    auto unary = [&](float value) {
      if (top >= 0) st[top] = value;
    };
    switch (code) {
      case 0: push(a); break;
      case 1: push(constants.at(static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(p))); break;
      case 2: binary(t + s, s + s); break;
      case 3: binary(s * t, s * s); break;
      case 4: binary(t - s, -s); break;
      case 5: binary(map_divide(t, s), map_reciprocal(s)); break;
      case 6: unary(std::sqrt(std::fabs(s))); break;
      case 7: unary(wave_a ? wave_a->eval(s) : 0.0f); break;
      case 8: unary(wave_b ? wave_b->eval(s) : 0.0f); break;
      case 9:
        if (s != 0) unary(std::log(std::fabs(s)));
        break;
      // Removing the whole part keeps the argument inside the domain of asin: -2.5 becomes -0.5.
      case 10: unary(std::asin(s - std::trunc(s))); break;
      case 11: unary(sign_of(s)); break;
      case 12: unary(std::fabs(s)); break;
      case 13: push(coef_a); break;
      case 14: push(coef_b); break;
      case 15: push(b); break;
      case 16: push(c); break;
      case 17: push(v); break;
      case 18: push(2); break;
      case 19: push(1); break;
      case 20: push(0); break;
      default: break;
    }
    if (top >= 0) {
      float& r = st[top];
      // The negated comparison below also turns NaN into 0, which a plain "less than kSmall" would
      // let through to the next code.
      if (std::fabs(r) > kBig)
        r = sign_of(r) * kBig;
      else if (!(std::fabs(r) >= kSmall))
        r = 0;
    }
  }
  if (depth) *depth = top + 1;
  return top >= 0 ? st[top] : 0.0f;
}

void MapPrograms::build(ft_Random& rand) {
  codes.resize(2, kMapCodes, false, true);
  constants.resize(2, kMapCodes, false, true);
  codes.fill(0);
  constants.fill(0);
  coef_a = static_cast<float>(0.99 + 0.02 * draw(rand));
  {
    const double m = 1 - draw(rand);
    coef_b = static_cast<float>(m * (static_cast<int>(2 * draw(rand)) != 0 ? 1 : -1));
  }
  auto set = [&](int row, int p, int code) {
    codes.at(static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(p)) = code;
  };
  if (kind == 0) {
    for (int row = 0; row < 2; ++row) {
      for (int p = 0; p < kMapCodes; ++p)
        constants.at(static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(p)) =
            static_cast<float>((2 * draw(rand) - 1) * 100);
      if (row == 0) {
        lengths[0] = 7 + static_cast<int>(18 * draw(rand));
        const int head[6] = {0, 1, 3, 1, 2, 12};
        for (int p = 0; p < 6; ++p) set(0, p, head[p]);
        set(0, 6, 6 + static_cast<int>(7 * draw(rand)));
        for (int p = 7; p < lengths[0]; ++p) set(0, p, static_cast<int>(13 * draw(rand)));
      } else {
        lengths[1] = 1 + static_cast<int>(24 * draw(rand));
        set(1, 0, 1);
        for (int p = 1; p < lengths[1]; ++p) set(1, p, static_cast<int>(13 * draw(rand)));
      }
      // Depth depends on the codes alone, so the trial input is arbitrary. Each appended code from
      // 2 to 5 joins two values: depth 3 at length 20 becomes depth 1 at length 22. If all 25
      // places fill first, extra values stay below the top one.
      int n = 0;
      run(row, 0.5f, 0, 0, 0, &n);
      while (n > 1 && lengths[row] < kMapCodes) {
        set(row, lengths[row], 2 + static_cast<int>(4 * draw(rand)));
        ++lengths[row];
        --n;
      }
    }
  } else {
    // 0 marks a term pick, 1 a pick_term_v, 2 pick_factor, 3 the q choice, 4 the e choice.
    const int row0[23] = {13, 16, 3, 14, 15, 3, 2, 18, -1, 3, -1, 3, 19, -1, 4, 19, -1, -1, 3, 2, 5, 3, 2};
    const int row1[24] = {15, 4, 13, 17, 3, 2, -3, -2, 3, -2, 3, -4, 14, 4, 3, 19, -2, -2, 3, 2, 5, -5, 2, 2};
    // Each negative entry is drawn separately, so two equal markers in a row can become different
    // codes. Marker -4 gives 19 about half the time and 15, 16 or 14 about a sixth each.
    auto pick = [&](int marker) {
      switch (marker) {
        case -1: return thirds(rand, 15, 16, 14);
        case -2: return thirds(rand, 17, 16, 14);
        case -3: return thirds(rand, 19, 18, 14);
        case -4: return static_cast<int>(2 * draw(rand)) != 0 ? 19 : thirds(rand, 15, 16, 14);
        default: return static_cast<int>(2 * draw(rand)) != 0 ? 20 : 14;
      }
    };
    lengths[0] = 23;
    for (int p = 0; p < 23; ++p) set(0, p, row0[p] < 0 ? pick(row0[p]) : row0[p]);
    lengths[1] = 24;
    for (int p = 0; p < 24; ++p) set(1, p, row1[p] < 0 ? pick(row1[p]) : row1[p]);
  }
}

void MapPrograms::apply(float& x, float& y) const {
  const float ox = x, oy = y;
  if (kind == 0) {
    x = oy - sign_of(ox) * run(0, ox, 0, 0, 0);
    y = run(1, oy, 0, 0, 0) - ox;
  } else {
    // The new x is the input v of the second program, so this order matters; ox and oy still hold
    // the old point.
    x = run(0, 0, ox, oy, 0);
    y = run(1, 0, ox, oy, x);
  }
}

void Orbit::seed_history(ft_Random& rand) {
  // Left at zero, these entries would make an early arrival at (0, 0) look like a cycle. The first
  // step shifts the three pairs down and stores the start point in front.
  for (int i = 0; i < 6; ++i) history[static_cast<std::size_t>(i)] = static_cast<float>(draw(rand));
}

Orbit::Outcome Orbit::step(const MapPrograms& maps) {
  // Copying from the end keeps each pair from being overwritten before it has moved.
  for (int i = 7; i >= 2; --i) history[static_cast<std::size_t>(i)] = history[static_cast<std::size_t>(i - 2)];
  history[0] = x;
  history[1] = y;
  maps.apply(x, y);
  // Exact equality with the pair at index i means a cycle of i + 1 steps, so periods one to four
  // are found.
  for (int i = 0; i < 4; ++i)
    if (x == history[static_cast<std::size_t>(2 * i)] && y == history[static_cast<std::size_t>(2 * i + 1)])
      return kCycled;
  max_x = std::max(max_x, std::fabs(x));
  max_y = std::max(max_y, std::fabs(y));
  return max_x > kBig || max_y > kBig ? kEscaped : kMoved;
}
