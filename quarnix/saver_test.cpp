#include "saver.h"

#include <gtest/gtest.h>

#include <cstring>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "display_mode.h"
#include "overlays.h"
#include "module_table.h"
#include "picture_test_files.h"
#include "qzr.h"
#include "schemes.h"
#include "testing/core/fixture.h"
#include "testing/programs/runner.h"
#include "testing/programs/snapshot.h"
#include "threads.h"

namespace quarnix {
namespace {

TEST(CommandWords, ThreeBoundedWordsWithQuotedPaths) {
  struct Case {
    const char* line;
    const char* w0;
    const char* w1;
    const char* w2;
  } cases[] = {
      {"quarnix.scr /S C:\\a.qzr", "quarnix.scr", "/S", "C:\\a.qzr"},
      {"  quarnix.scr   /s  ", "quarnix.scr", "/s", ""},
      {"quarnix.scr /S \"C:\\My Schemes\\my scheme.qzr\" extra", "quarnix.scr", "/S", "C:\\My Schemes\\my scheme.qzr"},
      {"", "", "", ""},
  };
  for (const Case& c : cases) {
    CommandWords w = SplitCommandWords(c.line);
    EXPECT_EQ(w.word[0], c.w0) << c.line;
    EXPECT_EQ(w.word[1], c.w1) << c.line;
    EXPECT_EQ(w.word[2], c.w2) << c.line;
  }
  std::string longer = "x.scr /S C:\\" + std::string(300, 'a') + ".qzr";
  EXPECT_EQ(SplitCommandWords(longer.c_str()).word[2], "");
  std::string edge = "x.scr /S " + std::string(259, 'b');
  EXPECT_EQ(SplitCommandWords(edge.c_str()).word[2].size(), 259u);
}

TEST(MouseCounter, CountsMovesInTwoSecondWindows) {
  // During the first eight seconds the 20th counted move of a window ends the run.
  MouseCounter m{0, 0, 0};
  for (int i = 1; i <= 19; ++i) EXPECT_FALSE(m.move(100 + i)) << i;
  EXPECT_TRUE(m.move(200));
  // A move 2000 ms after the window's start opens a new window and is not counted.
  MouseCounter n{0, 0, 0};
  for (int i = 1; i <= 10; ++i) EXPECT_FALSE(n.move(1000 + i));
  EXPECT_FALSE(n.move(2000));
  EXPECT_EQ(n.count, 0u);
  // From 8000 ms on the 6th ends it.
  MouseCounter late{0, 9000, 0};
  for (int i = 1; i <= 5; ++i) EXPECT_FALSE(late.move(9000 + i)) << i;
  EXPECT_TRUE(late.move(9010));
}

TEST(SaverKeys, FunctionKeysBeepArrowsAndDigitsDoNotOthersEnd) {
  struct Case {
    WPARAM vk;
    bool handled, beep;
  } cases[] = {
      {VK_LEFT, true, false}, {VK_RIGHT, true, false}, {VK_UP, true, false}, {VK_DOWN, true, false},
      {'0', true, false},     {'7', true, false},      {VK_F1, true, true},  {VK_F2, true, true},
      {VK_F4, true, true},    {VK_F8, true, true},     {VK_F9, true, true},  {'A', false, false},
      {VK_ESCAPE, false, false}, {VK_SPACE, false, false},
  };
  for (const Case& c : cases) {
    KeyResult k = HandleSaverKey(c.vk);
    EXPECT_EQ(k.handled, c.handled) << c.vk;
    EXPECT_EQ(k.beep, c.beep) << c.vk;
  }
  for (WPARAM f : {VK_F5, VK_F6, VK_F7}) {
    EXPECT_TRUE(HandleSaverKey(f).beep);
    HandleSaverKey(f);  // toggled back
  }
  EXPECT_FALSE(g_drawing_suspended.load());
  EXPECT_FALSE(g_palette_suspended.load());
  HandleSaverKey(VK_F9);  // ignore mouse back off
}

class QuarnixRunTest : public plat::testing::TempRoot {
 protected:
  void screen(const char* s) {
    ::setenv("SAVERS_SCREEN", s, 1);
    screen_set_ = true;
  }
  void SetUp() override {}
  void start() {
    TempRoot::SetUp();
    ResetOverlays();
    HKEY h;
    RegCreateKeyEx(HKEY_CURRENT_USER, root_key().c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr);
    RegSetValueEx(h, "Active", 0, REG_SZ, reinterpret_cast<const BYTE*>("[D] Polygon"), 12);
    RegCloseKey(h);
  }
  void TearDown() override {
    TempRoot::TearDown();
    if (screen_set_) ::unsetenv("SAVERS_SCREEN");
  }
  static std::string root_key() { return std::string("Control Panel\\") + kSection; }
  int run(const std::string& script, std::vector<std::string> args = {"/s"}) {
    return plat::testing::run_in_process(WinMain, args, script, "quarnix.scr");
  }
  std::string shot(const char* name) { return (root() / name).string(); }
  int count_events(const std::string& prefix) {
    int n = 0;
    for (auto& e : events()) n += e.rfind(prefix, 0) == 0;
    return n;
  }
  int left_running() {
    int n = 0;
    for (auto& e : events()) n += e.find("left running") != std::string::npos;
    return n;
  }
  static int lit(const plat::testing::Picture& p) {
    return static_cast<int>(std::count_if(p.rgb.begin(), p.rgb.end(), [](std::uint32_t c) { return c != 0; }));
  }
  bool screen_set_ = false;
};

TEST_F(QuarnixRunTest, PaletteScreenAnimatesWithoutDrawingAndPolygonsDraw) {
  screen("320x240x8");
  start();
  int code = run(
      "at 1500 key F6\n"  // drawing paused: only the palette moves
      "at 1800 snap " + shot("a.png") + "\n"
      "at 2600 snap " + shot("b.png") + "\n"
      "at 2700 key F6\n"
      "at 4000 snap " + shot("c.png") + "\n"
      "at 4100 key F7\n"
      "at 4200 key F8\n"
      "at 4300 key F7\n"
      "at 4400 key F2\n"
      "at 4500 key Left\n"
      "at 4600 key Escape\n"
      "at 600000 expect-exit 0\n");
  EXPECT_EQ(code, 0);
  auto a = plat::testing::read_png(shot("a.png")), b = plat::testing::read_png(shot("b.png")),
       c = plat::testing::read_png(shot("c.png"));
  ASSERT_EQ(a.width, 320);
  EXPECT_GT(lit(a), 1000);
  EXPECT_NE(a.rgb, b.rgb);  // recoloured by the palette alone
  EXPECT_GT(lit(c), lit(a) / 2);
  EXPECT_EQ(count_events("beep"), 6);
  EXPECT_EQ(left_running(), 0);  // every thread ended when asked
  EXPECT_FALSE(g_running.load());
  EXPECT_STREQ(g_scheme_name, "[D] Polygon");
  EXPECT_TRUE(SettingKeyExists(SchemeKey("[D] Star").c_str()));
  EXPECT_EQ(plat::testing::registry_dword(HKEY_CURRENT_USER, "Software\\Quarnix", "Current Version"), 196614u);
}

// A module's default scheme enables that module alone; it draws on both screen kinds.
TEST_F(QuarnixRunTest, SingleModuleSchemesDrawOnBothScreenKinds) {
  for (const char* scheme : {"[D] Cyclic", "[D] Star", "[D] Vortex", "[D] Plasma", "[D] Pattern", "[T] Effect",
                             "[D] Bezier", "[D] Sphere", "[D] Stain"}) {
    for (const char* kind : {"320x240x8", "320x240x32"}) {
      SCOPED_TRACE(std::string(scheme) + " " + kind);
      screen(kind);
      start();
      if (std::string(scheme) == "[T] Effect") {
        // No first-run scheme holds the Effect module: one with spheres on every step.
        HKEY e;
        RegCreateKeyEx(HKEY_CURRENT_USER, SchemeKey(scheme, "Modules\\Effect").c_str(), 0, nullptr, 0,
                       KEY_ALL_ACCESS, nullptr, &e, nullptr);
        const std::int32_t type = 21, interval = 0;
        RegSetValueEx(e, "Control0", 0, REG_BINARY, reinterpret_cast<const BYTE*>(&type), 4);
        RegSetValueEx(e, "Control3", 0, REG_BINARY, reinterpret_cast<const BYTE*>(&interval), 4);
        RegCloseKey(e);
      }
      HKEY h;
      RegCreateKeyEx(HKEY_CURRENT_USER, root_key().c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr);
      RegSetValueEx(h, "Active", 0, REG_SZ, reinterpret_cast<const BYTE*>(scheme),
                    static_cast<DWORD>(std::strlen(scheme) + 1));
      RegCloseKey(h);
      // The plasma cloud reaches the screen only once per Update Interval (5 s) and a
      // held picture may lie between two: the brightest of several snapshots counts.
      const int looks[] = {2500, 5000, 9000, 15000};
      std::string script;
      for (int t : looks) script += "at " + std::to_string(t) + " snap " + shot((std::to_string(t) + ".png").c_str()) + "\n";
      EXPECT_EQ(run(script + "at 15100 key Escape\nat 600000 expect-exit 0\n"), 0);
      int most = 0;
      for (int t : looks) {
        auto p = plat::testing::read_png(shot((std::to_string(t) + ".png").c_str()));
        EXPECT_EQ(p.width, 320) << t;
        if (p.width == 320) most = std::max(most, lit(p));
      }
      EXPECT_GT(most, 200);
      EXPECT_STREQ(g_scheme_name, scheme);
      EXPECT_EQ(left_running(), 0);
      TempRoot::TearDown();
    }
  }
}

// The Slide Show alone shows the pictures of a folder (bitmap files and a format read by
// a registered import filter); with the Polygon module beside it, half-size copies of
// the screen. On both screen kinds.
TEST_F(QuarnixRunTest, SlideShowShowsFolderPicturesAndScreenCopies) {
  auto stripes = [](int x, int y) { return ((x / 8) + (y / 8)) % 2 ? 40 : 200; };
  for (const char* kind : {"320x240x8", "320x240x32"}) {
    SCOPED_TRACE(kind);
    screen(kind);
    start();
    write_win("C:\\PICS\\a.bmp", testing::MakeBmp(64, 48, 8, false, stripes));
    write_win("C:\\PICS\\b.qxp", testing::MakeQxp(40, 30, 'G', [](int x, int) { return x * 6; }));
    write_win("C:\\PICS\\c.bmp", testing::MakeBmp(32, 32, 24, false, [](int x, int y) { return x * 8 << 16 | y * 8; }));
    ASSERT_TRUE(testing::InstallTestFilter("C:\\FILTERS\\qxpimp.flt"));
    testing::RegisterFilter("QXP", "Test pictures", "QXP", "C:\\FILTERS\\qxpimp.flt");
    BuildControlValueNames();
    DeclareModuleTable();
    EffectModule& b = g_modules[kBitmap];
    std::strcpy(b.Path, "C:\\PICS\\*.*");
    // Display Type, Force Gradient, Duration, Smoothing, Random Order, File or Screen
    const int files[6] = {1, 0, 1, 1, 0, 0}, screen_copy[6] = {0, 0, 1, 0, 0, 1};
    for (int n = 0; n < 6; ++n) b.controls[n].value = files[n];
    CreateDefaultScheme(kBitmap, "[T]", kEffectRandom);
    for (int n = 0; n < 6; ++n) b.controls[n].value = screen_copy[n];
    SaveModuleSettings(&b, "[T] Screen");
    SaveModuleSettings(&g_modules[kPolygon], "[T] Screen");
    for (const char* scheme : {"[T] Bitmap", "[T] Screen"}) {
      HKEY h;
      RegCreateKeyEx(HKEY_CURRENT_USER, root_key().c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr);
      RegSetValueEx(h, "Active", 0, REG_SZ, reinterpret_cast<const BYTE*>(scheme),
                    static_cast<DWORD>(std::strlen(scheme) + 1));
      RegCloseKey(h);
      int code = run("at 4000 snap " + shot("p1.png") + "\nat 5200 snap " + shot("p2.png") +
                     "\nat 5300 key Escape\nat 600000 expect-exit 0\n");
      EXPECT_EQ(code, 0);
      EXPECT_STREQ(g_scheme_name, scheme);
      auto p1 = plat::testing::read_png(shot("p1.png")), p2 = plat::testing::read_png(shot("p2.png"));
      ASSERT_EQ(p1.width, 320);
      EXPECT_GT(std::max(lit(p1), lit(p2)), 20000) << scheme;  // a stretched picture covers the screen
      EXPECT_NE(p1.rgb, p2.rgb) << scheme;
      EXPECT_EQ(left_running(), 0);
    }
    TempRoot::TearDown();
  }
}

TEST_F(QuarnixRunTest, F1AndF3CaptureTheRunningSettings) {
  screen("320x240x8");
  start();
  EXPECT_EQ(run("at 1500 key F1\nat 2500 key F3\nat 3500 key Escape\nat 600000 expect-exit 0\n"), 0);
  auto tree_has = [](const char* scheme, const char* sub, const char* value) {
    return plat::testing::registry_raw(HKEY_CURRENT_USER, SchemeKey(scheme, sub), value).has_value();
  };
  EXPECT_TRUE(tree_has("Capture #1", "Modules\\Polygon", "Control0"));
  EXPECT_FALSE(tree_has("Capture #1", "Palette", "Custom"));
  // F3: every channel takes the custom palette, made of the colours shown at that moment.
  auto custom = plat::testing::registry_raw(HKEY_CURRENT_USER, SchemeKey("Capture #2", "Palette"), "Custom");
  ASSERT_TRUE(custom.has_value());
  EXPECT_EQ(custom->second.size(), 708u);
  EXPECT_EQ(plat::testing::registry_dword(HKEY_CURRENT_USER, SchemeKey("Capture #2", "Palette"), "GreenEffect"), 6u);
  EXPECT_EQ(plat::testing::registry_string(HKEY_CURRENT_USER, root_key(), "Active"), "Capture #2");
  EXPECT_FALSE(g_palette_capture.load());
}

TEST_F(QuarnixRunTest, TrueColourScreenDrawsAndTheSloganShows) {
  screen("400x300x32");
  start();
  HKEY h;
  RegOpenKeyEx(HKEY_CURRENT_USER, root_key().c_str(), 0, KEY_ALL_ACCESS, &h);
  RegSetValueEx(h, "Slogan", 0, REG_SZ, reinterpret_cast<const BYTE*>("Hello"), 6);
  RegCloseKey(h);
  EXPECT_EQ(run("at 2000 snap " + shot("a.png") + "\nat 9000 snap " + shot("b.png") + "\nat 9100 click left 5 5\nat 600000 expect-exit 0\n"), 0);
  auto a = plat::testing::read_png(shot("a.png")), b = plat::testing::read_png(shot("b.png"));
  ASSERT_EQ(a.width, 400);
  EXPECT_GT(lit(a), 1000);
  // The slogan box sits at the bottom right while it is shown, and is gone later.
  std::set<std::uint32_t> box_colours;
  for (int y = 260; y < 300; ++y) box_colours.insert(a.at(398 - 40, y));
  EXPECT_TRUE(box_colours.count(0xC0C0C0)) << "slogan box";
  EXPECT_FALSE(g_running.load());
}

TEST_F(QuarnixRunTest, SchemeFileOnTheCommandLineRunsOnceAndIsForgotten) {
  screen("320x240x32");
  start();
  std::string file(reinterpret_cast<const char*>(kQzrMagic), 4);
  std::int32_t four = 4;
  file += EncodeSchemeRecord({"Modules\\Polygon", "Control0", 3, std::string(reinterpret_cast<char*>(&four), 4)});
  write_win("C:\\test.qzr", file);
  EXPECT_EQ(run("at 1000 key Escape\nat 600000 expect-exit 0\n"), 0);  // the first run makes the default schemes
  EXPECT_EQ(run("at 2000 key Escape\nat 600000 expect-exit 0\n", {"/s", "C:\\test.qzr"}), 0);
  EXPECT_STREQ(g_scheme_name, kTestScheme);
  EXPECT_EQ(g_modules[kPolygon].controls[0].value, 4);
  EXPECT_EQ(plat::testing::registry_string(HKEY_CURRENT_USER, root_key(), "Active"), "[D] Polygon");
  EXPECT_FALSE(SettingKeyExists(SchemeKey(kTestScheme).c_str()));

  // A corrupt file is not imported and "Active" stays.
  write_win("C:\\bad.qzr", file.substr(0, file.size() - 2));
  EXPECT_EQ(run("at 2000 key Escape\nat 600000 expect-exit 0\n", {"/s", "C:\\bad.qzr"}), 0);
  EXPECT_STREQ(g_scheme_name, "[D] Polygon");
}

TEST_F(QuarnixRunTest, DisplayModeIsSwitchedForTheRunAndRestored) {
  screen("800x600x32");
  start();
  auto mode = EncodeDevMode(DisplayMode{8, 640, 480, 0});
  HKEY h;
  RegOpenKeyEx(HKEY_CURRENT_USER, root_key().c_str(), 0, KEY_ALL_ACCESS, &h);
  RegSetValueEx(h, "DisplayMode", 0, REG_BINARY, mode.data(), static_cast<DWORD>(mode.size()));
  RegCloseKey(h);
  int code = run(
      "at 3000 snap " + shot("a.png") + "\n"
      "at 3100 move 10 10\nat 3150 move 300 300\nat 3200 move 20 20\n"  // a few moves do not end it
      "at 3500 snap " + shot("b.png") + "\n"
      "at 3600 key Escape\n"
      "at 600000 expect-exit 0\n");
  EXPECT_EQ(code, 0);
  auto a = plat::testing::read_png(shot("a.png")), b = plat::testing::read_png(shot("b.png"));
  EXPECT_EQ(a.width, 640);
  EXPECT_EQ(a.height, 480);
  EXPECT_EQ(b.width, 640);  // still running after the moves
  EXPECT_EQ(count_events("display mode 640x480x8"), 1);
  EXPECT_EQ(count_events("display mode restored 800x600x32"), 1);
  EXPECT_FALSE(g_running.load());
}

// A script that expects the end while the saver still draws fails the run (99), and
// the drawing and palette threads are stopped before the program ends: in this process
// nothing of them runs on, and a program of its own ends with the code instead of a
// fault.
TEST_F(QuarnixRunTest, AnExpectedEndWhileDrawingStopsTheThreadsFirst) {
  screen("320x240x8");
  start();
  EXPECT_EQ(run("at 2500 expect-exit 0\n"), 99);
  EXPECT_FALSE(g_running.load());
  EXPECT_EQ(g_workers.load(), 0);
  EXPECT_EQ(left_running(), 0);
  EXPECT_EQ(plat::testing::run_child("quarnix.scr", {"/s"}, "at 2500 expect-exit 0\n").exit_code, 99);
}

// The first-run default scheme holds only the Random module: it picks saved schemes
// (here only one that draws is left beside it) and changes them every 16 seconds.
TEST_F(QuarnixRunTest, DefaultSchemeRunsTheRandomModuleOnBothScreenKinds) {
  for (const char* kind : {"320x240x8", "320x240x32"}) {
    SCOPED_TRACE(kind);
    screen(kind);
    TempRoot::SetUp();
    ResetOverlays();
    EXPECT_EQ(run("at 1000 key Escape\nat 600000 expect-exit 0\n"), 0);
    EXPECT_EQ(plat::testing::registry_string(HKEY_CURRENT_USER, root_key(), "Active"), kSoundScheme);
    for (int i = kBezier; i <= kVortex; ++i)
      if (i != kPolygon) DeleteScheme((std::string("[D] ") + kModuleNames[i]).c_str());
    int code = run(
        "at 3000 snap " + shot("a.png") + "\n"
        "at 19000 snap " + shot("b.png") + "\n"
        "at 19500 key Escape\n"
        "at 600000 expect-exit 0\n");
    EXPECT_EQ(code, 0);
    auto a = plat::testing::read_png(shot("a.png")), b = plat::testing::read_png(shot("b.png"));
    ASSERT_EQ(a.width, 320);
    EXPECT_GT(lit(a), 1000);
    EXPECT_GT(lit(b), 1000);
    EXPECT_NE(a.rgb, b.rgb);
    EXPECT_STREQ(g_scheme_name, "[D] Polygon");  // loaded by the Random module
    EXPECT_TRUE(g_enabled[kRandomModule]);
    EXPECT_EQ(plat::testing::registry_string(HKEY_CURRENT_USER, root_key(), "Active"), kSoundScheme);
    EXPECT_EQ(left_running(), 0);
    TempRoot::TearDown();
  }
}

}  // namespace
}  // namespace quarnix
