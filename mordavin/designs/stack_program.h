// The integer stack machine of the stack-program pattern design: up to 22 codes that
// turn an integer point into an integer, with the polar coordinate modes. Arithmetic
// wraps like 32-bit two's complement (computed without signed overflow); no drawing.
#pragma once
#include <array>
#include <cstdint>

#include "ftarray.h"
#include "ftrandom.h"

inline constexpr int kStackCodes = 22;

struct ValueStack {
  std::array<std::int32_t, kStackCodes> values{};
  std::int32_t top = -1;
};

// Modes 2 to 4 turn (X, Y) into an angle and a radius about the centre of an
// x_range by y_range grid; modes 0 and 1 leave the point.
void stack_coords(int mode, double x_range, double y_range, std::int32_t& X, std::int32_t& Y);

// Runs `length` codes on (X, Y) (already turned by stack_coords) on an emptied stack;
// code 11 reads `chances`, code 12 draws from `rand`. Answers the top value (0 when
// the stack is empty); the stack keeps what is left.
std::int32_t run_stack_program(const std::int32_t* codes, int length, std::int32_t X, std::int32_t Y,
                               const Array<float>& chances, ft_Random& rand, ValueStack& st);
