// Clipping and fill regions of the painters, and the corners of right triangles.
#pragma once
#include <array>

#include "ftrect.h"
#include "winapi.h"

class ft_Region {
 public:
  ft_Region() = default;
  ~ft_Region();
  ft_Region(const ft_Region&) = delete;
  ft_Region& operator=(const ft_Region&) = delete;

  // Each replaces the current region; a failed creation leaves a null handle.
  void set_polygon(const POINT* points, int count, int fill_mode);
  void set_ellipse(int left, int top, int right, int bottom);
  void set_triangle(int x0, int y0, int x1, int y1, int fill_mode);

  HRGN handle = nullptr;
  POINT* points = nullptr;  // the triangle of set_triangle, null until then

 private:
  void drop();
};

// Counts every RectPolygon made so far.
extern int rect_polygon_count;

class RectPolygon {
 public:
  // kind 0: random orientation 3..6; 1: 5 on an odd count, else 3; 2: 5 on an even
  // count, else 6; other kinds give the orientation itself.
  RectPolygon(const ft_Rect& r, int kind);
  ~RectPolygon() = default;

  std::array<POINT, 3> points{};
  int code = 5;
};
