// The settings sheet driven by scripts, and the helpers of its pages.
#include "sheet.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "display_mode.h"
#include "module_table.h"
#include "picture_files.h"
#include "schemes.h"
#include "scrnsave.h"
#include "sheet_rows.h"
#include "testing/core/fixture.h"
#include "testing/programs/runner.h"

namespace quarnix {
namespace {

using plat::testing::registry_dword;
using plat::testing::registry_raw;
using plat::testing::registry_string;

// The match ignores case and does not need "setup" to be the whole file name: mysetup.exe counts
// too.
TEST(SheetHelpers, SetupNameIsFoundInAnyCase) {
  EXPECT_TRUE(IsSetupName("C:\\DISK1\\SETUP.EXE"));
  EXPECT_TRUE(IsSetupName("C:\\disk1\\Setup.exe"));
  EXPECT_TRUE(IsSetupName("C:\\disk1\\mysetup.exe"));
  EXPECT_FALSE(IsSetupName("C:\\WINDOWS\\SYSTEM\\QUARNIX.SCR"));
  // The path is put in quotes because it may hold a space; unquoted, Windows could take
  // "C:\Program" for the program and the rest for arguments.
  EXPECT_EQ(TestRunCommandLine("C:\\Program Files\\Q\\quarnix.scr"), "\"C:\\Program Files\\Q\\quarnix.scr\" /S");
}

// The fields are depth, width, height and refresh rate. The text itself carries the order: leading
// spaces become fewer as the depth grows (five for 8 bits, three for 16, two for 24, one for 32),
// and a space compares lower than a digit. The 4-bit text has no space in front, so it sorts after
// the deeper modes.
TEST(SheetHelpers, DisplayModesSortByDepth) {
  // A refresh rate of 0 or 1 means the hardware's default in Windows display modes, so neither is
  // shown as a number of Hz.
  EXPECT_EQ(FormatDisplayMode({8, 640, 480, 0}), "     256 colors at 640x480 (default refresh)");
  EXPECT_EQ(FormatDisplayMode({24, 1024, 768, 75}), "  16777216 colors at 1024x768 75Hz");
  EXPECT_EQ(FormatDisplayMode({32, 800, 600, 1}), " 4294967295 colors at 800x600 (default refresh)");
  EXPECT_EQ(FormatDisplayMode({16, 800, 600, 60}), "   65536 colors at 800x600 60Hz");
  EXPECT_EQ(FormatDisplayMode({4, 640, 480, 60}), "16 colors at 640x480 60Hz");
  // The 24-bit mode sorts after the 8-, 15- and 16-bit ones.
  EXPECT_GT(FormatDisplayMode({24, 640, 480, 60}), FormatDisplayMode({16, 1600, 1200, 60}));
  // The shallower mode is given the larger resolution on purpose: the depth must settle the
  // comparison before the text reaches the size.
  EXPECT_GT(FormatDisplayMode({16, 640, 480, 60}), FormatDisplayMode({15, 1600, 1200, 60}));
  EXPECT_GT(FormatDisplayMode({15, 640, 480, 60}), FormatDisplayMode({8, 1600, 1200, 60}));
}

// For 32 bits the note speaks of 16777216 colors, as for 24, while the mode list above writes
// 4294967295; the two helpers do not share a number.
TEST(SheetHelpers, ColourNoteAndSoundStatus) {
  EXPECT_EQ(ColourDepthNote(8), "All screen saver features are fully functional in this video mode.");
  EXPECT_NE(ColourDepthNote(16).find("You are running in a 65536 color video mode."), std::string::npos);
  for (unsigned bits : {24u, 32u})
    EXPECT_NE(ColourDepthNote(bits).find("You are running in a 16777216 color video mode."), std::string::npos) << bits;
  EXPECT_EQ(SoundStatusText(0, false), "Tormeline has not been installed -- sound synchronization is unavaliable!");
  // The version is packed with the major part in the high word and the minor in the low one: 3 <<
  // 16 is 3.0, and with 1 added it is 3.1. Version 3.0 gets the warning although it is running,
  // and 3.1 is accepted.
  EXPECT_EQ(SoundStatusText(3 << 16, true),
            "You are running version 3.0 of Tormeline.  This version is not fully compatible withversion 3.6 of The "
            "Vellisar Screen Saver.  Please download the latest versions of both packages.");
  EXPECT_EQ(SoundStatusText((3 << 16) | 1, true),
            "The present versions of The Vellisar Screen Saver and Tormeline will function together to provide sound "
            "synchronization.");
  // The same 3.1 with the flag false gives the third text, so an installed version alone is not
  // enough.
  EXPECT_EQ(SoundStatusText((3 << 16) | 1, false),
            "Tormeline must be running in order for sound synchronization to function.");
}

// The Main page's note holds its longest sentence whole: every line it wraps into lies
// inside the field.
int note_lines = 0, note_room = 0;
// Returning FALSE leaves every message to the default dialog handling, so no code of the real page
// writes into the note while it is measured.
INT_PTR CALLBACK QuietPage(HWND, UINT, WPARAM, LPARAM) { return FALSE; }
// It has the signature of a WinMain so that the runner can start it like a program; the
// measurements leave through the two globals, and the test reads them after the run.
int WINAPI MeasureNote(HINSTANCE inst, HINSTANCE, LPSTR, int) {
  // The page is a child window, as in the sheet.
  HWND host = CreateWindowEx(0, "STATIC", "", WS_POPUP, 0, 0, 700, 500, nullptr, nullptr, inst, nullptr);
  HWND page = CreateDialog(inst, "DLGMAIN", host, QuietPage);
  HWND note = GetDlgItem(page, 1059);
  SetWindowText(note, ColourDepthNote(32).c_str());
  // The count of a multiline edit field includes the lines made by wrapping, so the text has to be
  // set first.
  note_lines = static_cast<int>(SendMessage(note, EM_GETLINECOUNT, 0, 0));
  RECT r{};
  // This is the rectangle the text is laid out in, which can be smaller than the window because of
  // borders and margins.
  SendMessage(note, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&r));
  HDC dc = GetDC(note);
  // A fresh DC holds the system font, and GetTextMetrics reports on whatever is selected. Without
  // the note's own font the line height would belong to other text.
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessage(note, WM_GETFONT, 0, 0)));
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(note, dc);
  // The division drops a line that fits only in part: 100 pixels with lines of 13 give room for 7.
  note_room = (r.bottom - r.top) / tm.tmHeight;
  // The page and its note are children of the host, so they are destroyed with it.
  DestroyWindow(host);
  return 0;
}

