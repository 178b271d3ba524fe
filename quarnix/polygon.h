// The Polygon module: the corners of one polygon bounce around the drawing area and the
// polygon is drawn filled on every step, in a colour that walks up and down the
// palette, with rotational symmetry about the centre and in a grid of tiles.
#pragma once
#include <cstdint>

#include "controls.h"

namespace quarnix {

struct PolygonState {
  int V = 3;
  int x[20] = {}, y[20] = {}, dx[20] = {}, dy[20] = {};
  int symmetry = 1;
  float angleStep = 6.2832f;
  int speed = 4;
  bool outline = false;
  int tilesX = 1, tilesY = 1, tileType = 0;
  int tileW = 1, tileH = 1, halfW = 0, halfH = 0;
  int colour = 1, colourStep = 1;
  std::uint32_t renewAt = 0;
};
extern PolygonState g_polygon;

void InitPolygon(EffectModule* m);
std::int32_t PolygonStep(EffectModule* m);
void DrawTiledPolygon(EffectModule* m, const POINT* points);
// Moves every vertex by speed in its direction; a vertex that would leave
// 0..width (0..height) turns back and stays this step.
void BounceVertices(PolygonState& s, int width, int height);
// The next colour and its step: 1, 2, ... 235, 234, ... 0, 1 ...
void NextPolygonColour(PolygonState& s);

}  // namespace quarnix
