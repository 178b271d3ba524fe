// Lines, curves and closed figures: the rasterizer gives the pixels, this file applies
// the pen, the brush, ROP2, the background mode and the clip. Flood fill.
#include <algorithm>
#include <mutex>

#include "gdi/flood.h"
#include "gdi/gdi_core.h"
#include "gdi/raster.h"

namespace plat::gdi {
namespace {

// Takes a long long so that a mapped coordinate is limited before it is narrowed to LONG. This
// keeps far-out input within the range the rasterizer works in.
LONG clampc(long long v) {
  return static_cast<LONG>(std::clamp<long long>(v, -raster::kCoordLimit, raster::kCoordLimit));
}

POINT to_surface(const Dc& dc, POINT p) { return POINT{clampc(dc.dxl(p.x)), clampc(dc.dyl(p.y))}; }

// The defaults describe the absence of a pen. Width is 1 even then, so callers must look at none
// before they use the width.
struct PenInfo {
  bool none = true;
  int width = 1;
  int style = PS_SOLID;
  bool inside_frame = false;
  Pattern pat;
  Pattern gap;
  bool has_gap = false;
};

// Resolves the selected pen into patterns in device colours. A handle that is not a pen falls back
// to the stock black pen, and a null pen returns the defaults. The width is held to 1 to 4096, so
// a pen of width 0 draws one pixel wide.
PenInfo pen_info(Dc& dc) {
  PenInfo pi;
  auto* p = find<PenObj>(dc.st.pen, OBJ_PEN);
  if (!p) p = find<PenObj>(GetStockObject(BLACK_PEN), OBJ_PEN);
  if (!p || p->lp.lopnStyle == static_cast<UINT>(PS_NULL)) return pi;
  pi.none = false;
  pi.width = std::max(1, static_cast<int>(p->lp.lopnWidth.x));
  pi.width = std::min(pi.width, 4096);
  pi.style = static_cast<int>(p->lp.lopnStyle);
  // Must be noted before the next line, which replaces PS_INSIDEFRAME by PS_SOLID.
  pi.inside_frame = pi.style == PS_INSIDEFRAME;
  if (pi.style == PS_INSIDEFRAME || pi.width > 1) pi.style = PS_SOLID;  // wide styled pens draw solid
  pi.pat = solid_pattern(dc.device_color(p->lp.lopnColor));
  // Runs after the style is settled. A PS_DASH pen of width 1 on an OPAQUE background gets gaps in
  // the background colour, while one of width 3 is solid by now and gets none.
  if (pi.style != PS_SOLID && dc.st.bk_mode == OPAQUE) {
    pi.gap = solid_pattern(dc.device_color(dc.st.bk_color));
    pi.has_gap = true;
  }
  return pi;
}

// A box (corners in either order) widened by `margin` on every side, within the
// coordinate limit.
RECT widened(const RECT& b, long long margin) {
  // The margin is added in long long, so a corner near the limit cannot overflow before it is
  // clamped.
  auto lim = [](long long v) {
    return static_cast<LONG>(std::clamp<long long>(v, -raster::kCoordLimit, raster::kCoordLimit));
  };
  // The extra 1 on the right and bottom makes the box half-open while still holding the corner
  // pixels. Points (100, 100) and (140, 117) with margin 2 give 98, 98, 143, 120.
  return RECT{lim(std::min<long long>(b.left, b.right) - margin), lim(std::min<long long>(b.top, b.bottom) - margin),
              lim(std::max<long long>(b.left, b.right) + margin + 1),
              lim(std::max<long long>(b.top, b.bottom) + margin + 1)};
}
// The box around points, widened by `margin`.
RECT points_box(const POINT* pts, std::size_t n, long long margin) {
  // Needed because the next line reads the first point.
  if (n == 0) return RECT{0, 0, 0, 0};
  RECT b{pts[0].x, pts[0].y, pts[0].x, pts[0].y};
  for (std::size_t i = 1; i < n; ++i) {
    b.left = std::min(b.left, pts[i].x);
    b.top = std::min(b.top, pts[i].y);
    b.right = std::max(b.right, pts[i].x);
    b.bottom = std::max(b.bottom, pts[i].y);
  }
  return widened(b, margin);
}

// Runs `draw` with the surface locked and the clip current; draw gets the clip box.
// `touched` (surface coordinates) holds every pixel the drawing may change.
template <class F>
bool with_surface(Dc& dc, const RECT& touched, F&& draw) {
  Surface& s = *dc.surf;
  // Held while the clip is brought up to date, the pixels are written and the damage is marked, so
  // the three belong together. A fill followed by a stroke takes the lock twice, once for each
  // pass.
  std::lock_guard g(s.lock);
  dc.update_clip();
  RECT box = dc.eff.bounds();
  // An empty clip skips the drawing, yet the result is still true: a figure that is clipped away
  // counts as drawn.
  if (!dc.eff.empty()) draw(s, box);
  if (s.is_screen) screen_touched(touched, box);
  return true;
}

// Draws a polyline (surface coordinates) with the DC's pen.
void stroke(Dc& dc, const POINT* pts, std::size_t n, bool closed) {
  // With no points or a null pen it returns before the surface is locked, so nothing is marked as
  // touched either.
  if (n == 0) return;
  PenInfo pen = pen_info(dc);
  if (pen.none) return;
  std::uint8_t rop = rop2_to_rop3(dc.st.rop2);
  // The margin has to hold whatever the pen paints beside the points, because pixels outside this
  // box would change without being marked.
  with_surface(dc, points_box(pts, n, pen.width + 1), [&](Surface& s, const RECT& box) {
    const SpanPainter on(s, dc.eff, pen.pat, rop);
    // Built for every pen but handed to styled_line only when has_gap is set. Otherwise an empty
    // SpanFn goes there and the gaps keep their old pixels.
    const SpanPainter gap(s, dc.eff, pen.gap, rop);
    // Comes before the style test because pen_info has already made every pen wider than 1 solid.
    if (pen.width > 1) {
      raster::wide_polyline(pts, static_cast<int>(n), pen.width, closed, box, on);
      return;
    }
    // A closed figure has one more segment, from the last point back to the first, which the
    // modulo below provides. Four points give 4 segments closed and 3 open; a single open point
    // gives none.
    std::size_t segs = closed ? n : n - 1;
    if (pen.style == PS_SOLID) {
      // With one rectangle the box is the whole clip, so keeping the line inside the box is all
      // the clipping it needs. With several, the box also holds pixels between them, and the
      // painter has to cut the spans.
      if (on.single()) {
        // One clip rectangle: the line's pixels go straight to the surface.
        on.with_pixel([&](auto put) {
          for (std::size_t i = 0; i < segs; ++i) raster::line_pixels(pts[i], pts[(i + 1) % n], box, put);
        });
        return;
      }
      for (std::size_t i = 0; i < segs; ++i) raster::line(pts[i], pts[(i + 1) % n], box, on);
      return;
    }
    // One cursor goes through all segments, so the dashes can run on around corners. Each stroke
    // starts with a new cursor, so repeating a line repeats its dashes.
    raster::StyleCursor cur;
    for (std::size_t i = 0; i < segs; ++i)
      raster::styled_line(pts[i], pts[(i + 1) % n], pen.style, cur, box, on, pen.has_gap ? SpanFn(gap) : SpanFn());
  });
}
void stroke(Dc& dc, const std::vector<POINT>& pts, bool closed) { stroke(dc, pts.data(), pts.size(), closed); }

// Closed figures: interior with the brush, outline with the pen, both through ROP2.
// `shape_box` (surface coordinates) bounds the figure.
template <class Raster>
bool figure(HDC h, const RECT& shape_box, Raster&& run) {
  // The drawing itself comes from run, which gets the pen size, the clip box and one span function
  // each for the outline and the interior.
  Dc* dc = drawable_dc(h);
  if (!dc) return false;
  PenInfo pen = pen_info(*dc);
  Pattern brush = brush_pattern(*dc, dc->st.brush);
  std::uint8_t rop = rop2_to_rop3(dc->st.rop2);
  raster::FigurePen fp;
  // Width 0 tells the rasterizer that there is no outline, as PenInfo's own width is 1 for a null
  // pen.
  fp.width = pen.none ? 0 : pen.width;
  fp.inside_frame = pen.inside_frame;
  return with_surface(*dc, widened(shape_box, fp.width + 1), [&](Surface& s, const RECT& box) {
    const SpanPainter outline(s, dc->eff, pen.pat, rop);
    const SpanPainter interior(s, dc->eff, brush, rop);
    // An empty SpanFn stands for a part that is not to be painted, so a null pen or a null brush
    // leaves the other part unaffected.
    run(*dc, fp, box, pen.none ? SpanFn() : SpanFn(outline), brush.none ? SpanFn() : SpanFn(interior));
  });
}

// Calls f(fill) with the painter's loop for spans inside the clip, or a fill that
// does nothing when it paints nothing (so painters can be nested).
template <class F>
void with_spans(const SpanPainter& p, F&& f) {
  // The empty fill still calls f. Without it, a pen that paints nothing would also suppress the
  // interior nested inside.
  if (p.paints())
    p.with_span(f);
  else
    f([](int, int, int) {});
}

// Rectangles and ellipses: the figure's rows first, then each part painted in one pass
// with its loop chosen once.
bool figure_rows(HDC h, raster::FigureKind kind, const RECT& shape_box) {
  Dc* dc = drawable_dc(h);
  if (!dc) return false;
  PenInfo pen = pen_info(*dc);
  Pattern brush = brush_pattern(*dc, dc->st.brush);
  std::uint8_t rop = rop2_to_rop3(dc->st.rop2);
  raster::FigurePen fp;
  fp.width = pen.none ? 0 : pen.width;
  fp.inside_frame = pen.inside_frame;
  // Kept for each thread so that its storage can serve later figures without being shared between
  // threads. The initial-exec model gives a faster access than the general one, but needs room in
  // the static thread storage if this code is in a library loaded at run time.
  [[gnu::tls_model("initial-exec")]] thread_local std::vector<raster::FigureRow> rows;
  return with_surface(*dc, widened(shape_box, fp.width + 1), [&](Surface& s, const RECT& box) {
    // Runs under the lock, since the rows are made for the clip box that with_surface has just
    // worked out.
    raster::figure_rows(kind, shape_box, fp, box, rows);
    // Without a pen the whole figure is interior: the outline parts stay empty.
    const SpanPainter outline(s, dc->eff, pen.pat, rop);
    const SpanPainter interior(s, dc->eff, brush, rop);
    if (outline.single()) {  // rows are inside the clip already: one pass over them
      with_spans(outline, [&](auto line) {
        with_spans(interior, [&](auto fill) {
          for (const raster::FigureRow& r : rows) {
            // A row is outline, interior, outline, each half-open. With x0 10, ix0 12, ix1 18 and
            // x1 20, the pen paints 10 to 11 and 18 to 19 and the brush 12 to 17. The tests skip
            // empty parts before they reach the raw loops.
            if (r.x0 < r.ix0) line(r.y, r.x0, r.ix0);
            if (r.ix0 < r.ix1) fill(r.y, r.ix0, r.ix1);
            if (r.ix1 < r.x1) line(r.y, r.ix1, r.x1);
          }
        });
      });
      return;
    }
    for (const raster::FigureRow& r : rows) {
      // With several clip rectangles the spans go through the painters, which cut them to the
      // clip. No emptiness test is made here, so the painters have to accept empty spans.
      outline(r.y, r.x0, r.ix0);
      interior(r.y, r.ix0, r.ix1);
      outline(r.y, r.ix1, r.x1);
    }
  });
}

// Rectangles: the interior and the outline bands filled as whole rectangles, the
// side bands in the same pass over the rows as the interior.
bool rectangle_parts(HDC h, const RECT& shape_box) {
  Dc* dc = drawable_dc(h);
  if (!dc) return false;
  PenInfo pen = pen_info(*dc);
  Pattern brush = brush_pattern(*dc, dc->st.brush);
  std::uint8_t rop = rop2_to_rop3(dc->st.rop2);
  raster::FigurePen fp;
  fp.width = pen.none ? 0 : pen.width;
  fp.inside_frame = pen.inside_frame;
  return with_surface(*dc, widened(shape_box, fp.width + 1), [&](Surface& s, const RECT& box) {
    // The bands and the interior come back limited to the clip box, so a rectangle partly outside
    // may lack some of them.
    const raster::RectangleParts parts = raster::rectangle_parts(shape_box, fp, box);
    const SpanPainter outline(s, dc->eff, pen.pat, rop);
    const SpanPainter interior(s, dc->eff, brush, rop);
    // Tests the width once before the loop; an empty height ends the loop by itself.
    auto rows = [](const RECT& r, auto&& fill) {
      if (r.left < r.right)
        for (LONG y = r.top; y < r.bottom; ++y) fill(y, r.left, r.right);
    };
    if (outline.single()) {  // the parts lie inside the clip already
      with_spans(outline, [&](auto line) {
        with_spans(interior, [&](auto fill) {
          rows(parts.top, line);
          // The side bands span the interior's rows; any of the three may be empty.
          const RECT& mid = parts.left.left < parts.left.right     ? parts.left
                            : parts.right.left < parts.right.right ? parts.right
                                                                   : parts.interior;
          // For Rectangle(1, 1, 6, 5) with a one-pixel pen these are rows 2 and 3, with the pen at
          // x = 1 and x = 5 and the brush from 2 to 4.
          for (LONG y = mid.top; y < mid.bottom; ++y) {
            if (parts.left.left < parts.left.right) line(y, parts.left.left, parts.left.right);
            if (parts.interior.left < parts.interior.right) fill(y, parts.interior.left, parts.interior.right);
            if (parts.right.left < parts.right.right) line(y, parts.right.left, parts.right.right);
          }
          rows(parts.bottom, line);
        });
      });
      return;
    }
    // Sends the rows through the painter's own call, which applies the clip, instead of its raw
    // loop.
    auto through = [](const SpanPainter& p) { return [&p](int y, int x0, int x1) { p(y, x0, x1); }; };
    rows(parts.interior, through(interior));
    for (const RECT& b : {parts.top, parts.bottom, parts.left, parts.right}) rows(b, through(outline));
  });
}

// Keeps the corners in the caller's order, so code that needs left below right has to sort them
// first.
RECT box_of(const Dc& dc, int l, int t, int r, int b) {
  POINT a = to_surface(dc, POINT{l, t}), c = to_surface(dc, POINT{r, b});
  return RECT{a.x, a.y, c.x, c.y};
}

std::vector<POINT> to_surface_list(const Dc& dc, const POINT* pts, std::size_t n) {
  std::vector<POINT> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = to_surface(dc, pts[i]);
  return v;
}

}  // namespace
}  // namespace plat::gdi

