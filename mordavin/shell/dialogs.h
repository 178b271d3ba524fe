// The saver's dialogs: the configuration dialog, the options (the least that lets the
// flow run: speed, safe mode and the way to the password), the password prompt and the
// password setup.
#pragma once
#include <string>

#include "winapi.h"

inline constexpr char kConfigDialog[] = "CONFIGURE";
inline constexpr char kOptionsDialog[] = "OPTIONS";
inline constexpr char kPasswordDialog[] = "PASSWORD";
inline constexpr char kSetupPasswordDialog[] = "SETUP_PASSWORD";
inline constexpr char kCaption[] = "Mordavin ScreenSaver";

// Control ids.
inline constexpr int IDC_OPTIONS_BUTTON = 107;
inline constexpr int IDC_PROMPT_EDIT = 104;
inline constexpr int IDC_SPEED_GROUP = 202;
inline constexpr int IDC_SPEED1 = 203;
inline constexpr int IDC_SPEED2 = 204;
inline constexpr int IDC_SPEED3 = 205;
inline constexpr int IDC_SAFE_MODE = 209;
inline constexpr int IDC_PASSWORD_BUTTON = 126;
inline constexpr int IDC_WARNING = 127;
inline constexpr int IDC_PROTECTED = 128;
inline constexpr int IDC_OLD_LABEL = 129;
inline constexpr int IDC_OLD = 123;
inline constexpr int IDC_NEW_LABEL = 130;
inline constexpr int IDC_NEW = 124;
inline constexpr int IDC_AGAIN_LABEL = 131;
inline constexpr int IDC_AGAIN = 125;

// The password prompt; on OK (1) the typed text is in *entry.
INT_PTR prompt_password(HWND owner, std::string* entry);
// The options dialog; 1 after OK.
INT_PTR open_options(HWND owner);
// The password setup; 1 after OK.
INT_PTR setup_password(HWND owner);
// The configuration dialog.
void configure();
