// DrawText's layout with a fixed measure: every character is 10 pixels wide.
#include "gdi/text/layout.h"

#include <gtest/gtest.h>

#include "win_font.h"

namespace plat::text {
namespace {

int ten(std::string_view s) { return static_cast<int>(s.size()) * 10; }

std::vector<std::string> line_texts(const DtLayout& l) {
  std::vector<std::string> out;
  for (const auto& line : l.lines) {
    std::string s;
    for (const auto& seg : line.segs) s += seg.text;
    out.push_back(s);
  }
  return out;
}

TEST(DrawTextLayout, WordBreakAndLineBreaks) {
  struct Case {
    const char* text;
    int width;
    UINT format;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"the quick brown fox", 100, DT_WORDBREAK, {"the quick", "brown fox"}},
      {"the quick brown fox", 90, DT_WORDBREAK, {"the quick", "brown fox"}},
      {"the quick brown fox", 80, DT_WORDBREAK, {"the", "quick", "brown", "fox"}},
      {"extraordinarily long", 50, DT_WORDBREAK, {"extraordinarily", "long"}},  // a long word stays whole
      {"a  b", 40, DT_WORDBREAK, {"a  b"}},
      {"a  b", 30, DT_WORDBREAK, {"a", "b"}},  // the spaces at a break are dropped
      {"one\ntwo\r\nthree\rfour", 1000, 0, {"one", "two", "three", "four"}},
      {"one\n\ntwo", 1000, 0, {"one", "", "two"}},
      {"one\ntwo", 1000, DT_SINGLELINE, {"onetwo"}},
      {"the quick\nbrown fox jumps", 100, DT_WORDBREAK, {"the quick", "brown fox", "jumps"}},
      {"the quick brown fox", 50, DT_WORDBREAK | DT_SINGLELINE, {"the quick brown fox"}},
      {"", 100, DT_WORDBREAK, {}},
  };
  for (const auto& c : cases) {
    const DtLayout l = layout_text(c.text, RECT{0, 0, c.width, 100}, c.format, 12, 80, ten);
    EXPECT_EQ(line_texts(l), c.lines) << c.text << " @" << c.width;
    EXPECT_EQ(l.result, static_cast<int>(c.lines.size()) * 12) << c.text;
  }
}

TEST(DrawTextLayout, AlignmentAndVerticalCentre) {
  const RECT r{10, 20, 110, 80};  // 100 x 60
  struct Case { UINT format; int x, y, result; };
  const Case cases[] = {
      {DT_LEFT, 10, 20, 12},
      {DT_CENTER, 45, 20, 12},                       // (10 + 110 - 30) / 2
      {DT_RIGHT, 80, 20, 12},
      {DT_SINGLELINE | DT_VCENTER | DT_CENTER, 45, 44, 36},  // 20 + (60 - 12) / 2
      {DT_SINGLELINE | DT_BOTTOM, 10, 68, 60},
      {DT_VCENTER, 10, 20, 12},                      // ignored without DT_SINGLELINE
      {DT_BOTTOM, 10, 20, 12},
  };
  for (const auto& c : cases) {
    const DtLayout l = layout_text("abc", r, c.format, 12, 80, ten);
    ASSERT_EQ(l.lines.size(), 1u);
    EXPECT_EQ(l.lines[0].x, c.x) << c.format;
    EXPECT_EQ(l.lines[0].y, c.y) << c.format;
    EXPECT_EQ(l.result, c.result) << c.format;
  }
  // Multi-line centring centres every line on its own.
  const DtLayout two = layout_text("a\nabcde", r, DT_CENTER, 12, 80, ten);
  EXPECT_EQ(two.lines[0].x, 55);
  EXPECT_EQ(two.lines[1].x, 35);
  EXPECT_EQ(two.lines[1].y, 32);
}

TEST(DrawTextLayout, CalcRectTakesTheWidestLineAndAllLines) {
  const RECT r{5, 7, 65, 7};
  DtLayout l = layout_text("aa bbbb cc", r, DT_WORDBREAK | DT_CALCRECT, 12, 80, ten);
  EXPECT_EQ(line_texts(l), (std::vector<std::string>{"aa", "bbbb", "cc"}));
  EXPECT_EQ(l.calc.left, 5);
  EXPECT_EQ(l.calc.top, 7);
  EXPECT_EQ(l.calc.right, 45);
  EXPECT_EQ(l.calc.bottom, 7 + 36);
  l = layout_text("hello world", r, DT_SINGLELINE | DT_CALCRECT, 12, 80, ten);
  EXPECT_EQ(l.calc.right, 5 + 110);
  EXPECT_EQ(l.calc.bottom, 7 + 12);
}

TEST(DrawTextLayout, PrefixesAndTabs) {
  const RECT r{0, 0, 500, 100};
  DtLayout l = layout_text("&File && E&xit", r, 0, 12, 80, ten);
  EXPECT_EQ(line_texts(l), std::vector<std::string>{"File & Exit"});
  ASSERT_EQ(l.lines[0].underlines.size(), 2u);
  EXPECT_EQ(l.lines[0].underlines[0], (std::pair<int, int>{0, 10}));
  EXPECT_EQ(l.lines[0].underlines[1], (std::pair<int, int>{80, 10}));
  l = layout_text("&File", r, DT_NOPREFIX, 12, 80, ten);
  EXPECT_EQ(line_texts(l), std::vector<std::string>{"&File"});
  EXPECT_TRUE(l.lines[0].underlines.empty());
  // A multi-byte character is underlined whole.
  l = layout_text("&\xC3\xA9t\xC3\xA9", r, 0, 12, 80, [](std::string_view s) {
    int n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n * 10;
  });
  EXPECT_EQ(l.lines[0].underlines[0], (std::pair<int, int>{0, 10}));
  // Tab stops every 80 pixels with DT_EXPANDTABS.
  l = layout_text("ab\tc\t\td", r, DT_EXPANDTABS, 12, 80, ten);
  ASSERT_EQ(l.lines[0].segs.size(), 3u);
  EXPECT_EQ(l.lines[0].segs[1].x, 80);
  EXPECT_EQ(l.lines[0].segs[2].x, 240);
  EXPECT_EQ(l.lines[0].width, 250);
}

}  // namespace
}  // namespace plat::text