using namespace plat::gdi;

// The start is mapped before the current position is overwritten. The position is kept in
// unmapped, unclamped coordinates and moves even when the pen draws nothing.
BOOL LineTo(HDC h, int x, int y) {
  Dc* dc = drawable_dc(h);
  if (!dc) return FALSE;
  const POINT ab[2] = {to_surface(*dc, dc->st.cur), to_surface(*dc, POINT{x, y})};
  dc->st.cur = POINT{x, y};
  stroke(*dc, ab, 2, false);
  return TRUE;
}

// Neither reads nor moves the current position, unlike PolylineTo.
BOOL Polyline(HDC h, const POINT* pts, int n) {
  Dc* dc = drawable_dc(h);
  if (!dc || !pts || n < 2) return FALSE;
  stroke(*dc, to_surface_list(*dc, pts, static_cast<std::size_t>(n)), false);
  return TRUE;
}

// The current position becomes the first vertex, so a single point is enough. It has to be read
// before it is replaced by the last point.
BOOL PolylineTo(HDC h, const POINT* pts, DWORD n) {
  Dc* dc = drawable_dc(h);
  if (!dc || !pts || n < 1) return FALSE;
  std::vector<POINT> v;
  v.reserve(n + 1);
  v.push_back(to_surface(*dc, dc->st.cur));
  for (DWORD i = 0; i < n; ++i) v.push_back(to_surface(*dc, pts[i]));
  dc->st.cur = pts[n - 1];
  stroke(*dc, v, false);
  return TRUE;
}

