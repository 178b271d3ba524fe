// The sphere disc shared by the Sphere and Effect modules: rings (or squares, or
// moving bars) of consecutive palette indices from the edge to the centre.
#pragma once
#include "winapi.h"

namespace quarnix {

// Type AND 31: below 8 circles, 8..15 squares, 16..23 vertical bars, 24.. horizontal
// bars. Leaves the null pen and the stock white brush selected.
void DrawSphereBlob(HDC dc, int cx, int cy, int colour, int diameter, int type);

}  // namespace quarnix
