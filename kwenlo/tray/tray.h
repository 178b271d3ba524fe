// kwentray.exe: a notification-area icon whose menus start the Windows screen saver,
// switch screen saving on and off, put the display into standby, suspend or off by
// running the power-management saver, and open the properties window where the
// double-click action is chosen.
#pragma once
#include <string>
#include <vector>

#include "power_library.h"
#include "winapi.h"
#include "win_main.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR command_line, int show);

inline constexpr char kTrayClass[] = "KWENTRAY_CLASS";
inline constexpr UINT kIconMessage = 1124;
inline constexpr UINT kStartupMessage = 1125;
inline constexpr int kIconId = 103;
inline constexpr int kPropertiesDialog = 101;
inline constexpr int kAboutDialog = 104;

// Commands.
inline constexpr UINT IDM_SCREENSAVE = 100;
inline constexpr UINT IDM_STANDBY = 101;
inline constexpr UINT IDM_SUSPEND = 102;
inline constexpr UINT IDM_OFF = 103;
inline constexpr UINT IDM_TOGGLE_SAVING = 111;
inline constexpr UINT IDM_EXIT = 120;
inline constexpr UINT IDM_PROPERTIES = 200;
inline constexpr UINT IDM_ABOUT = 201;

// Controls of the properties window.
inline constexpr int IDC_ACTION_SAVER = 1001;  // 1001 + DefAction
inline constexpr int IDC_ADDITIONAL = 1009;
inline constexpr int IDC_ACTION_GROUP = 1010;

// "DefAction" (0 screen saver, 1 standby, 2 suspend, 3 off; default 1).
DWORD ReadDefAction();
void WriteDefAction(DWORD action);

// The DefAction a run starts with: 1 without standby support, or a value out of
// 0..3, becomes 0.
DWORD ValidDefAction(DWORD action, LONG capabilities);

// Loads kwdll_95.dll, binds its three functions and reads the capabilities, then
// frees it. 0, or the id of the message that tells what is wrong (10 missing,
// 11 incomplete, 12 too old).
int ProbeHelperLibrary(LONG* capabilities);

// The items of menu 0 for a capability word: ids in order, 0 for a separator.
std::vector<UINT> MenuZeroItems(LONG capabilities);

// The installed saver's full path and its starts: with "-s" and a state, or "-c".
std::string InstalledSaverPath();
void RunSaverState(int code);
void RunSaverSettings();

// Whether system.ini names a screen saver ("boot", "SCRNSAVE.EXE").
bool IsScreenSaverChosen();
