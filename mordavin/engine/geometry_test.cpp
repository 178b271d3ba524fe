// Area shapes, point mapping, unit rectangles and 3-D geometry.
#include <cmath>

#include "engine/engine_test_util.h"
#include "engine/geom3d.h"
#include "engine/mapping.h"

using engine_test::EngineFixture;

namespace {
// Gives each test a Saver that is built after the base fixture is set up and destroyed before it
// is torn down.
class GeometryTest : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    // The switch is present just while the Saver is constructed and is cleared below, so the test
    // bodies start with an empty command line.
    app.cmd_line = "-f";
    d = std::make_unique<Saver>();
    d->running = false;
    app.cmd_line = "";
  }
  void TearDown() override {
    d.reset();
    EngineFixture::TearDown();
  }
  std::unique_ptr<Saver> d;
};
constexpr float kPi = 3.14159265358979f;
}  // namespace

// Shape bounds, rounded to the pixel grid of the design's default pixel size.
TEST_F(GeometryTest, ShapeEdges) {
  // Units per pixel of 0.01 put expected edges such as 0.75 and 0.5 on the grid, so rounding
  // doesn't blur the table.
  d->units_per_pixel_x = d->units_per_pixel_y = 0.01f;
  struct Case {
    int at;
    float t;
    float lower, upper, left, right;
  } cases[] = {
      {0, 0.3f, -1, 1, -1, 1},     {0, 7.0f, -1, 1, -1, 1},       {4, 1.0f, 0, 0, 0, 0},
      {4, -3.0f, 0, 0, 0, 0},      {4, 0.0f, -1, 1, -1, 1},       {5, 0.0f, -0.75f, 0.75f, -1, 1},
      {5, 1.0f, -1, 1, 1, 1},      {8, 0.5f, -0.5f, 1, -0.5f, 1}, {9, 0.5f, -1, -0.5f, -1, -0.5f},
      {6, 0.4f, 0, 0, 0, 0},       {12, 0.4f, 0, 0, 0, 0},        {-1, 0.4f, 0, 0, 0, 0},
  };
  // Each row fixes a shape and a position t and checks all four edges; shapes 6, 12 and -1 give 0
  // on every side.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "shape " << c.at << " t " << c.t);
    d->at = c.at;
    EXPECT_NEAR(d->lower_edge(c.t, nullptr), c.lower, 1e-4);
    EXPECT_NEAR(d->upper_edge(c.t, nullptr), c.upper, 1e-4);
    EXPECT_NEAR(d->left_edge(c.t, nullptr), c.left, 1e-4);
    EXPECT_NEAR(d->right_edge(c.t, nullptr), c.right, 1e-4);
  }
  // An area's scales take the place of the default sizes; shape 0 stays exact whatever
  // the scales, where the grid would put 1 on 1.1.
  Area a(0, 0, 6, 6);
  a.scale_x = a.scale_y = 0.3f;
  d->at = 0;
  EXPECT_EQ(d->lower_edge(0, &a), -1);
  EXPECT_EQ(d->upper_edge(0, &a), 1);
  EXPECT_EQ(d->left_edge(0.5f, &a), -1);
  EXPECT_EQ(d->right_edge(0.5f, &a), 1);
  d->at = 5;
  // Shape 5 does follow the grid: 2 / 0.3 = 6.67 rounds to 7 steps, and 7 * 0.3 - 1 = 1.1.
  EXPECT_FLOAT_EQ(d->upper_edge(1, &a), std::floor(2 / 0.3f + 0.5f) * 0.3f - 1);
  // Shape 7 with P0 = 0 gives -1 for both column bounds.
  d->at = 7;
  d->random_values[0] = 0;
  for (float u : {-0.9f, 0.0f, 0.7f}) {
    EXPECT_FLOAT_EQ(d->left_edge(u, nullptr), -1);
    EXPECT_FLOAT_EQ(d->right_edge(u, nullptr), -1);
  }
  // u is bounded by the row's edges only, exact in shape 0; v by [-1, 1].
  d->at = 0;
  d->units_per_pixel_x = d->units_per_pixel_y = 0.3f;
  EXPECT_FALSE(d->inside(0, 1.0001f));
  EXPECT_TRUE(d->inside(0.5f, 0.5f));
  EXPECT_TRUE(d->inside(1, -1));
  // 1.05 is outside although rounding to the 0.3 grid would put the edge on 1.1.
  EXPECT_FALSE(d->inside(1.05f, 0.5f));
  EXPECT_FALSE(d->inside(1.5f, 0.5f));
}

