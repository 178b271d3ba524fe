// Design 12: one random rectangle of the screen copied, stretched or shrunk, into the
// frame box of every area, clipped to a random outline or the frame's ellipse; most
// copies mix with the picture through a random raster operation, every rop_period-th
// is a plain copy. One pass over the areas.
#pragma once
#include <cstdint>

#include "engine/saver.h"

class ShapeZoomSaver : public Saver {
 public:
  ShapeZoomSaver();

  std::int32_t number() const override { return 12; }
  void draw() override;
  void draw_spread8() override;
  void draw_spread10() override;
  void draw_spread9() override;
  void draw_spread12() override;
  bool fits_mode1() const override { return false; }
  std::int32_t run_minutes() const override { return 4; }

  std::int32_t rop_period = 1;
  std::int32_t copies = 0;
  std::uint32_t rop = SRCCOPY;
  // The source rectangle of the last draw.
  RECT source{0, 0, 0, 0};
  // Position in the area list at which an interrupted pass continues (-1: none).
  std::int32_t resume_area = -1;
};
