// delvanor.scr's picture window: the command line, the walk over the ten pictures, the
// mouse rule, the cursor count, and runs under scripts on both screen kinds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>

#include "saver.h"
#include "settings.h"
#include "test_pictures.h"
#include "testing/core/fixture.h"
#include "testing/programs/runner.h"
#include "testing/programs/snapshot.h"

namespace delvanor {
namespace {

using plat::testing::read_png;
using plat::testing::run_child;

TEST(DelvanorCommand, SaverFirstThenSettings) {
  struct { const char* line; Action want; } cases[] = {
      {"/s", Action::Run}, {"/S", Action::Run}, {"/c /s", Action::Run}, {"/c:1234", Action::Settings},
      {"/C", Action::Settings}, {"/p 12", Action::Nothing}, {"/a 12", Action::Nothing}, {"", Action::Nothing},
  };
  for (auto c : cases) EXPECT_EQ(ActionOf(c.line), c.want) << c.line;
}

// The shown paths over `ticks` ticks, "-" for a tick that shows nothing new.
std::string walk(const std::map<int, std::string>& paths, int ticks, int* reads = nullptr) {
  std::int16_t counter = 0;
  std::string out;
  for (int t = 0; t < ticks; ++t) {
    std::string p = NextPicture(counter, [&](int k) {
      if (reads) ++*reads;
      auto it = paths.find(k);
      return it == paths.end() ? std::string() : it->second;
    });
    out += (p.empty() ? "-" : p) + " ";
  }
  return out;
}

TEST(DelvanorWalk, NextPictureWithAPathThenOneTickOfRest) {
  EXPECT_EQ(walk({{3, "3"}, {7, "7"}}, 7), "3 7 - 3 7 - 3 ");
  EXPECT_EQ(walk({}, 3), "- - - ");
  EXPECT_EQ(walk({{10, "10"}}, 4), "10 - 10 - ");
  EXPECT_EQ(walk({{1, "a"}, {2, "b"}}, 4), "a b - a ");
  std::map<int, std::string> all;
  for (int k = 1; k <= 10; ++k) all[k] = std::to_string(k);
  EXPECT_EQ(walk(all, 12), "1 2 3 4 5 6 7 8 9 10 - 1 ");
  // Every tick reads the paths it passes afresh: 1..3, then 4..7, then 8..10.
  int reads = 0;
  walk({{3, "3"}, {7, "7"}}, 3, &reads);
  EXPECT_EQ(reads, 10);
}

TEST(DelvanorMouse, MovesOfMoreThanThreeEndOnceBothStoredValuesAreAboveZero) {
  struct { std::int16_t x0, y0; int x, y; bool ends; } cases[] = {
      {0, 0, 500, 400, false},    // first move: only recorded
      {100, 100, 103, 97, false}, // 3 pixels either way
      {100, 100, 104, 100, true}, {100, 100, 100, 96, true},
      {0, 100, 300, 300, false},  // one stored value is 0
      {100, 0, 300, 300, false},
  };
  for (auto c : cases) {
    std::int16_t last[2] = {c.x0, c.y0};
    EXPECT_EQ(MouseEnds(last, c.x, c.y), c.ends) << c.x0 << "," << c.y0 << " -> " << c.x << "," << c.y;
    EXPECT_EQ(last[0], c.x);
    EXPECT_EQ(last[1], c.y);
  }
}

TEST(DelvanorSettings, SpeedFallsBackToFiveSecondsUnlessAPositiveNumber) {
  struct { const char* text; int want; } cases[] = {
      {"", 5000}, {"abc", 5000}, {"0", 5000}, {"-20", 5000}, {"12x", 5000}, {"99999999999", 5000},
      {"1", 1}, {"1200", 1200}, {" 800 ", 800},
  };
  for (auto c : cases) EXPECT_EQ(ParseSpeed(c.text), c.want) << c.text;
}

class DelvanorCursor : public plat::testing::TempRoot {};

TEST_F(DelvanorCursor, HiddenThenRestoredToTheCountBefore) {
  for (int start : {2, 0, -3}) {
    SCOPED_TRACE(start);
    int now = ShowCursor(TRUE) - 1;  // the count as found, then moved to `start`
    while (now < start) now = ShowCursor(TRUE);
    while (now > start) now = ShowCursor(FALSE);
    HideCursorLoop();
    EXPECT_LT(ShowCursor(TRUE), 1);  // still hidden after one show
    ShowCursor(FALSE);
    ShowCursorLoop();
    EXPECT_EQ(ShowCursor(FALSE) + 1, start);
    ShowCursor(TRUE);
  }
}

class DelvanorRun : public plat::testing::TempRoot {
 protected:
  void SetUp() override {
    TempRoot::SetUp();
    setenv("SAVERS_SCREEN", "640x480x32", 1);
  }
  void TearDown() override {
    unsetenv("SAVERS_SCREEN");
    TempRoot::TearDown();
  }
  std::string snap(const std::string& name) const { return (root() / name).string(); }
  // Stores picture k as a solid picture file written into the root.
  void picture(int k, int w, int h, std::uint32_t rgb) {
    std::string win = "C:\\Pics\\p" + std::to_string(k) + ".bmp";
    write_win(win, testing::SolidBmp(w, h, rgb));
    WritePicturePath(k, win);
  }
  // The box of pixels of one colour in the snapshot (empty when there are none).
  static RECT box(const plat::testing::Picture& p, std::uint32_t rgb) {
    RECT r{p.width, p.height, 0, 0};
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x)
        if (p.at(x, y) == rgb)
          r.left = std::min<LONG>(r.left, x), r.top = std::min<LONG>(r.top, y),
          r.right = std::max<LONG>(r.right, x + 1), r.bottom = std::max<LONG>(r.bottom, y + 1);
    return r;
  }
  static bool black(const plat::testing::Picture& p) {
    return p.width > 0 && std::all_of(p.rgb.begin(), p.rgb.end(), [](std::uint32_t c) { return c == 0; });
  }
};

TEST_F(DelvanorRun, PicturesThreeAndSevenAlternateCentredWithARest) {
  for (const char* screen : {"640x480x32", "640x480x8"}) {
    SCOPED_TRACE(screen);
    setenv("SAVERS_SCREEN", screen, 1);
    picture(3, 40, 30, 0xFF0000);
    picture(7, 101, 51, 0x0000FF);
    forms::SaveSetting(kApp, kSpeedSection, kSpeedKey, "1000");
    std::string script;
    for (int i = 0; i < 6; ++i)
      script += "at " + std::to_string(500 + 1000 * i) + " snap " + snap("s" + std::to_string(i) + ".png") + "\n";
    auto r = run_child("delvanor.scr", {"/s"}, script + "at 5600 key a\nat 6000 expect-exit 0\n");
    ASSERT_EQ(r.exit_code, 0) << r.output;
    const RECT red{300, 225, 340, 255}, blue{320 - 50, 240 - 25, 320 - 50 + 101, 240 - 25 + 51};
    auto s = [&](int i) { return read_png(snap("s" + std::to_string(i) + ".png")); };
    EXPECT_TRUE(black(s(0)));  // picture 1 has no path
    const RECT want[] = {{}, red, blue, blue, red, blue};  // the rest after 7 keeps 7
    const std::uint32_t colour[] = {0, 0xFF0000, 0x0000FF, 0x0000FF, 0xFF0000, 0x0000FF};
    for (int i = 1; i < 6; ++i) {
      SCOPED_TRACE(i);
      auto p = s(i);
      EXPECT_TRUE(EqualRect(&want[i], &static_cast<const RECT&>(box(p, colour[i]))));
      EXPECT_EQ(std::count(p.rgb.begin(), p.rgb.end(), 0u),
                static_cast<long>(p.rgb.size()) - (want[i].right - want[i].left) * (want[i].bottom - want[i].top));
    }
  }
}

// A FIFO among them is never waited on: the run goes on and takes its key.
TEST_F(DelvanorRun, MissingCorruptAndFifoPicturesAreSkippedQuietly) {
  picture(1, 20, 20, 0x00FF00);
  WritePicturePath(2, "C:\\Pics\\gone.bmp");
  write_win("C:\\Pics\\bad.bmp", "BM not a picture");
  WritePicturePath(3, "C:\\Pics\\bad.bmp");
  plat::testing::make_win_fifo("C:\\Pics\\fifo.bmp");
  WritePicturePath(4, "C:\\Pics\\fifo.bmp");
  forms::SaveSetting(kApp, kSpeedSection, kSpeedKey, "fast");  // not a number: 5000 ms
  std::string a = snap("a.png"), b = snap("b.png");
  auto r = run_child("delvanor.scr", {"/s"},
                     "at 300 snap " + a + "\nat 16000 snap " + b + "\nat 16100 key a\nat 16500 expect-exit 0\n");
  ASSERT_EQ(r.exit_code, 0) << r.output;
  for (const auto& f : {a, b}) {
    RECT g = box(read_png(f), 0x00FF00), want{310, 230, 330, 250};
    EXPECT_TRUE(EqualRect(&g, &want)) << f;
  }
  auto ev = events();
  EXPECT_FALSE(std::any_of(ev.begin(), ev.end(), [](const std::string& l) { return l.rfind("messagebox", 0) == 0; }));
}

TEST_F(DelvanorRun, InputThatEndsItAndInputThatDoesNot) {
  picture(1, 40, 40, 0xFF0000);  // at 300..340, 220..260
  struct { const char* script; int exit; } cases[] = {
      {"at 300 key a\n", 0},
      {"at 300 click left 5 5\n", 0},
      {"at 300 click left 320 240\n", 99},  // on the picture box: no input of its own
      {"at 300 move 500 400\n", 99},       // the first move only records
      {"at 300 move 100 100\nat 400 move 103 97\nat 500 move 100 100\n", 99},
      {"at 300 move 100 100\nat 400 move 104 100\n", 0},
  };
  for (auto c : cases) {
    SCOPED_TRACE(c.script);
    auto r = run_child("delvanor.scr", {"/s"}, std::string(c.script) + "at 1500 expect-exit 0\n");
    EXPECT_EQ(r.exit_code, c.exit) << r.output;
  }
  for (const char* arg : {"/p", "/a"}) {
    auto r = run_child("delvanor.scr", {arg, "1234"}, "at 300 expect-exit 0\n");
    EXPECT_EQ(r.exit_code, 0) << arg << r.output;
  }
}

}  // namespace
}  // namespace delvanor
