/*
 * Fills in module controls and turns their sources into numbers. MapLevelToRange is the centre: it
 * reads the sine table or, through SoundLevel, the shared block, and keeps its progress in the
 * control's phase between calls. ApplyControlSources stores the results as values and has to come
 * after RandomizeControls, which draws numbers for animated controls as well. The gain extremes
 * are shared by all modules and last until ResetAutoGain.
 */
#include "controls.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>

#include "win_crt.h"

namespace quarnix {
namespace {

std::array<std::int32_t, 2048> make_sine() {
  std::array<std::int32_t, 2048> t{};
  for (int i = 0; i < 2048; ++i) {
    float a = 6.2831855f * static_cast<float>(i + 1) / 2048.0f;
    float v = 16382.0f * std::sin(a);
    t[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(std::lround(v));
  }
  return t;
}
const std::array<std::int32_t, 2048> kSine = make_sine();

// The running extremes of automatic gain: one pair for volume, left and right, one
// for the bands. Both worker threads read levels, so the pairs are locked.
struct GainRange {
  // The limits start reversed, so that a first level of 0.5 replaces both.
  float max = 1e-11f;
  float min = 1e11f;
};
std::mutex gain_lock;
GainRange level_range, band_range;

// A level without a limit; only a value that is no number (a zero or broken scale)
// reads as silence.
float checked_ratio(float num, float den) {
  if (!std::isfinite(num) || !std::isfinite(den) || den == 0.0f) return 0.0f;
  const float v = num / den;
  return std::isfinite(v) ? v : 0.0f;
}

float auto_gain_level(GainRange& r, float raw) {
  // An infinity let through here would stay in r.max and make every later span infinite until the
  // extremes are reset.
  if (!std::isfinite(raw)) return 0.0f;
  std::lock_guard g(gain_lock);
  if (raw > r.max) r.max = raw;
  if (raw < r.min) r.min = raw;
  float span = r.max - r.min;
  if (!(span > 0.0f) || !std::isfinite(span)) return 0.0f;
  // The level itself, not its distance from the minimum, is divided: with extremes 0.2 and 0.6, a
  // level of 0.3 gives 0.75, and 0.6 is cut to 1.
  const float level = raw / span;
  return std::isfinite(level) ? std::min(level, 1.0f) : 0.0f;
}

}  // namespace

const std::int32_t* const SineTable = kSine.data();

const char* const kSourceLabels[22] = {"Set",    "Random", "Oscillate", "Volume", "Left",    "Right",
                                       "150Hz",  "400Hz",  "600Hz",     "800Hz",  "1KHz",    "1.5KHz",
                                       "2KHz",   "2.5KHz", "3.25KHz",   "4KHz",   "5KHz",    "6.25KHz",
                                       "8KHz",   "10KHz",  "12.5KHz",   "18KHz"};

void DeclareControl(EffectModule* m, std::uint32_t caption, int slot, std::int32_t def, std::int32_t min,
                    std::int32_t max) {
  ModuleControl& c = m->controls[slot];
  c.used = 1;
  c.caption = caption;
  c.def = def;
  c.min = min;
  c.max = max;
  c.value = def;
  c.RangeLo = min;
  c.RangeHi = max;
  c.Sense = 10;
  c.phase = 0.5f;
  c.animatable = 0;
  c.source = kSet;
  // Each declaration empties the module's path, so a path has to be set after the controls are
  // declared.
  m->Path[0] = 0;
}

void ResetModuleControls(EffectModule* m) {
  for (ModuleControl& c : m->controls) {
    if (!c.used) continue;
    c.value = c.def;
    c.RangeLo = c.min;
    c.RangeHi = c.max;
    c.Sense = 10;
    c.phase = 0.5f;
    c.source = kSet;
  }
  m->Path[0] = 0;
}

void RandomizeControls(EffectModule* m) {
  for (ModuleControl& c : m->controls) {
    if (c.source == kSet) continue;
    std::int64_t lo = std::min(c.RangeLo, c.RangeHi);
    // 64 bits hold the width of any 32-bit range, and the + 1 keeps the modulus above zero. Ends
    // of 10 and 4 give lo 4 and span 7, so values 4..10.
    std::int64_t span = std::llabs(static_cast<std::int64_t>(c.RangeHi) - c.RangeLo) + 1;
    c.value = static_cast<std::int32_t>(lo + crt_rand() % span);
  }
}

void ApplyControlSources(EffectModule* m) {
  for (ModuleControl& c : m->controls) {
    if (c.source <= kRandom) continue;
    c.value = crt::to_int(MapLevelToRange(c.source, c.phase, static_cast<float>(c.Sense),
                                          static_cast<float>(c.RangeLo), static_cast<float>(c.RangeHi)));
  }
}

void ClampModuleControls(EffectModule* m) {
  for (ModuleControl& c : m->controls) {
    // A value out of range falls back to the default, not to the nearest limit, while a range end
    // takes the limit of its own side.
    if (c.value < c.min || c.value > c.max) c.value = c.def;
    if (c.RangeLo < c.min || c.RangeLo > c.max) c.RangeLo = c.min;
    if (c.RangeHi < c.min || c.RangeHi > c.max) c.RangeHi = c.max;
  }
}

std::int32_t NoModuleOp(EffectModule*) { return 0; }

float SoundLevel(const SoundLinkView* view, std::int32_t source) {
  if (!view || !IsSoundSource(source)) return 0.0f;
  float L = view->f32(kLeftLevel), R = view->f32(kRightLevel);
  bool band = source >= kFirstBand;
  float bandSum = 0.0f;
  if (band) {
    int k = source - kFirstBand;
    bandSum = view->band_a(k) + view->band_b(k);
  }
  if (view->u32(kAutoGain) == 0) {
    float ls = view->f32(kLevelScale);
    switch (source) {
      case kVolume: return checked_ratio(L + R, 2.0f * ls);
      case kLeft: return checked_ratio(L, ls);
      case kRight: return checked_ratio(R, ls);
      default: return checked_ratio(bandSum, 2.0f * view->f32(kBandScale));
    }
  }
  // Bands keep extremes of their own and skip the gain scale, so a zero kAutoGainScale silences
  // only volume, left and right.
  if (band) return auto_gain_level(band_range, bandSum * 0.5f);
  float G = static_cast<float>(view->u32(kAutoGainScale));
  if (G == 0.0f) return 0.0f;
  float raw = source == kVolume ? (L + R) / (2.0f * G) : (source == kLeft ? L : R) / G;
  return auto_gain_level(level_range, raw);
}

void ResetAutoGain() {
  std::lock_guard g(gain_lock);
  level_range = band_range = GainRange{};
}

float MapLevelToRange(std::int32_t source, float& phase, float Sense, float lo, float hi) {
  float low = std::min(lo, hi), high = std::max(lo, hi), span = high - low;
  if (source == kOscillate) {
    // With Sense 10 each call adds 0.025, so a full turn takes 40 calls.
    phase += Sense * 0.0025f;
    phase -= std::floor(phase);  // the table index only sees the fraction of a turn
    int i = static_cast<int>(phase * 2048.0f) & 2047;
    float v = 0.5f + 0.5f * static_cast<float>(SineTable[i]) / 16383.0f;
    if (lo > hi) v = 1.0f - v;
    return low + v * span;
  }
  if (!IsSoundSource(source)) return low;
  const SoundLinkView* view = SoundLink();
  if (view && view->u32(kSlowCPU) && source != kVolume) source = kVolume;
  float x = SoundLevel(view, source);
  if (!(lo < hi)) x = 1.0f - x;
  // Sense is the share of the new level in tenths: 10 takes it whole, while 2 moves a phase of 0.5
  // with x = 1 to 0.6.
  phase = (Sense * x + (10.0f - Sense) * phase) * 0.1f;
  if (!std::isfinite(phase)) phase = 0.0f;
  return low + phase * span;
}

bool ModuleSourceUsable(std::int32_t source) {
  if (source == kOscillate) return true;
  if (!IsSoundSource(source)) return false;
  const SoundLinkView* v = SoundLink();
  return v && v->u32(kModulesMayUseSound) && v->analyser_running();
}

// The palette has a flag of its own, so sound can drive the modules while it is barred here, or
// the reverse.
bool PaletteSourceUsable(std::int32_t source) {
  if (source == kOscillate) return true;
  if (!IsSoundSource(source)) return false;
  const SoundLinkView* v = SoundLink();
  return v && v->u32(kPaletteMayUseSound) && v->analyser_running();
}

}  // namespace quarnix
