/*
 * Swaps the running effect modules for others each time a deadline passes. RandomModuleStep only
 * compares the clock with nextPick and calls RandomModuleStart again, which releases what runs,
 * chooses by mode through DrawModuleSubset or load_random_scheme, starts the choice and sets the
 * next deadline. The choices and the first scheme's values live in g_random_module across these
 * calls, so ResetRandomModule has to come before the first Start of a run.
 */
#include "random_module.h"

#include <cstdio>
#include <cstring>

#include "module_table.h"
#include "palette.h"
#include "schemes.h"
#include "sound_link.h"
#include "win_crt.h"

namespace quarnix {

RandomModuleState g_random_module;

namespace {

constexpr int kSchemeTries = 60;
constexpr int kDrawLimit = 200;

// Without a running analyser the answer is true, so mode 2 then accepts the same schemes as mode
// 1.
bool sound_wanted() {
  SoundLinkView* v = SoundLink();
  if (!v || !v->analyser_running()) return true;
  return v->u32(kSoundDemand) != 0 || v->u32(kPaletteSoundDemand) != 0;
}

// Loads saved schemes until one fits the mode; false when no saved scheme exists.
bool load_random_scheme(int mode) {
  // Skipped schemes use up tries too. If no loaded scheme wants sound within 60 tries, the last
  // one loaded stays.
  for (int t = 0; t < kSchemeTries; ++t) {
    std::string name;
    if (!PickSavedScheme(name)) return false;
    if (SchemeUsesRandom(name.c_str())) continue;
    if (!LoadScheme(name.c_str())) continue;
    if (mode == 1 || sound_wanted()) break;
  }
  return true;
}

}  // namespace

void InstallRandomOps(EffectModule* m) {
  m->Allocate = NoModuleOp;
  m->Start = RandomModuleStart;
  m->Step = RandomModuleStep;
  m->Release = NoModuleOp;
  m->state = &g_random_module;
}

void ResetRandomModule() {
  g_random_module.baselineTaken = false;
  g_random_module.schemeCount = 1000;
}

void DrawModuleSubset(const bool baseline[kModuleCount], int maxAtOnce, bool enabled[kModuleCount]) {
  if (maxAtOnce < 1) return;
  int picks = 0, draws = 0;
  do {
    // The modulus leaves out the last index, the Random module. A miss is taken back by the
    // decrement below, but a repeated hit counts: with one module in the baseline and a maximum of
    // 3, three hits enable just that one.
    int k = crt_rand() % (kModuleCount - 1);
    if (baseline[k])
      enabled[k] = true;
    else
      --picks;
    // The old value of draws is compared, so 201 > 200 first holds on the 202nd pass; without this
    // exit a baseline with nothing to hit would loop forever.
    if (draws++ > kDrawLimit) {
      enabled[crt_rand() % (kModuleCount - 1)] = true;
      break;
    }
    ++picks;
  } while (picks < maxAtOnce);
}

bool PickSavedScheme(std::string& name) {
  RandomModuleState& s = g_random_module;
  char path[300];
  std::snprintf(path, sizeof path, "Control Panel\\%s\\Saved", kSection);
  HKEY key = nullptr;
  // Creating instead of opening makes a missing key an empty one, which the loop below handles as
  // no schemes.
  if (RegCreateKeyEx(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return false;
  bool found = false;
  // A count found too high is lowered to the number of sub-keys and the pick redrawn;
  // with none left there is nothing to pick.
  while (!found && s.schemeCount > 0) {
    int i = crt_rand() % s.schemeCount;
    found = true;
    for (int j = 0; j <= i; ++j) {
      char sub[129] = {};
      // Set anew for each call because RegEnumKeyEx overwrites it with the length of the name.
      DWORD size = 128;
      if (RegEnumKeyEx(key, static_cast<DWORD>(j), sub, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
        // Failure at index j means that j sub-keys exist. With five schemes and a first pick of
        // 700, the walk fails at 5, the count drops from 1000 to 5, and the next pick lies in
        // 0..4.
        s.schemeCount = j;
        found = false;
        break;
      }
      if (j == i) name.assign(sub, strnlen(sub, 128));
    }
  }
  RegCloseKey(key);
  return found;
}

std::int32_t RandomModuleStart(EffectModule* m) {
  RandomModuleState& s = g_random_module;
  EffectModule* table = m->table ? m->table : g_modules;
  s.mode = m->value(0);
  s.maxAtOnce = m->value(1);
  s.durationMs = static_cast<std::uint32_t>(m->value(2)) * 1000u;
  s.randomControls = m->value(3);
  s.clearScreen = m->value(4);
  // Taken before the loop below clears the flags and before a scheme load replaces g_scheme; later
  // changes keep drawing from this first copy.
  if (!s.baselineTaken) {
    std::memcpy(s.baseline, g_enabled, sizeof s.baseline);
    s.Priority = g_scheme.Priority;
    s.ClearFirst = g_scheme.ClearFirst;
    s.ShowInfo = g_scheme.ShowInfo;
    s.AutoRun = g_scheme.AutoRun;
    s.ShowName = g_scheme.ShowName;
  }
  bool before[kModuleCount];
  std::memcpy(before, g_enabled, sizeof before);
  for (int i = 0; i < kModuleCount; ++i) {
    if (!g_enabled[i]) continue;
    table[i].Release(&table[i]);
    g_enabled[i] = false;
  }
  if (s.mode == 0) {
    DrawModuleSubset(s.baseline, s.maxAtOnce, g_enabled);
  } else if (!load_random_scheme(s.mode)) {
    // No saved scheme at all: the modules that ran go on running.
    std::memcpy(g_enabled, before, sizeof before);
    // The start loop below must not meet this module's own flag, or it would call
    // RandomModuleStart again from within itself. The flag is set again once that loop is done.
    g_enabled[kRandomModule] = false;
  }
  if (s.clearScreen && m->dc) PatBlt(m->dc, 0, 0, m->width, m->height, BLACKNESS);
  for (int i = 0; i < kModuleCount; ++i) {
    if (!g_enabled[i]) continue;
    EffectModule& e = table[i];
    if (s.randomControls) {
      for (ModuleControl& c : e.controls) c.source = kRandom;
      RandomizeControls(&e);
    }
    // Values are brought into range before Allocate and Start get to use them.
    ClampModuleControls(&e);
    e.Allocate(&e);
    e.Start(&e);
  }
  if (s.mode != 0) {
    if (PaletteAnimator* pal = g_palette.load()) {
      std::lock_guard g(pal->lock);
      ScheduleChannelEvents(pal);
    }
  }
  g_scheme.Priority = s.Priority;
  g_scheme.ClearFirst = s.ClearFirst;
  g_scheme.ShowInfo = s.ShowInfo;
  g_scheme.ShowName = s.ShowName;
  g_enabled[kRandomModule] = true;
  // Counted from the end of the change, so slow loading does not shorten the time the new modules
  // run.
  s.nextPick = GetTickCount() + s.durationMs;
  s.baselineTaken = true;
  return 0;
}

std::int32_t RandomModuleStep(EffectModule* m) {
  // The signed difference survives the wrap of the tick count: at tick 0xFFFFFF00 with nextPick
  // 0x100 it is -512, so the change is not yet due.
  if (static_cast<std::int32_t>(GetTickCount() - g_random_module.nextPick) > 0) RandomModuleStart(m);
  return 0;
}

}  // namespace quarnix
