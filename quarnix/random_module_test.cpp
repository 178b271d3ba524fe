#include "random_module.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "module_table.h"
#include "palette.h"
#include "schemes.h"
#include "testing/core/fixture.h"
#include "win_crt.h"

namespace quarnix {
namespace {

// How many draws of the generator a call made: compared against a replay of the seed.
template <class F>
int draws_made(unsigned seed, F f) {
  crt_srand(seed);
  f();
  int next = crt_rand();
  crt_srand(seed);
  for (int n = 0; n < 10000; ++n)
    if (crt_rand() == next) return n;
  return -1;
}

TEST(ModuleSubset, OnlyBaselineModulesCountUnlessTheDrawsRunOut) {
  bool plasma_only[kModuleCount] = {};
  plasma_only[kPlasma] = true;
  plasma_only[kRandomModule] = true;
  for (unsigned seed : {1u, 7u, 99u}) {
    bool on[kModuleCount] = {};
    crt_srand(seed);
    DrawModuleSubset(plasma_only, 3, on);
    for (int i = 0; i < kModuleCount; ++i) EXPECT_EQ(on[i], i == kPlasma) << seed << " " << i;
  }
  // Only the Random module in the baseline: 202 draws, then one more picks a module.
  bool random_only[kModuleCount] = {};
  random_only[kRandomModule] = true;
  bool on[kModuleCount] = {};
  EXPECT_EQ(draws_made(3, [&] { DrawModuleSubset(random_only, 1, on); }), 203);
  int count = 0;
  for (int i = 0; i < kModuleCount; ++i) count += on[i];
  EXPECT_EQ(count, 1);
  EXPECT_FALSE(on[kRandomModule]);
  // Maximum 0 draws nothing.
  bool none[kModuleCount] = {};
  EXPECT_EQ(draws_made(3, [&] { DrawModuleSubset(plasma_only, 0, none); }), 0);
}

class RandomModuleTest : public plat::testing::TempRoot {
 protected:
  void SetUp() override {
    TempRoot::SetUp();
    crt_srand(11);
    HKEY h;
    RegCreateKeyEx(HKEY_CURRENT_USER, (std::string("Control Panel\\") + kSection).c_str(), 0, nullptr, 0,
                   KEY_ALL_ACCESS, nullptr, &h, nullptr);
    RegCloseKey(h);
    BuildControlValueNames();
    ClearModuleTable(nullptr, 320, 240);
    pal = new PaletteAnimator;
    SetPaletteDefaults(pal);
    g_palette = pal;
    DeclareModuleTable();
    for (bool& e : g_enabled) e = false;
    g_scheme = SchemeValues{};
    ResetRandomModule();
  }
  void TearDown() override {
    g_palette = nullptr;
    delete pal;
    TempRoot::TearDown();
  }
  EffectModule& random() { return g_modules[kRandomModule]; }
  void set_mode(int mode, int max = 1, int random_controls = 0) {
    random().controls[0].value = mode;
    random().controls[1].value = max;
    random().controls[3].value = random_controls;
  }
  PaletteAnimator* pal = nullptr;
};

TEST_F(RandomModuleTest, PicksAmongTheSavedSchemesAndLearnsTheirCount) {
  std::string none;
  EXPECT_FALSE(PickSavedScheme(none));  // the key is made, but holds nothing
  EXPECT_EQ(g_random_module.schemeCount, 0);

  ResetRandomModule();
  std::set<std::string> made;
  for (int i : {kBezier, kCyclic, kPattern, kPlasma, kPolygon}) {
    std::string name = std::string("[D] ") + kModuleNames[i];
    HKEY h;
    RegCreateKeyEx(HKEY_CURRENT_USER, SchemeKey(name).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr);
    RegCloseKey(h);
    made.insert(name);
  }
  std::set<std::string> seen;
  for (int n = 0; n < 60; ++n) {
    std::string name;
    ASSERT_TRUE(PickSavedScheme(name));
    seen.insert(name);
  }
  EXPECT_EQ(seen, made);
  EXPECT_EQ(g_random_module.schemeCount, 5);
}

TEST_F(RandomModuleTest, SchemeModeNeverKeepsASchemeThatUsesRandom) {
  CreateDefaultScheme(kPolygon, "[D]", kEffectRandom);
  CreateDefaultScheme(kModuleCount, "[R] Saved Sound Settings", kEffectRandom);
  CreateDefaultScheme(kModuleCount, "[R] Other", kEffectRandom);
  DWORD before = 0, after = 0;
  for (int mode : {1, 2}) {  // 2 without an analyser behaves like 1
    for (int round = 0; round < 3; ++round) {
      for (bool& e : g_enabled) e = false;
      g_enabled[kRandomModule] = true;
      set_mode(mode);
      g_scheme.Priority = 32;
      g_scheme.ShowName = 1;
      ResetRandomModule();
      before = GetTickCount();
      RandomModuleStart(&random());
      after = GetTickCount();
      EXPECT_STREQ(g_scheme_name, "[D] Polygon");
      for (int i = 0; i < kModuleCount; ++i) EXPECT_EQ(g_enabled[i], i == kPolygon || i == kRandomModule) << i;
      // The scheme-wide values of the first scheme come back after the load.
      EXPECT_EQ(g_scheme.Priority, 32u);
      EXPECT_EQ(g_scheme.ShowName, 1u);
    }
  }
  // The channel events are due half a second after the change.
  EXPECT_GE(pal->event_due[0], before + 500);
  EXPECT_LE(pal->event_due[0], after + 500);
}

TEST_F(RandomModuleTest, WithNoSavedSchemeTheRunningModulesStay) {
  g_enabled[kPolygon] = g_enabled[kRandomModule] = true;
  set_mode(1);
  RandomModuleStart(&random());
  EXPECT_TRUE(g_enabled[kPolygon]);
  EXPECT_TRUE(g_enabled[kRandomModule]);
  EXPECT_EQ(g_random_module.schemeCount, 0);
  RandomModuleStart(&random());  // again, with the count already 0
  EXPECT_TRUE(g_enabled[kPolygon]);
}

TEST_F(RandomModuleTest, SubsetModeDrawsFromTheFirstBaselineOnly) {
  g_enabled[kPolygon] = g_enabled[kRandomModule] = true;
  set_mode(0, 2, 1);
  random().controls[2].value = 5;
  DWORD before = GetTickCount();
  RandomModuleStart(&random());
  DWORD after = GetTickCount();
  for (int i = 0; i < kModuleCount; ++i) EXPECT_EQ(g_enabled[i], i == kPolygon || i == kRandomModule) << i;
  // Random Controls: every slot of the started module is Random-sourced and in range.
  for (const ModuleControl& c : g_modules[kPolygon].controls) EXPECT_EQ(c.source, kRandom);
  const ModuleControl& sides = g_modules[kPolygon].controls[0];
  EXPECT_GE(sides.value, sides.min);
  EXPECT_LE(sides.value, sides.max);
  EXPECT_GE(g_random_module.nextPick, before + 5000);
  EXPECT_LE(g_random_module.nextPick, after + 5000);

  // A later change still draws from the first baseline, not from what runs now.
  g_enabled[kPolygon] = false;
  g_enabled[kStain] = true;
  RandomModuleStart(&random());
  EXPECT_TRUE(g_enabled[kPolygon]);
  EXPECT_FALSE(g_enabled[kStain]);

  // Step changes nothing before the Duration has run out.
  g_enabled[kStain] = true;
  RandomModuleStep(&random());
  EXPECT_TRUE(g_enabled[kStain]);
}

}  // namespace
}  // namespace quarnix