BOOL PolyPolyline(HDC h, const POINT* pts, const DWORD* counts, DWORD n) {
  Dc* dc = drawable_dc(h);
  if (!dc || !pts || !counts) return FALSE;
  std::size_t at = 0;
  for (DWORD i = 0; i < n; ++i) {
    // Counts are checked as they are reached, so polylines before a short one are already drawn
    // when the call fails.
    if (counts[i] < 2) return FALSE;
    stroke(*dc, to_surface_list(*dc, pts + at, counts[i]), false);
    at += counts[i];
  }
  return TRUE;
}

BOOL PolyBezier(HDC h, const POINT* pts, DWORD n) {
  Dc* dc = drawable_dc(h);
  // The first curve takes four points and each further one three more, so 4, 7 and 10 are accepted
  // and 5 is not.
  if (!dc || !pts || n < 4 || (n - 1) % 3 != 0) return FALSE;
  // The curve is flattened in the caller's coordinates and its points are mapped afterwards.
  std::vector<POINT> flat = raster::flatten_bezier(pts, static_cast<int>(n));
  stroke(*dc, to_surface_list(*dc, flat.data(), flat.size()), false);
  return TRUE;
}

BOOL PolyBezierTo(HDC h, const POINT* pts, DWORD n) {
  Dc* dc = drawable_dc(h);
  // The current position supplies the missing first control point, so the count is a plain
  // multiple of three: 3 points make one curve.
  if (!dc || !pts || n < 3 || n % 3 != 0) return FALSE;
  std::vector<POINT> all;
  all.push_back(dc->st.cur);
  all.insert(all.end(), pts, pts + n);
  dc->st.cur = pts[n - 1];
  std::vector<POINT> flat = raster::flatten_bezier(all.data(), static_cast<int>(all.size()));
  stroke(*dc, to_surface_list(*dc, flat.data(), flat.size()), false);
  return TRUE;
}

