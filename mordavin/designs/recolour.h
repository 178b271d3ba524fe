// Design 18: the colours of the picture already on the screen changed in place. Each
// pass scans every area of the group in rows, reads each pixel, passes its colour
// through one of sixteen colour operations (the kinds) and writes it back; unless the
// kind or a regime chance says otherwise, only the pixels that a small random mask
// selects are changed.
#pragma once
#include <cstdint>
#include <ostream>

#include "engine/saver.h"
#include "ftmatrix.h"

class RecolourSaver : public Saver {
 public:
  RecolourSaver();

  void print(std::ostream& os) const override;
  std::int32_t number() const override { return 18; }
  void draw() override;
  void draw_spread5() override;
  bool fits_mode1() const override { return false; }
  std::int32_t spare_value() const override { return 16; }
  std::int32_t run_minutes() const override { return 8; }

  // The new colour of a pixel of colour value c at screen pixel (px, py), scan point
  // (x, y) in unit coordinates. Kind 8 advances the texture position.
  std::uint32_t recolour(std::uint32_t c, int px, int py, float x, float y);

  std::int32_t jitter = 0;
  Matrix<std::int32_t> mask{1u, 1u};
  std::int32_t mask_rows = 1;
  std::int32_t mask_cols = 1;
  std::int32_t kind = 0;
  bool every_pixel = false;
  std::int32_t mask_x = 0;
  std::int32_t mask_y = 0;
  std::int32_t target_index = 0;
  std::int32_t offset_x = 0, offset_y = 0;
  std::int32_t texture_x = 0, texture_y = 0;
  std::int32_t channel_count = 3;
  std::int32_t poster_step = 2;
  // Position in the area list at which an interrupted pass continues (-1: none); the
  // row is point_y.
  std::int32_t resume_area = -1;

 private:
  std::uint32_t relief(std::uint32_t c, int px, int py);
  void scan_area(Area& a);
};
