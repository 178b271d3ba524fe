// 3-D points and 4 x 4 transforms (row vectors: p' = p x M), polygons shaded by their
// distance from a light point, and polygon sets painted one by one in depth order.
#pragma once
#include <cstdint>
#include <ostream>

#include "ftarray.h"
#include "ftcolor.h"
#include "ftlist.h"
#include "ftmatrix.h"
#include "ftprintable.h"

class Saver;
class Point4;

// A matrix that starts as the identity and gathers rotations and scalings in call order. apply
// writes to a buffer inside the object, so one object can't serve two threads at once.
class Transform4 : public Printable {
 public:
  Transform4();
  void rotate(float a, float b, float c);
  void scale(float sx, float sy, float sz);
  void apply(Point4& p);
  bool invert();
  void print(std::ostream& os) const override { m.print(os); }

  Matrix<float> m{4u, 4u};
  Array<float> work{4u, 0};

 private:
  void multiply_by(const float r[4][4]);
};

// Homogeneous point stored as x, y, z, w; the constructors from coordinates set w to 1.
class Point4 : public Array<float> {
 public:
  Point4() : Point4(0, 0, 0) {}
  Point4(float x, float y, float z);
  virtual ~Point4() = default;
  Point4(const Point4&) = default;
  Point4& operator=(const Point4&) = default;

  float& x() { return data[0]; }
  float& y() { return data[1]; }
  float& z() { return data[2]; }
  float& w() { return data[3]; }
  float x() const { return data[0]; }
  float y() const { return data[1]; }
  float z() const { return data[2]; }
  float w() const { return data[3]; }

  void rotate(float a, float b, float c);
  void translate(float dx, float dy, float dz);
  void clamp();
  void scale(float f);
};

void rotate_points(Array<Point4>& pts, float a, float b, float c);
void translate_points(Array<Point4>& pts, float dx, float dy, float dz);
void clamp_points(Array<Point4>& pts);

class Edge : public Array<Point4> {
 public:
  Edge(const Point4& a, const Point4& b);
};

// vertices is public, so code that changes it directly must call update_depth afterwards, or
// sorting goes by the old depth.
class Polygon3D : public Printable {
 public:
  explicit Polygon3D(const Array<Point4>& points);
  void set_vertex(std::int32_t i, const Point4& p);
  void update_depth();
  void rotate(float a, float b, float c);
  void translate(float dx, float dy, float dz);
  void shade(const ft_Color& base, const Point4& light);

  Array<Point4> vertices;
  ft_Color colour;
  // Largest z of the vertices, with -1 as the floor, which an empty polygon keeps.
  float depth = -1;
};

// Made for one pass: no method here resets sorted or drawn.
class PolygonSet {
 public:
  PolygonSet();
  ~PolygonSet();
  PolygonSet(const PolygonSet&) = delete;
  PolygonSet& operator=(const PolygonSet&) = delete;

  void paint_item(Polygon3D& p, Saver& design, bool outline);
  void paint_outline(Polygon3D& p, Saver& design);
  void sort();
  void draw_next(Saver& design, bool outline);

  // The set owns its polygons.
  List<Polygon3D*> polygons;
  // Depths as integers, in list order like pointers.
  Array<std::int32_t> keys{1u, 0};
  Array<Polygon3D*> pointers{1u, 0};
  // Indexes by ascending depth; the polygon painted at step n is pointers[order[n]].
  Array<std::int32_t> order{1u, 0};
  bool sorted = false;
  // Polygons painted so far, kept between draw_next calls so that painting resumes.
  std::int32_t drawn = 0;
};
