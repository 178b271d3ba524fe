// A stand-in design on the real base, run the way the shell runs designs: one part of
// the picture per WM_PAINT, the window invalidated again until the run is over.
#include "engine/engine_test_util.h"
#include "ftdc.h"

using engine_test::EngineFixture;

namespace {

class PaintRunTest : public EngineFixture {};

// Ten elements per paint step, one pixel each, the rest of the step's work in `step`.
class StandIn : public Saver {
 public:
  std::int32_t number() const override { return 8; }
  std::int32_t run_minutes() const override { return 2; }
  void draw() override {
    for (int i = 0; i < 10 && step(); ++i) {
      ++elements;
      SetPixel(dc->handle, elements % 200, (elements / 200) % 150, RGB(255, 255, 0));
    }
  }
  int elements = 0;
};

class PaintWindow : public ft_test::TestWindow {
 public:
  PaintWindow() : TestWindow(199, 149) {}
  void paint(ft_Dc& dc) override {
    ++paints;
    if (design && design->ic >= 1) run_saver(*design, dc);
    if (design && design->ic >= 1)
      InvalidateRect(hwnd, nullptr, FALSE);
    else
      PostQuitMessage(0);
  }
  StandIn* design = nullptr;
  int paints = 0;
};

}  // namespace

// With a frame delay at speed 2 the design paces its elements and its time is up after
// one minute of the virtual clock, over many paint steps.
TEST_F(PaintRunTest, StandInRunsStepByStepUntilItsTimeIsUp) {
  h.speed = 2;
  PaintWindow win;
  ASSERT_TRUE(win.create("paint run"));
  StandIn d;
  d.running = false;
  d.dla = 5;
  d.anim_mode = 0;
  d.ic = 1 << 30;
  d.decr = 1;
  layout_budget = 1 << 30;
  const std::uint32_t t0 = GetTickCount();
  d.start_clock = d.frame_clock = t0;
  win.design = &d;
  app.main_win = &win;
  const int show = app.cmd_show;
  app.cmd_show = SW_SHOWNORMAL;
  app.message_loop();
  app.cmd_show = show;
  app.main_win = nullptr;
  const std::uint32_t took = GetTickCount() - t0;
  EXPECT_EQ(d.ic, 0);
  EXPECT_GT(win.paints, 100);
  EXPECT_GT(took, 60000u);
  EXPECT_LT(took, 62000u);
  // Paced: about one element per frame delay.
  EXPECT_GT(d.elements, 60000 / 5 / 2);
  EXPECT_LT(d.elements, 60000 / 5 + 100);
}
