// The plain rectangle record of the drawing wrappers: four ints, all zero when new.
// Its widths and heights are inclusive: right - left + 1 and bottom - top + 1.
#pragma once

struct ft_Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  int width() const { return right - left + 1; }
  int height() const { return bottom - top + 1; }
};
