// scorvik.scr: the command line, the fall and the flame cycle, and its runs under
// scripts on both screen kinds with the input that ends them.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "saver.h"
#include "testing/core/fixture.h"
#include "testing/programs/runner.h"
#include "testing/programs/snapshot.h"

namespace scorvik {
namespace {

using plat::testing::read_png;
using plat::testing::run_child;

TEST(ScorvikCommand, SaverFirstThenSettingsAnywhereInAnyCase) {
  struct { const char* line; Action want; } cases[] = {
      {"/s", Action::Run}, {"/S", Action::Run}, {"x /c /s", Action::Run}, {"/c", Action::Settings},
      {"/C:1234", Action::Settings}, {"/p 77", Action::Nothing}, {"", Action::Nothing}, {"s", Action::Nothing},
  };
  for (auto c : cases) EXPECT_EQ(ActionOf(c.line), c.want) << c.line;
}

TEST(ScorvikFall, FallsAboveTheFlamesAndRestartsOnTheirLine) {
  int asked = 0;
  auto rnd = [&] { return ++asked, 0.5f; };
  int left = 700, top = 100;
  FallStep(101, 12000, rnd, left, top);  // flames one twip below: falls
  EXPECT_EQ(top, 100 + kFall);
  EXPECT_EQ(left, 700);
  EXPECT_EQ(asked, 0);
  top = 101;  // exactly on the flames' top line: starts again in this tick
  FallStep(101, 12000, rnd, left, top);
  EXPECT_EQ(top, -30);
  EXPECT_EQ(left, 6000 - 510 + 510);
  EXPECT_EQ(asked, 1);
  // The place is a floor: 0.1 × 1000 - 510 = -410.
  FallStep(101, 1000, [] { return 0.1f; }, left, top = 5000);
  EXPECT_EQ(left, static_cast<int>(forms::Int(0.1f * 1000.0 - 510)) + 510);
}

class ScorvikForm : public plat::testing::TempRoot {};

TEST_F(ScorvikForm, OneFlameAtATimeInTheOrderBCA) {
  Form1 f;
  auto shown = [&] {
    std::string s;
    if (f.Image2[0]->Visible() && f.Image2[1]->Visible()) s += 'A';
    if (f.Image3[0]->Visible() && f.Image3[1]->Visible()) s += 'B';
    if (f.Image4[0]->Visible() && f.Image4[1]->Visible()) s += 'C';
    return s;
  };
  EXPECT_EQ(shown(), "ABC");  // all visible as the form opens
  f.Tick();
  EXPECT_EQ(shown(), "BC");
  std::string order;
  for (int i = 0; i < 6; ++i) {
    f.Tick();
    order += shown();
  }
  EXPECT_EQ(order, "CABCAB");
}

class ScorvikRun : public plat::testing::TempRoot {
 protected:
  std::string snap(const char* name) const { return (root() / name).string(); }
  // Pixels of flame colour (strong red, little blue) in a band of rows.
  static long flame(const plat::testing::Picture& p, int y0, int y1) {
    long n = 0;
    for (int y = std::max(0, y0); y < std::min(p.height, y1); ++y)
      for (int x = 0; x < p.width; ++x) {
        std::uint32_t c = p.at(x, y);
        n += (c >> 16) > 0xC0 && (c & 0xFF) < 0x80;
      }
    return n;
  }
  static long blue_screens(const plat::testing::Picture& p) {
    return std::count(p.rgb.begin(), p.rgb.end(), 0x2040C0u);
  }
};

TEST_F(ScorvikRun, PicturesFallAndFlamesBurnOnBothScreens) {
  for (const char* screen : {"640x480x32", "640x480x8"}) {
    SCOPED_TRACE(screen);
    setenv("SAVERS_SCREEN", screen, 1);
    std::string a = snap("a.png"), b = snap("b.png");
    auto r = run_child("scorvik.scr", {"/s"},
                       "at 300 snap " + a + "\nat 1300 snap " + b + "\nat 1400 key a\nat 1800 expect-exit 0\n");
    unsetenv("SAVERS_SCREEN");
    EXPECT_EQ(r.exit_code, 0) << r.output;
    auto pa = read_png(a), pb = read_png(b);
    ASSERT_EQ(pa.width, 640);
    ASSERT_EQ(pb.width, 640);
    // Flames along the bottom 41 rows, none in the top half.
    EXPECT_GT(flame(pa, 440, 480), 640 * 10);
    EXPECT_EQ(flame(pa, 0, 240), 0);
    EXPECT_NE(pa.rgb, pb.rgb);
    if (std::string(screen).back() == '2') {
      EXPECT_GT(blue_screens(pa), 0);
      EXPECT_GT(blue_screens(pb), 0);
    }
  }
}

TEST_F(ScorvikRun, CharacterKeysAndTheSixthMoveEndIt) {
  struct { std::string script; int exit; } cases[] = {
      {"at 300 key a\n", 0},
      {"at 300 key Space\n", 0},
      {"at 300 key F3\nat 350 key Shift\n", 99},  // no character
      {"at 300 click left 100 100\nat 350 click right 50 50\n", 99},
      {"at 300 move 10 10\nat 310 move 11 10\nat 320 move 12 10\nat 330 move 13 10\nat 340 move 14 10\n", 99},
      {"at 300 move 10 10\nat 310 move 11 10\nat 320 move 12 10\nat 330 move 13 10\nat 340 move 14 10\n"
       "at 350 move 15 10\n",
       0},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.script);
    auto r = run_child("scorvik.scr", {"/s"}, c.script + "at 900 expect-exit 0\n");
    EXPECT_EQ(r.exit_code, c.exit) << r.output;
  }
}

TEST_F(ScorvikRun, SettingsBoxPreviewAndSecondCopy) {
  auto r = run_child("scorvik.scr", {"/c"}, "at 300 dlg click 1\nat 600 expect-exit 0\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  auto ev = events();
  EXPECT_TRUE(std::any_of(ev.begin(), ev.end(), [](const std::string& l) {
    return l.rfind("messagebox ", 0) == 0 && l.find(kNoSettings) != std::string::npos;
  }));
  for (auto args : {std::vector<std::string>{"/p", "1234"}, std::vector<std::string>{}}) {
    r = run_child("scorvik.scr", args, "at 300 expect-exit 0\n");
    EXPECT_EQ(r.exit_code, 0) << r.output;
  }
  // The first copy runs until the test ends it: on the virtual clock a scripted end
  // could come before the test has looked, however late it is scripted.
  plat::testing::Child first("scorvik.scr", {"/s"});
  for (int i = 0; i < 100 && !FindWindow("FormsRunTimeApp", "scorvik"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(first.running());
  r = run_child("scorvik.scr", {"/s"}, "at 300 expect-exit 0\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  first.kill();
}

}  // namespace
}  // namespace scorvik
