#include "ftfont.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "ft_gui_test_util.h"
#include "testing/core/fixture.h"

namespace {

class FontTest : public ft_test::ScreenFixture {};

TEST_F(FontTest, DefaultOnlyEnumeratesTimesNewRomanUnlessFontsIsYes) {
  ft_Font f(true);
  EXPECT_STREQ(f.desc.elfLogFont.lfFaceName, "Times New Roman");
  const int only_times = ft_Font::list_count();
  EXPECT_GE(only_times, 1);
  for (int k = 0; k < 10; ++k) EXPECT_STREQ(ft_Font(true).desc.elfLogFont.lfFaceName, "Times New Roman");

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
    ft_Font::empty_lists();
    app.rand.reseed(seed);
    std::string s;
    for (int k = 0; k < 8; ++k) s += std::string(ft_Font(false).desc.elfLogFont.lfFaceName) + ";";
    return s;
  };
  EXPECT_EQ(picks(11), picks(11));
}

TEST_F(FontTest, FontStretchSetting) {
  plat::testing::set_profile_value("control.ini", "Screen Saver.Mordavin", "font stretch", "no");
  ft_Font f;
  EXPECT_FALSE(font_stretch);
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
  f.scale(0.5f);
  EXPECT_EQ(f.desc.elfLogFont.lfHeight, 10);
  EXPECT_EQ(f.desc.elfLogFont.lfWidth, 4);
}

}  // namespace
