// GLIMMORA.EXE: its command line, settings file place, speeds, colour table and
// fractal colours, and whole runs of the effects that end on input.
#include <gtest/gtest.h>

#include <filesystem>

#include "command_line.h"
#include "config_dialog.h"
#include "effects.h"
#include "settings.h"
#include "testing/core/fixture.h"
#include "kernel/clock.h"
#include "kernel/strings.h"
#include "testing/programs/runner.h"
#include "testing/programs/saver_password.h"
#include "testing/programs/snapshot.h"

#include <set>

namespace {

using namespace glimmora;
using plat::testing::profile_value;
using plat::testing::set_profile_value;

constexpr const char* kIni = "C:\\WINDOWS\\SYSTEM\\GLIMMORA.INI";

TEST(GlimmoraCommandLine, ModesAndParentWindows) {
  struct Case {
    std::vector<std::string> args;
    int mode;
    ULONG_PTR parent;
    bool foreground;
  } cases[] = {
      {{}, kSettings, 0, false},
      {{"/c"}, kSettingsOwned, 0, true},
      {{"-C"}, kSettingsOwned, 0, true},
      {{"/c:1234"}, kSettingsOwned, 0, true},
      {{"/s"}, kRun, 0, true},
      {{"/p", "1234"}, kPreview, 1234, false},
      {{"/p", "abc"}, kPreview, 0, false},
      {{"/p"}, kRun, 0, true},
      {{"/a", "77"}, kChangePassword, 77, false},
      {{"/A"}, kRun, 0, true},
      {{"/x"}, kRun, 0, true},
  };
  for (const auto& c : cases) {
    SaverCommand cmd = ParseSaverCommandLine(c.args);
    std::string what = c.args.empty() ? "(none)" : c.args[0];
    EXPECT_EQ(cmd.mode, c.mode) << what;
    EXPECT_EQ(cmd.parent, c.parent) << what;
    EXPECT_EQ(cmd.save_foreground, c.foreground) << what;
  }
  EXPECT_EQ(SplitArgs("  /p   1234 "), (std::vector<std::string>{"/p", "1234"}));
}

TEST(GlimmoraSettings, FilePlaceAndSpeeds) {
  EXPECT_EQ(IniPathFor("C:\\GLIMMORA.EXE"), "C:\\GLIMMORA.INI");
  EXPECT_EQ(IniPathFor("C:\\SAVERS\\GLIMMORA.EXE"), "C:\\SAVERS\\GLIMMORA.INI");
  struct { int speed, delay; } speeds[] = {{-3, 1000}, {0, 1000}, {1, 500}, {2, 100}, {3, 20}, {4, 5}, {5, 0}, {9, 0}};
  for (auto s : speeds) EXPECT_EQ(SpeedDelay(s.speed), s.delay) << s.speed;
  EXPECT_EQ(FaderPenMode(1), R2_COPYPEN);
  EXPECT_EQ(FaderPenMode(2), R2_MERGEPENNOT);
  EXPECT_EQ(FaderPenMode(3), R2_MERGEPEN);
  EXPECT_EQ(FaderPenMode(0), R2_BLACK);
}

TEST(GlimmoraBlend, TableRunsFromBlueToWhiteAndTurns) {
  BlendTable t;
  t.Prepare(0xFF0000, 0xFFFFFF);
  t.saved = t.entry;
  EXPECT_EQ(t.entry[0], 0xFF0000u);
  EXPECT_EQ(t.entry[150], 0xFFFFFFu);
  EXPECT_EQ(t.entry[75], 0xFF8080u);  // 127.5 rounds to the even 128
  for (int i = 0; i < 150; ++i) t.Turn();
  // After 150 turns the gradient has spread over every entry in reverse order.
  EXPECT_EQ(t.offset, 150);
  for (int i = 0; i < 150; ++i) EXPECT_EQ(t.entry[i], t.saved[149 - i]) << i;
  t.Turn();
  EXPECT_EQ(t.direction, -1);
  EXPECT_EQ(t.offset, 149);
}

TEST(GlimmoraFractal, ColoursByEscapeTime) {
  EXPECT_EQ(FractColour(400, 240, 640, 480), vcl::clBlack);  // inside the set
  EXPECT_EQ(FractColour(0, 0, 640, 480), 16u);               // escapes on the third round: red 16
  vcl::TColor c = FractColour(100, 100, 640, 480);
  EXPECT_TRUE(c == vcl::clBlack || c == vcl::clYellow || c == vcl::clLime || c <= 0xFF);
}

class GlimmoraRun : public plat::testing::TempRoot {};

// Each effect runs a while as a program of its own and ends on a key; an unknown
// mode shows nothing and ends the same way.
TEST_F(GlimmoraRun, EachEffectRunsAndEndsOnAKey) {
  for (int mode : {1, 2, 3, 4, 7}) {
    SCOPED_TRACE(mode);
    set_profile_value("C:\\WINDOWS\\SYSTEM\\GLIMMORA.INI", "Config", "Mode", std::to_string(mode));
    auto r = plat::testing::run_child("GLIMMORA.EXE", {"/s"}, "at 3000 key Escape\nat 5000 expect-exit 0\n");
    EXPECT_EQ(r.exit_code, 0) << r.output;
  }
}

// At the slowest speeds the effect thread rests a second between steps; a key ends the
// run at once, without waiting for that rest to run out.
TEST_F(GlimmoraRun, AKeyEndsTheRunWithoutWaitingForTheRestBetweenSteps) {
  const char* ini = "C:\\WINDOWS\\SYSTEM\\GLIMMORA.INI";
  for (auto [mode, section] : {std::pair{1, "Fader"}, std::pair{0, "Logos"}}) {
    SCOPED_TRACE(section);
    set_profile_value(ini, "Config", "Mode", std::to_string(mode));
    set_profile_value(ini, section, "Speed", "0");
    EXPECT_EQ(plat::testing::run_in_process(WinMain, {"/s"}, "at 3000 key Escape\n", "GLIMMORA.EXE"), 0);
    EXPECT_LT(plat::clock::peek_ms(), 3050u);  // the virtual clock where the run ended
  }
}

// "/a" with the handle of a window of another program: the change dialog has no owner
// and stores the digest of the new password.
TEST_F(GlimmoraRun, PasswordChangeForAForeignWindowStoresTheDigest) {
  auto r = plat::testing::change_saver_password("GLIMMORA.EXE", {"/a", "4711"}, "secret");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  EXPECT_TRUE(plat::testing::saver_password_is("secret"));
  EXPECT_FALSE(plat::testing::saver_password_is("other"));
}

TEST_F(GlimmoraRun, ThreeMovesAreToleratedAndAFourthEnds) {
  set_profile_value("C:\\WINDOWS\\SYSTEM\\GLIMMORA.INI", "Config", "Mode", "7");
  auto r = plat::testing::run_child(
      "GLIMMORA.EXE", {"/s"}, "at 500 move 10 10\nat 600 move 20 20\nat 700 move 30 30\nat 1000 expect-exit 0\n");
  EXPECT_EQ(r.exit_code, 99);  // still running
  r = plat::testing::run_child(
      "GLIMMORA.EXE", {"/s"},
      "at 500 move 10 10\nat 600 move 20 20\nat 700 move 30 30\nat 800 move 40 40\nat 1000 expect-exit 0\n");
  EXPECT_EQ(r.exit_code, 0);
}

class GlimmoraDialog : public plat::testing::TempRoot {};

// A hand-edited file: numbers out of range, words for numbers, a huge page index.
TEST_F(GlimmoraDialog, ValuesReadAreHeldToTheirRanges) {
  EXPECT_EQ(ReadDialogSettings(vcl::TIniFile(kIni)), DialogSettings{});  // no file: the defaults
  plat::testing::write_win_file(kIni,
                                "[Config]\nMode=99\nCountry=7\n[Logos]\nSpeed=-4\nStepHor=40\nStepVert=abc\n"
                                "[Fader]\nSpeed=0\nFaderMode=9\nFaderWidth=-1\n[Blend]\nBlendType=8\nSpeed=6\n"
                                "[Rain]\nRainType=-2\nSpeed=100\n");
  DialogSettings s = ReadDialogSettings(vcl::TIniFile(kIni));
  EXPECT_EQ(s.mode, 1);
  EXPECT_EQ(s.country, 1);
  EXPECT_EQ(s.logo_speed, 0);
  EXPECT_EQ(s.step_hor, 9);
  EXPECT_EQ(s.step_vert, 1);
  EXPECT_EQ(s.fader_speed, 1);
  EXPECT_EQ(s.fader_mode, 3);
  EXPECT_EQ(s.fader_width, 0);
  EXPECT_EQ(s.blend_type, 7);
  EXPECT_EQ(s.blend_speed, 5);
  EXPECT_EQ(s.rain_type, 0);
  EXPECT_EQ(s.rain_speed, 5);
}

TEST(GlimmoraDialogTexts, InfoTextsAndEditChecks) {
  EXPECT_EQ(SpeedInfo(4), "flott");
  EXPECT_EQ(SpeedInfo(0), "");
  EXPECT_EQ(FaderModeInfo(1), "Wahlfarbe");
  struct { const char* text; bool speed_fixed, step_fixed; } cases[] = {
      {"7", true, false}, {"0", false, true}, {"5", false, false}, {"-1", true, true},
      {"12", true, true}, {"9", true, false}, {"abc", false, false}, {"", false, false}};
  for (auto c : cases) {
    EXPECT_EQ(CheckSpeedEdit(c.text).has_value(), c.speed_fixed) << c.text;
    EXPECT_EQ(CheckStepEdit(c.text).has_value(), c.step_fixed) << c.text;
  }
  EXPECT_EQ(CheckSpeedEdit("7")->message, "Ungültiger Wert (nur 0..5 erlaubt) !");
  EXPECT_EQ(CheckSpeedEdit("7")->replacement, "0");
  EXPECT_EQ(CheckStepEdit("12")->message, "Ungültiger Wert (nur 1..9 erlaubt) !");
  EXPECT_EQ(CheckStepEdit("12")->replacement, "1");
}

// A line width typed beyond its up-down's 0..5 is stored as the up-down holds it, so
// the dialog shows next time what was stored.
TEST_F(GlimmoraDialog, WidthTypedBeyondItsRangeIsStoredAsShown) {
  auto r = plat::testing::run_child("GLIMMORA.EXE", {"/c"},
                                    "at 500 dlg set 309 \"9\"\nat 600 dlg click 1\nat 1500 expect-exit 0\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  EXPECT_EQ(profile_value(kIni, "Fader", "FaderWidth"), "5");
  EXPECT_EQ(ReadDialogSettings(vcl::TIniFile(kIni)).fader_width, 5);
}

// "/c" with a script: the fields changed and OK write every key; the page of the
// file's mode stays the page written.
TEST_F(GlimmoraDialog, OkWritesEveryKey) {
  set_profile_value(kIni, "Config", "Mode", "4");
  auto r = plat::testing::run_child("GLIMMORA.EXE", {"/c"},
                                    "at 500 snap shots/glimmora_dialog.png\n"
                                    "at 600 dlg set 216 \"3\"\nat 700 dlg check 201 1\n"
                                    "at 800 dlg click 1\nat 1500 expect-exit 0\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  EXPECT_EQ(profile_value(kIni, "Logos", "StepHor"), "3");
  EXPECT_EQ(profile_value(kIni, "Logos", "TrailLeft"), "1");
  EXPECT_EQ(profile_value(kIni, "Logos", "Speed"), "3");
  auto dir = profile_value(kIni, "Logos", "ImageDir");
  ASSERT_TRUE(dir.has_value());
  EXPECT_TRUE(dir == "C:\\WINDOWS" || dir == "C:\\windows") << *dir;
  EXPECT_EQ(profile_value(kIni, "Fader", "FaderColor"), "255");
  EXPECT_EQ(profile_value(kIni, "Rain", "Speed"), "4");
  EXPECT_EQ(profile_value(kIni, "Config", "Mode"), "4");
  EXPECT_EQ(profile_value(kIni, "Config", "Country"), "43");
}

// The colour buttons and ".." open the colour dialog and the folder browser: a chosen
// colour or folder becomes the setting, a cancelled dialog changes nothing.
TEST_F(GlimmoraDialog, ColourAndFolderButtonsUseTheirDialogs) {
  write_win("C:\\Bilder\\Urlaub\\a.bmp", "x");
  set_profile_value(kIni, "Logos", "UseDir", "1");
  set_profile_value(kIni, "Logos", "ImageDir", "C:\\Bilder");
  auto r = plat::testing::run_child("GLIMMORA.EXE", {"/c"},
                                    "at 500 dlg click 210\n"  // background colour
                                    "at 600 dlg set 706 \"17\"\nat 650 dlg set 707 \"34\"\nat 700 dlg set 708 \"51\"\n"
                                    "at 800 dlg click 1\n"
                                    "at 900 dlg click 505\nat 1000 dlg set 706 \"0\"\nat 1100 dlg click 2\n"
                                    "at 1200 dlg click 208\nat 1300 dlg select 1120 [Urlaub]\nat 1400 dlg click 1\n"
                                    "at 1500 dlg click 1\nat 2500 expect-exit 0\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  EXPECT_EQ(profile_value(kIni, "Logos", "BGColor"), std::to_string(RGB(17, 34, 51)));
  EXPECT_EQ(profile_value(kIni, "Blend", "To"), std::to_string(0xFFFFFF));
  auto dir = profile_value(kIni, "Logos", "ImageDir");
  ASSERT_TRUE(dir.has_value());
  EXPECT_TRUE(plat::str::iequal(*dir, "C:\\Bilder\\Urlaub")) << *dir;
}

// The page control and the track bars are worked by scripts as by the mouse: the page
// chosen becomes the mode, a track bar's place its speed.
TEST_F(GlimmoraDialog, PagesAndTrackBarsFollowScripts) {
  auto r = plat::testing::run_child("GLIMMORA.EXE", {"/c"},
                                    "at 500 dlg select 110 3\nat 600 dlg select 507 2\n"
                                    "at 700 dlg click 1\nat 1500 expect-exit 0\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  EXPECT_EQ(profile_value(kIni, "Config", "Mode"), "3");
  EXPECT_EQ(profile_value(kIni, "Blend", "Speed"), "2");
}

// A word in a number edit stops OK before any key is written; Cancel writes nothing.
TEST_F(GlimmoraDialog, BadNumberOrCancelWritesNothing) {
  auto r = plat::testing::run_child("GLIMMORA.EXE", {"/c"},
                                    "at 500 dlg set 309 \"breit\"\nat 600 dlg click 1\nat 1500 expect-exit 0\n");
  EXPECT_EQ(r.exit_code, 99);  // the dialog is still open
  EXPECT_FALSE(profile_value(kIni, "Logos", "TrailLeft").has_value());
  r = plat::testing::run_child("GLIMMORA.EXE", {"/c"}, "at 500 dlg click 2\nat 1500 expect-exit 0\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  EXPECT_FALSE(profile_value(kIni, "Config", "Mode").has_value());
}

}  // namespace

namespace {

using namespace glimmora;

TEST(GlimmoraFrame, PicturesAreReducedBy30UntilTheyFit) {
  struct Case {
    int w, h, width, height;
    bool reduced;
  } cases[] = {
      {700, 500, 610, 410, true},  // three reductions on 640 × 480
      {100, 50, 100, 50, false},
      {610, 450, 610, 450, false},  // exactly at the limits
      {611, 100, 581, 70, true},
      {2000, 40, 1970, 10, true},  // never below a side of 1
  };
  for (auto c : cases) {
    FrameSize s = ReduceToFit(c.w, c.h, 640, 480);
    EXPECT_EQ(s.width, c.width) << c.w << "x" << c.h;
    EXPECT_EQ(s.height, c.height) << c.w << "x" << c.h;
    EXPECT_EQ(s.reduced, c.reduced) << c.w << "x" << c.h;
  }
}

class GlimmoraWipe : public plat::testing::TempRoot {};

// The sweep across the screen puts the screen copy back behind its line only: ahead of
// a wide line the screen stays black.
TEST_F(GlimmoraWipe, WideLineShowsNothingAheadOfIt) {
  const int w = 120, h = 60;
  for (int width : {1, 2, 4}) {
    SCOPED_TRACE(width);
    set_profile_value(kIni, "Fader", "FaderWidth", std::to_string(width));
    vcl::TBitmap target;
    target.SetSize(w, h);
    TBrisolThread t(&target.Canvas(), vcl::TRect{0, 0, w, h});
    // The screen copy holds the desktop (never black here).
    HDC copy = t.ScreenCopy().Canvas().Handle();
    while (t.Phase() == 0) t.AStep();
    for (int i = 0; i < 30; ++i) t.AStep();  // the line moves right to left
    ASSERT_EQ(t.StepSize(), -1);
    const int pos = t.Pos();
    HDC dc = target.Canvas().Handle();
    for (int y : {5, h / 2, h - 5}) {
      // The pen covers about half its width on either side of the line.
      for (int x = 0; x < pos - width / 2; ++x) {
        ASSERT_NE(GetPixel(copy, x, y), 0u);
        ASSERT_EQ(GetPixel(dc, x, y), 0u) << x << "," << y << " line at " << pos;
      }
      for (int x = pos + width + 1; x < w; ++x)
        ASSERT_EQ(GetPixel(dc, x, y), GetPixel(copy, x, y)) << x << "," << y << " line at " << pos;
    }
  }
}

// A 24-bit BMP of one colour.
std::string SolidBmp(int w, int h, std::uint32_t rgb) {
  int row = (w * 3 + 3) & ~3;
  std::string b(54 + static_cast<std::size_t>(row) * h, '\0');
  auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
  };
  b[0] = 'B', b[1] = 'M';
  put32(2, static_cast<std::uint32_t>(b.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<std::uint32_t>(w));
  put32(22, static_cast<std::uint32_t>(h));
  b[26] = 1, b[28] = 24;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::size_t at = 54 + static_cast<std::size_t>(y) * row + 3 * x;
      b[at] = static_cast<char>(rgb), b[at + 1] = static_cast<char>(rgb >> 8), b[at + 2] = static_cast<char>(rgb >> 16);
    }
  return b;
}

class GlimmoraFrameFiles : public plat::testing::TempRoot {};

TEST_F(GlimmoraFrameFiles, FileChoice) {
  vcl::TIniFile ini(kIni);
  std::string why;
  // A folder of icons only (and a doubled backslash in the setting).
  plat::testing::write_win_file("C:\\ICONS\\A.ICO", "x");
  plat::testing::write_win_file("C:\\ICONS\\B.ICO", "x");
  plat::testing::write_win_file("C:\\ICONS\\C.TXT", "x");
  set_profile_value(kIni, "Logos", "ImageDir", "C:\\\\ICONS");
  std::set<std::string> seen;
  for (std::uint32_t seed = 0; seed < 40; ++seed) {
    vcl::RandSeed = seed;
    std::string f = ChooseFrameFile(ini, why);
    seen.insert(f);
  }
  EXPECT_EQ(seen, (std::set<std::string>{"C:\\ICONS\\A.ICO", "C:\\ICONS\\B.ICO"}));
  // Sub-folders only when asked.
  set_profile_value(kIni, "Logos", "ImageDir", "C:\\PICS");
  plat::testing::write_win_file("C:\\PICS\\DEEP\\D.BMP", "x");
  EXPECT_EQ(ChooseFrameFile(ini, why), "");
  EXPECT_EQ(why, "Keine Datei gefunden !");
  set_profile_value(kIni, "Logos", "UseSubDirs", "1");
  EXPECT_EQ(ChooseFrameFile(ini, why), "C:\\PICS\\DEEP\\D.BMP");

  // Numbered keys: one of File1 .. File3 at random; a missing one is named.
  set_profile_value(kIni, "Logos", "UseDir", "0");
  set_profile_value(kIni, "Logos", "Files", "3");
  for (int i = 1; i <= 3; ++i) {
    std::string path = "C:\\PICS\\F" + std::to_string(i) + ".BMP";
    plat::testing::write_win_file(path, "x");
    set_profile_value(kIni, "Logos", "File" + std::to_string(i), path);
  }
  seen.clear();
  for (std::uint32_t seed = 0; seed < 40; ++seed) {
    vcl::RandSeed = seed;
    seen.insert(ChooseFrameFile(ini, why));
  }
  EXPECT_EQ(seen.size(), 3u);
  set_profile_value(kIni, "Logos", "Files", "1");
  set_profile_value(kIni, "Logos", "File1", "C:\\PICS\\GONE.BMP");
  EXPECT_EQ(ChooseFrameFile(ini, why), "");
  EXPECT_EQ(why, "Grafik aus Eintrag #1\n(C:\\PICS\\GONE.BMP)\nnicht gefunden.");
}

// A picture folder holding a folder with two links back to its parent: each folder is
// searched once, so the walk ends (it used to go round until the path length ran out)
// and finds the pictures of both.
TEST_F(GlimmoraFrameFiles, LinksBackToAParentFolderAreSearchedOnce) {
  vcl::TIniFile ini(kIni);
  std::string why;
  plat::testing::write_win_file("C:\\LOOP\\TOP.BMP", "x");
  plat::testing::write_win_file("C:\\LOOP\\SUB\\LOW.BMP", "x");
  std::filesystem::create_directory_symlink(host("C:\\LOOP"), host("C:\\LOOP\\SUB\\UP1"));
  std::filesystem::create_directory_symlink(host("C:\\LOOP"), host("C:\\LOOP\\SUB\\UP2"));
  set_profile_value(kIni, "Logos", "ImageDir", "C:\\LOOP");
  set_profile_value(kIni, "Logos", "UseSubDirs", "1");
  std::set<std::string> seen;
  for (std::uint32_t seed = 0; seed < 40; ++seed) {
    vcl::RandSeed = seed;
    seen.insert(ChooseFrameFile(ini, why));
  }
  EXPECT_EQ(seen, (std::set<std::string>{"C:\\LOOP\\TOP.BMP", "C:\\LOOP\\SUB\\LOW.BMP"}));
}

// No picture in the folder: the message, then the run ends as any other does, the
// system told that no saver runs any more.
TEST_F(GlimmoraFrameFiles, NoPictureEndsTheRunAndClearsTheRunningFlag) {
  set_profile_value(kIni, "Config", "Mode", "0");
  set_profile_value(kIni, "Logos", "ImageDir", "C:\\EMPTY");
  plat::testing::write_win_file("C:\\EMPTY\\NOTES.TXT", "x");
  auto r = plat::testing::run_child("GLIMMORA.EXE", {"/s"}, "at 1000 dlg click 1\nat 3000 expect-exit 0\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  std::vector<std::string> flags;
  bool said = false;
  for (const std::string& e : events()) {
    if (e.rfind("spi screensaverrunning", 0) == 0) flags.push_back(e);
    said |= e.find("Keine Datei gefunden !") != std::string::npos;
  }
  EXPECT_TRUE(said);
  EXPECT_EQ(flags, (std::vector<std::string>{"spi screensaverrunning 1 (was 0)", "spi screensaverrunning 0 (was 1)"}));
}

// A FIFO named like a picture, the only file of the folder, is chosen but never waited
// on: nothing is drawn on the background and a key still ends the run.
TEST_F(GlimmoraFrameFiles, AFifoChosenAsThePictureIsNotWaitedOn) {
  plat::testing::make_win_fifo("C:\\PICS\\A.BMP");
  set_profile_value(kIni, "Config", "Mode", "0");
  set_profile_value(kIni, "Logos", "ImageDir", "C:\\PICS");
  auto r = plat::testing::run_child("GLIMMORA.EXE", {"/s"}, "at 2000 key Escape\nat 3000 expect-exit 0\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
}

// A whole run: without trails only the picture shows (and the strip it left in the
// step before, cleared one step late); with all four trails it smears.
TEST_F(GlimmoraFrameFiles, PictureMovesAndTrailsSmear) {
  plat::testing::write_win_file("C:\\PICS\\GREEN.BMP", SolidBmp(40, 30, 0x00FF00));
  set_profile_value(kIni, "Config", "Mode", "0");
  set_profile_value(kIni, "Logos", "ImageDir", "C:\\PICS");
  set_profile_value(kIni, "Logos", "StepHor", "3");
  set_profile_value(kIni, "Logos", "StepVert", "2");
  set_profile_value(kIni, "Logos", "Speed", "3");
  auto green_count = [&](const std::string& png) {
    plat::testing::Picture p = plat::testing::read_png((root() / png).string());
    int n = 0;
    for (std::uint32_t v : p.rgb) n += v == 0x00FF00;
    return n;
  };
  auto run = [&](const char* tag) {
    std::string a = std::string(tag) + "a.png", b = std::string(tag) + "b.png";
    auto r = plat::testing::run_child("GLIMMORA.EXE", {"/s"},
                                      "at 3000 snap " + (root() / a).string() + "\nat 4000 snap " + (root() / b).string() +
                                          "\nat 4100 key Escape\nat 5000 expect-exit 0\n");
    EXPECT_EQ(r.exit_code, 0) << r.output;
    return std::pair{green_count(a), green_count(b)};
  };
  auto [a, b] = run("plain");
  const int lag = 3 * 30 + 2 * 40 + 3 * 2;
  EXPECT_GE(a, 40 * 30);
  EXPECT_LE(a, 40 * 30 + lag);
  EXPECT_GE(b, 40 * 30);
  EXPECT_LE(b, 40 * 30 + lag);
  for (const char* k : {"TrailLeft", "TrailRight", "TrailUp", "TrailDown"}) set_profile_value(kIni, "Logos", k, "1");
  auto [c, d] = run("trail");
  EXPECT_GT(c, 40 * 30 + lag);
  EXPECT_GT(d, c);
}

}  // namespace
