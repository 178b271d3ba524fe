/*
 * Draws one polygon picture and ends the section, with kind choosing among seven forms. The
 * constructor settles the kind, the number of turned copies and the shrinking, and draw() hands
 * over to stack(), outline_edges(), chords() or bevel(). Outlines go through edge(), which repeats
 * each line in its turned copies. After a full-size bevel, shrink_to_frame() changes the shared
 * area list, so later drawing falls inside the frame.
 */
#include "designs/polygon.h"

#include <cmath>

#include "designs/budget.h"
#include "engine/paint_util.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Copies element by element, so that stack() can map the copy and go on shrinking the unmapped
// points.
Array<float> copy_of(const Array<float>& a) {
  Array<float> out(a.count, 0);
  for (std::uint32_t i = 0; i < a.count; ++i) out.data[i] = a.data[i];
  return out;
}

}  // namespace

void turned_copy(int i, int copies, bool shrink, float& x, float& y) {
  const double a = i * 2 * kPi / copies;
  const double f = 0.70710678 * (shrink ? 1 - static_cast<double>(i) / copies : 1.0);
  // Both products are taken before x is overwritten, because y needs the old x too.
  const double px = x * f, py = y * f;
  x = static_cast<float>(px * std::cos(a) - py * std::sin(a));
  y = static_cast<float>(px * std::sin(a) + py * std::cos(a));
}

PolygonSaver::PolygonSaver() {
  SaverHost& w = host();
  kind = design::pick_voted(7, 7);
  if (w.keep_desktop || w.run_mode != 0) {
    // Draws again at most 100 times until an outline or the chords come up; a message ends the
    // search early, so another kind can remain.
    for (int picks = 1; kind != 3 && kind != 4 && picks < 101 && w.no_msg(); ++picks) kind = design::pick_voted(7, 7);
  }
  design::remember_in(7, kind);
  lt = pick_count();
  setup_style(lt);
  inset = static_cast<float>((1 - u()) * 0.5);
  shrink_copies = w.pick_kind(3, 7007) != 0;
  copies = 1 + range(32, 2);
  if (design::regime_mode() == 2) copies = 1;
  // Must follow the last change to copies, because decr is scaled by it: 10 with 4 copies becomes
  // 40. The product is formed in 64 bits to avoid overflow.
  decr = design::add_sat(0, static_cast<std::int64_t>(decr) * copies);
  shrink_steps = trunc_i32(64 * u()) + 1;
}

void PolygonSaver::print(std::ostream& os) const {
  os << kind << ' ' << copies << ' ' << (shrink_copies ? 1 : 0) << ' ';
  Saver::print(os);
}

void PolygonSaver::edge(float x0, float y0, float x1, float y1, const ft_Color& colour) {
  if (copies == 1) {
    paint_line(x0, y0, x1, y1, colour);
    return;
  }
  for (int i = 0; i < copies; ++i) {
    // Each copy costs a step of its own, so an edge can stop with part of its copies drawn.
    if (!step()) return;
    float ax = x0, ay = y0, bx = x1, by = y1;
    turned_copy(i, copies, shrink_copies, ax, ay);
    turned_copy(i, copies, shrink_copies, bx, by);
    paint_line(ax, ay, bx, by, colour);
  }
}

void PolygonSaver::outline_edges(const Array<float>& xs, const Array<float>& ys, bool) {
  const std::uint32_t n = xs.count;
  if (n <= 1) return;
  for (std::uint32_t i = 1; i < n; ++i) {
    design::top_up(*this);
    if (!step()) break;
    edge(xs.data[i - 1], ys.data[i - 1], xs.data[i], ys.data[i], pen_colour);
  }
  // Joins the last point to the first, and is tried even when the loop broke off early.
  edge(xs.data[n - 1], ys.data[n - 1], xs.data[0], ys.data[0], pen_colour);
}

void PolygonSaver::stack(bool filled) {
  Array<float> xs(0u, 0), ys(0u, 0);
  random_shapes(xs, ys, false);
  // With 4 shrink steps the factor is 0.8, which gives sizes 1, 0.8, 0.64 and 0.512, so the
  // polygon never shrinks to nothing.
  const double s = 1 - 1.0 / (shrink_steps + 1);
  const int size = paint::pal_size();
  for (int i = 0; i < shrink_steps && step(); ++i) {
    if (i > 0)
      for (std::uint32_t k = 0; k < xs.count; ++k) {
        xs.data[k] = static_cast<float>(xs.data[k] * s);
        ys.data[k] = static_cast<float>(ys.data[k] * s);
      }
    Array<float> mx = copy_of(xs), my = copy_of(ys);
    for (std::uint32_t k = 0; k < mx.count; ++k) map_point(mx.data[k], my.data[k]);
    if (filled) {
      if (mx.count == 0) continue;
      // Odd layers take the entry half a palette away: index 200 of 256 gives 328 % 256 = 72.
      const ft_Color c = i % 2 == 0 ? pen_colour : paint::pal_colour((pen_index + size / 2) % size);
      const ft_Brush b(c.value);
      fill_polygon(mx, my, b, 0);
    } else {
      outline_edges(mx, my, true);
    }
  }
}