// Works on bare coordinates without a DC, so neither mapping nor clipping applies to the points
// handed to proc.
BOOL LineDDA(int x1, int y1, int x2, int y2, LINEDDAPROC proc, LPARAM data) {
  if (!proc) return FALSE;
  raster::line_dda(POINT{x1, y1}, POINT{x2, y2}, [&](int x, int y) { proc(x, y, data); });
  return TRUE;
}

BOOL Rectangle(HDC h, int l, int t, int r, int b) {
  Dc* dc = drawable_dc(h);
  if (!dc) return FALSE;
  RECT box = box_of(*dc, l, t, r, b);
  PenInfo pen = pen_info(*dc);
  // Such a pen needs styled_line, which the band-filling path does not use, so it is drawn in two
  // passes.
  if (!pen.none && pen.width == 1 && pen.style != PS_SOLID) {
    // A styled outline: the interior first, then the dashes around it.
    figure(h, box, [&](Dc&, raster::FigurePen fp, const RECT& clip, SpanFn, SpanFn in) {
      // With width 1 and an empty outline function, the rasterizer leaves the border pixels
      // unpainted. Transparent gaps then show what was there before, not the brush.
      fp.width = 1;
      raster::rectangle(box, fp, clip, SpanFn(), in);
    });
    RECT n{std::min(box.left, box.right), std::min(box.top, box.bottom), std::max(box.left, box.right),
           std::max(box.top, box.bottom)};
    // A box without width or height has no border to stroke, but the call still succeeds.
    if (n.right - n.left < 1 || n.bottom - n.top < 1) return TRUE;
    // The right and bottom edges are exclusive, hence the minus ones: 1, 1, 6, 5 gives corners (1,
    // 1), (5, 1), (5, 4) and (1, 4).
    const POINT corners[4] = {{n.left, n.top}, {n.right - 1, n.top}, {n.right - 1, n.bottom - 1}, {n.left, n.bottom - 1}};
    // Each side leaves out its last pixel, which the next side starts with, so closing the path
    // completes the corners.
    stroke(*dc, corners, 4, true);
    return TRUE;
  }
  return rectangle_parts(h, box) ? TRUE : FALSE;
}

