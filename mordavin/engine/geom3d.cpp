/*
 * Turns, scales and shifts homogeneous points, keeps each polygon's depth in step with its
 * vertices, and paints a polygon set in ascending depth. A Transform4 gathers its steps in m and
 * apply runs a point through them, while a Polygon3D moves its vertices and then recounts its
 * depth. PolygonSet::draw_next calls sort, which builds keys, pointers and order from the list
 * once, then paints from where drawn stands until the design's step() refuses. The polygons must
 * therefore be in the set before the first sort.
 */
#include "engine/geom3d.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/arith.h"
#include "engine/mapping.h"
#include "engine/saver.h"
#include "ftdisplay.h"

Transform4::Transform4() {
  m.fill(0);
  for (int i = 0; i < 4; ++i) m.at(i, i) = 1;
}

// Appends r on the right, so with row vectors the newest step acts last. The product goes to out
// first because m is still being read.
void Transform4::multiply_by(const float r[4][4]) {
  float out[4][4];
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += m.at(i, k) * r[k][j];
      out[i][j] = s;
    }
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) m.at(i, j) = out[i][j];
}

// Angles are in radians. The turns are appended about x, then y, then z, and another order would
// give another orientation.
void Transform4::rotate(float a, float b, float c) {
  const float ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b);
  const float cc = std::cos(c), sc = std::sin(c);
  const float rx[4][4] = {{1, 0, 0, 0}, {0, ca, sa, 0}, {0, -sa, ca, 0}, {0, 0, 0, 1}};
  const float ry[4][4] = {{cb, 0, -sb, 0}, {0, 1, 0, 0}, {sb, 0, cb, 0}, {0, 0, 0, 1}};
  const float rz[4][4] = {{cc, sc, 0, 0}, {-sc, cc, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  multiply_by(rx);
  multiply_by(ry);
  multiply_by(rz);
}

void Transform4::scale(float sx, float sy, float sz) {
  const float d[4][4] = {{sx, 0, 0, 0}, {0, sy, 0, 0}, {0, 0, sz, 0}, {0, 0, 0, 1}};
  multiply_by(d);
}

void Transform4::apply(Point4& p) {
  for (int j = 0; j < 4; ++j) {
    float s = 0;
    for (int i = 0; i < 4; ++i) s += p.data[i] * m.at(i, j);
    // The results wait in work because each of the four sums needs the old coordinates.
    work[j] = s;
  }
  for (int j = 0; j < 4; ++j) p.data[j] = work[j];
}

bool Transform4::invert() { return m.invert(); }

Point4::Point4(float x_, float y_, float z_) : Array<float>(4u, 0) {
  data[0] = x_;
  data[1] = y_;
  data[2] = z_;
  data[3] = 1;
}

void Point4::rotate(float a, float b, float c) {
  Transform4 t;
  t.rotate(a, b, c);
  t.apply(*this);
}

void Point4::translate(float dx, float dy, float dz) {
  const float w_ = data[3];
  // The shift is multiplied by w, as a translation row in a matrix would do: with w = 0.5 a dx of
  // 1 moves x by 0.5.
  data[0] += w_ * dx;
  data[1] += w_ * dy;
  data[2] += w_ * dz;
}

void Point4::clamp() {
  for (int i = 0; i < 4; ++i) data[i] = std::clamp(data[i], -1.0f, 1.0f);
}

void Point4::scale(float f) {
  for (int i = 0; i < 4; ++i) data[i] *= f;
}

void rotate_points(Array<Point4>& pts, float a, float b, float c) {
  for (std::uint32_t i = 0; i < pts.count; ++i) pts.data[i].rotate(a, b, c);
}
void translate_points(Array<Point4>& pts, float dx, float dy, float dz) {
  for (std::uint32_t i = 0; i < pts.count; ++i) pts.data[i].translate(dx, dy, dz);
}
void clamp_points(Array<Point4>& pts) {
  for (std::uint32_t i = 0; i < pts.count; ++i) pts.data[i].clamp();
}

Edge::Edge(const Point4& a, const Point4& b) : Array<Point4>(2u, 0) {
  data[0] = a;
  data[1] = b;
}

Polygon3D::Polygon3D(const Array<Point4>& points) : vertices(points) {
  // Outside RGB mode the high byte 2 marks the value as a palette-relative colour.
  colour.value = rgb_mode ? 0u : 0x02000000u;
  update_depth();
}

void Polygon3D::set_vertex(std::int32_t i, const Point4& p) {
  if (i < 0 || static_cast<std::uint32_t>(i) >= vertices.count) return;
  vertices.data[i] = p;
  if (p.z() > depth) depth = p.z();
}

void Polygon3D::update_depth() {
  depth = -1;
  for (std::uint32_t i = 0; i < vertices.count; ++i) depth = std::max(depth, vertices.data[i].z());
}

void Polygon3D::rotate(float a, float b, float c) {
  rotate_points(vertices, a, b, c);
  update_depth();
}

void Polygon3D::translate(float dx, float dy, float dz) {
  translate_points(vertices, dx, dy, dz);
  update_depth();
}

void Polygon3D::shade(const ft_Color& base, const Point4& light) {
  float d = 0;
  if (vertices.count > 0) {
    const Point4& p = vertices.data[0];
    const float dx = p.x() - light.x(), dy = p.y() - light.y(), dz = p.z() - light.z();
    d = std::sqrt(dx * dx + dy * dy + dz * dz);
  }
  const float q = std::min(d / std::sqrt(3.0f), 1.0f);
  const float k = (1 - q) * 0.5f + 0.5f;
  const int r = static_cast<int>(base.red() * k), g = static_cast<int>(base.green() * k);
  const int b = static_cast<int>(base.blue() * k);
  colour.value = static_cast<std::uint32_t>(r | g << 8 | b << 16) | (rgb_mode ? 0u : 0x02000000u);
}

PolygonSet::PolygonSet() = default;

PolygonSet::~PolygonSet() {
  ListIter<Polygon3D*> it(polygons);
  for (Polygon3D** p = it.first(); p; p = it.next()) delete *p;
  polygons.clear();
}

void PolygonSet::paint_item(Polygon3D& p, Saver& design, bool outline) {
  if (outline) {
    paint_outline(p, design);
    return;
  }
  const std::uint32_t n = p.vertices.count;
  Array<float> xs(n, 0), ys(n, 0);
  for (std::uint32_t i = 0; i < n; ++i) {
    float x = p.vertices.data[i].x(), y = p.vertices.data[i].y();
    // The perspective step: x and y are divided by an amount that depends on z, so it must come
    // before filling.
    normalise2(x, y, p.vertices.data[i].z());
    xs.data[i] = x;
    ys.data[i] = y;
  }
  ft_Brush b(p.colour.value);
  design.fill_polygon(xs, ys, b, 0);
}

void PolygonSet::paint_outline(Polygon3D& p, Saver& design) {
  const std::uint32_t n = p.vertices.count;
  for (std::uint32_t i = 0; i < n; ++i) {
    const Point4& a = p.vertices.data[i];
    // The modulus joins the last vertex to the first.
    const Point4& b = p.vertices.data[(i + 1) % n];
    design.draw_edge(Edge(a, b), design.pen_colour);
  }
}

void PolygonSet::sort() {
  if (sorted) return;
  const auto n = static_cast<std::uint32_t>(polygons.count);
  if (n > 0) {
    keys.resize(n, false, true);
    pointers.resize(n, false, true);
    order.resize(n, false, true);
    std::uint32_t i = 0;
    ListIter<Polygon3D*> it(polygons);
    for (Polygon3D** p = it.first(); p && i < n; p = it.next(), ++i) {
      pointers.data[i] = *p;
      // Depths become 32-bit integer keys, -0.5 giving -1073741824. A depth of 1 would give
      // 2147483648, one past the range, so it is held at the largest int32.
      const double d = std::clamp(static_cast<double>((*p)->depth), -1.0, 1.0) * 2147483648.0;
      keys.data[i] = d >= 2147483647.0 ? std::numeric_limits<std::int32_t>::max() : static_cast<std::int32_t>(d);
    }
    // order receives indexes into pointers, which itself stays in list order.
    keys.sort_index(order, true);
  }
  sorted = true;
}

void PolygonSet::draw_next(Saver& design, bool outline) {
  sort();
  if (static_cast<std::uint32_t>(polygons.count) != pointers.count || polygons.count == 0) return;
  for (;;) {
    // Checked before step(), so a finished set takes no further step.
    if (drawn >= polygons.count) return;
    if (!design.step()) return;
    // Both sums are made in 64 bits and then clamped, so they can't overflow.
    design.ic = clamp_i32(static_cast<std::int64_t>(design.ic) + design.decr + 1);
    layout_budget = clamp_i32(static_cast<std::int64_t>(layout_budget) + design.decr + 1);
    const std::int32_t k = order.data[drawn];
    paint_item(*pointers.data[k], design, outline);
    ++drawn;
  }
}
