// The configuration dialog, driven by scripts, and its scroll bars.
#include "dialog.h"

#include <gtest/gtest.h>

#include <sys/prctl.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>

#include "testing/core/fixture.h"
#include "testing/programs/runner.h"

namespace {

using plat::testing::profile_value;
using plat::testing::set_profile_value;

TEST(ScrollTarget, CodesMoveWithinTheRange) {
  const Range r{1, 100};
  struct Case {
    int code, pos, thumb;
    bool moves;
    int want;
  } cases[] = {
      {SB_LINELEFT, 50, 0, true, 49},   {SB_LINERIGHT, 50, 0, true, 51},  {SB_LINELEFT, 1, 0, true, 1},
      {SB_PAGELEFT, 50, 0, true, 40},   {SB_PAGERIGHT, 95, 0, true, 100}, {SB_THUMBPOSITION, 50, 77, true, 77},
      {SB_THUMBPOSITION, 50, 300, true, 100},
      {6, 50, 0, true, 100},  // code 6: the highest value
      {7, 50, 0, true, 1},    // code 7: the lowest
      {SB_THUMBTRACK, 50, 10, false, 0}, {SB_ENDSCROLL, 50, 0, false, 0},
  };
  for (const Case& c : cases) {
    int out = 0;
    EXPECT_EQ(ScrollTarget(c.code, c.pos, c.thumb, r, &out), c.moves) << c.code;
    if (c.moves) { EXPECT_EQ(out, c.want) << c.code << " from " << c.pos; }
  }
  // A page is a tenth of the range's span, at least 1.
  int out = 0;
  ScrollTarget(SB_PAGERIGHT, 0, 0, Range{0, 5}, &out);
  EXPECT_EQ(out, 1);
  ScrollTarget(SB_PAGERIGHT, 10, 0, Range{10, 3000}, &out);
  EXPECT_EQ(out, 311);
}

TEST(TestRun, StartsTheProgramsOwnFile) {
  EXPECT_EQ(TestRunCommandLine("C:\\Program Files\\Savers\\nevastra.scr"),
            "\"C:\\Program Files\\Savers\\nevastra.scr\" /s **TEST**");
}

class DialogTest : public plat::testing::TempRoot {
 protected:
  int run(const std::string& script) {
    return plat::testing::run_in_process(WinMain, {"/c"}, script, "nevastra.scr");
  }
  std::optional<std::string> value(const char* section, const char* key, const char* file = "nevastra.ini") {
    return profile_value(file, section, key);
  }
};

TEST_F(DialogTest, FirstRunSavesTheDefaultSet) {
  ASSERT_EQ(run("at 100 dlg click 1\n"), 0);
  EXPECT_EQ(value("nevastra", "TAG"), "0");
  EXPECT_EQ(value("dynamic", "sight"), "7");
  EXPECT_EQ(value("dynamic", "MainSpeed"), "20");
  EXPECT_EQ(value("dynamic", "yangle"), "1,150,1000,5");
  EXPECT_EQ(value("Primary", "Stars"), "80");
  EXPECT_EQ(value("Primary", "Length"), "400");
  EXPECT_EQ(value("Primary", "Color"), "1");
  EXPECT_EQ(value("Secondary", "Stars"), "160");
  EXPECT_EQ(value("Secondary", "Length"), "10");
  EXPECT_EQ(value("Secondary", "Brightness"), "80");
  EXPECT_EQ(value("control", "DarkDelay"), "900000");
  EXPECT_EQ(value("Dialog", "FlightSet"), "0");
  EXPECT_EQ(value("control", "WaveFile").value_or(""), "");
}

TEST_F(DialogTest, EditsAreCutToTheirRangesAndGroupsChosenByTheCombos) {
  set_profile_value("nevastra.ini", "Dialog", "FlightSet", "7");
  set_profile_value("nevastra.ini", "Dialog", "StarSet", "-1");
  std::string script =
      "at 100 dlg set 2036 150\n"     // speed: cut to 100
      "at 110 dlg set 2040 777\n"     // stars of the primary group
      "at 120 dlg select 2054 1\n"    // the secondary group
      "at 130 dlg set 2040 9999\n"    // cut to 5000
      "at 140 dlg set 2068 30\n"      // brightness 70 %
      "at 150 dlg select 2006 9\n"    // dynamic view
      "at 160 dlg select 2051 2\n"    // the z angle
      "at 170 dlg check 2052 0\n"     // switched off
      "at 180 dlg set 2035 0\n"       // its rate: cut to 1
      "at 190 dlg check 2050 1\n"     // dark delay on
      "at 200 dlg set 2038 2\n"       // two minutes
      "at 210 dlg select 2007 3\n"    // ping-pong scanner
      "at 300 dlg click 1\n";
  ASSERT_EQ(run(script), 0);
  EXPECT_EQ(value("dynamic", "MainSpeed"), "100");
  EXPECT_EQ(value("Primary", "Stars"), "777");
  EXPECT_EQ(value("Secondary", "Stars"), "5000");
  EXPECT_EQ(value("Secondary", "Brightness"), "70");
  EXPECT_EQ(value("dynamic", "sight"), "9");
  EXPECT_EQ(value("dynamic", "zangle"), "0,200,105,1");
  EXPECT_EQ(value("control", "DarkDelayFlag"), "1");
  EXPECT_EQ(value("control", "DarkDelay"), "120000");
  EXPECT_EQ(value("control", "Scanner"), "3");
  EXPECT_EQ(value("Dialog", "FlightSet"), "2");
  EXPECT_EQ(value("Dialog", "StarSet"), "1");
}

TEST_F(DialogTest, CancelWritesNothingAndTheButtonsRestoreOrReset) {
  ASSERT_EQ(run("at 100 dlg set 2036 55\nat 200 dlg click 2\n"), 0);
  EXPECT_FALSE(value("dynamic", "MainSpeed").has_value());

  set_profile_value("nevastra.ini", "nevastra", "TAG", "0");
  set_profile_value("nevastra.ini", "dynamic", "MainSpeed", "66");
  set_profile_value("nevastra.ini", "Primary", "Stars", "12");
  // Changed, then restored from the file: the file's values are saved.
  ASSERT_EQ(run("at 100 dlg set 2036 55\nat 110 dlg click 2057\nat 200 dlg click 1\n"), 0);
  EXPECT_EQ(value("dynamic", "MainSpeed"), "66");
  EXPECT_EQ(value("Primary", "Stars"), "12");
  // The default set.
  ASSERT_EQ(run("at 110 dlg click 2059\nat 200 dlg click 1\n"), 0);
  EXPECT_EQ(value("dynamic", "MainSpeed"), "20");
  EXPECT_EQ(value("Primary", "Stars"), "80");
}

TEST_F(DialogTest, DoubleSizeOnlyForPointStars) {
  // Length 400: the box is greyed and a click does nothing.
  ASSERT_EQ(run("at 100 dlg click 2064\nat 200 dlg click 1\n"), 0);
  EXPECT_EQ(value("Primary", "Size"), "1");
  ASSERT_EQ(run("at 100 dlg set 2042 1\nat 110 dlg click 2064\nat 200 dlg click 1\n"), 0);
  EXPECT_EQ(value("Primary", "Length"), "1");
  EXPECT_EQ(value("Primary", "Size"), "2");
}

// Waits for every process this one adopted (see PR_SET_CHILD_SUBREAPER) to end.
void WaitForAdoptedProcesses() {
  int status = 0;
  while (::waitpid(-1, &status, 0) > 0 || errno == EINTR) {
  }
}

TEST_F(DialogTest, TestButtonWritesTheTestFileAndStartsTheProgramItself) {
  // The dialog runs as a process of its own; its test run inherits the script and ends
  // on its key, after the dialog has gone. This process adopts the test run when the
  // dialog ends, so it can wait for the run's end, whatever the machine's speed.
  std::string script =
      "at 100 dlg set 2036 33\n"
      "at 110 dlg select 2055 5\n"
      "at 200 dlg click 2067\n"
      "at 300 dlg click 2\n"
      "at 2000 key Escape\n";
  ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  {
    plat::testing::Child dialog("nevastra.scr", {"/c"}, script);
    EXPECT_EQ(dialog.wait(240000), 0);
    // Within the dialog's scope: the script file the test run reads lives as long.
    WaitForAdoptedProcesses();
  }
  ::prctl(PR_SET_CHILD_SUBREAPER, 0);
  // The test run's drawing thread writes the mean frame time when it ends.
  EXPECT_TRUE(value("nevastra", "AVR").has_value());
  EXPECT_EQ(value("nevastra", "TAG", "nevastra~.ini"), "0");
  EXPECT_EQ(value("dynamic", "MainSpeed", "nevastra~.ini"), "33");
  EXPECT_EQ(value("Primary", "Color", "nevastra~.ini"), "5");
  // Nothing saved: the normal file holds only what the test run wrote.
  EXPECT_FALSE(value("dynamic", "MainSpeed").has_value());
  bool started = false;
  for (const auto& e : events())
    if (e.find("nevastra.scr /s **TEST** -> started") != std::string::npos) started = true;
  EXPECT_TRUE(started);
}

TEST_F(DialogTest, ATestRunThatCannotStartIsToldAndTheButtonDisabled) {
  // No program to start.
  auto empty = root() / "nobin";
  std::filesystem::create_directories(empty);
  const char* old_bin = std::getenv("SAVERS_BIN");
  std::string saved = old_bin ? old_bin : "";
  ::setenv("SAVERS_BIN", empty.c_str(), 1);
  ::setenv("SAVERS_START_FAILS", "1", 1);
  std::string script =
      "at 100 dlg click 2067\n"
      "at 200 dlg click 1\n"     // "Schade" closes the notice
      "at 300 dlg click 2067\n"  // greyed now
      "at 400 dlg click 2\n";
  int code = run(script);
  ::unsetenv("SAVERS_START_FAILS");
  if (old_bin) ::setenv("SAVERS_BIN", saved.c_str(), 1); else ::unsetenv("SAVERS_BIN");
  ASSERT_EQ(code, 0);
  int failed = 0;
  for (const auto& e : events()) failed += e.find("-> failed") != std::string::npos;
  EXPECT_EQ(failed, 1);
  EXPECT_EQ(value("nevastra", "TAG", "nevastra~.ini"), "0");
}

}  // namespace
