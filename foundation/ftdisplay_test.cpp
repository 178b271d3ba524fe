/*
 * These tests set up a screen through the fixture's choose_screen, with a mode string, usually a
 * seed and sometimes options, and then inspect the palette that app.display.pal() returns. Several
 * of them write known values straight into entries() and check how color(), nearest() or rotate()
 * reads or moves them. Others rebuild the palette under hooks, either the shell view's
 * liked_palettes or an ft_PaletteRules passed to make_palette. Because choose_screen and
 * make_palette set the palette up anew, values to be compared across such a call must be copied
 * first.
 */
#include "ftdisplay.h"

#include <gtest/gtest.h>

#include <vector>

#include "ft_gui_test_util.h"
#include "ftcolor.h"
#include "ftglobals.h"

namespace {

class PaletteTest : public ft_test::ScreenFixture {};

// Copies the entries by value, so the result can still be compared after another choose_screen has
// set up a new palette.
std::vector<PALETTEENTRY> entries_of(const ft_Palette& p) {
  std::vector<PALETTEENTRY> v;
  for (int i = 0; i < p.size; ++i) v.push_back(p.entry(i));
  return v;
}

// Palettes of different size differ at once, which also keeps the loop inside both vectors. The
// flags count as well as the three channels.
bool same(const std::vector<PALETTEENTRY>& a, const std::vector<PALETTEENTRY>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].peRed != b[i].peRed || a[i].peGreen != b[i].peGreen || a[i].peBlue != b[i].peBlue ||
        a[i].peFlags != b[i].peFlags)
      return false;
  }
  return true;
}

TEST_F(PaletteTest, PaletteDeviceDrivesALogicalPaletteWithoutTheReservedEntries) {
  choose_screen("320x240x8", 4242);
  ft_Palette& p = app.display.pal();
  EXPECT_FALSE(rgb_mode);
  EXPECT_TRUE(p.palette_mode);
  EXPECT_TRUE(p.palette_device);
  // The 20 reserved entries and the 236 usable ones add up to the 256 of an 8-bit device.
  EXPECT_EQ(p.reserved, 20);
  EXPECT_EQ(p.size, 236);
  EXPECT_NE(p.handle, nullptr);
  // In palette mode a colour is a palette index with 0x01 in the top byte, the form of
  // PALETTEINDEX, and not an RGB value.
  EXPECT_EQ(p.color(0), 0x01000000u);
  // Indices wrap around the size in both directions: -1 gives 235, 236 gives 0, and -237 + 2 * 236
  // = 235.
  EXPECT_EQ(p.color(-1), p.color(235));
  EXPECT_EQ(p.color(236), p.color(0));
  EXPECT_EQ(p.color(-237), p.color(235));
  for (int i = 0; i < p.size; ++i) EXPECT_EQ(p.entry(i).peFlags, PC_RESERVED) << i;
  EXPECT_GE(p.ramp_count, 1);
}

TEST_F(PaletteTest, DashPKeepsAPaletteDeviceOutOfPaletteMode) {
  choose_screen("320x240x8", 4242, "/s -p");
  ft_Palette& p = app.display.pal();
  EXPECT_FALSE(p.palette_mode);
  EXPECT_FALSE(p.palette_device);
  EXPECT_EQ(p.size, 256);
  EXPECT_EQ(p.handle, nullptr);
  const PALETTEENTRY e = p.entry(7);
  // Outside palette mode color() yields the plain RGB value of the entry, with no index marker in
  // the top byte.
  EXPECT_EQ(p.color(7), RGB(e.peRed, e.peGreen, e.peBlue));
}

TEST_F(PaletteTest, TrueColourIsPaletteModeWithoutReservedEntries) {
  choose_screen("320x240x32", 77);
  ft_Palette& p = app.display.pal();
  EXPECT_TRUE(rgb_mode);
  EXPECT_TRUE(*rgb_flag());
  EXPECT_TRUE(p.palette_mode);
  EXPECT_FALSE(p.palette_device);
  EXPECT_TRUE(p.size == 256 || p.size == 512) << p.size;
  EXPECT_NE(p.handle, nullptr);
}

TEST_F(PaletteTest, TheSameSeedGivesTheSamePaletteOnBothScreens) {
  // The third item is no screen mode: it stands for the 8-bit mode run with the option -p.
  for (const char* screen : {"320x240x8", "320x240x32", "-p"}) {
    const bool dash_p = std::string(screen) == "-p";
    const char* mode = dash_p ? "320x240x8" : screen;
    choose_screen(mode, 31337, dash_p ? "-p" : "");
    const auto first = entries_of(app.display.pal());
    // The seed is copied now because the next choose_screen replaces the palette that it belongs
    // to.
    const int seed = app.display.pal().palette_seed;
    choose_screen(mode, 31337, dash_p ? "-p" : "");
    EXPECT_TRUE(same(first, entries_of(app.display.pal()))) << screen;
    EXPECT_EQ(app.display.pal().palette_seed, seed);
    choose_screen(mode, 31338, dash_p ? "-p" : "");
    // A different seed must change the entries in the two palette-mode cases; for -p nothing is
    // claimed about it.
    if (!dash_p) {
      EXPECT_FALSE(same(first, entries_of(app.display.pal()))) << screen;
    }
  }
}

