/*
 * Chooses a solid and its look once, then builds its polygons and paints them over repeated calls
 * of draw. The constructor makes the choices, and draw sends each kind to one of four builders,
 * which append turned and shaded polygons to one shared set. The set has to be filled before
 * draw_next works through it. The progress of a build is therefore held in members (point_x and
 * point_y, segments_left, or whether the set is empty), and a later call goes on from there.
 * Building and painting use the same budgets, so keep_alive tops these up during a build.
 */
#include "designs/polyhedron.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "designs/cycle_range.h"
#include "designs/design_util.h"
#include "engine/host.h"
#include "engine/layout.h"
#include "engine/paint_util.h"
#include "ftglobals.h"

namespace {
constexpr double kPi = 3.14159265358979323846;
// Maps -1..1 to 0..1, so that a formula or wave value can serve as a radius: -1 gives 0 and 0
// gives 0.5.
float q(float x) { return (x + 1) / 2; }
// |trunc(P v)| mod P.
int index_of(double v, int P) { return static_cast<int>(std::llabs(static_cast<long long>(trunc_i32(P * v))) % P); }
}  // namespace

PolyhedronSaver::PolyhedronSaver() {
  SaverHost& w = host();
  dla = 0;
  kind = std::clamp(design::pick_voted(11, 28), 0, 10);
  // At speed 3, kinds that run four minutes are drawn again. The limit of 101 tries ends the loop
  // when the votes keep giving such a kind, and the last pick then stands.
  for (int i = 0; w.speed == 3 && run_minutes() >= 4 && i < 101 && !paint::msg_waits(); ++i)
    kind = std::clamp(design::pick_voted(11, 28), 0, 10);
  design::remember_in(28, kind);
  height_scale = 0;
  scale_known = false;
  face_colouring = std::clamp(w.pick_kind(3, 30), 0, 2);
  face_selection = std::clamp(w.pick_kind(5, 29), 0, 4);
  twisted = w.pick_kind(2, 30) == 1;
  // The pick is made only in run mode 0. Its key contains kind, so kind must be final before this
  // line.
  outlined = w.run_mode != 0 || w.pick_kind(2, 2800 + kind) == 1;
  if (outlined) {
    if (w.run_mode == 0) {
      lt = 0;
      style_count = 1;
    }
    const int width = 1 + trunc_i32(3 * u());
    min_width = mlw = width;
    width_step = 0;
  } else {
    lt = pick_count();
  }
  height_program = std::make_unique<ExprProgram>(rand, 4, false, false);
  radius_program = std::make_unique<ExprProgram>(rand, 4, false, true);
  // Grid steps of the height field, kept at two pixels or more. A step of 0.25 gives nine
  // positions from -1 to 1, since the end point is scanned too.
  x_adj = static_cast<float>(std::max(u(), 2.0 * units_per_pixel_x));
  y_adj = static_cast<float>(std::max(u(), 2.0 * units_per_pixel_y));
  segments = segments_left = 3 + trunc_i32(128 * u());
  // The value is dropped, but the draw moves the random sequence on, so removing it would change
  // the later choices for a given seed.
  u();
  setup_style(lt);
  u();
  cells_x = 1 << trunc_i32(5 * u());
  cells_y = 1 << trunc_i32(5 * u());
  cells_z = 1 << trunc_i32(5 * u());
  for (float& a : rotation) a = static_cast<float>((2 * u() - 1) * kPi);
  if (kind == 3 && face_selection == 3) {
    rotation[0] *= 0.1f;
    rotation[1] *= 0.1f;
  }
  int lo = 0, hi = 0;
  design::draw_cycle_range(rand, paint::pal_size(), lo, hi);
  colour_cycle = 2 + trunc_i32(8 * u());
}

std::int32_t PolyhedronSaver::run_minutes() const {
  return kind == 0 || kind == 1 || kind == 3 || kind == 4 || kind == 10 ? 4 : 3;
}

void PolyhedronSaver::print(std::ostream& os) const {
  os << kind << ' ' << cells_x << ' ' << cells_y << ' ' << cells_z << ' ';
  Saver::print(os);
}

void PolyhedronSaver::draw_spread8() { design::refuse(*this); }
void PolyhedronSaver::draw_spread10() { design::refuse(*this); }
void PolyhedronSaver::draw_spread9() { design::refuse(*this); }
void PolyhedronSaver::draw_spread12() { design::refuse(*this); }

