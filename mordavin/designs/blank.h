// Design 8, the blank design: it adds nothing to the base design; its picture is one
// pattern raster operation over the shapes of every area of its group (when the
// "invert region" setting allows it). The shell also builds it for designs that do not
// exist.
#pragma once
#include "engine/saver.h"

class BlankSaver : public Saver {
 public:
  std::int32_t number() const override { return 8; }
  void draw() override;
  void draw_spread5() override;
  bool fits_mode1() const override { return false; }
};
