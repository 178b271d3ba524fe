// Effect modules and their controls: the module record, the control slots, where a
// control's value comes from (set, random, an oscillator or a sound level) and the
// passes that bring the values up to date.
#pragma once
#include <cstdint>

#include "sound_link.h"
#include "winapi.h"

namespace quarnix {

struct PaletteAnimator;
struct EffectModule;

enum ControlSource : std::int32_t {
  kSet = 0,
  kRandom = 1,
  kOscillate = 2,
  kVolume = 3,
  kLeft = 4,
  kRight = 5,
  kFirstBand = 6,
  kLastBand = 21,
};
inline bool IsSoundSource(std::int32_t s) { return s >= kVolume && s <= kLastBand; }
// Oscillate or a sound source: the value follows MapLevelToRange.
inline bool IsAnimatedSource(std::int32_t s) { return s >= kOscillate && s <= kLastBand; }

inline constexpr int kSlots = 20;
inline constexpr int kStrengthSlot = 9;
inline constexpr int kModuleCount = 12;
inline constexpr int kPathSize = 260;

// The labels of the sources, as the settings pages list them.
extern const char* const kSourceLabels[22];

struct ModuleControl {
  std::int32_t used = 0;
  std::uint32_t caption = 0;
  std::int32_t source = kSet;
  std::int32_t value = 0;
  std::int32_t def = 0;
  std::int32_t RangeLo = 0;
  std::int32_t RangeHi = 0;
  std::int32_t min = 0;
  std::int32_t max = 0;
  std::int32_t Sense = 10;
  float phase = 0.5f;
  std::int32_t animatable = 0;
};

using ModuleOp = std::int32_t (*)(EffectModule*);

struct EffectModule {
  const char* name = "";
  std::int32_t page_scroll = 0;
  std::int32_t width = 0, height = 0;
  HDC dc = nullptr;
  PaletteAnimator* palette = nullptr;
  EffectModule* table = nullptr;
  char Path[kPathSize] = {};
  ModuleControl controls[kSlots];
  ModuleOp Step = nullptr;
  ModuleOp Allocate = nullptr;
  ModuleOp Start = nullptr;
  ModuleOp Release = nullptr;
  void* state = nullptr;  // the module's own working state, owned by its operations

  std::int32_t value(int slot) const { return controls[slot].value; }
};

// 2048 entries of 16382 * sin(2 pi (i + 1) / 2048), rounded (single precision).
extern const std::int32_t* const SineTable;

void DeclareControl(EffectModule* m, std::uint32_t caption, int slot, std::int32_t def, std::int32_t min,
                    std::int32_t max);
void ResetModuleControls(EffectModule* m);
void RandomizeControls(EffectModule* m);
void ApplyControlSources(EffectModule* m);
void ClampModuleControls(EffectModule* m);
std::int32_t NoModuleOp(EffectModule* m);

// The sound level of a source, 0..1. Outside input is tamed: a zero or non-finite
// scale, or a non-finite level, gives 0; levels are clamped to 0..1.
float SoundLevel(const SoundLinkView* view, std::int32_t source);
// Resets the automatic-gain extremes (they otherwise live for the whole process).
void ResetAutoGain();

// Oscillator or smoothed sound level mapped between the range ends; updates phase.
float MapLevelToRange(std::int32_t source, float& phase, float Sense, float lo, float hi);

bool ModuleSourceUsable(std::int32_t source);
bool PaletteSourceUsable(std::int32_t source);

}  // namespace quarnix