void PolyhedronSaver::keep_alive() {
  // decr is widened before the 1 is added, so the sum cannot overflow, and add_sat takes care of
  // the total. The gain is one more than decr.
  ic = design::add_sat(ic, static_cast<std::int64_t>(decr) + 1);
  layout_budget = design::add_sat(layout_budget, static_cast<std::int64_t>(decr) + 1);
}

bool PolyhedronSaver::kept_step() {
  keep_alive();
  return step();
}

// Vertices must be given in order round the outline. The turn comes before the shading because the
// light point stays fixed while the solid turns. The set owns the new polygon, so callers must not
// delete the result.
Polygon3D* PolyhedronSaver::finish(std::initializer_list<Point4> vertices, const ft_Color& colour) {
  Array<Point4> pts(static_cast<std::uint32_t>(vertices.size()), 0);
  std::uint32_t i = 0;
  for (const Point4& p : vertices) pts[i++] = p;
  auto* p = new Polygon3D(pts);
  p->rotate(rotation[0], rotation[1], rotation[2]);
  p->shade(colour, polyhedron_light());
  polygons.polygons.append(p);
  return p;
}

// The formula number decides whether neighbouring quads meet. Kind 8 uses formula 0 at every
// corner, so shared corners agree. Kind 5 changes formula between the two rows of a quad, kind 9
// between its two columns and kind 10 at each corner, so edges there may come apart.
void PolyhedronSaver::quad_radii(float t0, float t1, float p0, float p1, std::array<float, 4>& r, ExprStack& st) {
  const auto e = [&](int n, float a, float b) { return q(radius_program->eval(st, n, a, b, rand)); };
  const auto S = [&](float t, float p) {
    const float w = q(wave1.eval(p / static_cast<float>(kPi)));
    return std::sqrt(w * w + std::cos(t) * std::cos(t));
  };
  switch (kind) {
    case 5: r = {e(0, t0, p0), e(0, t0, p1), e(1, t1, p0), e(1, t1, p1)}; break;
    case 7: r = {S(t0, p0), S(t0, p1), S(t1, p0), S(t1, p1)}; break;
    case 8: r = {e(0, t0, p0), e(0, t0, p1), e(0, t1, p0), e(0, t1, p1)}; break;
    case 9: r = {e(0, t0, p0), e(1, t0, p1), e(0, t1, p0), e(1, t1, p1)}; break;
    case 10: r = {e(0, t0, p0), e(1, t0, p1), e(2, t1, p0), e(3, t1, p1)}; break;
    case 6: break;
    default: r = {1, 1, 1, 1}; break;
  }
}

void PolyhedronSaver::height_field(ExprStack& st) {
  design::paint_background(*this);
  keep_alive();
  const auto height = [&](float x, float y) { return height_program->eval(st, 0, x, y, rand); };
  // Finds the largest absolute height on the grid before any polygon is made. A waiting message
  // breaks the scan off with scale_known still false, and the next call then measures again from
  // zero.
  if (!scale_known) {
    height_scale = 0;
    float x = -1, y = -1;
    while (y <= 1 && !paint::msg_waits()) {
      height_scale = std::max(height_scale, std::fabs(height(x, y)));
      x += x_adj;
      if (x > 1) x = -1, y += y_adj;
    }
    // The extra root of two brings the highest sampled point to 0.7071, the factor also used for x
    // and y. A peak of 0.5 gives a scale of 0.7071, and 0.5 / 0.7071 is 0.7071.
    height_scale *= 1.4142135623730950f;
    if (!paint::msg_waits() && y > 1) scale_known = true;
  }
  // A flat field has scale 0 and is skipped, which avoids a division by zero. No polygon is made
  // and the section can still end.
  if (height_scale != 0 && scale_known) {
    while (point_y <= 1 && step()) {
      keep_alive();
      const float x = point_x, y = point_y;
      const auto corner = [&](float X, float Y) {
        return Point4(0.70710678f * X, 0.70710678f * Y, height(X, Y) / height_scale);
      };
      finish({corner(x, y), corner(x + x_adj, y), corner(x + x_adj, y + y_adj), corner(x, y + y_adj)}, pen_colour);
      point_x += x_adj;
      if (point_x > 1) point_x = -1, point_y += y_adj;
    }
  }
  // Painting waits until point_y has passed 1, that is, until the last row of the grid is built.
  if (point_y > 1 && step()) polygons.draw_next(*this, outlined);
  if (step()) end_section();
}

