// The font engine alone: face matching, metrics, glyph rasters, turning, decoding.
#include "gdi/text/engine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gdi/text/codec.h"

namespace plat::text {
namespace {

LOGFONT make_lf(const char* face, LONG height, LONG weight = FW_NORMAL, BYTE italic = 0,
                BYTE charset = ANSI_CHARSET, BYTE pitch = DEFAULT_PITCH) {
  LOGFONT lf{};
  lf.lfHeight = height;
  lf.lfWeight = weight;
  lf.lfItalic = italic;
  lf.lfCharSet = charset;
  lf.lfPitchAndFamily = pitch;
  std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return lf;
}

std::vector<char32_t> chars_of(const RealFont& f, std::string_view s) {
  std::vector<char32_t> c;
  decode_for(f, s, c);
  return c;
}

Mask line(const RealFont& f, std::string_view s) {
  auto c = chars_of(f, s);
  std::vector<int> adv;
  advances(f, c, adv);
  return render_line(f, c, adv);
}

// Pixel of a mask at a position relative to its reference point (0 outside).
int px(const Mask& m, int x, int y) {
  x -= m.x, y -= m.y;
  if (x < 0 || y < 0 || x >= m.w || y >= m.h) return 0;
  return m.at(x, y) ? 1 : 0;
}

TEST(FontEngine, MetricsAreConsistentForEveryAliasAndSize) {
  for (const char* face : {"Arial", "Arial Black", "Arial Narrow", "Times New Roman", "Courier New",
                           "MS Sans Serif", "Symbol", "Wingdings"}) {
    for (LONG h : {-8, -12, -40, 0, 13, 16, 60}) {
      SCOPED_TRACE(std::string(face) + " " + std::to_string(h));
      auto f = realize(make_lf(face, h));
      const TEXTMETRIC& tm = f->tm;
      EXPECT_EQ(f->face->name, face);
      EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
      EXPECT_GT(tm.tmAscent, tm.tmDescent);
      EXPECT_GE(tm.tmInternalLeading, 0);
      if (h > 0) {
        EXPECT_EQ(tm.tmHeight, h);
      } else if (h < 0 && !f->face->raster) {
        EXPECT_NEAR(tm.tmHeight - tm.tmInternalLeading, -h, 1);
      }
      EXPECT_GT(tm.tmAveCharWidth, 0);
      EXPECT_LT(tm.tmAveCharWidth, tm.tmHeight);
      EXPECT_GE(tm.tmMaxCharWidth, tm.tmAveCharWidth);
      EXPECT_EQ(tm.tmCharSet, (std::strcmp(face, "Symbol") == 0 || std::strcmp(face, "Wingdings") == 0)
                                  ? SYMBOL_CHARSET : ANSI_CHARSET);
    }
  }
}

// Pinned values: the same on every machine with the packages of scripts/setup.
TEST(FontEngine, MetricsOfTheClassicFacesArePinned) {
  struct Case { const char* face; LONG h; LONG height, ascent, avg; };
  const Case cases[] = {
      {"Arial", 16, 16, 13, 6},          {"Arial", -12, 14, 11, 5},
      {"Times New Roman", 16, 16, 13, 6}, {"Courier New", 16, 16, 12, 8},
      {"MS Sans Serif", 0, 13, 11, 5},   {"Arial", 0, 16, 13, 6},
      {"Symbol", -12, 12, 9, 6},         {"MS Sans Serif", -11, 13, 11, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.face) + " " + std::to_string(c.h));
    auto f = realize(make_lf(c.face, c.h));
    EXPECT_EQ(f->tm.tmHeight, c.height);
    EXPECT_EQ(f->tm.tmAscent, c.ascent);
    EXPECT_EQ(f->tm.tmAveCharWidth, c.avg);
  }
}

TEST(FontEngine, UnknownFacesFallBackByCharsetAndFamily) {
  struct Case { const char* face; BYTE charset; BYTE pitch; const char* want; };
  const Case cases[] = {
      {"No Such Face", ANSI_CHARSET, DEFAULT_PITCH, "Arial"},
      {"", ANSI_CHARSET, VARIABLE_PITCH | FF_ROMAN, "Times New Roman"},
      {"No Such Face", ANSI_CHARSET, FIXED_PITCH, "Courier New"},
      {"No Such Face", ANSI_CHARSET, FF_MODERN, "Courier New"},
      {"No Such Face", SYMBOL_CHARSET, DEFAULT_PITCH, "Symbol"},
      {"times new roman", ANSI_CHARSET, DEFAULT_PITCH, "Times New Roman"},
      {"Helv", ANSI_CHARSET, DEFAULT_PITCH, "Helv"},
  };
  for (const auto& c : cases) {
    auto f = realize(make_lf(c.face, 16, FW_NORMAL, 0, c.charset, c.pitch));
    EXPECT_EQ(f->face->name, c.want) << c.face;
  }
}

TEST(FontEngine, FaceSetHasClassicNamesSymbolFacesAndFilterTargets) {
  int symbol = 0;
  std::vector<std::string> names;
  for (const auto& f : faces()) {
    if (!f.enumerated) continue;
    names.push_back(f.name);
    if (f.charset == SYMBOL_CHARSET) ++symbol;
  }
  for (const char* n : {"Arial", "Arial Black", "Arial Narrow", "Courier New", "Times New Roman",
                        "MS Sans Serif", "Symbol", "Liberation Sans", "DejaVu Sans", "V6 Lucida Sans",
                        "MT Extra", "Dixieland"})
    EXPECT_NE(std::find(names.begin(), names.end(), n), names.end()) << n;
  EXPECT_GE(symbol, 2);
  EXPECT_EQ(std::find(names.begin(), names.end(), "Helv"), names.end());
}

TEST(FontEngine, LineIsTheUnionOfItsCharactersAtTheirAdvances) {
  for (const char* face : {"Arial", "Times New Roman", "Courier New"}) {
    auto f = realize(make_lf(face, -20));
    const Mask ab = line(*f, "AVj"), a = line(*f, "A"), v = line(*f, "V"), j = line(*f, "j");
    const int wa = text_width(*f, "A"), wv = text_width(*f, "V");
    EXPECT_EQ(text_width(*f, "AVj"), wa + wv + text_width(*f, "j"));
    for (int y = -5; y < 30; ++y)
      for (int x = -5; x < 60; ++x)
        ASSERT_EQ(px(ab, x, y), px(a, x, y) | px(v, x - wa, y) | px(j, x - wa - wv, y))
            << face << " " << x << "," << y;
  }
}

TEST(FontEngine, WidthAndWeightRequests) {
  // lfWidth sets the average width and stretches the glyphs with it.
  auto natural = realize(make_lf("Times New Roman", 24));
  LOGFONT wide_lf = make_lf("Times New Roman", 24);
  wide_lf.lfWidth = 2 * natural->tm.tmAveCharWidth;
  auto wide = realize(wide_lf);
  EXPECT_EQ(wide->tm.tmAveCharWidth, wide_lf.lfWidth);
  EXPECT_EQ(wide->tm.tmHeight, natural->tm.tmHeight);
  const double ratio = double(text_width(*wide, "stretched text")) / text_width(*natural, "stretched text");
  EXPECT_NEAR(ratio, 2.0, 0.2);
  // Weights below 600 are regular, 600 and above bold.
  const int regular = text_width(*realize(make_lf("Arial", 20)), "Weight");
  for (LONG w : {100, 300, 500, 0})
    EXPECT_EQ(text_width(*realize(make_lf("Arial", 20, w)), "Weight"), regular) << w;
  for (LONG w : {600, 700, 1000})
    EXPECT_GT(text_width(*realize(make_lf("Arial", 20, w)), "Weight"), regular) << w;
}

TEST(FontEngine, NarrowedFacesKeepEveryGlyphInsideItsAdvance) {
  // At every size of the classic dialog faces, each character's ink lies within its
  // advance, so neighbours never overlap and a space stays blank.
  struct Case { const char* face; LONG weight; std::vector<LONG> heights; };
  const Case cases[] = {
      {"MS Sans Serif", FW_NORMAL, {-8, -9, -10, -11, -13, -16, -19, -24}},
      {"MS Sans Serif", FW_BOLD, {-11, -13}},
      {"System", FW_BOLD, {12, 16, 20, 24}},
  };
  auto utf8 = [](int c) {
    return c < 0x80 ? std::string(1, static_cast<char>(c))
                    : std::string{static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
  };
  for (const Case& k : cases)
    for (LONG h : k.heights) {
      auto f = realize(make_lf(k.face, h, k.weight));
      for (int c = 0x21; c <= 0xFF; ++c) {
        if (c >= 0x7F && c <= 0xA0) continue;  // controls and the no-break space
        const std::string s = utf8(c);
        const Mask m = line(*f, s);
        const int adv = text_width(*f, s);
        int outside = 0;
        for (int y = m.y; y < m.y + m.h; ++y)
          for (int x = m.x; x < m.x + m.w; ++x) outside += px(m, x, y) && (x < 0 || x >= adv);
        EXPECT_EQ(outside, 0) << k.face << " " << h << " " << k.weight << " U+" << std::hex << c;
      }
    }
}

TEST(FontEngine, FixedPitchFaceHasEqualAdvances) {
  auto f = realize(make_lf("Courier New", 16));
  std::vector<char32_t> c = chars_of(*f, "iW.M ");
  std::vector<int> adv;
  advances(*f, c, adv);
  for (int a : adv) EXPECT_EQ(a, f->tm.tmAveCharWidth);
}

TEST(FontEngine, BoldItalicUnderlineAndStrikeOut) {
  auto reg = realize(make_lf("Arial", -20));
  auto bold = realize(make_lf("Arial", -20, FW_BOLD));
  EXPECT_GT(text_width(*bold, "Hello"), text_width(*reg, "Hello"));
  EXPECT_EQ(bold->tm.tmWeight, FW_BOLD);
  // A face without an italic file gets a synthesized slant: the top of an "l" moves right.
  auto up = realize(make_lf("DejaVu Sans", -30));
  auto slanted = realize(make_lf("DejaVu Sans", -30, FW_NORMAL, 1));
  const Mask a = line(*up, "l"), b = line(*slanted, "l");
  auto leftmost = [](const Mask& m, int row) {
    for (int x = 0; x < m.w; ++x)
      if (m.at(x, row)) return x + m.x;
    return 1 << 20;
  };
  const int top = up->tm.tmAscent - 18;  // well inside the stem
  EXPECT_GT(leftmost(b, top - b.y), leftmost(a, top - a.y));
  // Underline and strike-out are full rows across the advance.
  LOGFONT lf = make_lf("Arial", -20);
  lf.lfUnderline = 1;
  lf.lfStrikeOut = 1;
  auto deco = realize(lf);
  const Mask m = line(*deco, "i i");
  const int cx = text_width(*deco, "i i");
  for (int x = 0; x < cx; ++x) {
    EXPECT_EQ(px(m, x, deco->underline_y), 1) << x;
    EXPECT_EQ(px(m, x, deco->strike_y), 1) << x;
  }
  EXPECT_GT(deco->underline_y, deco->tm.tmAscent - 1);
  EXPECT_LT(deco->strike_y, deco->tm.tmAscent);
}

TEST(FontEngine, SymbolFacesTakeByteCodes) {
  auto sym = realize(make_lf("Symbol", -24, FW_NORMAL, 0, SYMBOL_CHARSET));
  auto arial = realize(make_lf("Arial", -24));
  // 'a' is alpha in the symbol face; every code 33..254 that has a glyph draws.
  const Mask alpha = line(*sym, "a"), a = line(*arial, "a");
  EXPECT_FALSE(alpha.empty());
  EXPECT_NE(alpha.bits, a.bits);
  int drawn = 0;
  for (int c = 33; c <= 254; ++c) {
    const char s[2] = {static_cast<char>(c), 0};
    const Mask m = line(*sym, s);
    for (auto b : m.bits) {
      if (b) {
        ++drawn;
        break;
      }
    }
  }
  EXPECT_GT(drawn, 150);
}

TEST(FontEngine, TurnsByQuarterTurnsExactly) {
  Mask m;  // an L-shaped 3 x 2 mask at (1, -2)
  m.x = 1, m.y = -2, m.w = 3, m.h = 2;
  m.bits = {1, 0, 0,
            1, 1, 1};
  const Mask r90 = rotate(m, 900);
  EXPECT_EQ(r90.w, 2);
  EXPECT_EQ(r90.h, 3);
  // (u, v) -> (v, -u - 1): pixel (1, -2) lands on (-2, -2); (3, -1) on (-1, -4).
  EXPECT_EQ(px(r90, -2, -2), 1);
  EXPECT_EQ(px(r90, -1, -4), 1);
  EXPECT_EQ(px(r90, -2, -4), 0);
  for (int t : {900, 1800, 2700, -900, 3600 + 1800}) {
    Mask r = m;
    for (int k = 0; k < 4; ++k) r = rotate(r, t);
    EXPECT_EQ(r.x, m.x);
    EXPECT_EQ(r.y, m.y);
    EXPECT_EQ(r.bits, m.bits) << t;
  }
  const Mask r180 = rotate(m, 1800), r270 = rotate(m, 2700);
  EXPECT_EQ(px(r180, -2, 1), 1);   // (1, -2) -> (-2, 1)
  EXPECT_EQ(px(r270, 1, 1), 1);    // (1, -2) -> (1, 1)
  // Other angles keep the pixel count roughly.
  const Mask box = box_mask(0, 0, 40, 10);
  const Mask r30 = rotate(box, 300);
  int n = 0;
  for (auto b : r30.bits) n += b;
  EXPECT_NEAR(n, 400, 40);
}

TEST(TextCodec, Utf8WithWindows1252Fallback) {
  struct Case { const char* bytes; std::u32string want; };
  const Case cases[] = {
      {"abc", U"abc"},
      {"\xC3\xA9t\xC3\xA9", U"\u00E9t\u00E9"},     // UTF-8
      {"\xE9t\xE9", U"\u00E9t\u00E9"},             // Windows-1252
      {"\x80\x99\x9F", U"\u20AC\u2122\u0178"},
      {"\xC3\xA9\xE9", U"\u00C3\u00A9\u00E9"},     // mixed: the whole string is 1252
      {"\xC0\xAF", U"\u00C0\u00AF"},               // overlong form is not UTF-8
      {"\xED\xA0\x80", U"\u00ED\u00A0\u20AC"},     // surrogate is not UTF-8
      {"\xE2\x82", U"\u00E2\u201A"},               // cut sequence
      {"\xF0\x9F\x98\x80", U"\U0001F600"},
  };
  for (const auto& c : cases) {
    std::vector<char32_t> out;
    decode(c.bytes, false, out);
    EXPECT_EQ(std::u32string(out.begin(), out.end()), c.want) << c.bytes;
  }
  std::vector<char32_t> out;
  std::vector<int> starts;
  decode("a\xC3\xA9z", false, out, &starts);
  EXPECT_EQ(starts, (std::vector<int>{0, 1, 3}));
  decode("\xC3\xA9", true, out);
  EXPECT_EQ(out, (std::vector<char32_t>{0xC3, 0xA9}));
}

}  // namespace
}  // namespace plat::text
