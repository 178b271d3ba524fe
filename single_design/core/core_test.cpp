/*
 * Checks the key table, the speed factor and the complex arithmetic against fixed expected values,
 * with most cases sitting at a limit or on special input such as NaN.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "complex_ops.h"
#include "shell.h"
#include "variant.h"

// The message matters as much as the code: VK_F5 and 't' are both 0x74, yet one asks for a new
// picture and the other turns the trace off. Letter case matters too, as 'p' and 'P' show.
TEST(SingleDesignKeys, Table) {
  struct Case {
    std::uint32_t msg;
    WPARAM code;
    Key want;
  } cases[] = {
      {WM_KEYDOWN, VK_CONTROL, Key::End},   {WM_KEYDOWN, VK_SHIFT, Key::Swallow},
      {WM_KEYDOWN, VK_LEFT, Key::Swallow},  {WM_KEYDOWN, VK_F5, Key::NewPicture},
      {WM_SYSKEYDOWN, VK_MENU, Key::End},   {WM_KEYUP, 'A', Key::Swallow},
      {WM_DEADCHAR, '^', Key::End},         {WM_CHAR, '+', Key::Faster},
      {WM_CHAR, '-', Key::Slower},          {WM_CHAR, 'D', Key::KeepTrace},
      {WM_CHAR, 'P', Key::Resume},          {WM_CHAR, 'T', Key::TraceOn},
      {WM_CHAR, 'f', Key::Finish},          {WM_CHAR, 'n', Key::StopRotation},
      {WM_CHAR, 'p', Key::TogglePause},     {WM_CHAR, 's', Key::Options},
      {WM_CHAR, 't', Key::TraceOff},        {WM_CHAR, 'x', Key::End},
      {WM_CHAR, 'F', Key::End},
  };
  for (const Case& c : cases) EXPECT_EQ(key_action(c.msg, c.code), c.want) << c.msg << " " << c.code;
}

TEST(SingleDesignSpeed, CountOverDivisorClampedAndCut) {
  // The quotient is about 0.003, so the lower limit of 1 applies.
  EXPECT_EQ(speed_from_count(1000, 300000), 1.0f);
  // 456789 / 300000 is 1.52263, cut to two decimals.
  EXPECT_FLOAT_EQ(speed_from_count(456789, 300000), 1.52f);
  EXPECT_EQ(speed_from_count(1e12, 30000), kMaxSpeedFactor);
  EXPECT_EQ(speed_from_count(std::nan(""), 30000), 1.0f);
}

TEST(FractalArithmetic, ConversionsSaturateAndNanIsZero) {
  EXPECT_EQ(sat_int(std::nan("")), 0);
  EXPECT_EQ(sat_int(1e300), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(sat_int(-1e300), std::numeric_limits<std::int32_t>::min());
  // Truncation is toward zero; rounding down would give -8.
  EXPECT_EQ(sat_int(-7.9), -7);
  EXPECT_EQ(sat_uint(std::numeric_limits<double>::infinity()), 0xFFFFFFFFu);
  EXPECT_EQ(sat_uint(-3), 0u);
  EXPECT_EQ(sat_uint(12.7), 12u);
}

TEST(FractalArithmetic, SafePowGuards) {
  EXPECT_EQ(safe_pow(0, 0), cplx(0, 0));
  EXPECT_EQ(safe_pow(cplx(2, 1), cplx(3, 0)), cplx(0, 0));  // imaginary part below 0.01
  EXPECT_EQ(safe_pow(cplx(2, 1), cplx(101, 1)), cplx(0, 0));
  const cplx w(2, 0.5);
  const cplx want = std::exp(w * std::log(cplx(1.5, -0.5)));
  EXPECT_NEAR(std::abs(safe_pow(cplx(1.5, -0.5), w) - want), 0, 1e-12);
  // Both exponent parts pass the range guard, so this case reaches the separate test for a zero
  // base.
  EXPECT_EQ(safe_pow(0, cplx(2, 2)), cplx(0, 0));
}

TEST(FractalArithmetic, ProgramStopsOnSmallOrLargeTop) {
  const float values[50] = {};
  ValueList list;
  const int add[] = {1, 0, 3};  // push c, push z, add
  run_program(add, 3, values, 50, cplx(3, 4), cplx(1, 2), cplx(2, 0), 4, list);
  EXPECT_EQ(list.top, 0);
  // (1, 2) + (3, 4), stored in the lower slot after the pop.
  EXPECT_EQ(list.values[0], cplx(4, 6));
  // z with a zero part stops the program at once with 0 on top.
  run_program(add, 3, values, 50, cplx(5, 0), cplx(1, 2), cplx(2, 0), 4, list);
  // The add never ran: c is still in slot 0 and the zeroed z is in slot 1.
  EXPECT_EQ(list.top, 1);
  EXPECT_EQ(list.values[1], cplx(0, 0));
  // A part above 100 becomes (bailout, bailout).
  const int mul[] = {1, 0, 4};
  // (50 + 50i)(3 + i) is 100 + 200i; the real part is just within the limit, so the imaginary part
  // triggers the bailout.
  run_program(mul, 3, values, 50, cplx(50, 50), cplx(3, 1), cplx(2, 0), 4, list);
  EXPECT_EQ(list.values[list.top], cplx(4, 4));
}
