/*
 * Checks the cosine series by hand-computed values, then the constructor's choices over many
 * seeds, then the curve frame by frame. Tests of single behaviours overwrite the fields of a
 * finished design, so they do not depend on what the seed drew.
 */
#include "designs/wave_curve.h"

#include <cmath>

#include "designs/painted_test_util.h"

using design_test::DesignFixture;

namespace {

constexpr double kPi = 3.14159265358979323846;

Array<float> coeffs(std::initializer_list<float> v) {
  Array<float> a(static_cast<std::uint32_t>(v.size()), 0);
  int i = 0;
  for (float f : v) a[i++] = f;
  return a;
}

TEST(CosineSeries, SumsAndNormalisers) {
  const Array<float> c = coeffs({0.5f, 1, -0.25f});
  EXPECT_NEAR(cosine_sum(c, 3, 0), 1.25, 1e-6);
  EXPECT_NEAR(cosine_sum(c, 3, kPi / 2), 0.5 + 0.25, 1e-6);  // cos(pi) = -1 on the last term
  // Two terms leave out the third coefficient: 0.5 + 1 * cos(pi) = -0.5.
  EXPECT_NEAR(cosine_sum(c, 2, kPi), -0.5, 1e-6);
  // The normaliser only grows, so every value stays within [-1, 1].
  float peak = 0;
  EXPECT_FLOAT_EQ(normalised(0, peak), 0);
  EXPECT_FLOAT_EQ(normalised(-2, peak), -1);
  EXPECT_FLOAT_EQ(peak, 2);
  EXPECT_FLOAT_EQ(normalised(1, peak), 0.5f);
  EXPECT_FLOAT_EQ(normalised(4, peak), 1);
  EXPECT_FLOAT_EQ(normalised(-2, peak), -0.5f);
}

class WaveCurve : public DesignFixture {};

TEST_F(WaveCurve, SeriesZeroEverywhereFallsBackToTheWaves) {
  WaveCurveSaver d;
  d.x_terms = d.y_terms = 3;
  d.x_coeffs = coeffs({0, 0, 0});
  d.y_coeffs = coeffs({0, 1, 0});
  d.measure_peaks();
  // A peak of 0 is the condition on which the constructor changes to the waves. The y series is
  // cos(a) alone, whose largest size is 1.
  EXPECT_EQ(d.x_peak, 0);
  EXPECT_NEAR(d.y_peak, 1, 1e-3);
}

TEST_F(WaveCurve, ModesSetTheirStartAndTheParametricOneIsNeverTurned) {
  for (int seed = 1; seed <= 30; ++seed) {
    start("320x240x32", seed);
    w->layout_seed = seed * 31;
    WaveCurveSaver d;
    ASSERT_GE(d.mode, 0);
    ASSERT_LE(d.mode, 2);
    if (d.mode == 2) {
      EXPECT_EQ(d.angle, 0);
      EXPECT_EQ(d.point_x, 0);
    } else {
      EXPECT_EQ(d.point_x, -1);
      EXPECT_EQ(d.point_y, -1);
    }
    if (d.source == 0) {
      EXPECT_GT(d.x_peak, 0);
      EXPECT_GE(d.x_terms, 2);
      // 2 + trunc(100 u) gives 2 to 101 terms.
      EXPECT_LE(d.x_terms, 101);
    }
    EXPECT_GE(d.copies, 1);
    EXPECT_LE(d.copies, 32);
    EXPECT_GE(d.x_hi, d.x_lo);
  }
}

TEST_F(WaveCurve, SweepEndsAfterCrossingTheArea) {
  WaveCurveSaver d;
  d.mode = 0;
  d.source = 1;
  d.direct = true;
  d.point_x = d.point_y = -1;
  // A budget this large leaves crossing the area as the way to end; the limit on frames keeps a
  // sweep that never ends from hanging the test.
  d.ic = 1 << 30;
  int frames = 0;
  while (d.frame_step(100, 100) && frames < 100000) ++frames;
  EXPECT_LT(d.ic, 1);
  EXPECT_GE(d.point_y, 1);
  // The sweep covers 2 units at one pixel per frame. The tolerance allows for float rounding and
  // for the last call, which returns false and is not counted.
  EXPECT_NEAR(frames, 2 / d.units_per_pixel_y, 3);
}

TEST_F(WaveCurve, CosineCurvesStayInsideTheSquare) {
  WaveCurveSaver d;
  d.mode = 2;
  d.source = 0;
  d.x_terms = d.y_terms = 4;
  d.x_coeffs = coeffs({0.1f, 0.9f, -0.4f, 0.3f});
  d.y_coeffs = coeffs({0.2f, -0.5f, 0.7f, 0.1f});
  d.x_peak = d.y_peak = 0.01f;  // far too small: the peaks must grow
  d.copies = 1;
  d.ic = 1 << 30;
  for (int i = 0; i < 500; ++i) {
    // Mode 2 must not end by itself, even when a coordinate reaches 1.
    ASSERT_TRUE(d.frame_step(50, 70));
    ASSERT_LE(std::fabs(d.point_x), 1.0f);
    ASSERT_LE(std::fabs(d.point_y), 1.0f);
  }
}

TEST_F(WaveCurve, DrawsACurve) {
  for (int seed : {4, 12}) {
    start("320x240x32", seed);
    WaveCurveSaver d;
    // Caps the run at about 2000 steps; the product is 64 bits wide, so a large decr cannot
    // overflow it.
    d.ic = static_cast<int>(std::min<std::int64_t>(d.ic, 2000ll * d.decr));
    design_test::changed_pixels(d);
    EXPECT_GT(d.plotted, 0) << "seed " << seed;
  }
}

}  // namespace
