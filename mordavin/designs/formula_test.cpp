/*
 * Pins FormulaSaver down from the inside out: the fold helper first, then single channel values,
 * then colours, and last whole runs. The arithmetic tests overwrite the randomly chosen members of
 * a fresh design, so their expected numbers can be worked out by hand. The construction test
 * leaves the random choices alone and checks rules that must hold over many seeds. Host settings
 * such as speed and regime values are written before the design is constructed, because the
 * choices under test are made in the constructor.
 */
#include "designs/formula.h"

#include <cmath>

#include "designs/look_test_util.h"

using design_test::DesignFixture;

namespace {

class Formula : public DesignFixture {
 protected:
  // Channel 0 with nothing done to its coordinates.
  static void plain(FormulaSaver& d, int kind) {
    d.kinds[0] = kind;
    d.scale_x[0] = d.scale_y[0] = 1;
    d.fold_x[0] = d.fold_y[0] = false;
    d.abs_x[0] = d.abs_y[0] = false;
    d.polar[0] = 0;
    d.combine[0] = 0;
  }
};

// The expected values follow 1 - 2 * (distance from v * folds to the nearest even integer). For
// 1.3 with one tooth the distance to 2 is 0.7, giving -0.4; 0.25 with four teeth lands on the odd
// integer 1, giving -1.
TEST(FormulaFold, ZigzagBetweenMinusOneAndOne) {
  struct Case {
    float v, folds, out;
  };
  const Case cases[] = {{0.3f, 1, 0.4f}, {1.3f, 1, -0.4f}, {-0.3f, 1, 0.4f}, {0.25f, 4, -1}, {0, 3, 1}, {0.5f, 3, 0}};
  for (const Case& c : cases) EXPECT_NEAR(fold_zigzag(c.v, c.folds), c.out, 1e-5) << c.v << " x" << c.folds;
}

TEST_F(Formula, ChannelValuesByValue) {
  FormulaSaver d;
  ExprStack st;
  plain(d, 5);
  d.quad_factor = 2;
  // Kind 5 is the bowl (x * x + y * y) * quad_factor, here (1 + 4) * 2.
  EXPECT_FLOAT_EQ(d.value(0, 1, 2, st), 10);
  EXPECT_FLOAT_EQ(d.value(0, 150, 2, st), 38);   // |x| >= 100: (x + y) / 4
  EXPECT_FLOAT_EQ(d.value(0, 2, -100, st), -24.5f);
  d.scale_x[0] = 0.5f;
  d.abs_y[0] = true;
  EXPECT_FLOAT_EQ(d.value(0, 2, -1, st), 4);     // (1 + 1) * 2
  plain(d, 5);
  d.quad_factor = 1;
  struct Polar {
    int form;
    float x, y, value;
  };
  // The polar forms turn a radius r into y' = 1 - 2 * 0.7071 * r, so radius 0.5 gives about 0.293.
  // With angle 0 the new x is 0 and the bowl returns just y' squared, about 0.086.
  const float y3 = 1 - 2 * 0.5f * 0.70710678f;
  const Polar cases[] = {
      {3, 0, 0.5f, y3 * y3},                      // form 3: angle 0 on x = 0
      {2, 0.5f, 0, y3 * y3},                      // forms 2 and 4: angle 0 on y = 0
      {4, 3, 0, (1 - 2 * 0.70710678f) * (1 - 2 * 0.70710678f)},  // form 4 caps the radius at 1
      {2, 0, 0.5f, 0.25f + y3 * y3},              // angle pi/2: x' = 1/2
      {1, 0.5f, 0.5f, 0.5f},                      // form 1 leaves the point
  };
  for (const Polar& c : cases) {
    d.polar[0] = c.form;
    EXPECT_NEAR(d.value(0, c.x, c.y, st), c.value, 1e-5) << "form " << c.form;
  }
  plain(d, 4);
  // Noise is the floor plus a random part of the span, so the values must stay within 0.9 to 1.0
  // although the point never changes.
  d.noise_floor[0] = 0.9f;
  d.noise_span[0] = 0.1f;
  for (int i = 0; i < 20; ++i) {
    const float v = d.value(0, 0, 0, st);
    EXPECT_GE(v, 0.9f);
    EXPECT_LT(v, 1.0f);
  }
  // A kind beyond the six known ones yields 0.
  plain(d, 6);
  EXPECT_EQ(d.value(0, 0.3f, 0.3f, st), 0);
}

TEST_F(Formula, FourierYPartsComeFromTheRowTableOnlyInPolarFormZero) {
  FormulaSaver d;
  ExprStack st;
  plain(d, 0);
  d.channels = 1;
  d.terms = d.terms_y = 2;
  for (Matrix<float>* m : {&d.amp_x, &d.amp_y, &d.phase_x, &d.phase_y, &d.row_table}) {
    m->resize(3, 2, 0, 1);
    // With zero phases and zero x amplitudes, the two y amplitudes set below are all that can
    // contribute.
    m->fill(0);
  }
  d.amp_y[0][0] = 1;
  d.amp_y[0][1] = 0.5f;
  d.fill_row_table(1);  // cos(0) and cos(pi): 1 and -0.5
  EXPECT_FLOAT_EQ(d.value(0, 0.2f, 0.7f, st), 0.5f);
  d.fold_y[0] = true;   // ignored: the row's own coordinate counts
  d.folds_y[0] = 3;
  d.scale_y[0] = 0.1f;
  EXPECT_FLOAT_EQ(d.value(0, 0.2f, 0.7f, st), 0.5f);
  // A polar form gives each point its own y, so the row table no longer applies. Here 0.07 * 3 =
  // 0.21 folds to 0.58, and the sum is 1 + 0.5 * cos(0.58 pi), about 0.876.
  d.polar[0] = 1;       // its own y, scaled by 0.1 and folded: 0.07 * 3 -> zigzag
  const float y = fold_zigzag(0.07f, 3);
  EXPECT_NEAR(d.value(0, 0.2f, 0.7f, st), 1 + 0.5f * std::cos(3.14159265f * y), 1e-5);
}

TEST_F(Formula, ConstructionRules) {
  bool saw_scheme3 = false, saw_noise = false;
  for (int seed = 1; seed <= 80; ++seed) {
    // Odd seeds run on an 8-bit display and even ones on 32-bit, and every third seed is set to
    // speed 1, so the conditional rules below meet both sides of their conditions.
    start(seed % 2 ? "320x240x8" : "320x240x32", seed);
    w->layout_seed = seed * 7919;
    w->speed = w->speed_setting = seed % 3 == 0 ? 1 : 2;
    FormulaSaver d;
    const bool palette = app.display.pal().palette_mode;
    if (!palette) { EXPECT_EQ(d.scheme, 1); }
    if (d.scheme == 3) { EXPECT_EQ(d.channels, 3); }
    saw_scheme3 = saw_scheme3 || d.scheme == 3;
    EXPECT_GE(d.channels, 1);
    EXPECT_LE(d.channels, 3);
    if (d.channels == 1 && w->speed == 1) { EXPECT_NE(d.kinds[0], 4) << "seed " << seed; }
    saw_noise = saw_noise || d.kinds[0] == 4 || d.kinds[1] == 4 || d.kinds[2] == 4;
    bool any3 = false;
    for (int k = 0; k < 3; ++k) {
      any3 = any3 || d.kinds[k] == 3;
      // Folding is allowed only when a cell is a single pixel.
      if (d.pw * d.ph != 1) {
        EXPECT_FALSE(d.fold_x[k]);
        EXPECT_FALSE(d.fold_y[k]);
      }
      EXPECT_GE(d.folds_x[k], 1);
      EXPECT_LE(d.folds_x[k], 64);
    }
    // The surfaces must exist exactly when one of the three kinds is 3, even if that channel lies
    // beyond the channel count.
    EXPECT_EQ(d.surfaces[0] != nullptr, any3);
    EXPECT_GT(d.x_hi - d.x_lo, 0.001f);
    EXPECT_GT(d.y_hi - d.y_lo, 0.001f);
    EXPECT_GE(d.terms, 2);
    EXPECT_LE(d.terms, 101);
    // Integer division: a 4 by 2 cell gives 15 / 4 = 3 minutes, and cells larger than 15 are held
    // at 1.
    EXPECT_EQ(d.run_minutes(), d.line_mode ? 3 : std::max(1, 15 / std::max(d.pw, d.ph)));
  }
  EXPECT_TRUE(saw_scheme3);
  EXPECT_TRUE(saw_noise);
}

TEST_F(Formula, SchemeThreeMixesTheTwoColoursByChannel) {
  FormulaSaver d;
  d.scheme = 3;
  d.mix_colour_a.set_rgb(0, 100, 200);
  d.mix_colour_b.set_rgb(255, 100, 0);
  ft_Color c;
  int index = -1;
  // Only the fractional position counts: -1.5 * 256 = -384 wraps to 128. Red then moves 128/256 of
  // the way from 0 to 255, giving 127, and blue halfway from 200 to 0.
  const float vk[3] = {0.5f, 0.25f, -1.5f};  // channel bytes 128, 64, 128
  ASSERT_TRUE(d.colour_of(0, vk, c, index));
  EXPECT_EQ(c.red(), 127);
  EXPECT_EQ(c.green(), 100);
  EXPECT_EQ(c.blue(), 100);
  const float huge[3] = {std::nanf(""), 1e30f, -1e30f};
  EXPECT_TRUE(d.colour_of(0, huge, c, index));  // no overflow on any value
  d.scheme = 1;
  d.ramp_kind = 0;
  d.palette_offset = 3;
  const int P = app.display.pal().size;
  EXPECT_FALSE(d.colour_of(-0.5f, vk, c, index));
  // The double modulo brings a negative index back into the palette: with 256 entries, -128 + 3 =
  // -125 becomes 131.
  EXPECT_EQ(index, ((-P / 2 + 3) % P + P) % P);
  d.ramp_kind = 2;
  d.pen_colour.set_rgb(200, 100, 50);
  // The whole part of -2.5 drops out and the remaining half scales the pen colour: 200 becomes 100
  // and 50 becomes 25.
  ASSERT_TRUE(d.colour_of(-2.5f, vk, c, index));
  EXPECT_EQ(c.red(), 100);
  EXPECT_EQ(c.blue(), 25);
}

TEST_F(Formula, PaintsInPointAndLineMode) {
  for (bool lines : {false, true}) {
    start("320x240x32", lines ? 7 : 8);
    // Regime value 56 at 1 or 0 forces the choice of line mode either way.
    w->regime_values[56] = lines ? 1.0f : 0.0f;
    FormulaSaver d;
    EXPECT_EQ(d.line_mode, lines);
    EXPECT_GE(design_test::colours_after_run(d), 3) << (lines ? "lines" : "points");
    EXPECT_LT(d.ic, 1);
    EXPECT_GT(d.point_y, 1);
  }
}

}  // namespace
