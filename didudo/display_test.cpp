// Didudo.Scr on a real display (its own Xvfb, the real clock): a click ends the show
// while Ghostscript still renders a picture of the list that never finishes; the
// settings' desktop window keeps its name while other windows open and close.
#include <gtest/gtest.h>

#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "gdi/pictures/pictures.h"
#include "showlist.h"
#include "testing/core/fixture.h"
#include "testing/programs/runner.h"
#include "testing/programs/xdisplay.h"

namespace {

// A Ghostscript process the program started, or 0.
int renderer_of(int pid) {
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator("/proc", ec)) {
    std::ifstream f(e.path() / "stat");
    std::string line;
    if (!std::getline(f, line)) continue;
    // pid (comm) state ppid ...
    auto open = line.find('('), close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    int ppid = 0;
    char state = 0;
    if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &ppid) != 2) continue;
    if (ppid == pid && line.substr(open + 1, close - open - 1) == "gs") return std::atoi(line.c_str());
  }
  return 0;
}

class DidudoOnDisplay : public plat::testing::DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    if (IsSkipped()) return;
    if (!have_xdotool()) GTEST_SKIP() << "xdotool is not installed (scripts/setup installs it)";
    if (!plat::gdi::eps_renderer_available()) GTEST_SKIP() << "Ghostscript is not installed";
  }
};

TEST_F(DidudoOnDisplay, AClickEndsTheShowWhileItsPictureRenders) {
  write_win("C:\\PICS\\LOOP.EPS", "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 100 100\n{} loop\n");
  didudo::ShowList l;
  l.interval = 3600;
  l.files = {"C:\\PICS\\LOOP.EPS"};
  ASSERT_TRUE(didudo::WriteList(l));
  ASSERT_EQ(xdotool({"mousemove", "100", "100"}), 0);
  plat::testing::Child show("Didudo.Scr", {"/s"});
  int gs = 0;
  // The show is on the screen while Ghostscript renders.
  ASSERT_TRUE(plat::testing::eventually(
      [&] { return (gs = renderer_of(show.pid())) != 0 && !wait_for_windows(show.pid(), 0).empty(); }, 20000))
      << "the show was not on the screen while its picture rendered";
  ASSERT_EQ(xdotool({"click", "1"}), 0);
  EXPECT_EQ(show.wait(30000), 0);
  // It ended before the renderer's time limit did.
  for (const std::string& line : events()) EXPECT_EQ(line.find("Ghostscript took more than"), std::string::npos) << line;
  // The renderer ended with the program (a zombie not yet reaped counts as ended).
  auto renderer_running = [gs] {
    std::ifstream f("/proc/" + std::to_string(gs) + "/stat");
    std::string line;
    if (!std::getline(f, line)) return false;
    auto close = line.rfind(')');
    return close != std::string::npos && line.find("(gs)") != std::string::npos && close + 2 < line.size() &&
           line[close + 2] != 'Z';
  };
  EXPECT_TRUE(plat::testing::eventually([&] { return !renderer_running(); }, 10000))
      << "Ghostscript outlived the show";
  if (renderer_running()) ::kill(gs, SIGKILL);
}

class DidudoSettingsOnDisplay : public plat::testing::DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    if (IsSkipped()) return;
    if (!have_xdotool()) GTEST_SKIP() << "xdotool is not installed (scripts/setup installs it)";
  }
};

// The settings' window on the desktop keeps its name while the "Time Interval" window
// opens in front of it and after it closes (the main window has no caption: the name
// a saver's window has).
TEST_F(DidudoSettingsOnDisplay, TheWindowKeepsItsNameWhenAnotherClosesInFrontOfIt) {
  plat::testing::Child settings("Didudo.Scr", {"/c"});
  auto wins = wait_for_windows(settings.pid());
  ASSERT_EQ(wins.size(), 1u);
  const auto main = wins[0];
  EXPECT_EQ(main.title, "Screen Saver");
  // "Time Interval": a window of its own in front, centred on the screen.
  ASSERT_EQ(xdotool({"mousemove", std::to_string(main.x + 190), std::to_string(main.y + 377), "click", "1"}), 0);
  ASSERT_TRUE(plat::testing::eventually([&] {
    plat::testing::Picture p = grab(main.id);
    // The interval window's grey covers the middle of the main window's white list.
    return !p.rgb.empty() && p.at(main.width / 2 - 100, main.height / 2) == 0xC0C0C0;
  }, 20000)) << "the interval window did not show";
  wins = wait_for_windows(settings.pid());
  ASSERT_EQ(wins.size(), 1u);
  EXPECT_EQ(wins[0].title, "Screen Saver");
  ASSERT_EQ(xdotool({"key", "Escape"}), 0);
  ASSERT_TRUE(plat::testing::eventually([&] {
    plat::testing::Picture p = grab(main.id);
    return !p.rgb.empty() && p.at(main.width / 2 - 100, main.height / 2) == 0xFFFFFF;
  }, 20000)) << "the interval window did not close";
  wins = wait_for_windows(settings.pid());
  ASSERT_EQ(wins.size(), 1u);
  EXPECT_EQ(wins[0].title, "Screen Saver");
  settings.kill();
}

}  // namespace
