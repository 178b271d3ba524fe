// Vozo.scr on a real display (its own Xvfb): real input ends the run, the field is drawn
// over the whole screen, and the preview fills a window of another program.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "testing/core/fixture.h"
#include "testing/programs/runner.h"
#include "testing/programs/xdisplay.h"

namespace {

using plat::testing::Child;
using plat::testing::eventually;
using plat::testing::HostWindow;
using plat::testing::Picture;

class VozoOnDisplay : public plat::testing::DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    if (IsSkipped()) return;
    if (!have_xdotool()) GTEST_SKIP() << "xdotool is not installed (scripts/setup installs it)";
  }
};

TEST_F(VozoOnDisplay, RealInputEndsTheRun) {
  const std::vector<std::string> enders[] = {{"key", "a"}, {"click", "1"}, {"mousemove", "150", "150"}};
  for (const auto& ender : enders) {
    SCOPED_TRACE(ender[0] + " " + ender[1]);
    expect_input_rule("Vozo.scr", {"/s"}, {{{"mousemove", "101", "101"}}, {ender, true}});
  }
}

TEST_F(VozoOnDisplay, PreviewFillsTheHostWindow) {
  constexpr std::uint32_t kHostBackground = 0xFF00FF, kDesktop = 0x008080;
  HostWindow host;
  ASSERT_TRUE(host.ok());
  Child preview("Vozo.scr", {"/p", host.decimal()});
  Picture p;
  EXPECT_TRUE(eventually([&] {
    p = grab(host.id());
    return p.width == 320 && p.height == 240 && std::count(p.rgb.begin(), p.rgb.end(), kHostBackground) == 0 &&
           std::count(p.rgb.begin(), p.rgb.end(), kDesktop) == 0;
  }));
  EXPECT_TRUE(preview.running());
  ASSERT_TRUE(host.command("destroy"));
  EXPECT_TRUE(eventually([&] { return !preview.running(); }, 5000));
}

}  // namespace
