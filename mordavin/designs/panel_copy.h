// Design 17: a random block of the screen, enlarged through two memory bitmaps to the
// size of the first area, blended pixel by pixel into every area of the group at the
// same relative place, with a fixed weight and now and then fixed colour shifts that
// wrap round.
#pragma once
#include <cstdint>

#include "engine/saver.h"

// One channel of the blend: |trunc(s mix + b (1 - mix) + shift)| modulo 256.
int blend_channel(int s, int b, float mix, int shift);

class PanelCopySaver : public Saver {
 public:
  PanelCopySaver();

  std::int32_t number() const override { return 17; }
  void draw() override;
  void draw_spread10() override;
  void draw_spread12() override;
  bool fits_mode1() const override { return false; }
  std::int32_t spare_value() const override { return 1; }
  std::int32_t run_minutes() const override { return 8; }

  float mix = 0;
  std::int32_t red_shift = 0, green_shift = 0, blue_shift = 0;
  std::int32_t kind = 0;
  // Position in the area list at which an interrupted blend continues (-1: none); the
  // pixel is the unit point (point_x, point_y).
  std::int32_t resume_area = -1;
  // The block of the last draw (left, top, width, height); width 0 when none was taken.
  RECT block{0, 0, 0, 0};

 private:
  // Blends the enlarged block held in `mem` (W1 by H1) into the areas.
  void blend_areas(HDC mem, int w1, int h1);
};
