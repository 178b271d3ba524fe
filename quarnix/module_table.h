// The table of the twelve effect modules: names, declared controls, operations, the
// first-run default schemes and the load of the active scheme.
#pragma once
#include "controls.h"

namespace quarnix {

enum ModuleIndex {
  kBezier, kCyclic, kPattern, kPlasma, kPolygon, kSphere, kStain, kStar, kVortex, kEffect, kBitmap, kRandomModule,
};
extern const char* const kModuleNames[kModuleCount];

// The table and its enabled flags; written by the drawing thread (or the settings).
extern EffectModule g_modules[kModuleCount];
extern bool g_enabled[kModuleCount];

// Value names per slot ("Control5" ...) and the dialog control ids of the module pages.
struct SlotNames {
  char control[16], range_lo[16], range_hi[16], check[16], sense[16];
  int ids[10];  // value track bar 100+n, value edit 120+n, ... caption 280+n
};
extern SlotNames g_slot_names[kSlots];
void BuildControlValueNames();

// Clears the twelve records and gives each the drawing area.
void ClearModuleTable(HDC dc, int width, int height);
// Names, declarations and operations only (no registry).
void DeclareModuleTable();
// The whole start: declarations, first-run schemes, the active scheme, operations.
void InitModuleTable();
// Clears and sets the view's demand flags; unusable sound sources become Oscillate.
void SetSoundDemand();
// True in a process that runs the settings sheet (sound sources are kept there).
extern bool g_settings_sheet_runs;

// The operations of the modules built so far.
void InstallPolygonOps(EffectModule* m);
void InstallCyclicOps(EffectModule* m);
void InstallPatternOps(EffectModule* m);

}  // namespace quarnix
