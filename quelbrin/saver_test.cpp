/*
 * Tests the saver at two levels. Line breaking, settings and the dialog layout are checked by
 * direct calls, while the other tests run WinMain inside the test process under a script of timed
 * keys, mouse moves, dialog actions and snapshots. Results are read back from the profile section,
 * the event log and the pixels of the snapshots. The fixture supplies a temporary root and a fixed
 * screen size; install() must come before a run that expects quotations from a test's own file,
 * because it also stores the matching checksum.
 */
#include "saver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "kernel/digest.h"
#include "quotes.h"
#include "testing/core/fixture.h"
#include "testing/programs/runner.h"
#include "testing/programs/snapshot.h"

namespace {

using plat::testing::profile_value;
using plat::testing::set_profile_value;

// Where the tests put the quotes file, and where the first-run test expects the saver to install
// it.
const char kQuotes[] = "C:\\WINDOWS\\SYSTEM\\quotes.dat";
// Two records; the second separator is at offset 28.
const char kTwoQuotes[] = "Header\r\n\r\nFirst quote#Author\r\n\r\nSecond quote\r\n";

// Since the saver runs in this process, its globals outlive a run; the tests compare stored
// profile values rather than rely on those globals.
class SaverTest : public plat::testing::TempRoot {
 protected:
  // The pixel checks below count on 640 by 480: row 240 is the middle and 480 the bottom. The
  // variable is set before the base class starts and removed after it has finished, so the size
  // holds throughout.
  void SetUp() override {
    ::setenv("SAVERS_SCREEN", "640x480x32", 1);
    TempRoot::SetUp();
  }
  void TearDown() override {
    TempRoot::TearDown();
    ::unsetenv("SAVERS_SCREEN");
  }
  // The test content differs from the shipped file, so its own checksum is stored as the expected
  // one; otherwise the saver would show the "changed" notice instead of the records.
  void install(const std::string& content) {
    plat::testing::write_win_file(kQuotes, content);
    checksumBad = FALSE;
    set_profile_value(kIniFile, kSection, "FONTS", std::to_string(QuotesChecksum()));
  }
  // Rows of a snapshot holding any non-black pixel, as [first, last] bands.
  static std::vector<std::pair<int, int>> text_bands(const std::filesystem::path& png) {
    plat::testing::Picture pic = plat::testing::read_png(png.string());
    std::vector<std::pair<int, int>> bands;
    bool in = false;
    // Rows are scanned from the top, and a band opens at a lit row that follows a dark one. Lit
    // rows 10 to 12 and 20 give {10, 12} and {20, 20}. Text lines that touch without a dark row
    // between them would count as one band.
    for (int y = 0; y < pic.height; ++y) {
      bool lit = false;
      for (int x = 0; x < pic.width && !lit; ++x) lit = pic.at(x, y) != 0;
      if (lit && !in) bands.push_back({y, y});
      if (lit) bands.back().second = y;
      in = lit;
    }
    return bands;
  }
};

// Ten units per character make the expected breaks countable by hand: width 75 has room for seven
// characters.
int fixed_width(void*, const std::string& s) { return static_cast<int>(s.size()) * 10; }

// Expected lines keep their trailing space, so joining them gives the text back unless the limit
// of ten lines cuts it.
TEST(BreakQuote, TakesWhatFitsAndTheLastWordWhole) {
  struct Case {
    std::string text;
    int width;
    std::vector<std::string> lines;
  } cases[] = {
      {"aaa bbb ccc ddd", 75, {"aaa bbb ", "ccc ddd"}},
      // The last word of the text takes the whole rest, whatever its width.
      {"aaa bbb ccc", 75, {"aaa bbb ccc"}},
      // A first word wider than the window still takes its own line.
      {"aaaaaaaaaa bb cc", 50, {"aaaaaaaaaa ", "bb cc"}},
      {"onlyoneverylongword", 50, {"onlyoneverylongword"}},
      {"", 50, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(BreakQuote(c.text, c.width, fixed_width, nullptr), c.lines) << c.text;
  // Never more than ten lines.
  std::string many;
  // At width 25 "ab" (20) fits and "ab ab" (50) does not, so each word takes a line: 31 lines
  // without the limit.
  for (int i = 0; i < 30; ++i) many += "ab ";
  many += "end";
  EXPECT_EQ(BreakQuote(many, 25, fixed_width, nullptr).size(), 10u);
}

// FMAX is forced into 45 to 90 while SPEED is not limited above. 3000000000 turns into -1294967296
// as a 32-bit int, which is why it ends up at the default like -3 does.
TEST_F(SaverTest, SpeedIsReadAsWrittenAndFontSizeKeptInRange) {
  struct Case {
    const char* speed;
    const char* fmax;
    int want_speed;
    int want_fmax;
  } cases[] = {
      {"5", "1000", 5, 90},       // hand-set values beyond the dialog's range
      {"1000", "10", 1000, 45},
      {"0", "60", 0, 60},
      {"-3", "-3", 350, 45},      // a negative interval gets the default
      {"3000000000", "70", 350, 70},  // beyond an int: the default too
      {"", "", 350, 70},
  };
  for (const Case& c : cases) {
    set_profile_value(kIniFile, kSection, "SPEED", c.speed);
    set_profile_value(kIniFile, kSection, "FMAX", c.fmax);
    QuoteSettings s = ReadQuoteSettings();
    EXPECT_EQ(s.speed, c.want_speed) << c.speed;
    EXPECT_EQ(s.fmax, c.want_fmax) << c.fmax;
  }
  // FONTS and VER were not written by this test, so the defaults come back.
  QuoteSettings s = ReadQuoteSettings();
  EXPECT_EQ(s.fonts, kShippedChecksum);
  EXPECT_EQ(s.version, "11/09/65");
}

// The countdown starts at 5 and takes five ticks to reach 0; the sixth tick changes the quotation.
TEST_F(SaverTest, HandSetIntervalChangesQuotationsEveryIntervalPlusOneSeconds) {
  install("H\r\n\r\none#a\r\n\r\ntwo#b\r\n\r\nthree#c\r\n\r\nfour#d\r\n");
  set_profile_value(kIniFile, kSection, "SPEED", "5");
  // Quotations at about 0, 6 and 12 s: after 13.5 s the fourth record is next.
  std::string script = "at 13500 key Space\nat 14000 expect-exit 0\n";
  EXPECT_EQ(plat::testing::run_in_process(WinMain, {"/s"}, script, "quelbrin.scr"), 0);
  // The separator that ends the third record: 1 + 4 for the header, 5 + 4 for "one#a", 5 + 4 for
  // "two#b" and 7 for "three#c" make 30.
  EXPECT_EQ(profile_value(kIniFile, kSection, "UPTO"), "30");
}

// With SPEED 20 the second quotation appears at about 21 s, before the snapshot at 22.5 s, and a
// third would not come until about 42 s, after the key.
TEST_F(SaverTest, FullScreenRunShowsQuotationsInOrderAndEndsOnAKey) {
  install(kTwoQuotes);
  set_profile_value(kIniFile, kSection, "SPEED", "20");
  std::string script =
      "at 500 snap " + (root() / "first.png").string() + "\n"
      "at 22500 snap " + (root() / "second.png").string() + "\n"
      "at 31000 key Space\n"
      "at 32000 expect-exit 0\n";
  EXPECT_EQ(plat::testing::run_in_process(WinMain, {"/s"}, script, "quelbrin.scr"), 0);
  EXPECT_TRUE(std::filesystem::exists(root() / "first.png"));
  EXPECT_TRUE(std::filesystem::exists(root() / "second.png"));  // still running at 22.5 s
  // Two quotations were read in order, and the second one restarted the reading.
  EXPECT_EQ(profile_value(kIniFile, kSection, "UPTO"), "0");
  // The system was told that a saver runs, and then that it no longer does.
  std::vector<std::string> flags;
  // Lines are cut to 24 characters, just long enough to include the 0 or 1, so anything logged
  // after the flag does not matter.
  for (auto& e : plat::testing::event_lines())
    if (e.rfind("spi screensaverrunning", 0) == 0) flags.push_back(e.substr(0, 24));
  EXPECT_EQ(flags, (std::vector<std::string>{"spi screensaverrunning 1", "spi screensaverrunning 0"}));
}

TEST_F(SaverTest, QuotationAndAuthorLinesAreDrawn) {
  install(kTwoQuotes);
  // With FMAX at its minimum the random part of the height is 0, so the quotation is 45 high
  // whatever the generator gives.
  set_profile_value(kIniFile, kSection, "FMAX", "45");
  EXPECT_EQ(plat::testing::run_in_process(WinMain, {"/s"},
                                              "at 1500 snap " + (root() / "q.png").string() + "\nat 1600 key Escape\n",
                                              "quelbrin.scr"),
            0);
  // At least two bands are needed: the first is taken as the quotation and the last as the author
  // line.
  auto bands = text_bands(root() / "q.png");
  ASSERT_GE(bands.size(), 2u);
  // The quotation fits one line of height 45 around the middle; the author line
  // sits two of its heights above the bottom.
  EXPECT_LT(bands.front().first, 240);
  EXPECT_GT(bands.front().second, 200);
  EXPECT_GT(bands.back().first, 480 - 2 * 45);
  // One record was read: 6 for "Header", 4 for the separator and 18 for "First quote#Author" give
  // the offset of the next separator.
  EXPECT_EQ(profile_value(kIniFile, kSection, "UPTO"), "28");
}

// The text is far too long for one line of 640 pixels at this height, so it has to go through
// BreakQuote.
TEST_F(SaverTest, LongQuotationIsBrokenIntoCentredLinesOneFontHeightApart) {
  install("H\r\n\r\nIt is not the man who has too little, but the man who craves more, that is "
          "poor, and it is not the hour that is late but the heart.#Seneca\r\n\r\n");
  set_profile_value(kIniFile, kSection, "FMAX", "45");  // every quotation 45 pixels high
  auto shot = root() / "long.png";
  EXPECT_EQ(plat::testing::run_in_process(WinMain, {"/s"}, "at 1500 snap " + shot.string() + "\nat 1600 key Escape\n",
                                          "quelbrin.scr"),
            0);
  plat::testing::Picture pic = plat::testing::read_png(shot.string());
  ASSERT_EQ(pic.width, 640);
  auto bands = text_bands(shot);
  ASSERT_GE(bands.size(), 3u);  // at least two quotation lines and the author
  bands.pop_back();              // the author line
  ASSERT_LE(bands.size(), 10u);
  // Lines start one font height apart and are centred (up to the trailing space that
  // each broken line keeps).
  for (size_t i = 0; i < bands.size(); ++i) {
    if (i > 0) {
      // Measured between the topmost lit rows, which shift with the letters in a line, so a range
      // around 45 is accepted instead of the exact height.
      int step = bands[i].first - bands[i - 1].first;
      EXPECT_GT(step, 30) << i;
      EXPECT_LT(step, 60) << i;
    }
    int left = pic.width, right = -1;
    for (int y = bands[i].first; y <= bands[i].second; ++y)
      for (int x = 0; x < pic.width; ++x)
        if (pic.at(x, y) != 0) {
          left = std::min(left, x);
          right = std::max(right, x);
        }
    EXPECT_LT(right - left, pic.width) << i;
    // Compares the left margin with the right one: left 100 and right 529 give 100 against 110, a
    // difference of 10. The saver centres a line with its trailing space included, and that unlit
    // space widens the right margin.
    EXPECT_LE(std::abs(left - (pic.width - 1 - right)), 40) << "line " << i << " " << left << ".." << right;
  }
}

// Both moves are given relative to the cursor's starting point: (2, 1) is tolerated and (3, 1)
// ends the run. The script holds no key press, so the second move is what has to end it.
TEST_F(SaverTest, MouseMovesEndTheRunOnlyBeyondTheTolerance) {
  install(kTwoQuotes);
  POINT start{};
  GetCursorPos(&start);
  // A snapshot is only taken while the program still runs.
  auto at = [&](int t, int dx, int dy, const char* shot) {
    return "at " + std::to_string(t) + " move " + std::to_string(start.x + dx) + " " + std::to_string(start.y + dy) +
           "\nat " + std::to_string(t + 100) + " snap " + (root() / shot).string() + "\n";
  };
  std::string script = at(1000, 2, 1, "small.png") + at(2000, 3, 1, "large.png");
  EXPECT_EQ(plat::testing::run_in_process(WinMain, {"/s"}, script, "quelbrin.scr"), 0);
  EXPECT_TRUE(std::filesystem::exists(root() / "small.png"));
  EXPECT_FALSE(std::filesystem::exists(root() / "large.png"));
}

// The protection flag is set in the saver's own profile section, which the saver names to the
// library when its window is created.
TEST_F(SaverTest, PasswordProtectedRunEndsOnlyOnTheRightPassword) {
  install(kTwoQuotes);
  set_profile_value(kIniFile, kSection, "PWProtected", "1");
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Control Panel\\desktop", 0, nullptr, REG_OPTION_NON_VOLATILE,
                           KEY_WRITE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  std::string d = plat::digest::make("quote");
  // The size counts the terminating zero, which a REG_SZ value is expected to include.
  RegSetValueEx(key, "ScreenSave_Data", 0, REG_SZ, reinterpret_cast<const BYTE*>(d.c_str()),
                static_cast<DWORD>(d.size() + 1));
  RegCloseKey(key);
  std::string script =
      "at 1000 key Space\n"
      "at 1100 dlg set 1001 \"unquote\"\n"
      "at 1200 dlg click 1\n"
      "at 2000 key Space\n"
      "at 2200 dlg click 2\n"
      "at 3000 key Space\n"
      "at 3100 dlg set 1001 \"quote\"\n"
      "at 3200 dlg click 1\n"
      "at 4000 expect-exit 0\n";
  EXPECT_EQ(plat::testing::run_in_process(WinMain, {"/s"}, script, "quelbrin.scr"), 0);
  std::vector<std::string> verdicts;
  // "password verify -> " is 19 characters long, so what is kept is the verdict alone. Three
  // verdicts in this order also show that the run went on after the refusal and the cancel.
  for (auto& e : plat::testing::event_lines())
    if (e.rfind("password verify -> ", 0) == 0) verdicts.push_back(e.substr(19));
  EXPECT_EQ(verdicts, (std::vector<std::string>{"refused", "cancelled", "accepted"}));
}

TEST_F(SaverTest, ChangedFileShowsTheNotice) {
  install(kTwoQuotes);
  // Written after install(), so the stored checksum still belongs to the shorter file and no
  // longer matches.
  plat::testing::write_win_file(kQuotes, std::string(kTwoQuotes) + "\r\nThird#x\r\n");
  EXPECT_EQ(plat::testing::run_in_process(WinMain, {"/s"}, "at 1500 key Escape\n", "quelbrin.scr"), 0);
  // A notice is no quotation: the in-order reading did not move.
  EXPECT_EQ(profile_value(kIniFile, kSection, "UPTO"), "0");
}

// Does not call install(): with neither a quotes file nor a stored "UPTO", the saver takes the
// path that writes its built-in copy.
TEST_F(SaverTest, FirstRunInstallsTheShippedQuotesFile) {
  EXPECT_EQ(plat::testing::run_in_process(WinMain, {"/s"}, "at 1500 key Escape\n", "quelbrin.scr"), 0);
  auto installed = plat::testing::read_host_file(plat::testing::host_path(kQuotes));
  ASSERT_TRUE(installed);
  // The built-in copy is a byte array with a separate size, so the string is built from both
  // instead of relying on a terminating zero.
  EXPECT_EQ(*installed, std::string(reinterpret_cast<const char*>(kShippedQuotes), kShippedQuotesSize));
}

// The numbers in the scripts are control ids: 101 interval, 106 font size, 310 random, 1 OK and 2
// Cancel. An interval of 5 is raised to 20 and a size of 100 lowered to 90.
TEST_F(SaverTest, SettingsDialogStoresClampedValuesAndCancelStoresNothing) {
  const char* ok_script =
      "at 100 dlg set 101 5\n"
      "at 110 dlg set 106 100\n"
      "at 120 dlg check 310\n"
      "at 130 dlg click 1\n";
  EXPECT_EQ(plat::testing::run_in_process(WinMain, {"/c"}, ok_script, "quelbrin.scr"), 0);
  EXPECT_EQ(profile_value(kIniFile, kSection, "SPEED"), "20");
  EXPECT_EQ(profile_value(kIniFile, kSection, "FMAX"), "90");
  EXPECT_EQ(profile_value(kIniFile, kSection, "RANDOM"), "1");

  // 700 lies within the dialog's range, so OK would have stored it unchanged; finding 300
  // afterwards shows that Cancel wrote nothing.
  set_profile_value(kIniFile, kSection, "SPEED", "300");
  const char* cancel_script =
      "at 100 dlg set 101 700\n"
      "at 130 dlg click 2\n";
  EXPECT_EQ(plat::testing::run_in_process(WinMain, {"/c"}, cancel_script, "quelbrin.scr"), 0);
  EXPECT_EQ(profile_value(kIniFile, kSection, "SPEED"), "300");
}

// Adapts the BOOL result of the settings procedure to the INT_PTR that a dialog procedure returns.
INT_PTR CALLBACK config_proc(HWND d, UINT m, WPARAM w, LPARAM l) { return ScreenSaverConfigureDialog(d, m, w, l); }

TEST_F(SaverTest, LastUpdatedLabelSitsAboveItsDate) {
  HWND dlg = CreateDialog(GetModuleHandle(nullptr), MAKEINTRESOURCE(DLG_SCRNSAVECONFIGURE), nullptr, config_proc);
  ASSERT_TRUE(dlg);
  HWND label = nullptr;
  // The caption shares the id -1 with other static controls, so it is looked up by its text
  // instead.
  for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    char text[64] = "";
    GetWindowText(c, text, sizeof text);
    if (std::string(text) == "This screen saver was last updated:") label = c;
  }
  ASSERT_TRUE(label);
  HWND date = GetDlgItem(dlg, IDC_VERSION);
  ASSERT_TRUE(date);
  RECT l{}, d{};
  GetWindowRect(label, &l);
  GetWindowRect(date, &d);
  // Touching is allowed: the date may start exactly where the caption ends, but not overlap it.
  EXPECT_GE(d.top, l.bottom);
  EXPECT_EQ(d.left, l.left);
  char version[32] = "";
  GetDlgItemText(dlg, IDC_VERSION, version, sizeof version);
  EXPECT_STREQ(version, "11/09/65");
  DestroyWindow(dlg);
}

TEST_F(SaverTest, HiddenSequenceStoresTheChecksumOfAnEditedFile) {
  install(kTwoQuotes);
  // Changes the file after its checksum was stored, so the final check can pass only if the dialog
  // stored a new one.
  plat::testing::write_win_file(kQuotes, "H\r\n\r\nedited#me\r\n");
  std::string script = "at 100 dlg click 103\nat 200 dlg click 1\n";  // closes "Fame"
  // The clicks start after "Fame" has closed, because closing it sets the count back to 0. They
  // fall at 300, 310, 320 and 330 ms, before OK at 500.
  for (int i = 0; i < kHiddenClicks; ++i) script += "at " + std::to_string(300 + i * 10) + " dlg click 107\n";
  script += "at 500 dlg click 1\n";
  EXPECT_EQ(plat::testing::run_in_process(WinMain, {"/c"}, script, "quelbrin.scr"), 0);
  checksumBad = FALSE;
  EXPECT_EQ(profile_value(kIniFile, kSection, "FONTS"), std::to_string(QuotesChecksum()));
}

}  // namespace

namespace {

LRESULT CALLBACK parent_proc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); }
// Runs as a timer callback on the parent window, so no message loop code of its own is needed to
// end the preview.
void CALLBACK close_parent(HWND h, UINT, UINT_PTR, DWORD) { DestroyWindow(h); }

