// mordavin.scr on a real display (its own Xvfb): the pointer may move up to 19 pixels
// on each axis from where it last was (so slow creeping never ends the run); a longer
// move, a key that is not one of the saver's own or a click ends it. A run that keeps
// the desktop starts from the picture the display showed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "password.h"
#include "settings.h"
#include "testing/core/fixture.h"
#include "testing/programs/runner.h"
#include "testing/programs/xdisplay.h"

// After the test headers: Xlib's macros (None, Success ...) would clash with theirs.
#include <X11/Xlib.h>

namespace {

using plat::testing::Child;
using plat::testing::InputStep;
using plat::testing::Picture;
using plat::testing::eventually;

class MordavinOnDisplay : public plat::testing::DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    if (IsSkipped()) return;
    if (!have_xdotool()) GTEST_SKIP() << "xdotool is not installed (scripts/setup installs it)";
    // Not a first run.
    plat::testing::set_profile_value(kSettingsFile, kSettingsSection, "version", kVersionText);
  }
};

// The share of a window's pixels that show what the desktop had at their place.
double share_like(const Picture& shown, const Picture& desktop) {
  if (shown.rgb.empty() || shown.width != desktop.width || shown.height != desktop.height) return 0;
  long same = 0;
  for (std::size_t i = 0; i < shown.rgb.size(); ++i) same += shown.rgb[i] == desktop.rgb[i];
  return static_cast<double>(same) / static_cast<double>(shown.rgb.size());
}

Picture filled(int w, int h, std::uint32_t (*colour)(int x, int y)) {
  Picture p{w, h, {}};
  p.rgb.resize(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p.rgb[static_cast<std::size_t>(y) * w + x] = colour(x, y);
  return p;
}

class MordavinKeepsTheDesktop : public MordavinOnDisplay {
 protected:
  void SetUp() override {
    MordavinOnDisplay::SetUp();
    const char* session = std::getenv("XDG_SESSION_TYPE");
    if (session) session_ = session;
    ::unsetenv("XDG_SESSION_TYPE");  // the test's own X server can always be read
  }
  void TearDown() override {
    if (!IsSkipped()) set_root(Picture{});
    if (session_) ::setenv("XDG_SESSION_TYPE", session_->c_str(), 1); else ::unsetenv("XDG_SESSION_TYPE");
    MordavinOnDisplay::TearDown();
  }
  std::optional<std::string> session_;
  // Runs "/s -n" (keep the desktop, not a first run) with design 1, which draws thin
  // curves over what is there; true when the saver's window, once it has drawn (some
  // pixels differ: a window not yet drawn shows the root behind it), still showed
  // `desktop` over at least half of it.
  bool shows(const Picture& desktop) {
    Child saver("mordavin.scr", {"/s", "-n", "-v", "1", "-r", "7"});
    auto wins = wait_for_windows(saver.pid());
    if (wins.size() != 1) return false;
    double best = 0;
    bool seen = eventually(
        [&] {
          double share = share_like(grab(wins[0].id), desktop);
          if (share < 1) best = std::max(best, share);
          return best > 0.5;
        },
        10000);
    if (!seen) save_png(grab(wins[0].id), (root() / "shown.png").string());
    EXPECT_TRUE(seen) << "best share " << best << ", screen in " << (root() / "shown.png");
    xdotool({"key", "a"});
    EXPECT_EQ(saver.wait(20000), 0);
    return seen;
  }
};

TEST_F(MordavinKeepsTheDesktop, StartsFromWhatTheDisplayShowed) {
  Picture red = filled(kWidth, kHeight, [](int, int) -> std::uint32_t { return 0xFF0000; });
  ASSERT_TRUE(set_root(red));
  EXPECT_TRUE(shows(red));
  // Stripes and a checker: every pixel in its place, none stretched or moved.
  Picture pattern = filled(kWidth, kHeight, [](int x, int y) -> std::uint32_t {
    if (y < kHeight / 2) return (x / 40) % 2 ? 0x0000FFu : 0xFFFF00u;
    return ((x / 8) + (y / 8)) % 2 ? 0x00FF00u : 0xFFFFFFu;
  });
  ASSERT_TRUE(set_root(pattern));
  EXPECT_TRUE(shows(pattern));
}

TEST_F(MordavinKeepsTheDesktop, KeepsTheStandInWhereTheScreenCannotBeRead) {
  ASSERT_TRUE(set_root(filled(kWidth, kHeight, [](int, int) -> std::uint32_t { return 0xFF0000; })));
  ::setenv("XDG_SESSION_TYPE", "wayland", 1);
  // The stand-in desktop: teal with a darker diagonal weave.
  Picture stand_in = filled(kWidth, kHeight, [](int x, int y) -> std::uint32_t {
    return ((x + y) % 16 == 0) || ((x - y) % 16 == 0) ? 0x006666u : 0x008080u;
  });
  EXPECT_TRUE(shows(stand_in));
  std::vector<std::string> lines = events();
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.rfind("desktop picture unavailable: ", 0) == 0; }),
            1);
}

TEST_F(MordavinOnDisplay, FollowsSmallMovesAndEndsOnRealInput) {
  const std::vector<std::string> enders[] = {
      {"mousemove", "158", "138"},  // 20 pixels on one axis
      {"mousemove", "400", "400"},
      {"key", "a"},
      {"click", "1"},
  };
  for (const auto& ender : enders) {
    SCOPED_TRACE(ender[0] + " " + ender[1]);
    // 19 pixels on both axes, twice: each measured from the last position.
    expect_input_rule("mordavin.scr", {"/s", "-r", "7"},
                      {{{"mousemove", "119", "119"}}, {{"mousemove", "138", "138"}}, {ender, true}});
  }
}

// While a saver with a password runs, the keyboard and the pointer are its own: the
// window manager's Alt+Tab and other clients' grabs fail until the saver has ended.
TEST_F(MordavinOnDisplay, HoldsTheKeyboardAndPointerWhileItRuns) {
  plat::testing::set_profile_value(kSettingsFile, kSettingsSection, "password", make_stored_password("secret"));
  Display* d = XOpenDisplay(nullptr);
  ASSERT_NE(d, nullptr);
  const Window root = DefaultRootWindow(d);
  // What another client's grabs of the keyboard and the pointer answer (let go at once).
  auto grabs = [&] {
    const int keys = XGrabKeyboard(d, root, False, GrabModeAsync, GrabModeAsync, CurrentTime);
    const int pointer = XGrabPointer(d, root, False, ButtonPressMask, GrabModeAsync, GrabModeAsync, 0, 0, CurrentTime);
    XUngrabKeyboard(d, CurrentTime);
    XUngrabPointer(d, CurrentTime);
    XSync(d, False);
    return std::make_pair(keys, pointer);
  };
  ASSERT_EQ(grabs(), std::make_pair(GrabSuccess, GrabSuccess));
  {
    Child saver("mordavin.scr", {"/s", "-r", "7"});
    ASSERT_EQ(wait_for_windows(saver.pid()).size(), 1u);
    EXPECT_TRUE(eventually([&] { return grabs() == std::make_pair(AlreadyGrabbed, AlreadyGrabbed); }, 30000));
    saver.kill();
  }
  EXPECT_TRUE(eventually([&] { return grabs() == std::make_pair(GrabSuccess, GrabSuccess); }, 30000));
  XCloseDisplay(d);
}

}  // namespace
