// Design 21: covers the picture with a pattern computed point by point by up to three
// random integer stack programs of the point's coordinates (as they are, or as angle
// and radius about the centre); the result chooses a palette entry, or three results
// mix two random colours channel by channel.
#pragma once
#include <cstdint>
#include <ostream>

#include "designs/stack_program.h"
#include "engine/saver.h"
#include "ftarray.h"
#include "ftcolor.h"
#include "ftmatrix.h"

class PolarPatternSaver : public Saver {
 public:
  PolarPatternSaver();

  std::int32_t number() const override { return 21; }
  void print(std::ostream& os) const override;
  void draw() override;
  std::int32_t run_minutes() const override;

  // Program p at the integer point (X, Y), turned by its coordinate mode.
  std::int32_t eval(int p, ValueStack& st, std::int32_t X, std::int32_t Y);
  // The colour that mixes mix_a and mix_b by three program values.
  ft_Color mixed(std::int32_t vr, std::int32_t vg, std::int32_t vb) const;

  Array<std::int32_t> lengths{3u, 0};
  Matrix<std::int32_t> programs{3u, static_cast<std::uint32_t>(kStackCodes)};
  Array<std::int32_t> coords{3u, 0};
  // The colours that scheme 3 mixes (the base's colour_a and colour_b are the engine's).
  ft_Color mix_a, mix_b;
  std::int32_t program_count = 1;
  std::int32_t scheme = 1;
  float x_range = 1, y_range = 1;
  bool compose = false;
};
