// The Random module: draws nothing itself; every Duration it releases the running
// modules and starts others, either a random subset of the modules of the scheme
// that was active when it first started, or a whole saved scheme picked at random.
#pragma once
#include <cstdint>
#include <string>

#include "controls.h"

namespace quarnix {

struct RandomModuleState {
  int mode = 2, maxAtOnce = 1, randomControls = 0, clearScreen = 1;
  std::uint32_t durationMs = 16000;
  std::uint32_t nextPick = 0;
  // The enable flags and scheme values of the scheme active at the first Start.
  bool baseline[kModuleCount] = {};
  std::uint32_t Priority = 0, ClearFirst = 0, ShowInfo = 0, AutoRun = 0, ShowName = 0;
  bool baselineTaken = false;
  // The believed number of saved schemes: lowered when enumeration runs short.
  int schemeCount = 1000;
};
extern RandomModuleState g_random_module;

void InstallRandomOps(EffectModule* m);
// Forgets the baseline and the scheme count: called once per run of the saver.
void ResetRandomModule();

std::int32_t RandomModuleStart(EffectModule* m);
std::int32_t RandomModuleStep(EffectModule* m);

// Mode 0's draw: sets flags in `enabled` for modules 0..10 drawn at random until
// `maxAtOnce` draws hit a module of `baseline`; after 202 draws one module is
// enabled whatever the baseline says.
void DrawModuleSubset(const bool baseline[kModuleCount], int maxAtOnce, bool enabled[kModuleCount]);

// The name of a saved scheme picked at random; false when no saved scheme exists.
bool PickSavedScheme(std::string& name);

}  // namespace quarnix
