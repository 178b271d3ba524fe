// quelbrin.scr on a real display (its own Xvfb): the saver run ends on real input
// beyond the pointer tolerance, the settings dialog is an ordinary desktop window at
// its place that takes typing, its password dialog shows centred on the screen, and
// the preview fills a foreign X11 window, follows it and ends with it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "saver.h"
#include "testing/core/fixture.h"
#include "testing/programs/runner.h"
#include "testing/programs/xdisplay.h"

namespace {

using plat::testing::Child;
using plat::testing::eventually;
using plat::testing::HostWindow;
using plat::testing::Picture;

constexpr std::uint32_t kDesktop = 0x008080;  // the default desktop's teal
constexpr std::uint32_t kHostBackground = 0xFF00FF;

class QuelbrinOnDisplay : public plat::testing::DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    if (IsSkipped()) return;
    if (!have_xdotool()) GTEST_SKIP() << "xdotool is not installed (scripts/setup installs it)";
  }
  // Counts pixels of one colour.
  static long count(const Picture& p, std::uint32_t colour) {
    return static_cast<long>(std::count(p.rgb.begin(), p.rgb.end(), colour));
  }
  // Keeps a picture where a failing test's reader can look at it.
  static std::string failure_shot(const Picture& p, const std::string& name) {
    std::string path = ::testing::TempDir() + "quelbrin-display-" + name;
    return save_png(p, path) ? path : "(not saved)";
  }
};

// Input that ends a run, after a nudge of the pointer within the tolerance.
TEST_F(QuelbrinOnDisplay, SaverKeepsRunningOnANudgeAndEndsOnRealInput) {
  const char* enders[][4] = {
      {"mousemove", "150", "150", nullptr},  // 100 pixels away
      {"mousemove", "103", "101", nullptr},  // 4 pixels: one more than the tolerance
      {"key", "a", nullptr, nullptr},
      {"click", "1", nullptr, nullptr},
  };
  for (auto& ender : enders) {
    SCOPED_TRACE(std::string(ender[0]) + " " + ender[1]);
    // The pointer is somewhere else than the middle of the screen before the start.
    ASSERT_EQ(xdotool({"mousemove", "100", "100"}), 0);
    Child saver("quelbrin.scr", {"/s"});
    auto wins = wait_for_windows(saver.pid());
    ASSERT_EQ(wins.size(), 1u);
    EXPECT_EQ(wins[0].width, kWidth);
    EXPECT_EQ(wins[0].height, kHeight);
    // Moves of up to 3 pixels (x plus y) from where the run started keep it going.
    ASSERT_EQ(xdotool({"mousemove", "101", "100"}), 0);
    ASSERT_EQ(xdotool({"mousemove", "102", "101"}), 0);
    EXPECT_FALSE(eventually([&] { return !saver.running(); }, 600)) << "ended on a nudge";
    std::vector<std::string> args;
    for (int i = 0; i < 4 && ender[i]; ++i) args.push_back(ender[i]);
    ASSERT_EQ(xdotool(args), 0);
    EXPECT_EQ(saver.wait(20000), 0);
  }
}

TEST_F(QuelbrinOnDisplay, SettingsAreAWindowOfTheDialogsSizeThatTakesTyping) {
  Child settings("quelbrin.scr", {"/c"});
  auto wins = wait_for_windows(settings.pid());
  ASSERT_EQ(wins.size(), 1u);
  const auto& w = wins[0];
  EXPECT_EQ(w.title, "Setup");
  EXPECT_LT(w.width, kWidth / 2 + 100);
  EXPECT_LT(w.height, kHeight / 2 + 50);
  // Where the program places the dialog on the screen: its template's place, the top
  // left corner.
  EXPECT_EQ(w.x, 0);
  EXPECT_EQ(w.y, 0);
  // Only the dialog shows, its controls drawn (black text on grey), no desktop around it.
  Picture p;
  EXPECT_TRUE(eventually([&] {
    p = grab(w.id);
    return !p.rgb.empty() && count(p, 0xC0C0C0) > static_cast<long>(p.rgb.size()) / 2 && count(p, 0) > 500;
  })) << "see " << failure_shot(p, "settings.png");
  EXPECT_EQ(count(p, kDesktop), 0);
  // The first field has the focus: its text replaced by typing.
  ASSERT_EQ(xdotool({"mousemove", std::to_string(w.x + w.width / 2), std::to_string(w.y + w.height / 2)}), 0);
  ASSERT_EQ(xdotool({"key", "End", "shift+Home", "BackSpace"}), 0);
  ASSERT_EQ(xdotool({"type", "123"}), 0);
  ASSERT_EQ(xdotool({"key", "Return"}), 0);
  EXPECT_EQ(settings.wait(20000), 0);
  EXPECT_EQ(plat::testing::profile_value(kIniFile, kSection, "SPEED"), "123");
}

