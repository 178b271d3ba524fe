// Wave series, point expressions, the outline curve and the expression programs.
#include <cmath>

#include "engine/engine_test_util.h"
#include "engine/exprprog.h"

using engine_test::EngineFixture;

namespace {
class ExpressionsTest : public EngineFixture {};

// A one-row, one-sine series.
void one_sine(WaveSeries& w, bool add, bool phase, float a, float f, float p) {
  w.amp.fill(0);
  w.freq.fill(0);
  w.phi.fill(0);
  w.do_add = add;
  w.use_phase = phase;
  w.max_mults = w.max_ops = 1;
  w.amp.at(0, 0) = a;
  w.freq.at(0, 0) = f;
  w.phi.at(0, 0) = p;
}
}  // namespace

TEST_F(ExpressionsTest, WaveSeriesValues) {
  WaveSeries w;
  one_sine(w, true, true, 3, 1, 0);
  EXPECT_NEAR(w.eval(0.5f), 1, 1e-6);
  one_sine(w, true, false, 3, 1, 0);
  EXPECT_FLOAT_EQ(w.eval(0), 0);
  // A product whose last amplitude is 0: the norm is 0 and T itself comes back.
  one_sine(w, false, true, 0, 1, 0.5f);
  EXPECT_FLOAT_EQ(w.eval(0.3f), 0);
  // Random series stay within [-1, 1]; integral rounds have whole, non-zero values.
  for (int seed = 1; seed < 40; ++seed) {
    app.rand.reseed(seed);
    WaveSeries r(true, seed % 2 == 0);
    for (float x = -5; x <= 5; x += 0.37f) {
      const float v = r.eval(x);
      EXPECT_LE(std::fabs(v), 1.0f + 1e-5f) << seed << " " << x;
    }
    bool integral = true;
    for (int i = 0; i < r.max_mults; ++i)
      for (int j = 0; j < r.max_ops; ++j)
        integral = integral && r.amp.at(i, j) == std::floor(r.amp.at(i, j)) && r.freq.at(i, j) == std::floor(r.freq.at(i, j));
    if (integral)
      for (int i = 0; i < r.max_mults; ++i)
        for (int j = 0; j < r.max_ops; ++j) {
          EXPECT_NE(r.amp.at(i, j), 0);
          EXPECT_GE(r.freq.at(i, j), 1);
        }
  }
}

// Point expression programs: operations, the settling and the final fold.
TEST_F(ExpressionsTest, PointExpressions) {
  Saver d;
  d.running = false;
  struct Case {
    std::vector<int> ops;
    float u, v, result;
  } cases[] = {
      {{0, 1, 7}, 0.5f, -0.5f, -0.25f},  // multiply
      {{0, 1, 8}, 0.5f, -0.5f, -1.0f},   // the popped v minus u
      {{0, 1, 6}, 0.5f, -0.25f, 0.25f},  // add
      {{0, 1, 9, 8}, 0.5f, -0.5f, 1.0f}, // swap, then subtract
      {{0, 6}, 0.4f, 0, 0.8f},           // one entry: doubled
      {{0, 3}, 0.05f, 0, 0},             // 0.0025 settles to 0
      {{0, 0, 6, 6}, 0.9375f, 0, 0.75f},     // 3.75 folds to 0.75
      {{0, 8}, 0, 0, 0},
      {{0, 0, 6, 6, 8}, 0.9375f, 0, -0.75f},  // -3.75 folds to -0.75
      {{0}, 0.3f, 0.9f, 0.3f},
  };
  for (const auto& c : cases) {
    d.expr_lengths[0] = static_cast<int>(c.ops.size());
    for (std::size_t k = 0; k < c.ops.size(); ++k) d.expr_programs[0][static_cast<int>(k)] = c.ops[k];
    EXPECT_NEAR(d.colour_at(0, c.u, c.v), c.result, 1e-6) << c.ops.size();
  }
  // A single choice may give transform 0, leaving programs of one push of u.
  for (int seed = 1; seed < 40; ++seed) {
    app.rand.reseed(seed);
    Saver s;
    s.running = false;
    if (s.transform_kind == 0) {
      EXPECT_EQ(s.expr_lengths[0], 1);
      EXPECT_FLOAT_EQ(s.colour_at(0, 0.3f, 0.8f), 0.3f);
    }
    s.pick_colours(false);
    EXPECT_NE(s.transform_kind, 0);
    if (s.transform_kind == 3) {
      EXPECT_LE(s.expr_lengths[1], 22);
      for (float x : {-1.0f, 0.2f, 1.0f}) EXPECT_LE(std::fabs(s.colour_at(1, x, -x)), 1);
    }
  }
}

