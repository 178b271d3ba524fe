// The screen-saver library: its command line, and how a password-protected run ends.
#include "scrnsave.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kernel/digest.h"
#include "testing/core/fixture.h"
#include "testing/programs/runner.h"

// A minimal saver for the library to run: the default handling, and a timer that
// counts the frames it would draw.
namespace {
int frames = 0;
int destroyed = 0;
}  // namespace

LRESULT WINAPI ScreenSaverProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_CREATE:
      SetTimer(hwnd, 1, 100, nullptr);
      break;
    case WM_TIMER:
      ++frames;
      return 0;
    case WM_DESTROY:
      KillTimer(hwnd, 1);
      ++destroyed;
      break;
    default:
      break;
  }
  return DefScreenSaverProc(hwnd, msg, wp, lp);
}

BOOL WINAPI ScreenSaverConfigureDialog(HWND, UINT, WPARAM, LPARAM) { return FALSE; }
BOOL WINAPI RegisterDialogClasses(HANDLE) { return TRUE; }

namespace {

using plat::scrnsave::Command;
using plat::scrnsave::Mode;
using plat::scrnsave::parse_command_line;

TEST(ScrnsaveCommandLine, ModesAndWindows) {
  struct Case {
    const char* args;
    Mode mode;
    ULONG_PTR window;
  } cases[] = {
      {"", Mode::Config, 0},
      {nullptr, Mode::Config, 0},
      {"   ", Mode::Config, 0},
      {"/s", Mode::Run, 0},
      {"-S", Mode::Run, 0},
      {"  /s", Mode::Run, 0},
      {"/c", Mode::Config, 0},
      {"/c:1234", Mode::Config, 1234},
      {"/C 77", Mode::Config, 77},
      {"-c : 0x10", Mode::Config, 16},
      {"/p 4660", Mode::Preview, 4660},
      {"/P\t99", Mode::Preview, 99},
      {"/p", Mode::None, 0},  // a preview needs its window
      {"/p 0", Mode::None, 0},
      {"/p xyz", Mode::None, 0},
      {"/a 55", Mode::ChangePassword, 55},
      {"/a", Mode::ChangePassword, 0},
      {"/x", Mode::None, 0},
      {"/", Mode::None, 0},
      {"s", Mode::Config, 0},  // no switch character: the settings dialog
  };
  for (const Case& c : cases) {
    Command cmd = parse_command_line(c.args);
    const char* shown = c.args ? c.args : "(null)";
    EXPECT_EQ(cmd.mode, c.mode) << shown;
    EXPECT_EQ(cmd.window, c.window) << shown;
  }
}

class ScrnsavePassword : public plat::testing::TempRoot {
 protected:
  void SetUp() override {
    TempRoot::SetUp();
    frames = 0;
    destroyed = 0;
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Control Panel\\desktop", 0, nullptr, REG_OPTION_NON_VOLATILE,
                             KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    DWORD on = 1;
    RegSetValueEx(key, "ScreenSaveUsePassword", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&on), sizeof on);
    std::string d = plat::digest::make("secret");
    RegSetValueEx(key, "ScreenSave_Data", 0, REG_SZ, reinterpret_cast<const BYTE*>(d.c_str()),
                  static_cast<DWORD>(d.size() + 1));
    RegCloseKey(key);
  }
  std::vector<std::string> verdicts() const {
    std::vector<std::string> v;
    for (const std::string& e : events())
      if (e.rfind("password verify -> ", 0) == 0) v.push_back(e.substr(19));
    return v;
  }
};

// A key at `t` asks for the password; the answer is typed and confirmed (OK) or
// the prompt is cancelled.
std::string attempt(int t, const std::string& answer) {
  std::string s = "at " + std::to_string(t) + " key Space\n";
  if (answer == "cancel") return s + "at " + std::to_string(t + 200) + " dlg click 2\n";
  return s + "at " + std::to_string(t + 100) + " dlg set 1001 \"" + answer + "\"\n" + "at " +
         std::to_string(t + 200) + " dlg click 1\n";
}

TEST_F(ScrnsavePassword, RightPasswordEndsTheRunOnce) {
  std::string script = attempt(1000, "secret") + "at 3000 expect-exit 0\n";
  EXPECT_EQ(plat::testing::run_in_process(WinMain, {"/s"}, script, "saver.scr"), 0);
  EXPECT_EQ(verdicts(), std::vector<std::string>{"accepted"});
  EXPECT_FALSE(FindWindow("WindowsScreenSaverClass", nullptr));
}

// A wrong, empty or cancelled answer, then the right one.
struct FirstAnswer {
  const char* answer;
  const char* verdict;
  const char* name;
};

class ScrnsaveSecondAttempt : public ScrnsavePassword, public ::testing::WithParamInterface<FirstAnswer> {};

TEST_P(ScrnsaveSecondAttempt, WrongOrCancelledPasswordReturnsToTheSaver) {
  const FirstAnswer& c = GetParam();
  std::string alive = (root() / "alive.png").string();
  // Between the two attempts the saver goes on and is still there.
  std::string script = attempt(1000, c.answer) + "at 2500 snap " + alive + "\n" + attempt(3000, "secret") +
                       "at 5000 expect-exit 0\n";
  EXPECT_EQ(plat::testing::run_in_process(WinMain, {"/s"}, script, "saver.scr"), 0);
  EXPECT_TRUE(std::filesystem::exists(alive));
  // Its timer ran all along: about 3.2 s at one frame every 100 ms.
  EXPECT_GT(frames, 25);
  // No prompt came back after the right answer.
  EXPECT_EQ(verdicts(), (std::vector<std::string>{c.verdict, "accepted"}));
}

INSTANTIATE_TEST_SUITE_P(Answers, ScrnsaveSecondAttempt,
                         ::testing::Values(FirstAnswer{"wrong", "refused", "Wrong"},
                                           FirstAnswer{"", "refused", "Empty"},
                                           FirstAnswer{"cancel", "cancelled", "Cancelled"}),
                         [](const ::testing::TestParamInfo<FirstAnswer>& i) { return std::string(i.param.name); });

TEST_F(ScrnsavePassword, WithoutPasswordAKeyEndsTheRun) {
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Control Panel\\desktop", 0, KEY_WRITE, &key), ERROR_SUCCESS);
  DWORD off = 0;
  RegSetValueEx(key, "ScreenSaveUsePassword", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&off), sizeof off);
  RegCloseKey(key);
  EXPECT_EQ(plat::testing::run_in_process(WinMain, {"/s"}, "at 1000 key Space\nat 2000 expect-exit 0\n",
                                          "saver.scr"),
            0);
  EXPECT_TRUE(verdicts().empty());
}

// A script that expects the end while the saver still runs fails the run (99), and the
// saver still gets its clean-up: its window is destroyed.
TEST_F(ScrnsavePassword, ARunLeftByAnExpectedEndStillDestroysItsWindow) {
  EXPECT_EQ(plat::testing::run_in_process(WinMain, {"/s"}, "at 1000 expect-exit 0\n", "saver.scr"), 99);
  EXPECT_EQ(destroyed, 1);
  EXPECT_FALSE(FindWindow("WindowsScreenSaverClass", nullptr));
}

}  // namespace