TEST_F(QuelbrinOnDisplay, PreviewFillsTheHostInEitherIdForm) {
  for (bool hex : {true, false}) {
    SCOPED_TRACE(hex ? "hex" : "decimal");
    HostWindow host;
    ASSERT_TRUE(host.ok());
    Child preview("quelbrin.scr", {"/p", hex ? host.hex() : host.decimal()});
    // The whole host shows the preview: neither the host's own background nor a desktop.
    Picture p;
    EXPECT_TRUE(eventually([&] {
      p = grab(host.id());
      return p.width == 320 && p.height == 240 && count(p, kHostBackground) == 0 && count(p, kDesktop) == 0;
    })) << "host colour " << count(p, kHostBackground) << ", desktop " << count(p, kDesktop) << "; see "
        << failure_shot(p, "preview.png");
    // It opens no window of its own.
    EXPECT_TRUE(wait_for_windows(preview.pid(), 200).empty());
    EXPECT_TRUE(preview.running());
  }
}

TEST_F(QuelbrinOnDisplay, PreviewFollowsTheHostAndEndsWithIt) {
  HostWindow host;
  ASSERT_TRUE(host.ok());
  Child preview("quelbrin.scr", {"/p", host.hex()});
  auto filled = [&](int w, int h) {
    return eventually([&] {
      Picture p = grab(host.id());
      return p.width == w && p.height == h && count(p, kHostBackground) == 0 && count(p, kDesktop) == 0;
    });
  };
  ASSERT_TRUE(filled(320, 240));
  // Input over the host is the host's: the preview goes on.
  ASSERT_EQ(xdotool({"mousemove", "100", "100", "click", "1", "key", "a"}), 0);
  EXPECT_FALSE(eventually([&] { return !preview.running(); }, 300));
  ASSERT_TRUE(host.command("resize 400 300"));
  EXPECT_TRUE(filled(400, 300));
  ASSERT_TRUE(host.command("resize 200 150"));
  EXPECT_TRUE(filled(200, 150));
  // Hidden for a while and shown again, it goes on.
  ASSERT_TRUE(host.command("unmap"));
  ASSERT_TRUE(host.command("map"));
  EXPECT_TRUE(filled(200, 150));
  EXPECT_TRUE(preview.running());
  ASSERT_TRUE(host.command("destroy"));
  EXPECT_EQ(preview.wait(20000), 0);
}

TEST_F(QuelbrinOnDisplay, ABadPreviewIdFailsWithAMessage) {
  HostWindow host;  // a window exists, just not the one named
  ASSERT_TRUE(host.ok());
  for (std::string id : {std::string("0x7ffffff0"), std::string("4294967296"), std::string("banana"),
                         std::string("0x"), std::string("0"), std::string()}) {
    SCOPED_TRACE(id);
    std::vector<std::string> args{"/p"};
    if (!id.empty()) args.push_back(id);
    auto r = plat::testing::run_child("quelbrin.scr", args, {}, 5000);
    EXPECT_NE(r.exit_code, 0);
    EXPECT_NE(r.exit_code, -1) << "still running";
    EXPECT_NE(r.output.find("window"), std::string::npos) << r.output;
  }
}

// The password dialog opened from the settings shows centred on the screen, as its
// program places it, wholly on the display, whatever the place of the settings
// dialog that owns it.
TEST_F(QuelbrinOnDisplay, ChangePasswordShowsCentredOnTheScreen) {
  Child settings("quelbrin.scr", {"/c"});
  auto wins = wait_for_windows(settings.pid());
  ASSERT_EQ(wins.size(), 1u);
  const int x = wins[0].x, y = wins[0].y;
  // "Password Protected", then "Set Password...".
  ASSERT_EQ(xdotool({"mousemove", std::to_string(x + 30), std::to_string(y + 174), "click", "1"}), 0);
  ASSERT_EQ(xdotool({"mousemove", std::to_string(x + 214), std::to_string(y + 174), "click", "1"}), 0);
  // Its caption is the one in the active colour (the settings' caption goes grey).
  constexpr std::uint32_t kActive = 0x000080;
  int left = 0, right = 0, top = 0;
  Picture p;
  EXPECT_TRUE(eventually([&] {
    p = grab();
    left = p.width, right = -1, top = p.height;
    for (int py = 0; py < p.height; ++py)
      for (int px = 0; px < p.width; ++px)
        if (p.at(px, py) == kActive) {
          left = std::min(left, px);
          right = std::max(right, px);
          top = std::min(top, py);
        }
    // A caption wider than a third of the settings dialog's, below its caption.
    return right - left > 150 && top > y + 30;
  })) << "see " << failure_shot(p, "password.png");
  EXPECT_NEAR((left + right) / 2, kWidth / 2, 2) << "caption from " << left << " to " << right << "; see "
                                                  << failure_shot(p, "password.png");
  EXPECT_GT(top, kHeight / 4);
  EXPECT_LT(top, kHeight / 2);
  settings.kill();
}

}  // namespace
