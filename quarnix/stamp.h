// The shape stamp: a small polygon "brush" stamped along the paths of moving objects
// (a dot or wide line below two sides; nested styles draw smaller copies at the
// corners instead of the polygon itself).
#pragma once
#include <cstdint>

#include "winapi.h"

namespace quarnix {

struct ShapeStamp {
  float size = 1.0f;
  float nestScale = 0.5f;
  float angle = 0.0f;
  float angleStep = 0.0f;
  std::int32_t spacing = 0;
  std::int32_t counter = 0;
  HDC dc = nullptr;
  std::uint8_t sides = 0;
  std::uint8_t style = 0;
};

void InitShapeStamp(HDC dc, int sides, int style, int spacing, int size, float angleStep, ShapeStamp* stamp);
void SelectStampColours(ShapeStamp* stamp, COLORREF colour);
void ReleaseStampObjects(ShapeStamp* stamp);
void DrawStamp(int x, int y, const ShapeStamp* stamp);
void DrawStampLine(int x1, int y1, int x2, int y2, ShapeStamp* stamp);

}  // namespace quarnix
