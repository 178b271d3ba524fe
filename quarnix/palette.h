// The animated palette: 236 entries whose three colour channels are ramps filled from
// wave tables, cycled a few entries per step and regenerated at intervals with a
// morph from the old ramp to the new one. The palette thread steps it; the window
// thread (keys) and scheme loads change its parameters under its lock.
#pragma once
#include <cstdint>
#include <mutex>

#include "controls.h"
#include "winapi.h"

namespace quarnix {

inline constexpr int kRampSize = 236;
inline constexpr int kWaveSize = 2048;
inline constexpr int kParams = 10;

// Parameter numbers; a parameter of channel c sits at index 3 * p + c.
enum PaletteParam {
  kScale, kDensity, kFadeFactor, kRampDecay, kSeconds, kCycleRate, kEvent, kDirection, kMorphRate, kIntensity,
};
inline constexpr int ParamIndex(int p, int c) { return 3 * p + c; }

// Colour effects of a channel.
enum ColourEffect { kEffectRamp, kEffectFade, kEffectSmooth, kEffectCoarse, kEffectBlackout, kEffectRandom, kEffectCustom };

// The Event value that means "never" as stored, and the limit used for it.
inline constexpr int kEventNever = 3000;
inline constexpr int kEventNeverLimit = 16777215;
inline constexpr int kMaxShift = 235;

struct ParamInfo {
  const char* stem;
  const char* label;
  int def, source, lo, hi, min, max;
  bool animatable;
};
extern const ParamInfo kParamInfo[kParams];
extern const char* const kChannelNames[3];  // "Red", "Green", "Blue"

struct PaletteAnimator {
  // Guards everything below against the palette thread: taken by the palette thread
  // around each step, by scheme loads and saves and by the keys.
  std::mutex lock;

  PALETTEENTRY entries[kRampSize] = {};
  std::uint8_t current[3][kRampSize] = {};
  std::uint8_t before[3][kRampSize] = {};
  std::uint8_t target[3][kRampSize] = {};
  int index[3] = {}, density[3] = {}, offset[3] = {};
  int min[kParams] = {}, max[kParams] = {}, animatable[kParams] = {};
  int Source[30] = {}, Value[30] = {}, RangeLo[30] = {}, RangeHi[30] = {}, Sense[30] = {};
  float phase[30] = {};
  int Effect[3] = {kEffectRamp, kEffectRamp, kEffectRamp};
  int AllEffect = kEffectRamp;
  bool fade[3] = {}, ramp[3] = {}, coarse[3] = {}, blackout[3] = {};
  int alpha[3] = {}, morph_step[3] = {}, event_counter[3] = {};
  int event_limit[3] = {};  // the Event value in use (kEventNeverLimit for "never")
  bool custom[3] = {}, morphing[3] = {};
  std::uint32_t event_interval[3] = {}, event_due[3] = {};
  bool animate = true;
  int animate_counter = 0;
  HDC dc = nullptr;
  std::uint8_t Custom[kRampSize][4] = {};

  std::int32_t wave[3][kWaveSize] = {};
  int prev_sine[3] = {};
  HPALETTE hpal = nullptr;
  HPALETTE replaced = nullptr;

  int& value(int p, int c) { return Value[ParamIndex(p, c)]; }
};

PaletteAnimator* CreatePaletteAnimator(HDC dc);
int ReleasePaletteAnimator(PaletteAnimator* pal);
// Selects the animated palette into another DC (the palette thread's own).
void UsePaletteOn(PaletteAnimator* pal, HDC dc);

void SetPaletteDefaults(PaletteAnimator* pal);
void RandomizePaletteParameters(PaletteAnimator* pal, int c);
void PrepareChannel(PaletteAnimator* pal, int c);
void ComputeRampEntry(PaletteAnimator* pal, int c, int i);
void RegenerateChannel(PaletteAnimator* pal, int c);
void RegenerateAllChannels(PaletteAnimator* pal);
void ScheduleChannelEvents(PaletteAnimator* pal);
void StepPalette(PaletteAnimator* pal);
void PaletteTick(PaletteAnimator* pal);
// Writes the scaled ramps into the palette (the last part of a step).
void WritePalette(PaletteAnimator* pal);

void FillRandomWalkPalette(std::uint8_t (*custom)[4], int dr, int dg, int db);
void FillSineWave(std::int32_t* table);
void FillTriangleWave(std::int32_t* table);
void FillNoisyTriangleWave(std::int32_t* table);
void RoughenWave(std::int32_t* table);
void SmoothWave(std::int32_t* table);

}  // namespace quarnix
