#include "saver.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <chrono>
#include <fstream>
#include <thread>

#include "kernel/paths.h"
#include "testing/core/fixture.h"
#include "testing/programs/runner.h"

namespace {

constexpr LONG kAll = 0x0710;

TEST(CommandLineWord, SplitsAtBlanksAndQuotes) {
  struct Case {
    const char* line;
    int n;
    std::optional<std::string> word;
  } cases[] = {
      {"kwss.exe -s 4", 3, "4"},
      {"kwss.exe -s", 3, std::nullopt},
      {"\"C:\\WINDOWS\\SYSTEM\\Kwentray Screen Saver.scr\" -s 2", 1, "C:\\WINDOWS\\SYSTEM\\Kwentray Screen Saver.scr"},
      {"\"C:\\a b.scr\" -s 2", 3, "2"},
      {"  kwss.exe\t-s   7  ", 3, "7"},
      {"a \"b c\"d e", 3, "d"},  // the closing quote ends a word
      {"a \"open", 2, "open"},
      {"", 1, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(CommandLineWord(c.line, c.n), c.word) << c.line << " #" << c.n;
  EXPECT_EQ(CommandLineWord(nullptr, 1), std::nullopt);
}

TEST(StartStateIndex, FromTheWordOrTheFirstUsableState) {
  struct Case {
    std::optional<std::string> word;
    LONG caps;
    DWORD states;
    int index;
  } cases[] = {
      {"4", kAll, 7, 2},
      {"2", kAll, 1, 1},
      {"7", kAll, 4, 0},     // no such code: standby whatever the settings
      {"x", 0, 0, 0},
      {std::nullopt, kAll, 7, 0},
      {std::nullopt, kAll, 4, 2},
      {std::nullopt, 0x0610, 7, 1},  // standby not supported
      {std::nullopt, kAll, 0, -1},
      {std::nullopt, 0, 7, -1},      // no state supported: the saver does not start
  };
  for (const Case& c : cases)
    EXPECT_EQ(StartStateIndex(c.word, c.caps, c.states), c.index) << c.word.value_or("-") << " " << c.states;
}

// The index after each minute of a run, from its start index.
std::vector<int> walk(int index, const PowerSettings& s, LONG caps, int minutes, int* stopped_at) {
  std::vector<int> at;
  *stopped_at = 0;
  for (int m = 1; m <= minutes; ++m) {
    MinuteStep step = StepMinute(index, m, s, caps, s.states);
    index = step.index;
    at.push_back(index);
    if (step.last_reached) {
      *stopped_at = m;
      break;
    }
  }
  return at;
}

TEST(StepMinute, StepsThroughTheAllowedStatesAtTheirTimes) {
  struct Case {
    PowerSettings s;
    LONG caps;
    int start;
    int suspend_at, off_at, stop_at;  // minute of each change, 0: never
  } cases[] = {
      {{7, 15, 30}, kAll, 0, 15, 30, 30},
      {{1 | 4, 15, 30}, kAll, 0, 0, 30, 30},   // Time1 passes without a change
      {{1 | 2, 5, 10}, kAll, 0, 5, 0, 10},     // off not allowed: suspend stays
      {{7, 10, 10}, kAll, 0, 10, 10, 10},      // both at once: off
      {{7, 15, 30}, 0x0510, 0, 0, 30, 30},     // suspend not supported
      {{7, 15, 30}, kAll, 1, 0, 30, 30},       // started in suspend
  };
  for (const Case& c : cases) {
    int stopped = 0;
    std::vector<int> at = walk(c.start, c.s, c.caps, 120, &stopped);
    int suspend_at = 0, off_at = 0;
    for (std::size_t m = 0; m < at.size(); ++m) {
      int before = m ? at[m - 1] : c.start;
      if (at[m] == 1 && before != 1 && !suspend_at) suspend_at = static_cast<int>(m) + 1;
      if (at[m] == 2 && before != 2 && !off_at) off_at = static_cast<int>(m) + 1;
    }
    if (c.suspend_at == c.off_at && c.off_at) suspend_at = c.suspend_at;  // skipped straight to off
    EXPECT_EQ(suspend_at, c.suspend_at) << c.s.states << " " << c.s.time1 << " " << c.s.time2;
    EXPECT_EQ(off_at, c.off_at) << c.s.states;
    EXPECT_EQ(stopped, c.stop_at) << c.s.states;
  }
}

TEST(CheckTimes, KeepsTimesInRangeAndInOrder) {
  struct Case {
    long t1, t2;
    bool suspend, off;
    long w1, w2;
    bool corrected;
  } cases[] = {
      {15, 30, true, true, 15, 30, false},
      {0, 30, true, true, 1, 30, true},
      {15, 120, true, true, 15, 99, true},
      {40, 20, true, true, 40, 40, true},   // off raised to suspend's time: noted
      {40, 20, true, false, 40, 40, false}, // off not in use: raised silently
      {40, 20, false, true, 20, 20, false}, // suspend not in use: Time1 lowered silently
  };
  for (const Case& c : cases) {
    TimeCheck t = CheckTimes(c.t1, c.t2, c.suspend, c.off);
    EXPECT_EQ(t.time1, c.w1) << c.t1 << "," << c.t2;
    EXPECT_EQ(t.time2, c.w2) << c.t1 << "," << c.t2;
    EXPECT_EQ(t.corrected, c.corrected) << c.t1 << "," << c.t2;
  }
}

class KwssRun : public plat::testing::TempRoot {
 protected:
  void SetUp() override {
    ::setenv("SAVERS_SCREEN", "640x480x32", 1);
    TempRoot::SetUp();
  }
  void TearDown() override {
    TempRoot::TearDown();
    ::unsetenv("SAVERS_SCREEN");
    ::unsetenv("SAVERS_DPMS");
  }
  int run(const std::vector<std::string>& args, const std::string& script) {
    return plat::testing::run_in_process(WinMain, args, script, "kwss.exe");
  }
  // The power events since the last call.
  std::vector<std::string> power() {
    std::vector<std::string> v;
    std::vector<std::string> all = events();
    for (std::size_t i = seen; i < all.size(); ++i)
      if (all[i].rfind("power ", 0) == 0) v.push_back(all[i].substr(6));
    seen = all.size();
    return v;
  }
  std::size_t seen = 0;
  static std::string minutes(double m) { return std::to_string(static_cast<long long>(m * 60000)); }
  static std::string end_at(double m) {
    return "at " + minutes(m) + " key Space\nat " + minutes(m + 0.1) + " expect-exit 0\n";
  }
  void set(DWORD states, DWORD t1, DWORD t2) { WritePowerSettings({states, t1, t2}); }
};

// One run each: the command line, the allowed states, when the run ends (minutes)
// and the states the display went through.
struct RunCase {
  std::vector<std::string> args;
  DWORD states;
  double end;
  std::vector<std::string> events;
  const char* name;
};

class KwssStates : public KwssRun, public ::testing::WithParamInterface<RunCase> {};

TEST_P(KwssStates, FollowTheCommandLineAndTheTimes) {
  const RunCase& c = GetParam();
  set(c.states, 15, 30);
  ASSERT_EQ(run(c.args, end_at(c.end)), 0);
  EXPECT_EQ(power(), c.events);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, KwssStates,
    ::testing::Values(
        // Off at once and no minute timer: nothing more before the key.
        RunCase{{"-s", "4"}, 7, 45, {"off", "on"}, "OffAtOnce"},
        // "7" is no state: standby, whatever the settings allow; off at Time2.
        RunCase{{"-s", "7"}, 4, 45, {"standby", "off", "on"}, "UnknownStateStartsInStandby"},
        // Off only, by the settings: off at once.
        RunCase{{"/s"}, 4, 45, {"off", "on"}, "OffOnly"},
        // Standby and off: off at minute 30, not before.
        RunCase{{"/s"}, 1 | 4, 29.9, {"standby", "on"}, "StandbyBeforeTime2"},
        RunCase{{"/s"}, 1 | 4, 30.1, {"standby", "off", "on"}, "OffAtTime2"},
        RunCase{{"/s"}, 7, 20, {"standby", "suspend", "on"}, "SuspendAtTime1"}),
    [](const ::testing::TestParamInfo<RunCase>& i) { return std::string(i.param.name); });

TEST_F(KwssRun, NoSupportedStateMeansNoRun) {
  ::setenv("SAVERS_DPMS", "none", 1);
  EXPECT_EQ(run({"/s"}, "at 1000 expect-exit 1\n"), 1);
  EXPECT_TRUE(power().empty());
}

// With a state on the command line it runs, and the display refuses the state.
TEST_F(KwssRun, NoSupportedStateButOneOnTheCommandLine) {
  ::setenv("SAVERS_DPMS", "none", 1);
  EXPECT_EQ(run({"-s", "1"}, end_at(0.5)), 0);
  EXPECT_EQ(power(), (std::vector<std::string>{"standby -> refused", "on"}));
}

// A preview never drives the display, not even when its minutes pass.
TEST_F(KwssRun, PreviewNeverSetsAState) {
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "PreviewHost";
  RegisterClass(&wc);
  HWND host = CreateWindowEx(0, "PreviewHost", "host", WS_POPUP | WS_VISIBLE, 0, 0, 152, 112, nullptr, nullptr,
                             nullptr, nullptr);
  ASSERT_TRUE(host);
  set(7, 1, 2);
  std::string id = std::to_string(reinterpret_cast<std::uintptr_t>(host));
  // Still running (as a preview does) at 40 minutes.
  EXPECT_EQ(run({"/p", id}, "at 60000 key Space\nat 120000 click left 10 10\nat 2400000 expect-exit 99\n"), 99);
  EXPECT_TRUE(power().empty());
}

// Input wakes the display; with the password prompt refused the run goes on, and a
// minute after the first input the state comes back. A second input within that
// minute does not restart it.
TEST_F(KwssRun, InputWakesAndTheStateComesBackAMinuteLater) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKey(HKEY_CURRENT_USER, "Control Panel\\desktop", &key), ERROR_SUCCESS);
  DWORD on = 1;
  RegSetValueEx(key, "ScreenSaveUsePassword", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&on), sizeof on);
  RegCloseKey(key);
  set(7, 15, 30);
  std::string script =
      "at 1000 key Space\nat 1200 dlg click 2\n"     // first input: display on, prompt cancelled
      "at 31000 key Space\nat 31200 dlg click 2\n"   // second input within the minute
      "at 70000 expect-exit 99\n";
  EXPECT_EQ(run({"/s"}, script), 99);
  // Standby at the start, on at the first input, standby again at 61 s (not at 91 s);
  // the run that the script ends still ends as a run does: the display comes back on.
  EXPECT_EQ(power(), (std::vector<std::string>{"standby", "on", "standby", "on"}));
}

}  // namespace

