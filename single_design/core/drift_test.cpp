#include "drift.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "fttrace.h"
#include "shell.h"
#include "testing/core/fixture.h"
#include "testing/programs/runner.h"
#include "testing/programs/snapshot.h"

namespace {

void expect_segment(const Segment& got, const Segment& want, const char* what) {
  EXPECT_NEAR(got.px, want.px, 1e-5) << what;
  EXPECT_NEAR(got.py, want.py, 1e-5) << what;
  EXPECT_NEAR(got.qx, want.qx, 1e-5) << what;
  EXPECT_NEAR(got.qy, want.qy, 1e-5) << what;
}

TEST(DriftFigure, MirrorThenRotateThenTile) {
  // Copy 1 of 4 with reflection, in the right-hand one of two tiles: the odd copy is
  // mirrored in y, turned a quarter, mirrored in x for the odd column, then squeezed
  // into [0, 1] across.
  FigureForm f;
  f.rotes = 4;
  f.reflect = true;
  f.tiles_x = 2;
  const Segment r = rotated_copy(f, 1, 0.5f, 0.25f, -0.2f, 0.6f);
  expect_segment(r, {0.25f, 0.5f, 0.6f, -0.2f}, "rotated");
  expect_segment(tiled(f, r, 1, 0), {0.375f, 0.5f, 0.2f, -0.2f}, "tiled");
  // Even copies and the left tile keep their orientation.
  expect_segment(tiled(f, rotated_copy(f, 0, 0.5f, 0.25f, -0.2f, 0.6f), 0, 0), {-0.25f, 0.25f, -0.6f, 0.6f},
                 "copy 0");
}

TEST(DriftFigure, PolygonForms) {
  struct Case {
    const char* name;
    bool in_out, unit, alternate;
    int s;
    Segment want;
  } cases[] = {
      // The last copy joins back to the first (its second angle wraps to 0).
      {"polygon", false, false, false, 3, {0.25f, -0.5f, 0.5f, 0.25f}},
      // Odd copies run from the scaled second endpoint to the next copy of the first.
      {"in-out odd", true, false, false, 1, {-0.36f, -0.12f, -0.1f, -0.05f}},
      {"in-out even", true, false, false, 2, {-0.1f, -0.05f, 0.36f, 0.12f}},
      {"in-out unit", true, true, false, 0, {0.5f, 0.25f, -0.36f, -0.12f}},
      {"alternate even", true, false, true, 0, {0.1f, 0.05f, -0.15f, 0.3f}},
      {"alternate odd", true, false, true, 1, {-0.15f, 0.3f, -0.1f, -0.05f}},
  };
  for (const Case& c : cases) {
    FigureForm f;
    f.rotes = 4;
    f.do_poly = true;
    f.in_out = c.in_out;
    f.in_out_unit = c.unit;
    f.in_out_alternate = c.alternate;
    expect_segment(rotated_copy(f, c.s, 0.5f, 0.25f, -0.2f, 0.6f), c.want, c.name);
  }
}

TEST(DriftFigure, SingleCopyIsTheLineItself) {
  FigureForm f;
  const Segment r = rotated_copy(f, 0, 0.1f, -0.3f, 0.7f, 0.2f);
  expect_segment(tiled(f, r, 0, 0), {0.1f, -0.3f, 0.7f, 0.2f}, "one copy, one tile");
}

TEST(DriftFigure, ColourMeasures) {
  const float freq[4] = {1, 1, 1, 1};
  struct Case {
    int vary;
    Segment m;
    float x1, y1;
    bool abs_dx, abs_dy;
    double want;
  } cases[] = {
      {1, {0, 0, 1, 1}, 0, 0, false, false, 1.0},
      {2, {0.3f, 0.3f, 0.3f, 0.3f}, 0, 0, false, false, 0.0},  // no direction
      {2, {0, 0, 1, 0}, 0, 0, false, false, 0.75},
      {2, {0, 0, -1, 0}, 0, 0, false, false, 0.25},
      {2, {0, 0, -1, 0}, 0, 0, true, false, 0.75},
      {2, {0, 0, 0, 1}, 0, 0, false, false, 1.0},
      {2, {0, 0, 0, 1}, 0, 0, false, true, 0.5},
      {3, {0.6f, 0.8f, 0, 0}, 0, 0, false, false, 1.0},
      {4, {}, 0.5f, 0, false, false, 0.75},
      {5, {}, 0, -1, false, false, 0.0},
      {6, {}, 0.5f, 0, false, false, 0.75},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(colour_measure(c.vary, c.m, c.x1, c.y1, c.abs_dx, c.abs_dy, freq), c.want, 1e-6)
        << "vary " << c.vary << " " << c.m.qx << "," << c.m.qy;
}

TEST(DriftFigure, Rotate45) {
  float r = 1, a = 0;
  rotate45(r, a);
  EXPECT_NEAR(r, 0.70710677f, 1e-6);
  EXPECT_NEAR(a, 0.70710677f, 1e-6);
  r = 2, a = 0.5f;  // a quarter turn
  rotate45(r, a);
  EXPECT_NEAR(r, -1.4142135f, 1e-5);
  EXPECT_NEAR(a, 1.4142135f, 1e-5);
}

class DriftDesign : public plat::testing::TempRoot {};

TEST_F(DriftDesign, GearChainRollsEachArmAgainstTheLast) {
  DriftGearSaver g;
  g.radii = {1.0f, 0.5f, -0.25f};
  g.total = 0.75f;  // |1 - 0.5| + |-0.25|
  g.arm_phases[0] = 0;
  struct Case {
    float angle;
    float x, y;
  } cases[] = {
      {0, 1.0f / 0.75f, 0},
      // The second arm turns back twice as fast, the last one forward four times.
      {static_cast<float>(M_PI / 2), -1.0f / 0.75f, 0.5f / 0.75f},
  };
  for (const Case& c : cases) {
    g.angle = c.angle;
    float x = 0, y = 0;
    g.point(0, x, y);
    EXPECT_NEAR(x, c.x, 1e-5) << c.angle;
    EXPECT_NEAR(y, c.y, 1e-5) << c.angle;
  }
  EXPECT_FALSE(g.do_poly);
  EXPECT_GE(g.radii.size(), 3u);
}

TEST_F(DriftDesign, ChoicesStayInTheirRanges) {
  // Later pictures may shrink the box and mirror the endpoints' paths.
  for (int k = 0; k < 60; ++k) {
    picture_count = k % 2 ? 3 : 1;
    DriftSaver d;
    EXPECT_TRUE(d.min_x >= -1 && d.min_x <= d.max_x && d.max_x <= 1) << d.min_x << " " << d.max_x;
    EXPECT_TRUE(d.min_y >= -1 && d.min_y <= d.max_y && d.max_y <= 1) << d.min_y << " " << d.max_y;
    if (picture_count == 1) { EXPECT_EQ(d.lag2, 0.0f); }
    EXPECT_TRUE(d.rotes >= 1 && d.rotes <= 64) << d.rotes;
    EXPECT_TRUE(d.tiles_x == 1 || d.tiles_x == 2 || d.tiles_x == 4) << d.tiles_x;
    EXPECT_TRUE(d.tiles_y == 1 || d.tiles_y == 2 || d.tiles_y == 4) << d.tiles_y;
    EXPECT_TRUE(d.trail_length >= 1 && d.trail_length <= kTrailSize) << d.trail_length;
    EXPECT_TRUE(d.reflections >= 0 && d.reflections < 128) << d.reflections;
    if (d.rotes == 1) { EXPECT_FALSE(d.do_poly); }
    if (d.rotes % 2 == 1) { EXPECT_FALSE(d.reflect || d.in_out); }
  }
  picture_count = 0;
}

// Whole runs of both programs as child processes on both screen kinds.
class SingleDesignRun : public plat::testing::TempRoot {
 protected:
  struct Shots {
    int exit_code = -1;
    std::string output;
    plat::testing::Picture drawn, paused, paused_again;
  };
  // Draws for `ms` milliseconds and pauses ('p'); a snapshot, then 'f' ends the picture:
  // the next design and its palette are built but not drawn. Ends on a key.
  Shots run(const std::string& program, const char* screen, int ms) {
    setenv("SAVERS_SCREEN", screen, 1);
    const std::string a = (root() / "a.png").string(), b = (root() / "b.png").string(),
                      c = (root() / "c.png").string();
    std::ostringstream script;
    script << "at " << ms << " snap " << a << "\nat " << ms + 100 << " text p\nat " << ms + 200 << " snap " << b
           << "\nat " << ms + 200 << " text f\nat " << ms + 500 << " snap " << c << "\nat " << ms + 1000
           << " key x\nat " << ms + 5000 << " expect-exit 0\n";
    auto r = plat::testing::run_child(program, {"/s", "-r", "5", "-m", "1"}, script.str(), 30000);
    unsetenv("SAVERS_SCREEN");
    Shots s;
    s.exit_code = r.exit_code;
    s.output = r.output;
    s.drawn = plat::testing::read_png(a);
    s.paused = plat::testing::read_png(b);
    s.paused_again = plat::testing::read_png(c);
    return s;
  }
  static std::size_t colours(const plat::testing::Picture& p) {
    std::set<std::uint32_t> seen;
    return std::set<std::uint32_t>(p.rgb.begin(), p.rgb.end()).size();
  }
};

TEST_F(SingleDesignRun, BothProgramsDrawAndEndOnAKey) {
  // The fractal computes every pixel: a small screen and a short run keep it quick.
  const struct {
    const char* program;
    int ms;
  } programs[] = {{"veruvi.scr", 3000}, {"tindrel.scr", 1000}};
  for (const auto& p : programs)
    for (const char* screen : {"320x240x32", "320x240x8"}) {
      SCOPED_TRACE(std::string(p.program) + " " + screen);
      const Shots s = run(p.program, screen, p.ms);
      EXPECT_EQ(s.exit_code, 0) << s.output;
      ASSERT_FALSE(s.drawn.rgb.empty());
      EXPECT_GT(colours(s.drawn), 8u) << "a figure is drawn";
    }
}

TEST_F(SingleDesignRun, TindrelFirstBlocksTakeTheirPaletteColoursOnEveryScreen) {
  // The first picture's coarse blocks are on the screen as they are computed; the
  // rows at the top are drawn again only at the end of the picture, so early on they
  // show the blocks. On screens without a hardware palette too they take the palette's
  // colours, not one colour for all.
  for (const char* screen : {"320x240x32", "320x240x16"}) {
    SCOPED_TRACE(screen);
    setenv("SAVERS_SCREEN", screen, 1);
    const std::string shot = (root() / "blocks.png").string();
    const auto r = plat::testing::run_child("tindrel.scr", {"/s", "-r", "7", "-m", "1"},
                                            "at 100 snap " + shot + "\nat 200 key x\nat 3000 expect-exit 0\n", 30000);
    unsetenv("SAVERS_SCREEN");
    EXPECT_EQ(r.exit_code, 0) << r.output;
    const plat::testing::Picture p = plat::testing::read_png(shot);
    ASSERT_EQ(p.rgb.size(), 320u * 240u);
    const std::set<std::uint32_t> top(p.rgb.begin(), p.rgb.begin() + 320 * 24);
    EXPECT_GT(top.size(), 2u);
  }
}

TEST_F(SingleDesignRun, VeruviTracesItsDesignNumber) {
  setenv("VELD", "1", 1);  // a developer run keeps the trace file at the end
  const auto r = plat::testing::run_child("veruvi.scr", {"/s", "-l", "-r", "5", "-m", "1"},
                                          "at 500 key x\nat 3000 expect-exit 0\n", 30000);
  unsetenv("VELD");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  const auto trace = read_win(trace_file_path());
  ASSERT_TRUE(trace);
  EXPECT_NE(trace->find("savewin2.c line 178 : svr = 1"), std::string::npos) << *trace;
  EXPECT_LT(trace->find("savewin2.c line 173 : dur = "), trace->find("savewin2.c line 178 : svr = 1"));
  EXPECT_LT(trace->find("savewin2.c line 178 : svr = 1"), trace->find("savewin2.c line 194 : "));
}

TEST_F(SingleDesignRun, VeruviPausedPaletteRecoloursOnlyThePaletteScreen) {
  // On the palette screen a new design's palette recolours what is already drawn; on
  // the 32-bit screen the paused picture stays as it is.
  const Shots pal = run("veruvi.scr", "640x480x8", 3000);
  EXPECT_EQ(pal.exit_code, 0) << pal.output;
  ASSERT_FALSE(pal.paused.rgb.empty());
  EXPECT_NE(pal.paused.rgb, pal.paused_again.rgb);
  const Shots rgb = run("veruvi.scr", "640x480x32", 3000);
  EXPECT_EQ(rgb.exit_code, 0) << rgb.output;
  ASSERT_FALSE(rgb.paused.rgb.empty());
  EXPECT_EQ(rgb.paused.rgb, rgb.paused_again.rgb);
}


// True when `b` is `a` recoloured: every colour of `a` became one colour in `b`, as
// when only the palette changed (anything drawn in between breaks this), and `b` is
// not a wipe to one colour.
bool only_recoloured(const plat::testing::Picture& a, const plat::testing::Picture& b) {
  if (a.rgb.size() != b.rgb.size()) return false;
  std::map<std::uint32_t, std::uint32_t> to;
  for (std::size_t i = 0; i < a.rgb.size(); ++i)
    if (to.emplace(a.rgb[i], b.rgb[i]).first->second != b.rgb[i]) return false;
  return std::set<std::uint32_t>(b.rgb.begin(), b.rgb.end()).size() > 1;
}

TEST_F(SingleDesignRun, TindrelPaletteMovesWithNothingDrawn) {
  // Between pictures the fractal tests its parameters and computes its coarse blocks
  // without drawing, while its palette keeps animating: some pair of snapshots taken
  // 25 ms apart differs only by a recolouring of the whole picture.
  setenv("SAVERS_SCREEN", "160x120x8", 1);
  std::ostringstream script;
  const int shots = 320;
  for (int i = 0; i < shots; ++i) script << "at " << i * 25 << " snap " << (root() / (std::to_string(i) + ".png")).string() << "\n";
  script << "at " << shots * 25 + 100 << " key x\n";
  const auto r = plat::testing::run_child("tindrel.scr", {"/s", "-r", "5", "-m", "1"}, script.str(), 60000);
  unsetenv("SAVERS_SCREEN");
  ASSERT_EQ(r.exit_code, 0) << r.output;
  int recoloured = 0, drawn = 0;
  plat::testing::Picture before = plat::testing::read_png((root() / "0.png").string());
  for (int i = 1; i < shots; ++i) {
    plat::testing::Picture after = plat::testing::read_png((root() / (std::to_string(i) + ".png")).string());
    ASSERT_FALSE(after.rgb.empty()) << i;
    if (after.rgb != before.rgb) ++(only_recoloured(before, after) ? recoloured : drawn);
    before = std::move(after);
  }
  EXPECT_GT(drawn, 0) << "pictures are drawn";
  EXPECT_GT(recoloured, 0) << "the palette moves while nothing is drawn";
}

}  // namespace
