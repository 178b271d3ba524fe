/*
 * Checks ft_Random and RandomSurface against fixed numbers and against a second generator with the
 * same seed. A test that compares two generators relies on both having drawn equally often, so an
 * added draw would shift the rest of the sequence. The surface tests rebuild one grid cell from
 * raw draws, which ties them to the order in which the grid is filled.
 */
#include "ftrandom.h"

#include <gtest/gtest.h>

#include <climits>
#include <sstream>
#include <vector>

namespace {

std::vector<int> first(int seed, int n) {
  ft_Random r(seed);
  std::vector<int> out;
  for (int i = 0; i < n; ++i) out.push_back(r.next());
  return out;
}

TEST(Random, KnownSequences) {
  EXPECT_EQ(first(0, 3), (std::vector<int>{533923850, 323008803, 401103978}));
  EXPECT_EQ(first(1, 3), (std::vector<int>{298227348, 715119168, 33021107}));
  // The sign of a seed does not matter: a seed and its negative give the same sequence.
  EXPECT_EQ(first(-1, 3), first(1, 3));
  EXPECT_EQ(first(-12345, 20), first(12345, 20));
  EXPECT_NE(first(12345, 3), first(0, 3));
  EXPECT_NE(first(161803398, 3), first(0, 3));
}

TEST(Random, SeedingState) {
  ft_Random r(0);
  EXPECT_EQ(r.inext, 0);
  EXPECT_EQ(r.inextp, 31);
  r.next();
  // One draw moves both indices forward by one, from 0 and 31 to 1 and 32.
  EXPECT_EQ(r.inext, 1);
  EXPECT_EQ(r.inextp, 32);
  for (int i = 0; i < 200; ++i) {
    int v = r.next();
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 1000000000);
  }
  // After 201 draws, reseeding must restore the whole state, so the first value of seed 0 comes
  // again.
  r.reseed(0);
  EXPECT_EQ(r.next(), 533923850);
  EXPECT_EQ(r.seed(), 0);
  std::ostringstream os;
  os << ft_Random(-7);
  EXPECT_EQ(os.str(), "seed -7");
}

TEST(Random, ExtremeSeeds) {
  // INT_MIN's magnitude is taken without overflow; it differs from INT_MAX.
  std::vector<int> lo = first(INT_MIN, 50);
  for (int v : lo) {
    EXPECT_GE(v, 0);
    EXPECT_LT(v, 1000000000);
  }
  EXPECT_NE(lo, first(INT_MAX, 50));
  EXPECT_EQ(first(INT_MAX, 5), first(-INT_MAX, 5));
}

TEST(Random, Range) {
  ft_Random r(5);
  ft_Random twin(5);
  EXPECT_EQ(r.range(10, 0), 9);
  EXPECT_EQ(r.next(), twin.next());  // k = 0 draws nothing
  for (int k : {-3, -1, 0, 1, 3}) EXPECT_EQ(r.range(1, k), 0);

  ft_Random a(42);
  ft_Random b(42);
  for (int i = 0; i < 100; ++i) {
    // With k = 1 a range is one draw scaled and cut: 533923850 would give 0.5339 * 7 = 3.74, so 3.
    int expect = static_cast<int>(b.next() * 1e-9 * 7);
    EXPECT_EQ(a.range(7, 1), expect);
  }
  int low = 0, high = 0;
  ft_Random s(3);
  for (int i = 0; i < 2000; ++i) {
    int v = s.range(10, 3);
    int w = s.range(10, -3);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 10);
    ASSERT_GE(w, 0);
    ASSERT_LT(w, 10);
    // An even spread would put about 600 of the 2000 values into each of these three-value ends.
    low += v < 3;
    high += w > 6;
  }
  EXPECT_GT(low, 1200);  // strongly skewed towards 0
  EXPECT_GT(high, 1200);
}

TEST(RandomSurface, PeriodicAndSmooth) {
  RandomSurface s(17, 6, 5);
  const Matrix<float>& g = s.grid();
  for (std::uint32_t i = 0; i < 5; ++i) EXPECT_EQ(g.at(i, 4), g.at(i, 0));
  for (std::uint32_t j = 0; j < 4; ++j) EXPECT_EQ(g.at(5, j), g.at(0, j));
  // The corner keeps the value that the last row's first cell had before it was
  // overwritten by the first row.
  ft_Random r(17);
  float before = 0;
  // Rows have five cells, so cell (5, 0) is number 5 * 5 + 1 = 26 in drawing order.
  for (int k = 0; k < 26; ++k) before = static_cast<float>(r.next() * 1e-9);
  EXPECT_EQ(g.at(5, 4), before);
  float a = s.value(0.25f, 0.5f);
  // Both coordinates have period 1: 1.25 falls on 0.25 and -0.5 on 0.5.
  float b = s.value(1.25f, -0.5f);
  EXPECT_EQ(a, b);
  EXPECT_EQ(s.value(0.25f, 0.5f), a);
  // At the knots the surface takes the grid values.
  EXPECT_NEAR(s.value(0.0f, 0.0f), g.at(0, 0), 1e-6);
  EXPECT_NEAR(s.value(2.0f / 6, 3.0f / 5), g.at(2, 3), 1e-5);
  RandomSurface same(17, 6, 5);
  EXPECT_EQ(same.value(0.3f, 0.7f), s.value(0.3f, 0.7f));
  RandomSurface tiny(1, 1, 1);
  EXPECT_EQ(tiny.value(0.5f, 0.5f), tiny.grid().at(0, 0));
}

}  // namespace