TEST_F(PaletteTest, LikedPalettesAreReusedByTheirSeed) {
  choose_screen("320x240x8", 5);
  // Fifty copies of one seed make a hit likely: 50 / 53 is about 0.94, so some 19 of 20 builds are
  // expected and the bound of 15 leaves room for chance.
  shell_view.liked_palettes = [] { return std::vector<int>(50, 123456); };
  ft_Palette& p = app.display.pal();
  int hits = 0;
  for (int k = 0; k < 20; ++k) {
    p.build();
    if (p.palette_seed == 123456) ++hits;
  }
  // n / (n + 3) of the builds take a liked seed.
  EXPECT_GE(hits, 15);
}

TEST_F(PaletteTest, EntriesBeyond255AreReadByTheirWholeIndex) {
  choose_screen("320x240x32", 8);
  ft_PaletteRules rules;
  // Forces 512 entries, since an index above 255 is needed and the screen's own choice may be 256.
  rules.size = [](ft_Palette&, int) { return 512; };
  app.display.make_palette(rules);
  ft_Palette& p = app.display.pal();
  ASSERT_EQ(p.size, 512);
  p.entries()[300] = PALETTEENTRY{10, 20, 30, 1};
  // Entry 44 is a decoy: 300 cut to its low byte is 44, so a lookup that kept just 8 bits would
  // return these channels.
  p.entries()[44] = PALETTEENTRY{200, 210, 220, 1};
  ft_Color c(p.color(300));
  // 300 is 0x12C, kept whole below the 0x01 marker. The channel getters must then look the index
  // up in the palette to give 10, 20 and 30.
  EXPECT_EQ(c.value, 0x0100012Cu);
  EXPECT_EQ(c.red(), 10);
  EXPECT_EQ(c.green(), 20);
  EXPECT_EQ(c.blue(), 30);
  p.set_entry(3, c, true);
  EXPECT_EQ(p.entry(3).peRed, 10);
  EXPECT_EQ(p.entry(3).peBlue, 30);
  EXPECT_EQ(p.entry(3).peFlags, 1);
}

TEST_F(PaletteTest, RulesCanFillThePaletteTheirOwnWay) {
  choose_screen("320x240x8", 8);
  ft_PaletteRules rules;
  // The fill hook writes the entries itself; the red channel carries the index so that one lookup
  // shows whether the hook was used.
  rules.fill = [](ft_Palette& p) {
    for (int i = 0; i < p.size; ++i) p.entries()[i] = PALETTEENTRY{static_cast<BYTE>(i), 0, 0, PC_RESERVED};
  };
  app.display.make_palette(rules);
  EXPECT_EQ(app.display.pal().entry(100).peRed, 100);
}

TEST_F(PaletteTest, RotateMovesTheRangeAndAnimates) {
  choose_screen("320x240x8", 9);
  ft_Palette& p = app.display.pal();
  for (int i = 0; i < p.size; ++i) p.entries()[i] = PALETTEENTRY{static_cast<BYTE>(i), 0, 0, PC_RESERVED};
  // The range includes both ends. A step of 1 moves values towards lower indices: entry 10 takes
  // 11 and the value 10 wraps round to entry 13.
  p.rotate(1, IntRange(10, 13));
  EXPECT_EQ(p.entry(10).peRed, 11);
  EXPECT_EQ(p.entry(12).peRed, 13);
  EXPECT_EQ(p.entry(13).peRed, 10);
  // The opposite step must restore the start exactly, so that nothing is lost at the wrap.
  p.rotate(-1, IntRange(10, 13));
  for (int i = 10; i <= 13; ++i) EXPECT_EQ(p.entry(i).peRed, i);
  // A range of one entry has nowhere to move its value and must leave it alone.
  p.rotate(1, IntRange(20, 20));
  EXPECT_EQ(p.entry(20).peRed, 20);
  PALETTEENTRY got{};
  // Reads back from the GDI palette behind the handle, which shows that the rotation reached it
  // and not just the table in memory.
  ASSERT_EQ(GetPaletteEntries(p.handle, 13, 1, &got), 1u);
  EXPECT_EQ(got.peRed, 13);
}

