// Running a program against a script, for tests: in-process (its WinMain) or as a
// child process (a built program from SAVERS_BIN), then reading what it left: the
// screen, snapshots, the event log, profile files and the registry (the last three
// through the helpers of testing/core/fixture.h).
//
//   class DemoTest : public plat::testing::TempRoot {};
//   TEST_F(DemoTest, EndsOnKey) {
//     int code = plat::testing::run_in_process(WinMain, {"/s"}, "at 100 key Escape\n");
//     EXPECT_EQ(code, 0);
//   }
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "win_main.h"

namespace plat::testing {

// Runs `entry` as the program's WinMain with the arguments after the program name and
// the script text (none when empty). Returns the exit code as the process would
// have it (99 for a failed expect-exit). Windows the program left
// behind are dropped afterwards without messages; the screen stays as it was.
int run_in_process(WinMainProc entry, const std::vector<std::string>& args,
                   std::string_view script = {}, const std::string& program_name = "program.exe");

struct ChildResult {
  int exit_code = -1;   // -1: did not end in time (killed) or could not start
  std::string output;   // what it wrote to stdout and stderr
};

// Starts `program` from SAVERS_BIN (or the folder of built programs) with the current
// environment (the test's root, clock and back end) plus SAVERS_SCRIPT, and waits at
// most `timeout_ms` real milliseconds.
ChildResult run_child(const std::string& program, const std::vector<std::string>& args,
                      std::string_view script = {}, int timeout_ms = 60000);

// Runs `program` as a check of its dialog templates (SAVERS_CHECK_DIALOGS): one line
// for each caption wider than its control, or a line saying the check did not run.
std::vector<std::string> dialog_caption_faults(const std::string& program);

// A started child that runs beside the test until stop() (for cross-process checks).
class Child {
 public:
  Child(const std::string& program, const std::vector<std::string>& args,
        std::string_view script = {});
  ~Child();
  bool running();
  // Waits for the end (at most timeout_ms); the exit code (also of an end running()
  // saw) or -1.
  int wait(int timeout_ms = 30000);
  void kill();
  int pid() const { return pid_; }

 private:
  int pid_ = -1;
  int exit_code_ = -1;
  std::string script_file_;
};

// The virtual screen as 0x00RRGGBB pixels, row by row.
std::vector<std::uint32_t> screen_pixels(int* width = nullptr, int* height = nullptr);
std::uint32_t screen_pixel(int x, int y);

}  // namespace plat::testing
