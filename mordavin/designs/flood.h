// Design 4: one flood fill of the picture already on the screen, at a random point,
// with the design's brush or black, bounded by the region's own colour or by a colour
// sampled elsewhere on the screen.
#pragma once
#include "engine/saver.h"

class FloodSaver : public Saver {
 public:
  FloodSaver();

  std::int32_t number() const override { return 4; }
  void draw() override;
  void draw_spread4() override;
  void draw_spread5() override;
  bool fits_mode1() const override { return false; }

  // What the last draw did.
  enum class Fill { none, surface, border, black };
  Fill fill = Fill::none;
  POINT at_point{0, 0};
  std::uint32_t border = 0;
};
