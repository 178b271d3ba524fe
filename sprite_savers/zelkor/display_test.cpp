// zelkor32.scr on a real display (its own Xvfb) with its sounds on: the flights play
// their sounds through the sound device, and any move of the pointer ends the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "testing/core/fixture.h"
#include "testing/programs/runner.h"
#include "testing/programs/xdisplay.h"

namespace {

class ZelkorOnDisplay : public plat::testing::DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    if (IsSkipped()) return;
    if (!have_xdotool()) GTEST_SKIP() << "xdotool is not installed (scripts/setup installs it)";
  }
};

TEST_F(ZelkorOnDisplay, SoundsPlayAndAOnePixelMoveEnds) {
  plat::testing::set_profile_value("C:\\WINDOWS\\SYSTEM\\hovrantss.ini", "Zelkor", "Audio", "On");
  auto played = [&] {
    auto ev = events();
    return std::any_of(ev.begin(), ev.end(), [](const std::string& l) {
      return l.find("sound play") == 0 && l.find("hovrantsnds") != std::string::npos;
    });
  };
  ASSERT_EQ(xdotool({"mousemove", "100", "100"}), 0);
  plat::testing::Child saver("zelkor32.scr", {"/s"});
  ASSERT_EQ(wait_for_windows(saver.pid()).size(), 1u);
  // The first flight's sound comes on the machine's own time; then one pixel ends the run.
  EXPECT_TRUE(plat::testing::eventually(played, 30000));
  ASSERT_EQ(xdotool({"mousemove", "101", "100"}), 0);
  EXPECT_EQ(saver.wait(10000), 0);
}

}  // namespace
