#include <cmath>

#include "engine/engine_test_util.h"
#include "engine/sprite.h"
#include "ftdc.h"

using engine_test::EngineFixture;

namespace {

class SaverTest : public EngineFixture {};

// A design whose run length the test chooses.
class TimedSaver : public Saver {
 public:
  explicit TimedSaver(int minutes) : minutes_(minutes) {}
  std::int32_t run_minutes() const override { return minutes_; }
  std::int32_t number() const override { return 17; }

 private:
  int minutes_;
};

std::uint32_t now() { return GetTickCount(); }

}  // namespace

// The same seed of app.rand gives the same design, field for field (its status dump),
// and the same layout.
TEST_F(SaverTest, SameSeedSameDesign) {
  for (const char* screen : {"320x240x32", "320x240x8"})
  for (int speed = 1; speed <= 3; ++speed)
    for (int phase = 0; phase <= 2; ++phase) {
      h.speed = h.speed_setting = speed;
      start(screen, 4242);
      layout_phase = phase;
      app.rand.reseed(4242);
      std::string a;
      {
        Saver s;
        a = dump(s);
        s.running = false;  // keep the layout for the comparison
      }
      reset_engine();
      layout_phase = phase;
      app.rand.reseed(4242);
      Saver t;
      EXPECT_EQ(dump(t), a);
      EXPECT_EQ(a.rfind(" s 0 gdi 0 mem 0  seed ", 0), 0u) << a;
    }
}

// The frame is built by its own constructor right after the design's seed is drawn: a
// random rectangle on a draw of 0.5 or more. When the design then keeps its frame, it
// is that rectangle.
TEST_F(SaverTest, AKeptFrameIsTheOneItsConstructorDrew) {
  h.speed = h.speed_setting = 2;
  int kept_random = 0;
  for (int seed = 1; seed <= 40; ++seed) {
    start("320x240x32", seed);
    app.rand.reseed(seed);
    ft_Random copy = app.rand;
    copy.next();  // the design's seed
    const auto draw = [&copy] { return copy.next() * 1e-9; };
    if (draw() < 0.5) continue;  // the whole square: nothing to tell apart
    const float y0 = static_cast<float>(2 * draw() - 1);
    const float y1 = static_cast<float>(y0 + (1 - draw()) * (1 - y0));
    const float x0 = static_cast<float>(2 * draw() - 1);
    const float x1 = static_cast<float>(x0 + (1 - draw()) * (1 - x0));
    Saver s;
    s.running = false;
    kept_random += s.frame.x0 == x0 && s.frame.y0 == y0 && s.frame.x1 == x1 && s.frame.y1 == y1;
  }
  EXPECT_GT(kept_random, 0);
}

// Speed 1: no frame delay, thinnest pen, shape 0, one element, the whole square, kind 0.
TEST_F(SaverTest, SpeedOneValues) {
  h.speed = h.speed_setting = 1;
  for (int seed = 1; seed < 15; ++seed) {
    reset_engine();
    app.rand.reseed(seed);
    Saver s;
    EXPECT_EQ(s.dla, 0);
    EXPECT_EQ(s.mlw, 1);
    EXPECT_EQ(s.min_width, 1);
    EXPECT_EQ(s.at, 0);
    EXPECT_EQ(s.element_count, 1);
    EXPECT_EQ(s.dt, 0);
    EXPECT_EQ(s.pw, 1);
    EXPECT_FLOAT_EQ(s.frame.x0, -1);
    EXPECT_FLOAT_EQ(s.frame.y1, 1);
    EXPECT_GE(s.decr, 1);
    EXPECT_GE(s.ic, 1);
    s.running = false;
  }
}

// Constructor values stay in their ranges over many seeds and regimes.
TEST_F(SaverTest, ConstructorRanges) {
  for (int seed = 1; seed < 60; ++seed) {
    reset_engine();
    layout_phase = seed % 3;
    run_total = static_cast<std::uint32_t>(seed);
    h.run_mode = seed % 5;
    h.mirror_mode = seed % 4;
    app.rand.reseed(seed);
    Saver s;
    EXPECT_GE(s.dt, 0);
    EXPECT_LE(s.dt, 42);
    EXPECT_GE(s.lt, 0);
    EXPECT_LE(s.lt, 10);
    EXPECT_GE(s.prdt, 27);
    EXPECT_LE(s.prdt, 36);
    EXPECT_GE(s.warp_count, 1);
    EXPECT_LE(s.warp_count, 6);
    EXPECT_GE(s.axis_bits, 1);
    EXPECT_LE(s.axis_bits, 7);
    EXPECT_GE(s.decr, 1);
    EXPECT_GE(s.mlw, s.min_width);
    for (int i = 0; i < 256; ++i) {
      EXPECT_GE(s.red_ramp[i], 0);
      EXPECT_LE(s.blue_ramp[i], 255);
    }
    s.running = false;
  }
}

