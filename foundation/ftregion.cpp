/*
 * Wraps GDI regions and picks triangle corners from rectangles. An ft_Region owns at most one
 * region handle: each setter deletes the old one through drop before it creates the next, and the
 * destructor frees the last one together with the corner array. RectPolygon makes no GDI object;
 * its orientation may depend on a counter shared by all its instances.
 */
#include "ftregion.h"

#include <sstream>

#include "ftapp.h"
#include "ftglobals.h"
#include "fttrace.h"

int rect_polygon_count = 0;

ft_Region::~ft_Region() {
  drop();
  delete[] points;
}

// The handle is cleared after deletion, so a later drop cannot delete it twice.
void ft_Region::drop() {
  if (handle) DeleteObject(handle);
  handle = nullptr;
}

void ft_Region::set_polygon(const POINT* pts, int count, int fill_mode) {
  drop();
  handle = pts && count > 0 ? CreatePolygonRgn(pts, count, fill_mode) : nullptr;
  if (!handle && run_total < 75 && dev_mode && trace_on) {
    trace_marker("ftregion", 38);
    for (int i = 0; pts && i < count; ++i) {
      std::ostringstream v;
      v << pts[i].x << " " << pts[i].y;
      trace_value("ftregion", 42, "pts[i].x() << \" \" << pts[i].y()", v.str());
    }
  }
}

void ft_Region::set_ellipse(int left, int top, int right, int bottom) {
  drop();
  // A box without width or height becomes an empty rectangle region, so the handle is still not
  // null.
  handle = (left == right || top == bottom) ? CreateRectRgn(left, top, right, bottom)
                                            : CreateEllipticRgn(left, top, right, bottom);
}

void ft_Region::set_triangle(int x0, int y0, int x1, int y1, int fill_mode) {
  drop();
  if (x0 == x1 || y0 == y1) {
    handle = CreateRectRgn(x0, y0, x1, y1);
    return;
  }
  delete[] points;
  points = new POINT[3]{{x0, y0}, {x1, y0}, {x0, y1}};
  handle = CreatePolygonRgn(points, 3, fill_mode);
}

RectPolygon::RectPolygon(const ft_Rect& r, int kind) {
  // Counted before the choice, so the first object sees 1 and kind 1 gives it code 5.
  ++rect_polygon_count;
  switch (kind) {
    case 0: code = 3 + static_cast<int>(app_draw() * 4); break;
    case 1: code = (rect_polygon_count % 2 != 0) ? 5 : 3; break;
    case 2: code = (rect_polygon_count % 2 == 0) ? 5 : 6; break;
    default: code = kind; break;
  }
  // Each code leaves out one corner: 3 right top, 4 left top, 6 left bottom, the rest right
  // bottom.
  switch (code) {
    case 3: points = {POINT{r.left, r.top}, POINT{r.right, r.bottom}, POINT{r.left, r.bottom}}; break;
    case 4: points = {POINT{r.right, r.top}, POINT{r.right, r.bottom}, POINT{r.left, r.bottom}}; break;
    case 6: points = {POINT{r.right, r.top}, POINT{r.right, r.bottom}, POINT{r.left, r.top}}; break;
    default: points = {POINT{r.left, r.top}, POINT{r.right, r.top}, POINT{r.left, r.bottom}}; break;
  }
}