BOOL RoundRect(HDC h, int l, int t, int r, int b, int ew, int eh) {
  Dc* dc = drawable_dc(h);
  if (!dc) return FALSE;
  RECT box = box_of(*dc, l, t, r, b);
  // Only the box is mapped to the surface; the corner sizes ew and eh are passed on as given.
  return figure(h, box, [&](Dc&, raster::FigurePen fp, const RECT& clip, SpanFn out, SpanFn in) {
    raster::round_rect(box, ew, eh, fp, clip, out, in);
  }) ? TRUE : FALSE;
}

BOOL Ellipse(HDC h, int l, int t, int r, int b) {
  Dc* dc = drawable_dc(h);
  if (!dc) return FALSE;
  RECT box = box_of(*dc, l, t, r, b);
  return figure_rows(h, raster::FigureKind::kEllipse, box) ? TRUE : FALSE;
}

namespace {
// The two extra points are mapped like the box, so the rasterizer sees all of its input in surface
// coordinates. A plain arc encloses nothing, so its interior function is left empty whatever the
// brush.
BOOL arc_like(HDC h, raster::ArcKind kind, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  Dc* dc = drawable_dc(h);
  if (!dc) return FALSE;
  RECT box = box_of(*dc, l, t, r, b);
  POINT s = to_surface(*dc, POINT{xs, ys}), e = to_surface(*dc, POINT{xe, ye});
  return figure(h, box, [&](Dc&, raster::FigurePen fp, const RECT& clip, SpanFn out, SpanFn in) {
    raster::arc(kind, box, s, e, fp, clip, out, kind == raster::ArcKind::kArc ? SpanFn() : in);
  }) ? TRUE : FALSE;
}
}  // namespace

