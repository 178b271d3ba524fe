// The settings property sheet of quarnix.scr ("/c"): the state its pages share, the
// sheet's frame and the behaviours every page repeats (the changed state, the test
// run, the clean-up when the sheet is active again, Help). As SETUP.EXE the same entry
// shows the setup wizard instead.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "palette.h"
#include "sound_link.h"
#include "winapi.h"

namespace quarnix {

struct SettingsSheetState {
  bool entered = false;
  bool configuring = false;
  PaletteAnimator* palette = nullptr;
  SoundLinkView* view = nullptr;
  bool changed = false;
  bool testing = false;
  char saved_active[260] = {};
  HWND scheme_box = nullptr;
  int current_module = 0;
  int current_channel = 0;
  std::uint32_t speed = 0;
  HANDLE test_process = nullptr;  // the saver started by the last test run
  HWND sheet = nullptr;
  void (*after_cleanup)() = nullptr;  // a page's own part of the clean-up
};
extern SettingsSheetState g_sheet;

// Sent by the sheet's frame to its visible page when the frame is active again.
inline constexpr UINT kMsgSheetActive = WM_APP + 40;

// The help file and the keywords of the pages.
inline constexpr char kHelpFile[] = "ORVANEDSP.HLP";

// Dialog ids that many pages share.
inline constexpr int kIdHelp = 1298;
inline constexpr int kIdTestAll = 1085;
// The Palette page's two notes, set in a smaller font to fit above the rows.
inline constexpr int kPaletteIntro = 1330, kPaletteCtrlNote = 1331;
// The wizard's folder dialog: the open dialog with only its folder list and drives.
inline constexpr char kFolderBrowseTemplate[] = "DLGFOLDERBROWSE";

// Program's own file name (its full Windows path).
std::string OwnFileName();
// True when the upper-cased file name contains "SETUP.EXE".
bool IsSetupName(const std::string& file);
// The quoted command line of a test run: the program's own path and " /S".
std::string TestRunCommandLine(const std::string& own);

void FillSchemeList(HWND box, bool changed);
// Saves the current settings as "Testing Current Settings" and starts the saver on them.
void StartTestRun();
// The re-activation clean-up; true when it ran (a test was pending and has ended).
bool CleanUpAfterTest();
// Help: a keyword page, or the contents when `keyword` is null.
void ShowHelp(HWND page, const char* keyword);
// Marks the settings changed.
inline void SetChanged() { g_sheet.changed = true; }
// Whether CTRL is held.
bool CtrlHeld();

// Page procedures.
INT_PTR CALLBACK ModulePageProc(HWND page, UINT msg, WPARAM wp, LPARAM lp);
INT_PTR CALLBACK PalettePageProc(HWND page, UINT msg, WPARAM wp, LPARAM lp);
INT_PTR CALLBACK CustomPalettePageProc(HWND page, UINT msg, WPARAM wp, LPARAM lp);
INT_PTR CALLBACK SoundPageProc(HWND page, UINT msg, WPARAM wp, LPARAM lp);
INT_PTR CALLBACK MainPageProc(HWND page, UINT msg, WPARAM wp, LPARAM lp);
INT_PTR CALLBACK DisplayPageProc(HWND page, UINT msg, WPARAM wp, LPARAM lp);
INT_PTR CALLBACK SetupWizardPageProc(HWND page, UINT msg, WPARAM wp, LPARAM lp);

// Runs the 17-page sheet (or the wizard); the return of PropertySheet.
INT_PTR RunSettingsSheet(HWND owner, bool wizard);

// The text of a window.
std::string WindowText(HWND w);

// The list text of a display mode: the colour count padded by depth so that a sorted
// list orders the modes by depth, the size and the refresh.
struct DisplayMode;
std::string FormatDisplayMode(const DisplayMode& mode);
// 2 to the power of the bits, 4294967295 for 32 bits.
unsigned long ColourCount(unsigned bits);
// The Main page's note on the colour depth (16777216 colours for 24 and 32 bits).
std::string ColourDepthNote(unsigned bits);
// Imports a .QZR file as the scheme named after the file (asking before an existing
// scheme is replaced) and lists it in the owner's scheme box; the scheme's name, or
// empty when nothing was imported.
std::string ImportSchemeFileAsked(HWND owner, const char* file);
// The full paths of a multiple selection of the open dialog: the folder, then the
// names, blank-separated or as consecutive zero-terminated texts ending with an empty
// one.
std::vector<std::string> SelectedFiles(const char* list, bool blank_separated);
// Imports each file of a multiple selection as above; `name` is the last imported.
bool ImportSchemeFiles(HWND owner, const char* list, std::string& name);
// The Sound page's status line for an analyser version (major high word) and state.
std::string SoundStatusText(std::uint32_t version, bool running);

}  // namespace quarnix
