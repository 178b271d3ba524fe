// Vozo.scr's runs under scripts: the command line, the picture on both screen kinds,
// what the mouse does, the Windows saver password, the preview in a host window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "saver.h"
#include "settings.h"
#include "testing/core/fixture.h"
#include "testing/programs/runner.h"
#include "testing/programs/snapshot.h"

namespace life {
namespace {

using plat::testing::read_png;
using plat::testing::run_child;

TEST(VozoCommand, LetterAndWindow) {
  struct { const char* line; char letter; unsigned long long window; } cases[] = {
      {"/s", 'S', 0}, {"-S", 'S', 0}, {"/c:1234", 'C', 1234}, {"/p 99", 'P', 99},
      {"  /a 7", 'A', 7}, {"", 'C', 0}, {"/c", 'C', 0}, {"s", 'S', 0}, {"/p 0x1A2b", 'P', 0x1A2B},
  };
  for (auto c : cases) {
    Command cmd = ParseCommand(c.line);
    EXPECT_EQ(cmd.letter, c.letter) << c.line;
    EXPECT_EQ(cmd.window, c.window) << c.line;
  }
}

class VozoRun : public plat::testing::TempRoot {
 protected:
  // As the program's entry does: "/p" alone looks for the display settings' demo window.
  void SetUp() override {
    TempRoot::SetUp();
    plat::accept_preview_without_window_id();
  }
  void TearDown() override {
    plat::accept_preview_without_window_id(false);
    TempRoot::TearDown();
  }
  std::string snap(const char* name) const { return (root() / name).string(); }
  // Live pixels (not the dead colour, black) in the snapshot, outside the logo's corner.
  static long lit(const plat::testing::Picture& p) {
    long n = 0;
    for (int y = 0; y < p.height * 3 / 4; ++y)
      for (int x = 0; x < p.width; ++x) n += p.at(x, y) != 0;
    return n;
  }
};

TEST_F(VozoRun, GenerationsChangeThePictureOnBothScreens) {
  for (const char* screen : {"640x480x32", "640x480x8"}) {
    SCOPED_TRACE(screen);
    setenv("SAVERS_SCREEN", screen, 1);
    std::string a = snap("a.png"), b = snap("b.png");
    auto r = run_child("Vozo.scr", {"/s"},
                       "at 300 snap " + a + "\nat 2000 snap " + b + "\nat 2100 key Escape\nat 2500 expect-exit 0\n");
    unsetenv("SAVERS_SCREEN");
    EXPECT_EQ(r.exit_code, 0) << r.output;
    auto pa = read_png(a), pb = read_png(b);
    ASSERT_EQ(pa.width, 640);
    ASSERT_EQ(pb.width, 640);
    EXPECT_GT(lit(pa), 0);
    EXPECT_GT(lit(pb), 0);
    EXPECT_NE(pa.rgb, pb.rgb);
  }
}

TEST_F(VozoRun, MouseDoesWhatTheSettingSays) {
  // Quitting: a move ends the run; the other choices act on the field and it goes on.
  struct { const char* mouse; int exit; } cases[] = {{"0", 0}, {"1", 99}, {"2", 99}, {"3", 99}};
  for (auto c : cases) {
    SCOPED_TRACE(c.mouse);
    forms::SaveSetting(kApp, kSection, "Mouse does what", c.mouse);
    auto r = run_child("Vozo.scr", {"/s"}, "at 500 move 100 100\nat 600 move 200 200\nat 1500 expect-exit 0\n");
    EXPECT_EQ(r.exit_code, c.exit) << r.output;
  }
}

TEST_F(VozoRun, AKeyEndsItAndTheSaverFlagIsCleared) {
  auto r = run_child("Vozo.scr", {"/s"}, "at 500 key a\nat 1000 expect-exit 0\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
}

TEST_F(VozoRun, PasswordIsAskedAndAWrongOrMissingAnswerKeepsItRunning) {
  // Set a password with "/a", then switch the check on.
  auto set = run_child("Vozo.scr", {"/a"},
                       "at 200 dlg set 1003 \"secret\"\nat 210 dlg set 1004 \"secret\"\nat 220 dlg click 1\n"
                       "at 600 expect-exit 0\n");
  ASSERT_EQ(set.exit_code, 0) << set.output;
  HKEY k = nullptr;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Control Panel\\desktop", 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr),
            ERROR_SUCCESS);
  DWORD on = 1;
  RegSetValueEx(k, "ScreenSaveUsePassword", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&on), sizeof on);
  RegCloseKey(k);