BOOL Arc(HDC h, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  return arc_like(h, raster::ArcKind::kArc, l, t, r, b, xs, ys, xe, ye);
}
BOOL Chord(HDC h, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  return arc_like(h, raster::ArcKind::kChord, l, t, r, b, xs, ys, xe, ye);
}
BOOL Pie(HDC h, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  return arc_like(h, raster::ArcKind::kPie, l, t, r, b, xs, ys, xe, ye);
}

BOOL PolyPolygon(HDC h, const POINT* pts, const INT* counts, int n) {
  Dc* dc = drawable_dc(h);
  if (!dc || !pts || !counts || n <= 0) return FALSE;
  std::size_t total = 0;
  // All counts are checked before anything is drawn, and their sum is the number of points read
  // from pts.
  for (int i = 0; i < n; ++i) {
    if (counts[i] < 2) return FALSE;
    total += static_cast<std::size_t>(counts[i]);
  }
  std::vector<POINT> v = to_surface_list(*dc, pts, total);
  Pattern brush = brush_pattern(*dc, dc->st.brush);
  std::uint8_t rop = rop2_to_rop3(dc->st.rop2);
  // The polygons are filled together in one pass, so the fill mode decides about areas where they
  // overlap. The outlines follow and lie on top of the fill.
  if (!brush.none) {
    with_surface(*dc, points_box(v.data(), v.size(), 1), [&](Surface& s, const RECT& box) {
      const SpanPainter paint(s, dc->eff, brush, rop);
      raster::polygon_fill(v.data(), counts, n, dc->st.poly_fill, box, paint);
    });
  }
  std::size_t at = 0;
  for (int i = 0; i < n; ++i) {
    // Each outline gets its own copy of its points, as stroke closes the list it is given.
    std::vector<POINT> poly(v.begin() + static_cast<std::ptrdiff_t>(at), v.begin() + static_cast<std::ptrdiff_t>(at + counts[i]));
    stroke(*dc, poly, true);
    at += static_cast<std::size_t>(counts[i]);
  }
  return TRUE;
}