TEST(SheetHelpers, SpinsStayInTheirRanges) {
  // The page spin: the right arrow (-1) shows page 2, the left (+1) page 1, no further.
  EXPECT_EQ(NextRowPage(0, -1), 1);
  EXPECT_EQ(NextRowPage(1, -1), 1);
  EXPECT_EQ(NextRowPage(1, 1), 0);
  EXPECT_EQ(NextRowPage(0, 1), 0);
  // The sensitivity runs from 1 to 10, and a step beyond either end returns the end itself instead
  // of wrapping round.
  EXPECT_EQ(StepSense(10, 1), 10);
  EXPECT_EQ(StepSense(1, -1), 1);
  EXPECT_EQ(StepSense(7, 1), 8);
  // The ticks thin out as the range widens: a span of 198 gets one every 9 units, while 1 to 20
  // keeps a tick on each unit.
  EXPECT_EQ(TickFrequency(-99, 99), 9);
  EXPECT_EQ(TickFrequency(1, 20), 1);
}

constexpr char kKey[] = "Control Panel\\Screen Saver.Quarnix";
// Scheme("Scratch", "Palette") gives the key plus "\Saved\Scratch\Palette". With no sub the path
// ends at the scheme's name, without a trailing backslash.
std::string Scheme(const std::string& name, const std::string& sub = {}) {
  return std::string(kKey) + "\\Saved\\" + name + (sub.empty() ? "" : "\\" + sub);
}