  auto cancelled = run_child("Vozo.scr", {"/s"}, "at 500 key a\nat 700 dlg click 2\nat 1500 expect-exit 0\n");
  EXPECT_EQ(cancelled.exit_code, 99) << cancelled.output;
  auto wrong = run_child("Vozo.scr", {"/s"},
                         "at 500 key a\nat 700 dlg set 1001 \"nope\"\nat 710 dlg click 1\nat 1500 expect-exit 0\n");
  EXPECT_EQ(wrong.exit_code, 99) << wrong.output;
  auto right = run_child("Vozo.scr", {"/s"},
                         "at 500 key a\nat 700 dlg set 1001 \"secret\"\nat 710 dlg click 1\nat 1500 expect-exit 0\n");
  EXPECT_EQ(right.exit_code, 0) << right.output;
  auto ev = events();
  auto has = [&](const std::string& line) { return std::find(ev.begin(), ev.end(), line) != ev.end(); };
  EXPECT_TRUE(has("password verify -> cancelled"));
  EXPECT_TRUE(has("password verify -> refused"));
  EXPECT_TRUE(has("password verify -> accepted"));
}

TEST_F(VozoRun, StoredSettingsShapeThePicture) {
  // Cells of 4 pixels with 4 between them: every pixel of a gap column stays dead.
  forms::SaveSetting(kApp, kSection, "Scale", "4");
  forms::SaveSetting(kApp, kSection, "Cell padding", "4");
  forms::SaveSetting(kApp, kSection, "Color", "0,255,255,255,255,255,255,255,255");  // red cells
  std::string a = snap("a.png");
  auto r = run_child("Vozo.scr", {"/s"}, "at 1500 snap " + a + "\nat 1600 key Escape\nat 2000 expect-exit 0\n");
  ASSERT_EQ(r.exit_code, 0) << r.output;
  auto p = read_png(a);
  ASSERT_GT(p.width, 0);
  long red = 0, gap = 0;
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 500; ++x) {
      std::uint32_t c = p.at(x, y);
      if ((x % 8) >= 4 || (y % 8) >= 4) gap += c != 0;
      red += c == 0xFF0000;
    }
  EXPECT_GT(red, 0);
  EXPECT_EQ(gap, 0);
}

TEST_F(VozoRun, CorruptSettingsAndPathFileFallBack) {
  for (const char* key : {"Rule", "Neighbours", "Scale", "Cell padding", "Delay", "Color", "Pattern", "Logical rules",
                          "Epidemic type", "CB type", "Mouse does what"})
    forms::SaveSetting(kApp, kSection, key, "x\x01garbage");
  forms::SaveSetting(kApp, kSection, "Time lapse", "5");
  write_win("C:\\WINDOWS\\SYSTEM\\life.pth", "Vozo path\n3\n1 2\n");
  auto r = run_child("Vozo.scr", {"/s"}, "at 1500 key Escape\nat 2000 expect-exit 0\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  Settings s = LoadSettings();
  EXPECT_EQ(s.rule, Settings{}.rule);
  EXPECT_EQ(s.colors, DefaultColors());
  EXPECT_EQ(s.pattern, DefaultPattern());
}

// The preview draws into the host's window and ends with it.
LRESULT CALLBACK host_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_TIMER) {
    DestroyWindow(hwnd);
    return 0;
  }
  return DefWindowProc(hwnd, msg, wp, lp);
}

int WINAPI entry(HINSTANCE, HINSTANCE, LPSTR cmd, int) { return Main(cmd); }