namespace {

// Installed under its saver name (a copy of kwss.exe), the saver starts by its full
// path with its state as an argument, and sets that state in its own process.
TEST_F(KwssRun, AnInstalledCopyRunsByItsFullPath) {
  auto built = plat::testing::read_host_file(plat::paths::bin_dir() / "kwss.exe");
  ASSERT_TRUE(built);
  const std::string installed = "C:\\WINDOWS\\SYSTEM\\Kwentray Screen Saver.scr";
  plat::testing::write_win_file(installed, *built);
  std::filesystem::path script = root() / "child.txt";
  std::ofstream(script) << "at 60000 key Space\n";
  ::setenv("SAVERS_SCRIPT", script.c_str(), 1);
  std::string line = "\"" + installed + "\" -s 4";
  STARTUPINFO si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  BOOL ok = CreateProcess(installed.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi);
  ::unsetenv("SAVERS_SCRIPT");
  ASSERT_TRUE(ok);
  // The test's clock is virtual: wait in real time for the child's end.
  DWORD code = STILL_ACTIVE;
  for (int i = 0; i < 3000 && code == STILL_ACTIVE; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    GetExitCodeProcess(pi.hProcess, &code);
  }
  EXPECT_EQ(code, 0u);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  EXPECT_EQ(power(), (std::vector<std::string>{"off", "on"}));
  bool started = false;
  for (const auto& e : events()) started |= e == "start " + installed + " -s 4 -> started";
  EXPECT_TRUE(started);
}

}  // namespace

