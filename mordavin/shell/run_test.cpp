// Whole runs of the saver against scripts, in process.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "password.h"
#include "settings.h"
#include "shell_test_util.h"
#include "testing/programs/runner.h"
#include "testing/programs/snapshot.h"
#include "votes.h"
#include "win_main.h"

namespace {

const std::vector<std::string> kRun = {"/s", "-r", "7", "-m", "1"};

int count_of(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

bool has_event(const std::vector<std::string>& events, const std::string& what) {
  for (const auto& e : events)
    if (e.find(what) != std::string::npos) return true;
  return false;
}

}  // namespace

class Run : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    // Not a first run, drawing allowed.
    plat::testing::set_profile_value(kSettingsFile, kSettingsSection, "version", kVersionText);
  }
  // One whole run in a root of its own (the virtual clock starts again at 0), with
  // snapshots read back before the root goes.
  static std::vector<plat::testing::Picture> run_with_snaps() {
    plat::testing::ScopedRoot scope;
    app.restart(1);
    run_total = fade_total = 0;
    t_done = false;
    plat::testing::set_profile_value(kSettingsFile, kSettingsSection, "version", kVersionText);
    std::ostringstream script;
    std::vector<std::string> names;
    for (int t : {500, 3000, 9000, 20000}) {
      names.push_back((scope.root() / ("snap" + std::to_string(t) + ".png")).string());
      script << "at " << t << " snap " << names.back() << "\n";
    }
    script << "at 21000 key Escape\nat 25000 expect-exit 0\n";
    EXPECT_EQ(plat::testing::run_in_process(WinMain, kRun, script.str(), "mordavin.scr"), 0);
    std::vector<plat::testing::Picture> pics;
    for (const auto& n : names) pics.push_back(plat::testing::read_png(n));
    return pics;
  }
};

TEST_F(Run, SeveralDesignsAVoteAndAnEndingKey) {
  // "-l" and "-d" keep every design's lines in the trace; "D" keeps the file at the end.
  const std::vector<std::string> args = {"/s", "-r", "5", "-m", "1", "-l", "-d"};
  const char* script =
      "at 1000 key F4\n"
      "at 1500 text D\n"
      "at 1600 move 5 5\n"     // small moves never end the run
      "at 1700 move 20 20\n"
      "at 30000 key Escape\n"
      "at 40000 expect-exit 0\n";
  EXPECT_EQ(plat::testing::run_in_process(WinMain, args, script, "mordavin.scr"), 0);
  auto trace = read_win("C:\\WINDOWS\\TEMP\\trace.txt");
  ASSERT_TRUE(trace);
  EXPECT_GE(count_of(*trace, "savewin2.c line 603"), 3) << "several design changes";
  EXPECT_GE(count_of(*trace, "savewin2.c line 350"), 2) << "the vote rebuilt the list";
  EXPECT_TRUE(plat::testing::profile_value(kVotesFile, kVotesSection, "sv"));
  EXPECT_EQ(plat::testing::profile_value(kVotesFile, kVotesSection, "colors")->find(';'), std::string::npos);
  // Without a password the system is never told that a saver runs.
  EXPECT_FALSE(has_event(events(), "spi screensaverrunning"));
}

TEST_F(Run, SameSeedSameSnapshots) {
  auto first = run_with_snaps();
  auto second = run_with_snaps();
  ASSERT_EQ(first.size(), second.size());
  for (std::size_t i = 0; i < first.size(); ++i) {
    ASSERT_FALSE(first[i].rgb.empty());
    EXPECT_EQ(first[i].rgb, second[i].rgb) << "snapshot " << i;
  }
}

TEST_F(Run, PasswordSetByTheSetupDialogIsAskedForByAProtectedRun) {
  const char* setup =
      "at 100 dlg check 128\n"
      "at 110 dlg set 124 \"Open Sesame\"\n"
      "at 120 dlg set 125 \"open sesame\"\n"
      "at 130 dlg click 1\n"
      "at 1000 expect-exit 0\n";
  EXPECT_EQ(plat::testing::run_in_process(WinMain, {"/a", "1234"}, setup, "mordavin.scr"), 0);
  auto stored = profile(kSettingsFile, kSettingsSection, "password");
  ASSERT_TRUE(stored);
  EXPECT_TRUE(is_digest_form(*stored));
  EXPECT_TRUE(password_matches("OPEN SESAME", *stored));

  const char* run =
      "at 2000 key x\n"                       // the prompt opens
      "at 2100 dlg set 104 \"open sesam\"\n"
      "at 2200 dlg click 1\n"                 // wrong: back to the saver
      "at 4000 click left 400 300\n"          // asks again
      "at 4100 dlg set 104 \"Open SESAME\"\n"
      "at 4200 dlg click 1\n"
      "at 9000 expect-exit 0\n";
  EXPECT_EQ(plat::testing::run_in_process(WinMain, kRun, run, "mordavin.scr"), 0);
  auto ev = events();
  EXPECT_TRUE(has_event(ev, "spi screensaverrunning 1"));
  EXPECT_TRUE(has_event(ev, "spi screensaverrunning 0"));
}

TEST_F(Run, WrongOldPasswordKeepsTheSetupOpen) {
  plat::testing::set_profile_value(kSettingsFile, kSettingsSection, "password", make_stored_password("one"));
  const char* setup =
      "at 100 dlg check 128 0\n"       // turn protection off...
      "at 110 dlg click 1\n"           // ...without the old password: "Enter old password"
      "at 150 dlg click 1\n"           // the message box
      "at 200 dlg set 123 \"two\"\n"
      "at 210 dlg click 1\n"           // "Old password is not correct"
      "at 250 dlg click 1\n"
      "at 300 dlg set 123 \"ONE\"\n"
      "at 310 dlg click 1\n"
      "at 1000 expect-exit 0\n";
  EXPECT_EQ(plat::testing::run_in_process(WinMain, {"/a"}, setup, "mordavin.scr"), 0);
  EXPECT_FALSE(profile(kSettingsFile, kSettingsSection, "password"));
  auto ev = events();
  EXPECT_TRUE(has_event(ev, "Enter old password"));
  EXPECT_TRUE(has_event(ev, "Old password is not correct"));
}

TEST_F(Run, PreviewAndSecondStartsEndAtOnce) {
  EXPECT_EQ(plat::testing::run_in_process(WinMain, {"/p", "1234"}, "", "mordavin.scr"), 0);
  EXPECT_EQ(plat::testing::run_in_process(WinMain, {"/s", "/p"}, "", "mordavin.scr"), 0);
  // "/p" without a window id is refused before the program starts.
  EXPECT_EQ(plat::testing::run_in_process(WinMain, {"/p", "/s"}, "", "mordavin.scr"), 1);
  // Nothing was made: no settings written.
  EXPECT_FALSE(profile(kSettingsFile, kSettingsSection, "hide mouse"));
}

TEST_F(Run, SpeedKeyIsStored) {
  const char* script = "at 1000 text 1\nat 2000 key Escape\nat 3000 expect-exit 0\n";
  EXPECT_EQ(plat::testing::run_in_process(WinMain, kRun, script, "mordavin.scr"), 0);
  EXPECT_EQ(profile(kSettingsFile, kSettingsSection, "speed"), "1");
}
