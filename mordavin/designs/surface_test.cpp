/*
 * Builds figures of the tumbling design at a fixed size and checks their faces, edges and cost,
 * then runs whole savers to see that they paint and come to an end. The geometry checks go through
 * rebuild(), which first puts the inputs of build_figure() back to known values. Other tests cover
 * the index walk between two palette ends, the kind picked at construction and the spread types
 * the design turns down.
 */
#include "designs/surface.h"

#include <cmath>

#include "designs/cycle_range.h"
#include "designs/look_test_util.h"

using design_test::DesignFixture;

namespace {

class Surface : public DesignFixture {
 protected:
  // The figure of `kind` again, unturned, with half size 0.5.
  static void rebuild(SurfaceSaver& d, int kind) {
    d.kind = kind;
    d.rotation = {0, 0, 0};
    d.half_size = 0.5f;
    // build_figure() scales decr by the cost of the figure, so starting from 1 leaves the cost
    // itself to be checked.
    d.decr = 1;
    d.build_figure();
  }
};

TEST(SurfaceGeometry, FacingTheEyeByWindingOrder) {
  // The winding a, b, c has its normal (0, 0, 4) pointing away from the eye at z = -5; swapping
  // two corners flips it to (0, 0, -4).
  const Point4 a(-1, -1, -0.5f), b(1, -1, -0.5f), c(1, 1, -0.5f);
  EXPECT_FALSE(faces_eye(a, b, c));
  EXPECT_TRUE(faces_eye(a, c, b));
  EXPECT_FALSE(faces_eye(a, a, c));  // a degenerate polygon faces nowhere
}

TEST(CycleRange, TheIndexTurnsBackAtBothEnds) {
  struct Case {
    int index, step, out_index, out_step;
  };
  // The ends are 3 and 10: at 10 with step 1 the index goes to 9 and the step to -1, so an end is
  // not repeated.
  const Case cases[] = {{5, 1, 6, 1}, {10, 1, 9, -1}, {4, -1, 3, -1}, {3, -1, 4, 1}};
  for (const Case& c : cases) {
    int index = c.index, step = c.step;
    design::move_cycle(index, step, 3, 10);
    EXPECT_EQ(index, c.out_index) << c.index << " " << c.step;
    EXPECT_EQ(step, c.out_step) << c.index << " " << c.step;
  }
}

TEST(CycleRange, TinyPalettesStillGiveAStretch) {
  ft_Random r(77);
  for (int P : {0, 1, 2, 256}) {
    // Equal negative ends make the checks fail if the call leaves them untouched.
    int lo = -5, hi = -5;
    design::draw_cycle_range(r, P, lo, hi);
    EXPECT_LT(lo, hi) << "palette of " << P;
    EXPECT_GE(lo, 0);
    EXPECT_LE(hi, std::max(P - 1, 1));
  }
}

TEST_F(Surface, FiguresByValue) {
  SurfaceSaver d;
  rebuild(d, 4);
  ASSERT_EQ(d.faces.size(), 6u);
  EXPECT_EQ(d.decr, 24);
  for (const auto& f : d.faces)
    for (std::uint32_t i = 0; i < f.count; ++i)
      for (float v : {f.data[i].x(), f.data[i].y(), f.data[i].z()}) EXPECT_NEAR(std::fabs(v), 0.5f, 1e-6);
  rebuild(d, 0);
  const int n = static_cast<int>(d.edges.size()) / 3;
  ASSERT_EQ(d.edges.size(), 3u * n);
  EXPECT_GE(n, 1);
  EXPECT_LE(n, 5);
  // Four per edge: a prism with n = 5 has 15 edges and costs 60.
  EXPECT_EQ(d.decr, 4 * 3 * n);
  for (int j = 0; j < n; ++j) {  // the side edges run from z = h to z = -h
    const Edge& e = d.edges[2 * n + j];
    EXPECT_FLOAT_EQ(e.data[0].z(), 0.5f);
    EXPECT_FLOAT_EQ(e.data[1].z(), -0.5f);
  }
  rebuild(d, 5);
  const int ring = static_cast<int>(d.edges.size());
  EXPECT_GE(ring, 3);
  EXPECT_LE(ring, 102);
  // The cost grows more slowly than the ring: 16 edges cost 4 * 8 = 32.
  EXPECT_EQ(d.decr, static_cast<int>(4 * std::pow(ring, 0.75)));
  for (const Edge& e : d.edges) EXPECT_EQ(e.data[0].z(), 0);
  d.cells_x = 4;
  d.cells_y = 2;
  rebuild(d, 1);
  ASSERT_EQ(d.faces.size(), 8u);
  EXPECT_FLOAT_EQ(d.faces[1].data[0].x(), -1);  // outer walk over x, inner over y
  EXPECT_FLOAT_EQ(d.faces[1].data[0].y(), 0);
  for (int seed = 0; seed < 20; ++seed) {
    rebuild(d, 3);
    ASSERT_FALSE(d.edges.empty());
    for (const Edge& e : d.edges) {
      const float dx = e.data[1].x() - e.data[0].x(), dy = e.data[1].y() - e.data[0].y(), dz = e.data[1].z() - e.data[0].z();
      EXPECT_NEAR(std::sqrt(dx * dx + dy * dy + dz * dz), 1.0f, 1e-5);  // 2 h, turned by nothing
    }
  }
}

TEST_F(Surface, KindByRunModeAndSpeed) {
  for (int seed = 1; seed <= 30; ++seed) {
    start("320x240x32", seed);
    w->layout_seed = seed * 131;
    w->run_mode = 2;
    SurfaceSaver d;
    EXPECT_EQ(d.kind, 0);
    start("320x240x32", seed);
    w->layout_seed = seed * 131;
    w->speed = w->speed_setting = 3;
    SurfaceSaver f;
    EXPECT_NE(f.kind, 5);
    EXPECT_EQ(f.run_minutes(), 3);
    EXPECT_LT(f.cycle_lo, f.cycle_hi);
    if (f.fixed_width) {
      EXPECT_EQ(f.width_step, 0);
      EXPECT_EQ(f.mlw, f.min_width);
      EXPECT_LE(f.mlw, 3);
    }
  }
}

TEST_F(Surface, SpreadTypesEightToTwelveRefuse) {
  for (int type : {8, 9, 10, 12}) {
    start("320x240x32", type);
    SurfaceSaver d;
    spread = type;
    layout_budget = 1000;
    // Both counters start above 0, so reading 0 afterwards shows that the refusal emptied them.
    d.colour_countdown = 1000;
    EXPECT_EQ(design_test::run_to_end(d, 5), 1);
    EXPECT_LT(d.ic, 1);
    EXPECT_EQ(d.colour_countdown, 0);
    EXPECT_EQ(layout_budget, 0);
  }
}

TEST_F(Surface, EveryKindPaints) {
  for (int kind = 0; kind <= 5; ++kind) {
    start("320x240x32", 40 + kind);
    SurfaceSaver d;
    d.cells_x = d.cells_y = 4;
    d.half_size = 0.5f;
    d.drift = 1 - 1.4142135f * 0.5f;
    d.kind = kind;
    d.build_figure();
    d.dla = 0;
    // Set after build_figure(), which would otherwise scale it; the lower bound of 1 keeps ic
    // falling.
    d.decr = std::max(1, d.ic / 300);  // some hundred frames
    EXPECT_GE(design_test::colours_after_run(d, 3000), 2) << "kind " << kind;
    EXPECT_LT(d.ic, 1) << "kind " << kind;
  }
}

}  // namespace
