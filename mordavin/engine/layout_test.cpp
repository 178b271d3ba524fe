#include <set>

#include "engine/engine_test_util.h"

using engine_test::EngineFixture;

namespace {

struct LayoutCase {
  const char* screen;
  int phase;
  int speed;
};

class LayoutTest : public EngineFixture {};

std::vector<Area*> all_areas() {
  std::vector<Area*> v;
  ListIter<Area*> it(areas);
  for (Area** a = it.first(); a; a = it.next()) v.push_back(*a);
  return v;
}

}  // namespace

// Every layout, by phase and screen size: at least one area, each at least 2 x 2 pixels
// with consistent centres, a spread type of the phase, and a positive budget.
TEST_F(LayoutTest, AreasAreSoundForEveryPhaseAndScreen) {
  const LayoutCase cases[] = {{"320x240x32", 0, 2}, {"320x240x32", 1, 2}, {"320x240x32", 2, 2},
                              {"1024x768x8", 0, 2}, {"1024x768x8", 1, 3}, {"1024x768x8", 2, 2},
                              {"1920x1080x32", 0, 2}, {"1920x1080x32", 1, 2}, {"1920x1080x32", 2, 3},
                              {"240x320x32", 0, 2}, {"64x48x32", 0, 2}};
  for (const auto& c : cases) {
    start(c.screen, 99);
    h.speed = c.speed;
    for (int seed = 1; seed <= 40; ++seed) {
      SCOPED_TRACE(std::string(c.screen) + " phase " + std::to_string(c.phase) + " seed " + std::to_string(seed));
      app.rand.reseed(seed);
      layout_phase = c.phase;
      make_spread();
      ASSERT_GT(areas.count, 0);
      const std::set<int> types = c.phase == 0 ? std::set<int>{1} : c.phase == 1 ? std::set<int>{4, 5}
                                                                                  : std::set<int>{8, 9, 10, 11, 12};
      EXPECT_TRUE(types.count(spread)) << spread;
      EXPECT_GE(layout_budget, 1);
      for (Area* a : all_areas()) {
        EXPECT_GE(a->right, a->left + 1);
        EXPECT_GE(a->bottom, a->top + 1);
        EXPECT_EQ(a->last_row, -1);
        EXPECT_FLOAT_EQ(a->half_width, (a->right - a->left + 1) / 2.0f);
        EXPECT_FLOAT_EQ(a->centre_x, a->left + a->half_width + 0.5f);
        EXPECT_GE(a->left, 0);
        EXPECT_GE(a->top, 0);
      }
      if (c.phase == 2) {
        EXPECT_LE(areas.count, 2);
        if (spread == 8 || spread == 12) {
          ASSERT_EQ(areas.count, 2);
          auto v = all_areas();
          Area* l = v[0]->left < v[1]->left ? v[0] : v[1];
          Area* r = l == v[0] ? v[1] : v[0];
          EXPECT_LT(l->right, screen_width() / 2 + 1);
          EXPECT_GE(r->left, screen_width() / 2);
          EXPECT_EQ(r->left - l->left, screen_width() / 2);  // the same offsets in each half
          EXPECT_EQ(l->top, r->top);
        }
        if (spread == 10 && areas.count == 2) {
          auto v = all_areas();
          EXPECT_NE(v[0]->flip_x, v[1]->flip_x);
        }
      }
    }
  }
}

// "-f" gives one full-screen area with group 1 in any phase; speed 1 in phase 0 gives
// one full-screen area with group 0.
TEST_F(LayoutTest, FullScreenSwitchAndSpeedOne) {
  for (int phase = 0; phase <= 2; ++phase) {
    start("320x240x32", 5, "/s -f");
    layout_phase = phase;
    make_spread();
    ASSERT_EQ(areas.count, 1);
    Area* a = *areas.at(0);
    EXPECT_EQ(a->left, 0);
    EXPECT_EQ(a->top, 0);
    EXPECT_EQ(a->right, 319);
    EXPECT_EQ(a->bottom, 239);
    EXPECT_EQ(a->group, 1);
    EXPECT_FALSE(gap_mode);
  }
  start("320x240x32", 6);
  h.speed = 1;
  for (int seed = 1; seed < 10; ++seed) {
    app.rand.reseed(seed);
    make_spread();
    ASSERT_EQ(areas.count, 1);
    Area* a = *areas.at(0);
    EXPECT_EQ(a->right, 319);
    EXPECT_EQ(a->bottom, 239);
    EXPECT_EQ(a->group, 0);
    EXPECT_FALSE(a->flip_x || a->flip_y);
  }
}

// A phase outside 0..2 before any spread type exists can never reach an 8-pixel cell:
// the retries end and the fallback area covers the middle half of the screen.
TEST_F(LayoutTest, InvalidPhaseEndsWithTheFallbackArea) {
  for (int phase : {3, -1, 77}) {
    reset_engine();
    layout_phase = phase;
    make_spread();
    ASSERT_EQ(areas.count, 1);
    Area* a = *areas.at(0);
    EXPECT_EQ(a->left, 80);
    EXPECT_EQ(a->top, 60);
    EXPECT_EQ(a->right, 240);
    EXPECT_EQ(a->bottom, 180);
    EXPECT_EQ(h.group_count, 1);
  }
  // With a type from before, an unknown phase keeps it.
  layout_phase = 1;
  make_spread();
  const int type = spread;
  layout_phase = 9;
  make_spread();
  EXPECT_EQ(spread, type);
}

