// The saver's dialogs: the configuration dialog, the options (speed and safe mode, with
// the ways to the more options, the bitmaps and the password), the password prompt and
// the password setup. Each settings dialog reads "control.ini" when it opens and writes
// only on OK or Save.
#pragma once
#include <string>

#include "password_dialogs.h"
#include "winapi.h"

inline constexpr char kConfigDialog[] = "CONFIGURE";
inline constexpr char kOptionsDialog[] = "OPTIONS";
inline constexpr char kMoreOptionsDialog[] = "REG_OPTIONS";
inline constexpr char kBitmapsDialog[] = "BITMAPS";
inline constexpr char kCaption[] = "Mordavin ScreenSaver";

// Control ids.
inline constexpr int IDC_OPTIONS_BUTTON = 107;
inline constexpr int IDC_SPEED_GROUP = 202;
inline constexpr int IDC_SPEED1 = 203;
inline constexpr int IDC_SPEED2 = 204;
inline constexpr int IDC_SPEED3 = 205;
inline constexpr int IDC_SAFE_MODE = 209;
inline constexpr int IDC_PASSWORD_BUTTON = 126;
inline constexpr int IDC_MORE_BUTTON = 223;
inline constexpr int IDC_BITMAPS_BUTTON = 220;
// More options.
inline constexpr int IDC_HIDE_MOUSE = 201;
inline constexpr int IDC_IGNORE_MOUSE = 210;
inline constexpr int IDC_IGNORE_VOTES = 211;
inline constexpr int IDC_STAY_ON_TOP = 212;
inline constexpr int IDC_MORDSPEL = 213;
inline constexpr int IDC_LESS_ACTIVITY = 225;
inline constexpr int IDC_TEXT_GROUP = 206;
inline constexpr int IDC_TEXT = 207;
inline constexpr int IDC_TEXT_OFTEN = 226;
// Bitmaps.
inline constexpr int IDC_BITMAPS_DIR = 221;
inline constexpr int IDC_BITMAPS_OFTEN = 222;

// Shown when "control.ini" cannot be written; the dialog then stays open.
inline constexpr char kCannotSave[] = "The settings could not be saved in control.ini";

// The password prompt; on OK (1) the typed text is in *entry.
INT_PTR prompt_password(HWND owner, std::string* entry);
// The options dialog; 1 after OK.
INT_PTR open_options(HWND owner);
// The password setup; 1 after OK.
INT_PTR setup_password(HWND owner);
// The more options (mouse, votes, topmost window, text messages); 1 after Save.
INT_PTR open_more_options(HWND owner);
// The bitmaps folder and its frequency; 1 after Save.
INT_PTR open_bitmaps(HWND owner);
// The configuration dialog.
void configure();