void PolyhedronSaver::band(bool cone) {
  design::paint_background(*this);
  keep_alive();
  const double a = 2 * kPi / std::max(segments, 1);
  const float top = 0.70710677f;
  while (segments_left > 0 && !paint::msg_waits()) {
    const int i = segments - segments_left;
    // The modulo brings the last panel back to angle 0 exactly, so the band closes without a
    // rounding gap. With three segments the last panel runs from 240 degrees to 0.
    const float a0 = static_cast<float>(a * i), a1 = static_cast<float>(a * ((i + 1) % segments));
    const Point4 u0(std::cos(a0), std::sin(a0), top), u1(std::cos(a1), std::sin(a1), top);
    if (cone) {
      finish({u0, u1, Point4(0, 0, -top)}, pen_colour);
    } else {
      const Point4 l0(std::cos(a0), std::sin(a0), -top), l1(std::cos(a1), std::sin(a1), -top);
      // Taking l0 before l1 makes the two long edges cross, which turns each panel into a bow tie.
      if (twisted)
        finish({u0, u1, l0, l1}, pen_colour);
      else
        finish({u0, u1, l1, l0}, pen_colour);
    }
    --segments_left;
    // The disc that closes the cone is added in the pass that uses up the last segment, so it is
    // appended once even when the build is spread over several calls.
    if (cone && segments_left == 0) {
      Array<Point4> base(static_cast<std::uint32_t>(segments), 0);
      for (int k = 0; k < segments; ++k)
        base[k] = Point4(static_cast<float>(std::cos(a * k)), static_cast<float>(std::sin(a * k)), top);
      auto* p = new Polygon3D(base);
      p->rotate(rotation[0], rotation[1], rotation[2]);
      p->shade(pen_colour, polyhedron_light());
      polygons.polygons.append(p);
    }
  }
  if (step()) {
    polygons.draw_next(*this, outlined);
    end_section();
  }
}

void PolyhedronSaver::build_cube(ExprStack& st) {
  const float h = 1 / std::sqrt(2.0f);
  const int P = paint::pal_size();
  // Groups: z faces (x by y), y faces (x by z), x faces (y by z).
  const int outer_n[3] = {cells_x, cells_x, cells_y};
  const int inner_n[3] = {cells_y, cells_z, cells_z};
  for (int g = 0; g < 3; ++g) {
    bool stop = false;
    for (int i = 0; i < outer_n[g] && !stop; ++i) {
      for (int j = 0; j < inner_n[g]; ++j) {
        const float a0 = i * 2 * h / outer_n[g] - h, a1 = a0 + 2 * h / outer_n[g];
        const float b0 = j * 2 * h / inner_n[g] - h, b1 = b0 + 2 * h / inner_n[g];
        int index;
        switch (face_colouring) {
          // Diagonal stripes, with an index that stays below P: for P = 256, a cycle of 4 and i +
          // j = 5, the remainder 1 gives index 64.
          case 0: index = P * ((i + j) % colour_cycle) / colour_cycle; break;
          case 1: index = pen_index; break;
          default: index = index_of(height_program->eval(st, g, a0, b0, rand), P); break;
        }
        const ft_Color colour = paint::pal_colour(index);
        for (int side = 0; side < 2; ++side) {
          const int entry = 2 * g + side;
          bool take;
          switch (face_selection) {
            case 0: take = true; break;
            case 1: take = u() < 0.5; break;
            case 2: take = i % 2 == 0; break;
            case 3: take = g != 0; break;
            default: take = random_values[entry] < 0.5f; break;
          }
          // Entry 5 is the face at x = +h, the last one tried in a cell. Taking it while the set
          // is empty keeps a cube whose other faces were all turned down from having no polygon.
          if (entry == 5 && polygons.polygons.count == 0) take = true;
          if (!take) continue;
          const float s = side == 0 ? (g == 1 ? -h : (g == 2 ? -h : h)) : (g == 1 ? h : (g == 2 ? h : -h));
          if (g == 0)
            finish({Point4(a0, b0, s), Point4(a0, b1, s), Point4(a1, b1, s), Point4(a1, b0, s)}, colour);
          else if (g == 1)
            finish({Point4(a0, s, b0), Point4(a0, s, b1), Point4(a1, s, b1), Point4(a1, s, b0)}, colour);
          else
            finish({Point4(s, a0, b0), Point4(s, a0, b1), Point4(s, a1, b1), Point4(s, a1, b0)}, colour);
        }
        if (paint::msg_waits()) {
          stop = true;
          break;
        }
      }
      if (paint::msg_waits()) stop = true;
    }
  }
}