// Point mapping: no transform, the 3-D turn, the warp chain and the rotation.
TEST_F(GeometryTest, MapPoint) {
  d->set_angle(0);
  d->transform_kind = 0;
  float u = 0.3f, v = -0.2f;
  d->map_point(u, v);
  EXPECT_FLOAT_EQ(u, 0.3f);
  EXPECT_FLOAT_EQ(v, -0.2f);

  d->transform_kind = 1;
  // Zero angles leave just the perspective step, which divides both coordinates by 3 here: 0.6
  // becomes 0.2 and -0.9 becomes -0.3.
  d->angle_a = d->angle_b = d->angle_c = 0;
  u = 0.6f, v = -0.9f;
  d->map_point(u, v);
  EXPECT_NEAR(u, 0.2f, 1e-6);
  EXPECT_NEAR(v, -0.3f, 1e-6);

  d->transform_kind = 2;
  d->warp_count = 1;
  // Warp 8 with both values at 0.25 changes the sign of u and v.
  d->warp_ops[0] = 8;
  d->random_values[5] = d->random_values[6] = 0.25f;
  u = 0.3f, v = -0.2f;
  d->map_point(u, v);
  EXPECT_FLOAT_EQ(u, -0.3f);
  EXPECT_FLOAT_EQ(v, 0.2f);

  // Warp 5 on a 320-pixel screen with P5 = 0.25: a step of trunc(10 * 0.25 + 1) = 3.
  d->warp_ops[0] = 5;
  d->random_values[6] = 0.9f;
  u = 1, v = 0.5f;
  d->map_point(u, v);
  // The right edge is pixel 320, which drops to 318 = 106 * 3, the nearest multiple of the step
  // below it; the left edge is pixel 0 and stays.
  EXPECT_NEAR(u, 2.0 * 318 / 320 - 1, 1e-6);
  EXPECT_FLOAT_EQ(v, 0.5f);
  u = -1;
  d->map_point(u, v);
  EXPECT_FLOAT_EQ(u, -1);

  // Every warp keeps the result in [-1, 1], with a quarter turn as well.
  d->set_angle(kPi / 2);
  for (int w = 0; w <= 19; ++w)
    for (float p : {-1.0f, -0.5f, 0.0f, 0.37f, 1.0f}) {
      d->warp_ops[0] = w;
      d->random_values[5] = d->random_values[6] = 0.3f;
      float x = p, y = -p * 0.7f;
      d->map_point(x, y);
      EXPECT_LE(std::fabs(x), 1) << "warp " << w;
      EXPECT_LE(std::fabs(y), 1) << "warp " << w;
    }
  // Rotation by a quarter turn.
  u = 1, v = 0;
  // Relies on the quarter turn set by set_angle above; it carries (1, 0) to (0, 1).
  d->rotate(u, v);
  EXPECT_NEAR(u, 0, 1e-6);
  EXPECT_NEAR(v, 1, 1e-6);
}

TEST_F(GeometryTest, DirectionSignalAndHelpers) {
  d->variant = 1;
  d->frame_count = 0;
  EXPECT_FLOAT_EQ(d->direction(), 1);
  d->frame_count = 99;
  // The two values for variant 1 lie on a line that falls by 2 in 100 frames: 1 - 2 * 99 / 100 =
  // -0.98.
  EXPECT_NEAR(d->direction(), -0.98f, 1e-6);
  d->variant = 2;
  d->frame_count = 50;
  EXPECT_NEAR(d->direction(), 1, 1e-6);
  d->variant = 0;
  EXPECT_FLOAT_EQ(d->direction(), -1);
  d->variant = 9;
  EXPECT_FLOAT_EQ(d->direction(), -1);

  EXPECT_EQ(sign(-3), -1);
  EXPECT_EQ(sign(0), 0);
  float a = 3, b = 6;
  normalise2(a, b, -2);  // d = 0: unchanged
  EXPECT_FLOAT_EQ(a, 3);
  // The divisor is z + 2 = 3, so (3, 6) becomes (1, 2).
  normalise2(a, b, 1);
  EXPECT_FLOAT_EQ(b, 2);
  float r = 1, t = 0;
  // A turn by 45 degrees in place: (1, 0) goes to (cos 45, sin 45).
  rotate45(r, t);
  EXPECT_NEAR(r, 0.7071068f, 1e-6);
  EXPECT_NEAR(t, 0.7071068f, 1e-6);
}

TEST_F(GeometryTest, UnitRectangles) {
  UnitRect r;
  r.reset();
  EXPECT_FLOAT_EQ(r.half_width, 1);
  EXPECT_FLOAT_EQ(r.centre_x, 0);
  r.shrink();
  EXPECT_FLOAT_EQ(r.x0, -1);  // equal sides: the height narrows
  EXPECT_FLOAT_EQ(r.x1, 1);
  EXPECT_GE(r.y0, -1);
  EXPECT_LE(r.y1, 1);
  EXPECT_FLOAT_EQ(r.centre_y, r.y0 + (r.y1 - r.y0) / 2);
  // The rectangle is random, so its order and bounds are checked over 200 draws.
  for (int i = 0; i < 200; ++i) {
    r.randomize();
    EXPECT_GE(r.x1, r.x0);
    EXPECT_GE(r.y1, r.y0);
    EXPECT_GE(r.x0, -1);
    EXPECT_LE(r.y1, 1);
  }
}

