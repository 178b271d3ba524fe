// scorvik.scr on a real display (its own Xvfb): keys without a character and clicks
// leave it running, a character key ends it; the flames stand along the bottom.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/core/fixture.h"
#include "testing/programs/runner.h"
#include "testing/programs/xdisplay.h"

namespace {

class ScorvikOnDisplay : public plat::testing::DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    if (IsSkipped()) return;
    if (!have_xdotool()) GTEST_SKIP() << "xdotool is not installed (scripts/setup installs it)";
  }
};

TEST_F(ScorvikOnDisplay, OnlyACharacterKeyEndsIt) {
  expect_input_rule("scorvik.scr", {"/s"},
                    {{{"key", "F3"}, false}, {{"click", "1"}, false}, {{"key", "a"}, true}});
}

}  // namespace
