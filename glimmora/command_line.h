// The screen-saver command line of GLIMMORA.EXE.
#pragma once
#include <string>
#include <vector>

#include "winapi.h"

namespace glimmora {

enum SaverModes { kSettings = 1, kSettingsOwned = 2, kRun = 3, kPreview = 4, kChangePassword = 5 };

struct SaverCommand {
  int mode = kSettings;
  ULONG_PTR parent = 0;       // the second argument of /p and /a; 0 when no number
  bool save_foreground = false;  // modes 2 and 3 bring the start's foreground window back
};

// The arguments after the program name.
SaverCommand ParseSaverCommandLine(const std::vector<std::string>& args);

// Program-wide values of the command line.
extern int SaverMode;
extern HWND SavedForeground;
extern HWND ParentWindow;
extern int Country;

// WinMain's command line split into words.
std::vector<std::string> SplitArgs(const char* line);

}  // namespace glimmora
