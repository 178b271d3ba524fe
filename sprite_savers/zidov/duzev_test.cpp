// Duzev.eri: the scene's schedule and lift-offs, and whole runs under scripts (the
// scene animates, input ends it, the password prompt and change, the command lines).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "password.h"
#include "scene.h"
#include "testing/core/fixture.h"
#include "testing/programs/runner.h"
#include "testing/programs/snapshot.h"

namespace {

using plat::testing::profile_value;
using plat::testing::run_child;
using plat::testing::set_profile_value;

constexpr const char* kIni = "C:\\WINDOWS\\SYSTEM\\hovrantss.ini";

class DuzevScene : public plat::testing::TempRoot {
 protected:
  void SetUp() override {
    TempRoot::SetUp();
    zidov::SetIdentity();
    sprite::G = sprite::ShellValues{};
  }
};

// The first step (tick 0) counts as a multiple of every period; within a 45-tick cycle
// the galaxy turns 6 times, the stars are drawn twice, the shuttles flip 7 times and
// the moon changes once.
TEST_F(DuzevScene, ScheduleOfOneCycle) {
  zidov::ZidovForm f;
  f.SetUpScene();
  EXPECT_EQ(f.ImageGalaxy.Width(), 170 * 15);
  EXPECT_EQ(f.ImageGalaxy.Left(), forms::ScreenWidth() - static_cast<int>(170 * 15 * 1.1));
  EXPECT_EQ(sprite::G.NumFish, 4);
  f.StepScene();
  EXPECT_EQ(f.GalaxyCell, 1);
  EXPECT_EQ(f.MoonCell, 1);
  EXPECT_EQ(f.ShuttleCell, 1);
  EXPECT_TRUE(std::any_of(f.StarX.begin() + 1, f.StarX.end(), [](int x) { return x != 0; }));
  int galaxy = 0, moon = 0, shuttle = 0, stars = 0;
  for (int t = 1; t <= 45; ++t) {
    int g = f.GalaxyCell, m = f.MoonCell, s = f.ShuttleCell, star = f.StarX[1];
    f.TimerTick();
    EXPECT_EQ(f.Tick, t);
    galaxy += f.GalaxyCell != g;
    moon += f.MoonCell != m;
    shuttle += f.ShuttleCell != s;
    stars += f.StarX[1] != star;
  }
  EXPECT_EQ(galaxy, 6);
  EXPECT_EQ(moon, 1);
  EXPECT_EQ(shuttle, 7);
  EXPECT_LE(stars, 2);
  f.TimerTick();
  EXPECT_EQ(f.Tick, 1);
}

// Shuttle 1 lifts off at 15-20 % and 80-85 % of the width, shuttle 2 at 45-50 %; a
// shuttle that has risen out of view waits below the screen again.
TEST_F(DuzevScene, ShuttlesLiftOffAsTheWalkerPasses) {
  zidov::ZidovForm f;
  f.SetUpScene();
  const double W = forms::ScreenWidth();
  struct { double at; int dy1, dy2; } cases[] = {{0.10, 0, 0}, {0.17, -80, 0}, {0.47, 0, -80}, {0.82, -80, 0}};
  for (auto c : cases) {
    f.SpriteDY[1] = f.SpriteDY[2] = 0;
    f.SpriteY[1] = f.SpriteY[2] = forms::ScreenHeight();
    f.SpriteX[0] = static_cast<int>(W * c.at);
    f.StepScene();
    EXPECT_EQ(f.SpriteDY[1], c.dy1) << c.at;
    EXPECT_EQ(f.SpriteDY[2], c.dy2) << c.at;
  }
  f.SpriteX[0] = static_cast<int>(W * 0.17);
  f.SpriteY[1] = -f.imgRedTop[1].Height() + 80;
  f.SpriteDY[1] = -80;
  f.StepScene();
  EXPECT_EQ(f.SpriteDY[1], 0);
  EXPECT_EQ(f.SpriteY[1], forms::ScreenHeight());
}

// The start pins the cursor's display count at -1 and hides it (-2); the end shows it
// again (0), whatever the count was before.
TEST_F(DuzevScene, CursorCountIsPinnedThenRestored) {
  for (int i = 0; i < 3; ++i) ShowCursor(TRUE);
  zidov::ZidovForm f;
  f.Load();
  EXPECT_TRUE(f.Loaded());
  EXPECT_EQ(ShowCursor(FALSE), -3);
  ShowCursor(TRUE);
  sprite::RestoreSystemState();
  EXPECT_EQ(ShowCursor(FALSE), -1);
  forms::Unload(f);
}

class DuzevRun : public plat::testing::TempRoot {};

bool differ(const std::string& a, const std::string& b) {
  auto pa = plat::testing::read_png(a), pb = plat::testing::read_png(b);
  return !pa.rgb.empty() && pa.rgb.size() == pb.rgb.size() && pa.rgb != pb.rgb;
}

int count(const std::vector<std::string>& lines, const std::string& part) {
  return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                        [&](const std::string& l) { return l.find(part) != std::string::npos; }));
}