void PolygonSaver::chords() {
  Array<float> xs(0u, 0), ys(0u, 0);
  random_shapes(xs, ys, false);
  for (std::uint32_t k = 0; k < xs.count; ++k) map_point(xs.data[k], ys.data[k]);
  const std::uint32_t n = xs.count;
  if (n <= 1) return;
  for (std::uint32_t j = 0; j < n; ++j) {
    if (!step()) return;
    // Starting at j + 1 draws each pair once, so 5 points give 10 lines.
    for (std::uint32_t k = j + 1; k < n; ++k) {
      if (!step()) return;
      paint_line(xs.data[j], ys.data[j], xs.data[k], ys.data[k], pen_colour);
    }
  }
}

bool PolygonSaver::bevel(bool shaded) {
  // The inner edge of the frame lies at -c and c. The four pieces are the sides at x = -1, y = -1,
  // x = 1 and y = 1 in that order, with slanted ends that meet in the corners; the test p < 2
  // below picks the first two.
  const float c = 1 - inset;
  const float px[4][4] = {{-1, -c, -c, -1}, {-1, 1, c, -c}, {1, 1, c, c}, {-1, -c, c, 1}};
  const float py[4][4] = {{-1, -c, c, 1}, {-1, -1, -c, -c}, {-1, 1, c, -c}, {1, c, c, 1}};
  const ft_Color half = paint::rgb(pen_colour.red() / 2, pen_colour.green() / 2, pen_colour.blue() / 2);
  design::top_up(*this);
  for (int p = 0; p < 4; ++p) {
    if (!step()) return false;
    Array<float> xs(4u, 0), ys(4u, 0);
    for (int k = 0; k < 4; ++k) xs[k] = px[p][k], ys[k] = py[p][k];
    if (shaded) {
      ft_Color col = pen_colour;
      if (outline) {
        const bool lit_first = u() >= random_values[23];
        col = (p < 2) == lit_first ? pen_colour : half;
      }
      const ft_Brush b(col.value);
      fill_polygon(xs, ys, b, 0);
    } else {
      draw_polygon(xs, ys, 0);
    }
    design::top_up(*this);
  }
  return true;
}

void PolygonSaver::shrink_to_frame() {
  const double c = 1 - inset;
  ListIter<Area*> it(areas);
  for (Area** pa = it.first(); pa; pa = it.next()) {
    Area& a = **pa;
    const double w = static_cast<double>(a.right) - a.left + 1, h = static_cast<double>(a.bottom) - a.top + 1;
    // Areas that would keep 8 pixels or fewer in either direction stay as they are.
    if (!(w * c > 8 && h * c > 8)) continue;
    // The unit square is 2 wide, so an inset of 0.25 units is an eighth of the width on each side,
    // hence the factor 0.5.
    Area inner(trunc_i32(a.left + w * inset * 0.5), trunc_i32(a.top + h * inset * 0.5),
               trunc_i32(a.right - w * inset * 0.5), trunc_i32(a.bottom - h * inset * 0.5));
    // The constructor works from the box alone, so these values are carried over by hand. A
    // further field of Area that does not follow from the box would have to be copied here as
    // well.
    inner.flip_x = a.flip_x;
    inner.flip_y = a.flip_y;
    inner.group = a.group;
    inner.last_row = a.last_row;
    inner.scale_x = a.scale_x;
    inner.scale_y = a.scale_y;
    a = inner;
  }
}

void PolygonSaver::draw() {
  switch (kind) {
    case 0: stack(true); break;
    case 1: stack(false); break;
    case 2: {
      // u() comes first, so a random number is used up whatever the speed.
      const bool filled = u() < 0.5 && host().speed != 1;
      if (dc && dc->handle && !filled) {
        // Keeps the insides unpainted; the guard covers both the frame and the shapes of this
        // branch.
        paint::BrushGuard hollow_brush(dc->handle, static_cast<HBRUSH>(GetStockObject(HOLLOW_BRUSH)));
        if (outline) draw_frame_pen(filled);
        draw_shapes(0);
      } else {
        if (outline) draw_frame_pen(filled);
        draw_shapes(0);
      }
      break;
    }
    case 3: {
      Array<float> xs(0u, 0), ys(0u, 0);
      random_shapes(xs, ys, false);
      for (std::uint32_t k = 0; k < xs.count; ++k) map_point(xs.data[k], ys.data[k]);
      outline_edges(xs, ys, true);
      break;
    }
    case 4: chords(); break;
    case 5:
    case 6:
      bevel(kind == 6);
      // A frame over the full unit square measures 2 * 2 = 4; a smaller one does not stand for the
      // whole area, so the areas are left alone.
      if (!paint::msg_waits() && frame.width() * frame.height() > 3.9f) {
        running = false;
        shrink_to_frame();
      }
      break;
    default: break;
  }
  end_section();
}