// Fixture for tests that run the whole sheet in this process and then look at the registry, the
// files and the recorded events. What one run stores is still there for the next run of the same
// test, and several tests build on that.
class SheetTest : public plat::testing::TempRoot {
 protected:
  void SetUp() override {
    // The base goes first because bin_ is made under its root().
    TempRoot::SetUp();
    // Test runs are only recorded: no built program is found to start.
    bin_ = root() / "nobin";
    std::filesystem::create_directories(bin_);
    // The value is copied below before setenv is called, since that call may invalidate the
    // pointer getenv returned.
    const char* old = std::getenv("SAVERS_BIN");
    had_bin_ = old != nullptr;
    if (old) old_bin_ = old;
    ::setenv("SAVERS_BIN", bin_.c_str(), 1);
  }
  void TearDown() override {
    // A variable that was unset is removed again, not left as an empty string, because a reader of
    // the environment can tell the two apart.
    if (had_bin_) ::setenv("SAVERS_BIN", old_bin_.c_str(), 1);
    else ::unsetenv("SAVERS_BIN");
    TempRoot::TearDown();
  }
  // Each script must end in a newline, or its last command would run together with the line
  // appended here. It must also close the sheet itself, by button 1 or 2 as a rule.
  int run(const std::string& script) {
    // The state is a global that outlives an in-process run; without the reset a second run would
    // start with the pages and flags of the first.
    g_sheet = SettingsSheetState{};
    return plat::testing::run_in_process(WinMain, {"/c"}, script + "at 60000 expect-exit 0\n", "quarnix.scr");
  }
  // Looks for a fragment, not a whole event, so callers give just the part that matters, such as "
  // /S -> recorded".
  bool has_event(const std::string& text) {
    for (const auto& e : events())
      if (e.find(text) != std::string::npos) return true;
    return false;
  }
  bool scheme_exists(const std::string& name) {
    // The "Priority" value is the sign of a saved scheme: a key that lacks it counts as no scheme.
    return registry_raw(HKEY_CURRENT_USER, Scheme(name), "Priority").has_value();
  }
  std::filesystem::path bin_;
  // False means the variable was not set at all before the test; old_bin_ has no meaning then.
  bool had_bin_ = false;
  std::string old_bin_;
};

// It is text because it is joined into the scripts. The pages these tests choose are 0 Bezier, 7
// Star, 12 palette channels, 13 palette operations and files, 14 sound, 15 main and 16 display.
// The sheet opens on the main page, so scripts for that page choose no tab.
constexpr char kTabs[] = "12320";  // the sheet's tab control

TEST_F(SheetTest, TheColourNoteShowsWhole) {
  plat::testing::run_in_process(MeasureNote, {}, "", "quarnix.scr");
  // This shows that the text was set and did wrap; a count of 1 would meet the next check without
  // proving anything.
  EXPECT_GT(note_lines, 1);
  EXPECT_LE(note_lines, note_room);
}

TEST_F(SheetTest, OkAfterOnlyTheSpeedWritesSpeedButNoScratch) {
  ASSERT_EQ(run("at 100 dlg select 1301 7\nat 200 dlg click 1\n"), 0);
  // Speed lies directly under the main key, not in a scheme, so changing it alone gives OK no
  // reason to write "Scratch".
  EXPECT_EQ(registry_dword(HKEY_CURRENT_USER, kKey, "Speed"), 7u);
  EXPECT_FALSE(scheme_exists("Scratch"));
  // A second message to the framework's dialog changes nothing.
  EXPECT_EQ(ScreenSaverConfigureDialog(nullptr, WM_PAINT, 0, 0), TRUE);
}

TEST_F(SheetTest, ChangesOnTheMainPageAreSavedAsScratch) {
  std::string script =
      "at 100 dlg click 1021\n"    // Bezier on
      "at 110 dlg check 1065 1\n"  // CPU High
      "at 120 dlg click 1036\n"    // clear screen off
      "at 130 dlg select 1314 30\n"
      "at 200 dlg click 1\n";
  ASSERT_EQ(run(script), 0);
  EXPECT_EQ(registry_string(HKEY_CURRENT_USER, kKey, "Active"), "Scratch");
  // Box 1065 stores 128 and box 1067 stores 32, the values of Windows' high and normal priority
  // classes. Later tests use the pair to tell which version of a scheme they find.
  EXPECT_EQ(registry_dword(HKEY_CURRENT_USER, Scheme("Scratch"), "Priority"), 128u);
  // One click is enough to reach 0, so the box starts out ticked.
  EXPECT_EQ(registry_dword(HKEY_CURRENT_USER, Scheme("Scratch"), "ClearFirst"), 0u);
  EXPECT_EQ(registry_dword(HKEY_CURRENT_USER, Scheme("Scratch"), "ShowName"), 30u);
  EXPECT_TRUE(registry_raw(HKEY_CURRENT_USER, Scheme("Scratch", "Modules\\Bezier"), "Control0").has_value());
}

