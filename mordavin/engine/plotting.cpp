// Plotting points in the design's colour mode, rotated copies, Bezier curves laid out
// by recursive halving, lines between 3-D points, and the scan row of every area.
#include <cmath>
#include <vector>

#include "engine/geom3d.h"
#include "engine/mapping.h"
#include "engine/paint_util.h"

void Saver::plot(float x, float y, float z) {
  ft_Color c = pen_colour;
  if (colour_mode == 0) {
    // Picks a palette neighbour: with pen_index 40 and palette_offset 5, u() of 0.1, 0.5 and 0.9
    // gives index 35, 40 and 45.
    if (palette_offset != 0) c = paint::pal_colour(pen_index + (trunc_i32(u() * 3) - 1) * palette_offset);
  } else if (colour_mode == 1 || colour_mode == 2) {
    // prev_x and prev_y are compared in normalised coordinates, so copies are normalised here and
    // paint_element still gets the untouched point.
    float xn = x, yn = y;
    normalise2(xn, yn, z);
    if (colour_mode == 1) {
      const double dx = xn - prev_x, dy = yn - prev_y;
      // The factor 1/sqrt(2) puts a step of (1, 1) at the ramp's end; longer steps stay there.
      c = paint::ramp_colour(*this, std::min(std::sqrt(dx * dx + dy * dy) * 0.7071067811865475, 1.0));
    } else {
      c = paint::line_colour(*this, prev_x, prev_y, xn, yn, c);
    }
  }
  paint_element(dt, mfbw, mfbh, x, y, z, c);
}

void Saver::plot_n(int n, float x, float y, float z) {
  // Mapped once, so all copies turn the same point. With n = 4, (0.5, 0) also lands on (0, 0.5),
  // (-0.5, 0) and (0, -0.5); a copy reaching 1 on either axis is dropped.
  if (host().mirror_mode != 2) map_point(x, y);
  for (int i = 0; i < n; ++i) {
    const double a = i * 6.283185307179586 / n;
    const auto xr = static_cast<float>(x * std::cos(a) - y * std::sin(a));
    const auto yr = static_cast<float>(x * std::sin(a) + y * std::cos(a));
    if (std::fabs(xr) < 1 && std::fabs(yr) < 1) plot(xr, yr, z);
  }
}

void Saver::bezier_line(float xa, float ya, float xb, float yb, ft_Color colour) {
  const int n = std::clamp(bz, 1, 16);
  bezier_split(xa, ya, vector_a.data, vector_b.data, n, xb, yb, colour);
}

// Paints the curve's middle first, then the half towards a, then the half towards b, so elements
// do not appear in order along the curve. The check at the start of each call lets a waiting
// message unwind the whole recursion.
void Saver::bezier_split(float ax, float ay, const float* X, const float* Y, int n, float bx, float by,
                         ft_Color colour, int depth) {
  if (paint::msg_waits() || time_up()) return;
  // Row 0 holds the midpoints of the control polygon, row i the midpoints of row i - 1.
  const int m = n + 1;
  std::vector<float> MX(static_cast<std::size_t>(m * m)), MY(static_cast<std::size_t>(m * m));
  auto at = [m](std::vector<float>& v, int i, int j) -> float& { return v[static_cast<std::size_t>(i * m + j)]; };
  auto px = [&](int j) { return j == 0 ? ax : j == n + 1 ? bx : X[j - 1]; };
  auto py = [&](int j) { return j == 0 ? ay : j == n + 1 ? by : Y[j - 1]; };
  for (int j = 0; j <= n; ++j) {
    at(MX, 0, j) = (px(j) + px(j + 1)) * 0.5f;
    at(MY, 0, j) = (py(j) + py(j + 1)) * 0.5f;
  }
  for (int i = 1; i <= n; ++i)
    for (int j = i; j <= n; ++j) {
      at(MX, i, j) = (at(MX, i - 1, j - 1) + at(MX, i - 1, j)) * 0.5f;
      at(MY, i, j) = (at(MY, i - 1, j - 1) + at(MY, i - 1, j)) * 0.5f;
    }
  // With ends (-1, 0) and (1, 0) and one control point (0, 1), row 0 is (-0.5, 0.5), (0.5, 0.5)
  // and this entry is (0, 0.5).
  const float cx = at(MX, n, n), cy = at(MY, n, n);
  paint_element(bzdt, size2_w, size2_h, cx, cy, -1, colour);
  // Deeper halves would be far below a pixel; the bound keeps a zero element size finite.
  if (depth >= kBezierDepth) return;
  // The element size in unit coordinates; a half is split only if its end lies further than this
  // from the middle on some axis.
  const float ex = size2_w * units_per_pixel_x, ey = size2_h * units_per_pixel_y;
  std::vector<float> HX(static_cast<std::size_t>(n)), HY(static_cast<std::size_t>(n));
  if (std::fabs(ax - cx) > ex || std::fabs(ay - cy) > ey) {
    // The diagonal holds the control points of the half from a to the middle.
    for (int k = 0; k < n; ++k) HX[k] = at(MX, k, k), HY[k] = at(MY, k, k);
    bezier_split(ax, ay, HX.data(), HY.data(), n, cx, cy, colour, depth + 1);
  }
  if (std::fabs(bx - cx) > ex || std::fabs(by - cy) > ey) {
    // The last column, read upwards, holds those of the other half, ordered from the middle to b.
    for (int k = 0; k < n; ++k) HX[k] = at(MX, n - 1 - k, n), HY[k] = at(MY, n - 1 - k, n);
    bezier_split(cx, cy, HX.data(), HY.data(), n, bx, by, colour, depth + 1);
  }
}

void Saver::draw_line(float x1, float y1, float z1, float x2, float y2, float z2, ft_Color colour) {
  normalise2(x1, y1, z1);
  normalise2(x2, y2, z2);
  paint_line(x1, y1, x2, y2, colour);
}

void Saver::draw_edge(const Edge& e, ft_Color colour) {
  if (e.count < 2) return;
  const Point4 &a = e.data[0], &b = e.data[1];
  draw_line(a.x(), a.y(), a.z(), b.x(), b.y(), b.z(), colour);
}

void Saver::for_areas_y(float y) {
  const float fy = y * frame.half_height + frame.centre_y;
  ListIter<Area*> it(areas);
  // Areas of every group get a row. With fy 0.5, centre_y 60 and half_height 50 it is 85, or 35
  // when flipped.
  for (Area** pa = it.first(); pa; pa = it.next()) {
    Area& a = **pa;
    a.last_row = a.flip_y ? trunc_i32(a.centre_y - fy * a.half_height) : trunc_i32(fy * a.half_height + a.centre_y);
  }
}
