/*
 * Checks the stack programs and the orbit against results worked out independently of the
 * evaluator. Hand-written code lists go through the programs helper and are compared with closed
 * formulas or single expected values, while the builder is run over a range of seeds and checked
 * for its limits, its fixed codes and repeatability. The orbit cases use maps simple enough to
 * follow by hand.
 */
#include "designs/map_program.h"

#include <cmath>
#include <set>
#include <vector>

#include <gtest/gtest.h>

namespace {

// A map of the given kind whose programs are the code lists; code 1 pushes the
// matching entry of `k` (row 0) or `k1` (row 1).
MapPrograms programs(int kind, const std::vector<int>& row0, const std::vector<int>& row1,
                     const std::vector<float>& k = {}, const std::vector<float>& k1 = {}) {
  // A constant is read at the position of the code that pushes it, so the lists need padding: {0,
  // k1, 0, k3} serves codes 1 at positions 1 and 3. Neither list may be longer than kMapCodes.
  MapPrograms m;
  m.kind = kind;
  m.codes.fill(0);
  m.constants.fill(0);
  m.lengths[0] = static_cast<int>(row0.size());
  m.lengths[1] = static_cast<int>(row1.size());
  for (std::size_t p = 0; p < row0.size(); ++p) m.codes.at(0, static_cast<std::uint32_t>(p)) = row0[p];
  for (std::size_t p = 0; p < row1.size(); ++p) m.codes.at(1, static_cast<std::uint32_t>(p)) = row1[p];
  for (std::size_t p = 0; p < k.size(); ++p) m.constants.at(0, static_cast<std::uint32_t>(p)) = k[p];
  for (std::size_t p = 0; p < k1.size(); ++p) m.constants.at(1, static_cast<std::uint32_t>(p)) = k1[p];
  return m;
}

float sgn(float v) { return v > 0 ? 1.0f : (v < 0 ? -1.0f : 0.0f); }

// The first program computes sqrt(|k1 x + k3|). For (0.5, 0.25) that is sqrt(38.75), about 6.225,
// so the new x is about -5.975 and the new y is 3 - 0.5 = 2.5. The point with x = 0 shows the sign
// factor removing the root entirely.
TEST(MapPrograms, KindZeroHopMap) {
  const float k0 = 3, k1 = -2.5f, k3 = 40;
  const MapPrograms m = programs(0, {0, 1, 3, 1, 2, 12, 6}, {1}, {0, k1, 0, k3}, {k0});
  for (auto [x, y] : std::vector<std::pair<float, float>>{{0.5f, 0.25f}, {-3, 7}, {0, 1}, {20, -4}}) {
    float nx = x, ny = y;
    m.apply(nx, ny);
    EXPECT_NEAR(nx, y - sgn(x) * std::sqrt(std::fabs(k1 * x + k3)), 1e-4) << x << ", " << y;
    EXPECT_NEAR(ny, k0 - x, 1e-4) << x << ", " << y;
  }
}

TEST(MapPrograms, KindOneGumowskiMiraFamily) {
  // Every r = x (15), f = 2 (18), every w = v (17), q = 1 (19), e = 0 (20).
  const std::vector<int> row0 = {13, 16, 3, 14, 15, 3, 2, 18, 15, 3, 15, 3, 19, 15, 4, 19, 15, 15, 3, 2, 5, 3, 2};
  const std::vector<int> row1 = {15, 4, 13, 17, 3, 2, 18, 17, 3, 17, 3, 19, 14, 4, 3, 19, 17, 17, 3, 2, 5, 20, 2, 2};
  MapPrograms m = programs(1, row0, row1);
  m.coef_a = 1.005f;
  m.coef_b = -0.3f;
  const double A = m.coef_a, B = m.coef_b;
  for (auto [x, y] : std::vector<std::pair<float, float>>{{0.5f, 0.25f}, {-1.5f, 2}, {3, -0.75f}}) {
    float nx = x, ny = y;
    m.apply(nx, ny);
    // The codes give (1 - r3) with r3 = x, so the rational term of the new x is
    // 2 x x (1 - x) / (1 + x x).
    const double ex = A * y + B * x + 2.0 * x * x * (1 - x) / (1 + x * x);
    // The second program takes the new x as v but still subtracts the old x. From (0.5, 0.25) the
    // new x is 0.25125 - 0.15 + 0.2 = 0.30125, and any rounding in it carries on into the new y.
    const double v = ex;
    const double ey = A * v - x + 2 * v * v * (1 - B) / (1 + v * v);
    EXPECT_NEAR(nx, ex, 1e-4) << x << ", " << y;
    EXPECT_NEAR(ny, ey, 1e-3) << x << ", " << y;
  }
}

TEST(MapPrograms, StepCodesOnSmallPrograms) {
  struct Case {
    std::vector<int> codes;
    std::vector<float> k;
    float result;
  };
  const float asin_half = std::asin(0.5f);
  // Constants line up with code positions here too, so {1, 1, 4} with {5, 2} pushes 5, then 2.
  // Programs that reach a two-operand code with a single value exercise its one-value form.
  const Case cases[] = {
      {{1}, {3000000}, 1000000},             // clamped after the push
      {{1}, {-3000000}, -1000000},
      {{1}, {0.0000005f}, 0},                // too small: 0
      {{1, 10}, {2.5f}, asin_half},          // asin of the fraction
      {{1, 10}, {-2.5f}, -asin_half},
      {{1, 1, 4}, {5, 2}, 3},                // t - s
      {{1, 4}, {5}, -5},                     // one value: negated
      {{1, 2}, {5}, 10},                     // one value: doubled
      {{1, 3}, {-3}, 9},                     // one value: squared
      {{1, 1, 5}, {6, 4}, 1.5f},             // t / s
      {{1, 20, 5}, {6}, 0},                  // 6 / 0: 0
      {{20, 20, 5}, {}, 0},                  // 0 / 0: sign(0) * 1000000
      {{1, 5}, {4}, 0.25f},                  // one value: 1 / s
      {{1, 9}, {-1}, 0},                     // ln 1
      {{20, 9}, {}, 0},                      // ln of 0: unchanged
      {{1, 11}, {-7}, -1},
      {{1, 12, 6}, {-16}, 4},
      {{13, 14, 2}, {}, 1.25f},              // coef_a + coef_b
      {{18, 19, 4}, {}, 1},
  };
  for (const Case& c : cases) {
    MapPrograms m = programs(0, c.codes, {20}, c.k);
    m.coef_a = 1;
    m.coef_b = 0.25f;
    int depth = 0;
    EXPECT_NEAR(m.run(0, 0, 0, 0, 0, &depth), c.result, 1e-5) << "first code " << c.codes[0] << " of "
                                                                << c.codes.size();
  }
}

// Divisors of 0.0000001 lie below the 0.000001 cut, so these results are exact constants and can
// be compared with EXPECT_EQ.
TEST(MapPrograms, DivisionByTinyValues) {
  EXPECT_EQ(map_divide(0, 0.0000001f), 1000000);
  EXPECT_EQ(map_divide(1, 0.0000001f), 0);
  EXPECT_EQ(map_divide(0, -0.0000001f), -1000000);
  EXPECT_EQ(map_reciprocal(0.0000001f), 1000000);
  EXPECT_EQ(map_reciprocal(0), 0);
  EXPECT_FLOAT_EQ(map_divide(3, 2), 1.5f);
}

TEST(MapPrograms, BuilderWritesBalancedProgramsOfBothKinds) {
  std::set<int> kind1_codes;
  for (int seed = 1; seed <= 60; ++seed) {
    ft_Random r(seed);
    MapPrograms m;
    // The kind must be set before build, which branches on it; odd seeds give kind 1 and even
    // seeds kind 0, 30 of each.
    m.kind = seed % 2;
    m.build(r);
    EXPECT_GE(m.coef_a, 0.99f);
    EXPECT_LE(m.coef_a, 1.01f);
    EXPECT_LE(std::fabs(m.coef_b), 1.0f);
    if (m.kind == 0) {
      EXPECT_GE(m.lengths[0], 7);
      EXPECT_LE(m.lengths[0], 25);
      EXPECT_GE(m.lengths[1], 1);
      EXPECT_LE(m.lengths[1], 25);
      const int head[6] = {0, 1, 3, 1, 2, 12};
      for (int p = 0; p < 6; ++p) EXPECT_EQ(m.codes.at(0, static_cast<std::uint32_t>(p)), head[p]);
      EXPECT_EQ(m.codes.at(1, 0), 1);
      for (int row = 0; row < 2; ++row) {
        int depth = 0;
        m.run(row, 0.5f, 0, 0, 0, &depth);
        // A program of 25 codes may have run out of room before its stack was reduced to one
        // value, so depth is checked only for shorter ones.
        if (m.lengths[row] < 25) { EXPECT_EQ(depth, 1) << "seed " << seed << " row " << row; }
      }
    } else {
      EXPECT_EQ(m.lengths[0], 23);
      EXPECT_EQ(m.lengths[1], 24);
      // These are the places in the first program that the builder fills by a three-way pick,
      // giving 150 picks over the 30 seeds; all three codes must turn up.
      for (int p : {8, 10, 13, 16, 17}) kind1_codes.insert(m.codes.at(0, static_cast<std::uint32_t>(p)));
      const int f = m.codes.at(1, 6);
      EXPECT_TRUE(f == 19 || f == 18 || f == 14);
      const int e = m.codes.at(1, 21);
      EXPECT_TRUE(e == 20 || e == 14);
    }
    // A second generator with the same seed must lead to the same programs, which fails if build
    // draws from anything else.
    ft_Random again(seed);
    MapPrograms twin;
    twin.kind = m.kind;
    twin.build(again);
    EXPECT_EQ(twin.coef_b, m.coef_b);
    EXPECT_EQ(twin.lengths[1], m.lengths[1]);
  }
  EXPECT_EQ(kind1_codes, (std::set<int>{14, 15, 16}));
}

TEST(Orbit, FixedPointsAndPeriodFourCycleAreCaughtEscapesEndTheOrbit) {
  ft_Random r(5);
  {
    // Codes 15 and 16 hand back the old x and y, so the first step already matches the newest
    // history pair.
    const MapPrograms still = programs(1, {15}, {16});
    Orbit o;
    o.x = 0.3f, o.y = -0.2f;
    o.seed_history(r);
    EXPECT_EQ(o.step(still), Orbit::kCycled);
  }
  {
    // (x, y) -> (y, -x): back after four steps.
    const MapPrograms turn = programs(0, {20}, {20});
    // The path is (0.3, -0.2), (-0.2, -0.3), (-0.3, 0.2), (0.2, 0.3) and back; at the fourth step
    // the start sits in the oldest history pair, the last one compared.
    Orbit o;
    o.x = 0.3f, o.y = -0.2f;
    o.seed_history(r);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(o.step(turn), Orbit::kMoved) << i;
    EXPECT_EQ(o.step(turn), Orbit::kCycled);
  }
  {
    // From (1, 0) the first step gives (1000000, 999999), which is on the limit but not beyond it;
    // the second gives x = 1999999 and escapes.
    const MapPrograms away = programs(0, {1}, {1}, {-1000000}, {1000000});
    Orbit o;
    o.x = 1, o.y = 0;
    o.seed_history(r);
    EXPECT_EQ(o.step(away), Orbit::kMoved);
    EXPECT_EQ(o.step(away), Orbit::kEscaped);
    EXPECT_GT(o.max_x, 1000000);
  }
}

}  // namespace
