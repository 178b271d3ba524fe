/*
 * Builds a figure of edges or flat faces in the constructor and then turns and draws it frame
 * after frame. build_figure() fills the lists that the drawing methods read: kinds 2 and 4 use
 * faces, kind 1 paints a grid of faces in a single pass, and the rest draw edges. Rotation is
 * applied to the stored points and so adds up over the frames, while drift is applied to a copy
 * and is worked out anew from the frame count. The perspective divides x and y by z + 2.
 */
#include "designs/surface.h"

#include <algorithm>
#include <cmath>

#include "designs/cycle_range.h"
#include "designs/design_util.h"
#include "engine/host.h"
#include "engine/layout.h"
#include "engine/paint_util.h"
#include "ftglobals.h"

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr float kTurn = 0.049087385f;   // 2 pi / 128
constexpr float kCubeTurn = 0.012271846f;  // 2 pi / 512

std::int32_t scaled(std::int32_t decr, double factor) { return trunc_i32(static_cast<double>(decr) * factor); }
}  // namespace

// Takes the normal from the order of the points and compares it with the direction from p0 to an
// eye at (0, 0, -5). The points (0,0,0), (0,1,0), (1,0,0) give normal (0,0,-1) and the product 5,
// so they face the eye; exchanging the last two gives -5. A face seen exactly edge-on does not
// count as facing.
bool faces_eye(const Point4& p0, const Point4& p1, const Point4& p2) {
  const double ax = p1.x() - p0.x(), ay = p1.y() - p0.y(), az = p1.z() - p0.z();
  const double bx = p2.x() - p0.x(), by = p2.y() - p0.y(), bz = p2.z() - p0.z();
  const double nx = ay * bz - az * by, ny = az * bx - ax * bz, nz = ax * by - ay * bx;
  const double ex = -p0.x(), ey = -p0.y(), ez = -5.0 - p0.z();
  return nx * ex + ny * ey + nz * ez > 0;
}

SurfaceSaver::SurfaceSaver() {
  SaverHost& w = host();
  kind = std::clamp(design::pick_voted(6, 26), 0, 5);
  // At speed 3 the kind is drawn again while run_minutes() is 4 or more; the count of 101 and the
  // message test keep this from going on forever.
  for (int i = 0; w.speed == 3 && run_minutes() >= 4 && i < 101 && !paint::msg_waits(); ++i)
    kind = std::clamp(design::pick_voted(6, 26), 0, 5);
  // Must come after the draws and before remember_in(), so that the kind really used is the one
  // recorded.
  if (w.run_mode != 0) kind = 0;
  design::remember_in(26, kind);
  colouring = std::clamp(w.pick_kind(3, 28), 0, 2);
  fixed_width = w.pick_kind(2, 2600 + kind) == 1;
  if (fixed_width) {
    if (w.run_mode == 0) {
      lt = 0;
      style_count = 1;
    }
    const int width = 1 + trunc_i32(3 * u());
    // Equal minimum and current width with a step of 0 keep the lines at one width.
    min_width = mlw = width;
    width_step = 0;
  } else {
    lt = pick_count();
  }
  colour_program = std::make_unique<ExprProgram>(rand, 3, false, false);
  x_adj = static_cast<float>(std::max(u(), 2.0 * units_per_pixel_x));
  y_adj = static_cast<float>(std::max(u(), 2.0 * units_per_pixel_y));
  // The result is dropped, but the call takes a number from the sequence, and without it the draws
  // below would come out differently.
  u();
  setup_style(lt);
  // The drift is the room left before a corner of a square with this half side reaches 1: u() of
  // 0.5 gives a half size of 0.354, a half diagonal of 0.5 and a drift of 0.5.
  half_size = static_cast<float>(0.70710678 * u());
  drift = static_cast<float>(1 - 1.4142135623730951 * half_size);
  // The cell counts are powers of two: u() of 0.7 gives 3.5, cut to 3, and so 8 cells.
  cells_x = 1 << trunc_i32(5 * u());
  cells_y = 1 << trunc_i32(5 * u());
  cells_z = 1 << trunc_i32(5 * u());
  for (float& a : rotation) a = static_cast<float>((2 * u() - 1) * kPi);
  // Reads kind, half_size, the cell counts and rotation, so it has to follow them; it also draws
  // random numbers of its own.
  build_figure();
  design::draw_cycle_range(rand, paint::pal_size(), cycle_lo, cycle_hi);
  cycle_step = 1;
  cycle_index = cycle_lo;
  colour_cycle = 2 + trunc_i32(8 * u());
}

