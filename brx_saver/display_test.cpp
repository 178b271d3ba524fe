// brx.scr on a real display (its own Xvfb): the pointer may wander 3 pixels (x plus y)
// from where it was first seen moving; a key, a click or a longer move ends it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/programs/xdisplay.h"

namespace {

using plat::testing::InputStep;

class BrxOnDisplay : public plat::testing::DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    if (IsSkipped()) return;
    if (!have_xdotool()) GTEST_SKIP() << "xdotool is not installed (scripts/setup installs it)";
  }
};

TEST_F(BrxOnDisplay, KeepsRunningOnANudgeAndEndsOnOtherInput) {
  const std::vector<std::string> enders[] = {
      {"mousemove", "150", "150"},
      {"mousemove", "104", "101"},  // 4 pixels from the first move's end
      {"key", "a"},
      {"key", "Right"},
      {"click", "1"},
      {"click", "3"},
  };
  for (const auto& ender : enders) {
    SCOPED_TRACE(ender[0] + " " + ender[1]);
    // The first move sets where the pointer is measured from; 2 pixels more keep it
    // going.
    expect_input_rule("brx.scr", {"/s"},
                      {{{"mousemove", "101", "100"}}, {{"mousemove", "102", "101"}}, {ender, true}});
  }
}

}  // namespace
