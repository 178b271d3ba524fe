// The tray utility's resources: strings, icon, the properties window and the about box.
#include "monitor_icon.h"
#include "tray.h"

namespace {

// At namespace scope the registrar's constructor receives this lambda, so no code in WinMain has
// to ask for these resources.
const plat::res::Registrar resources([] {
  using plat::res::add_dialog;
  using plat::res::add_string;
  // TrayWndProc loads this icon at 16 by 16 and gives up window creation if that fails, so the
  // utility can't start without it.
  plat::res::add_icon(kIconId, kwenlo::MonitorIcon(32));
  // A text's position fixes its id, index plus one: the first is 1, the last 14. tray.cpp asks for
  // them by number (1 to 8 menu items, 9 the tip, 10 to 14 start-up messages), so add new ones at
  // the end. LoadText keeps 256 characters; the longest here has just under 240.
  const char* const strings[] = {
      "Start &Windows Screen Saver",
      "&Disable Windows Screen Saver",
      "E&xit Kwenlo",
      "Display Stand &by",
      "Display &Suspend",
      "Display &Off",
      "&Properties for Kwenlo",
      "&About Kwenlo",
      "Kwenlo",
      "Kwenlo cannot load one or more of its helper files. Your version of Kwenlo is not installed properly. "
      "Make sure the KWDLL_95.DLL and KWDLL_16.DLL files are in the same directory as KWENTRAY.EXE.",
      "An unknown Kwenlo helper file has been loaded. Your version of Kwenlo is not installed properly. Make "
      "sure that all the KWDLL_95.DLL and KWDLL_16.DLL files on your system are the versions that came with "
      "the current release of KWENTRAY.EXE.",
      "An obselete Kwenlo helper file has been loaded. Your copy of Kwenlo is not installed properly. Make "
      "sure that all the KWDLL_95.DLL and KWDLL_16.DLL files on your system are the versions that came with "
      "the current release of KWENTRAY.EXE.",
      "Your computer system does not have the VESA DPMS support that Kwenlo requires to conserve power. You "
      "will not be able to utilize many of Kwenlo's features.",
      "Kwenlo requires Windows 95. You cannot run Kwenlo under this version of Windows.",
  };
  for (UINT i = 0; i < sizeof strings / sizeof strings[0]; ++i) add_string(i + 1, strings[i]);

  // The radio buttons' ids are IDC_ACTION_SAVER plus the action number, 0 to 3, and tray.cpp
  // converts between the two by adding or subtracting.
  const DWORD radio = BS_AUTORADIOBUTTON | WS_TABSTOP;
  // Without WS_VISIBLE the window is created hidden and stays so until the Properties command
  // shows it.
  plat::res::DialogTemplate props{DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 0, 200, 104,
                                  "Kwenlo Properties",
                                  {
                                      {"STATIC", "#103", -1, SS_ICON, 0, 8, 8, 20, 20},
                                      {"BUTTON", "Select Default Action", IDC_ACTION_GROUP, BS_GROUPBOX, 0, 34, 6,
                                       106, 70},
                                      {"BUTTON", "Start &Windows Screen Saver", IDC_ACTION_SAVER,
                                       radio | WS_GROUP, 0, 40, 18, 98, 10},
                                      {"BUTTON", "Display Stand &by", IDC_ACTION_SAVER + 1, radio, 0, 40, 32, 98, 10},
                                      {"BUTTON", "Display &Suspend", IDC_ACTION_SAVER + 2, radio, 0, 40, 46, 98, 10},
                                      {"BUTTON", "Display &Off", IDC_ACTION_SAVER + 3, radio, 0, 40, 60, 98, 10},
                                      {"BUTTON", "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 146, 8, 50, 14},
                                      {"BUTTON", "Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 0, 146, 26, 50, 14},
                                      {"BUTTON", "Additonal Settings...", IDC_ADDITIONAL,
                                       BS_PUSHBUTTON | WS_TABSTOP, 0, 34, 84, 106, 14},
                                  }};
  // Naming the class sends this dialog's messages to TrayWndProc, so WinMain must register the
  // class before it creates the dialog.
  props.window_class = kTrayClass;
  add_dialog(kPropertiesDialog, props);
  // This one keeps the standard dialog class and is run modally with AboutProc. It has no Cancel
  // button, but Escape still arrives as IDCANCEL.
  add_dialog(kAboutDialog,
             {DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 0, 180, 64, "About Kwenlo",
              {
                  {"STATIC", "#103", -1, SS_ICON, 0, 8, 8, 20, 20},
                  {"STATIC", "Kwenlo display power manager", -1, SS_LEFT, 0, 36, 10, 136, 8},
                  {"STATIC", "Version 1.0", -1, SS_LEFT, 0, 36, 22, 136, 8},
                  {"BUTTON", "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 65, 44, 50, 14},
              }});
});

}  // namespace
