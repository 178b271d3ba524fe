// Design 6: hatches the area shape with evenly spaced horizontal and vertical lines and
// optionally a grid of elements. The passes are paid in advance, so the design ends
// when they are complete.
#pragma once
#include <cstdint>

#include "engine/saver.h"

class HatchSaver : public Saver {
 public:
  HatchSaver();

  std::int32_t number() const override { return 6; }
  void draw() override;
  void draw_spread5() override;
  void restart_kind() override { setup_style(lt); }
  std::int32_t run_minutes() const override { return 2; }

  bool vertical = false;
  bool horizontal = false;
  bool dots = false;

  // Raises the spacing to twice the item that style `style` paints.
  void fit_style(std::int32_t style);
  // Raises the spacing to twice the width of the current pen.
  void fit_pen();
};