void SurfaceSaver::print(std::ostream& os) const {
  os << kind << ' ' << cells_x << ' ' << cells_y << ' ' << cells_z << ' ' << colouring << ' ';
  Saver::print(os);
}

void SurfaceSaver::draw_spread8() { design::refuse(*this); }
void SurfaceSaver::draw_spread10() { design::refuse(*this); }
void SurfaceSaver::draw_spread9() { design::refuse(*this); }
void SurfaceSaver::draw_spread12() { design::refuse(*this); }

// Starts from empty lists and, except for the grid, multiplies decr by a measure of the figure's
// drawing work, so a figure with more parts has a larger decr.
void SurfaceSaver::build_figure() {
  points.clear();
  edges.clear();
  faces.clear();
  const float h = half_size;
  const auto turn_all = [&] {
    for (Edge& e : edges) rotate_points(e, rotation[0], rotation[1], rotation[2]);
  };
  const auto square = [&](std::initializer_list<Point4> corners) {
    Array<Point4> f(static_cast<std::uint32_t>(corners.size()), 0);
    std::uint32_t i = 0;
    for (const Point4& p : corners) f[i++] = p;
    rotate_points(f, rotation[0], rotation[1], rotation[2]);
    faces.push_back(f);
  };
  switch (kind) {
    case 0: {
      const int n = 1 + trunc_i32(5 * u());
      for (float z : {h, -h})
        for (int j = 0; j < n; ++j) {
          const double a = 2 * kPi * j / n + kPi / 4;
          points.emplace_back(static_cast<float>(h * std::cos(a)), static_cast<float>(h * std::sin(a)), z);
        }
      // The first n points are the ring at z = h and the next n the ring at -h, so point n + j
      // lies straight across from point j. The remainder closes each ring.
      for (int j = 0; j < n; ++j) edges.emplace_back(points[j], points[(j + 1) % n]);
      for (int j = 0; j < n; ++j) edges.emplace_back(points[n + j], points[n + (j + 1) % n]);
      for (int j = 0; j < n; ++j) edges.emplace_back(points[j], points[n + j]);
      turn_all();
      // With n 3 there are 9 edges, and decr grows 36 times.
      decr = scaled(decr, 4.0 * edges.size());
      break;
    }
    case 1:
      for (int i = 0; i < cells_x; ++i) {
        bool stop = false;
        // The inner loop runs over cells_y, and grid() counts its columns in this same order. With
        // 4 cells in x, i = 1 spans -0.5 to 0. A waiting message leaves the grid with the faces
        // made so far.
        for (int j = 0; j < cells_y; ++j) {
          const float x0 = 2.0f * i / cells_x - 1, x1 = x0 + 2.0f / cells_x;
          const float y0 = 2.0f * j / cells_y - 1, y1 = y0 + 2.0f / cells_y;
          square({Point4(x0, y0, 1), Point4(x0, y1, 1), Point4(x1, y1, 1), Point4(x1, y0, 1)});
          if (paint::msg_waits()) {
            stop = true;
            break;
          }
        }
        if (stop || paint::msg_waits()) break;
      }
      break;
    case 2:
      square({Point4(-h, -h, -h), Point4(h, -h, -h), Point4(h, h, -h), Point4(-h, h, -h)});
      decr = scaled(decr, 8);
      break;
    case 3: {
      const int c1 = trunc_i32(3 * u()), c2 = trunc_i32(3 * u()), c3 = trunc_i32(3 * u());
      if (trunc_i32(2 * u()) != 0) {
        edges.emplace_back(Point4(-h, 0, 0), Point4(h, 0, 0));
        for (int i = 1; i <= c1; ++i) {
          // Extra lines lie in pairs either side of the middle one, within half of h: a count of 1
          // puts them at h / 4.
          const float t = 0.5f * h * i / (c1 + 1);
          edges.emplace_back(Point4(-h, t, 0), Point4(h, t, 0));
          edges.emplace_back(Point4(-h, -t, 0), Point4(h, -t, 0));
        }
      }
      if (trunc_i32(2 * u()) != 0) {
        edges.emplace_back(Point4(0, -h, 0), Point4(0, h, 0));
        for (int i = 1; i <= c2; ++i) {
          const float t = 0.5f * h * i / (c2 + 1);
          edges.emplace_back(Point4(t, -h, 0), Point4(t, h, 0));
          edges.emplace_back(Point4(-t, -h, 0), Point4(-t, h, 0));
        }
        turn_all();
      }
      // The third set is forced when both others were left out, so the figure has at least one
      // edge.
      if (trunc_i32(2 * u()) != 0 || edges.empty()) {
        edges.emplace_back(Point4(0, 0, -h), Point4(0, 0, h));
        for (int i = 1; i <= c3; ++i) {
          const float t = 0.5f * h * i / (c3 + 1);
          edges.emplace_back(Point4(0, t, -h), Point4(0, t, h));
          edges.emplace_back(Point4(0, -t, -h), Point4(0, -t, h));
        }
        turn_all();
      }
      decr = scaled(decr, static_cast<double>(edges.size()));
      break;
    }
    case 4:
      // The corners of each face are listed so that its normal points out of the cube. cube()
      // relies on this order to drop the faces turned away; a reversed list would show the face
      // from behind instead.
      square({Point4(-h, -h, -h), Point4(-h, h, -h), Point4(h, h, -h), Point4(h, -h, -h)});
      square({Point4(h, -h, -h), Point4(h, h, -h), Point4(h, h, h), Point4(h, -h, h)});
      square({Point4(h, -h, -h), Point4(h, -h, h), Point4(-h, -h, h), Point4(-h, -h, -h)});
      square({Point4(-h, -h, -h), Point4(-h, -h, h), Point4(-h, h, h), Point4(-h, h, -h)});
      square({Point4(h, h, -h), Point4(-h, h, -h), Point4(-h, h, h), Point4(h, h, h)});
      square({Point4(h, h, h), Point4(-h, h, h), Point4(-h, -h, h), Point4(h, -h, h)});
      decr = scaled(decr, 4.0 * static_cast<double>(faces.size()));
      break;
    default: {
      const int n = 3 + trunc_i32(100 * u());
      for (int j = 0; j < n; ++j) {
        const double a = 2 * kPi * j / n + kPi / 4;
        points.emplace_back(static_cast<float>(h * std::cos(a)), static_cast<float>(h * std::sin(a)), 0.0f);
      }
      for (int j = 0; j < n; ++j) edges.emplace_back(points[j], points[(j + 1) % n]);
      // The cost grows more slowly than the number of edges: n = 16 gives 4 * 8 = 32.
      decr = scaled(decr, 4 * std::pow(static_cast<double>(n), 0.75));
      break;
    }
  }
  // A cut product could reach 0, so at least 1 is kept.
  decr = std::max(decr, 1);
}

