// The two small stack programs over f32 values that make the map of the iterated-map
// design (program 0 gives the new x, program 1 the new y), their random builder for the
// two map kinds, and the orbit with its cycle and escape tests. No drawing here.
#pragma once
#include <array>
#include <cstdint>

#include "engine/wave.h"
#include "ftarray.h"
#include "ftmatrix.h"
#include "ftrandom.h"

inline constexpr int kMapCodes = 25;

// Division of the programs: t / s, or for |s| <= 0.000001 sign(s) 1000000 when t is 0
// and 0 otherwise; the one-value form 1 / s, or sign(s) 1000000.
float map_divide(float t, float s);
float map_reciprocal(float s);

class MapPrograms {
 public:
  // Evaluates program `row` with the inputs of codes 0 (a), 15 (b), 16 (c) and 17 (v);
  // answers the top value (0 for an empty stack) and leaves the stack depth in `depth`.
  float run(int row, float a, float b, float c, float v, int* depth = nullptr) const;
  // Writes both programs for `kind` from `rand`.
  void build(ft_Random& rand);
  // The map applied to (x, y) in place.
  void apply(float& x, float& y) const;

  std::int32_t kind = 0;
  float coef_a = 1, coef_b = 0;
  Array<std::int32_t> lengths{2u, 0};
  Matrix<std::int32_t> codes{2u, static_cast<std::uint32_t>(kMapCodes)};
  Matrix<float> constants{2u, static_cast<std::uint32_t>(kMapCodes)};
  // The wave series of codes 7 and 8 (the design's first and second waves).
  const WaveSeries* wave_a = nullptr;
  const WaveSeries* wave_b = nullptr;
};

// An orbit under a map, with the four points before the current one.
struct Orbit {
  enum Outcome { kMoved, kCycled, kEscaped };
  // h0, h1 and h2 become random points (u, u) from `rand`.
  void seed_history(ft_Random& rand);
  // One map step with the history shift, the cycle test and the escape test.
  Outcome step(const MapPrograms& maps);

  float x = 0, y = 0;
  float max_x = 1, max_y = 1;
  std::array<float, 8> history{};  // h0 x, h0 y, ... h3 x, h3 y
};
