// tazmerel.scr on a real display (its own Xvfb): the run keeps going while the pointer
// moves within the screen-saver library's tolerance and ends on real input beyond it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/programs/xdisplay.h"

namespace {

using plat::testing::InputStep;

class TazmerelOnDisplay : public plat::testing::DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    if (IsSkipped()) return;
    if (!have_xdotool()) GTEST_SKIP() << "xdotool is not installed (scripts/setup installs it)";
  }
};

TEST_F(TazmerelOnDisplay, KeepsRunningOnANudgeAndEndsOnRealInput) {
  const std::vector<std::string> enders[] = {
      {"mousemove", "150", "150"},  // 100 pixels away
      {"mousemove", "103", "101"},  // 4 pixels: one more than the tolerance
      {"key", "a"},
      {"click", "1"},
  };
  for (const auto& ender : enders) {
    SCOPED_TRACE(ender[0] + " " + ender[1]);
    // Moves of up to 3 pixels (x plus y) from where the run started keep it going.
    expect_input_rule("tazmerel.scr", {"/s"},
                      {{{"mousemove", "101", "100"}}, {{"mousemove", "102", "101"}}, {ender, true}});
  }
}

}  // namespace
