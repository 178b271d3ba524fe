// GLIMMORA.EXE on a real display (its own Xvfb): a key or a click ends the run at once; the pointer may move three times within the two seconds its counter lasts,
// and the fourth move ends it.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "testing/programs/runner.h"
#include "testing/programs/xdisplay.h"

namespace {

using plat::testing::Child;
using plat::testing::eventually;
using plat::testing::InputStep;

class GlimmoraOnDisplay : public plat::testing::DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    if (IsSkipped()) return;
    if (!have_xdotool()) GTEST_SKIP() << "xdotool is not installed (scripts/setup installs it)";
  }
  // Moves the pointer `n` times, 10 pixels right each time from `x`, far enough apart
  // in time that each move reaches the saver as a move of its own.
  void moves(int& x, int n) {
    for (int i = 0; i < n; ++i) {
      x += 10;
      ASSERT_EQ(xdotool({"mousemove", std::to_string(x), "200"}), 0);
      std::this_thread::sleep_for(std::chrono::milliseconds(80));
    }
  }
};

TEST_F(GlimmoraOnDisplay, AKeyOrAClickEndsItAtOnce) {
  const std::vector<std::string> enders[] = {
      {"key", "a"}, {"key", "Escape"}, {"key", "shift"}, {"click", "1"},
  };
  for (const auto& ender : enders) {
    SCOPED_TRACE(ender[0] + " " + ender[1]);
    // One move is within the allowance.
    expect_input_rule("GLIMMORA.EXE", {"/s"}, {{{"mousemove", "101", "100"}}, {ender, true}});
  }
}

TEST_F(GlimmoraOnDisplay, TheFourthMoveWithinTwoSecondsEndsIt) {
  ASSERT_EQ(xdotool({"mousemove", "100", "200"}), 0);
  Child saver("GLIMMORA.EXE", {"/s"});
  auto wins = wait_for_windows(saver.pid());
  ASSERT_EQ(wins.size(), 1u);
  EXPECT_EQ(wins[0].width, kWidth);
  EXPECT_EQ(wins[0].height, kHeight);
  int x = 100;
  // Three moves are allowed.
  moves(x, 3);
  ASSERT_FALSE(eventually([&] { return !saver.running(); }, 500)) << "ended within three moves";
  // After the counter's two seconds, three more.
  std::this_thread::sleep_for(std::chrono::milliseconds(2100));
  moves(x, 3);
  ASSERT_FALSE(eventually([&] { return !saver.running(); }, 500)) << "the counter did not start again";
  // Four moves close together end it. Moves can reach the saver merged (a queue that
  // was not emptied in between keeps only the last of two moves) or fall on both sides
  // of the counter's restart, so the moves go on one by one until the run ends.
  std::this_thread::sleep_for(std::chrono::milliseconds(2100));
  bool ended = false;
  for (int i = 0; i < 24 && !ended; ++i) {
    moves(x, 1);
    ended = i >= 3 && eventually([&] { return !saver.running(); }, 100);
  }
  EXPECT_EQ(saver.wait(10000), 0) << "moves did not end it";
}

}  // namespace