// A message waiting cuts the layout short; at least one area remains.
TEST_F(LayoutTest, WaitingMessageCutsShortButLeavesAnArea) {
  for (int seed = 1; seed < 20; ++seed) {
    app.rand.reseed(seed);
    h.messages_after = 1;
    make_spread();
    h.messages_after = -1;
    EXPECT_GE(areas.count, 1);
  }
}

// The same seed gives the same layout; the budget saturates instead of wrapping on
// large screens with gaps.
TEST_F(LayoutTest, DeterministicAndBudgetNeverNegative) {
  start("1920x1080x32", 3);
  auto snapshot = [] {
    std::ostringstream os;
    os << spread << ' ' << layout_budget << ' ' << gap_mode << ':';
    for (Area* a : all_areas())
      os << a->left << ',' << a->top << ',' << a->right << ',' << a->bottom << ',' << a->flip_x << a->flip_y << ','
         << a->group << ';';
    return os.str();
  };
  for (int phase = 0; phase <= 2; ++phase) {
    layout_phase = phase;
    app.rand.reseed(1234 + phase);
    make_spread();
    const std::string first = snapshot();
    app.rand.reseed(1234 + phase);
    make_spread();
    EXPECT_EQ(snapshot(), first);
  }
  bool saw_gap = false;
  for (int seed = 1; seed < 200; ++seed) {
    app.rand.reseed(seed);
    layout_phase = 0;
    make_spread();
    EXPECT_GE(layout_budget, 1);
    saw_gap = saw_gap || gap_mode;
  }
  EXPECT_TRUE(saw_gap);
}

// Groups lie below the layout's group count (the chequer grouping of a phase-2 grid
// also uses group 1 while the count is 1), and some layouts mirror areas.
TEST_F(LayoutTest, GroupsWithinTheGroupCount) {
  int mirrored = 0;
  for (int phase = 0; phase <= 2; ++phase)
    for (int seed = 1; seed < 100; ++seed) {
      app.rand.reseed(seed);
      layout_phase = phase;
      make_spread();
      const int limit = std::max(h.group_count, 2);
      for (Area* a : all_areas()) {
        if (a->flip_x || a->flip_y) ++mirrored;
        EXPECT_GE(a->group, 0);
        EXPECT_LT(a->group, limit) << "phase " << phase << " seed " << seed;
      }
    }
  EXPECT_GT(mirrored, 0);
}

TEST_F(LayoutTest, AreaConstructorRaisesTinyBoxes) {
  Area a(10, 20, 5, 20);
  EXPECT_EQ(a.right, 11);
  EXPECT_EQ(a.bottom, 21);
  EXPECT_FLOAT_EQ(a.half_width, 1.0f);
  EXPECT_FLOAT_EQ(a.centre_y, 20 + 1 + 0.5f);
}

// The arrangements of spread type 1, each forced in turn over many seeds.
TEST_F(LayoutTest, ArrangementsOfTypeOne) {
  const int W = 320, H = 240;
  for (int arr = 0; arr <= 11; ++arr) {
    h.forced_arrangement = arr;
    for (int seed = 1; seed <= 30; ++seed) {
      SCOPED_TRACE(testing::Message() << "arrangement " << arr << " seed " << seed);
      app.rand.reseed(seed);
      layout_phase = 0;
      make_spread();
      ASSERT_EQ(spread, 1);
      auto v = all_areas();
      ASSERT_FALSE(v.empty());
      std::int64_t covered = 0;
      for (Area* a : v) {
        covered += static_cast<std::int64_t>(a->width()) * a->height();
        EXPECT_GE(a->left, 0);
        EXPECT_GE(a->top, 0);
        EXPECT_GE(a->group, 0);
        EXPECT_LT(a->group, std::max(h.group_count, 2));
        if (arr == 8) {
          EXPECT_LE(a->right, W + 7);
          EXPECT_LE(a->bottom, H + 7);
        }
      }
      switch (arr) {
        case 3:
          ASSERT_EQ(v.size(), 1u);
          EXPECT_EQ(v[0]->right, W - 1);
          EXPECT_EQ(v[0]->bottom, H - 1);
          EXPECT_FALSE(gap_mode);
          break;
        case 4:
          ASSERT_EQ(v.size(), 4u);
          EXPECT_EQ(covered, W * H);  // the quadrants tile the screen
          for (Area* a : v) {
            EXPECT_EQ(a->flip_x, a->left >= W / 2);
            EXPECT_EQ(a->flip_y, a->top >= H / 2);
            EXPECT_EQ(a->width(), W / 2);
          }
          break;
        case 5:
          ASSERT_EQ(v.size(), 1u);
          EXPECT_NEAR(v[0]->left, W - 1 - v[0]->right, 1);
          EXPECT_NEAR(v[0]->top, H - 1 - v[0]->bottom, 1);
          EXPECT_GT(v[0]->width(), 8);
          break;
        case 2: case 1: case 9:
          EXPECT_EQ(h.group_count, 1);
          for (Area* a : v) EXPECT_EQ(a->group, 0);
          break;
        case 6:
          // The full grid covers the screen unless gaps or the brick shift move cells.
          if (!gap_mode) { EXPECT_GE(covered, static_cast<std::int64_t>(W) * H * 3 / 4); }
          break;
        default: break;
      }
      // With gaps the areas leave part of their cells free.
      if (gap_mode && (arr == 2 || arr == 1)) { EXPECT_LT(covered, static_cast<std::int64_t>(W) * H); }
    }
  }
  h.forced_arrangement = -1;
}
