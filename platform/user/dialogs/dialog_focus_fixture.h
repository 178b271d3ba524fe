// The dialogs the focus tests work by keys, headless and on a display: a settings
// dialog with a field first in tab order and a button last, as quelbrin's "Change
// interval" and "Fame"; "Fame" opens a small modal dialog, "Ask" a message box.
#pragma once
#include "win_resource.h"
#include "winapi.h"

namespace plat::testing::focus {

constexpr DWORD kDlgStyle = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_CENTER;
constexpr int kEdit = 101, kFame = 102, kAsk = 103, kCheck = 104;

// Registers "SETUP" and "FAME" with the program's resources.
inline void add_dialogs() {
  plat::res::DialogTemplate outer;
  outer.style = kDlgStyle;
  outer.cx = 200;
  outer.cy = 100;
  outer.caption = "Setup";
  outer.items = {
      {"STATIC", "&Interval:", -1, SS_LEFT, 0, 7, 9, 40, 8},
      {"EDIT", "", kEdit, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 0, 50, 7, 40, 12},
      {"BUTTON", "&Random", kCheck, BS_AUTOCHECKBOX | WS_TABSTOP, 0, 7, 25, 60, 10},
      {"BUTTON", "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 143, 7, 50, 14},
      {"BUTTON", "Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 0, 143, 24, 50, 14},
      {"BUTTON", "Ask", kAsk, BS_PUSHBUTTON | WS_TABSTOP, 0, 143, 41, 50, 14},
      {"BUTTON", "Fame", kFame, BS_PUSHBUTTON | WS_TABSTOP, 0, 143, 58, 50, 14},
  };
  plat::res::add_dialog("SETUP", outer);
  plat::res::DialogTemplate inner;
  inner.style = kDlgStyle;
  inner.cx = 120;
  inner.cy = 50;
  inner.caption = "Fame";
  inner.items = {{"BUTTON", "Close", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 35, 20, 50, 14}};
  plat::res::add_dialog("FAME", inner);
}

}  // namespace plat::testing::focus