// The time limit by speed, frame delay and run length, on the virtual clock.
TEST_F(SaverTest, TimeUpBySpeed) {
  struct Case {
    int speed, dla, minutes;
    double elapsed_min;
    bool up;
  } cases[] = {
      {1, 0, 1, 29.9, false}, {1, 0, 1, 30.1, true},  {2, 1, 8, 0.9, false}, {2, 1, 8, 1.1, true},
      {2, 0, 3, 2.9, false},  {2, 0, 3, 3.1, true},   {3, 1, 1, 1.1, true},  {3, 0, 1, 1.9, false},
      {3, 0, 1, 2.1, true},   {7, 0, 1, 1000, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "speed " << c.speed << " dla " << c.dla << " elapsed " << c.elapsed_min);
    h.speed = 2;
    TimedSaver s(c.minutes);
    s.running = false;
    h.speed = c.speed;
    s.dla = c.dla;
    s.ic = 5;
    s.start_clock = now() - static_cast<std::uint32_t>(c.elapsed_min * 60000);
    EXPECT_EQ(s.time_up(), c.up);
    EXPECT_EQ(s.ic, c.up ? 0 : 5);
  }
}

// The hold of a finished picture: none below 5 run minutes; 15 s at speed 1; 5 s
// otherwise, but only after more than a minute of running; a message ends it.
TEST_F(SaverTest, EndSectionHoldTimes) {
  struct Case {
    int speed, minutes;
    double ran_min;
    std::uint32_t hold_ms;
  } cases[] = {{1, 4, 10, 0}, {1, 5, 0.5, 15000}, {2, 5, 0.5, 0}, {2, 5, 1.5, 5000}, {3, 8, 2, 5000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "speed " << c.speed << " minutes " << c.minutes);
    h.speed = c.speed;
    TimedSaver s(c.minutes);
    s.running = false;
    s.dla = 0;
    s.start_clock = now() - static_cast<std::uint32_t>(c.ran_min * 60000);
    s.ic = 1000;
    s.decr = 10;
    layout_budget = 100;
    h.waits = 0;
    const std::uint32_t t0 = now();
    s.end_section();
    const std::uint32_t took = now() - t0;
    EXPECT_EQ(s.ic, 0);
    EXPECT_EQ(layout_budget, 45);  // the last step's cost, then halved
    if (c.hold_ms == 0) {
      EXPECT_LT(took, 100u);
    } else {
      EXPECT_GE(took, c.hold_ms);
      EXPECT_LT(took, c.hold_ms + 100);
      // The hold sleeps in the queue's wait, it does not spin on the clock.
      EXPECT_GE(h.waits, 1);
      EXPECT_LE(h.waits, 3);
    }
  }
  // A waiting message ends the hold at once.
  h.speed = 1;
  TimedSaver s(9);
  s.running = false;
  h.messages_after = 3;
  const std::uint32_t t0 = now();
  s.end_section();
  EXPECT_LT(now() - t0, 100u);
  h.messages_after = -1;
}

// Pacing: without animation and delay it returns at once; with a delay it waits for
// the delay since the last frame.
TEST_F(SaverTest, PaceWaitsForTheFrameDelay) {
  TimedSaver s(1);
  s.running = false;
  s.anim_mode = 0;
  s.dla = 0;
  std::uint32_t t0 = now();
  s.pace();
  EXPECT_LT(now() - t0, 5u);
  s.dla = 40;
  s.frame_clock = now();
  s.pace();
  EXPECT_GE(now() - t0, 40u);
  EXPECT_LT(now() - t0, 60u);
}

// step spends the budget and ends the run; the pen width stays within min_width..30;
// a waiting message makes step false without spending.
TEST_F(SaverTest, StepSpendsTheBudgetAndKeepsThePenWidth) {
  h.speed = 2;
  TimedSaver s(1);
  s.running = false;
  s.dla = 0;
  s.anim_mode = 0;
  s.min_width = 3;
  s.mlw = 28;
  s.width_period = 0;
  s.width_countdown = 0;
  s.decr = 1;
  s.ic = 400;
  layout_budget = 1 << 30;
  int steps = 0;
  while (s.step()) {
    ++steps;
    ASSERT_GE(s.mlw, 3);
    ASSERT_LE(s.mlw, 30);
    ASSERT_LT(steps, 1000);
  }
  EXPECT_LE(s.ic, 0);
  EXPECT_GT(s.frame_count, 0);
  s.ic = 10;
  h.messages_after = 1;
  EXPECT_FALSE(s.step());
  EXPECT_EQ(s.ic, 10);
  h.messages_after = -1;
}

// Large budgets and speed factors saturate instead of wrapping.
TEST_F(SaverTest, WorkCostsSaturate) {
  start("1920x1080x32", 8);
  h.speed_factor = 1e6f;
  TimedSaver s(1);
  s.running = false;
  s.ic = 2000000000;
  s.units_per_pixel_x = s.units_per_pixel_y = 0.001f;
  s.setup_kind(0);
  EXPECT_EQ(s.ic, 2147483647);
  EXPECT_GE(s.decr, 1);
  s.decr = 2000000000;
  s.ic = -2000000000;
  s.step();
  EXPECT_EQ(s.ic, -2147483647 - 1);
  h.speed_factor = 1;
}