TEST_F(SheetTest, CancelKeepsWhatPagesWroteButSavesNoScratch) {
  ASSERT_EQ(run("at 100 dlg click 1021\nat 110 dlg set 1078 Mine\nat 120 dlg click 1080\n"
                "at 130 dlg click 1048\nat 200 dlg click 2\n"),
            0);
  // Button 1080 writes the scheme under the name in box 1078 at once, so a later Cancel does not
  // take it back. Cancel just skips the "Scratch" that OK would write for pending changes.
  EXPECT_TRUE(scheme_exists("Mine"));
  EXPECT_EQ(registry_string(HKEY_CURRENT_USER, kKey, "Active"), "Mine");
  EXPECT_FALSE(scheme_exists("Scratch"));
}

TEST_F(SheetTest, SchemesAreSavedChosenAndDeleted) {
  // An empty box saves "Scratch" and makes it active.
  ASSERT_EQ(run("at 100 dlg set 1078 \"\"\nat 110 dlg click 1080\nat 200 dlg click 2\n"), 0);
  EXPECT_TRUE(scheme_exists("Scratch"));
  EXPECT_EQ(registry_string(HKEY_CURRENT_USER, kKey, "Active"), "Scratch");
  // Save two, choose one (its values come back), delete the other.
  ASSERT_EQ(run("at 100 dlg check 1067 1\nat 110 dlg set 1078 Calm\nat 120 dlg click 1080\n"
                "at 130 dlg check 1065 1\nat 140 dlg set 1078 Wild\nat 150 dlg click 1080\n"
                "at 160 dlg select 1078 Calm\n"
                "at 170 dlg set 1078 wild\nat 180 dlg click 1077\n"
                "at 200 dlg click 1\n"),
            0);
  // Calm was saved while box 1067 was set. The switch to 1065 came afterwards and went into Wild,
  // so Calm keeps 32.
  EXPECT_EQ(registry_dword(HKEY_CURRENT_USER, Scheme("Calm"), "Priority"), 32u);
  // It was saved as "Wild" and deleted as "wild": the name is matched without regard to case, as
  // registry keys are.
  EXPECT_FALSE(scheme_exists("Wild"));
  // Choosing a scheme cleared the changed state: OK saved no Scratch over it.
  EXPECT_EQ(registry_string(HKEY_CURRENT_USER, kKey, "Active"), "Calm");
}

TEST_F(SheetTest, TestRunStartsTheSaverAndTheTestSchemeGoesAfterwards) {
  ASSERT_EQ(run("at 100 dlg click 1021\nat 110 dlg click 1085\nat 200 dlg click 1\n"), 0);
  // With SAVERS_BIN pointing to an empty folder the launch is noted as an event and no saver runs,
  // so the command line is what can be checked.
  EXPECT_TRUE(has_event(" /S -> recorded"));
  EXPECT_FALSE(scheme_exists(kTestScheme));
  // "Active" is the one before the test, then OK made the changes "Scratch".
  EXPECT_EQ(registry_string(HKEY_CURRENT_USER, kKey, "Active"), "Scratch");
}

TEST_F(SheetTest, BackFromTheTestTheSheetCleansUpAndShowsScratch) {
  std::string script =
      "at 100 dlg click 1021\n"
      "at 110 dlg set 1078 Zed\n"
      "at 120 dlg click 1085\n"
      "at 200 away\n"
      "at 300 click left 400 150\n"  // the sheet is active again
      "at 400 dlg click 1080\n"      // saves what the box shows now
      "at 500 dlg click 2\n";
  ASSERT_EQ(run(script), 0);
  EXPECT_FALSE(scheme_exists(kTestScheme));
  // "Zed" was typed but never saved. Coming back put "Scratch" in the box, so the save at 400 went
  // under that name; had the box kept its text, this scheme would exist.
  EXPECT_FALSE(scheme_exists("Zed"));
  EXPECT_TRUE(scheme_exists("Scratch"));
}

