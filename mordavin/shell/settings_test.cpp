/*
 * Runs first_start and read_options on a windowless SaveWin and compares its fields, the shell's
 * globals and the keys left in "control.ini". The tests prepare the file through the platform's
 * profile helpers, so the code under test finds it as a real start would. Most call first_start
 * before read_options, because the first decides first_run and may write keys that the second then
 * reads.
 */
#include <gtest/gtest.h>

#include <functional>

#include "settings.h"
#include "shell_test_util.h"
#include "votes.h"

class Settings : public ShellTest {
 protected:
  // An empty optional means that the key is missing, which setting() cannot tell from an empty
  // value.
  std::optional<std::string> key(const char* k) const { return profile(kSettingsFile, kSettingsSection, k); }
  void set(const char* k, const char* v) const {
    plat::testing::set_profile_value(kSettingsFile, kSettingsSection, k, v);
  }
};

// The older section counts because it has a "version". Its speed of 1 must be copied before
// read_options runs, or the speed would be the first-run 3.
TEST_F(Settings, FirstStartWritesDefaultsAndCopiesTheOlderSection) {
  plat::testing::set_profile_value(kSettingsFile, kOlderSection, "version", "3.1");
  plat::testing::set_profile_value(kSettingsFile, kOlderSection, "speed", "1");
  plat::testing::set_profile_value(kSettingsFile, kOlderSection, "text", "hello;world");
  plat::testing::set_profile_value(kSettingsFile, kOlderSection, "ignore mouse", "yes");  // not copied
  SaveWin w{SaveWin::NoWindow{}};
  w.first_start();
  w.read_options();
  EXPECT_TRUE(w.first_run);
  EXPECT_EQ(key("image stretch"), "no");
  EXPECT_EQ(key("hide mouse"), "yes");
  EXPECT_EQ(key("version"), "4.0.8.1");
  EXPECT_EQ(key("speed"), "1");
  EXPECT_EQ(key("text"), "hello;world");
  EXPECT_FALSE(key("ignore mouse"));
  EXPECT_TRUE(w.safe_mode);
  // Follows from the "hide mouse" value that first_start has just written.
  EXPECT_TRUE(cursor_hidden);
  EXPECT_EQ(w.speed, 1);
}

TEST_F(Settings, NewVersionDeletesVotesAndKeepsOtherValues) {
  set("version", "4.0.7");
  set("speed", "2");
  plat::testing::set_profile_value(kVotesFile, kVotesSection, "sv", "1;2;3");
  SaveWin w{SaveWin::NoWindow{}};
  w.first_start();
  EXPECT_FALSE(w.first_run);
  EXPECT_EQ(key("version"), "4.0.8.1");
  EXPECT_FALSE(plat::testing::profile_value(kVotesFile, kVotesSection, "sv"));
  // The first-run defaults are not written when an earlier version is stored.
  EXPECT_FALSE(key("image stretch"));
}

// The stored version is the current one, so first_run can come from the switch alone.
TEST_F(Settings, MinusOneRunsAsAFirstRun) {
  set("version", "4.0.8.1");
  app.cmd_line = "/s -1";
  SaveWin w{SaveWin::NoWindow{}};
  w.first_start();
  w.read_options();
  EXPECT_TRUE(w.first_run);
  EXPECT_EQ(w.speed, 3);  // no "speed": 3 on a first run
}

TEST_F(Settings, ValuesAndTheirDefaults) {
  set("version", "4.0.8.1");
  struct Case {
    const char* k;
    const char* v;  // nullptr: the key is missing
    std::function<bool(const SaveWin&)> ok;
  } cases[] = {
      {"speed", nullptr, [](const SaveWin& w) { return w.speed == 2 && w.speed_setting == 2; }},
      {"speed", "5", [](const SaveWin& w) { return w.speed == 5; }},  // taken as it stands
      {"speed", "junk", [](const SaveWin& w) { return w.speed == 0; }},
      {"invert region", nullptr, [](const SaveWin& w) { return w.invert_region; }},
      {"invert region", "no", [](const SaveWin& w) { return !w.invert_region; }},
      {"invert region", "NO", [](const SaveWin& w) { return w.invert_region; }},
      {"image stretch", "no", [](const SaveWin& w) { return w.safe_mode; }},
      {"image stretch", nullptr, [](const SaveWin& w) { return !w.safe_mode; }},
      {"ignore mouse", "Yes", [](const SaveWin& w) { return !w.ignore_mouse; }},
      {"ignore mouse", "yes", [](const SaveWin& w) { return w.ignore_mouse; }},
      {"hide mouse", nullptr, [](const SaveWin&) { return !cursor_hidden; }},
      {"bitmaps dir", "C:\\pics", [](const SaveWin& w) {
         return w.bitmaps_dir == "C:\\pics\\" && w.excluded_savers.index_of(24) < 0;
       }},
      {"bitmaps dir", "C:\\pics\\", [](const SaveWin& w) { return w.bitmaps_dir == "C:\\pics\\"; }},
      {"bitmaps dir", nullptr, [](const SaveWin& w) {
         return w.bitmaps_dir.empty() && !w.bitmaps_often && w.excluded_savers.index_of(24) >= 0;
       }},
  };
  for (const auto& c : cases) {
    // A null value deletes the key, which makes the "missing" cases.
    WritePrivateProfileString(kSettingsSection, c.k, c.v, kSettingsFile);
    // This global outlives the window, so a case that hides the cursor would otherwise affect the
    // next.
    cursor_hidden = false;
    SaveWin w{SaveWin::NoWindow{}};
    w.first_start();
    w.read_options();
    EXPECT_TRUE(c.ok(w)) << c.k << " = " << (c.v ? c.v : "(missing)");
    // Leaves just the version for the next case, so that no case sees the value of another.
    WritePrivateProfileString(kSettingsSection, c.k, nullptr, kSettingsFile);
  }
}

// The same window reads twice: the "no" has no effect without a folder and counts as set once
// there is one.
TEST_F(Settings, BitmapsOftenCountsWhenAFolderIsSet) {
  set("version", "4.0.8.1");
  set("bitmaps often", "no");
  SaveWin w{SaveWin::NoWindow{}};
  w.read_options();
  EXPECT_FALSE(w.bitmaps_often);  // no folder
  set("bitmaps dir", "C:\\p");
  w.read_options();
  EXPECT_TRUE(w.bitmaps_often);
}
