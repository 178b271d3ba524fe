// The Pattern module: paints the screen from the edges inwards, one-pixel rings at a
// time, with palette indices from one of 21 generators over sums of waves along x and
// y, optionally distorted by turbulence, folded into mirrored segments and repeated in
// mirrored tiles. The finished picture is held, then a new pattern is painted over it.
#pragma once
#include <cstdint>
#include <memory>

#include "controls.h"

namespace quarnix {

inline constexpr int kPatternPeriods = 31;
inline constexpr std::size_t kStripHeaderBytes = 0x428;

struct PatternState {
  int width = 0, height = 0, lastX = 0, lastY = 0;
  std::unique_ptr<std::int32_t[]> colSums, rowSums, waveTable;
  std::unique_ptr<std::uint8_t[]> lineBuffer, stripHeader;
  std::size_t lineBytes = 0;
  bool allocated = false;

  int waves = 1, patternType = 0;
  std::uint32_t holdMs = 0;
  bool turbulenceOn = false;
  int turbulenceType = 0;
  float turbulenceScale = 1.0f;
  int density = 50, waveType = 1, folding = 0;
  int tilesX = 1, tilesY = 1, tileType = 0;
  float freqX[kPatternPeriods] = {}, freqY[kPatternPeriods] = {};
  float texX = 1.0f, texY = 1.0f;
  int bandSize = 2049, texDivisor = 1, shift = 6;
  RECT ring = {};
  std::uint32_t nextDraw = 0;
};
extern PatternState g_pattern;

// The palette index 0..235 of generator `patternType` at (x, y) of the full picture.
std::uint8_t PatternPixel(const PatternState& s, int x, int y);
// Displaces a point by the turbulence rule `turbulenceType`.
void PatternTurbulence(const PatternState& s, int& x, int& y);
// A folded line of w pixels from fw generated values: runs forward, then mirrored.
void FoldLine(const std::uint8_t* values, int fw, int w, std::uint8_t* out);
// The per-row and per-column wave sums for the offsets into the wave table.
void ComputePatternSums(PatternState& s, int offX, int offY);

std::int32_t PatternAllocate(EffectModule* m);
std::int32_t PatternStart(EffectModule* m);
std::int32_t PatternStep(EffectModule* m);
std::int32_t PatternRelease(EffectModule* m);

}  // namespace quarnix
