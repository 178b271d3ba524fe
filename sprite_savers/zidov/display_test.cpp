// Duzev.eri on a real display (its own Xvfb): nudges of up to 2 pixels keep the run
// going; real input beyond that ends it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/core/fixture.h"
#include "testing/programs/runner.h"
#include "testing/programs/xdisplay.h"

namespace {

class DuzevOnDisplay : public plat::testing::DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    if (IsSkipped()) return;
    if (!have_xdotool()) GTEST_SKIP() << "xdotool is not installed (scripts/setup installs it)";
  }
};

TEST_F(DuzevOnDisplay, NudgesKeepRunningAndRealInputEnds) {
  const std::vector<std::string> enders[] = {
      {"mousemove", "150", "150"},
      {"mousemove", "105", "101"},  // 3 pixels across
      {"key", "a"},
      {"click", "1"},
  };
  for (const auto& ender : enders) {
    SCOPED_TRACE(ender[0] + " " + ender[1]);
    expect_input_rule("Duzev.eri", {"/s"},
                      {{{"mousemove", "101", "100"}}, {{"mousemove", "102", "101"}}, {ender, true}});
  }
}

}  // namespace
