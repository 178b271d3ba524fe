// A soft colour stamp: a matrix of blend weights (0 leaves a pixel, 255 lays nearly the
// full colour) pressed at a point or along a line, in several shifted and tinted copies.
#pragma once
#include <cstdint>

#include "ftarray.h"
#include "ftcolor.h"
#include "ftmatrix.h"

class ft_Dc;
class Saver;

class Sprite : public Matrix<std::uint32_t> {
 public:
  // kind 0..8 (others become a random kind); masked cuts kinds 0, 2 and 8 to the
  // inscribed ellipse; softness in [0, 1) is the radius of full weight.
  Sprite(std::int32_t kind_, bool masked, float softness);

  int rows() const { return static_cast<int>(m); }
  int cols() const { return static_cast<int>(n); }

  void stamp(const ft_Color& colour, ft_Dc& dc, int x, int y);
  void stamp_line(const ft_Color& colour, ft_Dc& dc, int x0, int y0, int x1, int y1);

  // The design whose time limit ends presses (null: presses do nothing).
  Saver* owner = nullptr;

  std::int32_t blend_percent = 0;
  std::int32_t avg_red = 0, avg_green = 0, avg_blue = 0;
  bool first_press = true;
  std::int32_t copies = 1;
  bool shift_on = false;
  std::int32_t shift_range = 2;
  std::int32_t shift_half = 1;
  bool tint_on = false;
  std::int32_t tint_red = 0, tint_green = 0, tint_blue = 0;
  std::int32_t spacing = 1;
  std::int32_t half_rows = 0, half_cols = 0;
  Array<std::int32_t> tint_r{1u, 0}, tint_g{1u, 0}, tint_b{1u, 0};
  Array<std::int32_t> shift_x{1u, 0}, shift_y{1u, 0};
  std::int32_t min_shift_x = 0, max_shift_x = 0, min_shift_y = 0, max_shift_y = 0;
  std::int32_t kind = 0;

 private:
  struct Buffer;
  void draw_copies();
  void press(const ft_Color& colour, Buffer& buf, int x, int y, int blend);
};