TEST_F(DuzevRun, SceneAnimatesAndAKeyEndsIt) {
  std::string a = (root() / "a.png").string(), b = (root() / "b.png").string();
  auto r = run_child("Duzev.eri", {"/s"},
                     "at 600 snap " + a + "\nat 1600 snap " + b + "\nat 2000 key Space\nat 2500 expect-exit 0\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  EXPECT_TRUE(differ(a, b));
  auto ev = events();
  EXPECT_EQ(count(ev, "spi screensaverrunning 1"), 1);
  EXPECT_EQ(count(ev, "spi screensaverrunning 0"), 1);
}

// With protection on, input asks for the password: a wrong one shows the notice and
// the scene goes on; the right one, in any case, ends the saver.
TEST_F(DuzevRun, WrongPasswordResumesRightOneEnds) {
  set_profile_value(kIni, "Zidov", "PWProtected", "True");
  set_profile_value(kIni, "Zidov", "Password", sprite::StoredFormOf("secret"));
  std::string a = (root() / "a.png").string(), b = (root() / "b.png").string(),
              p = (root() / "prompt.png").string();
  auto r = run_child("Duzev.eri", {"/s"},
                     "at 1000 key Space\nat 1100 snap " + p + "\nat 1200 dlg set 101 wrong\nat 1300 dlg click 1\n"
                     "at 1500 dlg click 1\nat 2000 snap " + a + "\nat 3000 snap " + b + "\n"
                     "at 3500 key Space\nat 3700 dlg set 101 SeCrEt\nat 3800 dlg click 1\nat 4500 expect-exit 0\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  EXPECT_TRUE(differ(a, b));  // resumed
  EXPECT_EQ(count(events(), "spi screensaverrunning 0"), 1);  // ended once
}

// A prompt left alone closes after 30 s and the saver goes on.
TEST_F(DuzevRun, PromptTimesOutAndResumes) {
  set_profile_value(kIni, "Zidov", "PWProtected", "True");
  set_profile_value(kIni, "Zidov", "Password", "");
  auto r = run_child("Duzev.eri", {"/s"},
                     "at 500 key Space\nat 32000 key Space\nat 32200 dlg click 1\nat 33000 expect-exit 0\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;  // the empty password accepts the empty entry
}

TEST_F(DuzevRun, OldPlainPasswordIsAcceptedOnceAndReplacedByADigest) {
  set_profile_value(kIni, "Zidov", "PWProtected", "True");
  set_profile_value(kIni, "Zidov", "Password", "Hello");
  auto r = run_child("Duzev.eri", {"/s"},
                     "at 500 key Space\nat 600 dlg set 101 hELLO\nat 700 dlg click 1\nat 1500 expect-exit 0\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  auto stored = profile_value(kIni, "Zidov", "Password");
  ASSERT_TRUE(stored.has_value());
  EXPECT_TRUE(sprite::IsDigestForm(*stored));
  EXPECT_TRUE(sprite::PasswordMatches("hello", *stored, nullptr));
}

// Moves of 2 pixels or less never end the saver, also onto a sprite (places are
// compared on the form); a move of 3 pixels does. The moon lies from pixel (114, 62).
TEST_F(DuzevRun, SmallMovesAndMovesOntoSpritesDoNotEnd) {
  auto r = run_child("Duzev.eri", {"/s"},
                     "at 500 move 112 100\nat 600 move 113 100\nat 700 move 115 100\nat 800 move 117 101\n"
                     "at 1500 expect-exit 0\n");
  EXPECT_EQ(r.exit_code, 99) << r.output;  // still running
  r = run_child("Duzev.eri", {"/s"}, "at 500 move 112 100\nat 600 move 115 100\nat 1500 expect-exit 0\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
}

TEST_F(DuzevRun, PreviewAndSecondInstanceEndAtOnce) {
  auto r = run_child("Duzev.eri", {"/p", "1234"}, "at 500 expect-exit 0\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  EXPECT_EQ(count(events(), "spi screensaverrunning"), 0);
  // The first copy runs until the test ends it: on the virtual clock a scripted end
  // could come before the test has looked, however late it is scripted.
  plat::testing::Child first("Duzev.eri", {"/s"});
  // Real time: the first copy's windows are seen once it has made them.
  for (int i = 0; i < 100 && !FindWindow("FormsRunTimeApp", "Duzev"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(first.running());
  ASSERT_TRUE(FindWindow("FormsRunTimeApp", "Duzev"));
  r = run_child("Duzev.eri", {"/s"}, "at 500 expect-exit 0\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  first.kill();
}

// "/c" shows the settings: EXIT writes the check box, Cancel nothing.
TEST_F(DuzevRun, SettingsWriteProtectionOnExitOnly) {
  auto r = run_child("Duzev.eri", {"/c:1234"}, "at 500 dlg check 301 1\nat 600 dlg click 2\nat 1500 expect-exit 0\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  EXPECT_FALSE(profile_value(kIni, "Zidov", "PWProtected").has_value());
  std::string shot = (root() / "setup.png").string();
  r = run_child("Duzev.eri", {"/cx"},
                "at 500 dlg check 301 1\nat 600 snap " + shot + "\nat 700 dlg click 1\nat 1500 expect-exit 0\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  EXPECT_EQ(profile_value(kIni, "Zidov", "PWProtected"), "True");
  r = run_child("Duzev.eri", {"/c"}, "at 500 dlg click 1\nat 1500 expect-exit 0\n");
  EXPECT_EQ(profile_value(kIni, "Zidov", "PWProtected"), "True");  // untouched box: as it was
}

// "/a": with no password the old box is disabled; equal New and Retype entries store
// the digest; a wrong old password keeps the form open and stores nothing.
TEST_F(DuzevRun, PasswordChange) {
  auto r = run_child("Duzev.eri", {"/a", "77"},
                     "at 500 dlg set 202 abc\nat 600 dlg set 203 ABC\nat 700 dlg click 1\nat 1500 expect-exit 0\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  auto stored = profile_value(kIni, "Zidov", "Password");
  ASSERT_TRUE(stored.has_value());
  EXPECT_TRUE(sprite::PasswordMatches("Abc", *stored, nullptr));
  r = run_child("Duzev.eri", {"/a"},
                "at 500 dlg set 201 nope\nat 600 dlg set 202 x\nat 700 dlg set 203 x\nat 800 dlg click 1\n"
                "at 900 key Return\nat 2000 expect-exit 0\n");
  EXPECT_EQ(r.exit_code, 99) << r.output;
  EXPECT_EQ(profile_value(kIni, "Zidov", "Password"), stored);
  // The right old password, then an empty new one: protection by password is off.
  r = run_child("Duzev.eri", {"/a"}, "at 500 dlg set 201 abc\nat 600 dlg click 1\nat 2000 expect-exit 0\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  EXPECT_EQ(profile_value(kIni, "Zidov", "Password"), "");
}

// On a screen 2560 pixels wide the places no longer fit in 16 bits: the galaxy still
// stands at the right, 1.1 of its width from the edge, its centre yellow.
TEST_F(DuzevRun, WideScreensKeepTheirPlaces) {
  std::string shot = (root() / "wide.png").string();
  ::setenv("SAVERS_SCREEN", "2560x1440x32", 1);
  auto r = run_child("Duzev.eri", {"/s"}, "at 500 snap " + shot + "\nat 600 key Space\nat 1500 expect-exit 0\n");
  ::unsetenv("SAVERS_SCREEN");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  auto p = plat::testing::read_png(shot);
  ASSERT_EQ(p.width, 2560);
  int left = 2560 - static_cast<int>(170 * 1.1), top = static_cast<int>(1440 * 0.18);
  EXPECT_EQ(p.at(left + 85, top + 85), 0xF0E020u);
}

// Outside the Windows 95 family the saver owns Alt+Tab and Alt+Esc instead of telling
// the system that a saver runs.
TEST_F(DuzevRun, HotKeysOutsideTheWindows95Family) {
  ::setenv("SAVERS_WINVER", "nt", 1);
  auto r = run_child("Duzev.eri", {"/s"}, "at 500 key Space\nat 1500 expect-exit 0\n");
  ::unsetenv("SAVERS_WINVER");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  auto ev = events();
  EXPECT_EQ(count(ev, "hotkey register 40969 mods 1 vk 9"), 1);
  EXPECT_EQ(count(ev, "hotkey register 40987 mods 1 vk 27"), 1);
  EXPECT_EQ(count(ev, "spi screensaverrunning 1"), 0);
}

}  // namespace
