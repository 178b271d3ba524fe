// The shell's pure parts: password values, numbers read from hovrantss.ini, the
// command word.
#include <gtest/gtest.h>

#include "dialogs.h"
#include "password.h"
#include "shell.h"
#include "testing/core/fixture.h"
#include "testing/programs/runner.h"

namespace {

using namespace sprite;

TEST(SpritePassword, DigestsOldPlainValuesAndEmpty) {
  std::string repl = "x";
  // No password: only an empty entry matches.
  EXPECT_TRUE(PasswordMatches("", "", &repl));
  EXPECT_EQ(repl, "");
  EXPECT_FALSE(PasswordMatches("a", "", &repl));
  // A digest matches the same word in any case, and nothing else.
  std::string d = StoredFormOf("Secret");
  EXPECT_TRUE(IsDigestForm(d));
  EXPECT_TRUE(PasswordMatches("sEcReT", d, &repl));
  EXPECT_EQ(repl, "");
  EXPECT_FALSE(PasswordMatches("secre", d, &repl));
  EXPECT_FALSE(PasswordMatches("", d, &repl));
  EXPECT_EQ(StoredFormOf(""), "");
  // An old plain value matches case-insensitively and is replaced by a digest.
  EXPECT_TRUE(PasswordMatches("HELLO", "hello", &repl));
  ASSERT_TRUE(IsDigestForm(repl));
  EXPECT_TRUE(PasswordMatches("Hello", repl, nullptr));
  EXPECT_FALSE(PasswordMatches("bye", "hello", &repl));
  EXPECT_EQ(repl, "");
  // Only a well-formed digest counts as one: anything else is a plain value.
  for (std::string near : {d.substr(0, d.size() - 1), "B" + d.substr(1), UpperText(d)}) {
    EXPECT_FALSE(IsDigestForm(near));
    EXPECT_TRUE(PasswordMatches(near, near, &repl)) << near;
  }
}

TEST(SpriteSettings, NumbersKeepTheirRanges) {
  struct { const char* text; int speed, fish; } cases[] = {
      {"", 1, 0},      {"abc", 1, 0},  {"0", 1, 0},     {"3", 3, 3},      {" 4 ", 4, 4},
      {"-2", 1, 0},    {"4x", 1, 0},   {"41", 41, 41},  {"100", 100, 100}, {"32767", 32767, 100},
      {"99999999", 1, 100}, {"+7", 7, 7}};
  for (auto c : cases) {
    EXPECT_EQ(ParseFishSpeed(c.text), c.speed) << c.text;
    EXPECT_EQ(ParseNumFish(c.text), c.fish) << c.text;
  }
  struct { const char* cmd; const char* word; } words[] = {
      {"/s", "/S"}, {"/cx", "/C"}, {"/c:1234", "/C"}, {"-s", "-S"}, {"", ""}, {"/p 1234", "/P"}, {"/A 77", "/A"}};
  for (auto w : words) EXPECT_EQ(CommandWord(w.cmd), w.word) << w.cmd;
}

class SpriteIni : public plat::testing::TempRoot {};

TEST_F(SpriteIni, ReadsAtMost127Characters) {
  std::string file = "C:\\WINDOWS\\SYSTEM\\hovrantss.ini";
  std::string long_value(300, 'x');
  plat::testing::set_profile_value(file, "Zidov", "Password", long_value);
  EXPECT_EQ(ReadIniString(file, "Zidov", "Password"), long_value.substr(0, 127));
  EXPECT_EQ(ReadIniString(file, "Zidov", "Missing"), "");
  EXPECT_EQ(ReadIniString("C:\\NOWHERE\\none.ini", "Zidov", "Password"), "");
}

class SpriteForms : public plat::testing::TempRoot {
 protected:
  void TearDown() override {
    ID = Identity{};
    TempRoot::TearDown();
  }
  // The colour of a point of a form's inside, 0x00RRGGBB.
  static std::uint32_t at(HWND form, int x, int y) {
    POINT p{x, y};
    ClientToScreen(form, &p);
    return plat::testing::screen_pixel(p.x, p.y);
  }
};

// The settings' title stands in a yellow-framed panel of the form's colour.
TEST_F(SpriteForms, SetupTitleStandsInAYellowFramedPanel) {
  ID.section = "Vaultrin", ID.setup_title = "Vaultrin Saver", ID.product = "Vaultrin Saver";
  ID.exit_caption = "E&XIT", ID.setup_color = 0xFF0000;  // blue
  SetupForm f;
  f.Show();
  forms::DoEvents();
  HWND h = f.hWnd();
  const std::uint32_t yellow = 0xFFFF00, blue = 0x0000FF;
  for (int y : {20, 40}) {
    EXPECT_EQ(at(h, 12, y), yellow) << y;  // the left side of the frame
    EXPECT_EQ(at(h, 373, y), yellow) << y;
    EXPECT_EQ(at(h, 16, y), blue) << y;  // inside, left of the title
    EXPECT_EQ(at(h, 8, y), blue) << y;   // outside
  }
  EXPECT_EQ(at(h, 100, 7), yellow);
  EXPECT_EQ(at(h, 100, 58), yellow);
  forms::Unload(f);
}

// The About form's version line is bold: more ink than the same line in the plain font.
TEST_F(SpriteForms, AboutLineIsBold) {
  ID.about_line = "Vaultrin Saver v2.0 - 32 bit version";
  auto ink = [&](bool bold) {
    AboutForm f;
    f.lblAppName.FontBold = bold;
    f.Show();
    forms::DoEvents();
    RECT r{};
    GetWindowRect(f.lblAppName.hWnd(), &r);
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += plat::testing::screen_pixel(x, y) == 0;
    forms::Unload(f);
    return n;
  };
  const int plain = ink(false), bold = ink(true);
  EXPECT_GT(plain, 50);
  EXPECT_GT(bold, plain * 5 / 4);
}

}  // namespace