// finish cuts a design short: no shrinking, one minute counted, never below zero.
TEST_F(SaverTest, FinishCountsOneMinuteAndNeverWraps) {
  struct Case {
    std::uint32_t total;
    int minutes;
    std::uint32_t after;
  } cases[] = {{10, 4, 7}, {0, 4, 0}, {2, 8, 0}, {0, 1, 0}, {5, 1, 5}};
  for (const auto& c : cases) {
    TimedSaver s(c.minutes);
    run_total = c.total;
    s.finish();
    EXPECT_EQ(run_total, c.after);
    EXPECT_EQ(s.ic, 0);
    EXPECT_FALSE(s.running);
  }
}

// Whether a design may run under the speed and the run mode.
TEST_F(SaverTest, FitsBySpeedAndRunLength) {
  struct Case {
    int speed, minutes;
    std::uint32_t totals;
    int request;
    const char* cmd;
    bool fits;
  } cases[] = {
      {3, 5, 100, 0, "", false}, {1, 5, 0, 0, "", true},     {2, 4, 0, 0, "", false},  {3, 4, 0, 0, "", false},
      {2, 4, 31, 0, "", true},   {2, 4, 30, 0, "", false},   {2, 4, 0, -1, "", true},  {2, 4, 0, 0, "/s -t", true},
      {2, 4, 0, 0, "/s -v 4", true}, {2, 3, 0, 0, "", true}, {3, 6, 100, -1, "-t", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.speed << " " << c.minutes << " " << c.totals << " " << c.cmd);
    TimedSaver s(c.minutes);
    s.running = false;
    h.speed = c.speed;
    h.design_request = c.request;
    run_total = fade_total = c.totals;
    app.cmd_line = c.cmd;
    EXPECT_EQ(saver_fits(s), c.fits);
    app.cmd_line = "";
  }
  h.design_request = 0;
}

// The destructor shrinks the areas of the design's group only when it ran to its end.
TEST_F(SaverTest, ShrinksAreasOnlyAfterAFullRun) {
  h.shrink_areas_on = true;
  h.speed = 2;
  for (int i = 0; i < 4; ++i) h.side_keep_chances[i] = 0;
  app.cmd_line = "-f";
  auto box = [] {
    Area* a = *areas.at(0);
    return std::make_tuple(a->left, a->top, a->right, a->bottom);
  };
  {
    Saver s;
    h.shrink_areas_on = true;
    s.frame.reset();
    s.group = 1;
    s.finish();
  }
  EXPECT_EQ(box(), std::make_tuple(0, 0, 319, 239));
  for (int i = 0; i < 5; ++i) {
    Saver s;
    h.shrink_areas_on = true;  // the layout draws it anew
    s.frame.reset();
    s.group = 1;
  }
  auto [l, t, r, b] = box();
  EXPECT_GT(l, 0);
  EXPECT_GT(t, 0);
  EXPECT_LT(r, 319);
  EXPECT_LT(b, 239);
  app.cmd_line = "";
}

// A stand-in design paints step by step inside a paint context: run_saver prepares the
// context, the draw loops on step, end_section closes the run.
TEST_F(SaverTest, RunSaverRunsAStandInDesign) {
  class StandIn : public Saver {
   public:
    std::int32_t number() const override { return 8; }
    void draw() override {
      while (step()) {
        ++painted;
        dc->rectangle(ft_Rect{painted % 50, 10, painted % 50 + 20, 30});
      }
      if (ic <= 0) end_section();
    }
    int painted = 0;
  };
  ft_test::TestWindow win(199, 149);
  ASSERT_TRUE(win.create("engine"));
  StandIn d;
  d.running = false;
  d.dla = 0;
  d.anim_mode = 0;
  d.ic = 50;
  d.decr = 1;
  d.width_period = d.colour_period = 1 << 20;
  d.width_countdown = d.colour_countdown = 1 << 20;
  layout_budget = 1 << 30;
  {
    ft_Dc dc(win);
    run_saver(d, dc);
  }
  EXPECT_EQ(d.painted, 49);
  EXPECT_EQ(d.ic, 0);
  EXPECT_EQ(d.dc, nullptr);
  EXPECT_EQ(d.pen, nullptr);
}

// The status dump's labels in order.
TEST_F(SaverTest, StatusDumpLabels) {
  TimedSaver s(1);
  s.running = false;
  const std::string d = dump(s);
  const char* labels[] = {" s 17", " gdi 0", " mem 0", "  seed ", " dla ", " mlw ", " w ", " h ", " bz ", "  ic ",
                          " decr ", " dt ", " pdt ", " prdt ", " bzdt ", " lt ", " at ", " rsz ", " mfbw ", " mfbh ",
                          " pw ", " ph ", " daw ", " dah ", " srw ", " srh ", " x_adj", " \ty_adj", " \t cr0 ",
                          " dep ", " avt ", " -b", " -u"};
  std::size_t pos = 0;
  for (const char* l : labels) {
    const std::size_t at = d.find(l, pos);
    ASSERT_NE(at, std::string::npos) << l << " in " << d;
    pos = at + 1;
  }
}
