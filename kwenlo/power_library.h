// What kwss.exe and kwentray.exe bind of kwdll_95.dll, and the settings key they share.
#pragma once
#include "winapi.h"

namespace kwenlo {

inline constexpr char kLibraryName[] = "kwdll_95.dll";
inline constexpr char kSettingsKey[] = "Software\\Quendell\\Kwentray";
inline constexpr char kHelpFile[] = "Kwentray.hlp";
inline constexpr char kInstalledSaver[] = "Kwentray Screen Saver.scr";
inline constexpr LONG kMinVersion = 256;

// The exports (16-bit results, sign-extended).
using SetStateProc = LONG(WINAPI*)(LONG state);
using GetCapabilitiesProc = LONG(WINAPI*)();
using GetVersionProc = LONG(WINAPI*)();

// Power state codes and capability bits.
inline constexpr int kStateOn = 0, kStateStandby = 1, kStateSuspend = 2, kStateOff = 4;
inline constexpr LONG kCanStandby = 0x100, kCanSuspend = 0x200, kCanOff = 0x400;

}  // namespace kwenlo
