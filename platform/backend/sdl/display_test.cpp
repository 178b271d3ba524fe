// The SDL back end on a real display (its own Xvfb), driven by real input through
// xdotool, with platform-demo: a program whose window covers the screen gets the full
// display, a dialog on its own gets an ordinary window of its size, and
// SAVERS_WINDOWED=1 shows the whole screen in a window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "testing/programs/runner.h"
#include "testing/programs/xdisplay.h"

namespace {

using plat::testing::Child;
using plat::testing::eventually;

class DemoOnDisplay : public plat::testing::DisplayTest {
 protected:
  // Pixels of the dialog face colour.
  static long grey(const plat::testing::Picture& p) {
    return static_cast<long>(std::count(p.rgb.begin(), p.rgb.end(), 0xC0C0C0u));
  }
  void SetUp() override {
    DisplayTest::SetUp();
    if (IsSkipped()) return;
    if (!have_xdotool()) GTEST_SKIP() << "xdotool is not installed (scripts/setup installs it)";
  }
  void TearDown() override {
    ::unsetenv("SAVERS_WINDOWED");
    ::unsetenv("SAVERS_SCREEN");
    DisplayTest::TearDown();
  }
};

TEST_F(DemoOnDisplay, ADialogAloneIsAnOrdinaryWindowThatTakesKeys) {
  struct Case {
    const char* key;
    int exit_code;
  } cases[] = {{"Return", 0}, {"Escape", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    Child demo("platform-demo", {"/c"});
    auto wins = wait_for_windows(demo.pid());
    ASSERT_EQ(wins.size(), 1u);
    EXPECT_EQ(wins[0].title, "Platform demo");
    EXPECT_LT(wins[0].width, kWidth / 2);
    EXPECT_LT(wins[0].height, kHeight / 2);
    EXPECT_NEAR(wins[0].x, (kWidth - wins[0].width) / 2, 1);
    EXPECT_NEAR(wins[0].y, (kHeight - wins[0].height) / 2, 1);
    ASSERT_EQ(xdotool({"mousemove", std::to_string(wins[0].x + 10), std::to_string(wins[0].y + 30)}), 0);
    ASSERT_EQ(xdotool({"type", "abc"}), 0);
    ASSERT_EQ(xdotool({"key", c.key}), 0);
    EXPECT_EQ(demo.wait(20000), c.exit_code);
  }
}

TEST_F(DemoOnDisplay, AFullScreenRunKeepsTheDisplayWhileItsDialogShows) {
  ASSERT_EQ(xdotool({"mousemove", "320", "240"}), 0);
  Child demo("platform-demo", {"/s"});
  auto wins = wait_for_windows(demo.pid());
  ASSERT_EQ(wins.size(), 1u);
  EXPECT_EQ(wins[0].width, kWidth);
  EXPECT_EQ(wins[0].height, kHeight);
  ASSERT_EQ(xdotool({"key", "d"}), 0);
  // The dialog shows in the middle of the full-screen window, which stays as it was.
  EXPECT_TRUE(eventually([&] {
    plat::testing::Picture p = grab(wins[0].id);
    return grey(p) > 10000;
  }));
  wins = wait_for_windows(demo.pid());
  ASSERT_EQ(wins.size(), 1u);
  EXPECT_EQ(wins[0].width, kWidth);
  ASSERT_EQ(xdotool({"key", "Escape"}), 0);
  EXPECT_TRUE(eventually([&] {
    plat::testing::Picture p = grab(wins[0].id);
    return !p.rgb.empty() && grey(p) < 100;
  }));
  EXPECT_TRUE(demo.running());
  ASSERT_EQ(xdotool({"click", "1"}), 0);
  EXPECT_EQ(demo.wait(20000), 0);
}

TEST_F(DemoOnDisplay, WindowedRunShowsTheWholeScreenInAWindow) {
  ::setenv("SAVERS_WINDOWED", "1", 1);
  ::setenv("SAVERS_SCREEN", "320x240", 1);
  Child demo("platform-demo", {"/s"});
  auto wins = wait_for_windows(demo.pid());
  ASSERT_EQ(wins.size(), 1u);
  EXPECT_EQ(wins[0].width, 320);
  EXPECT_EQ(wins[0].height, 240);
  EXPECT_NEAR(wins[0].x, (kWidth - 320) / 2, 1);
  ASSERT_EQ(xdotool({"mousemove", "320", "240", "key", "x"}), 0);
  EXPECT_EQ(demo.wait(20000), 0);
}

}  // namespace
