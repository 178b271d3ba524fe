// delvanor.scr's settings form under scripts: pictures chosen through the file dialog
// and stored at once, the slider stored on OK only, the colour dialog, the large
// picture, Reset, and the dialogs' Cancel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "settings.h"
#include "setup_form.h"
#include "test_pictures.h"
#include "testing/core/fixture.h"
#include "testing/programs/runner.h"
#include "testing/programs/snapshot.h"

namespace delvanor {
namespace {

using plat::testing::read_png;
using plat::testing::run_child;

// The form's inside starts at this screen place (the form stands at the top-left).
constexpr int kX = 3, kY = 21;

std::string at(int t, const std::string& action) { return "at " + std::to_string(t) + " " + action + "\n"; }
// Aims at the middle of a square with the given side; p counts from the form's inside, and kX and
// kY turn it into a screen place. For the large picture that is 3 + 281 + 108 = 392 and 21 + 30 +
// 108 = 159.
std::string click_at(int t, Place p, int size) {
  return at(t, "click left " + std::to_string(kX + p.x + size / 2) + " " + std::to_string(kY + p.y + size / 2));
}
// Picture k chosen through its button and the file dialog.
std::string choose(int t, int k, const std::string& path) {
  // Button ids run on from kCommandId, so picture 4 is clicked as 101 + 3 = 104. The steps take
  // the times t, t + 100 and t + 150, so a script's next step has to come after t + 150.
  return at(t, "dlg click " + std::to_string(kCommandId + k - 1)) + at(t + 100, "dlg set 1152 \"" + path + "\"") +
         at(t + 150, "dlg click 1");
}

// Gives each test a root with two solid pictures and a broken one, and reads results back in two
// ways: from the stored settings and from the pixels of a snapshot.
class DelvanorSetup : public plat::testing::TempRoot {
 protected:
  void SetUp() override {
    TempRoot::SetUp();
    setenv("SAVERS_SCREEN", "640x480x32", 1);
    write_win("C:\\Pics\\red.bmp", testing::SolidBmp(30, 20, 0xFF0000));
    write_win("C:\\Pics\\blue.bmp", testing::SolidBmp(10, 40, 0x0000FF));
    // Starts with the two letters of a bitmap but has no valid header after them, so the file is
    // found and then fails to load.
    write_win("C:\\Pics\\bad.bmp", "BM broken");
  }
  void TearDown() override {
    unsetenv("SAVERS_SCREEN");
    TempRoot::TearDown();
  }
  std::string path(int k) { return forms::GetSetting(kApp, kPathSection, PictureKey(k), "<none>"); }
  std::string speed() { return forms::GetSetting(kApp, kSpeedSection, kSpeedKey, "<none>"); }
  std::string shot(const char* name) const { return (root() / name).string(); }
  // Samples the point that click_at aims at, as 0xRRGGBB; one pixel is enough because the pictures
  // are solid.
  static std::uint32_t centre(const plat::testing::Picture& p, Place where, int size) {
    return p.at(kX + where.x + size / 2, kY + where.y + size / 2);
  }
};

TEST_F(DelvanorSetup, ChosenPicturesAreStoredAtOnceAndTheSpeedOnOk) {
  std::string s = shot("s.png");
  // "dlg click 1" confirms the file dialog inside choose, but at 1200 it presses the form's own
  // OK, as kOkId is 1 too. The snapshot has to come before that, while the form is up.
  std::string script = choose(200, 1, "C:\\Pics\\red.bmp") + choose(600, 4, "C:\\Pics\\blue.bmp") +
                       at(1000, "dlg select " + std::to_string(kSliderId) + " 12000") + at(1100, "snap " + s) +
                       at(1200, "dlg click 1") + at(2000, "expect-exit 0");
  auto r = run_child("delvanor.scr", {"/c"}, script);
  ASSERT_EQ(r.exit_code, 0) << r.output;
  EXPECT_EQ(path(1), "C:\\Pics\\red.bmp");
  EXPECT_EQ(path(4), "C:\\Pics\\blue.bmp");
  EXPECT_EQ(path(2), "<none>");
  EXPECT_EQ(speed(), "12000");
  auto p = read_png(s);
  EXPECT_EQ(centre(p, ThumbPlace(1), kThumb), 0xFF0000u);
  EXPECT_EQ(centre(p, ThumbPlace(4), kThumb), 0x0000FFu);
  EXPECT_EQ(centre(p, kLargePlace, kLarge), 0x0000FFu);  // the last one chosen
  EXPECT_EQ(centre(p, ThumbPlace(2), kThumb), 0x004000u);  // no picture: the form's colour
}

TEST_F(DelvanorSetup, CancelsKeepWhatWasStored) {
  WritePicturePath(2, "C:\\Pics\\red.bmp");
  forms::SaveSetting(kApp, kSpeedSection, kSpeedKey, "3000");
  std::string s = shot("s.png");
  // Cancel in the file dialog of picture 2, a new picture 5, a slider move, Cancel.
  std::string script = at(200, "dlg click " + std::to_string(kCommandId + 1)) + at(300, "dlg click 2") +
                       choose(500, 5, "C:\\Pics\\blue.bmp") +
                       at(900, "dlg select " + std::to_string(kSliderId) + " 9000") + at(1000, "snap " + s) +
                       at(1100, "dlg click 2") + at(2000, "expect-exit 0");
  auto r = run_child("delvanor.scr", {"/c"}, script);
  ASSERT_EQ(r.exit_code, 0) << r.output;
  EXPECT_EQ(path(2), "C:\\Pics\\red.bmp");
  // Stored when it was chosen, so the form's Cancel does not take it back, while the slider's 9000
  // is dropped.
  EXPECT_EQ(path(5), "C:\\Pics\\blue.bmp");
  EXPECT_EQ(speed(), "3000");
  auto p = read_png(s);
  EXPECT_EQ(centre(p, ThumbPlace(2), kThumb), 0xFF0000u);
  EXPECT_EQ(centre(p, ThumbPlace(5), kThumb), 0x0000FFu);
}

TEST_F(DelvanorSetup, AThumbnailClickShowsItsStoredPictureLarge) {
  WritePicturePath(1, "C:\\Pics\\red.bmp");
  WritePicturePath(3, "C:\\Pics\\blue.bmp");
  WritePicturePath(6, "C:\\Pics\\bad.bmp");
  std::string a = shot("a.png"), b = shot("b.png"), c = shot("c.png");
  std::string script = at(300, "snap " + a) + click_at(400, ThumbPlace(3), kThumb) + at(500, "snap " + b) +
                       click_at(600, ThumbPlace(6), kThumb) + at(700, "snap " + c) + at(800, "dlg click 2") +
                       at(1500, "expect-exit 0");
  auto r = run_child("delvanor.scr", {"/c"}, script);
  ASSERT_EQ(r.exit_code, 0) << r.output;
  EXPECT_EQ(centre(read_png(a), kLargePlace, kLarge), 0xFF0000u);  // picture 1 at the start
  EXPECT_EQ(centre(read_png(b), kLargePlace, kLarge), 0x0000FFu);
  EXPECT_EQ(centre(read_png(c), kLargePlace, kLarge), 0x0000FFu);  // a broken file changes nothing
  EXPECT_EQ(path(6), "C:\\Pics\\bad.bmp");
}

TEST_F(DelvanorSetup, ColourIsStoredAtOnceAndComesBack) {
  std::string a = shot("a.png"), b = shot("b.png");
  // Fields 706, 707 and 708 take the red, green and blue parts. The first "dlg click 2" cancels a
  // second colour dialog and the next closes the form, so the colour has to last without OK.
  std::string script = click_at(200, kLargePlace, kLarge) + at(300, "dlg set 706 \"128\"") +
                       at(310, "dlg set 707 \"0\"") + at(320, "dlg set 708 \"64\"") + at(400, "dlg click 1") +
                       at(500, "snap " + a) + click_at(600, kLargePlace, kLarge) + at(700, "dlg click 2") +
                       at(800, "dlg click 2") + at(1500, "expect-exit 0");
  auto r = run_child("delvanor.scr", {"/c"}, script);
  ASSERT_EQ(r.exit_code, 0) << r.output;
  const std::uint32_t want = 0x800040;  // RGB(128, 0, 64) as the screen shows it
  // A COLORREF has red in its lowest byte, so 128, 0, 64 is 0x400080, stored as the decimal text
  // "4194432"; the snapshot's value has red highest.
  EXPECT_EQ(forms::GetSetting(kApp, kColorSection, kColorKey), std::to_string(0x400080));
  EXPECT_EQ(read_png(a).at(kX + 4, kY + 4), want);
  r = run_child("delvanor.scr", {"/c"}, at(300, "snap " + b) + at(400, "dlg click 2") + at(1000, "expect-exit 0"));
  ASSERT_EQ(r.exit_code, 0) << r.output;
  auto p = read_png(b);
  EXPECT_EQ(p.at(kX + 4, kY + 4), want);
  EXPECT_EQ(centre(p, kLargePlace, kLarge), want);  // the empty large image too
}

TEST_F(DelvanorSetup, ResetClearsEveryPictureForGood) {
  WritePicturePath(1, "C:\\Pics\\red.bmp");
  WritePicturePath(10, "C:\\Pics\\blue.bmp");
  std::string s = shot("s.png");
  // Picture 2 is chosen in the same run, so Reset has to clear new choices as well as stored ones;
  // leaving by Cancel shows that it needs no OK.
  std::string script = choose(200, 2, "C:\\Pics\\blue.bmp") + at(600, "dlg click " + std::to_string(kResetId)) +
                       at(700, "snap " + s) + at(800, "dlg click 2") + at(1500, "expect-exit 0");
  auto r = run_child("delvanor.scr", {"/c"}, script);
  ASSERT_EQ(r.exit_code, 0) << r.output;
  for (int k = 1; k <= 10; ++k) EXPECT_EQ(path(k), "") << k;
  auto p = read_png(s);
  for (int k : {1, 2, 10}) EXPECT_EQ(centre(p, ThumbPlace(k), kThumb), 0x004000u) << k;
  EXPECT_EQ(centre(p, kLargePlace, kLarge), 0x004000u);
}

TEST_F(DelvanorSetup, BadStoredValuesGiveTheDesignValues) {
  forms::SaveSetting(kApp, kColorSection, kColorKey, "green");
  forms::SaveSetting(kApp, kSpeedSection, kSpeedKey, "soon");
  std::string s = shot("s.png");
  // OK writes the slider's position, which puts the fallback speed into the settings where the
  // test can read it.
  auto r = run_child("delvanor.scr", {"/c"}, at(300, "snap " + s) + at(400, "dlg click 1") + at(1000, "expect-exit 0"));
  ASSERT_EQ(r.exit_code, 0) << r.output;
  EXPECT_EQ(read_png(s).at(kX + 4, kY + 4), 0x004000u);
  EXPECT_EQ(speed(), "5000");
}

}  // namespace
}  // namespace delvanor
