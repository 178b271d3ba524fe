/*
 * These tests check which fonts are enumerated, in what order they are listed and how they are
 * picked. Settings and the seed take effect during an enumeration, so a test that changes them
 * must do so while the font lists are empty.
 */
#include "ftfont.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <set>
#include <string>
#include <vector>

#include "ft_gui_test_util.h"
#include "ftrandom.h"
#include "testing/core/fixture.h"

namespace {

class FontTest : public ft_test::ScreenFixture {};

TEST_F(FontTest, DefaultOnlyEnumeratesTimesNewRomanUnlessFontsIsYes) {
  ft_Font f(true);
  EXPECT_STREQ(f.desc.elfLogFont.lfFaceName, "Times New Roman");
  const int only_times = ft_Font::list_count();
  EXPECT_GE(only_times, 1);
  for (int k = 0; k < 10; ++k) EXPECT_STREQ(ft_Font(true).desc.elfLogFont.lfFaceName, "Times New Roman");

  // Without this the lists would still hold the Times New Roman entries and the new setting would
  // not be read.
  ft_Font::empty_lists();
  plat::testing::set_profile_value("control.ini", "Screen Saver.Mordavin", "fonts", "yes");
  ft_Font g(true);
  std::set<std::string> faces;
  for (int k = 0; k < 200; ++k) faces.insert(ft_Font(true).desc.elfLogFont.lfFaceName);
  EXPECT_GT(ft_Font::list_count(), only_times);
  EXPECT_GT(faces.size(), 1u);
}

TEST_F(FontTest, TheSameSeedPicksTheSameFonts) {
  auto picks = [](int seed) {
    // Emptying the lists makes the first pick enumerate and reseed from app.rand; otherwise a
    // second run would continue the old generator.
    ft_Font::empty_lists();
    app.rand.reseed(seed);
    std::string s;
    for (int k = 0; k < 8; ++k) s += std::string(ft_Font(false).desc.elfLogFont.lfFaceName) + ";";
    return s;
  };
  EXPECT_EQ(picks(11), picks(11));
}

struct Enumerated {
  std::string face;
  bool symbol;
};

// Records face and symbol flag in the order GDI reports them, which the simulation below has to
// replay.
int CALLBACK collect(const LOGFONT* lf, const TEXTMETRIC*, DWORD, LPARAM data) {
  reinterpret_cast<std::vector<Enumerated>*>(data)->push_back(
      {lf->lfFaceName, lf->lfCharSet == SYMBOL_CHARSET});
  return 1;
}

TEST_F(FontTest, CoinTossesOrderTheListAndPicksFavourTheFront) {
  std::vector<Enumerated> fonts;
  HDC ic = CreateICA("DISPLAY", nullptr, nullptr, nullptr);
  EnumFontFamiliesA(ic, nullptr, collect, reinterpret_cast<LPARAM>(&fonts));
  DeleteDC(ic);
  ASSERT_GT(fonts.size(), 2u);
  plat::testing::set_profile_value("control.ini", "Screen Saver.Mordavin", "fonts", "yes");
  for (int seed : {11, 12, 13}) {
    // The font generator is seeded with the next raw value of app.rand; one coin per
    // font (1: to the front), a symbol font a second chance below 0.9; then each
    // font is picked at range (count, 2).
    ft_Random outer(seed);
    ft_Random gen(outer.next());
    std::deque<std::string> order;
    for (const Enumerated& f : fonts) {
      // A skipped font uses up no coin, so it must be left out before the draw.
      if (f.face.compare(0, 14, "V6 Lucida Sans") == 0) continue;
      // The short circuit matters: a second value is drawn just for a symbol font whose first toss
      // failed, and one draw too many would shift the later ones.
      bool front = static_cast<int>(gen.next() * 1e-9 * 2) == 1 || (f.symbol && gen.next() * 1e-9 < 0.9);
      if (front) order.push_front(f.face);
      else order.push_back(f.face);
    }
    ft_Font::empty_lists();
    app.rand.reseed(seed);
    for (int k = 0; k < 12; ++k) {
      // The same generator goes on after the tosses, so expected and real picks stay in step.
      std::string want = order[static_cast<std::size_t>(gen.range(static_cast<int>(order.size()), 2))];
      EXPECT_EQ(ft_Font(false).desc.elfLogFont.lfFaceName, want) << "seed " << seed << " pick " << k;
    }
    EXPECT_EQ(ft_Font::list_count(), static_cast<int>(order.size()));
  }
}

TEST_F(FontTest, FontStretchSetting) {
  plat::testing::set_profile_value("control.ini", "Screen Saver.Mordavin", "font stretch", "no");
  ft_Font f;
  EXPECT_FALSE(font_stretch);
  // The stretch setting is read while enumerating, so g needs empty lists to see the change.
  ft_Font::empty_lists();
  plat::testing::set_profile_value("control.ini", "Screen Saver.Mordavin", "font stretch", "yes");
  ft_Font g;
  EXPECT_TRUE(font_stretch);
}

TEST_F(FontTest, ScaleUsesTheOwnSize) {
  ft_Font f;
  f.own_height = 20;
  f.own_width = 8;
  f.scale(2);
  EXPECT_EQ(f.desc.elfLogFont.lfHeight, 40);
  EXPECT_EQ(f.desc.elfLogFont.lfWidth, 16);
  // Gives 10, not 20, because scaling starts from own_height and not from the last result.
  f.scale(0.5f);
  EXPECT_EQ(f.desc.elfLogFont.lfHeight, 10);
  EXPECT_EQ(f.desc.elfLogFont.lfWidth, 4);
}

}  // namespace