void SurfaceSaver::wire_frame() {
  const float f = frame_count * 0.001f;
  const float a0 = turn_waves[0].eval(f) * kTurn, a1 = turn_waves[1].eval(f) * kTurn, a2 = turn_waves[2].eval(f) * kTurn;
  // All edges are turned before the first is drawn; otherwise a message stopping the drawing would
  // leave some edges a turn behind and pull the figure apart.
  for (Edge& e : edges) rotate_points(e, a0, a1, a2);
  const float d0 = drift_waves[0].eval(f) * drift, d1 = drift_waves[1].eval(f) * drift, d2 = drift_waves[2].eval(f) * drift;
  for (const Edge& e : edges) {
    Edge moved(e);
    translate_points(moved, d0, d1, d2);
    clamp_points(moved);
    if (paint::msg_waits()) break;
    draw_edge(moved, pen_colour);
  }
}

// Answers false just when only_facing rejected the face. The facing test runs on the moved copy,
// since the eye stays put while the face drifts.
bool SurfaceSaver::paint_face(const Array<Point4>& pts, float f, const ft_Color& colour, bool dim_back,
                              bool only_facing) {
  Array<Point4> moved(pts);
  translate_points(moved, drift_waves[0].eval(f) * drift, drift_waves[1].eval(f) * drift, drift_waves[2].eval(f) * drift);
  const bool facing = moved.count >= 3 && faces_eye(moved.data[0], moved.data[1], moved.data[2]);
  if (only_facing && !facing) return false;
  ft_Color c = colour;
  // A back side gets a quarter of each channel, so 200 becomes 50.
  if (dim_back && !facing) c.set_rgb(colour.red() / 4, colour.green() / 4, colour.blue() / 4);
  Array<float> xs(moved.count, 0), ys(moved.count, 0);
  for (std::uint32_t i = 0; i < moved.count; ++i) {
    float x = moved.data[i].x(), y = moved.data[i].y();
    const float w = moved.data[i].z() + 2;
    // A point with z = 0 is halved; at w = 0 it is left undivided.
    if (w != 0) x /= w, y /= w;
    xs[i] = x, ys[i] = y;
  }
  ft_Brush b(c.value);
  fill_polygon(xs, ys, b, 0);
  return true;
}

