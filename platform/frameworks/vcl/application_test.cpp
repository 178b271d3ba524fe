// The application object across program runs: a program run in-process twice gets
// its hidden window, timers, forms and script input both times.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "frameworks/vcl/vcl.h"
#include "testing/core/fixture.h"
#include "testing/programs/runner.h"

namespace {

class VclRuns : public plat::testing::TempRoot {};

std::uint32_t shown_at_end = 0;  // the screen under the form when it closes

constexpr vcl::TColor kBefore = 0x0000FF, kAfter = 0x00FF00;  // red, then green

// A full-screen form that paints red, turns green on its first timer tick and
// closes on the fourth mouse move.
class RunForm : public vcl::TForm {
 public:
  int moves = 0;
  int ticks = 0;
  vcl::TTimer timer;
  RunForm() {
    BorderStyle = vcl::TBorderStyle::None;
    Width = GetSystemMetrics(SM_CXSCREEN);
    Height = GetSystemMetrics(SM_CYSCREEN);
    OnPaint = [this] { paint(); };
    OnMouseMove = [this](vcl::TShiftState, int, int) {
      if (++moves == 4) {
        shown_at_end = plat::testing::screen_pixel(5, 5);
        Close();
      }
    };
    timer.SetInterval(250);
    timer.OnTimer = [this] {
      ++ticks;
      paint();
    };
  }

 private:
  void paint() {
    Canvas().Brush.Color = ticks ? kAfter : kBefore;
    RECT r{0, 0, ClientWidth(), ClientHeight()};
    Canvas().FillRect(r);
  }
};

int runs_ticks = 0;

int WINAPI program(HINSTANCE, HINSTANCE, LPSTR, int) {
  vcl::Application().Initialize();
  auto form = vcl::CreateForm<RunForm>();
  vcl::Application().Run();
  runs_ticks = form->ticks;
  return form->moves == 4 ? 0 : 1;
}

TEST_F(VclRuns, AnApplicationRunsTwiceInOneProcess) {
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    runs_ticks = 0;
    shown_at_end = 0;
    int code = plat::testing::run_in_process(program, {},
                                             "at 500 move 10 10\n"
                                             "at 600 move 20 20\n"
                                             "at 700 move 30 30\n"
                                             "at 800 move 40 40\n"
                                             "at 2000 expect-exit 0\n");
    EXPECT_EQ(code, 0);
    EXPECT_GE(runs_ticks, 1);
    EXPECT_EQ(shown_at_end, 0x00FF00u);  // the timer's colour
  }
}

}  // namespace
