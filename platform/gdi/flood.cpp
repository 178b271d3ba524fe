/*
 * Runs flood_area over a FloodTarget's whole device, folding clip and mode into one pixel test.
 */
#include "gdi/flood.h"

namespace plat::gdi {

bool flood_fill(FloodTarget& t, int x, int y, std::uint32_t color, UINT mode) {
  // Without this check, an unknown mode would behave as kFloodSurface in the lambda below.
  if (mode != kFloodBorder && mode != kFloodSurface) return false;
  const RECT device{0, 0, t.width(), t.height()};
  auto fillable = [&](int px, int py) {
    if (!t.in_clip(px, py)) return false;
    const std::uint32_t v = t.pixel(px, py);
    return mode == kFloodBorder ? v != color : v == color;
  };
  return flood_area(device, x, y, fillable, [&](int sy, int x0, int x1) { t.fill_span(sy, x0, x1); });
}

}  // namespace plat::gdi
