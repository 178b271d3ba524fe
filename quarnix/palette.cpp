/*
 * Animates a colour palette built from three independent channel ramps, red, green and blue.
 * RegenerateChannel picks a wave and its settings and fills a ramp through ComputeRampEntry, which
 * carries a running position from one entry to the next. StepPalette shifts each ramp and computes
 * the entries that come free, or blends towards a regenerated ramp when a channel's time is up;
 * WritePalette then applies brightness and hands the colours to Windows. PaletteTick counts
 * separately towards sudden changes of direction or position. Parameters may follow an oscillator
 * or sound, so they are read through refreshed or peeked where they must be current.
 */
#include "palette.h"

#include <algorithm>
#include <cstring>

#include "win_crt.h"

namespace quarnix {

// Rows are looked up by parameter index, so their order must match the parameter constants.
const ParamInfo kParamInfo[kParams] = {
    {"Scale", "Brightness", 100, kSet, 0, 100, 0, 100, true},
    {"Density", "Color Frequency", 6, kRandom, 1, 12, 1, 80, true},
    {"FadeFactor", "Fade Frequency", 14, kSet, 1, 200, 1, 300, true},
    {"RampDecay", "Ramp Frequency", 14, kSet, 1, 200, 1, 300, true},
    {"Seconds", "Duration", 16, kSet, 10, 30, 0, 300, false},
    {"CycleRate", "Cycle Rate", 30, kSet, 10, 60, 10, 200, false},
    {"Event", "Event Rate", 1000, kSet, 10, 600, 0, 3000, false},
    {"Direction", "Direction", 1, kSet, -3, 3, -50, 50, true},
    {"MorphRate", "Morph Rate", 9, kRandom, 6, 16, 1, 64, true},
    {"Intensity", "Intensity", 100, kSet, 0, 100, 0, 200, true},
};
const char* const kChannelNames[3] = {"Red", "Green", "Blue"};

namespace {

int clamp_byte(long long v) { return static_cast<int>(std::clamp<long long>(v, 0, 255)); }

// A parameter's value, refreshed from its oscillator or sound source first.
int refreshed(PaletteAnimator* pal, int p, int c) {
  // The result is stored in Value, so later plain reads through value() see the same number until
  // the next refresh.
  int k = ParamIndex(p, c);
  if (IsAnimatedSource(pal->Source[k]))
    pal->Value[k] = static_cast<int>(MapLevelToRange(pal->Source[k], pal->phase[k], static_cast<float>(pal->Sense[k]),
                                                     static_cast<float>(pal->RangeLo[k]),
                                                     static_cast<float>(pal->RangeHi[k])));
  return pal->Value[k];
}

// A parameter's current value from its source without storing it back.
int peeked(PaletteAnimator* pal, int p, int c) {
  int k = ParamIndex(p, c);
  if (!IsAnimatedSource(pal->Source[k])) return pal->Value[k];
  return static_cast<int>(MapLevelToRange(pal->Source[k], pal->phase[k], static_cast<float>(pal->Sense[k]),
                                          static_cast<float>(pal->RangeLo[k]), static_cast<float>(pal->RangeHi[k])));
}

bool palette_device(HDC dc) { return dc && (GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE) != 0; }

}  // namespace

PaletteAnimator* CreatePaletteAnimator(HDC dc) {
  crt_srand(GetTickCount());
  auto* pal = new PaletteAnimator;
  // AnimatePalette changes only entries flagged PC_RESERVED, so the flag must be set before
  // CreatePalette copies them.
  for (auto& e : pal->entries) e.peFlags = PC_RESERVED;
  pal->animate = true;
  pal->dc = dc;
  SetPaletteDefaults(pal);
  struct {
    WORD version, count;
    PALETTEENTRY e[kRampSize];
  } lp{};
  lp.version = 0x300;
  lp.count = kRampSize;
  std::memcpy(lp.e, pal->entries, sizeof lp.e);
  pal->hpal = CreatePalette(reinterpret_cast<const LOGPALETTE*>(&lp));
  if (dc && pal->hpal) {
    // The previous palette is kept so that ReleasePaletteAnimator can put it back.
    pal->replaced = SelectPalette(dc, pal->hpal, FALSE);
    RealizePalette(dc);
  }
  int dr = crt_rand() % 10, dg = crt_rand() % 10, db = crt_rand() % 10;
  FillRandomWalkPalette(pal->Custom, dr, dg, db);
  return pal;
}

void UsePaletteOn(PaletteAnimator* pal, HDC dc) {
  if (!pal || !dc || !pal->hpal) return;
  // The palette replaced here is not remembered; ReleasePaletteAnimator restores only the DC given
  // at creation.
  SelectPalette(dc, pal->hpal, FALSE);
  RealizePalette(dc);
}

int ReleasePaletteAnimator(PaletteAnimator* pal) {
  if (!pal) return 1;
  // Our palette has to leave the DC before it is deleted.
  if (pal->dc && pal->replaced) {
    SelectPalette(pal->dc, pal->replaced, FALSE);
    RealizePalette(pal->dc);
  }
  if (pal->hpal) DeleteObject(pal->hpal);
  delete pal;
  return 1;
}

void SetPaletteDefaults(PaletteAnimator* pal) {
  for (int p = 0; p < kParams; ++p) {
    const ParamInfo& in = kParamInfo[p];
    pal->min[p] = in.min;
    pal->max[p] = in.max;
    pal->animatable[p] = in.animatable;
    for (int c = 0; c < 3; ++c) {
      int k = ParamIndex(p, c);
      pal->Value[k] = in.def;
      pal->Source[k] = in.source;
      pal->RangeLo[k] = in.lo;
      pal->RangeHi[k] = in.hi;
      pal->Sense[k] = 7;
      pal->phase[k] = 0.5f;
    }
  }
  for (int c = 0; c < 3; ++c) {
    pal->fade[c] = pal->ramp[c] = pal->coarse[c] = pal->blackout[c] = false;
    pal->custom[c] = pal->morphing[c] = false;
    pal->event_counter[c] = 0;
    pal->event_interval[c] = 15000;
    pal->event_due[c] = 0;
    pal->event_limit[c] = kParamInfo[kEvent].def;
  }
}

void RandomizePaletteParameters(PaletteAnimator* pal, int c) {
  for (int p = 0; p < kParams; ++p) {
    int k = ParamIndex(p, c);
    if (pal->Source[k] != kRandom) continue;
    // Sorting the bounds lets a range entered the wrong way round work, and keeps the divisor at 1
    // or more. For 1 to 12, a draw of 30 gives 1 + 30 % 12 = 7.
    long long lo = std::min(pal->RangeLo[k], pal->RangeHi[k]), hi = std::max(pal->RangeLo[k], pal->RangeHi[k]);
    pal->Value[k] = static_cast<int>(lo + crt_rand() % (hi - lo + 1));
  }
}

void PrepareChannel(PaletteAnimator* pal, int c) {
  RandomizePaletteParameters(pal, c);
  for (int p = 0; p < kParams; ++p)
    if (IsAnimatedSource(pal->Source[ParamIndex(p, c)])) refreshed(pal, p, c);
  pal->event_interval[c] = static_cast<std::uint32_t>(std::max(0, pal->value(kSeconds, c))) * 1000u;
  pal->fade[c] = pal->ramp[c] = pal->blackout[c] = false;
  // A coin toss decides on roughening unless the smooth or coarse effect below overrides it.
  pal->coarse[c] = (crt_rand() & 1) != 0;
  switch (pal->Effect[c]) {
    case kEffectRamp: pal->ramp[c] = true; break;
    case kEffectFade: pal->fade[c] = true; break;
    case kEffectSmooth: pal->coarse[c] = false; break;
    case kEffectCoarse: pal->coarse[c] = true; break;
    case kEffectBlackout: pal->blackout[c] = true; break;
    case kEffectCustom: pal->custom[c] = true; break;
    default:
      // The random effect gives a ramp in about 1 of 6 cases, a fade in 1 of 6 of the others, and
      // a plain wave otherwise.
      pal->ramp[c] = crt_rand() % 6 == 1;
      if (!pal->ramp[c]) pal->fade[c] = crt_rand() % 6 == 1;
      break;
  }
  // "Never" keeps its stored value; the limit in use lives in its own field.
  int ev = pal->value(kEvent, c);
  pal->event_limit[c] = ev == kEventNever ? kEventNeverLimit : ev;
}

void RegenerateChannel(PaletteAnimator* pal, int c) {
  PrepareChannel(pal, c);
  // Needs the interval that PrepareChannel has just worked out from the duration.
  pal->event_due[c] = GetTickCount() + pal->event_interval[c];
  if (crt_rand() & 1)
    FillSineWave(pal->wave[c]);
  else
    FillTriangleWave(pal->wave[c]);
  if (pal->coarse[c]) RoughenWave(pal->wave[c]);
  pal->density[c] = pal->value(kDensity, c);
  pal->offset[c] = crt_rand() % kRampSize;
  pal->index[c] = 0;
  // Ascending order matters, since each call advances the channel's position.
  for (int i = 0; i < kRampSize; ++i) ComputeRampEntry(pal, c, i);
}

void RegenerateAllChannels(PaletteAnimator* pal) {
  for (int c = 0; c < 3; ++c) RegenerateChannel(pal, c);
}

void ComputeRampEntry(PaletteAnimator* pal, int c, int i) {
  if (pal->blackout[c]) {
    pal->current[c][i] = 0;
    return;
  }
  // Unsigned arithmetic lets the products below wrap without harm: 2048 divides the 32-bit range,
  // so the mask still gives the right table position.
  std::uint32_t index = static_cast<std::uint32_t>(pal->index[c]);
  int base;
  if (pal->custom[c]) {
    int k = pal->index[c] % kRampSize;
    // The remainder of a negative index is negative in C++, so it is moved back into the table.
    if (k < 0) k += kRampSize;
    base = pal->Custom[k][c];
  } else {
    // Density 6, index 10 and offset 100 give position 160. A higher density takes larger strides
    // through the wave, so the colour repeats sooner along the ramp.
    std::uint32_t pos = (static_cast<std::uint32_t>(pal->density[c]) * index + static_cast<std::uint32_t>(pal->offset[c])) & 2047u;
    int w = pal->wave[c][pos];
    // The sign is dropped and the peak of 16383 becomes 255.
    base = (w < 0 ? -w : w) >> 6;
  }
  long long entry = static_cast<long long>(base) * refreshed(pal, kIntensity, c) / 100;
  entry = clamp_byte(entry);
  // Refreshed after use, so a new density takes effect with the next entry.
  pal->density[c] = refreshed(pal, kDensity, c);
  if (pal->fade[c]) {
    int f = refreshed(pal, kFadeFactor, c);
    int s = SineTable[(index * static_cast<std::uint32_t>(f)) & 2047u];
    if (s < 0) s = -s;
    // The sine acts as a second, usually slower brightness wave: entry 200 at s = 8192 becomes
    // 100.
    entry = s > 0 ? entry * s / 16383 : 0;
  } else if (pal->ramp[c]) {
    int f = refreshed(pal, kRampDecay, c);
    int s = SineTable[(index * static_cast<std::uint32_t>(f)) & 2047u];
    // Light passes only while the sine is positive and falling. The brightness therefore jumps up
    // at the crest, decays to zero and stays dark until the next crest.
    entry = (pal->prev_sine[c] > s && s > 0) ? entry * s / 16383 : 0;
    pal->prev_sine[c] = s;
  }
  pal->current[c][i] = static_cast<std::uint8_t>(clamp_byte(entry));
  pal->index[c] = static_cast<int>(index + 1u);
}

void ScheduleChannelEvents(PaletteAnimator* pal) {
  // One shared due time makes all three channels regenerate in the same step, half a second from
  // now.
  DWORD due = GetTickCount() + 500;
  for (int c = 0; c < 3; ++c) pal->event_due[c] = due;
}

void StepPalette(PaletteAnimator* pal) {
  DWORD now = GetTickCount();
  for (int c = 0; c < 3; ++c) {
    // A channel in the middle of a morph is left alone even when due. The signed difference keeps
    // the comparison right when the tick counter wraps.
    if (pal->morphing[c] || static_cast<std::int32_t>(now - pal->event_due[c]) <= 0) continue;
    // RegenerateChannel overwrites current, so the old ramp is saved first and the new one copied
    // to target afterwards; the blend below then writes current again.
    std::memcpy(pal->before[c], pal->current[c], kRampSize);
    RegenerateChannel(pal, c);
    std::memcpy(pal->target[c], pal->current[c], kRampSize);
    pal->morphing[c] = true;
    pal->alpha[c] = 0;
    // A morph always advances, so a stored rate of 0 or less cannot stall the channel.
    pal->morph_step[c] = std::max(1, peeked(pal, kMorphRate, c));
    pal->animate_counter = 0;
    pal->animate = true;
  }
  // The ramps always move on; what `animate` saves is the palette write, which only a
  // palette device needs at every step (the 237 steps after a regeneration are written
  // everywhere). A morph that stopped with the writes would freeze its channel.
  bool write = pal->animate;
  if (write) {
    if (pal->animate_counter > 236)
      pal->animate = palette_device(pal->dc);
    else
      ++pal->animate_counter;
  }
  for (int c = 0; c < 3; ++c) {
    std::uint8_t* cur = pal->current[c];
    if (pal->morphing[c]) {
      int a = pal->alpha[c];
      for (int i = 0; i < kRampSize; ++i) cur[i] = static_cast<std::uint8_t>((pal->before[c][i] * (255 - a) + pal->target[c][i] * a) / 256);
      // With a rate of 9, alpha runs 0, 9 ... 252 and passes 255 after 29 steps. The channel then
      // returns to shifting.
      pal->alpha[c] += pal->morph_step[c];
      if (pal->alpha[c] > 255) pal->morphing[c] = false;
      continue;
    }
    // The shift sets the memmove length and the number of entries to compute, so it is bounded
    // here whatever the source delivers.
    int d = std::clamp(refreshed(pal, kDirection, c), -kMaxShift, kMaxShift);
    if (d > 0) {
      // A shift of 3 moves entry 3 to entry 0 and computes the top three anew.
      std::memmove(cur, cur + d, static_cast<std::size_t>(kRampSize - d));
      for (int i = kRampSize - d; i < kRampSize; ++i) ComputeRampEntry(pal, c, i);
    } else if (d < 0) {
      std::memmove(cur - d, cur, static_cast<std::size_t>(kRampSize + d));
      // The lower entries are filled downwards, so the newest ends up at entry 0 and the wave runs
      // on without a break.
      for (int i = -d - 1; i >= 0; --i) ComputeRampEntry(pal, c, i);
    }
  }
  if (write) WritePalette(pal);
}

void WritePalette(PaletteAnimator* pal) {
  int scale[3];
  // Brightness is applied to the output only; current stays unscaled, so repeated writes do not
  // darken it further.
  for (int c = 0; c < 3; ++c) scale[c] = peeked(pal, kScale, c);
  for (int i = 0; i < kRampSize; ++i) {
    pal->entries[i].peRed = static_cast<BYTE>(clamp_byte(pal->current[0][i] * scale[0] / 100));
    pal->entries[i].peGreen = static_cast<BYTE>(clamp_byte(pal->current[1][i] * scale[1] / 100));
    pal->entries[i].peBlue = static_cast<BYTE>(clamp_byte(pal->current[2][i] * scale[2] / 100));
    pal->entries[i].peFlags = PC_RESERVED;
  }
  if (pal->hpal) AnimatePalette(pal->hpal, 0, kRampSize, pal->entries);
}

void PaletteTick(PaletteAnimator* pal) {
  for (int c = 0; c < 3; ++c) {
    int old = pal->event_counter[c]++;
    // The old count is compared, so a limit of 10 lets eleven calls pass and acts on the twelfth.
    if (old <= pal->event_limit[c]) continue;
    pal->event_counter[c] = 0;
    if ((crt_rand() & 1) == 0)
      pal->value(kDirection, c) = -pal->value(kDirection, c);
    else
      pal->index[c] = crt_rand() % kWaveSize;
  }
}

void FillRandomWalkPalette(std::uint8_t (*custom)[4], int dr, int dg, int db) {
  int v[3] = {crt_rand() % 256, crt_rand() % 256, crt_rand() % 256};
  int step[3] = {dr, dg, db};
  for (int i = 0; i < kRampSize; ++i) {
    for (int c = 0; c < 3; ++c) {
      int n = v[c] + step[c];
      // A step that would leave 0 to 255 is not taken but reversed: 250 with step 9 stays at 250
      // for one entry, then goes to 241. A step of 0 keeps the channel constant.
      if (n >= 0 && n <= 255)
        v[c] = n;
      else
        step[c] = -step[c];
      custom[i][c] = static_cast<std::uint8_t>(v[c]);
    }
    custom[i][3] = 1;
  }
}

void FillSineWave(std::int32_t* table) { std::memcpy(table, SineTable, sizeof(std::int32_t) * kWaveSize); }

namespace {
void triangle(std::int32_t* table, float step) {
  float x = 0.0f;
  for (int i = 0; i < kWaveSize; ++i) {
    table[i] = static_cast<std::int32_t>(x);
    x += step;
    // Clamping at the peak before turning keeps every value within 16383 either way, as the shift
    // to a byte expects.
    if (x > 16383.0f) {
      x = 16383.0f;
      step = -step;
    } else if (x < -16383.0f) {
      x = -16383.0f;
      step = -step;
    }
  }
}
}  // namespace

// This step climbs to the peak in about 512 entries, so the 2048 entries hold one full cycle and
// the end meets the start.
void FillTriangleWave(std::int32_t* table) { triangle(table, 31.998047f); }

void SmoothWave(std::int32_t* t) {
  // Works in place, so the left neighbour is already smoothed. The first and last entries are
  // never changed, which keeps both neighbours inside the table.
  for (int j = 1; j <= 2046; ++j) t[j] = (t[j - 1] + t[j] + t[j + 1]) / 3;
}

void FillNoisyTriangleWave(std::int32_t* table) {
  // The discarded draw still advances the generator, so removing it would change the numbers that
  // follow.
  crt_rand();
  float step = static_cast<float>(crt_rand()) / 32767.0f * 60.0f + 35.0f;
  triangle(table, step);
  for (int i = 0; i < kWaveSize; ++i) {
    int r = crt_rand() % 19659;
    // Noise pulls towards zero and may cross it, since it can exceed the peak.
    table[i] += table[i] > 0 ? -r : r;
  }
  for (int k = 0; k < 30; ++k) SmoothWave(table);
}

void RoughenWave(std::int32_t* table) {
  int spikes = 32 + crt_rand() % 85;
  int passes = 48 + crt_rand() % 48;
  for (int s = 0; s < spikes; ++s) {
    // The centre lies between 32 and 2015, so the three entries written below stay inside the
    // table.
    int q = 32 + crt_rand() % 1984;
    int sign = (crt_rand() & 1) ? -1 : 1;
    int v = sign * (crt_rand() % 16383);
    table[q - 1] = table[q] = table[q + 1] = v;
  }
  // Between 48 and 95 passes spread each flat spike of three entries into a rounded bump.
  for (int k = 0; k < passes; ++k) SmoothWave(table);
}

}  // namespace quarnix
