// The Effect module: draws nothing of its own; every Display Interval it applies one
// of 26 screen operations to what is on the screen: inverted nested rectangles or
// rings, mirrored tiles, stripes, or spheres coloured from the pixels underneath.
#pragma once
#include <cstdint>

#include "controls.h"

namespace quarnix {

struct EffectState {
  int lastX = 0, lastY = 0, halfWidth = 0, halfHeight = 0;
  int effectType = 0, xStrength = 2, yStrength = 2;
  std::uint32_t intervalMs = 0;
  std::uint32_t nextDisplay = 0;
};
extern EffectState g_effect;

void InstallEffectOps(EffectModule* m);

// The operations, on the module's DC; W and H are the module's width and height.
void InvertNest(HDC dc, int x, int y, int w, int h, int sx, int sy);
void InvertRings(HDC dc, int x, int y, int w, int h, int sx, int sy);
void MirrorTiles(HDC dc, int W, int H, int w, int h, int depth, bool jitter);
void InvertStripes(HDC dc, int W, int H, int dx, int dy);
// One operation of the given type with the current strengths (draws dx and dy first).
void ApplyScreenEffect(EffectModule* m, int type);

}  // namespace quarnix
