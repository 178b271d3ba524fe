/*
 * Checks how the list of available designs is built, how the next design is chosen from it, and
 * which designs the factory can make. The tests create a SaveWin without a window, set its fields
 * directly, and call make_avail_savers before next_saver, which works from that list. Settings
 * reach the code through profile values written by the test. Where random draws matter, the
 * generator is reseeded over many seeds so that the checked rule does not rest on one lucky
 * sequence.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "engine/saver.h"
#include "factory.h"
#include "settings.h"
#include "shell_test_util.h"

class Avail : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    plat::testing::set_profile_value(kSettingsFile, kSettingsSection, "version", kVersionText);
  }
  static std::vector<int> list(const List<int>& l) {
    std::vector<int> v;
    for (std::int32_t i = 0; i < l.count; ++i) v.push_back(*l.at(i));
    return v;
  }
};

// One to five picks plus the closing design 3 give the sizes 2 to 6. Candidates may repeat, so
// only membership is checked.
TEST_F(Avail, SpeedOnePicksSlowCandidatesThenTheFade) {
  SaveWin w{SaveWin::NoWindow{}};
  w.speed = w.speed_setting = 1;
  for (int seed = 1; seed <= 40; ++seed) {
    app.rand.reseed(seed);
    w.make_avail_savers();
    auto v = list(w.avail_savers);
    ASSERT_GE(v.size(), 2u);
    ASSERT_LE(v.size(), 6u);
    EXPECT_EQ(v.back(), 3);
    for (std::size_t i = 0; i + 1 < v.size(); ++i)
      EXPECT_TRUE(std::set<int>({11, 22, 21, 9, 29}).count(v[i])) << v[i];
  }
}

// Covers several sources of exclusion: the setting for 1, 2 and 3, the fonts switch for 5, and the
// built-in entry 0. The text x and the number beyond 32 bits must not disturb the entries before
// them.
TEST_F(Avail, ExcludedDesignsNeverEnter) {
  plat::testing::set_profile_value(kSettingsFile, kSettingsSection, "exclude", "1;2;3;x;99999999999");
  plat::testing::set_profile_value(kSettingsFile, kSettingsSection, "fonts", "no");
  SaveWin w{SaveWin::NoWindow{}};
  w.speed = w.speed_setting = 2;
  for (int seed = 1; seed <= 40; ++seed) {
    app.rand.reseed(seed);
    w.make_avail_savers();
    for (int d : list(w.avail_savers)) {
      EXPECT_TRUE(d != 1 && d != 2 && d != 3 && d != 5 && d != 0) << d;
      EXPECT_TRUE(d != 24) << "no bitmaps folder";
    }
  }
}

// With every design excluded the sweeps run to their bound with an empty list, so the fallback
// must be the sole entry.
TEST_F(Avail, ListThatCannotBeFilledFallsBackOnce) {
  std::string all;
  for (int d = 1; d <= 29; ++d) all += std::to_string(d) + ";";
  plat::testing::set_profile_value(kSettingsFile, kSettingsSection, "exclude", all);
  SaveWin w{SaveWin::NoWindow{}};
  w.speed = w.speed_setting = 2;
  w.screen_erased = true;
  w.make_avail_savers();
  EXPECT_EQ(list(w.avail_savers), std::vector<int>{fallback_design()});
}

// The fallback is itself among the excluded designs, so it can enter only through the final
// append; hence it stands last and is counted once.
TEST_F(Avail, ErasedScreenGrowsUntilADesignPaintsANewPicture) {
  // Only designs without a new picture may come: the list grows, then falls back.
  plat::testing::set_profile_value(kSettingsFile, kSettingsSection, "exclude",
                                   "1;2;6;8;10;11;13;20;21;22;26;28;29");
  SaveWin w{SaveWin::NoWindow{}};
  w.speed = w.speed_setting = 2;
  w.screen_erased = true;
  w.make_avail_savers();
  auto v = list(w.avail_savers);
  EXPECT_EQ(v.back(), fallback_design());
  EXPECT_EQ(std::count(v.begin(), v.end(), fallback_design()), 1);
}

TEST_F(Avail, DevelopmentSwitchesOutsideTheirRangesGiveTheDefaultDesign) {
  app.cmd_line = "/s -y 99";
  SaveWin w{SaveWin::NoWindow{}};
  w.make_avail_savers();
  // Later designs are put in front of the requested one, so the test looks for it anywhere in the
  // list.
  EXPECT_GE(w.avail_savers.index_of(kDefaultDesign), 0);
}

class Choice : public Avail {};

// A fixed design repeats until a request overrides it for one choice; the request is then negated,
// which marks it as served. Cycle mode counts on from 27 and wraps from 29 to 1. Nine choices are
// made in all, yet the history holds 5, newest first.
TEST_F(Choice, FixedDesignCycleModeAndRequests) {
  SaveWin w{SaveWin::NoWindow{}};
  w.speed = w.speed_setting = 2;
  w.make_avail_savers();
  w.fixed_design = 12;
  for (int i = 0; i < 3; ++i) {
    w.next_saver();
    EXPECT_EQ(*w.design_history.at(0), 12);
  }
  w.design_request = 25;
  w.next_saver();
  EXPECT_EQ(*w.design_history.at(0), 25);
  EXPECT_EQ(w.design_request, -25);
  w.next_saver();
  EXPECT_EQ(*w.design_history.at(0), 12);

  w.cycle_mode = true;
  w.design_cycle = 27;
  std::vector<int> got;
  for (int i = 0; i < 4; ++i) {
    w.next_saver();
    got.push_back(*w.design_history.at(0));
  }
  EXPECT_EQ(got, (std::vector<int>{28, 29, 1, 2}));
  EXPECT_EQ(w.design_history.count, 5);
}

TEST_F(Choice, FirstRunStartsWithDesign29) {
  SaveWin w{SaveWin::NoWindow{}};
  w.first_run = true;
  w.make_avail_savers();
  w.next_saver();
  EXPECT_EQ(*w.design_history.at(0), 29);
}

TEST_F(Choice, RunTotalCountsACutShortDesignAsOneMinuteAndNeverWraps) {
  SaveWin w{SaveWin::NoWindow{}};
  w.make_avail_savers();
  w.next_saver();
  EXPECT_EQ(run_total, 1u);
  // From 0 the take-back stops at 0, so the design's own minutes come back.
  const auto first = static_cast<std::uint32_t>(w.current_saver->run_minutes());
  run_total = 0;
  w.current_saver->finish();
  // An unsigned total taken below 0 would wrap to about 4 billion, which this bound catches.
  EXPECT_LT(run_total, 1000000u);
  w.next_saver();
  EXPECT_EQ(run_total, first);
  run_total = 100;
  w.current_saver->finish();
  w.next_saver();
  // 100 plus the single minute counted for a design that was cut short.
  EXPECT_EQ(run_total, 101u);
  const auto minutes = static_cast<std::uint32_t>(w.current_saver->run_minutes());
  w.next_saver();  // ran out normally: its run minutes
  EXPECT_EQ(run_total, 101u + minutes);
}

TEST(Factory, EveryDesignHasItsOwnClass) {
  // All 29 designs are built: none stands in for another.
  EXPECT_TRUE(stand_in_designs().empty());
  for (int n = 1; n <= 29; ++n) EXPECT_TRUE(design_exists(n)) << n;
  // 0 and 30 lie just outside the valid numbers on either side.
  EXPECT_FALSE(design_exists(0));
  EXPECT_FALSE(design_exists(30));
  EXPECT_EQ(fallback_design(), kDefaultDesign);
}