TEST_F(SheetTest, ModuleRowsEditTheirControls) {
  std::string script = std::string("at 100 dlg select ") + kTabs + " 0\n" +  // Bezier
                       "at 110 dlg select 181 3\n"                         // Symmetry follows the volume
                       "at 120 dlg set 122 500\n"                          // Trail Length, max 100
                       "at 130 dlg select 103 50\n"                        // Width slider
                       "at 140 dlg select " + kTabs + " 15\n"             // leaving the page takes the field
                       "at 150 dlg click 1021\n"
                       "at 200 dlg click 1\n";
  ASSERT_EQ(run(script), 0);
  std::string bezier = Scheme("Scratch", "Modules\\Bezier");
  EXPECT_EQ(registry_dword(HKEY_CURRENT_USER, bezier, "Check1"), 3u);
  // The typed 500 is above the maximum and is stored as 100, the limit itself; it is neither
  // refused nor kept as typed.
  EXPECT_EQ(registry_dword(HKEY_CURRENT_USER, bezier, "Control2"), 100u);
  EXPECT_EQ(registry_dword(HKEY_CURRENT_USER, bezier, "Control3"), 50u);
}

TEST_F(SheetTest, ModuleResetAndHelp) {
  std::string script = std::string("at 100 dlg select ") + kTabs + " 7\n" +  // Star
                       "at 110 dlg select 100 80\n"
                       "at 120 dlg click 1087\n"   // reset
                       "at 130 dlg click 1298\n"   // help contents
                       "at 135 dlg click 1\n"      // the box saying the help file is not there
                       "at 140 dlg select " + kTabs + " 15\n"
                       "at 150 dlg click 1084\n"   // Star on
                       "at 160 dlg click 1298\n"
                       "at 170 dlg click 1\n"
                       "at 200 dlg click 1\n";
  ASSERT_EQ(run(script), 0);
  // The slider was moved to 80 before the reset, so 20 shows that the reset value replaced the
  // edit.
  EXPECT_EQ(registry_dword(HKEY_CURRENT_USER, Scheme("Scratch", "Modules\\Star"), "Control0"), 20u);
  // The same button asks for different help by page: the contents from a module's page, and a
  // search for the page's title from the main one. Each time a box has to be closed with button 1
  // before the script can reach the sheet again.
  EXPECT_TRUE(has_event("winhelp C:\\WINDOWS\\ORVANEDSP.HLP command 3"));
  EXPECT_TRUE(has_event("winhelp C:\\WINDOWS\\ORVANEDSP.HLP key The Vellisar Screen Saver - Main Settings"));
}

TEST_F(SheetTest, PaletteEditsOneChannelOrAllThreeWithCtrl) {
  std::string script = std::string("at 100 dlg select ") + kTabs + " 12\n" +
                       "at 110 keydown Ctrl\n"
                       "at 120 dlg select 100 40\n"     // Brightness on all three channels
                       "at 130 dlg check 1071 1\n"      // Custom on all three
                       "at 140 keyup Ctrl\n"
                       "at 150 dlg click 1304\n"        // green
                       "at 160 dlg check 1307 1\n"      // Ramp for green only
                       "at 170 dlg set 129 2\n"         // Intensity typed for green only
                       "at 180 dlg select " + kTabs + " 15\n"
                       "at 200 dlg click 1\n";
  ASSERT_EQ(run(script), 0);
  std::string pal = Scheme("Scratch", "Palette");
  for (const char* c : {"Red", "Green", "Blue"})
    EXPECT_EQ(registry_dword(HKEY_CURRENT_USER, pal, std::string(c) + "Scale"), 40u) << c;
  // Custom is stored as 6 and Ramp as 0. Green had also become 6 while Ctrl was down, and the
  // later click with Ctrl up changed that channel alone.
  EXPECT_EQ(registry_dword(HKEY_CURRENT_USER, pal, "RedEffect"), 6u);
  EXPECT_EQ(registry_dword(HKEY_CURRENT_USER, pal, "GreenEffect"), 0u);
  EXPECT_EQ(registry_dword(HKEY_CURRENT_USER, pal, "BlueEffect"), 6u);
  EXPECT_EQ(registry_dword(HKEY_CURRENT_USER, pal, "GreenIntensity"), 2u);
  // Red still has 100 because the 2 was typed after Ctrl was released, with green selected.
  EXPECT_EQ(registry_dword(HKEY_CURRENT_USER, pal, "RedIntensity"), 100u);
}