TEST_F(ExpressionsTest, OutlineCurve) {
  Saver d;
  d.running = false;
  d.outline_random = false;
  d.outline_density = 0;
  d.outline_ready = false;
  d.random_point();
  ASSERT_EQ(d.outline_x.count, 4u);
  for (int i = 0; i < 4; ++i) {
    const float c = i / 2.0f;
    const float rho = (d.wave1.eval(c) + 1) * 0.5f;
    EXPECT_NEAR(d.outline_x[i], std::cos(c * 3.14159265f) * rho, 1e-5);
    EXPECT_NEAR(d.outline_y[i], std::sin(c * 3.14159265f) * rho, 1e-5);
  }
  d.outline_density = 0.5f;
  d.random_point();  // ready: unchanged
  EXPECT_EQ(d.outline_x.count, 4u);
}

// The expression programs: operations by table, and reproducibility from the seed.
TEST_F(ExpressionsTest, ExprProgramOperations) {
  ft_Random g(77);
  ExprProgram p(g, 1, true, true);
  ExprStack st;
  struct Case {
    std::vector<int> ops;
    float x, y, result;
  } cases[] = {
      {{0, 1, 8}, 0.25f, 0.5f, 0.75f},   {{1, 0, 10}, 0.25f, 0.5f, -0.25f},
      {{0, 11}, 0, 0, 0},                {{0, 11}, 0.001f, 0, 0},  // 0.001 settles to 0 first
      {{0, 16}, 10, 0, 0.0f},            {{0, 16}, 0, 0, 1},
      {{0, 0, 8}, 1.25f, 0, 0.5f},       {{0, 0, 8, 10}, -1.625f, 0, 0.25f},
      {{0, 1, 14}, -0.5f, 0.3f, 0.3f},   {{0, 1, 13}, 0.6f, 0.8f, 1.0f},
  };
  for (const auto& c : cases) {
    p.lengths[0] = static_cast<int>(c.ops.size());
    for (std::size_t k = 0; k < c.ops.size(); ++k) p.ops.at(0, static_cast<std::uint32_t>(k)) = c.ops[k];
    EXPECT_NEAR(p.eval(st, 0, c.x, c.y, g), c.result, 1e-5) << c.ops.back();
  }
  // Without wrap: 10 stays 10 after op 16; 0.004 (above 1/256) gives 1/0.004 = 250.
  p.wrap = 0;
  p.lengths[0] = 2;
  p.ops.at(0, 0) = 0;
  p.ops.at(0, 1) = 16;
  EXPECT_FLOAT_EQ(p.eval(st, 0, 10, 0, g), 10);
  EXPECT_FLOAT_EQ(p.eval(st, 0, -10, 0, g), -10);
  p.ops.at(0, 1) = 11;
  EXPECT_NEAR(p.eval(st, 0, 0.004f, 0, g), 250, 1e-3);
  // Curves: op 24 on 1.25 reads linear1 at -0.25, on 2.25 at 0.25.
  p.ops.at(0, 1) = 24;
  EXPECT_FLOAT_EQ(p.eval(st, 0, 1.25f, 0, g), static_cast<float>(p.linear1->eval(-0.25f)));
  EXPECT_FLOAT_EQ(p.eval(st, 0, 2.25f, 0, g), static_cast<float>(p.linear1->eval(0.25f)));
}

TEST_F(ExpressionsTest, ExprProgramIsReproducible) {
  auto build = [](int seed) {
    app.rand.reseed(5);
    ft_Random g(seed);
    auto p = std::make_unique<ExprProgram>(g, 4, false, true);
    std::ostringstream os;
    p->print(os);
    ExprStack st;
    for (int i = 0; i < 4; ++i)
      for (float x = -1; x <= 1; x += 0.5f) os << ' ' << p->eval(st, i, x, -x, g);
    for (int i = 0; i < 4; ++i) {
      EXPECT_GE(p->lengths[i], 3);
      EXPECT_LE(p->lengths[i], 22);
      for (int k = 0; k < p->lengths[i]; ++k) EXPECT_NE(p->ops.at(static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(k)), 4);
    }
    return os.str();
  };
  EXPECT_EQ(build(31), build(31));
  EXPECT_NE(build(31), build(32));
}
