#include "gdi/flood.h"

#include <cstddef>
#include <vector>

namespace plat::gdi {

bool flood_fill(FloodTarget& t, int x, int y, std::uint32_t color, UINT mode) {
  if (mode != kFloodBorder && mode != kFloodSurface) return false;
  const int w = t.width(), h = t.height();
  if (w <= 0 || h <= 0 || x < 0 || y < 0 || x >= w || y >= h) return false;
  auto fillable = [&](int px, int py) {
    if (!t.in_clip(px, py)) return false;
    const std::uint32_t v = t.pixel(px, py);
    return mode == kFloodBorder ? v != color : v == color;
  };
  if (!fillable(x, y)) return false;

  // One bit per device pixel: taken into a span already.
  const std::size_t stride = (static_cast<std::size_t>(w) + 63) / 64;
  std::vector<std::uint64_t> seen(stride * static_cast<std::size_t>(h), 0);
  auto is_seen = [&](int px, int py) {
    return (seen[static_cast<std::size_t>(py) * stride + static_cast<std::size_t>(px) / 64] >>
            (px % 64)) & 1u;
  };
  auto mark = [&](int py, int x0, int x1) {
    std::uint64_t* row = &seen[static_cast<std::size_t>(py) * stride];
    for (int px = x0; px < x1; ++px) row[px / 64] |= std::uint64_t{1} << (px % 64);
  };

  struct Span { int y, x0, x1; };
  std::vector<Span> found;
  std::vector<std::pair<int, int>> stack{{x, y}};
  while (!stack.empty()) {
    const auto [sx, sy] = stack.back();
    stack.pop_back();
    if (is_seen(sx, sy) || !fillable(sx, sy)) continue;
    int l = sx, r = sx + 1;
    while (l > 0 && !is_seen(l - 1, sy) && fillable(l - 1, sy)) --l;
    while (r < w && !is_seen(r, sy) && fillable(r, sy)) ++r;
    mark(sy, l, r);
    found.push_back({sy, l, r});
    // One seed per run of candidates in the rows above and below.
    for (int ny : {sy - 1, sy + 1}) {
      if (ny < 0 || ny >= h) continue;
      bool in_run = false;
      for (int px = l; px < r; ++px) {
        const bool ok = !is_seen(px, ny) && fillable(px, ny);
        if (ok && !in_run) stack.emplace_back(px, ny);
        in_run = ok;
      }
    }
  }
  for (const Span& s : found) t.fill_span(s.y, s.x0, s.x1);
  return true;
}

}  // namespace plat::gdi
