/*
 * Checks how the text design chooses, misspells and places its line. Choice is tested by calling
 * choose_line(), or draw() without a paint context, and reading last_line; placing is tested with
 * full runs that count the areas written. The font is picked by the constructor, so tests that
 * depend on the character set overwrite it afterwards.
 */
#include "designs/text.h"

#include <map>
#include <random>
#include <set>

#include "designs/design_test_util.h"
#include "shell/settings.h"

using design_test::DesignFixture;

namespace {

class Text : public DesignFixture {};

TEST_F(Text, UserTextsArePiecesOfTheSettingEachAsLikely) {
  put_setting("text", "Hello world;second piece;3rd");
  TextSaver d;
  // A symbol character set would bypass the setting and give a single random character.
  d.font.desc.elfLogFont.lfCharSet = 0;
  std::map<std::string, int> seen;
  for (int i = 0; i < 600; ++i) {
    d.draw();  // no paint context: the line is chosen, nothing is painted
    ++seen[d.last_line];
  }
  ASSERT_EQ(seen.size(), 3u);
  for (const char* piece : {"Hello world", "second piece", "3rd"}) {
    // 600 calls over three pieces should give about 200 each; the limits leave 50 either way.
    EXPECT_GT(seen[piece], 150) << piece;
    EXPECT_LT(seen[piece], 250) << piece;
  }
}

TEST_F(Text, OverlongOrEmptyPiecesLeaveTheTitle) {
  // 1024 characters are one more than a line holds, and ";;" makes an empty piece; both fall back
  // to the title, while the piece of 1000 is taken as it is.
  put_setting("text", (std::string(1024, 'x') + ";;" + std::string(1000, 'y')).c_str());
  TextSaver d;
  d.font.desc.elfLogFont.lfCharSet = 0;
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    bool ok = false;
    seen.insert(d.choose_line(ok));
  }
  EXPECT_EQ(seen, (std::set<std::string>{"Mordavin ScreenSaver", std::string(1000, 'y')}));
}

// Each value lies inside the band of one kind, such as 0.605 between 0.604 and 0.61.
TEST_F(Text, LineKindsByTheFirstChanceValue) {
  struct Case {
    float c;
    std::string line;  // a prefix of the expected line
    bool misspelt;
  };
  const Case cases[] = {
      {0.5995f, "Press 's' for Settings screen", false},
      {0.6005f, "Press Shift+F5 to clear all votes", false},
      {0.6035f, "Press 'p' to pause & resume", false},
      {0.605f, "Version ", false},
      {0.612f, "Mordavin", true},
      {0.6225f, "Press 'f' to finish section", false},
      {0.63f, "Mordavin ScreenSaver", true},  // no registered organisation here
      {0.69f, "<", true},
      {0.705f, "[", true},
      {0.712f, "[[", true},
      {0.72f, "Screen 320x240, ", true},
      {0.745f, "www.", false},
      {0.76f, "0 secs", true},
  };
  TextSaver d;
  d.font.desc.elfLogFont.lfCharSet = 0;
  for (const Case& c : cases) {
    d.random_values[0] = c.c;
    // Starts as true, since choose_line() can only clear it; a kind that may be misspelt must
    // leave it alone.
    bool ok = true;
    const std::string line = d.choose_line(ok);
    EXPECT_EQ(line.substr(0, c.line.size()), c.line) << c.c;
    EXPECT_EQ(ok, c.misspelt) << c.c;
  }
  d.random_values[0] = 0.1f;
  bool ok = true;
  const std::string one = d.choose_line(ok);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_GE(static_cast<unsigned char>(one[0]), 33);
}

TEST_F(Text, ColourDepthTexts) {
  const std::pair<int, const char*> cases[] = {{1, "16"},  {8, "256"}, {15, "32K"}, {16, "64K"},
                                               {24, "16M"}, {32, "256"}, {4, "256"}};
  for (const auto& [bits, text] : cases) EXPECT_STREQ(colour_depth_text(bits), text) << bits;
}

TEST_F(Text, MisspellingPasses) {
  const std::string line = "Mordavin ScreenSaver 1997, ee!";
  // Draws that never pass a test leave the line as it is.
  EXPECT_EQ(misspell(line, [] { return 0.99; }), line);
  // Draws of 0 drop every character; an empty pass leaves the line.
  EXPECT_EQ(misspell(line, [] { return 0.0; }), line);
  // Control and high characters are copied unchanged.
  const std::string odd = "\t\x80\x01";
  EXPECT_EQ(misspell_pass(odd, [] { return 0.0; }), odd);
}

TEST_F(Text, MisspeltLinesStayWithinTheirCapacity) {
  std::mt19937 gen(7);
  std::uniform_real_distribution<double> uni(0.0, 1.0);
  std::string line;
  // The line is filled to its capacity, so a doubled character can push it over the limit. The
  // pattern mixes a vowel, consonants, a digit, a space and a sign to reach different branches.
  for (std::size_t i = 0; i < kTextLineMax; ++i) line += "ab3 x!"[i % 6];
  // Without this the test would also pass if misspell() never altered anything.
  bool changed = false;
  for (int run = 0; run < 40; ++run) {
    const std::string out = misspell(line, [&] { return uni(gen); });
    EXPECT_LE(out.size(), kTextLineMax);
    EXPECT_FALSE(out.empty());
    changed = changed || out != line;
  }
  EXPECT_TRUE(changed);
}

TEST_F(Text, WritesIntoAreasButNotASymbolFontAtSpeedOne) {
  put_setting("text", "A");
  {
    TextSaver d;
    d.font.desc.elfLogFont.lfCharSet = 0;
    design_test::run_to_end(d);
    EXPECT_EQ(d.last_line, "A");
    EXPECT_GE(d.areas_written, 1);
    EXPECT_LT(d.ic, 1);
  }
  // Set before the saver is built, because the constructor reads the speed too.
  w->speed = 1;
  TextSaver s;
  s.font.desc.elfLogFont.lfCharSet = 2;
  design_test::run_to_end(s);
  // The symbol font ignores the setting, so a character is still chosen and recorded, but none is
  // painted.
  EXPECT_EQ(s.last_line.size(), 1u);
  EXPECT_EQ(s.areas_written, 0);
  EXPECT_LT(s.ic, 1);
}

TEST_F(Text, MirroredAreasTurnTheLine) {
  put_setting("text", "Ab");
  struct Case {
    bool fx, fy;
    LONG escapement;
  };
  const Case cases[] = {{false, false, 0}, {false, true, 2700}, {true, false, 900}, {true, true, 1800}};
  for (const Case& c : cases) {
    TextSaver d;
    d.font.desc.elfLogFont.lfCharSet = 0;
    // The areas made by the layout are replaced by a single one of 320 x 240 pixels, as the right
    // and bottom edges are inclusive.
    clear_areas();
    auto* a = new Area(0, 0, 319, 239);
    a->flip_x = c.fx;
    a->flip_y = c.fy;
    areas.append(a);
    layout_budget = 1 << 20;
    design_test::run_to_end(d);
    // The escapement is set only when the font is stretched, so there is nothing to compare
    // otherwise.
    if (!font_stretch) GTEST_SKIP() << "font stretch is off";
    EXPECT_EQ(d.areas_written, 1);
    EXPECT_EQ(d.font.desc.elfLogFont.lfEscapement, c.escapement) << c.fx << c.fy;
  }
}

}  // namespace
