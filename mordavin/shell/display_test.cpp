// mordavin.scr on a real display (its own Xvfb): the pointer may move up to 19 pixels
// on each axis from where it last was (so slow creeping never ends the run); a longer
// move, a key that is not one of the saver's own or a click ends it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings.h"
#include "testing/core/fixture.h"
#include "testing/programs/xdisplay.h"

namespace {

using plat::testing::InputStep;

class MordavinOnDisplay : public plat::testing::DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    if (IsSkipped()) return;
    if (!have_xdotool()) GTEST_SKIP() << "xdotool is not installed (scripts/setup installs it)";
    // Not a first run.
    plat::testing::set_profile_value(kSettingsFile, kSettingsSection, "version", kVersionText);
  }
};

TEST_F(MordavinOnDisplay, FollowsSmallMovesAndEndsOnRealInput) {
  const std::vector<std::string> enders[] = {
      {"mousemove", "158", "138"},  // 20 pixels on one axis
      {"mousemove", "400", "400"},
      {"key", "a"},
      {"click", "1"},
  };
  for (const auto& ender : enders) {
    SCOPED_TRACE(ender[0] + " " + ender[1]);
    // 19 pixels on both axes, twice: each measured from the last position.
    expect_input_rule("mordavin.scr", {"/s", "-r", "7"},
                      {{{"mousemove", "119", "119"}}, {{"mousemove", "138", "138"}}, {ender, true}});
  }
}

}  // namespace