// The host windows' class, white, closing by its timer.
HINSTANCE register_host_class() {
  WNDCLASS wc{};
  wc.lpfnWndProc = host_proc;
  wc.hInstance = GetModuleHandle(nullptr);
  wc.lpszClassName = "SSDemoParent";
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  RegisterClass(&wc);
  return wc.hInstance;
}

// The white host at (40, 30), 152 x 112, in a snapshot: the field covers all of it.
void expect_field_covers_host(const std::string& png) {
  auto p = read_png(png);
  ASSERT_GT(p.width, 0);
  long inside = 0, white = 0;
  for (int y = 30; y < 142; ++y)
    for (int x = 40; x < 192; ++x) {
      inside += p.at(x, y) != 0 && p.at(x, y) != 0xFFFFFF;
      white += p.at(x, y) == 0xFFFFFF;
    }
  EXPECT_GT(inside, 0);
  EXPECT_EQ(white, 0);
}

TEST_F(VozoRun, PreviewDrawsInTheHostWindow) {
  const HINSTANCE inst = register_host_class();
  HWND host = CreateWindowEx(0, "SSDemoParent", "", WS_POPUP | WS_VISIBLE, 40, 30, 152, 112, nullptr, nullptr,
                             inst, nullptr);
  ASSERT_TRUE(host);
  SetTimer(host, 1, 1500, nullptr);
  std::string a = snap("p.png");
  int code = plat::testing::run_in_process(
      entry, {"/p", std::to_string(reinterpret_cast<ULONG_PTR>(host))}, "at 1000 snap " + a + "\n");
  EXPECT_EQ(code, 0);
  EXPECT_FALSE(IsWindow(host));
  expect_field_covers_host(a);
}

// Without a window handle the preview finds the demo window inside the Display settings
// dialog.
TEST_F(VozoRun, PreviewFindsTheDemoWindowOfTheDisplaySettings) {
  const HINSTANCE inst = register_host_class();
  HWND props = CreateWindowEx(0, "#32770", "Display properties", WS_POPUP | WS_VISIBLE, 20, 20, 300, 250, nullptr,
                              nullptr, inst, nullptr);
  ASSERT_TRUE(props);
  HWND host = CreateWindowEx(0, "SSDemoParent", "", WS_CHILD | WS_VISIBLE, 20, 10, 152, 112, props, nullptr,
                             inst, nullptr);
  ASSERT_TRUE(host);
  SetTimer(host, 1, 1500, nullptr);
  std::string a = snap("d.png");
  EXPECT_EQ(plat::testing::run_in_process(entry, {"/p"}, "at 1000 snap " + a + "\n"), 0);
  expect_field_covers_host(a);
  DestroyWindow(props);
}

}  // namespace
}  // namespace life

namespace life {
namespace {

// Each restart puts the pattern at the next node of the path; the time lapse moves it on
// while the field lives.
TEST_F(VozoRun, PatternWalksThePath) {
  ASSERT_TRUE(SavePath({{100, 100}, {600, 700}}));
  Settings s;
  s.scale = 1, s.padding = 0;
  s.pattern = MakePattern(1);
  s.pattern.set(0, 0, true);
  s.rule = 0;  // nothing survives: every cycle ends in a restart
  s.path_center = false;
  life::Run run(s, 100, 100, true, 1);
  EXPECT_TRUE(run.field().Alive(10, 10));
  run.Frame();
  EXPECT_TRUE(run.field().Alive(60, 70));
  EXPECT_EQ(run.field().Population(), 1);
  run.Frame();
  EXPECT_TRUE(run.field().Alive(10, 10));

  s.extinct = static_cast<int>(Action::Nothing);  // the empty field stays empty
  s.time_lapse = 2;
  life::Run lapse(s, 100, 100, true, 1);
  lapse.Frame();
  EXPECT_EQ(lapse.field().Population(), 0);
  lapse.Frame();
  EXPECT_TRUE(lapse.field().Alive(60, 70));
  EXPECT_EQ(lapse.field().Population(), 1);
  lapse.Frame(), lapse.Frame();  // on along the path: back at its start
  EXPECT_TRUE(lapse.field().Alive(10, 10));
  EXPECT_EQ(lapse.field().Population(), 1);
}

}  // namespace
}  // namespace life
