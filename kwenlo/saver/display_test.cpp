// kwss.exe on a real display (its own Xvfb): the pointer may move 3 pixels (x plus y)
// from where its first move ended without waking the display or ending the run; a
// longer move, a key or a click ends it, as any screen saver.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "power_library.h"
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


// After the correction message, the Display Suspend time shows the value it was
// corrected to. With 1 stored, the dialog first shows 1; the user types 0 and presses
// Enter, answers the message with Enter and clicks "Display Stand by" twice (it stays
// checked and takes the focus, as at the start): the dialog looks as it did at first.
TEST_F(KwssOnDisplay, TheCorrectedTimeShowsInItsEdit) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKey(HKEY_CURRENT_USER, kwenlo::kSettingsKey, &key), ERROR_SUCCESS);
  const DWORD one = 1;
  RegSetValueEx(key, "Time1", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one);
  RegCloseKey(key);
  plat::testing::Child kwss("kwss.exe", {"/c"});
  auto wins = wait_for_windows(kwss.pid());
  ASSERT_EQ(wins.size(), 1u);
  const plat::testing::XWindow at = wins[0];
  // The part of the screen the dialog first covered, and a point of its caption.
  auto dialog = [&] {
    plat::testing::Picture all = grab(), part;
    if (all.rgb.empty()) return part;
    part.width = at.width;
    part.height = at.height;
    for (int y = at.y; y < at.y + at.height; ++y)
      for (int x = at.x; x < at.x + at.width; ++x) part.rgb.push_back(all.at(x, y));
    return part;
  };
  auto caption = [&](const plat::testing::Picture& p) { return p.rgb.empty() ? 0u : p.at(at.width - 60, 10); };
  auto click = [&](int x, int y) {
    ASSERT_EQ(xdotool({"mousemove", std::to_string(at.x + x), std::to_string(at.y + y)}), 0);
    ASSERT_EQ(xdotool({"click", "1"}), 0);
  };
  constexpr std::uint32_t kActive = 0x000080;
  // The first picture once every control is drawn (the controls paint one by one): the
  // check mark, both times, the Cancel button's text, and nothing changing for a while.
  auto drawn = [&](const plat::testing::Picture& p) {
    if (p.rgb.empty() || caption(p) != kActive) return false;
    for (auto [x, y] : {std::pair{70, 61}, {89, 115}, {88, 164}, {282, 74}})
      if ((p.at(x, y) & 0xFF) > 100) return false;
    return true;
  };
  plat::testing::Picture first;
  const bool settled = plat::testing::eventually([&] {
    first = dialog();
    if (!drawn(first)) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return dialog().rgb == first.rgb;
  }, 20000);
  if (!settled) save_png(grab(), ::testing::TempDir() + "kwss_start.png");
  ASSERT_TRUE(settled) << at.x << "," << at.y << " " << at.width << "x" << at.height << " caption " << std::hex
                       << caption(first) << " " << first.at(70, 61) << " " << first.at(89, 115) << " "
                       << first.at(88, 164) << " " << first.at(282, 74) << ": see kwss_start.png in "
                       << ::testing::TempDir();

  click(94, 115);  // the Display Suspend minutes
  ASSERT_EQ(xdotool({"key", "End", "BackSpace", "BackSpace"}), 0);
  ASSERT_EQ(xdotool({"type", "0"}), 0);
  ASSERT_EQ(xdotool({"key", "Return"}), 0);
  // The message box takes the activation, and gives it back when answered.
  ASSERT_TRUE(plat::testing::eventually([&] { return caption(dialog()) != kActive; }, 10000));
  ASSERT_EQ(xdotool({"key", "Return"}), 0);
  ASSERT_TRUE(plat::testing::eventually([&] { return caption(dialog()) == kActive; }, 10000));
  click(100, 61);  // "Display Stand by", twice
  click(100, 61);
  ASSERT_EQ(xdotool({"mousemove", "5", "5"}), 0);
  plat::testing::Picture shown;
  const bool same = plat::testing::eventually([&] { return (shown = dialog()).rgb == first.rgb; }, 10000);
  if (!same) {
    save_png(first, ::testing::TempDir() + "kwss_first.png");
    save_png(shown, ::testing::TempDir() + "kwss_shown.png");
  }
  EXPECT_TRUE(same) << "compare kwss_first.png and kwss_shown.png in " << ::testing::TempDir();
  ASSERT_EQ(xdotool({"key", "Escape"}), 0);
  EXPECT_EQ(kwss.wait(10000), 0);
}

}  // namespace
