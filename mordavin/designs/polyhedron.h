// Design 28: one solid of flat polygons (a height field, a band of panels, a cone, a
// subdivided cube, a sphere or a sphere whose radius follows a formula), turned by
// three fixed angles, each polygon shaded by its distance from a light point, then
// painted one polygon per frame in depth order.
#pragma once
#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <ostream>

#include "engine/exprprog.h"
#include "engine/geom3d.h"
#include "engine/saver.h"

class PolyhedronSaver : public Saver {
 public:
  PolyhedronSaver();

  std::int32_t number() const override { return 28; }
  void print(std::ostream& os) const override;
  void draw() override;
  void draw_spread8() override;
  void draw_spread10() override;
  void draw_spread9() override;
  void draw_spread12() override;
  void restart_kind() override { setup_style(lt); }
  std::int32_t run_minutes() const override;

  // The four radii r00, r01, r10, r11 of a sphere quad by `kind` (t: latitude, p:
  // longitude); kind 6 sets them by row, so its entries are left as they come in.
  void quad_radii(float t0, float t1, float p0, float p1, std::array<float, 4>& r, ExprStack& st);
  // Builds the subdivided cube (kind 3).
  void build_cube(ExprStack& st);

  std::int32_t kind = 0;
  std::unique_ptr<ExprProgram> height_program;
  std::unique_ptr<ExprProgram> radius_program;
  std::array<float, 3> rotation{0, 0, 0};
  float height_scale = 0;
  bool scale_known = false;
  std::int32_t cells_x = 1, cells_y = 1, cells_z = 1;
  std::int32_t face_colouring = 0;
  std::int32_t colour_cycle = 2;
  PolygonSet polygons;
  std::int32_t face_selection = 0;
  std::int32_t segments = 3;
  std::int32_t segments_left = 3;
  bool twisted = false;
  // Polygons are painted as outlines (their edges as lines) instead of filled.
  bool outlined = false;

 private:
  void keep_alive();
  // keep_alive, then step.
  bool kept_step();
  // Turns, shades and appends a polygon; answers it (owned by the set).
  Polygon3D* finish(std::initializer_list<Point4> vertices, const ft_Color& colour);
  void height_field(ExprStack& st);
  void band(bool cone);
  void sphere(ExprStack& st);
};

// The light point of the shading.
inline const Point4& polyhedron_light() {
  static const Point4 light(-0.5f, -0.5f, -1.0f);
  return light;
}