TEST_F(SheetTest, SoundPageStoresItsBoxesAndLaunchesNothingWithoutTheAnalyser) {
  // Control ids are reused between pages: 1043 is a box here and the list of modes on the display
  // page. The tab must be chosen first, or the script would address another control.
  std::string script = std::string("at 100 dlg select ") + kTabs + " 14\n" +
                       "at 110 dlg click 1043\n"
                       "at 120 dlg click 1042\n"
                       "at 130 dlg click 1109\n"
                       "at 200 dlg click 1\n";
  ASSERT_EQ(run(script), 0);
  EXPECT_EQ(registry_dword(HKEY_CURRENT_USER, Scheme("Scratch"), "AutoRun"), 1u);
  EXPECT_EQ(registry_dword(HKEY_CURRENT_USER, Scheme("Scratch"), "SlowCPU"), 1u);
  // Clicking 1109 and closing with OK must leave no trace of a program being started.
  EXPECT_FALSE(has_event("start "));
}

TEST_F(SheetTest, DisplayPageSetsAndClearsTheMode) {
  // On this page id 2 is "Test Video Mode" and not Cancel, so these scripts close the sheet with
  // button 1.
  std::string tab = std::string("at 100 dlg select ") + kTabs + " 16\n";
  ASSERT_EQ(run(tab + "at 110 dlg select 1043 0\nat 120 dlg click 1106\nat 200 dlg click 1\n"), 0);
  auto mode = registry_raw(HKEY_CURRENT_USER, kKey, "DisplayMode");
  ASSERT_TRUE(mode.has_value());
  // The mode is stored as the raw bytes of a device mode structure, so the size is checked before
  // the bytes are decoded.
  EXPECT_EQ(mode->second.size(), kDevModeSize);
  // Row 0 of the list is a 256-color mode, in keeping with the padded texts, which put 8 bits
  // first.
  EXPECT_EQ(DecodeDevMode(reinterpret_cast<const unsigned char*>(mode->second.data())).bpp, 8u);
  // This run starts with the mode stored by the first one, so there is something for button 1107
  // to clear.
  ASSERT_EQ(run(tab + "at 120 dlg click 1107\nat 200 dlg click 1\n"), 0);
  EXPECT_FALSE(registry_raw(HKEY_CURRENT_USER, kKey, "DisplayMode").has_value());
  // No mode chosen: "Set" and "Test Video Mode" do nothing.
  ASSERT_EQ(run(tab + "at 110 dlg select 1043 -1\nat 120 dlg click 1106\nat 130 dlg click 2\nat 200 dlg click 1\n"),
            0);
  EXPECT_FALSE(registry_raw(HKEY_CURRENT_USER, kKey, "DisplayMode").has_value());
  EXPECT_FALSE(has_event(" /S -> recorded"));
}

TEST_F(SheetTest, TestVideoModePutsTheStoredModeBack) {
  std::string script = std::string("at 100 dlg select ") + kTabs + " 16\n" +
                       "at 110 dlg select 1043 0\n"
                       "at 120 dlg click 2\n"
                       "at 200 dlg click 1\n";
  ASSERT_EQ(run(script), 0);
  EXPECT_TRUE(has_event(" /S -> recorded"));
  // Nothing was stored before the test, so putting it back means removing the value, not leaving
  // an empty one.
  EXPECT_FALSE(registry_raw(HKEY_CURRENT_USER, kKey, "DisplayMode").has_value());
}

TEST_F(SheetTest, ImportAsksBeforeReplacingAScheme) {
  // A scheme file made by exporting "Mine".
  ASSERT_EQ(run("at 100 dlg check 1065 1\nat 110 dlg set 1078 Mine\nat 120 dlg click 1080\n"
                "at 130 dlg click 1047\nat 140 dlg set 1152 C:\\Mine.QZR\nat 150 dlg click 1\n"
                "at 200 dlg click 2\n"),
            0);
  // The runs below depend on this file; stopping here keeps a failed export from looking like a
  // failed import.
  ASSERT_TRUE(read_win("C:\\Mine.QZR").has_value());
  // Changed, then the file imported over it: "No" keeps the changed scheme.
  ASSERT_EQ(run("at 100 dlg check 1067 1\nat 110 dlg set 1078 Mine\nat 120 dlg click 1080\n"
                "at 130 dlg click 1054\nat 140 dlg set 1152 C:\\Mine.QZR\nat 150 dlg click 1\n"
                "at 160 dlg click 7\nat 200 dlg click 2\n"),
            0);
  // The file holds 128 and the changed scheme 32, so 32 proves that answer 7, IDNO, left the
  // scheme alone.
  EXPECT_EQ(registry_dword(HKEY_CURRENT_USER, Scheme("Mine"), "Priority"), 32u);
  // "Yes" replaces it and makes it active.
  ASSERT_EQ(run("at 130 dlg click 1054\nat 140 dlg set 1152 C:\\Mine.QZR\nat 150 dlg click 1\n"
                "at 160 dlg click 6\nat 200 dlg click 2\n"),
            0);
  EXPECT_EQ(registry_dword(HKEY_CURRENT_USER, Scheme("Mine"), "Priority"), 128u);
  EXPECT_EQ(registry_string(HKEY_CURRENT_USER, kKey, "Active"), "Mine");
}

