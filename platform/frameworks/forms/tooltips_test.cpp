// Tip texts of the forms' controls, shown by the platform's tooltip control: after the
// mouse rests on a control, gone when it leaves or clicks; a control without a tip
// shows none.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frameworks/forms/forms.h"
#include "testing/core/fixture.h"
#include "testing/programs/runner.h"

namespace {

using namespace forms;

std::vector<std::string> looks;
std::function<void()> start;

int WINAPI TipsMain(HINSTANCE, HINSTANCE, LPSTR cmd, int) { return RunProgram(cmd, start); }

class FormsTips : public plat::testing::TempRoot {};

TEST_F(FormsTips, TipAppearsAfterARestAndGoesOnLeavingOrAClick) {
  looks.clear();
  Form f("f");
  f.Border = BorderStyle::None;
  f.Width = 6000, f.Height = 4500;
  CommandButton with(&f, "with", 1, "With"), without(&f, "without", 2, "Without");
  with.ToolTipText = "Click here for Options.";
  with.Move(0, 0, 1500, 450);         // (0, 0) to (100, 30) in pixels
  without.Move(0, 1500, 1500, 450);   // (0, 100) to (100, 130)
  Timer look(&f, 100);
  int ticks = 0;
  look.OnTimer = [&] {
    ++ticks;
    if (ticks % 3 != 0) return;  // a look every 300 ms
    HWND tip = FindWindow(TOOLTIPS_CLASS, nullptr);
    char text[64] = {};
    if (tip) GetWindowText(tip, text, sizeof text);
    looks.push_back(std::to_string(ticks * 100) +
                    (tip && IsWindowVisible(tip) ? std::string(" shown ") + text : " hidden"));
    if (ticks == 24) End();
  };
  start = [&] { f.Show(); };
  plat::testing::run_in_process(TipsMain, {},
                                "at 150 move 20 10\n"     // onto the button with a tip
                                "at 950 move 20 110\n"    // onto the one without
                                "at 1550 move 30 15\n"    // back
                                "at 2150 click left 30 15\n");
  EXPECT_EQ(looks, (std::vector<std::string>{
                       "300 hidden", "600 hidden", "900 shown Click here for Options.", "1200 hidden",
                       "1500 hidden", "1800 hidden", "2100 shown Click here for Options.", "2400 hidden"}));
}

}  // namespace
