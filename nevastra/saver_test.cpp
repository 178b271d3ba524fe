// Scripted runs of the saver on the virtual clock.
#include "saver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "render.h"
#include "settings.h"
#include "testing/core/fixture.h"
#include "testing/programs/runner.h"
#include "testing/programs/snapshot.h"

namespace {

using plat::testing::Picture;
using plat::testing::set_profile_value;

// A short WAVE file made here: 0.2 s of an 8-bit mono tone.
std::string ToneWave() {
  const unsigned rate = 8000, n = rate / 5;
  auto u32 = [](unsigned v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
  auto u16 = [](unsigned v) { return std::string{char(v), char(v >> 8)}; };
  std::string data;
  for (unsigned i = 0; i < n; ++i) data.push_back(static_cast<char>((i / 10) % 2 ? 160 : 96));
  return "RIFF" + u32(36 + n) + "WAVE" + "fmt " + u32(16) + u16(1) + u16(1) + u32(rate) + u32(rate) + u16(1) +
         u16(8) + "data" + u32(n) + data;
}

class SaverRun : public plat::testing::TempRoot {
 protected:
  void SetUp() override {
    ::setenv("SAVERS_SCREEN", "640x480x32", 1);
    TempRoot::SetUp();
    set("nevastra", "TAG", "0");
  }
  void TearDown() override {
    TempRoot::TearDown();
    ::unsetenv("SAVERS_SCREEN");
  }
  void set(const char* section, const char* key, const std::string& value, const char* file = "nevastra.ini") {
    set_profile_value(file, section, key, value);
  }
  std::string shot(const std::string& name) const { return (root() / name).string(); }
  std::string snap(int t, const std::string& name) const {
    return "at " + std::to_string(t) + " snap " + shot(name) + "\n";
  }
  int run(const std::string& script, std::vector<std::string> args = {"/s"}) {
    return plat::testing::run_in_process(WinMain, args, script, "nevastra.scr");
  }
  // Each run of a table starts on a fresh root and clock; the settings are written again.
  struct Fresh {
    plat::testing::ScopedRoot scope;
    Fresh() { set_profile_value("nevastra.ini", "nevastra", "TAG", "0"); }
  };
  bool taken(const std::string& name) const { return std::filesystem::exists(root() / name); }
  Picture pic(const std::string& name) const { return plat::testing::read_png(shot(name)); }
  static int lit(const Picture& p, int x0 = 0, int y0 = 0, int x1 = -1, int y1 = -1) {
    if (x1 < 0) x1 = p.width;
    if (y1 < 0) y1 = p.height;
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += p.at(x, y) != 0;
    return n;
  }
  // Sixteen snapshots "<tag>0.png" .. "<tag>15.png", 10 ms apart from `t`.
  std::string burst(int t, const std::string& tag) const {
    std::string script;
    for (int i = 0; i < kBurst; ++i) script += snap(t + 10 * i, tag + std::to_string(i) + ".png");
    return script;
  }
  int most_lit(const std::string& tag, int x0, int y0, int x1, int y1) const {
    int most = 0;
    for (int i = 0; i < kBurst; ++i) most = std::max(most, lit(pic(tag + std::to_string(i) + ".png"), x0, y0, x1, y1));
    return most;
  }
  static constexpr int kBurst = 16;
  bool event_starts(const std::string& prefix) const {
    for (const auto& e : events())
      if (e.rfind(prefix, 0) == 0) return true;
    return false;
  }
};

TEST_F(SaverRun, FliesUntilAKeyEndsIt) {
  set("dynamic", "sight", "0");
  std::string script = snap(1000, "a.png") + snap(1500, "b.png") + "at 2000 key Space\nat 3000 expect-exit 0\n";
  ASSERT_EQ(run(script), 0);
  Picture a = pic("a.png"), b = pic("b.png");
  ASSERT_EQ(a.width, 640);
  EXPECT_GT(lit(a), 50);
  EXPECT_NE(a.rgb, b.rgb);
  // The drawing thread ended by itself and kept its mean frame time. Frames are not
  // padded to 25 ms: on the virtual clock a frame takes only what its clock readings
  // move it, often nothing.
  for (const auto& e : events()) EXPECT_EQ(e.find("left running"), std::string::npos) << e;
  auto avr = plat::testing::profile_value("nevastra.ini", "nevastra", "AVR");
  ASSERT_TRUE(avr.has_value());
  EXPECT_GE(std::atoi(avr->c_str()), 0);
  EXPECT_LT(std::atoi(avr->c_str()), 10);
  std::vector<std::string> flags;
  for (auto& e : events())
    if (e.rfind("spi screensaverrunning", 0) == 0) flags.push_back(e.substr(0, 24));
  EXPECT_EQ(flags, (std::vector<std::string>{"spi screensaverrunning 1", "spi screensaverrunning 0"}));
}

TEST_F(SaverRun, InformationLineCountsDownAndDisappearsAfterTwoMinutes) {
  set("control", "fps", "1");
  set("Primary", "Stars", "5");
  set("Secondary", "Stars", "5");
  set("Primary", "MinRadius", "2000");  // keeps the stars out of the top rows
  set("Secondary", "MinRadius", "2000");
  set("dynamic", "sight", "0");
  // The drawing thread never waits: a snapshot may fall between the line's background
  // and its letters, so each moment is looked at in a burst of snapshots.
  std::string script = burst(1000, "on") + burst(60000, "later") + snap(121000, "off.png") +
                       "at 121500 key Escape\n";
  ASSERT_EQ(run(script), 0);
  EXPECT_GT(most_lit("on", 0, 0, 400, 12), 100);
  EXPECT_GT(most_lit("later", 0, 0, 400, 12), 100);
  EXPECT_EQ(lit(pic("off.png"), 0, 0, 400, 12), 0);

  // Without the setting nothing is written there.
  Fresh fresh;
  ASSERT_EQ(run(snap(1000, "none.png") + "at 1100 key Escape\n"), 0);
  EXPECT_EQ(lit(pic("none.png"), 0, 0, 400, 12), 0);
}

TEST_F(SaverRun, MouseRulesByViewModeAndSettings) {
  enum Action { Move, LeftClick, RightClick, Key };
  struct Case {
    int sight;
    int ignoreMove, ignoreClick;
    Action action;
    bool ends;
  } cases[] = {
      {0, 0, 0, Move, true},      {0, 0, 0, LeftClick, true},  {8, 0, 0, Move, false},
      {8, 0, 0, RightClick, false}, {8, 0, 0, Key, true},      {0, 1, 0, Move, false},
      {0, 1, 0, LeftClick, true}, {0, 0, 1, LeftClick, false}, {0, 0, 1, Move, true},
      {0, 1, 1, Key, true},
  };
  for (const Case& c : cases) {
    Fresh fresh;
    SCOPED_TRACE(::testing::Message() << "sight " << c.sight << " move " << c.ignoreMove << " click "
                                      << c.ignoreClick << " action " << c.action);
    set("dynamic", "sight", std::to_string(c.sight));
    set("control", "CaptureMouseMove", std::to_string(c.ignoreMove));
    set("control", "CaptureMouseClick", std::to_string(c.ignoreClick));
    // Clicks where the pointer already is; moves well beyond the tolerance.
    POINT at{};
    GetCursorPos(&at);
    const std::string here = std::to_string(at.x) + " " + std::to_string(at.y);
    const char* actions[] = {"move 10 10", "click left ", "click right ", "key A"};
    std::string action = actions[c.action];
    if (c.action == LeftClick || c.action == RightClick) action += here;
    std::string script = "at 1000 " + action + "\n" + snap(5000, "after.png") + "at 6000 key Escape\n";
    ASSERT_EQ(run(script), 0);
    EXPECT_EQ(!taken("after.png"), c.ends);
    std::filesystem::remove(root() / "after.png");
  }
}

TEST_F(SaverRun, MouseFlightSteersByThePointerAndButtons) {
  set("dynamic", "sight", "8");
  std::string script = "at 500 move 600 240\n" + snap(3000, "steer.png") +
                       "at 3100 key Escape\n";
  ASSERT_EQ(run(script), 0);
  EXPECT_EQ(g_settings.mouseAngleX, 337);  // 600 * 360 / 640
  EXPECT_EQ(g_settings.mouseAngleY, 180);
  EXPECT_GT(lit(pic("steer.png")), 0);
}

// A hand-edited file: its values together neither crash the drawing thread nor keep a
// key from ending the saver, also while the thread is still placing the most stars a
// group holds. With the negative star count the flight does not start and the window
// stays black; with stars it flies on the other values.
TEST_F(SaverRun, HostileSettingsFileIsSurvived) {
  auto hostile = [this](const char* primaryStars) {
    set("nevastra", "TAG", "0");
    set("dynamic", "MainSpeed", "0");
    set("dynamic", "speed", "1,0,0,0");
    const char* primary[][2] = {{"Stars", primaryStars}, {"SpeedBias", "0"},     {"SpeedRandom", "0"},
                                {"SpeedFactor", "0"},    {"Length", "999999999"}, {"MinRadius", "0"},
                                {"MaxRadius", "0"}};
    for (auto& kv : primary) set("Primary", kv[0], kv[1]);
    set("Secondary", "Stars", "2000000000");
    set("Secondary", "Color", "99");
    set("Secondary", "Brightness", "-100");
    set("control", "Scanner", "3");
  };
  hostile("-5");
  ASSERT_EQ(run(snap(5000, "black.png") + "at 6000 key A\nat 30000 expect-exit 0\n"), 0);
  EXPECT_EQ(lit(pic("black.png")), 0);
  for (const auto& e : events()) EXPECT_EQ(e.find("left running"), std::string::npos) << e;

  // Stars to fly, fewer of them than the cut: placing each star reads the clock, so
  // the most a group holds take minutes of the virtual clock before the first frame.
  Fresh fresh;
  hostile("5");
  set("Secondary", "Stars", "300");
  set("dynamic", "sight", "0");
  ASSERT_EQ(run(snap(300, "flying.png") + "at 400 key A\nat 30000 expect-exit 0\n"), 0);
  EXPECT_GT(lit(pic("flying.png")), 0);
  for (const auto& e : events()) EXPECT_EQ(e.find("left running"), std::string::npos) << e;
}

// A group without stars stops the flight before its first frame, whatever the other
// group holds: nothing is drawn, and a key still ends the saver.
TEST_F(SaverRun, AGroupWithoutStarsLeavesTheWindowBlack) {
  set("dynamic", "sight", "0");
  set("Secondary", "Stars", "0");
  set("control", "Scanner", "1");
  ASSERT_EQ(run(snap(1000, "black.png") + "at 1100 key Escape\n"), 0);
  EXPECT_EQ(lit(pic("black.png")), 0);
}

TEST_F(SaverRun, DarkDelayClearsTheScreenAndStopsDrawingButNotTheSaver) {
  set("control", "DarkDelayFlag", "1");
  set("control", "DarkDelay", "60000");
  std::string script = snap(20000, "before.png") + snap(61000, "dark.png") + snap(65000, "still.png") +
                       "at 66000 key Escape\n";
  ASSERT_EQ(run(script), 0);
  EXPECT_GT(lit(pic("before.png")), 0);
  EXPECT_EQ(lit(pic("dark.png")), 0);
  EXPECT_TRUE(taken("still.png"));
  EXPECT_EQ(lit(pic("still.png")), 0);
}

TEST_F(SaverRun, ScannerModesDrawTheirBars) {
  const std::uint32_t red = 0xC80000;
  struct Case {
    int mode;
    int bars;  // red runs on the bar's row
  } cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}, {5, 2}};
  for (const Case& c : cases) {
    Fresh fresh;
    set("Primary", "Stars", "1");
    set("Secondary", "Stars", "1");
    set("control", "Scanner", std::to_string(c.mode));
    // A snapshot may fall between a bar's erasing and its drawing: the most bars of a
    // burst.
    ASSERT_EQ(run(burst(700, "scan") + "at 900 key Escape\n"), 0);
    int most = 0;
    for (int i = 0; i < kBurst; ++i) {
      Picture p = pic("scan" + std::to_string(i) + ".png");
      int runs = 0;
      bool in = false;
      for (int x = 0; x < p.width; ++x) {
        bool r = p.at(x, 409) == red;
        runs += r && !in;
        in = r;
      }
      most = std::max(most, runs);
    }
    EXPECT_EQ(most, c.bars) << "mode " << c.mode;
  }
}

