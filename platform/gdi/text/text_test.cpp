// Text output through device contexts: extents against drawn pixels, alignment,
// escapement, ExtTextOut options, DrawText, font objects and enumeration.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "gdi/gdi_internal.h"
#include "kernel/state.h"
#include "win_font.h"
#include "win_gdi.h"

namespace {

constexpr COLORREF kPaper = RGB(0, 0, 255);
constexpr COLORREF kInk = RGB(255, 0, 0);
constexpr COLORREF kBack = RGB(0, 255, 0);

// A 32-bit memory canvas, cleared to kPaper, drawing kInk on kBack.
struct Canvas {
  int w, h;
  HDC dc = nullptr;
  HBITMAP bmp = nullptr;
  HGDIOBJ old_bmp = nullptr;
  HFONT font = nullptr;
  HGDIOBJ old_font = nullptr;

  explicit Canvas(int width = 240, int height = 140) : w(width), h(height) {
    dc = CreateCompatibleDC(nullptr);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    bmp = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    old_bmp = SelectObject(dc, bmp);
    RECT all{0, 0, w, h};
    HBRUSH b = CreateSolidBrush(kPaper);
    FillRect(dc, &all, b);
    DeleteObject(b);
    SetTextColor(dc, kInk);
    SetBkColor(dc, kBack);
    SetBkMode(dc, TRANSPARENT);
  }
  ~Canvas() {
    if (old_font) SelectObject(dc, old_font);
    if (font) DeleteObject(font);
    SelectObject(dc, old_bmp);
    DeleteObject(bmp);
    DeleteDC(dc);
  }
  void use(const char* face, int height, int escapement = 0, int weight = FW_NORMAL) {
    HFONT f = CreateFont(height, 0, escapement, escapement, weight, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, face);
    HGDIOBJ prev = SelectObject(dc, f);
    if (!old_font) old_font = prev;
    if (font) DeleteObject(font);
    font = f;
  }
  SIZE extent(const char* s) {
    SIZE sz{};
    GetTextExtentPoint32(dc, s, static_cast<int>(std::strlen(s)), &sz);
    return sz;
  }
  COLORREF at(int x, int y) { return GetPixel(dc, x, y); }
  std::vector<COLORREF> pixels() {
    std::vector<COLORREF> v;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) v.push_back(at(x, y));
    return v;
  }
  // Bounding box (right/bottom excluded) of the pixels of one colour.
  RECT box(COLORREF c) {
    RECT r{w, h, -1, -1};
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (at(x, y) == c) {
          r.left = std::min<LONG>(r.left, x), r.top = std::min<LONG>(r.top, y);
          r.right = std::max<LONG>(r.right, x + 1), r.bottom = std::max<LONG>(r.bottom, y + 1);
        }
    return r;
  }
  int count(COLORREF c) {
    int n = 0;
    for (COLORREF p : pixels()) n += p == c;
    return n;
  }
};

void expect_rect(const RECT& r, LONG l, LONG t, LONG rr, LONG b, const std::string& what) {
  EXPECT_EQ(r.left, l) << what;
  EXPECT_EQ(r.top, t) << what;
  EXPECT_EQ(r.right, rr) << what;
  EXPECT_EQ(r.bottom, b) << what;
}

TEST(TextOut, ExtentEqualsTheAdvanceOfTheDrawnPixels) {
  for (const char* face : {"Arial", "Times New Roman", "Courier New", "MS Sans Serif"}) {
    // Drawing a string in two runs, the second at the first's extent, gives the same
    // pixels as drawing it at once.
    Canvas whole, parts;
    whole.use(face, -18);
    parts.use(face, -18);
    TextOut(whole.dc, 10, 20, "Hello, World", 12);
    TextOut(parts.dc, 10, 20, "Hello,", 6);
    TextOut(parts.dc, 10 + parts.extent("Hello,").cx, 20, " World", 6);
    EXPECT_EQ(whole.pixels(), parts.pixels()) << face;
    // The opaque cell is exactly the extent.
    Canvas c;
    c.use(face, -18);
    SetBkMode(c.dc, OPAQUE);
    TextOut(c.dc, 10, 20, "Hello", 5);
    const SIZE sz = c.extent("Hello");
    RECT ink = c.box(kInk), back = c.box(kBack);
    expect_rect(back, 10, 20, 10 + sz.cx, 20 + sz.cy, face);
    EXPECT_GE(ink.left, 10);
    EXPECT_LE(ink.right, 10 + sz.cx);
    EXPECT_EQ(c.count(kInk) + c.count(kBack), sz.cx * sz.cy) << face;
  }
}

