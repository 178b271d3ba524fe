// OVRELLIX.SCR on a real display (its own Xvfb): the pictures drift over the whole
// screen, and a key ends the run.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "installed_library.h"
#include "slideshow.h"
#include "test_jpeg.h"
#include "testing/programs/runner.h"
#include "testing/programs/xdisplay.h"

namespace {

using plat::testing::Child;
using plat::testing::eventually;

class OvrellixOnDisplay : public plat::testing::DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    if (IsSkipped()) return;
    if (!have_xdotool()) GTEST_SKIP() << "xdotool is not installed (scripts/setup installs it)";
    ovrelle::testing::InstallBuiltLibrary();
    write_win("C:\\PICS\\RED.JPG", nview::testing::SolidJpeg(120, 80, 0xFF0000));
    vcl::TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(ovrelle::kSettingsKey, true));
    reg.WriteString("Directory", "C:\\PICS\\");
    reg.WriteInteger("Display Time", 60);
  }
  // The lit area of the screen: its left edge and size (-1 when nothing is lit).
  struct Box {
    int left = -1, top = -1, width = 0, height = 0;
  };
  Box lit() {
    plat::testing::Picture p = grab();
    int l = p.width, t = p.height, r = -1, b = -1;
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x)
        if ((p.at(x, y) & 0xC0C0C0) != 0) l = std::min(l, x), t = std::min(t, y), r = std::max(r, x), b = std::max(b, y);
    if (r < 0) return {};
    return {l, t, r - l + 1, b - t + 1};
  }
};

TEST_F(OvrellixOnDisplay, PictureDriftsAndAKeyEnds) {
  Child saver("OVRELLIX.SCR", {"/s"});
  auto wins = wait_for_windows(saver.pid());
  ASSERT_EQ(wins.size(), 1u);
  EXPECT_EQ(wins[0].width, kWidth);
  EXPECT_EQ(wins[0].height, kHeight);
  Box a;
  ASSERT_TRUE(eventually([&] { return (a = lit()).width == 120; }, 3000)) << "no picture of its own size";
  EXPECT_EQ(a.height, 80);
  Box b;
  ASSERT_TRUE(eventually([&] { b = lit(); return b.width == 120 && (b.left != a.left || b.top != a.top); }, 3000))
      << "the picture does not move";
  ASSERT_EQ(xdotool({"key", "a"}), 0);
  EXPECT_EQ(saver.wait(20000), 0);
}

}  // namespace
