#include "stars.h"

#include <gtest/gtest.h>

#include <cmath>

#include "flight.h"
#include "surface_fixture.h"

namespace {

TEST(Camera, ProjectsRotatesAndClipsAtTheNearPlane) {
  Camera cam;
  cam.Init(640, 480);
  EXPECT_EQ(cam.centreX, 320);
  EXPECT_DOUBLE_EQ(cam.aspect, 0.75);
  ViewPoint p;
  p.x = 100;
  p.y = 50;
  p.z = 100;
  ASSERT_EQ(cam.RotateAndProject(p), 1);
  EXPECT_EQ(p.sx, 320 + 150);  // 100 / 100 * 0.75 * 200
  EXPECT_EQ(p.sy, 240 - 100);

  // Behind the near plane: not projected.
  ViewPoint behind;
  behind.z = 24;
  EXPECT_EQ(cam.RotateAndProject(behind), 0);
  EXPECT_EQ(behind.projected, 0);

  // Turned half round about y, a point ahead lies behind.
  cam.SetAngles(0, 180, 0, 0);
  ViewPoint ahead;
  ahead.z = 1000;
  EXPECT_EQ(cam.RotateAndProject(ahead), 0);
  EXPECT_NEAR(ahead.z, -1000, 1e-6);
  // Angles outside 0..359 count as 0; the focal length stays unless a positive one is given.
  cam.SetAngles(-5, 360, 400, 0);
  EXPECT_DOUBLE_EQ(cam.cosX * cam.cosY * cam.cosZ, 1.0);
  EXPECT_DOUBLE_EQ(cam.focal, 200.0);

  // A segment crossing the near plane is cut there; one wholly behind is not drawn.
  cam.SetAngles(0, 0, 0, 0);
  ViewPoint a, b;
  a.x = 10;
  a.z = 125;
  cam.RotateAndProject(a);
  b.x = 10;
  b.z = -75;
  ASSERT_EQ(cam.ProjectSegment(a, b), 1);
  EXPECT_DOUBLE_EQ(b.z, 25.0);
  ViewPoint c, d;
  c.z = 10;
  d.z = -10;
  cam.RotateAndProject(c);
  EXPECT_EQ(cam.ProjectSegment(c, d), 0);
}

// A group with a given colour mode and brightness, started.
StarGroup Group(int colour, double brightness, const FlightControl* f, const Camera* c, double length = 1) {
  StarGroup g;
  g.Stars = 1;
  g.Color = colour;
  g.Brightness = brightness;
  g.Length = length;
  g.SpeedBias = 9;  // fastest speed 1.0: the trail factor is Length - 1
  g.SpeedRandom = 1;
  g.SpeedFactor = 1;
  g.Start(f, c);
  return g;
}

TEST(StarGroup, ColourFallsWithDepthAndFadesInAtTheEnds) {
  FlightControl f;
  Camera cam;
  cam.Init(640, 480);
  struct Case {
    int colour;
    double brightness, depth, starZ;
    int index;
    COLORREF want;
  } cases[] = {
      {0, 1.0, 2750, 2750, 4, RGB(127, 127, 127)},
      {0, 0.8, 2750, 2750, 4, RGB(153, 153, 153)},
      {0, 1.0, 5500, 5500, 4, RGB(0, 0, 0)},
      {0, 1.0, 9000, 100, 4, RGB(0, 0, 0)},
      {0, 1.0, -3, 100, 4, RGB(255, 255, 255)},
      {0, 1.0, 0, 5310, 4, RGB(127, 127, 127)},   // 190 units from the far end: half faded
      {0, 1.0, 0, -5310, 4, RGB(127, 127, 127)},  // and likewise at the near end
      {1, 1.0, 0, 0, 4, RGB(255, 255, 0)},
      {2, 1.0, 0, 0, 4, RGB(204, 204, 255)},
      {3, 1.0, 0, 0, 0, RGB(0, 0, 255)},
      {3, 1.0, 0, 0, 3, RGB(255, 0, 0)},
      {3, 1.0, 0, 0, 4, RGB(204, 204, 0)},
      {9, 1.0, 0, 0, 4, RGB(255, 255, 255)},  // unknown modes act as white
  };
  for (const Case& c : cases) {
    StarGroup g = Group(c.colour, c.brightness, &f, &cam);
    EXPECT_EQ(g.ColourOf(c.depth, c.starZ, c.index), c.want)
        << "mode " << c.colour << " depth " << c.depth << " z " << c.starZ;
  }
}

TEST(StarGroup, StartNeedsStarsAndSetsTheTrail) {
  FlightControl f;
  Camera cam;
  cam.Init(640, 480);
  StarGroup g = Group(3, 1.0, &f, &cam, 0.5);
  EXPECT_DOUBLE_EQ(g.Length, 1.0);
  EXPECT_DOUBLE_EQ(g.trailFactor, 0.0);
  EXPECT_EQ(g.segmentCount, 4);
  EXPECT_DOUBLE_EQ(g.segmentTotal, 8.0);
  // The first stars fill the whole depth.
  StarGroup many;
  many.Stars = 300;
  ASSERT_NE(many.Start(&f, &cam), 0);
  double lo = 1e9, hi = -1e9;
  for (const StarRecord& s : many.stars) {
    lo = std::min(lo, s.z);
    hi = std::max(hi, s.z);
    double r = std::hypot(s.x, s.y);
    EXPECT_GE(r, many.MinRadius - 1e-6);
    EXPECT_LT(r, many.MinRadius + many.MaxRadius);
  }
  EXPECT_LT(lo, -3000);
  EXPECT_GT(hi, 3000);

  StarGroup none;
  none.Stars = 0;
  EXPECT_EQ(none.Start(&f, &cam), 0);
  StarGroup noCamera;
  noCamera.Stars = 5;
  EXPECT_EQ(noCamera.Start(&f, nullptr), 0);
}

// A hand-edited file can hold any int in every field: a negative count holds no stars,
// a huge one at most kMaxStars, and speeds, radii and brightness at int's bounds still
// give finite places and valid colours.
TEST(StarGroup, ExtremeStoredValuesStartAndColourSafely) {
  FlightControl f;
  Camera cam;
  cam.Init(640, 480);
  StarGroup negative;
  negative.Stars = -5;
  EXPECT_EQ(negative.Start(&f, &cam), 0);
  EXPECT_TRUE(negative.stars.empty());

  StarGroup huge;
  huge.Stars = 2000000000;
  huge.MinRadius = huge.MaxRadius = 2147483647;
  huge.SpeedBias = huge.SpeedRandom = huge.SpeedFactor = 2147483647;
  huge.Length = 999999999;
  huge.Brightness = -21474836.47;
  ASSERT_NE(huge.Start(&f, &cam), 0);
  EXPECT_EQ(huge.stars.size(), static_cast<size_t>(kMaxStars));
  EXPECT_EQ(huge.HeldStars(), kMaxStars);
  for (int i = 0; i < 50; ++i) {
    const StarRecord& s = huge.stars[i * 1000];
    EXPECT_TRUE(std::isfinite(s.x) && std::isfinite(s.speed) && s.speed > 0) << i;
    EXPECT_GE(std::hypot(s.x, s.y), 2147483647.0 - 1);
  }
  EXPECT_TRUE(std::isfinite(huge.trailFactor));
  // Far beyond 255 before the cut to 8 bits, from a value inside int's range.
  EXPECT_EQ(huge.ColourOf(2750, 0, 4), RGB(0, 0, 0));

  // A closing window stops the placing of the stars: the group holds none.
  std::atomic<int> running{0};
  EXPECT_EQ(huge.Start(&f, &cam, &running), 0);
  EXPECT_TRUE(huge.stars.empty());
}

class StarDrawTest : public MemorySurfaceTest {
 protected:
  void SetUp() override {
    plat::testing::TempRoot::SetUp();
    Open(640, 480);
    cam.Init(640, 480);
    flight.speed = 5.0;
  }
  // One star at (x, 0, z) of speed 1 (a step of 1 unit a frame), drawn once without moving.
  const StarImage& DrawOne(StarGroup& g, double x, double z) {
    StarRecord& s = g.stars[0];
    s.x = x;
    s.y = 0;
    s.z = z;
    s.speed = 1.0;
    g_starsDrawn = 0;
    g.StepAndDraw(surface, 0.0);
    return s.images[s.current];
  }
  Camera cam;
  FlightControl flight;
};

TEST_F(StarDrawTest, TrailShapesByLengthAndColourMode) {
  struct Case {
    int colour;
    double length;  // trail = length - 1
    double x, z;
    int count;
    double depths[5];
  } cases[] = {
      {0, 1, 100, 100, 0, {100}},                  // no trail: a point
      {0, 17, 100, 100, 1, {100, 84}},             // modes 0..2: one line
      {3, 9, 100, 100, 1, {100, 92}},              // up to the weights' total: one line
      {3, 17, 100, 100, 4, {100, 94, 92, 86, 84}}, // 3/8, 1/8, 3/8, 1/8 of 16
      {5, 19, 100, 100, 3, {100, 90, 84, 82}},     // 5/9, 3/9, 1/9 of 18
      {3, 17, 100, 1000, 0, {1000}},               // the far end within a pixel: a point
      {3, 17, 100, 300, 1, {300, 284}},            // shorter than 6 pixels: one line
      {0, 17, 100, 30, 1, {30, 25}},               // cut at the near plane
      {0, 1, 100, -100, -1, {}},                   // behind the viewer
      {0, 17, 100, -100, 1, {}},                   // behind with a trail: a line, not visible
  };
  for (const Case& c : cases) {
    surface.Clear();
    StarGroup g = Group(c.colour, 1.0, &flight, &cam, c.length);
    const StarImage& im = DrawOne(g, c.x, c.z);
    SCOPED_TRACE(::testing::Message() << "mode " << c.colour << " length " << c.length << " z " << c.z);
    EXPECT_EQ(im.count, c.count);
    const bool behind = c.z < 0;
    if (!behind) {
      for (int i = 0; i <= c.count; ++i) EXPECT_NEAR(im.points[i].depth, c.depths[i], 1e-6) << i;
    }
    EXPECT_EQ(im.visible == 0, behind);
    EXPECT_EQ(g_starsDrawn, c.count == -1 ? 0 : 1);
    if (behind) { EXPECT_EQ(lit(), 0); }
  }
}

TEST_F(StarDrawTest, AStarErasesItsOldImageAndAnUnchangedOneIsNotRedrawn) {
  StarGroup g = Group(0, 1.0, &flight, &cam, 1);
  g.Size = 2;
  DrawOne(g, 100, 100);
  const int dot = lit();
  EXPECT_GT(dot, 1);  // a point of pen width 2
  // The same image again: nothing erased, drawn or counted.
  DrawOne(g, 100, 100);
  EXPECT_EQ(g_starsDrawn, 0);
  EXPECT_EQ(lit(), dot);
  // Moved: the old dot is gone, the new one is there.
  DrawOne(g, 50, 100);
  EXPECT_EQ(g_starsDrawn, 1);
  EXPECT_EQ(lit(), dot);
  EXPECT_EQ(GetPixel(dc, 320 + 150, 240), 0u);
  EXPECT_NE(GetPixel(dc, 320 + 75, 240), 0u);
  // Behind the viewer: erased, nothing new.
  DrawOne(g, 50, -10);
  EXPECT_EQ(lit(), 0);
}

TEST_F(StarDrawTest, StarsFlyTowardTheViewerAndAreBornAgainAtTheFarEnd) {
  StarGroup g = Group(0, 1.0, &flight, &cam, 1);
  StarRecord& s = g.stars[0];
  s.z = 1000;
  s.speed = 2.0;  // 5 * 2 * 0.2 = 2 units a time-step unit
  s.x = 100;
  s.y = 0;
  g.StepAndDraw(surface, 1.5);
  EXPECT_DOUBLE_EQ(s.z, 997.0);
  // Coming closer, a star moves outward on the screen.
  const int first = s.images[s.current].points[0].sx;
  for (int i = 0; i < 100; ++i) g.StepAndDraw(surface, 4.0);
  EXPECT_GT(s.images[s.current].points[0].sx, first + 10);
  s.z = 997.0;
  s.z = -5499;
  g.StepAndDraw(surface, 1.0);
  EXPECT_DOUBLE_EQ(s.z, kFarZ);
}

}  // namespace
