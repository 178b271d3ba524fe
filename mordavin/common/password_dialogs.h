// The password prompt and the password setup dialog, shared by the savers of the
// family. Each saver names its settings section, its maker word (the caption of the
// setup dialog's message boxes) and how its version joins the prompt's caption.
#pragma once
#include <string>

#include "winapi.h"

inline constexpr char kPasswordDialog[] = "PASSWORD";
inline constexpr char kSetupPasswordDialog[] = "SETUP_PASSWORD";

// Control ids of the two dialogs.
inline constexpr int IDC_PROMPT_EDIT = 104;
inline constexpr int IDC_WARNING = 127;
inline constexpr int IDC_PROTECTED = 128;
inline constexpr int IDC_OLD_LABEL = 129;
inline constexpr int IDC_OLD = 123;
inline constexpr int IDC_NEW_LABEL = 130;
inline constexpr int IDC_NEW = 124;
inline constexpr int IDC_AGAIN_LABEL = 131;
inline constexpr int IDC_AGAIN = 125;

struct PasswordOwner {
  const char* section;        // section of control.ini that holds "password"
  const char* maker;          // caption of the setup dialog's message boxes
  const char* version_joint;  // put between the prompt's caption and the version text
  const char* version;        // the version text
};

// The prompt; on OK (1) the typed text (at most kMaxPassword characters) is in *entry.
INT_PTR run_password_prompt(HWND owner, std::string* entry, const PasswordOwner& who);
// The setup; 1 after OK, when the new state of "password" is stored.
INT_PTR run_password_setup(HWND owner, const PasswordOwner& who);
