/*
 * Checks the solids by overwriting the design's public members after construction, then either
 * calling a builder directly or running frames to the end. Fixed seeds make the random choices
 * repeatable. Polygon counts are the main evidence, compared with numbers worked out from the cell
 * counts or the sphere's rows and columns.
 */
#include "designs/polyhedron.h"

#include <cmath>

#include "designs/look_test_util.h"

using design_test::DesignFixture;

namespace {

class Polyhedron : public DesignFixture {
 protected:
  static int count(const PolyhedronSaver& d) { return d.polygons.polygons.count; }
};

// Each seed is used twice: once in run mode 3, which must give outlines, and once at speed 3,
// which should mostly give a kind that runs three minutes.
TEST_F(Polyhedron, ConstructionByRunModeAndSpeed) {
  int short_ones = 0;
  for (int seed = 1; seed <= 30; ++seed) {
    start("320x240x32", seed);
    w->layout_seed = seed * 313;
    w->run_mode = 3;
    PolyhedronSaver d;
    EXPECT_TRUE(d.outlined);
    EXPECT_EQ(d.width_step, 0);
    EXPECT_GE(d.segments, 3);
    EXPECT_LE(d.segments, 130);
    EXPECT_GE(d.colour_cycle, 2);
    EXPECT_LE(d.colour_cycle, 9);
    start("320x240x32", seed);
    w->layout_seed = seed * 313;
    w->speed = w->speed_setting = 3;
    PolyhedronSaver f;
    // 102 picks of a regime that strongly favours one long kind may all give it.
    short_ones += f.run_minutes() == 3;
    // A tenth of a half turn is about 0.3142, so 0.315 leaves a little room for rounding.
    if (f.kind == 3 && f.face_selection == 3) {
      EXPECT_LE(std::fabs(f.rotation[0]), 0.315f);
      EXPECT_LE(std::fabs(f.rotation[1]), 0.315f);
    }
  }
  EXPECT_GE(short_ones, 25);
}

TEST_F(Polyhedron, CubeFacesBySelection) {
  struct Case {
    int selection;
    float chance;  // entries 0 to 5 of the design's chances
    int faces;
  };
  // With one cell per axis there are six faces. Selection 3 drops the two z faces and leaves 4.
  // Chances of 0.9 turn down all six, so only the fallback face remains. Selection 2 keeps all 6,
  // because row 0 is even.
  const Case cases[] = {{0, 0.0f, 6}, {3, 0.0f, 4}, {4, 0.9f, 1}, {4, 0.1f, 6}, {2, 0.0f, 6}};
  for (const Case& c : cases) {
    PolyhedronSaver d;
    // Without a turn the vertices keep their built coordinates, which the checks on x and z below
    // depend on.
    d.rotation = {0, 0, 0};
    d.cells_x = d.cells_y = d.cells_z = 1;
    d.face_selection = c.selection;
    d.face_colouring = 1;
    for (int i = 0; i < 6; ++i) d.random_values[i] = c.chance;
    ExprStack st;
    d.build_cube(st);
    ASSERT_EQ(count(d), c.faces) << "selection " << c.selection;
    const float h = 1 / std::sqrt(2.0f);
    ListIter<Polygon3D*> it(d.polygons.polygons);
    Polygon3D* first = *it.first();
    if (c.faces == 1) {  // the face at x = h, taken while nothing else was
      for (std::uint32_t i = 0; i < first->vertices.count; ++i) EXPECT_FLOAT_EQ(first->vertices.data[i].x(), h);
    }
    if (c.selection == 3) {
      for (Polygon3D** p = it.first(); p; p = it.next()) {
        bool flat_z = true;
        for (std::uint32_t i = 0; i < (*p)->vertices.count; ++i)
          flat_z = flat_z && std::fabs((*p)->vertices.data[i].z() - (*p)->vertices.data[0].z()) < 1e-6f;
        EXPECT_FALSE(flat_z);
      }
    }
  }
}

TEST_F(Polyhedron, SphereRadiiByKind) {
  PolyhedronSaver d;
  ExprStack st;
  std::array<float, 4> r{};
  d.kind = 2;
  d.quad_radii(0.3f, 0.6f, 1, 1.3f, r, st);
  EXPECT_EQ(r, (std::array<float, 4>{1, 1, 1, 1}));
  d.kind = 6;
  // Unequal values show that kind 6 leaves the array alone, since a reset to 1 would be noticed.
  r = {0.25f, 0.25f, 0.5f, 0.5f};
  d.quad_radii(0.3f, 0.6f, 1, 1.3f, r, st);
  EXPECT_EQ(r, (std::array<float, 4>{0.25f, 0.25f, 0.5f, 0.5f}));  // set by row
  d.kind = 7;
  d.quad_radii(0.3f, 0.6f, 1, 1.3f, r, st);
  const float w = (d.wave1.eval(1 / 3.14159265f) + 1) / 2;
  EXPECT_NEAR(r[0], std::sqrt(w * w + std::cos(0.3f) * std::cos(0.3f)), 1e-5);
  // These radii come from formulas mapped to 0..1, so the bounds hold whichever formulas were
  // drawn.
  for (int kind : {5, 8, 9, 10}) {
    d.kind = kind;
    for (float t = 0; t < 3; t += 0.37f) {
      d.quad_radii(t, t + 0.1f, t * 2, t * 2 + 0.1f, r, st);
      for (float v : r) {
        EXPECT_GE(v, 0) << "kind " << kind;
        EXPECT_LE(v, 1) << "kind " << kind;
      }
    }
  }
}

TEST_F(Polyhedron, AFlatHeightFieldBuildsNothingAndEnds) {
  PolyhedronSaver d;
  d.kind = 0;
  d.height_program->lengths[0] = 1;
  // A program of one operation that pushes zero makes every height 0, so the scale stays 0.
  d.height_program->ops[0][0] = 2;  // push c1
  d.height_program->c1 = 0;
  design_test::run_to_end(d, 20);
  EXPECT_EQ(d.height_scale, 0);
  EXPECT_TRUE(d.scale_known);
  EXPECT_EQ(count(d), 0);
  EXPECT_LT(d.ic, 1);
}

TEST_F(Polyhedron, SpreadTypesEightToTwelveRefuse) {
  for (int type : {8, 9, 10, 12}) {
    start("320x240x32", type);
    PolyhedronSaver d;
    spread = type;
    layout_budget = 1000;
    d.colour_countdown = 1000;
    // One frame must be enough to end the design, although both budgets start at 1000.
    EXPECT_EQ(design_test::run_to_end(d, 5), 1);
    EXPECT_LT(d.ic, 1);
    EXPECT_EQ(d.colour_countdown, 0);
    EXPECT_EQ(layout_budget, 0);
  }
}

// However the pen width and with it the cost of a frame change while a sphere is built,
// the budget lasts: every row and column of the sphere is there.
TEST_F(Polyhedron, SpheresAreBuiltWhole) {
  for (int seed = 1; seed <= 40; ++seed) {
    for (int kind : {2, 5}) {
      SCOPED_TRACE(testing::Message() << "seed " << seed << " kind " << kind);
      start("160x120x32", seed);
      PolyhedronSaver d;
      d.kind = kind;
      d.face_selection = 0;
      design_test::run_to_end(d);
      const int n = count(d);
      bool whole = false;
      // L is random and not kept, so the count is compared with each possible value: L = 4 gives 8
      // quads and L = 5 gives 10.
      for (int L = 4; L <= 103 && !whole; ++L) whole = n == (L / 2) * L;
      EXPECT_TRUE(whole) << n << " polygons";
    }
  }
}

TEST_F(Polyhedron, EverySolidIsBuiltAndPaintedToTheLastPolygon) {
  for (int kind = 0; kind <= 10; ++kind) {
    start("320x240x32", 60 + kind);
    PolyhedronSaver d;
    d.kind = kind;
    d.face_selection = 0;
    d.outlined = kind == 4;
    // Coarse grids keep the polygon count small enough to be painted within the frame limit.
    d.x_adj = d.y_adj = 0.25f;
    d.cells_x = d.cells_y = d.cells_z = 2;
    EXPECT_GE(design_test::colours_after_run(d, 3000), 2) << "kind " << kind;
    EXPECT_LT(d.ic, 1);
    EXPECT_GT(count(d), 0) << "kind " << kind;
    // The run must end by painting the last polygon, not by using up its budget halfway.
    EXPECT_EQ(d.polygons.drawn, count(d)) << "kind " << kind;
  }
}

}  // namespace
