// Whole programs: platform-demo headless through a script, and a window of another
// process found, brought forward and closed.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "testing/core/fixture.h"
#include "testing/programs/runner.h"
#include "winapi.h"

namespace {

// Runs platform-demo as a separate process and judges it from outside. One test drives it through
// timed script lines and checks the exit code, the output and the snapshot file; the other finds
// its window from this process and closes it with a posted message.
class Programs : public plat::testing::TempRoot {};

TEST_F(Programs, DemoRunsHeadlessFillsItsDialogAndEndsOnAKey) {
  auto shot = root() / "shot.png";
  // The snapshot comes after the dialog steps and before Escape, since the program has to be still
  // running to be captured.
  std::string script = "at 300 key D\n"
                       "at 400 dlg set 101 \"script\"\n"
                       "at 500 dlg click 1\n"
                       "at 600 snap " + shot.string() + "\n"
                       "at 700 key Escape\n"
                       "at 800 expect-exit 0\n";
  auto r = plat::testing::run_child("platform-demo", {"/s"}, script);
  EXPECT_EQ(r.exit_code, 0) << r.output;
  EXPECT_TRUE(std::filesystem::exists(shot));
  // A click also ends it; a mouse move does not.
  r = plat::testing::run_child("platform-demo", {"/s"},
                               "at 100 move 10 10\nat 200 move 300 300\nat 300 expect-exit 0\n");
  // The moves leave the program running, so expect-exit is not met and the run gives 99 instead of
  // 0.
  EXPECT_EQ(r.exit_code, 99);
  r = plat::testing::run_child("platform-demo", {"/s"},
                               "at 100 click left 10 10\nat 300 expect-exit 0\n");
  EXPECT_EQ(r.exit_code, 0);
  // A line that is not understood is reported and left out; the rest runs.
  r = plat::testing::run_child("platform-demo", {"/s"}, "at 100 bogus\nat 200 key Escape\nat 300 expect-exit 0\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  EXPECT_NE(r.output.find("line 1"), std::string::npos);
}

TEST_F(Programs, FindWindowSeesAWindowOfAnotherProgramOnTheSameRoot) {
  plat::testing::Child demo("platform-demo", {"/s"});
  HWND found = nullptr;
  // The other process needs time to create its window, so the search repeats every 20 ms for at
  // most 20 seconds.
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!found && std::chrono::steady_clock::now() < until) {
    found = FindWindow("PlatformDemo", nullptr);
    if (!found) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(found);
  EXPECT_TRUE(IsWindow(found));
  char title[64];
  EXPECT_GT(GetWindowText(found, title, sizeof title), 0);
  EXPECT_STREQ(title, "Platform demo");
  EXPECT_EQ(FindWindow(nullptr, "Platform demo"), found);
  EXPECT_EQ(FindWindow("NoSuchClass", nullptr), nullptr);
  EXPECT_TRUE(SetForegroundWindow(found));
  EXPECT_TRUE(PostMessage(found, WM_CLOSE, 0, 0));
  // Posting does not wait for the close to happen; only after the process has ended must the
  // handle be invalid.
  EXPECT_EQ(demo.wait(20000), 0);
  EXPECT_FALSE(IsWindow(found));
}

}  // namespace