TEST(TextOut, AlignmentPlacesTheCellAroundTheReferencePoint) {
  Canvas c;
  c.use("Arial", 20);
  const SIZE sz = c.extent("Text");
  TEXTMETRIC tm{};
  ASSERT_TRUE(GetTextMetrics(c.dc, &tm));
  struct Case { UINT align; LONG left, top; };
  const Case cases[] = {
      {TA_LEFT | TA_TOP, 100, 60},
      {TA_CENTER | TA_TOP, 100 - sz.cx / 2, 60},
      {TA_RIGHT | TA_TOP, 100 - sz.cx, 60},
      {TA_LEFT | TA_BOTTOM, 100, 60 - sz.cy},
      {TA_RIGHT | TA_BASELINE, 100 - sz.cx, 60 - tm.tmAscent},
  };
  for (const auto& k : cases) {
    Canvas d;
    d.use("Arial", 20);
    SetBkMode(d.dc, OPAQUE);
    SetTextAlign(d.dc, k.align);
    TextOut(d.dc, 100, 60, "Text", 4);
    expect_rect(d.box(kBack), k.left, k.top, k.left + sz.cx, k.top + sz.cy, std::to_string(k.align));
  }
  // TA_UPDATECP: drawn at the current position, which moves by the extent.
  SetTextAlign(c.dc, TA_UPDATECP);
  MoveToEx(c.dc, 5, 7, nullptr);
  TextOut(c.dc, 200, 200, "ab", 2);
  TextOut(c.dc, 200, 200, "ab", 2);
  POINT cp{};
  GetCurrentPositionEx(c.dc, &cp);
  EXPECT_EQ(cp.x, 5 + 2 * c.extent("ab").cx);
  EXPECT_EQ(cp.y, 7);
  EXPECT_LT(c.box(kInk).right, 5 + 2 * c.extent("ab").cx + 2);
}

TEST(TextOut, EscapementTurnsTheCellAboutTheReferencePoint) {
  struct Case { int esc; };
  SIZE sz{};
  {
    Canvas c;
    c.use("Arial", 20);
    sz = c.extent("Turn");
  }
  const int x = 120, y = 70;
  for (int esc : {0, 900, 1800, 2700}) {
    Canvas c;
    c.use("Arial", 20, esc);
    SetBkMode(c.dc, OPAQUE);
    // The extent does not depend on the escapement.
    EXPECT_EQ(c.extent("Turn").cx, sz.cx);
    TextOut(c.dc, x, y, "Turn", 4);
    const RECT b = c.box(kBack);
    const std::string what = "escapement " + std::to_string(esc);
    switch (esc) {
      case 0: expect_rect(b, x, y, x + sz.cx, y + sz.cy, what); break;
      case 900: expect_rect(b, x, y - sz.cx, x + sz.cy, y, what); break;
      case 1800: expect_rect(b, x - sz.cx, y - sz.cy, x, y, what); break;
      case 2700: expect_rect(b, x - sz.cy, y, x, y + sz.cx, what); break;
    }
    EXPECT_EQ(c.count(kInk) + c.count(kBack), sz.cx * sz.cy) << what;
  }
  // A half turn of the glyphs is the same picture upside down.
  Canvas up, down;
  up.use("Arial", 20, 0);
  down.use("Arial", 20, 1800);
  TextOut(up.dc, 20, 30, "Turn", 4);
  TextOut(down.dc, 20 + sz.cx, 30 + sz.cy, "Turn", 4);
  for (int j = 0; j < sz.cy; ++j)
    for (int i = 0; i < sz.cx; ++i)
      ASSERT_EQ(up.at(20 + i, 30 + j), down.at(20 + sz.cx - 1 - i, 30 + sz.cy - 1 - j)) << i << "," << j;
}

