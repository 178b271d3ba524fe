// Design 16: no picture of its own; it shifts what the earlier designs left inside the
// frame by a few small scroll steps, then ends. A short transition between designs.
#pragma once
#include "engine/saver.h"

class ScrollSaver : public Saver {
 public:
  ScrollSaver();

  std::int32_t number() const override { return 16; }
  void draw() override;
  void draw_spread8() override;
  void draw_spread10() override;
  void draw_spread9() override;
  void draw_spread12() override;
  bool fits_mode1() const override { return false; }
  std::int32_t run_minutes() const override { return 4; }

  // Steps of the last draw (0 to 31): each moves the picture by 1/steps of the shift.
  std::int32_t steps = 0;
};
