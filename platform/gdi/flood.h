// Flood fill (FloodFill / ExtFloodFill) over a small pixel-access interface, so the
// caller applies its own brush and raster operation to the spans found. The fill is
// iterative (an explicit span stack, never recursion) and finds the whole area
// before it writes anything, so what the caller paints cannot feed back into the
// search: a full-screen flood is as safe as a small one.
#pragma once
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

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

// The same search with its tests inlined: the area stays inside `area` (right and
// bottom excluded, within the device), fillable(x, y) tells whether a pixel of it
// qualifies, and paint(y, x0, x1) receives the disjoint spans found, once the whole
// area is known. False when (x, y) is outside `area` or does not qualify.
template <class Fillable, class Paint>
bool flood_area(const RECT& area, int x, int y, Fillable&& fillable, Paint&& paint) {
  const int ax = area.left, ay = area.top;
  const int w = area.right - area.left, h = area.bottom - area.top;
  if (w <= 0 || h <= 0 || x < area.left || y < area.top || x >= area.right || y >= area.bottom)
    return false;
  if (!fillable(x, y)) return false;
  // One bit per pixel of the area: taken into a span already.
  const std::size_t stride = (static_cast<std::size_t>(w) + 63) / 64;
  std::vector<std::uint64_t> seen(stride * static_cast<std::size_t>(h), 0);
  auto seen_row = [&](int py) { return seen.data() + static_cast<std::size_t>(py - ay) * stride; };
  auto is_seen = [](const std::uint64_t* row, int i) { return (row[i >> 6] >> (i & 63)) & 1u; };
  auto mark = [](std::uint64_t* row, int i0, int i1) {  // bits i0 .. i1-1
    while (i0 < i1) {
      const int word = i0 >> 6, lo = i0 & 63;
      const int hi = (i1 - (word << 6)) < 64 ? (i1 - (word << 6)) : 64;
      const std::uint64_t bits = (hi == 64 ? ~std::uint64_t{0} : ((std::uint64_t{1} << hi) - 1)) &
                                 ~((std::uint64_t{1} << lo) - 1);
      row[word] |= bits;
      i0 = (word + 1) << 6;
    }
  };
  struct Span { int y, x0, x1; };
  std::vector<Span> found;
  std::vector<std::pair<int, int>> stack{{x, y}};
  while (!stack.empty()) {
    const auto [sx, sy] = stack.back();
    stack.pop_back();
    std::uint64_t* srow = seen_row(sy);
    if (is_seen(srow, sx - ax) || !fillable(sx, sy)) continue;
    int l = sx, r = sx + 1;
    while (l > area.left && !is_seen(srow, l - 1 - ax) && fillable(l - 1, sy)) --l;
    while (r < area.right && !is_seen(srow, r - ax) && fillable(r, sy)) ++r;
    mark(srow, l - ax, r - ax);
    found.push_back({sy, l, r});
    // One seed per run of candidates in the rows above and below.
    for (const int ny : {sy - 1, sy + 1}) {
      if (ny < area.top || ny >= area.bottom) continue;
      const std::uint64_t* nrow = seen_row(ny);
      bool in_run = false;
      for (int px = l; px < r; ++px) {
        const bool ok = !is_seen(nrow, px - ax) && fillable(px, ny);
        if (ok && !in_run) stack.emplace_back(px, ny);
        in_run = ok;
      }
    }
  }
  for (const Span& s : found) paint(s.y, s.x0, s.x1);
  return true;
}

}  // namespace plat::gdi
