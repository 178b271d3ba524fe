/*
 * Holds the records of the twelve effect modules and brings them from empty to ready to run. A
 * static list of control declarations feeds DeclareModuleTable; InitModuleTable builds on that,
 * writes default schemes where needed, loads the active scheme, makes sure some module is enabled,
 * then installs flags and operations. ClearModuleTable replaces whole records, so it has to come
 * before the declarations. SetSoundDemand works on the finished table and on the palette, reading
 * their sources and the enabled flags as they stand at the call.
 */
#include "module_table.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "bezier.h"
#include "effect.h"
#include "palette.h"
#include "plasma.h"
#include "random_module.h"
#include "schemes.h"
#include "slideshow.h"
#include "sphere.h"
#include "stain.h"
#include "star.h"
#include "vortex.h"

namespace quarnix {

const char* const kModuleNames[kModuleCount] = {"Bezier", "Cyclic", "Pattern", "Plasma", "Polygon", "Sphere",
                                                "Stain",  "Star",   "Vortex",  "Effect", "Bitmap",  "Random"};
EffectModule g_modules[kModuleCount];
bool g_enabled[kModuleCount];
SlotNames g_slot_names[kSlots];
bool g_settings_sheet_runs = false;

namespace {

// One control of one module. DeclareControl is given everything here except animatable, which
// mark_animatable applies separately.
struct Decl {
  int module, slot;
  unsigned caption;
  int def, min, max;
  bool animatable;
};

// Read {kStar, 2, 74, 4, 1, 60, true} as slot 2 of kStar with caption 74, default 4, range 1 to
// 60, animatable. Slots may have gaps, as kCyclic goes from 7 to 9. All twelve modules declare
// slot 9 with default 1 and range -10 to 10.
const Decl kDecls[] = {
    {kBezier, 0, 10, 1, 1, 20, false},      {kBezier, 1, 11, 10, 1, 32, true},      {kBezier, 2, 12, 100, 1, 100, false},
    {kBezier, 3, 13, 12, 1, 200, true},     {kBezier, 4, 14, 4, 1, 320, true},      {kBezier, 5, 15, 30, 1, 1000, false},
    {kBezier, 6, 16, 1, 1, 20, true},       {kBezier, 7, 17, 1, 1, 20, true},       {kBezier, 8, 18, 0, 0, 3, false},
    {kBezier, 9, 19, 1, -10, 10, false},
    {kCyclic, 0, 20, 4, 1, 99, false},      {kCyclic, 1, 21, 25, 1, 50, true},      {kCyclic, 2, 22, 100, 1, 100, false},
    {kCyclic, 3, 23, 100, 0, 320, true},    {kCyclic, 4, 24, 1, 1, 32, true},       {kCyclic, 5, 25, 10, -100, 100, true},
    {kCyclic, 6, 26, 1, 1, 10, false},      {kCyclic, 7, 27, 0, 0, 8, false},       {kCyclic, 9, 28, 1, -10, 10, false},
    {kCyclic, 10, 103, 1, 1, 20, true},     {kCyclic, 11, 104, 1, 1, 20, true},     {kCyclic, 12, 105, 0, 0, 3, false},
    {kPattern, 0, 41, 2, 2, 30, false},     {kPattern, 1, 42, 0, 0, 100, false},    {kPattern, 2, 43, 21, 0, 21, false},
    {kPattern, 3, 44, 30, 0, 1000, false},  {kPattern, 4, 45, 1, 0, 5, false},      {kPattern, 5, 46, 50, 0, 100, false},
    {kPattern, 6, 47, 0, 0, 6, false},      {kPattern, 7, 115, 0, 0, 20, true},     {kPattern, 9, 48, 1, -10, 10, false},
    {kPattern, 10, 109, 1, 1, 20, true},    {kPattern, 11, 110, 1, 1, 20, true},    {kPattern, 12, 111, 0, 0, 3, false},
    {kPlasma, 0, 49, 10, 1, 100, false},    {kPlasma, 1, 50, 5, 1, 30, false},      {kPlasma, 2, 51, 0, 0, 20, false},
    {kPlasma, 3, 52, 30, 1, 1000, false},   {kPlasma, 9, 53, 1, -10, 10, false},
    {kPolygon, 0, 91, 3, 2, 20, false},     {kPolygon, 1, 92, 10, 1, 50, true},     {kPolygon, 2, 93, 4, 1, 320, true},
    {kPolygon, 3, 94, 0, 0, 1, false},      {kPolygon, 4, 95, 1, 1, 20, true},      {kPolygon, 5, 96, 1, 1, 20, true},
    {kPolygon, 6, 97, 0, 0, 3, false},      {kPolygon, 9, 98, 1, -10, 10, false},
    {kSphere, 0, 60, 100, 15, 250, true},   {kSphere, 1, 61, 8, 2, 128, true},      {kSphere, 2, 62, 0, 0, 63, false},
    {kSphere, 3, 63, 20, 1, 1000, false},   {kSphere, 4, 64, 1, 1, 20, true},       {kSphere, 5, 65, 1, 1, 20, true},
    {kSphere, 6, 66, 0, 0, 3, false},       {kSphere, 9, 67, 1, -10, 10, false},
    {kStain, 0, 68, 2, 2, 4, false},        {kStain, 1, 116, 0, 0, 20, true},       {kStain, 2, 69, 4, 0, 10, false},
    {kStain, 3, 70, 20, 1, 1000, false},    {kStain, 9, 71, 1, -10, 10, false},     {kStain, 10, 112, 1, 1, 20, true},
    {kStain, 11, 113, 1, 1, 20, true},      {kStain, 12, 114, 0, 0, 3, false},
    {kStar, 0, 72, 20, 0, 99, false},       {kStar, 1, 73, 1, 1, 320, true},        {kStar, 2, 74, 4, 1, 60, true},
    {kStar, 3, 75, 0, -99, 99, true},       {kStar, 4, 76, 0, -99, 99, true},       {kStar, 5, 77, 0, -99, 99, true},
    {kStar, 6, 78, 10, -100, 100, true},    {kStar, 7, 79, 1, 1, 10, false},        {kStar, 8, 80, 0, 0, 8, false},
    {kStar, 9, 81, 1, -10, 10, false},      {kStar, 10, 99, 1, 1, 20, true},        {kStar, 11, 100, 1, 1, 20, true},
    {kStar, 12, 101, 0, 0, 3, false},       {kStar, 13, 102, 1, 1, 128, true},
    {kVortex, 0, 82, 60, 2, 199, false},    {kVortex, 1, 83, 300, 1, 300, true},    {kVortex, 2, 84, 20, 1, 200, true},
    {kVortex, 3, 85, 20, 0, 1000, false},   {kVortex, 4, 86, 1, 0, 5, false},       {kVortex, 5, 87, 5, 1, 50, true},
    {kVortex, 6, 88, 34, 0, 100, true},     {kVortex, 7, 89, 0, 0, 400, true},      {kVortex, 9, 90, 1, -10, 10, false},
    {kVortex, 10, 106, 1, 1, 20, true},     {kVortex, 11, 107, 1, 1, 20, true},     {kVortex, 12, 108, 0, 0, 3, false},
    {kEffect, 0, 29, 0, 0, 25, false},      {kEffect, 1, 30, 100, 2, 320, false},   {kEffect, 2, 31, 80, 2, 240, false},
    {kEffect, 3, 32, 20, 0, 1000, false},   {kEffect, 9, 33, 1, -10, 10, false},
    {kBitmap, 0, 34, 1, 0, 3, false},       {kBitmap, 1, 35, 0, 0, 1, false},       {kBitmap, 2, 36, 12, 0, 1000, false},
    {kBitmap, 3, 37, 2, 0, 10, false},      {kBitmap, 4, 38, 0, 0, 1, false},       {kBitmap, 5, 39, 0, 0, 1, false},
    {kBitmap, 9, 40, 1, -10, 10, false},
    {kRandomModule, 0, 54, 2, 0, 2, false}, {kRandomModule, 1, 55, 1, 1, 11, false}, {kRandomModule, 2, 56, 16, 1, 1000, false},
    {kRandomModule, 3, 57, 0, 0, 1, false}, {kRandomModule, 4, 58, 1, 0, 1, false}, {kRandomModule, 9, 59, 1, -10, 10, false},
};

void install_ops() {
  for (int i = 0; i < kModuleCount; ++i) {
    EffectModule& m = g_modules[i];
    // Each operation gets NoModuleOp first, so one that an installer does not set still points to
    // a function. The installers must therefore run after this loop.
    m.Step = m.Allocate = m.Start = m.Release = NoModuleOp;
    m.table = g_modules;
  }
  InstallPolygonOps(&g_modules[kPolygon]);
  InstallCyclicOps(&g_modules[kCyclic]);
  InstallRandomOps(&g_modules[kRandomModule]);
  InstallStarOps(&g_modules[kStar]);
  InstallVortexOps(&g_modules[kVortex]);
  InstallEffectOps(&g_modules[kEffect]);
  InstallPlasmaOps(&g_modules[kPlasma]);
  InstallPatternOps(&g_modules[kPattern]);
  InstallBezierOps(&g_modules[kBezier]);
  InstallSphereOps(&g_modules[kSphere]);
  InstallStainOps(&g_modules[kStain]);
  InstallSlideShowOps(&g_modules[kBitmap]);
}

void mark_animatable() {
  // Runs after the scheme load in InitModuleTable, so the flags come from the declarations
  // whatever the load left there.
  for (const Decl& d : kDecls) g_modules[d.module].controls[d.slot].animatable = d.animatable;
}

bool key_exists(const char* path) { return SettingKeyExists(path); }

// Present while the default schemes are being written.
constexpr char kDefaultsMark[] = "Writing Defaults";

}  // namespace

void BuildControlValueNames() {
  for (int n = 0; n < kSlots; ++n) {
    SlotNames& s = g_slot_names[n];
    std::snprintf(s.control, sizeof s.control, "Control%d", n);
    std::snprintf(s.range_lo, sizeof s.range_lo, "RangeLo%d", n);
    std::snprintf(s.range_hi, sizeof s.range_hi, "RangeHi%d", n);
    std::snprintf(s.check, sizeof s.check, "Check%d", n);
    std::snprintf(s.sense, sizeof s.sense, "Sense%d", n);
    // Each kind of dialog control has a block of 20 ids with one id per slot: slot 5 gets 105, 125
    // and so on up to 285. The blocks stay apart only while slot numbers are below 20.
    for (int k = 0; k < 10; ++k) s.ids[k] = 100 + 20 * k + n;
  }
}

void ClearModuleTable(HDC dc, int width, int height) {
  for (EffectModule& m : g_modules) {
    // Name, palette, controls and operations are reset too, and the module needs declaring again
    // before use.
    m = EffectModule{};
    m.dc = dc;
    m.width = width;
    m.height = height;
  }
}

void DeclareModuleTable() {
  for (int i = 0; i < kModuleCount; ++i) {
    g_modules[i].name = kModuleNames[i];
    // The pointer is copied, so g_palette has to be set before this call; the records do not
    // follow a later change of it.
    g_modules[i].palette = g_palette;
  }
  for (const Decl& d : kDecls) DeclareControl(&g_modules[d.module], d.caption, d.slot, d.def, d.min, d.max);
  install_ops();
}

void InitModuleTable() {
  DeclareModuleTable();
  char saved[300];
  std::snprintf(saved, sizeof saved, "Control Panel\\%s\\Saved", kSection);
  // The default schemes are written all or nothing: a mark set before the first one
  // and removed after the last makes the start after an interrupted first run write
  // them all again.
  char unfinished[4];
  // A mark that can still be read means an earlier run stopped while writing. Its value "1" and
  // the terminator fit the four bytes.
  bool repair = ReadSaverValue(kDefaultsMark, kSection, REG_SZ, unfinished, sizeof unfinished);
  bool first_run = !key_exists(saved) || repair;
  if (first_run) {
    WriteRegistryString(HKEY_CURRENT_USER, (std::string("Control Panel\\") + kSection).c_str(), kDefaultsMark, "1");
    // Covers modules 0 to 8; kEffect, kBitmap and kRandomModule get no default scheme of their
    // own.
    for (int i = kBezier; i <= kVortex; ++i)
      CreateDefaultScheme(i, "[D]", i == kStar ? kEffectRamp : kEffectRandom);
  }
  // Tried on every start, so this scheme is written again if it no longer loads, even long after
  // the first run. A repair rewrites it although it loads, as the interrupted run may have left it
  // incomplete.
  if (!LoadScheme(kSoundScheme) || repair) {
    CreateDefaultScheme(kModuleCount, kSoundScheme, kEffectRandom);
  }
  if (first_run) WriteSaverValue(kDefaultsMark, kSection, REG_SZ, nullptr, 0);
  char active[129] = {};
  // Reading at most 128 bytes into 129 zeroed ones keeps the name terminated. A missing value, an
  // empty name and a scheme that fails to load all lead to the fallback below, which also becomes
  // the stored active scheme.
  bool loaded = ReadSaverValue("Active", kSection, REG_SZ, active, 128) && active[0] && LoadScheme(active);
  if (!loaded) {
    LoadScheme(kSoundScheme);
    WriteSaverValue("Active", kSection, REG_SZ, kSoundScheme, static_cast<DWORD>(std::strlen(kSoundScheme) + 1));
  }
  bool any = false;
  for (bool e : g_enabled) any = any || e;
  // If every flag is false after the load, the random module stands in, so at least one module is
  // enabled.
  if (!any) g_enabled[kRandomModule] = true;
  mark_animatable();
  // Second installation: it overwrites whatever the scheme load left in the operation pointers and
  // in table.
  install_ops();
  for (EffectModule& m : g_modules) ClampModuleControls(&m);
}

void SetSoundDemand() {
  SoundLinkView* v = SoundLink();
  // Both demands start from zero, so a demand ends with the next call once no source asks for
  // sound.
  if (v) {
    v->set_u32(kPaletteSoundDemand, 0);
    v->set_u32(kSoundDemand, 0);
  }
  bool analyser = v && v->analyser_running();
  // Without a view or a running analyser, only the settings sheet keeps its sound sources.
  bool modules_ok = g_settings_sheet_runs || (analyser && v->u32(kModulesMayUseSound));
  bool palette_ok = g_settings_sheet_runs || (analyser && v->u32(kPaletteMayUseSound));
  for (int i = 0; i < kModuleCount; ++i) {
    // A disabled module keeps its sound sources unchecked, so enabling one later calls for another
    // pass.
    if (!g_enabled[i]) continue;
    for (ModuleControl& c : g_modules[i].controls) {
      if (!c.used || !IsSoundSource(c.source)) continue;
      if (modules_ok) {
        if (v) v->set_u32(kSoundDemand, 1);
      } else {
        // This changes the live record: when the analyser comes back, the sound source does not
        // return until something sets it again.
        c.source = kOscillate;
      }
    }
  }
  if (PaletteAnimator* pal = g_palette) {
    // Ten parameters for each of three channels make the 30 sources. The palette raises its own
    // flag and the general one, a module just the general one.
    for (int k = 0; k < 30; ++k) {
      if (!IsSoundSource(pal->Source[k])) continue;
      if (palette_ok) {
        if (v) {
          v->set_u32(kPaletteSoundDemand, 1);
          v->set_u32(kSoundDemand, 1);
        }
      } else {
        pal->Source[k] = kOscillate;
      }
    }
  }
}

}  // namespace quarnix
