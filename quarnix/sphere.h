// The Sphere module: crops of ten pre-drawn discs of concentric rings are scattered in
// a kaleidoscope around the centre of every tile, each sector the mirror image of its
// neighbour; the animated palette makes the rings pulse. DrawSphereBlob, the disc
// drawing, is shared with the Effect module.
#pragma once
#include <cstdint>

#include "controls.h"

namespace quarnix {

inline constexpr int kSphereDiscs = 10;

struct SphereState {
  HDC memDC = nullptr;
  HPALETTE memPalette = nullptr;
  HGDIOBJ memOriginal = nullptr;  // the bitmap memDC had when it was made
  HBITMAP discs[kSphereDiscs] = {};
  int size = 100, symmetry = 8;
  float angleStep = 0.7854f;
  int type = 0;
  std::uint32_t endTime = 0;
  int tilesX = 1, tilesY = 1, tileType = 0;
  int kColour = 0;
  float halfDiag = 0;
  int halfW = 0, halfH = 0;
  bool wedge = false, mirror = false, randomSize = false, tileClip = false;
};
extern SphereState g_sphere;

void InstallSphereOps(EffectModule* m);

// Rings of consecutive palette indices from the edge (colour) to the centre; the
// style comes from bits 3 and 4 of type (circles, squares, vertical or horizontal
// bars). Leaves the stock null pen and white brush selected.
void DrawSphereBlob(HDC dc, int cx, int cy, int colour, int diameter, int type);
// The diameter of one sphere: a random one below size, or the size shared out over
// the tiles; then kept to 10..size.
int SphereDiameter(int size, bool randomSize, int tilesX, int tilesY);
// Which disc a sphere at distance dist (of scale) is taken from.
int SphereDiscIndex(float dist, float scale, int kColour);

}  // namespace quarnix
