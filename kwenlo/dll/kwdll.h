// kwdll_95.dll: passes display power states to the display and installs the shipped
// saver and tray utility.
#pragma once
#include <string>

#include "winapi.h"

extern "C" {

// Puts the display into a power state (0 on, 1 standby, 2 suspend, 4 off; the code is
// taken as a 16-bit word). 0 when done, -1 when the display refused it.
LONG WINAPI DPMS_SetState(LONG state);
// The capability word: 0x100 standby, 0x200 suspend, 0x400 off in the high byte, the
// power-management version in the low byte; 0 without power management.
LONG WINAPI DPMS_GetCapabilities();
// The library's version (256 or more).
LONG WINAPI KW_GetVersion();
// The setup step (a rundll entry; its arguments are not used): puts the saver and the
// tray utility in place under their installed names and starts the tray utility. A
// file the setup did not put in place (run from the build, nothing did) is copied from
// the folder of built programs first, which stays as built.
void WINAPI Install(HWND hwnd, HINSTANCE instance, LPSTR command_line, int show);

}

namespace kwenlo {

inline constexpr LONG kVersion = 0x0100;

// Where Install takes the files from and puts them, and the built programs that stand
// in for files the setup did not put in place.
struct InstallPaths {
  std::string saver_from, saver_to, tray_from, tray_to;
  std::string saver_built, tray_built;
};
InstallPaths install_paths();

}  // namespace kwenlo
