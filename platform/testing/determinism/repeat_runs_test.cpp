// A headless run on the virtual clock is a function of its inputs: the same program,
// command line, script and files give the same snapshots and event log every time,
// also for the programs that draw from threads of their own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "kernel/paths.h"
#include "testing/core/fixture.h"
#include "testing/programs/runner.h"

namespace {

struct Case {
  const char* program;
  std::vector<std::string> args;
  const char* screen;
  std::function<void()> setup;  // settings written into the fresh root before the run
};

struct Outcome {
  int exit_code = -1;
  std::vector<std::string> shots;  // the snapshots' bytes
  std::vector<std::string> events;
};

constexpr int kShots[] = {700, 1500, 2600};

// One run in a root of its own.
Outcome run_once(const Case& c) {
  plat::testing::ScopedRoot root;
  ::setenv("SAVERS_SCREEN", c.screen, 1);
  if (c.setup) c.setup();
  std::string script;
  for (int t : kShots)
    script += "at " + std::to_string(t) + " snap " + (root.root() / (std::to_string(t) + ".png")).string() + "\n";
  script += "at 2700 key Escape\nat 6000 expect-exit 0\n";
  auto r = plat::testing::run_child(c.program, c.args, script);
  Outcome o;
  o.exit_code = r.exit_code;
  for (int t : kShots)
    o.shots.push_back(plat::testing::read_host_file(root.root() / (std::to_string(t) + ".png")).value_or(""));
  o.events = plat::testing::event_lines();
  ::unsetenv("SAVERS_SCREEN");
  return o;
}

TEST(DeterministicRuns, SameInputsGiveTheSameSnapshotsAndEvents) {
  using plat::testing::set_profile_value;
  const Case cases[] = {
      {"quarnix.scr", {"/s"}, "320x240x32", nullptr},
      {"GLIMMORA.EXE", {"/s"}, "320x240x32", nullptr},
      {"nevastra.scr", {"/s"}, "320x240x32", nullptr},
      {"nevastra.scr", {"/s"}, "320x240x8", [] {
         set_profile_value("nevastra.ini", "Primary", "Stars", "1500");
       }},
      {"brx.scr", {"/s"}, "320x240x32", nullptr},
      {"Vozo.scr", {"/s"}, "320x240x32", nullptr},
      {"OVRELLIX.SCR", {"/s"}, "320x240x32", [] {
         // Installed as its installer leaves it: the picture library in the system folder.
         std::error_code ec;
         std::filesystem::copy_file(plat::paths::bin_dir() / "NVIEWLIB.DLL",
                                    plat::testing::host_path("C:\\WINDOWS\\SYSTEM\\NVIEWLIB.DLL"), ec);
       }},
      {"Didudo.Scr", {"/s"}, "320x240x32", nullptr},
      {"zelkor32.scr", {"/s"}, "320x240x8", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + c.screen);
    const Outcome first = run_once(c);
    ASSERT_NE(first.exit_code, -1) << "did not end";
    for (std::size_t i = 0; i < first.shots.size(); ++i)
      EXPECT_FALSE(first.shots[i].empty()) << "no snapshot at " << kShots[i] << " ms";
    for (int again = 0; again < 2; ++again) {
      const Outcome o = run_once(c);
      EXPECT_EQ(o.exit_code, first.exit_code);
      for (std::size_t i = 0; i < first.shots.size(); ++i)
        EXPECT_TRUE(o.shots[i] == first.shots[i]) << "snapshot at " << kShots[i] << " ms differs";
      EXPECT_EQ(o.events, first.events);
    }
  }
}

}  // namespace
