// tindrel.scr and veruvi.scr on a real display (their own Xvfb): the pointer may move
// up to 19 pixels on each axis from where it last was; keys without a character and
// the saver's own letters leave the run going; a longer move, Ctrl, any other typed
// character or a click ends it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/programs/xdisplay.h"

namespace {

using plat::testing::InputStep;

class SingleDesignOnDisplay : public plat::testing::DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    if (IsSkipped()) return;
    if (!have_xdotool()) GTEST_SKIP() << "xdotool is not installed (scripts/setup installs it)";
  }
};

TEST_F(SingleDesignOnDisplay, FollowsSmallMovesAndEndsOnRealInput) {
  const std::vector<std::string> enders[] = {
      {"mousemove", "158", "138"},  // 20 pixels on one axis
      {"mousemove", "400", "400"},
      {"key", "a"},
      {"key", "Control_L"},
      {"click", "1"},
      {"click", "3"},
  };
  for (const char* program : {"tindrel.scr", "veruvi.scr"}) {
    for (const auto& ender : enders) {
      SCOPED_TRACE(std::string(program) + " " + ender[0] + " " + ender[1]);
      // 19 pixels on both axes, twice: each measured from the last position. An
      // arrow types nothing; "+" is the saver's own (faster).
      expect_input_rule(program, {"/s", "-r", "5", "-m", "1"},
                        {{{"mousemove", "119", "119"}},
                         {{"key", "Left"}},
                         {{"mousemove", "138", "138"}},
                         {{"key", "plus"}},
                         {ender, true}});
    }
  }
}

}  // namespace
