/*
 * Paints diameter / 2 overlapping filled shapes, one palette index each, so that a later shape
 * leaves only a strip of the earlier one showing.
 */
#include "sphere_blob.h"

namespace quarnix {

void DrawSphereBlob(HDC dc, int cx, int cy, int colour, int diameter, int type) {
  DeleteObject(SelectObject(dc, GetStockObject(NULL_PEN)));
  const int r = diameter / 2;
  const int shape = type & 31;
  for (int t = 0; t < r; ++t) {
    const int k = r - 1 - t;
    // The unsigned remainder keeps the index in 0..235 even for a negative colour; 235 is followed
    // by 0.
    HBRUSH brush = CreateSolidBrush(PALETTEINDEX(static_cast<WORD>(static_cast<unsigned>(colour) % 236u)));
    SelectObject(dc, brush);
    colour += 1;
    if (shape < 8)
      Ellipse(dc, cx - k, cy - k, cx + k, cy + k);
    else if (shape < 16)
      Rectangle(dc, cx - k, cy - k, cx + k, cy + k);
    else if (shape < 24)
      Rectangle(dc, cx - r + 3 * t, cy - r, cx - r + 3 * t + 4, cy + r);
    else
      Rectangle(dc, cx - r, cy - r + 3 * t, cx + r, cy - r + 3 * t + 4);
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(brush);
  }
}

}  // namespace quarnix
