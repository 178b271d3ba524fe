#include "designs/stack_program.h"

#include <climits>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

namespace {

constexpr std::int32_t kMin = INT_MIN, kMax = INT_MAX;

struct Machine {
  Array<float> chances{50u, 0};
  ft_Random rand{7};
  ValueStack st;
  Machine() { chances.fill(0.5f); }
  std::int32_t run(const std::vector<std::int32_t>& codes, std::int32_t X, std::int32_t Y) {
    return run_stack_program(codes.data(), static_cast<int>(codes.size()), X, Y, chances, rand, st);
  }
};

TEST(StackProgram, CodesOnTwoValuesAndOne) {
  struct Case {
    std::vector<std::int32_t> codes;
    std::int32_t X, Y, result;
  };
  // a is the top value (pushed last), b the value below it.
  const Case cases[] = {
      {{0, 1, 2}, 7, 3, 10},
      {{0, 2}, 7, 0, 14},
      {{0, 1, 3}, 7, 3, 21},
      {{0, 3}, -6, 0, 36},
      {{0, 1, 4}, 7, 2, 3},       // b / a
      {{0, 1, 4}, -7, 2, -3},     // toward zero
      {{0, 1, 4}, 7, 0, 0},       // by 0
      {{0, 4}, 7, 0, 7},          // one value: nothing
      {{0, 1, 5}, 7, 3, -4},      // a - b
      {{0, 5}, 7, 0, -7},
      {{0, 1, 6}, 6, 3, 5},
      {{0, 1, 7}, -7, 3, -1},     // the remainder takes b's sign
      {{0, 1, 7}, 7, -1, -1},     // |a| <= 1: nothing, a stays on top
      {{0, 1, 8}, 6, 3, 2},
      {{0, 1, 9}, 3, 4, 5},       // sqrt(a² + b²)
      {{0, 1, 9}, 300, 101, 100}, // (a + b) / 4
      {{0, 1, 10}, 6, 3, 7},
      {{0, 11}, 1, 0, 2},         // 1 / 0.5 from position 1
      {{0, 1, 13}, 6, 3, 6},      // exchanged
      {{0, 14}, -17, 0, 4},
      {{0, 15}, 100, 0, 4},       // trunc(ln 100)
      {{1, 15}, 0, 0, 0},         // ln of 0: nothing
      {{0, 16}, -9, 0, 81},
  };
  for (const Case& c : cases) {
    Machine m;
    EXPECT_EQ(m.run(c.codes, c.X, c.Y), c.result) << "last code " << c.codes.back() << " at " << c.X << ", " << c.Y;
  }
}

TEST(StackProgram, OverflowWrapsAndTheMinimumIsSafe) {
  struct Case {
    std::vector<std::int32_t> codes;
    std::int32_t X, Y, result;
  };
  const Case cases[] = {
      {{0, 1, 2}, kMax, 1, kMin},
      {{0, 1, 3}, 65536, 65536, 0},
      {{0, 1, 3}, kMax, 2, -2},
      {{0, 5}, kMin, 0, kMin},         // -INT_MIN wraps to itself
      {{0, 1, 4}, kMin, -1, kMin},     // INT_MIN / -1
      {{0, 1, 5}, 1, kMin, kMax},      // a - b wraps
      {{0, 1, 7}, 5, kMin, 5},         // 5 mod |INT_MIN|
      {{0, 1, 7}, kMin, kMin, 0},
      {{0, 14}, kMin, 0, 46340},       // sqrt(2^31)
      {{0, 15}, kMin, 0, 21},
      {{0, 16}, kMin, 0, 0},
      {{0, 1, 9}, kMax, kMax, 0},      // a + b wraps to -2 before the division
  };
  for (const Case& c : cases) {
    Machine m;
    EXPECT_EQ(m.run(c.codes, c.X, c.Y), c.result) << "last code " << c.codes.back() << " at " << c.X << ", " << c.Y;
  }
}

TEST(StackProgram, RandomTermsAndChanceConstants) {
  Machine m;
  m.chances[2] = 0;  // code 11 at position 2 pushes nothing
  EXPECT_EQ(m.run({0, 1, 11}, 4, 9), 9);
  m.chances[2] = 0.25f;
  EXPECT_EQ(m.run({0, 1, 11}, 4, 9), 4);
  // Code 12 draws below |top| from the generator at every run.
  for (int i = 0; i < 20; ++i) {
    const std::int32_t r = m.run({0, 12}, -50, 0);
    EXPECT_GE(r, 0);
    EXPECT_LT(r, 50);
    EXPECT_EQ(m.st.top, 1);
  }
  EXPECT_EQ(m.run({0, 12}, kMin, 0) >= 0, true);
}

TEST(StackCoords, PolarModes) {
  std::int32_t X = 50, Y = 50;
  stack_coords(0, 100, 100, X, Y);
  EXPECT_EQ(X, 50);
  // The centre: radius 0, angle 0 (ny is 0).
  stack_coords(2, 100, 100, X, Y);
  EXPECT_EQ(X, 50);
  EXPECT_EQ(Y, 0);
  // The right edge's middle: nx 1, ny 0 -> angle 0 in mode 2; radius 1 / sqrt 2.
  X = 100, Y = 50;
  stack_coords(2, 100, 100, X, Y);
  EXPECT_EQ(X, 50);
  EXPECT_EQ(Y, 70);
  // Mode 3 measures from the other axis: atan2(1, -0) = pi/2.
  X = 100, Y = 50;
  stack_coords(3, 100, 100, X, Y);
  EXPECT_EQ(X, 75);
  // A corner: radius sqrt 2, limited to 1 in mode 4.
  X = 0, Y = 0;
  stack_coords(4, 100, 100, X, Y);
  EXPECT_EQ(Y, 70);
  X = 0, Y = 0;
  stack_coords(2, 100, 100, X, Y);
  EXPECT_EQ(Y, 100);
}

}  // namespace
