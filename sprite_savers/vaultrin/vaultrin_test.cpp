// vaultrin.scr: the jumpers' fall, canopy and landing, the clock from FishSpeed, and a
// whole run.
#include <gtest/gtest.h>

#include <cmath>

#include "password.h"
#include "scene.h"
#include "testing/core/fixture.h"
#include "testing/programs/runner.h"
#include "testing/programs/snapshot.h"

namespace {

using plat::testing::run_child;
using plat::testing::set_profile_value;

constexpr const char* kIni = "C:\\WINDOWS\\SYSTEM\\hovrantss.ini";

class VaultrinScene : public plat::testing::TempRoot {
 protected:
  void SetUp() override {
    TempRoot::SetUp();
    vaultrin::SetIdentity();
    sprite::G = sprite::ShellValues{};
  }
};

TEST_F(VaultrinScene, SetUpPlacesThreeColumnsAboveTheTop) {
  sprite::G.FishSpeed = 4;
  vaultrin::VaultrinForm f;
  f.SetUpJumpers();
  EXPECT_EQ(f.Timer1.Interval(), 100u);
  EXPECT_EQ(sprite::G.NumFish, 2);
  const int W = forms::ScreenWidth(), h = 182 * 15;
  EXPECT_EQ(f.JumperX[0], 0);
  EXPECT_EQ(f.JumperX[1], W * 38 / 100);
  EXPECT_EQ(f.JumperX[2], W * 7 / 10);
  EXPECT_EQ(f.JumperY[0], -h);
  EXPECT_EQ(f.JumperY[1], static_cast<int>(std::floor(h * -1.2)));  // Int is the floor
  EXPECT_EQ(f.JumperY[2], static_cast<int>(std::floor(h * -1.4)));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(f.JumperDY[i], 140);
}

// A jumper who pulls the cord shows the opening cell for 15 ticks, then the canopy
// and falls at 30, and never lands; one who does not lands, sinks at 10 and can no
// longer pull it; both start again at the top once below the screen.
TEST_F(VaultrinScene, CordOrGround) {
  vaultrin::VaultrinForm f;
  f.SetUpJumpers();
  const int H = forms::ScreenHeight();
  f.JumperY[0] = 0;
  f.CordPulled[0] = true;
  f.JumperY[1] = H - 182 * 15;
  f.Tick = 1;
  for (int t = 0; t < 14; ++t) {
    f.StepJumpers();
    EXPECT_EQ(f.JumperDY[0], 140);
  }
  f.StepJumpers();
  EXPECT_EQ(f.OpeningTicks[0], 15);
  EXPECT_EQ(f.JumperDY[0], 30);
  EXPECT_TRUE(f.OnGround[1]);
  EXPECT_FALSE(f.CordPulled[1]);
  EXPECT_EQ(f.JumperDY[1], 10);
  EXPECT_EQ(f.imgRedTop[1].Height(), 48 * 15);  // the ground cell
  // Ticks that are multiples of 6 never pull the cord on the ground.
  for (int t = 0; t < 200 && f.OnGround[1]; ++t) {
    f.Tick = 6;
    f.StepJumpers();
    if (f.OnGround[1]) {
      EXPECT_FALSE(f.CordPulled[1]);
    }
  }
  EXPECT_FALSE(f.OnGround[1]);  // left the bottom and started again
  EXPECT_EQ(f.JumperDY[1], 140);
  EXPECT_EQ(f.JumperY[1], -f.imgRedTop[1].Height());
  EXPECT_FALSE(f.OnGround[0]);
}

class VaultrinRun : public plat::testing::TempRoot {};

// A corrupt settings file gives the defaults; the sky-divers fall over the sky-blue
// form and a key ends the run.
TEST_F(VaultrinRun, FallsOverTheSkyAndEndsOnAKey) {
  plat::testing::write_win_file(kIni, "\x01\x02garbage\n[Vaultrin\nFishSpeed=zz\n");
  std::string a = (root() / "a.png").string(), b = (root() / "b.png").string();
  auto r = run_child("vaultrin.scr", {"/s"},
                     "at 500 snap " + a + "\nat 1500 snap " + b + "\nat 2000 key Space\nat 3000 expect-exit 0\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  auto pa = plat::testing::read_png(a), pb = plat::testing::read_png(b);
  ASSERT_FALSE(pa.rgb.empty());
  EXPECT_NE(pa.rgb, pb.rgb);
  EXPECT_EQ(pa.at(pa.width / 2 + 40, 5), 0x00FFFFu);  // sky between the columns
}

// The settings and the password change work on the saver's own section.
TEST_F(VaultrinRun, SettingsAndPasswordChangeUseTheVaultrinSection) {
  auto r = run_child("vaultrin.scr", {"/c"}, "at 500 dlg check 301 1\nat 600 dlg click 1\nat 1500 expect-exit 0\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  EXPECT_EQ(plat::testing::profile_value(kIni, "Vaultrin", "PWProtected"), "True");
  r = run_child("vaultrin.scr", {"/A"}, "at 500 dlg set 202 sky\nat 600 dlg set 203 SKY\nat 700 dlg click 1\nat 1500 expect-exit 0\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  auto stored = plat::testing::profile_value(kIni, "Vaultrin", "Password");
  ASSERT_TRUE(stored.has_value());
  EXPECT_TRUE(sprite::PasswordMatches("sky", *stored, nullptr));
  EXPECT_FALSE(plat::testing::profile_value(kIni, "Zidov", "Password").has_value());
}

// Escape closes the About form as its OK does; the settings then take the next Escape
// (their Cancel), and the program ends.
TEST_F(VaultrinRun, EscapeClosesTheAboutForm) {
  auto r = run_child("vaultrin.scr", {"/c"},
                     "at 500 dlg click 303\nat 1000 key Escape\nat 1500 key Escape\nat 3000 expect-exit 0\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
}

}  // namespace
