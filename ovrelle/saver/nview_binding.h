// NVIEWLIB.DLL as the program binds it when it starts: the copy beside the program,
// else the one in the Windows system folder. Without it the program does not start.
#pragma once
#include "winapi.h"

namespace ovrelle {

// What is shown when neither copy can be bound.
inline constexpr char kMissingLibraryTitle[] = "Cannot start OVRELLIX.SCR";
inline constexpr char kMissingLibraryText[] = "A required .DLL file, NVIEWLIB.DLL, was not found.";

// Binds the library (once); false when neither copy exists, loads and exports Load_JPG.
bool BindNviewLib();
// Load_JPG of the bound library: the JPEG file at `path` as a bitmap the caller owns,
// or null (also when the library is not bound).
HBITMAP LoadJpg(const char* path);

}  // namespace ovrelle
