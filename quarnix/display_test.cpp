// quarnix.scr on a real display (its own Xvfb): without a display mode of its own the
// run keeps going while the pointer stays within the screen-saver library's tolerance
// and on the saver's own keys (digits, arrows), and ends on any other real input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/programs/runner.h"
#include "testing/programs/xdisplay.h"

namespace {

using plat::testing::InputStep;

class QuarnixOnDisplay : public plat::testing::DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    if (IsSkipped()) return;
    if (!have_xdotool()) GTEST_SKIP() << "xdotool is not installed (scripts/setup installs it)";
  }
};

TEST_F(QuarnixOnDisplay, KeepsRunningOnANudgeAndItsOwnKeysAndEndsOnOtherInput) {
  const std::vector<std::string> enders[] = {
      {"mousemove", "150", "150"},  // 100 pixels away
      {"mousemove", "103", "101"},  // 4 pixels: one more than the tolerance
      {"key", "a"},
      {"key", "Escape"},
      {"click", "1"},
      {"click", "3"},
  };
  // A first run fills the registry with the default schemes for several seconds, and
  // input meanwhile ends it only when its close gives up waiting for that work; the
  // rule is checked on later runs.
  {
    plat::testing::Child first("quarnix.scr", {"/s"});
    ASSERT_EQ(wait_for_windows(first.pid()).size(), 1u);
    ASSERT_EQ(xdotool({"key", "a"}), 0);
    ASSERT_EQ(first.wait(20000), 0);
  }
  for (const auto& ender : enders) {
    SCOPED_TRACE(ender[0] + " " + ender[1]);
    // Moves of up to 3 pixels (x plus y) from where the run started, a digit (an
    // effect's number) and an arrow (a direction) keep it going.
    expect_input_rule("quarnix.scr", {"/s"},
                      {{{"mousemove", "101", "100"}},
                       {{"key", "3"}},
                       {{"mousemove", "102", "101"}},
                       {{"key", "Left"}},
                       {ender, true}});
  }
}

}  // namespace
