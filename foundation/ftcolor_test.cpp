/*
 * Checks colour arithmetic, palette picks, pens, brushes and fill patterns on screens set up by
 * the fixture. Colour cases run at 8 and 32 bits per pixel because the stored form depends on the
 * palette mode. Where results are random, a test either accepts every allowed outcome over many
 * tries or reseeds app.rand and replays the same draws. The pattern tests put their own values
 * into the control.ini profile and compare against such a replay.
 */
#include "ftcolor.h"

#include <gtest/gtest.h>

#include <sstream>

#include "ft_gui_test_util.h"
#include "ftdisplay.h"
#include "ftrandom.h"
#include "testing/core/fixture.h"

namespace {

class ColorTest : public ft_test::ScreenFixture {};

struct Rgb3 {
  int r, g, b;
};

Rgb3 rgb_of(const ft_Color& c) { return {c.red(), c.green(), c.blue()}; }

// RGB leaves the top byte 0, so the channels are read straight from the value and not from the
// palette.
ft_Color plain(int r, int g, int b) { return ft_Color(RGB(r, g, b)); }

TEST_F(ColorTest, ChannelOperationsOnBothScreens) {
  struct Case {
    const char* name;
    Rgb3 in;
    // The lambdas below capture nothing, so they convert to plain function pointers.
    void (*op)(ft_Color&);
    Rgb3 out;
  };
  // Expected channels follow integer arithmetic: lighten adds 255 / 3 = 85 to a channel of 0 and
  // nothing to one of 255. In the inverted blend at the centre the weight is 1, so every channel
  // reaches 255.
  const Case cases[] = {
      {"lighten 7", {0, 128, 255}, [](ft_Color& c) { c.lighten(7); }, {85, 170, 255}},
      {"lighten 2", {0, 128, 255}, [](ft_Color& c) { c.lighten(2); }, {0, 170, 255}},
      {"darken 1", {200, 200, 200}, [](ft_Color& c) { c.darken(1); }, {133, 200, 200}},
      {"scale 0", {10, 100, 200}, [](ft_Color& c) { c.scale(0); }, {10, 100, 200}},
      {"scale 1", {10, 100, 200}, [](ft_Color& c) { c.scale(1); }, {0, 0, 0}},
      {"scale -1", {10, 100, 200}, [](ft_Color& c) { c.scale(-1); }, {255, 255, 255}},
      {"scale 0.5", {100, 100, 100}, [](ft_Color& c) { c.scale(0.5f); }, {75, 75, 75}},
      {"scale 3 (clamped)", {100, 100, 100}, [](ft_Color& c) { c.scale(3); }, {0, 0, 0}},
      {"vary 9", {200, 250, 30}, [](ft_Color& c) { c.vary(9); }, {200, 200, 0}},
      {"vary 12", {100, 50, 30}, [](ft_Color& c) { c.vary(12); }, {100, 50, 0}},
      {"vary 0", {1, 2, 3}, [](ft_Color& c) { c.vary(0); }, {1, 2, 3}},
      {"jitter 0", {1, 2, 3}, [](ft_Color& c) { c.jitter(0); }, {1, 2, 3}},
      {"radial_scale centre", {200, 100, 0}, [](ft_Color& c) { c.radial_scale(0, 0, 0.25f, false); }, {100, 50, 0}},
      {"radial_blend invert", {0, 100, 255}, [](ft_Color& c) { c.radial_blend(0, 0, 1, true); }, {255, 255, 255}},
  };
  for (const char* screen : {"320x240x8", "320x240x32"}) {
    choose_screen(screen);
    app.display.make_palette();
    for (const Case& k : cases) {
      ft_Color c = plain(k.in.r, k.in.g, k.in.b);
      k.op(c);
      const Rgb3 got = rgb_of(c);
      EXPECT_EQ(got.r, k.out.r) << k.name << " " << screen;
      EXPECT_EQ(got.g, k.out.g) << k.name << " " << screen;
      EXPECT_EQ(got.b, k.out.b) << k.name << " " << screen;
      // The case name decides which check on bit 25 applies, so renaming a case can change what is
      // tested.
      const bool varied = std::string(k.name).rfind("vary 9", 0) == 0 || std::string(k.name).rfind("vary 12", 0) == 0;
      const bool untouched = std::string(k.name) == "vary 0" || std::string(k.name) == "jitter 0";
      // vary sets bit 25 on both screens, while the other operations go through set_rgb, which
      // sets it only when rgb_mode is clear. Cases that return early keep the value they were
      // given and are not checked.
      if (varied) {
        EXPECT_EQ(c.value & 0x02000000u, 0x02000000u) << k.name;
      } else if (!untouched) {
        // Written-back values are palette-relative only on a palette device.
        EXPECT_EQ((c.value & 0x02000000u) != 0, !rgb_mode) << k.name << " " << screen;
      }
    }
  }
}

TEST_F(ColorTest, JitterWrapsAround) {
  bool wrapped = false;
  for (int k = 0; k < 200; ++k) {
    ft_Color c = plain(250, 0, 0);
    c.jitter(20);
    const int r = c.red();
    // The offset is -10 to 9, so 250 gives 240 to 259, and 256 to 259 appear as 0 to 3.
    EXPECT_TRUE((r >= 240 && r <= 255) || (r >= 0 && r <= 3)) << r;
    if (r <= 3) wrapped = true;
  }
  // Wrapping needs an offset of at least 6, about one try in five, so 200 tries without one are
  // practically impossible.
  EXPECT_TRUE(wrapped);
}

TEST_F(ColorTest, PaletteIndexColoursReadTheirEntry) {
  choose_screen("320x240x8", 3);
  ft_Palette& p = app.display.pal();
  // Known channels are written into the entry, so reading them back shows that the index was
  // looked up.
  p.entries()[17] = PALETTEENTRY{1, 2, 3, 1};
  ft_Color c(p.color(17));
  std::ostringstream os;
  os << c;
  EXPECT_EQ(os.str(), "rgb(1, 2, 3)");
  // No channel is selected, yet the write-back replaces the index by the entry's RGB, here with
  // bit 25 set.
  c.lighten(0);
  EXPECT_EQ(c.value, 0x02030201u);
}

TEST_F(ColorTest, RandomAndNextStayInThePalette) {
  for (const char* screen : {"320x240x8", "320x240x32"}) {
    choose_screen(screen, 21);
    ft_Palette& p = app.display.pal();
    ft_Color c;
    // Mode 0 leaves the picked value alone, so the palette index can still be seen in it.
    c.random(0);
    EXPECT_EQ(c.value >> 24, 1u) << screen;
    EXPECT_LT(static_cast<int>(c.value & 0xFFFF), p.size);
    c.value = p.color(4);
    c.next(0);
    EXPECT_EQ(c.value >> 24, 1u);
  }
  // With this option the picked value is a plain RGB, with top byte 0, even on the 8-bit screen.
  choose_screen("320x240x8", 21, "-p");
  ft_Color c;
  c.random(0);
  EXPECT_EQ(c.value >> 24, 0u);
}

TEST_F(ColorTest, VaryModes4And5GiveTheirChannelMixes) {
  // Both modes choose by chance, so each try accepts every permitted mix.
  for (int k = 0; k < 40; ++k) {
    ft_Color c = plain(10, 20, 30);
    c.vary(4);
    const Rgb3 a = rgb_of(c);
    EXPECT_TRUE((a.r == 10 && a.g == 20 && a.b == 0) || (a.r == 30 && a.g == 30 && a.b == 30));
    // An odd red shows the rounding in mode 5: (11 + 1) / 2 is 6, where plain halving would give
    // 5.
    ft_Color d = plain(11, 20, 30);
    d.vary(5);
    const Rgb3 b = rgb_of(d);
    EXPECT_TRUE((b.r == 0 && b.g == 0 && b.b == 30) || (b.r == 0 && b.g == 30 && b.b == 30) ||
                (b.r == 30 && b.g == 30 && b.b == 30) || (b.r == 6 && b.g == 0 && b.b == 30) ||
                (b.r == 255 && b.g == 255 && b.b == 0));
    EXPECT_EQ(d.value & 0x02000000u, 0x02000000u);
  }
}

TEST_F(ColorTest, PensTakeTheirWidthAndStyle) {
  ft_Pen zero(0);
  EXPECT_EQ(zero.width, 1);
  ft_Pen five(5);
  EXPECT_EQ(five.width, 5);
  // The ranges are inclusive: widths 1 to 30 and styles 0 to 4.
  for (int k = 0; k < 30; ++k) {
    ft_Pen random(-1);
    EXPECT_GE(random.width, 1);
    EXPECT_LE(random.width, 30);
    EXPECT_GE(random.style, 0);
    EXPECT_LE(random.style, 4);
    EXPECT_NE(random.handle, nullptr);
  }
  // Only -1 asks for a random width; -7 is raised to 1.
  ft_Pen given(plain(1, 2, 3), -7, PS_DOT);
  EXPECT_EQ(given.width, 1);
  EXPECT_EQ(given.style, PS_DOT);
}

TEST_F(ColorTest, BrushKinds) {
  ft_Brush solid(RGB(1, 2, 3));
  EXPECT_NE(solid.handle, nullptr);
  EXPECT_EQ(solid.owned, 1);
  ft_Brush hollow = ft_Brush::of_kind(1);
  // The stock brush is one shared handle, so it can be compared directly, and the brush must not
  // own it.
  EXPECT_EQ(hollow.handle, GetStockObject(HOLLOW_BRUSH));
  EXPECT_EQ(hollow.owned, 0);
  // These kinds create a GDI object, which the brush must own in order to free it.
  for (int kind : {0, 2, 3, 4}) {
    ft_Brush b = ft_Brush::of_kind(kind);
    EXPECT_NE(b.handle, nullptr) << kind;
    EXPECT_EQ(b.owned, 1) << kind;
  }
  ft_Brush none = ft_Brush::of_kind(5);
  EXPECT_EQ(none.handle, nullptr);
  // random only picks kinds 0 to 4, so there is a handle each time.
  for (int k = 0; k < 20; ++k) EXPECT_NE(ft_Brush::random(0).handle, nullptr);
}

TEST_F(ColorTest, RandomPatternsAreTiledAndNeverOneCell) {
  // Replays the draws of app.rand: tile width and height (drawn again while both are
  // 1), the density, then the tile's cells row by row; the pattern repeats the tile
  // and a set cell clears its bit.
  int redrawn = 0, checked = 0;
  // Runs until 40 seeds are compared and at least 2 of them needed a second size draw. Both sizes
  // are 1 in about one draw of 64, so this takes more than 40 seeds; the limit below keeps the
  // search from running forever.
  for (int seed = 1; checked < 40 || redrawn < 2; ++seed) {
    ASSERT_LT(seed, 5000);
    ft_Random r(seed);
    // Must scale the generator's output just as app_draw does, or the replayed sizes and cells
    // would differ.
    auto draw = [&r] { return r.next() * 1e-9; };
    int w, h, pairs = 0;
    do {
      w = static_cast<int>(draw() * 8) + 1;
      h = static_cast<int>(draw() * 8) + 1;
      ++pairs;
    } while (w == 1 && h == 1);
    if (pairs == 1 && checked >= 40) continue;  // still looking for a redrawn pair
    redrawn += pairs > 1;
    ++checked;
    const double p = draw();
    bool tile[8][8] = {};
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) tile[y][x] = draw() < p;
    // Same seed as the local generator, so both sequences start from the same state.
    app.rand.reseed(seed);
    ft_Pattern rows{};
    ft_Brush::random_pattern(rows);
    for (int k = 0; k < 8; ++k) {
      for (int j = 0; j < 8; ++j)
        EXPECT_EQ((rows[static_cast<std::size_t>(k)] >> j) & 1, tile[k % h][j % w] ? 0 : 1)
            << "seed " << seed << " tile " << w << "x" << h << " row " << k << " bit " << j;
    }
    // The generator moved on by exactly the draws above.
    EXPECT_EQ(app.rand.next(), r.next()) << "seed " << seed;
  }
}