namespace {

// The settings dialog: each script changes the dialog and presses OK; a run that keeps
// the dialog open is then cancelled.
struct DialogCase {
  const char* actions;  // the changes, then the answer to the box OK brings
  const char* answer;
  const char* message;  // the start of the message box text, "" for none
  std::optional<std::uint32_t> time1, time2, states;
  const char* name;
};

class KwssDialog : public KwssRun, public ::testing::WithParamInterface<DialogCase> {};

TEST_P(KwssDialog, OkStoresValidTimesOrExplains) {
  const DialogCase& c = GetParam();
  std::string script = std::string(c.actions) + "at 2000 dlg click 1\n" + c.answer +
                       "at 3000 dlg click 2\nat 4000 expect-exit 0\n";
  ASSERT_EQ(run({"/c"}, script), 0);
  std::string boxes;
  for (const auto& e : events())
    if (e.rfind("messagebox Kwenlo Screen Saver | ", 0) == 0) boxes += e.substr(33);
  if (*c.message) {
    EXPECT_EQ(boxes.rfind(c.message, 0), 0u) << boxes;
  } else {
    EXPECT_EQ(boxes, "");
  }
  auto value = [](const char* v) { return plat::testing::registry_dword(HKEY_CURRENT_USER, kwenlo::kSettingsKey, v); };
  EXPECT_EQ(value("Time1"), c.time1);
  EXPECT_EQ(value("Time2"), c.time2);
  EXPECT_EQ(value("States"), c.states);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, KwssDialog,
    ::testing::Values(
        DialogCase{"at 1000 dlg set 2004 \"20\"\nat 1000 dlg set 2007 \"40\"\n", "", "", 20, 40, 7, "Stored"},
        DialogCase{"at 1000 dlg set 2004 \"0\"\n", "at 2500 dlg click 1\n", "The time values you entered have been automatically updated. "
                   "The values must be in the range of 1 to 99", std::nullopt, std::nullopt, std::nullopt,
                   "OutOfRange"},
        DialogCase{"at 1000 dlg set 2004 \"50\"\n", "at 2500 dlg click 1\n", "The time values", std::nullopt, std::nullopt, std::nullopt,
                   "OffBeforeSuspend"},
        // No state chosen: No keeps the dialog open.
        DialogCase{"at 1000 dlg check 2002 0\nat 1000 dlg check 2003 0\nat 1000 dlg check 2006 0\n",
                   "at 2500 dlg click 7\n",
                   "You have not selected any of the available power saving states.", std::nullopt, std::nullopt,
                   std::nullopt, "NoStateChosen"}),
    [](const ::testing::TestParamInfo<DialogCase>& i) { return std::string(i.param.name); });

}  // namespace
