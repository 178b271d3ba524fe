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

// An 8-bit bottom-up DIB section of 256 colours: grey levels, or the colour table of
// the DIB section selected into dc. The header (LocalAlloc, 40 bytes and 256 entries)
// comes back through info and belongs to the caller; null on failure.
HBITMAP CreateDib8(HDC dc, bool grey, int width, int height, BITMAPINFO** info, void** bits);

// What the grey conversion needs of a DIB section.
struct DibSectionInfo {
  int width = 0, height = 0, bpp = 0;
  DWORD compression = BI_RGB;
  DWORD masks[3] = {};  // red, green, blue bitfields when compression is BI_BITFIELDS
  void* bits = nullptr;  // bottom-up rows, each padded to 4 bytes
};
// Fills an 8-bit target of the source's size with the grey level of every pixel of a
// 16, 24 or 32-bit source; another depth leaves the target as it is.
void ConvertToGrey8(const DibSectionInfo& source, const DibSectionInfo& target);

}  // namespace quarnix
