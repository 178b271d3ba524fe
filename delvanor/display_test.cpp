// delvanor.scr on a real display (its own Xvfb): small moves leave it running, a key,
// a click or a move of more than 3 pixels ends it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/core/fixture.h"
#include "testing/programs/runner.h"
#include "testing/programs/xdisplay.h"

namespace {

class DelvanorOnDisplay : public plat::testing::DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    if (IsSkipped()) return;
    if (!have_xdotool()) GTEST_SKIP() << "xdotool is not installed (scripts/setup installs it)";
  }
};

TEST_F(DelvanorOnDisplay, RealInputEndsTheRun) {
  const std::vector<std::string> enders[] = {{"key", "a"}, {"click", "1"}, {"mousemove", "150", "150"}};
  for (const auto& ender : enders) {
    SCOPED_TRACE(ender[0] + " " + ender[1]);
    expect_input_rule("delvanor.scr", {"/s"},
                      {{{"mousemove", "101", "101"}, false}, {{"mousemove", "103", "102"}, false}, {ender, true}});
  }
}

}  // namespace