TEST(ExtTextOut, OpaqueClippedAndSpacing) {
  Canvas c;
  c.use("Arial", -30);
  RECT r{10, 10, 60, 40};
  // ETO_OPAQUE fills the rectangle even in transparent mode and without text.
  ASSERT_TRUE(ExtTextOut(c.dc, 0, 0, ETO_OPAQUE, &r, "", 0, nullptr));
  expect_rect(c.box(kBack), 10, 10, 60, 40, "opaque");
  // ETO_CLIPPED keeps glyphs inside the rectangle.
  Canvas d;
  d.use("Arial", -30);
  ExtTextOut(d.dc, 30, 20, ETO_CLIPPED, &r, "WWWW", 4, nullptr);
  const RECT ink = d.box(kInk);
  EXPECT_GE(ink.left, 30);
  EXPECT_LE(ink.right, 60);
  EXPECT_LE(ink.bottom, 40);
  EXPECT_GT(d.count(kInk), 0);
  // A spacing array places each character.
  Canvas e, f;
  e.use("Arial", -20);
  f.use("Arial", -20);
  const INT dx[3] = {25, 25, 25};
  ExtTextOut(e.dc, 10, 10, 0, nullptr, "AiW", 3, dx);
  TextOut(f.dc, 10, 10, "A", 1);
  TextOut(f.dc, 35, 10, "i", 1);
  TextOut(f.dc, 60, 10, "W", 1);
  EXPECT_EQ(e.pixels(), f.pixels());
  // In opaque mode the cell spans the sum of the spacings.
  Canvas g;
  g.use("Arial", -20);
  SetBkMode(g.dc, OPAQUE);
  ExtTextOut(g.dc, 10, 10, 0, nullptr, "AiW", 3, dx);
  EXPECT_EQ(g.box(kBack).right, 85);
}

TEST(TextOut, Windows1252BytesDrawLikeTheirUtf8Form) {
  Canvas a, b;
  a.use("Arial", -20);
  b.use("Arial", -20);
  const char* latin = "Gr\xFC\xDF"
                      "e \x80";
  const char* utf8 = "Gr\xC3\xBC\xC3\x9F"
                     "e \xE2\x82\xAC";
  EXPECT_EQ(a.extent(latin).cx, a.extent(utf8).cx);
  TextOut(a.dc, 5, 5, latin, static_cast<int>(std::strlen(latin)));
  TextOut(b.dc, 5, 5, utf8, static_cast<int>(std::strlen(utf8)));
  EXPECT_EQ(a.pixels(), b.pixels());
  EXPECT_GT(a.count(kInk), 0);
  // GetCharWidth32 reads codes 0..255 as Windows-1252.
  INT w[3];
  ASSERT_TRUE(GetCharWidth32(a.dc, 0x80, 0x82, w));
  EXPECT_EQ(w[0], a.extent("\xE2\x82\xAC").cx);
  ASSERT_TRUE(GetCharWidth32(a.dc, 'A', 'C', w));
  EXPECT_EQ(w[0] + w[1] + w[2], a.extent("ABC").cx);
}

