// nevastra.scr on a real display (its own Xvfb): with its default settings (a view mode
// not steered by the pointer, no mouse capture) the run keeps going on a nudge within
// the screen-saver library's tolerance and ends on real input beyond it; steered by the
// pointer, moves and clicks leave it going and a key ends it; typing into the settings
// dialog is stored.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/core/fixture.h"
#include "testing/programs/runner.h"
#include "testing/programs/xdisplay.h"

namespace {

using plat::testing::Child;
using plat::testing::InputStep;

class NevastraOnDisplay : public plat::testing::DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    if (IsSkipped()) return;
    if (!have_xdotool()) GTEST_SKIP() << "xdotool is not installed (scripts/setup installs it)";
  }
};

TEST_F(NevastraOnDisplay, DefaultsKeepRunningOnANudgeAndEndOnRealInput) {
  const std::vector<std::string> enders[] = {
      {"mousemove", "150", "150"},
      {"mousemove", "103", "101"},  // 4 pixels: one more than the tolerance
      {"key", "a"},
      {"click", "1"},
  };
  for (const auto& ender : enders) {
    SCOPED_TRACE(ender[0] + " " + ender[1]);
    expect_input_rule("nevastra.scr", {"/s"},
                      {{{"mousemove", "101", "100"}}, {{"mousemove", "102", "101"}}, {ender, true}});
  }
}

TEST_F(NevastraOnDisplay, SteeredByThePointerOnlyAKeyEndsTheRun) {
  plat::testing::set_profile_value("nevastra.ini", "nevastra", "TAG", "0");
  plat::testing::set_profile_value("nevastra.ini", "dynamic", "sight", "8");
  const std::vector<InputStep> steps = {
      {{"mousemove", "101", "100"}},
      {{"mousemove", "500", "300"}},
      {{"click", "1"}},
      {{"click", "3"}},
      {{"key", "a"}, true},
  };
  expect_input_rule("nevastra.scr", {"/s"}, steps);
}

TEST_F(NevastraOnDisplay, SpeedTypedIntoTheSettingsIsStored) {
  Child settings("nevastra.scr", {"/c"});
  auto wins = wait_for_windows(settings.pid());
  ASSERT_EQ(wins.size(), 1u);
  const auto& w = wins[0];
  EXPECT_LT(w.width, kWidth);
  EXPECT_LT(w.height, kHeight);
  ASSERT_EQ(xdotool({"mousemove", std::to_string(w.x + w.width / 2), std::to_string(w.y + w.height / 2)}), 0);
  // The view-mode list has the focus; the speed field follows it. Its text is typed
  // over (the dialog puts a number back into a field left empty).
  ASSERT_EQ(xdotool({"key", "Tab", "End", "shift+Home"}), 0);
  ASSERT_EQ(xdotool({"type", "42"}), 0);
  ASSERT_EQ(xdotool({"key", "Return"}), 0);  // "Speichern", the default button
  // A generous limit: a loaded machine (or a sanitizer build) ends a program slowly.
  EXPECT_EQ(settings.wait(20000), 0);
  EXPECT_EQ(plat::testing::profile_value("nevastra.ini", "dynamic", "MainSpeed"), "42");
}

}  // namespace