// No SPEED is set: a window narrower than kPreviewWidth makes the saver use 2, which means a
// change on every third tick.
TEST_F(SaverTest, PreviewChangesQuotationsEveryThreeSecondsInSmallFonts) {
  install("H\r\n\r\nalpha#a\r\n\r\nbravo#b\r\n\r\ncharlie#c\r\n\r\ndelta#d\r\n");
  WNDCLASS wc{};
  wc.lpfnWndProc = parent_proc;
  wc.hInstance = GetModuleHandle(nullptr);
  // A white parent makes any part the preview leaves uncovered count as lit, which would break the
  // row limit below.
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  wc.lpszClassName = "PreviewParent";
  RegisterClass(&wc);
  HWND parent = CreateWindowEx(0, "PreviewParent", "Display", WS_POPUP | WS_VISIBLE, 100, 100, 152, 112,
                               nullptr, nullptr, wc.hInstance, nullptr);
  ASSERT_TRUE(parent);
  // The preview ends when its parent goes away.
  SetTimer(parent, 1, 8500, close_parent);
  std::string script;
  // Snapshots at 2, 5 and 8 s fall between the changes at about 0, 3, 6 and 9 s, and the parent
  // closes at 8.5 s, before a fourth quotation.
  for (int i = 0; i < 3; ++i)
    script += "at " + std::to_string(2000 + 3000 * i) + " snap " + (root() / ("p" + std::to_string(i) + ".png")).string() + "\n";
  // The parent's handle is passed as a decimal number after "/p".
  EXPECT_EQ(plat::testing::run_in_process(WinMain, {"/p", std::to_string(reinterpret_cast<ULONG_PTR>(parent))},
                                          script, "quelbrin.scr"),
            0);
  // Quotations at 0, 3 and 6 seconds, read in order: the next one is "delta".
  EXPECT_EQ(profile_value(kIniFile, kSection, "UPTO"), "36");
  std::vector<std::vector<std::uint32_t>> shots;
  for (int i = 0; i < 3; ++i) {
    plat::testing::Picture pic = plat::testing::read_png((root() / ("p" + std::to_string(i) + ".png")).string());
    ASSERT_FALSE(pic.rgb.empty());
    // Crop the preview: its text is small (fonts of 7 to 12 pixels).
    std::vector<std::uint32_t> crop;
    int lit_rows = 0;
    // The crop follows the parent's place and size: 100 + 112 = 212 and 100 + 152 = 252.
    for (int y = 100; y < 212; ++y) {
      bool lit = false;
      for (int x = 100; x < 252; ++x) {
        crop.push_back(pic.at(x, y));
        lit = lit || pic.at(x, y) != 0;
      }
      lit_rows += lit;
    }
    // One short line of at most 12 pixels and a 4-pixel author line.
    EXPECT_GT(lit_rows, 0);
    EXPECT_LE(lit_rows, 12 + 4);
    shots.push_back(crop);
  }
  // Neighbouring pictures must differ, which fails if a change of quotation did not reach the
  // screen.
  EXPECT_NE(shots[0], shots[1]);
  EXPECT_NE(shots[1], shots[2]);
}

}  // namespace