TEST(DrawText, CalcRectCentreAndPrefix) {
  Canvas c;
  c.use("Arial", 16);
  TEXTMETRIC tm{};
  GetTextMetrics(c.dc, &tm);
  const char* text = "one two three four five six";
  RECT r{10, 10, 10 + c.extent("one two three").cx + 2, 10};
  const int hgt = DrawText(c.dc, text, -1, &r, DT_WORDBREAK | DT_CALCRECT);
  EXPECT_EQ(hgt, 2 * tm.tmHeight);
  EXPECT_EQ(r.bottom, 10 + 2 * tm.tmHeight);
  EXPECT_EQ(r.right, 10 + c.extent("one two three").cx);
  EXPECT_EQ(c.count(kInk), 0);  // calculating draws nothing

  // Centred in both directions on a single line.
  SetBkMode(c.dc, OPAQUE);
  RECT box{0, 0, 200, 100};
  DrawText(c.dc, "Mid", 3, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  const SIZE sz = c.extent("Mid");
  expect_rect(c.box(kBack), (200 - sz.cx) / 2, (100 - sz.cy) / 2, (200 - sz.cx) / 2 + sz.cx,
              (100 - sz.cy) / 2 + sz.cy, "centred");

  // "&" underlines the next character; DT_NOPREFIX shows it.
  Canvas p, q;
  p.use("Arial", 20);
  q.use("Arial", 20);
  RECT pr{0, 0, 200, 50};
  DrawText(p.dc, "&Menu", -1, &pr, DT_SINGLELINE);
  TextOut(q.dc, 0, 0, "Menu", 4);
  int extra = 0;
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 200; ++x)
      if (p.at(x, y) != q.at(x, y)) {
        ++extra;
        EXPECT_LT(x, q.extent("M").cx + 1);  // only under the "M"
      }
  EXPECT_GT(extra, 0);
  Canvas n;
  n.use("Arial", 20);
  DrawText(n.dc, "&Menu", -1, &pr, DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
  EXPECT_EQ(pr.right, n.extent("&Menu").cx);
  // Clipped to the rectangle unless DT_NOCLIP.
  Canvas k;
  k.use("Arial", 20);
  RECT small{0, 0, 15, 50};
  DrawText(k.dc, "WWWW", -1, &small, DT_SINGLELINE);
  EXPECT_LE(k.box(kInk).right, 15);
  DrawText(k.dc, "WWWW", -1, &small, DT_SINGLELINE | DT_NOCLIP);
  EXPECT_GT(k.box(kInk).right, 15);
}

TEST(Fonts, ClassicDialogFacesMeasureLikeTheOriginals) {
  // The stand-ins of the classic raster faces are no wider than the originals: the
  // letters A-Z a-z take what they take there (which makes the 6 x 13 and 8 x 16
  // dialog base units), the cell height and average width are the originals'.
  struct Case {
    const char* face;
    int height;
    int weight;
    int letters;  // the original's width of the 52 letters
    int cell, average;
  } cases[] = {
      {"MS Sans Serif", -11, FW_NORMAL, 292, 13, 5},
      {"Helv", -11, FW_NORMAL, 292, 13, 5},
      {"MS Sans Serif", -11, FW_BOLD, 292 + 52, 13, 6},  // the overstrike: a pixel wider
      {"System", 16, FW_BOLD, 400, 16, 7},
      {"MS Sans Serif", -13, FW_NORMAL, 292 * 16 / 13, 16, 0},  // 10 points: in proportion
  };
  const char* letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  for (const Case& k : cases) {
    Canvas c;
    c.use(k.face, k.height, 0, k.weight);
    const std::string what = std::string(k.face) + " " + std::to_string(k.height) + " " + std::to_string(k.weight);
    SIZE s = c.extent(letters);
    EXPECT_LE(s.cx, k.letters) << what;
    EXPECT_GE(s.cx, k.letters - 16) << what;  // narrowed to the original, not far below it
    EXPECT_EQ(s.cy, k.cell) << what;
    TEXTMETRIC tm{};
    GetTextMetrics(c.dc, &tm);
    if (k.average) {
      EXPECT_EQ(tm.tmAveCharWidth, k.average) << what;
    }
  }
  // Bold is plainly bold at the dialog size: the overstrike widens every stem.
  int ink[2] = {};
  for (int b = 0; b < 2; ++b) {
    Canvas c;
    c.use("MS Sans Serif", -11, 0, b ? FW_BOLD : FW_NORMAL);
    TextOut(c.dc, 2, 2, "Zelkor Screen Saver", 19);
    ink[b] = c.count(kInk);
  }
  EXPECT_GT(ink[1], ink[0] * 3 / 2);
  // The stock system font is the same face as "System".
  Canvas c;
  SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
  EXPECT_LE(c.extent(letters).cx, 400);
  EXPECT_GE(c.extent(letters).cx, 390);  // still 8 base units
  // An explicit width still sets the width.
  c.use("MS Sans Serif", -11);
  const LONG narrowed = c.extent("Wake-up").cx;
  HFONT wide = CreateFont(-11, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "MS Sans Serif");
  HGDIOBJ prev = SelectObject(c.dc, wide);
  EXPECT_GT(c.extent("Wake-up").cx, narrowed);
  SelectObject(c.dc, prev);
  DeleteObject(wide);
}

// The ink of one string drawn at (2, 2): per column, the rows set.
struct Ink {
  std::vector<std::set<int>> cols;
  bool has(int x, int y) const { return x >= 0 && x < static_cast<int>(cols.size()) && cols[x].count(y); }
  int first() const {
    for (int x = 0; x < static_cast<int>(cols.size()); ++x)
      if (!cols[x].empty()) return x;
    return -1;
  }
  int last() const {
    for (int x = static_cast<int>(cols.size()) - 1; x >= 0; --x)
      if (!cols[x].empty()) return x;
    return -1;
  }
};

Ink ink_of(const char* face, int height, int weight, const std::string& s, int x) {
  Canvas c(360, 40);
  c.use(face, height, 0, weight);
  TextOut(c.dc, x, 2, s.c_str(), static_cast<int>(s.size()));
  Ink ink;
  ink.cols.resize(c.w);
  for (int cx = 0; cx < c.w; ++cx)
    for (int y = 0; y < c.h; ++y)
      if (c.at(cx, y) == kInk) ink.cols[cx].insert(y);
  return ink;
}

TEST(Fonts, ClassicDialogFacesSpaceWordsEvenly) {
  // The narrowed stand-ins keep their letters apart and evenly spaced inside a word
  // (one blank column, now and then none or two; never a shared pixel), a word space
  // takes at least the space's own width in blank columns (the unnarrowed face's space
  // at the cell height: 3 pixels at 13, 4 at 16; the overstrike widens it by one), and
  // what is drawn is what is measured: each letter lies where the extent of the text
  // before it says. At the dialog sizes strings keep the widths the programs' captions
  // are fitted to (System's wider space aside).
  struct Case {
    const char* face;
    int height, weight;
    int space;                    // blank columns a word space leaves at least
    std::vector<int> widths;      // the strings' widths the captions are fitted to (if pinned)
    int space_growth;             // pixels a space adds to those
  } cases[] = {
      {"MS Sans Serif", -11, FW_NORMAL, 3, {106, 36, 36, 69, 65, 49, 67}, 0},
      {"MS Sans Serif", -11, FW_BOLD, 4, {128, 46, 44, 84, 77, 59, 81}, 0},
      // Between the raster sizes letters are narrowed so far that a few ("t", "f") take
      // a pixel more than their rounded advance to keep their ink.
      {"MS Sans Serif", -10, FW_NORMAL, 3, {}, 0},
      {"System", 16, FW_BOLD, 4, {148, 50, 53, 100, 96, 69, 94}, 1},
  };
  const char* strings[] = {"Hold the CTRL key down", "all of the", "Aussicht", "Geschwindigkeit",
                           "Mausbewegung", "Maustasten", "Radius maximal"};
  for (const Case& k : cases) {
    for (size_t n = 0; n < std::size(strings); ++n) {
      const std::string s = strings[n];
      const std::string what =
          std::string(k.face) + " " + std::to_string(k.height) + " " + std::to_string(k.weight) + " \"" + s + "\"";
      Canvas m;
      m.use(k.face, k.height, 0, k.weight);
      const int width = m.extent(s.c_str()).cx;
      const Ink whole = ink_of(k.face, k.height, k.weight, s, 2);
      std::vector<Ink> letters;
      for (size_t i = 0; i < s.size(); ++i)
        letters.push_back(ink_of(k.face, k.height, k.weight, s.substr(i, 1), 2 + m.extent(s.substr(0, i).c_str()).cx));
      // The letters drawn one by one at their measured places make the string.
      for (int x = 0; x < static_cast<int>(whole.cols.size()); ++x)
        for (int y = 0; y < 40; ++y) {
          bool any = false;
          for (const Ink& l : letters) any |= l.has(x, y);
          ASSERT_EQ(whole.has(x, y), any) << what << " at " << x << "," << y;
        }
      for (size_t i = 0; i + 1 < s.size(); ++i) {
        if (s[i] == ' ' || s[i + 1] == ' ') continue;
        const Ink &a = letters[i], &b = letters[i + 1];
        const std::string pair = what + " '" + s.substr(i, 2) + "'";
        for (int x = 0; x < static_cast<int>(a.cols.size()); ++x) {
          for (int y : a.cols[x]) EXPECT_FALSE(b.has(x, y)) << pair << " share " << x << "," << y;
        }
        EXPECT_LE(b.first() - a.last() - 1, 2) << pair;
      }
      for (size_t i = 1; i + 1 < s.size(); ++i) {
        if (s[i] != ' ') continue;
        EXPECT_GE(letters[i + 1].first() - letters[i - 1].last() - 1, k.space) << what << " space " << i;
      }
      if (n < k.widths.size()) {
        const int spaces = static_cast<int>(std::count(s.begin(), s.end(), ' '));
        EXPECT_LE(width, k.widths[n] + spaces * k.space_growth) << what;
      }
    }
  }
}

TEST(Fonts, ObjectsFacesAndStockFonts) {
  LOGFONT lf{};
  lf.lfHeight = -13;
  lf.lfWeight = FW_BOLD;
  lf.lfEscapement = 900;
  std::strcpy(lf.lfFaceName, "No Such Face At All");
  HFONT f = CreateFontIndirect(&lf);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(GetObjectType(f), OBJ_FONT);
  LOGFONT back{};
  EXPECT_EQ(GetObject(f, sizeof back, &back), static_cast<int>(sizeof(LOGFONT)));
  EXPECT_EQ(std::memcmp(&back, &lf, sizeof lf), 0);
  EXPECT_EQ(GetObject(f, 0, nullptr), static_cast<int>(sizeof(LOGFONT)));

  Canvas c;
  HGDIOBJ old = SelectObject(c.dc, f);
  char name[LF_FACESIZE];
  EXPECT_GT(GetTextFace(c.dc, sizeof name, name), 0);
  EXPECT_STREQ(name, "Arial");  // an unknown face falls back
  char tiny[3];
  GetTextFace(c.dc, sizeof tiny, tiny);
  EXPECT_STREQ(tiny, "Ar");
  // A substitute name shows as the face it stands for.
  HFONT helv = CreateFont(-11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Helv");
  SelectObject(c.dc, helv);
  GetTextFace(c.dc, sizeof name, name);
  EXPECT_STREQ(name, "MS Sans Serif");
  SelectObject(c.dc, old);
  DeleteObject(helv);
  EXPECT_TRUE(DeleteObject(f));
  EXPECT_EQ(GetObject(f, sizeof back, &back), 0);

  // A face name longer than 31 characters is cut.
  HFONT longname = CreateFont(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                              "Times New Roman and a good deal more than that");
  GetObject(longname, sizeof back, &back);
  EXPECT_EQ(std::strlen(back.lfFaceName), 31u);
  DeleteObject(longname);

  // Stock fonts: fixed objects with the classic sizes; DeleteObject leaves them.
  HGDIOBJ var = GetStockObject(ANSI_VAR_FONT);
  ASSERT_NE(var, nullptr);
  EXPECT_EQ(GetStockObject(ANSI_VAR_FONT), var);
  EXPECT_EQ(plat::gdi::stock_font(ANSI_VAR_FONT), var);
  EXPECT_EQ(plat::gdi::stock_font(WHITE_BRUSH), nullptr);
  DeleteObject(var);
  EXPECT_EQ(GetObjectType(var), OBJ_FONT);
  struct Stock { int id; LONG height; bool fixed; };
  for (auto s : {Stock{ANSI_VAR_FONT, 13, false}, Stock{SYSTEM_FONT, 16, false},
                 Stock{DEFAULT_GUI_FONT, 13, false}, Stock{ANSI_FIXED_FONT, 13, true},
                 Stock{OEM_FIXED_FONT, 12, true}, Stock{SYSTEM_FIXED_FONT, 15, true},
                 Stock{DEVICE_DEFAULT_FONT, 16, false}}) {
    Canvas d;
    SelectObject(d.dc, GetStockObject(s.id));
    TEXTMETRIC tm{};
    ASSERT_TRUE(GetTextMetrics(d.dc, &tm));
    EXPECT_EQ(tm.tmHeight, s.height) << s.id;
    EXPECT_EQ((tm.tmPitchAndFamily & TMPF_FIXED_PITCH) == 0, s.fixed) << s.id;
    SelectObject(d.dc, c.old_font ? c.old_font : GetStockObject(SYSTEM_FONT));
  }
  // A new DC draws in the system font.
  Canvas e;
  TEXTMETRIC tm{};
  GetTextMetrics(e.dc, &tm);
  EXPECT_EQ(tm.tmHeight, 16);
  EXPECT_EQ(tm.tmWeight, FW_BOLD);
}

TEST(Fonts, BadArgumentsFailCleanly) {
  Canvas c;
  SIZE sz{};
  EXPECT_FALSE(GetTextExtentPoint32(c.dc, "abc", -1, &sz));
  EXPECT_FALSE(GetTextExtentPoint32(c.dc, "abc", 3, nullptr));
  EXPECT_TRUE(GetTextExtentPoint32(c.dc, "", 0, &sz));
  EXPECT_EQ(sz.cx, 0);
  EXPECT_EQ(sz.cy, 16);
  EXPECT_FALSE(TextOut(nullptr, 0, 0, "abc", 3));
  EXPECT_FALSE(TextOut(c.dc, 0, 0, nullptr, 3));
  EXPECT_FALSE(TextOut(c.dc, 0, 0, "abc", -2));
  EXPECT_FALSE(ExtTextOut(c.dc, 0, 0, 0, nullptr, "abc", static_cast<UINT>(-1), nullptr));
  EXPECT_EQ(DrawText(c.dc, "abc", -1, nullptr, 0), 0);
  EXPECT_EQ(CreateFontIndirect(nullptr), nullptr);
  TEXTMETRIC tm{};
  HDC gone = CreateCompatibleDC(nullptr);
  DeleteDC(gone);
  EXPECT_FALSE(GetTextMetrics(gone, &tm));
  INT w[2];
  EXPECT_FALSE(GetCharWidth32(c.dc, 'b', 'a', w));
  // Far-away coordinates and huge sizes draw nothing and do not fail.
  c.use("Arial", 100000);
  EXPECT_TRUE(TextOut(c.dc, 1 << 30, -(1 << 30), "abc", 3));
  c.use("Arial", -20, 450);
  EXPECT_TRUE(TextOut(c.dc, -(1 << 30), 1 << 30, "abc", 3));
  EXPECT_TRUE(TextOut(c.dc, 0x7FFFFFFF, -0x7FFFFFFF - 1, "abc", 3));
  EXPECT_EQ(c.count(kInk), 0);
}

struct Seen {
  std::vector<std::string> names;
  std::vector<std::string> styles;
  std::vector<BYTE> charsets;
  std::vector<DWORD> types;
  int stop_after = -1;
};

int CALLBACK collect(const LOGFONT* lf, const TEXTMETRIC* tm, DWORD type, LPARAM data) {
  auto* s = reinterpret_cast<Seen*>(data);
  const auto* elf = reinterpret_cast<const ENUMLOGFONT*>(lf);
  const auto* ntm = reinterpret_cast<const NEWTEXTMETRIC*>(tm);
  s->names.push_back(lf->lfFaceName);
  s->styles.push_back(elf->elfStyle);
  s->charsets.push_back(ntm->tmCharSet);
  s->types.push_back(type);
  EXPECT_EQ(lf->lfCharSet, ntm->tmCharSet);
  EXPECT_EQ(lf->lfHeight, ntm->tmHeight);
  EXPECT_GT(ntm->ntmSizeEM, 0u);
  if (s->stop_after >= 0 && static_cast<int>(s->names.size()) >= s->stop_after) return 0;
  return 1;
}

TEST(EnumFontFamilies, FacesStylesCharsetsAndTypes) {
  Seen all;
  EXPECT_EQ(EnumFontFamilies(nullptr, nullptr, collect, reinterpret_cast<LPARAM>(&all)), 1);
  std::set<std::string> unique(all.names.begin(), all.names.end());
  EXPECT_EQ(unique.size(), all.names.size());  // one entry per face
  auto index = [&](const char* n) {
    return std::find(all.names.begin(), all.names.end(), n) - all.names.begin();
  };
  for (const char* n : {"Arial", "Times New Roman", "Courier New", "MS Sans Serif", "Symbol", "Arial Black",
                        "Liberation Sans", "DejaVu Sans", "Standard Symbols PS"})
    ASSERT_LT(index(n), static_cast<long>(all.names.size())) << n;
  EXPECT_EQ(all.charsets[index("Symbol")], SYMBOL_CHARSET);
  EXPECT_EQ(all.charsets[index("Arial")], ANSI_CHARSET);
  EXPECT_EQ(all.types[index("Arial")], TRUETYPE_FONTTYPE);
  EXPECT_EQ(all.types[index("MS Sans Serif")], RASTER_FONTTYPE);
  EXPECT_EQ(all.names.end(), std::find(all.names.begin(), all.names.end(), "Helv"));

  Seen arial;
  EnumFontFamilies(nullptr, "arial", collect, reinterpret_cast<LPARAM>(&arial));
  EXPECT_EQ(arial.styles, (std::vector<std::string>{"Regular", "Bold", "Italic", "Bold Italic"}));
  Seen none;
  EXPECT_EQ(EnumFontFamilies(nullptr, "No Such Face", collect, reinterpret_cast<LPARAM>(&none)), 1);
  EXPECT_TRUE(none.names.empty());

  // EnumFontFamiliesEx by character set; a zero from the callback stops.
  LOGFONT lf{};
  lf.lfCharSet = SYMBOL_CHARSET;
  Seen sym;
  EnumFontFamiliesEx(nullptr, &lf, collect, reinterpret_cast<LPARAM>(&sym), 0);
  EXPECT_GE(sym.names.size(), 2u);
  for (BYTE cs : sym.charsets) EXPECT_EQ(cs, SYMBOL_CHARSET);
  Seen two;
  two.stop_after = 2;
  lf.lfCharSet = DEFAULT_CHARSET;
  EXPECT_EQ(EnumFontFamiliesEx(nullptr, &lf, collect, reinterpret_cast<LPARAM>(&two), 0), 0);
  EXPECT_EQ(two.names.size(), 2u);
}

}  // namespace

namespace {

// Text on the screen in both depths: glyph pixels take the text colour as the device
// maps it, the opaque cell the background colour.
TEST(TextOut, DrawsOnThePaletteDeviceAndInTrueColour) {
  const char* prev = std::getenv("SAVERS_SCREEN");
  const std::string saved = prev ? prev : "";
  for (const char* mode : {"96x48x8", "96x48x32"}) {
    setenv("SAVERS_SCREEN", mode, 1);
    plat::reset_all();
    HDC dc = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    RECT all{0, 0, 96, 48};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    HFONT f = CreateFont(20, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
    HGDIOBJ old = SelectObject(dc, f);
    SetTextColor(dc, RGB(255, 0, 0));
    SetBkColor(dc, RGB(255, 255, 255));
    SetBkMode(dc, OPAQUE);
    TextOut(dc, 4, 4, "Hi!", 3);
    SIZE sz{};
    GetTextExtentPoint32(dc, "Hi!", 3, &sz);
    int red = 0, white = 0, other = 0;
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 96; ++x) {
        const COLORREF c = GetPixel(dc, x, y);
        const bool in = x >= 4 && x < 4 + sz.cx && y >= 4 && y < 4 + sz.cy;
        if (c == RGB(255, 0, 0)) ++red;
        else if (c == RGB(255, 255, 255)) ++white;
        else if (c != 0 || in) ++other;
      }
    EXPECT_GT(red, 10) << mode;
    EXPECT_EQ(red + white, sz.cx * sz.cy) << mode;
    EXPECT_EQ(other, 0) << mode;
    SelectObject(dc, old);
    DeleteObject(f);
    DeleteDC(dc);
  }
  if (prev) setenv("SAVERS_SCREEN", saved.c_str(), 1);
  else unsetenv("SAVERS_SCREEN");
  plat::reset_all();
}

}  // namespace