// Compares make_pattern with a random pattern drawn from the same seed. The helpers reseed first,
// so their results depend only on the seed and the profile.
class PatternsTest : public ft_test::ScreenFixture {
 protected:
  // What make_pattern gives after the name pick, when it falls back to a random pattern.
  ft_Pattern fallback(int seed, bool with_pick) {
    app.rand.reseed(seed);
    // Uses up the draw that make_pattern spends on choosing a name before it falls back.
    if (with_pick) app_draw();
    ft_Pattern rows{};
    ft_Brush::random_pattern(rows);
    return rows;
  }
  ft_Pattern made(int seed) {
    app.rand.reseed(seed);
    ft_Pattern rows{};
    ft_Brush::make_pattern(4, rows);
    return rows;
  }
  void patterns(const char* a, const char* b) {
    plat::testing::set_profile_value("control.ini", "Patterns", "first", a);
    if (b) plat::testing::set_profile_value("control.ini", "Patterns", "second", b);
  }
};

TEST_F(PatternsTest, EightNumbersGiveTheRows) {
  // Both names lead to the same rows, so the result does not depend on which is drawn. The 170.9
  // is cut to 170.
  patterns("170 85 170 85 170 85 170 85", "170.9 85 170 85 170 85 170 85");
  const ft_Pattern expected{170, 85, 170, 85, 170, 85, 170, 85};
  for (int seed : {1, 2, 3, 4}) EXPECT_EQ(made(seed), expected);
}

