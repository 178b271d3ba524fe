// kwss.exe on a real display (its own Xvfb): the pointer may move 3 pixels (x plus y)
// from where its first move ended without waking the display or ending the run; a
// longer move, a key or a click ends it, as any screen saver.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "testing/programs/runner.h"
#include "testing/programs/xdisplay.h"

namespace {

using plat::testing::InputStep;

class KwssOnDisplay : public plat::testing::DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    if (IsSkipped()) return;
    if (!have_xdotool()) GTEST_SKIP() << "xdotool is not installed (scripts/setup installs it)";
    // Xvfb has no display power states, without which the saver does not start: the
    // states are simulated.
    ::setenv("SAVERS_DPMS", "standby,suspend,off", 1);
  }
  void TearDown() override {
    ::unsetenv("SAVERS_DPMS");
    DisplayTest::TearDown();
  }
};

TEST_F(KwssOnDisplay, KeepsRunningOnANudgeAndEndsOnRealInput) {
  const std::vector<std::string> enders[] = {
      {"mousemove", "150", "150"},  // 100 pixels away
      {"mousemove", "104", "101"},  // 4 pixels from the first move seen: one more than the tolerance
      {"key", "a"},
      {"click", "1"},
  };
  for (const auto& ender : enders) {
    SCOPED_TRACE(ender[0] + " " + ender[1]);
    expect_input_rule("kwss.exe", {"/s"},
                      {{{"mousemove", "101", "100"}}, {{"mousemove", "102", "101"}}, {ender, true}});
  }
}

// Xvfb has no display power management: without SAVERS_DPMS the saver cannot start
// and its settings offer no state, and both say why on stderr.
TEST_F(KwssOnDisplay, SaysWhyOnADisplayWithoutPowerManagement) {
  ::unsetenv("SAVERS_DPMS");
  auto run = plat::testing::run_child("kwss.exe", {"/s"});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.output.find("no display power management on this display"), std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("SAVERS_DPMS"), std::string::npos) << run.output;
}

}  // namespace
