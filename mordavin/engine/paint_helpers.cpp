// The least of the area painting helpers that the base design, the blank design and
// the 3-D painters need: unit points into pixels of every area of the current group.
#include <vector>

#include "engine/arith.h"
#include "engine/mapping.h"
#include "engine/saver.h"
#include "ftcolor.h"
#include "ftdc.h"

POINT Saver::area_point(const Area& a, float x, float y) const {
  const float fx = x * frame.half_width + frame.centre_x;
  const float fy = y * frame.half_height + frame.centre_y;
  const float px = a.flip_x ? a.centre_x - fx * a.half_width : a.centre_x + fx * a.half_width;
  const float py = a.flip_y ? a.centre_y - fy * a.half_height : a.centre_y + fy * a.half_height;
  return POINT{trunc_i32(px), trunc_i32(py)};
}

void Saver::fill_areas(DWORD rop) {
  if (!dc || !dc->handle) return;
  SaverHost& w = host();
  ListIter<Area*> it(areas);
  for (Area** pa = it.first(); pa; pa = it.next()) {
    if (!w.no_msg()) return;
    const Area& a = **pa;
    if (a.group != group) continue;
    const POINT p0 = area_point(a, -1, -1), p1 = area_point(a, 1, 1);
    const int l = std::min(p0.x, p1.x), t = std::min(p0.y, p1.y);
    dc->pat_blt(l, t, std::abs(p1.x - p0.x), std::abs(p1.y - p0.y), rop);
  }
}

void Saver::fill_polygon(const Array<float>& xs, const Array<float>& ys, const ft_Brush& b, int offset) {
  if (!dc || !dc->handle) return;
  SaverHost& w = host();
  const std::uint32_t n = std::min(xs.count, ys.count);
  std::vector<POINT> pts(n);
  ListIter<Area*> it(areas);
  for (Area** pa = it.first(); pa; pa = it.next()) {
    if (!w.no_msg()) return;
    const Area& a = **pa;
    if (a.group != group) continue;
    for (std::uint32_t i = 0; i < n; ++i) {
      pts[i] = area_point(a, xs.data[i], ys.data[i]);
      pts[i].x += offset;
      pts[i].y += offset;
    }
    dc->fill_polygon(pts.data(), static_cast<int>(n), b);
  }
}

void Saver::draw_edge(float x0, float y0, float z0, float x1, float y1, float z1) {
  if (!dc || !dc->handle) return;
  normalise2(x0, y0, z0);
  normalise2(x1, y1, z1);
  SaverHost& w = host();
  ListIter<Area*> it(areas);
  for (Area** pa = it.first(); pa; pa = it.next()) {
    if (!w.no_msg()) return;
    const Area& a = **pa;
    if (a.group != group) continue;
    const POINT p = area_point(a, x0, y0), q = area_point(a, x1, y1);
    MoveToEx(dc->handle, p.x, p.y, nullptr);
    LineTo(dc->handle, q.x, q.y);
  }
}
