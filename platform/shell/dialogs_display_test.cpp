// The standard dialogs worked by real keys (xdotool) on a display of their own, with
// and without a window manager (openbox): dialog_probe opens one and writes what it
// gave back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <string>
#include <vector>

#include "testing/programs/runner.h"
#include "testing/programs/xdisplay.h"

// After the test headers: Xlib's macros would clash with theirs.
#include <X11/Xlib.h>

namespace {

using plat::testing::Child;
using plat::testing::eventually;

using Keys = std::vector<std::vector<std::string>>;  // xdotool commands, in order

struct Case {
  const char* dialog;
  Keys keys;
  const char* result;
};

// Typed at once, Enter; keys through the grid, the fields and the buttons; the
// sheet's pages turned by Ctrl keys.
const Case kCases[] = {
    {"colour", {{"key", "Right", "Right", "Down", "Return"}}, "colour 80ff00"},
    {"colour", {{"key", "Tab", "Tab"}, {"type", "200"}, {"key", "Return"}}, "colour c80203"},
    {"font", {{"key", "Tab", "Tab", "Tab", "space"}}, "font Arial 12"},
    {"font", {{"key", "Tab", "Tab", "Tab", "Tab", "shift+Tab", "space"}}, "font Arial 12"},
    {"open", {{"type", "Summer\\b.bmp"}, {"key", "Return"}}, "C:\\Pics\\Summer\\b.bmp"},
    {"folder", {{"type", "C:\\Pics\\Summer"}, {"key", "Return"}}, "C:\\Pics\\Summer"},
    {"folder", {{"key", "shift+Tab", "Down", "Down", "Down", "Return"}}, "C:\\Pics\\Winter"},
    {"sheet", {{"key", "ctrl+Next", "ctrl+Tab", "Return"}}, "sheet 2"},
    {"sheet", {{"key", "ctrl+Tab", "ctrl+shift+Tab", "ctrl+Prior", "Return"}}, "sheet 2"},
};

class DialogsOnDisplay : public plat::testing::DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    if (IsSkipped()) return;
    if (!have_xdotool()) GTEST_SKIP() << "xdotool is not installed (scripts/setup installs it)";
    write_win("C:\\Pics\\a.bmp", "x");
    write_win("C:\\Pics\\Summer\\b.bmp", "x");
    write_win("C:\\Pics\\Winter\\c.bmp", "x");
  }

  // The keyboard goes to the probe's window: under a window manager once it has
  // focused it, without one where the pointer is.
  bool keyboard_on(const plat::testing::XWindow& w) {
    if (xdotool({"mousemove", std::to_string(w.x + w.width / 2), std::to_string(w.y + 8)}) != 0) return false;
    Display* d = XOpenDisplay(nullptr);
    if (!d) return false;
    const bool on = eventually(
        [&] {
          Window focus = 0;
          int revert = 0;
          XGetInputFocus(d, &focus, &revert);
          return focus == PointerRoot || focus == w.id;
        },
        20000);
    XCloseDisplay(d);
    return on;
  }

  // Opens the dialog, gives it the keys and returns what the probe wrote ("still open"
  // when the keys did not end it).
  std::string run(const Case& c) {
    std::error_code gone;
    std::filesystem::remove(host("C:\\probe.txt"), gone);
    Child probe("dialog_probe", {c.dialog});
    std::vector<plat::testing::XWindow> wins;
    eventually([&] { return !(wins = windows_anywhere(probe.pid())).empty(); }, 20000);
    if (wins.size() != 1) return "windows: " + std::to_string(wins.size());
    if (!keyboard_on(wins[0])) return "no keyboard";
    for (const auto& k : c.keys)
      if (xdotool(k) != 0) return "xdotool failed";
    if (probe.wait(20000) < 0) {
      probe.kill();
      return "still open";
    }
    std::string got = read_win("C:\\probe.txt").value_or("nothing");
    while (!got.empty() && (got.back() == '\n' || got.back() == '\r')) got.pop_back();
    return got;
  }

  void run_all() {
    for (const Case& c : kCases) {
      std::string keys;
      for (const auto& k : c.keys)
        for (const auto& w : k) keys += w + " ";
      EXPECT_EQ(run(c), c.result) << c.dialog << ": " << keys;
    }
  }
};

TEST_F(DialogsOnDisplay, WorkByKeysWithoutAWindowManager) { run_all(); }

TEST_F(DialogsOnDisplay, WorkByKeysUnderAWindowManager) {
  plat::testing::XServer own(kWidth, kHeight);
  if (!own.ok()) GTEST_SKIP() << "no display of its own for this test: " << own.why();
  ::setenv("DISPLAY", own.display().c_str(), 1);
  ::setenv("XAUTHORITY", own.xauthority().c_str(), 1);
  plat::testing::Openbox wm(own);
  if (!wm.ok()) GTEST_SKIP() << "no window manager for this test: " << wm.why();
  run_all();
}

}  // namespace