TEST_F(SaverRun, ColourModesColourTheStars) {
  auto grey = [](std::uint32_t c) { return (c >> 16 & 255) == (c >> 8 & 255) && (c >> 8 & 255) == (c & 255); };
  auto yellow = [](std::uint32_t c) { return (c & 255) == 0 && (c >> 16 & 255) == (c >> 8 & 255); };
  auto blueish = [](std::uint32_t c) { return (c & 255) >= (c >> 16 & 255); };
  for (int mode = 0; mode < 8; ++mode) {
    Fresh fresh;
    set("Secondary", "Stars", "1");
    set("Secondary", "MinRadius", "3000");
    set("Primary", "Stars", "300");
    set("Primary", "Length", "400");
    set("dynamic", "sight", "0");
    set("dynamic", "MainSpeed", "40");
    set("Primary", "Color", std::to_string(mode));
    ASSERT_EQ(run(snap(2000, "colour.png") + "at 2100 key Escape\n"), 0);
    Picture p = pic("colour.png");
    int n = 0, greys = 0, yellows = 0, blues = 0, pure_red = 0;
    for (std::uint32_t c : p.rgb) {
      if (!c) continue;
      ++n;
      greys += grey(c);
      yellows += yellow(c);
      blues += blueish(c);
      pure_red += (c & 0xFFFF) == 0;
    }
    SCOPED_TRACE(mode);
    ASSERT_GT(n, 100);
    if (mode == 0) { EXPECT_EQ(greys, n); }
    if (mode == 1) { EXPECT_EQ(yellows, n); }
    if (mode == 2) { EXPECT_EQ(blues, n); }
    if (mode == 3 || mode == 4) { EXPECT_GT(pure_red, 10); }  // the outer segment
    if (mode >= 3) { EXPECT_LT(greys, n); }
  }
}

TEST_F(SaverRun, TheTestRunReadsTheTestFile) {
  auto files = [this] {
    write_win("C:\\SOUNDS\\tone.wav", ToneWave());
    set("nevastra", "TAG", "0", "nevastra~.ini");
    set("control", "PlayWave", "1", "nevastra~.ini");
    set("control", "WaveFile", "C:\\SOUNDS\\tone.wav", "nevastra~.ini");
  };
  files();
  ASSERT_EQ(run("at 500 key Escape\n"), 0);
  EXPECT_FALSE(event_starts("sound play"));
  Fresh fresh;
  files();
  ASSERT_EQ(run("at 500 key Escape\n", {"/s", "**TEST**"}), 0);
  EXPECT_TRUE(event_starts("sound play C:\\SOUNDS\\tone.wav"));
  EXPECT_TRUE(event_starts("sound stop"));
  // The mean frame time always goes into the normal file.
  EXPECT_TRUE(plat::testing::profile_value("nevastra.ini", "nevastra", "AVR").has_value());
  EXPECT_FALSE(plat::testing::profile_value("nevastra~.ini", "nevastra", "AVR").has_value());
}

}  // namespace
