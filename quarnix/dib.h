// Drawing and 8-bit pixel helpers shared by the tiled modules: which tiles are drawn,
// point rotation, mirrored ring copies, a 3x3 blur and the mirror transforms.
#pragma once
#include <cstdint>

#include "winapi.h"

namespace quarnix {

bool TileAdmitted(int column, int row, int tileType);
void RotatePoint(POINT& p, float angle);
void CopyRingToTiles(HDC dc, int tilesX, int tilesY, int tileW, int tileH, int tileType, int ringW, int ringH,
                     int left, int top, int right, int bottom, int left0, int top0, int right0, int bottom0);
// The row stride of an 8-bit DIB row of `width` pixels.
inline int DibStride8(int width) { return (width + 3) & ~3; }
void BoxBlur(std::uint8_t* bits, int S, int width, int height);
void TransformPixels(std::uint8_t* bits, int lastX, int lastY, int mode);
// Bytes of the colour table after a DIB header (core or information header).
std::uint16_t ColourTableSize(const void* header);

}  // namespace quarnix