BOOL Polygon(HDC h, const POINT* pts, int n) {
  if (n < 2) return FALSE;
  INT c = n;
  return PolyPolygon(h, pts, &c, 1);
}

BOOL ExtFloodFill(HDC h, int x, int y, COLORREF color, UINT type) {
  Dc* dc = drawable_dc(h);
  if (!dc || (type != FLOODFILLBORDER && type != FLOODFILLSURFACE)) return FALSE;
  Pattern brush = brush_pattern(*dc, dc->st.brush);
  if (brush.none) return FALSE;
  const std::uint32_t target = dc->device_color(color);
  // Kept in long long and not clamped, so the range test below judges the true position and a
  // start outside the surface fails.
  long long X = dc->dxl(x), Y = dc->dyl(y);
  Surface& s = *dc->surf;
  if (X < 0 || Y < 0 || X >= s.w || Y >= s.h) return FALSE;
  std::lock_guard g(s.lock);
  dc->update_clip();
  // 0xF0 is the ternary code that copies the pattern, so the fill ignores the DC's ROP2.
  const SpanPainter paint(s, dc->eff, brush, 0xF0);
  const bool border = type == FLOODFILLBORDER;
  const int sx = static_cast<int>(X), sy = static_cast<int>(Y);
  // The test of a pixel, chosen once: raw rows of the common formats inside a single
  // clip rectangle, the general pixel access and clip look-up otherwise.
  auto run = [&](const RECT& area, auto value_at, auto in_clip) {
    // The comparison with border turns the test round. A surface fill enters pixels equal to
    // target; a border fill enters those that differ and stops at the equal ones.
    return flood_area(
        area, sx, sy,
        [&](int px, int py) { return in_clip(px, py) && ((value_at(px, py) == target) != border); },
        paint);
  };
  auto everywhere = [](int, int) { return true; };
  bool ok;
  const std::uint8_t* bits = s.bits;
  const std::ptrdiff_t stride = s.stride;
  if (paint.single() && s.bpp == 8) {
    ok = run(paint.box(), [=](int px, int py) -> std::uint32_t { return bits[py * stride + px]; }, everywhere);
  } else if (paint.single() && s.bpp == 32 && s.kind == PixKind::Rgb32) {
    ok = run(paint.box(), [=](int px, int py) -> std::uint32_t {
      // The top byte is masked off so that it cannot spoil the comparison with target.
      return reinterpret_cast<const std::uint32_t*>(bits + py * stride)[px] & 0xFFFFFFu;
    }, everywhere);
  } else {
    // The area is the whole surface here, so each pixel is looked up in the clip before its value
    // is read.
    ok = run(RECT{0, 0, s.w, s.h}, [&](int px, int py) { return s.get(px, py); },
             [&](int px, int py) { return dc->eff.contains(px, py); });
  }
  // The extent of the fill is not known here, so the whole clip box is marked. A failed fill marks
  // nothing.
  if (ok && s.is_screen) screen_touched(dc->eff.bounds());
  return ok ? TRUE : FALSE;
}

BOOL FloodFill(HDC h, int x, int y, COLORREF color) { return ExtFloodFill(h, x, y, color, FLOODFILLBORDER); }