TEST_F(PatternsTest, OtherValuesFallBackToARandomPattern) {
  // Seven and nine numbers: either pick misses the required eight.
  patterns("170 85 170 85 170 85 170", "1 2 3 4 5 6 7 8 9");
  for (int seed : {5, 6}) EXPECT_EQ(made(seed), fallback(seed, true));
  // Both entries are changed so that any pick meets the word, once in each letter case. The name
  // must have been drawn already, hence the replay with a pick.
  plat::testing::set_profile_value("control.ini", "Patterns", "second", "(None)");
  plat::testing::set_profile_value("control.ini", "Patterns", "first", "(none)");
  EXPECT_EQ(made(8), fallback(8, true));
}

TEST_F(PatternsTest, FewerThanTwoNamesOrATiredSaverDrawNoName) {
  patterns("170 85 170 85 170 85 170 85", nullptr);
  // A single name ends the search before the draw, even though its value is a usable pattern.
  EXPECT_EQ(made(9), fallback(9, false));
  patterns("170 85 170 85 170 85 170 85", "170 85 170 85 170 85 170 85");
  // Two usable patterns are present, so only the tired state can cause the fallback; it is tested
  // before the profile is read, so no name is drawn.
  shell_view.is_tired = [] { return true; };
  EXPECT_EQ(made(10), fallback(10, false));
}

}  // namespace
