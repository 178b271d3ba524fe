// The Vortex module: a ring of points starts on the circle through the screen corners
// and swirls and shrinks towards the centre; every step the band between its previous
// and current position is filled with palette-coloured quadrilaterals. When the ring
// has collapsed the picture is held, then a new vortex begins over it.
#pragma once
#include <cstdint>

#include "controls.h"

namespace quarnix {

inline constexpr int kVortexPoints = 200;

struct RingPoint {
  std::int32_t x = 0, y = 0, prevX = 0, prevY = 0;
  std::int32_t colour = 0;
  float angle = 0.0f;
};

struct VortexState {
  RingPoint points[kVortexPoints];
  int N = 2;
  float spinDivisor = 1.0f, spinAmplitude = 0.0f;
  std::uint32_t holdMs = 0;
  int ringType = 0;
  float collapse = 1.0f, fluxFrequency = 0.0f, fluxAmplitude = 0.0f;
  int tilesX = 1, tilesY = 1, tileType = 0;
  int centreX = 0, centreY = 0;
  float radius = 0.0f;
  std::int32_t colourShift = 1;
  bool ringVisible = false;
  std::uint32_t holdUntil = 0;
};
extern VortexState g_vortex;

void InstallVortexOps(EffectModule* m);

// The palette offset of ring point i of n for a ring type 0..5.
std::int32_t VortexPointColour(int i, int n, int ringType);
// Moves every point to its new place on the shrinking ring and turns the ring.
void VortexRingUpdate(VortexState& s);
// Fills the band between the previous and the current ring in every admitted tile.
void VortexDrawRing(EffectModule* m, VortexState& s);
void StartVortex(EffectModule* m);
std::int32_t VortexStep(EffectModule* m);

}  // namespace quarnix
