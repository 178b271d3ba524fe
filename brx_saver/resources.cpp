// The saver's resources: its names, the blank cursor and the configuration dialog.
#include "saver.h"

namespace {

// A namespace-scope object, so its constructor takes this list at program start, before WinMain
// looks up any resource. Nothing refers to it by name; in a static library the linker could drop
// it.
const plat::res::Registrar resources([] {
  using namespace plat::res;
  add_string(AFX_IDS_APP_TITLE, kAppName);
  add_string(IDS_DESCRIPTION, kAppName);
  Image blank;
  blank.width = blank.height = 32;
  // One zero for each of the 32 * 32 = 1024 pixels, matching the width and height set above.
  blank.argb.assign(32 * 32, 0);  // fully transparent
  add_cursor(IDC_BLANK_CURSOR, blank);
  // An auto check box flips itself before its click is reported, so the dialog's handlers read the
  // new state.
  const DWORD check = BS_AUTOCHECKBOX | WS_TABSTOP;
  // Controls with id -1 are never looked up. The track list has no CBS_SORT, which keeps entry i -
  // 1 equal to track i, as the dialog code assumes.
  add_dialog(IDD_CONFIG,
             {DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 0, 314, 223, "Brx Skarvo Screen Saver",
              {
                  {"STATIC", "Brx Screen Saver", -1, SS_CENTER, 0, 172, 5, 132, 27},
                  {"STATIC", "Surfing, skating and fighting scenes with picture shows between them.", -1,
                   SS_LEFT, 0, 176, 33, 124, 43},
                  {"STATIC", "", -1, SS_BLACKRECT | WS_BORDER, 0, 166, 79, 141, 2},
                  {"BUTTON", "Audio", -1, BS_GROUPBOX, 0, 166, 84, 140, 55},
                  {"BUTTON", "Play entire CD", IDC_ENTIRECD, check, 0, 174, 97, 95, 10},
                  {"BUTTON", "Just play CDAudio track:", IDC_CDAUDIO, check, 0, 174, 109, 93, 10},
                  {"COMBOBOX", "", IDC_TRACK, CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP, 0, 272, 107, 31, 43},
                  {"BUTTON", "Play WAVE Sound Track", IDC_WAVEMUSIC, check, 0, 174, 122, 93, 10},
                  {"BUTTON", "Module Playback", -1, BS_GROUPBOX, 0, 166, 140, 139, 40},
                  {"BUTTON", "Play Slide Show", IDC_SLIDESHOW, check, 0, 174, 153, 72, 10},
                  {"BUTTON", "Play scenes in random order", IDC_RANDOM, check, 0, 174, 165, 105, 10},
                  {"BUTTON", "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 188, 190, 50, 14},
                  {"BUTTON", "Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 0, 247, 190, 50, 14},
                  {"STATIC", "Powered by the Kestrion GameEngine", -1, SS_CENTER, 0, 170, 212, 140, 8},
                  {"STATIC", "", -1, SS_BLACKFRAME | WS_BORDER, 0, 0, 0, 163, 223},
              }});
});

}  // namespace