TEST(SheetHelpers, AMultipleSelectionIsTheFolderAndItsNames) {
  using V = std::vector<std::string>;
  // The list has NULs inside, so its length is given: 4 + 1 for the folder, 5 + 1 and 7 + 1 for
  // the names, and 1 closing NUL make 20. Built from the bare literal, the string would end after
  // the folder.
  EXPECT_EQ(SelectedFiles(std::string("C:\\Q\0a.QZR\0b c.QZR\0\0", 20).c_str(), false),
            (V{"C:\\Q\\a.QZR", "C:\\Q\\b c.QZR"}));
  // A root folder already ends in a backslash, so no second one is put before the name.
  EXPECT_EQ(SelectedFiles(std::string("C:\\\0a.QZR\0\0", 11).c_str(), false), (V{"C:\\a.QZR"}));
  // With the flag true the parts are separated by spaces, and a double space does not produce an
  // empty name.
  EXPECT_EQ(SelectedFiles("C:\\Q a.QZR  b.QZR", true), (V{"C:\\Q\\a.QZR", "C:\\Q\\b.QZR"}));
  EXPECT_EQ(SelectedFiles("", false), V{});
}

// Several files chosen at once: each becomes the scheme named after it; a scheme that
// exists is replaced only after the question, and "No" skips that file alone.
TEST_F(SheetTest, ImportOfSeveralFilesAsksForEachSchemeThatExists) {
  // The remembered folder is not part of g_sheet, so run() does not clear it, and one left by an
  // earlier test would decide where the dialog opens.
  ResetRememberedFolder();
  // The file is there to make the folder exist before the export writes into it.
  write_win("C:\\Q\\readme.txt", "");
  ASSERT_EQ(run("at 100 dlg check 1065 1\nat 110 dlg set 1078 Mine\nat 120 dlg click 1080\n"
                "at 130 dlg click 1047\nat 140 dlg set 1152 C:\\Q\\Mine.QZR\nat 150 dlg click 1\n"
                "at 200 dlg click 2\n"),
            0);
  auto file = read_win("C:\\Q\\Mine.QZR");
  ASSERT_TRUE(file.has_value());
  // The copies have the same bytes as Mine.QZR, so a scheme called "Other" can get its name from
  // the file name alone.
  write_win("C:\\Q\\Other.QZR", *file);
  write_win("C:\\Q\\Third.QZR", *file);
  HKEY h;
  RegOpenKeyEx(HKEY_CURRENT_USER, kKey, 0, KEY_ALL_ACCESS, &h);
  // The size of a REG_SZ value includes its closing NUL: four characters and one more make 5.
  RegSetValueEx(h, "QuarnixDir", 0, REG_SZ, reinterpret_cast<const BYTE*>("C:\\Q"), 5);
  RegCloseKey(h);
  ResetRememberedFolder();  // the dialog starts on the installation folder
  ASSERT_EQ(run("at 100 dlg check 1067 1\nat 110 dlg set 1078 Mine\nat 120 dlg click 1080\n"
                "at 130 dlg click 1054\n"
                "at 140 dlg set 1152 \"\\\"Mine.QZR\\\" \\\"Other.QZR\\\" \\\"Third.QZR\\\"\"\n"
                "at 150 dlg click 1\nat 160 dlg click 7\nat 200 dlg click 2\n"),
            0);
  EXPECT_TRUE(has_event("messagebox Settings by this name already exist! | This will overwrite your existing "
                        "settings for \"Mine\"  Do you wish to proceed? -> IDNO"));
  EXPECT_EQ(registry_dword(HKEY_CURRENT_USER, Scheme("Mine"), "Priority"), 32u);  // kept
  EXPECT_EQ(registry_dword(HKEY_CURRENT_USER, Scheme("Other"), "Priority"), 128u);
  EXPECT_EQ(registry_dword(HKEY_CURRENT_USER, Scheme("Third"), "Priority"), 128u);
  // The last file imported becomes the active scheme, which also shows that the "No" for the first
  // did not end the loop over the rest.
  EXPECT_EQ(registry_string(HKEY_CURRENT_USER, kKey, "Active"), "Third");
}