TEST_F(GeometryTest, TransformsAndPoints) {
  Transform4 t;
  // Zero angles multiply by three identity matrices, so the starting identity must survive.
  t.rotate(0, 0, 0);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_FLOAT_EQ(t.m.at(i, j), i == j ? 1.0f : 0.0f);
  Point4 p(1, 0, 0);
  p.rotate(0, 0, kPi / 2);
  EXPECT_NEAR(p.x(), 0, 1e-6);
  EXPECT_NEAR(p.y(), 1, 1e-6);
  // A point turned and turned back.
  Point4 q(0.3f, -0.4f, 0.5f);
  Transform4 f;
  f.rotate(0.7f, -1.1f, 2.3f);
  f.apply(q);
  // invert replaces the matrix in f by its inverse, so the same object now undoes its own
  // rotation.
  ASSERT_TRUE(f.invert());
  f.apply(q);
  EXPECT_NEAR(q.x(), 0.3f, 1e-5);
  EXPECT_NEAR(q.y(), -0.4f, 1e-5);
  EXPECT_NEAR(q.z(), 0.5f, 1e-5);
  Point4 m(0.25f, 0, 0);
  m.translate(0.5f, 0, 0);
  EXPECT_FLOAT_EQ(m.x(), 0.75f);
  Point4 c(2, -3, 0.5f);
  c.clamp();
  EXPECT_FLOAT_EQ(c.x(), 1);
  EXPECT_FLOAT_EQ(c.y(), -1);
  EXPECT_FLOAT_EQ(c.z(), 0.5f);
  EXPECT_FLOAT_EQ(c.w(), 1);
}

TEST_F(GeometryTest, PolygonShadeAndDepthOrder) {
  Array<Point4> tri(3u, 0);
  tri[0] = Point4(0, 0, 0);
  tri[1] = Point4(1, 0, -2);
  tri[2] = Point4(0, 1, -3);
  Polygon3D p(tri);
  // The depth is the largest z, here 0 from the first vertex.
  EXPECT_FLOAT_EQ(p.depth, 0);
  ft_Color base;
  // Red is the low byte, so this is red 0x20, green 0x40, blue 0x80.
  base.value = 0x00804020;
  p.shade(base, Point4(0, 0, 0));
  // The mask drops the high byte, which depends on the colour mode.
  EXPECT_EQ(p.colour.value & 0xFFFFFF, 0x00804020u);
  p.shade(base, Point4(1, 1, 1));
  // The light is sqrt(3) away, the far limit, so each channel is halved.
  EXPECT_EQ(p.colour.value & 0xFFFFFF, 0x00402010u);

  PolygonSet set;
  for (float z : {-0.5f, 1.0f, 0.2f}) {
    Array<Point4> v(3u, 0);
    v[0] = Point4(0, 0, z);
    v[1] = Point4(0.1f, 0, z);
    v[2] = Point4(0, 0.1f, z);
    // The set deletes its polygons, so they must come from new.
    set.polygons.append(new Polygon3D(v));
  }
  set.sort();
  ASSERT_EQ(set.order.count, 3u);
  // The depths go in as -0.5, 1.0, 0.2, so order must read 0, 2, 1.
  EXPECT_FLOAT_EQ(set.pointers[set.order[0]]->depth, -0.5f);
  EXPECT_FLOAT_EQ(set.pointers[set.order[1]]->depth, 0.2f);
  EXPECT_FLOAT_EQ(set.pointers[set.order[2]]->depth, 1.0f);
  // keys stay in list order: index 1 is the polygon at depth 1, whose key is capped at the int32
  // maximum.
  EXPECT_EQ(set.keys[1], 2147483647);

  PolygonSet empty;
  const int ic = d->ic;
  empty.draw_next(*d, false);
  // An empty set returns before it touches the budget.
  EXPECT_EQ(d->ic, ic);
  EXPECT_EQ(empty.drawn, 0);
}

// A unit point goes through the frame, then into the area, mirrored by its flags.
TEST_F(GeometryTest, UnitPointsThroughFrameAndAreas) {
  Area a(100, 50, 199, 149);  // centre (150.5, 100.5), half sizes 50
  struct Case {
    bool fx, fy;
    float x0, y0, x1, y1;  // frame
    float u, v;
    int px, py;
  } cases[] = {
      {false, false, -1, -1, 1, 1, 0, 0, 150, 100},     {false, false, -1, -1, 1, 1, -1, -1, 100, 50},
      {true, false, -1, -1, 1, 1, -1, -1, 200, 50},     {false, true, -1, -1, 1, 1, 0.5f, 1, 175, 50},
      {false, false, 0, 0, 1, 1, -1, -1, 150, 100},     {true, true, 0, 0, 1, 1, 1, 1, 100, 50},
  };
  for (const auto& c : cases) {
    a.flip_x = c.fx;
    a.flip_y = c.fy;
    d->frame = UnitRect(c.x0, c.y0, c.x1, c.y1);
    // Fractions are dropped: u = 0.5 gives 150.5 + 25 = 175.5, so pixel 175. With the frame 0..1,
    // u = -1 maps to 0 and lands on the centre. A flip negates the framed value, so 1 goes to 100.
    const POINT p = d->area_point(a, c.u, c.v);
    EXPECT_EQ(p.x, c.px) << c.u << "," << c.v << " flip " << c.fx << c.fy;
    EXPECT_EQ(p.y, c.py) << c.u << "," << c.v << " flip " << c.fx << c.fy;
  }
}