void PolyhedronSaver::sphere(ExprStack& st) {
  keep_alive();
  if (polygons.polygons.count == 0) {
    const int L = 4 + trunc_i32(100 * u());
    const double a = 2 * kPi / L;
    int rows = L / 2, columns = L;
    // Leaves an open piece of the sphere: at least one row and one column, at most the full
    // number.
    if (face_selection == 3) {
      rows = 1 + trunc_i32(u() * (L / 2));
      columns = 1 + trunc_i32(u() * L);
    }
    const int P = paint::pal_size();
    const float pi = static_cast<float>(kPi);
    // Every step of the build is topped up first with the cost it will take, which a
    // step may raise with the pen width: the budget never runs out mid-build.
    for (int j = 0; j < rows && kept_step(); ++j) {
      const float t0 = static_cast<float>(a * j), t1 = static_cast<float>(t0 + a);
      std::array<float, 4> r{1, 1, 1, 1};
      // These radii depend on the row alone, so they are set once here, and quad_radii leaves them
      // as they are for this kind.
      if (kind == 6) {
        const auto R = [&](float t) {
          const float A = q(wave1.eval(t / pi)), B = q(wave2.eval(t / pi));
          return std::sqrt(A * A + B * B + std::cos(t) * std::cos(t));
        };
        r = {R(t0), R(t0), R(t1), R(t1)};
      }
      for (int k = 0; k < columns && kept_step(); ++k) {
        bool take = true;
        if (face_selection == 1) take = u() < 0.5;
        if (face_selection == 2) take = j % 2 == 0;
        if (!take) continue;
        const float p0 = static_cast<float>(a * k), p1 = static_cast<float>(p0 + a);
        quad_radii(t0, t1, p0, p1, r, st);
        const auto vertex = [](float rr, float t, float p) {
          return Point4(rr * std::sin(t) * std::cos(p), rr * std::sin(t) * std::sin(p), rr * std::cos(t));
        };
        int index;
        switch (face_colouring) {
          case 0: index = P * ((j + k) % colour_cycle) / colour_cycle; break;
          case 1: index = pen_index; break;
          default: index = index_of(height_program->eval(st, 2, t0, p0, rand), P); break;
        }
        Array<Point4> pts(4u, 0);
        pts[0] = vertex(r[0], t0, p0);
        pts[1] = vertex(r[1], t0, p1);
        // The radii are stored row by row, but the outline runs round the quad, so r[3] comes
        // before r[2]. In storage order the edges would cross.
        pts[2] = vertex(r[3], t1, p1);
        pts[3] = vertex(r[2], t1, p0);
        auto* poly = new Polygon3D(pts);
        poly->rotate(rotation[0], rotation[1], rotation[2]);
        poly->shade(paint::pal_colour(index), polyhedron_light());
        // Shows each quad as soon as it is made, in build order. Once the build is over, the
        // background is painted again and draw_next takes over.
        polygons.paint_item(*poly, *this, outlined);
        polygons.polygons.append(poly);
      }
    }
  }
  if (step()) {
    design::paint_background(*this);
    polygons.draw_next(*this, outlined);
    end_section();
  }
}

void PolyhedronSaver::draw() {
  ExprStack st;
  switch (kind) {
    case 0: height_field(st); break;
    case 1: band(false); break;
    case 4: band(true); break;
    case 3:
      design::paint_background(*this);
      keep_alive();
      // A set that already holds polygons is not built again, so later calls go straight to
      // painting.
      if (polygons.polygons.count == 0) build_cube(st);
      if (step()) {
        polygons.draw_next(*this, outlined);
        end_section();
      }
      break;
    default: sphere(st); break;
  }
}