// The palette files go through the same dialog as the scheme files: it opens where the
// last one was chosen, and saving over a file asks first.
TEST_F(SheetTest, PaletteFilesUseTheRememberedFolderAndAskBeforeReplacing) {
  ResetRememberedFolder();
  write_win("C:\\PALS\\readme.txt", "");
  std::string tab = std::string("at 100 dlg select ") + kTabs + " 13\n";
  ASSERT_EQ(run(tab + "at 110 dlg click 1007\nat 120 dlg set 1152 C:\\PALS\\mine\nat 130 dlg click 1\n"
                      "at 200 dlg click 2\n"),
            0);
  // The name was typed without an extension; ".PAL" was added to it.
  ASSERT_TRUE(read_win("C:\\PALS\\mine.PAL").has_value());
  // The text is a marker: an export that went ahead would replace it. It is also no palette, which
  // the import further down relies on.
  write_win("C:\\PALS\\mine.PAL", "changed");
  // Export again in the same folder: "No" keeps the file; the import finds it by name.
  ASSERT_EQ(run(tab + "at 110 dlg click 1007\nat 120 dlg set 1152 mine\nat 130 dlg click 1\nat 140 dlg click 7\n"
                      "at 150 dlg click 2\n"
                      "at 160 dlg click 1006\nat 170 dlg set 1152 mine.PAL\nat 180 dlg click 1\n"
                      "at 200 dlg click 2\n"),
            0);
  EXPECT_EQ(*read_win("C:\\PALS\\mine.PAL"), "changed");
  // Just "mine" was typed this time, so the full path in the question shows that both the
  // remembered folder and the extension were filled in.
  EXPECT_TRUE(has_event("messagebox Save As | C:\\PALS\\mine.PAL already exists."));
  EXPECT_TRUE(has_event("beep 0"));  // the import found the file, which is no palette
  EXPECT_STREQ(RememberedFolder(), "C:\\PALS");
}

TEST_F(SheetTest, CustomPaletteOperationsAndPalRoundTrip) {
  std::string tab = std::string("at 100 dlg select ") + kTabs + " 13\n";
  // Negative on entry 0, export; then undo it, import the file back; Custom effect
  // saves the palette with the scheme.
  std::string script = tab +
                       "at 110 dlg click 1012\n"
                       "at 120 dlg click 1007\nat 130 dlg set 1152 C:\\neg.PAL\nat 140 dlg click 1\n"
                       "at 150 dlg click 1013\n"
                       "at 160 dlg click 1006\nat 170 dlg set 1152 C:\\neg.PAL\nat 180 dlg click 1\n"
                       "at 190 dlg select " + kTabs + " 12\n"
                       "at 200 keydown Ctrl\nat 210 dlg check 1071 1\nat 220 keyup Ctrl\n"
                       "at 300 dlg click 1\n";
  ASSERT_EQ(run(script), 0);
  auto pal = read_win("C:\\neg.PAL");
  ASSERT_TRUE(pal.has_value());
  // An assertion, because the loop below reads bytes 8 to 10 of the file.
  ASSERT_EQ(pal->size(), 952u);
  auto custom = registry_raw(HKEY_CURRENT_USER, Scheme("Scratch", "Palette"), "Custom");
  ASSERT_TRUE(custom.has_value());
  // The colors start at offset 8 in the file and at 0 in the stored value, so byte 8 is compared
  // with byte 0, and so on. The undo before the import matters: without it the palette would still
  // be negative and would match even if the import did nothing.
  for (int c = 0; c < 3; ++c)
    EXPECT_EQ(static_cast<unsigned char>(custom->second[c]), static_cast<unsigned char>((*pal)[8 + c])) << c;
  // A foreign file beeps and leaves the palette.
  write_win("C:\\bad.PAL", std::string("\x00\x42\x00\x42\xFF\xFF\x00\x00", 8));
  ASSERT_EQ(run(tab + "at 110 dlg click 1006\nat 120 dlg set 1152 C:\\bad.PAL\nat 130 dlg click 1\n"
                      "at 200 dlg click 2\n"),
            0);
  EXPECT_TRUE(has_event("beep 0"));
}

}  // namespace
}  // namespace quarnix
