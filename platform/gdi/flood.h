// Flood fill (FloodFill / ExtFloodFill) over a small pixel-access interface, so the
// caller applies its own brush and raster operation to the spans found. The fill is
// iterative (an explicit span stack, never recursion) and finds the whole area
// before it writes anything, so what the caller paints cannot feed back into the
// search: a full-screen flood is as safe as a small one.
#pragma once
#include <cstdint>

#include "win_types.h"

namespace plat::gdi {

// ExtFloodFill modes.
inline constexpr UINT kFloodBorder = 0;   // FLOODFILLBORDER: fill up to `color`
inline constexpr UINT kFloodSurface = 1;  // FLOODFILLSURFACE: fill where `color` is

// The device the fill runs on. Pixel values are compared exactly, in the surface's own
// representation (a palette index, or 0x00RRGGBB), so the caller maps the fill colour
// the same way a pixel written with it would be mapped.
class FloodTarget {
 public:
  virtual ~FloodTarget() = default;
  // Device size; pixels are 0 .. width-1 x 0 .. height-1.
  virtual int width() const = 0;
  virtual int height() const = 0;
  virtual std::uint32_t pixel(int x, int y) const = 0;
  // Whether (x, y) may be filled (the DC's clip); everything by default.
  virtual bool in_clip(int x, int y) const {
    (void)x;
    (void)y;
    return true;
  }
  // Paints x0 .. x1-1 of row y. Called only after the whole area is known, once
  // per span, with disjoint spans.
  virtual void fill_span(int y, int x0, int x1) = 0;
};

// Fills the 4-connected area around (x, y). kFloodBorder: the area of pixels not
// equal to `color`; kFloodSurface: the area of pixels equal to `color`. Returns false
// (and paints nothing) when (x, y) is outside the device or the clip, when the start
// pixel does not qualify (border mode: it is the border colour; surface mode: it is
// not the surface colour), or for an unknown mode.
bool flood_fill(FloodTarget& target, int x, int y, std::uint32_t color, UINT mode);

}  // namespace plat::gdi