TEST_F(PaletteTest, NearestTakesTheFirstOfEqualDistances) {
  choose_screen("320x240x8", 10, "-p");
  ft_Palette& p = app.display.pal();
  // A black table leaves three candidates. Entries 5 and 9 tie, so the lower index must win; red
  // 91 is 1 away from entry 12 but 9 away from entry 5.
  for (int i = 0; i < p.size; ++i) p.entries()[i] = PALETTEENTRY{0, 0, 0, 0};
  p.entries()[5] = PALETTEENTRY{100, 100, 100, 0};
  p.entries()[9] = PALETTEENTRY{100, 100, 100, 0};
  p.entries()[12] = PALETTEENTRY{90, 100, 100, 0};
  EXPECT_EQ(p.nearest(RGB(100, 100, 100)), 5);
  EXPECT_EQ(p.nearest(RGB(91, 100, 100)), 12);
  EXPECT_EQ(p.nearest(RGB(0, 0, 0)), 0);
}

TEST_F(PaletteTest, ChannelSkewsStepAwayFromZero) {
  ft_Palette& p = app.display.pal();
  for (int k = 0; k < 50; ++k) {
    // The random draw gives -2, -1 or 1, so a fresh skew is not 0.
    p.random_steps();
    for (int s : {p.skew_r, p.skew_g, p.skew_b}) EXPECT_TRUE(s == -2 || s == -1 || s == 1) << s;
  }
  // The expected values follow skew + sign(skew) * step, with step 1 for up and -1 for down, and a
  // result of 0 replaced by the step. Thus -3 down gives -2, while -1 down reaches 0 and ends at
  // -1.
  struct Case {
    int skew;
    bool up;
    int want;
  } cases[] = {
      {1, true, 2},   {-1, true, -2}, {-2, true, -3}, {3, true, 4},
      {1, false, -1},  // 0 becomes the step
      {-1, false, -1}, {-3, false, -2}, {2, false, 1},
      {0, true, 1},  // the sign of 0 is 0: it becomes the step
      {0, false, -1},
  };
  for (const Case& c : cases) {
    p.skew_r = c.skew;
    p.skew_g = c.skew;
    p.skew_b = c.skew;
    p.shift_steps(c.up);
    for (int s : {p.skew_r, p.skew_g, p.skew_b}) EXPECT_EQ(s, c.want) << c.skew << (c.up ? " up" : " down");
  }
}

TEST_F(PaletteTest, PureColourRampsOf118Entries) {
  // Palette seed 115 on a 236-entry palette device, after more than a minute of
  // designs: pure colours with two codes, red (0) and then yellow (6), from a white
  // start. The first ramp runs from red to black, the last from yellow back to the
  // start, 118 entries each.
  choose_screen("320x240x8", 5);
  // Must be set before the builds below, as the palette expected for this seed depends on the run
  // time. It is a global, so it goes back to 0 once the palette exists.
  run_total = 5;
  ft_Palette& p = app.display.pal();
  ASSERT_EQ(p.size, 236);
  shell_view.liked_palettes = [] { return std::vector<int>(500, 115); };
  // Each build takes the liked seed with a chance of 500 / 503. The loop stops at the first hit,
  // so the palette examined is the one built from 115.
  for (int k = 0; k < 20 && p.palette_seed != 115; ++k) p.build();
  run_total = 0;
  ASSERT_EQ(p.palette_seed, 115);
  EXPECT_EQ(p.ramp_count, 2);
  for (int j = 0; j < 118; ++j) {
    const PALETTEENTRY a = p.entry(j), b = p.entry(118 + j);
    // Channels from + j * (to - from) / 117, the division truncating.
    EXPECT_EQ(a.peRed, 255 - j * 255 / 117) << j;
    EXPECT_EQ(a.peGreen, 0) << j;
    EXPECT_EQ(a.peBlue, 0) << j;
    EXPECT_EQ(b.peRed, 255) << j;
    EXPECT_EQ(b.peGreen, 255) << j;
    EXPECT_EQ(b.peBlue, j * 255 / 117) << j;
    EXPECT_EQ(a.peFlags, PC_RESERVED);
  }
  // Worked value: 58 * 255 / 117 is 126.4, cut to 126, and 255 - 126 = 129.
  EXPECT_EQ(p.entry(58).peRed, 129);
  EXPECT_EQ(p.entry(117).peRed, 0);
  EXPECT_EQ(p.entry(235).peBlue, 255);
}

TEST_F(PaletteTest, DisplayHasTheScreenSize) {
  // The first two numbers of the mode string are the width and height expected below.
  choose_screen("640x480x8");
  EXPECT_EQ(app.display.width, 640);
  EXPECT_EQ(app.display.height, 480);
}

}  // namespace
