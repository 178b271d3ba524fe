/*
 * Evaluates short integer programs so that unusual codes and operands still give a defined result:
 * sums and products wrap, division by 0 gives 0, and a code short of operands leaves the stack
 * alone or works on the single value. stack_coords() can first turn the point into polar form;
 * run_stack_program() then empties the caller's stack, runs the codes and answers the top.
 */
#include "designs/stack_program.h"

#include <cmath>

#include "engine/arith.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// 32-bit wrapping results of 64-bit values.
std::int32_t wrap(std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); }
std::int32_t add(std::int32_t a, std::int32_t b) { return wrap(static_cast<std::int64_t>(a) + b); }
std::int32_t sub(std::int32_t a, std::int32_t b) { return wrap(static_cast<std::int64_t>(a) - b); }
// Unsigned multiplication keeps the low 32 bits, so 65536 * 65536 gives 0 without signed overflow.
std::int32_t mul(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}
// Widening before negating lets INT_MIN become 2147483648.
std::int64_t abs64(std::int32_t a) { return a < 0 ? -static_cast<std::int64_t>(a) : a; }

}  // namespace

// The angle from -pi to pi is spread over x_range and the radius over y_range, with a corner's
// sqrt 2 as the full range. On a 100 x 100 grid, (50, 100) in mode 2 has angle pi / 2 and radius
// 1, giving (75, 70).
void stack_coords(int mode, double x_range, double y_range, std::int32_t& X, std::int32_t& Y) {
  if (mode < 2 || mode > 4) return;
  const double nx = X / x_range * 2 - 1, ny = Y / y_range * 2 - 1;
  double r = std::sqrt(nx * nx + ny * ny);
  if (mode == 4 && r > 1) r = 1;
  double t;
  if (mode == 3)
    t = nx == 0 ? 0 : std::atan2(nx, -ny);
  else
    t = ny == 0 ? 0 : std::atan2(ny, -nx);
  X = trunc_i32((t / kPi + 1) * 0.5 * x_range);
  Y = trunc_i32(r / std::sqrt(2.0) * y_range);
}

std::int32_t run_stack_program(const std::int32_t* codes, int length, std::int32_t X, std::int32_t Y,
                               const Array<float>& chances, ft_Random& rand, ValueStack& st) {
  st.top = -1;
  auto& v = st.values;
  auto push = [&](std::int32_t x) {
    if (st.top < kStackCodes - 1) v[static_cast<std::size_t>(++st.top)] = x;
  };
  // No more than kStackCodes codes run and none pushes more than one value, so the stack cannot
  // overrun; a negative length runs nothing.
  const int n = length < 0 ? 0 : (length > kStackCodes ? kStackCodes : length);
  for (int p = 0; p < n; ++p) {
    const int count = st.top + 1;
    // On an empty stack this refers to slot 0 just to be valid; the codes check count before using
    // it.
    std::int32_t& top = v[static_cast<std::size_t>(count > 0 ? st.top : 0)];
    const std::int32_t a = top;
    const std::int32_t b = count >= 2 ? v[static_cast<std::size_t>(st.top - 1)] : 0;
    // Pops a and stores r as the new top.
    auto replace = [&](std::int32_t r) {
      --st.top;
      v[static_cast<std::size_t>(st.top)] = r;
    };
    switch (codes[p]) {
      case 0: push(X); break;
      case 1: push(Y); break;
      case 2:
        if (count >= 2) replace(add(b, a));
        else if (count == 1) top = mul(top, 2);
        break;
      case 3:
        if (count >= 2) replace(mul(b, a));
        else if (count == 1) top = mul(top, top);
        break;
      case 4:
        // INT_MIN / -1 wraps back to INT_MIN.
        if (count >= 2) replace(a == 0 ? 0 : wrap(static_cast<std::int64_t>(b) / a));
        break;
      case 5:
        // Top minus the value below, the reverse of the order in code 4.
        if (count >= 2) replace(sub(a, b));
        else if (count == 1) top = sub(0, top);
        break;
      case 6:
        if (count >= 2) replace(b ^ a);
        break;
      case 7:
        // Skipping 0 and 1 avoids a division by zero; both operands then stay.
        if (count >= 2 && abs64(a) > 1) replace(wrap(static_cast<std::int64_t>(b) % a));
        break;
      case 8:
        if (count >= 2) replace(b & a);
        break;
      case 9:
        if (count >= 2) {
          if (abs64(a) < 100 && abs64(b) < 100)
            replace(trunc_i32(std::sqrt(static_cast<double>(a) * a + static_cast<double>(b) * b)));
          else
            replace(add(a, b) / 4);
        }
        break;
      case 10:
        if (count >= 2) replace(b | a);
        break;
      case 11: {
        // The constant depends on the code's position in the program: a chance of 0.25 there
        // pushes 4, and a chance of 0 pushes nothing.
        const int k = p % 50;
        const float c = chances.in_range(k) ? chances[k] : 0.0f;
        if (c != 0) push(trunc_i32(1.0 / c));
        break;
      }
      case 12: {
        const double u = rand.next() * 1e-9;
        // The old top stays below the new value.
        push(trunc_i32(u * static_cast<double>(count > 0 ? abs64(a) : 0)));
        break;
      }
      case 13:
        if (count >= 2) {
          v[static_cast<std::size_t>(st.top)] = b;
          v[static_cast<std::size_t>(st.top - 1)] = a;
        }
        break;
      case 14:
        if (count >= 1) top = trunc_i32(std::sqrt(static_cast<double>(abs64(a))));
        break;
      case 15:
        if (count >= 1 && a != 0) top = trunc_i32(std::log(static_cast<double>(abs64(a))));
        break;
      case 16:
        if (count >= 1) top = mul(top, top);
        break;
      default: break;
    }
  }
  return st.top >= 0 ? v[static_cast<std::size_t>(st.top)] : 0;
}