void SurfaceSaver::one_square() {
  if (faces.empty()) return;
  const float f = frame_count * 0.0001f;
  const float k = static_cast<float>(2 * kPi / 128);
  rotate_points(faces[0], wave1.eval(f) * k, wave2.eval(f) * k, wave3.eval(f) * k);
  paint_face(faces[0], f, paint::pal_colour(cycle_index), true, false);
  design::move_cycle(cycle_index, cycle_step, cycle_lo, cycle_hi);
}

void SurfaceSaver::cube() {
  const float f = frame_count * 0.0001f;
  const float a0 = wave1.eval(f) * kCubeTurn, a1 = wave2.eval(f) * kCubeTurn, a2 = wave3.eval(f) * kCubeTurn;
  const int P = paint::pal_size(), F = static_cast<int>(faces.size());
  for (int i = 0; i < F; ++i) {
    // Hidden faces are turned too, or they would no longer fit the others when they come into
    // view.
    rotate_points(faces[i], a0, a1, a2);
    // Spaces the faces evenly over the palette: with 256 colours and 6 faces, face 1 is 42 entries
    // past cycle_index, wrapped at the end. The index moves on after each face shown, so later
    // faces of the same frame are shifted as well.
    const int index = paint::wrap(P * i / F + cycle_index, P);
    if (paint_face(faces[i], f, paint::pal_colour(index), false, true))
      design::move_cycle(cycle_index, cycle_step, cycle_lo, cycle_hi);
  }
}

// Paints the stored faces once, without turning them, and ends the section, also when step() stops
// it early.
void SurfaceSaver::grid() {
  ExprStack stack;
  const int P = paint::pal_size();
  int row = 0, column = 0;
  for (const Array<Point4>& face : faces) {
    if (!step()) break;
    ft_Color c;
    switch (colouring) {
      // Gives diagonal stripes: with 256 colours and a cycle of 4, row 1 and column 2 give 3 and
      // so entry 192.
      case 0: c = paint::pal_colour(P * ((row + column) % colour_cycle) / colour_cycle); break;
      case 1: c = pen_colour; break;
      default: {
        const float v = colour_program->eval(stack, 0, face.data[0].x(), face.data[0].y(), rand);
        // Widening before taking the absolute value covers the smallest 32-bit number, and the
        // remainder keeps the index inside the palette.
        c = paint::pal_colour(static_cast<int>(std::llabs(static_cast<long long>(trunc_i32(static_cast<double>(P) * v))) % P));
        break;
      }
    }
    if (++column >= cells_y) column = 0, ++row;
    Array<float> xs(face.count, 0), ys(face.count, 0);
    for (std::uint32_t i = 0; i < face.count; ++i) {
      const float w = face.data[i].z() + 2;
      xs[i] = w != 0 ? face.data[i].x() / w : face.data[i].x();
      ys[i] = w != 0 ? face.data[i].y() / w : face.data[i].y();
    }
    ft_Brush b(c.value);
    fill_polygon(xs, ys, b, 0);
  }
  end_section();
}

void SurfaceSaver::draw() {
  // The grid is a still picture and needs one pass; the other kinds draw a frame for every step()
  // granted.
  if (kind == 1) {
    grid();
    return;
  }
  while (step()) {
    switch (kind) {
      case 2: one_square(); break;
      case 4: cube(); break;
      default: wire_frame(); break;
    }
  }
}
