// Design 15: shades the areas with a colour ramp between two colours, row by row from
// the top: a straight ramp down the rows, or rings around the home point. On a palette
// display each row is one line; otherwise a run of small filled cells.
#pragma once
#include <cstdint>

#include "engine/saver.h"
#include "ftcolor.h"

class RingShadeSaver : public Saver {
 public:
  RingShadeSaver();

  std::int32_t number() const override { return 15; }
  void draw() override;
  void restart_kind() override;
  std::int32_t run_minutes() const override { return 2; }

  // The colour of ramp position d (rows: y + 1; rings: the distance to the home point).
  ft_Color shade_at(double d, const int slope[3]) const;
  // The channel slopes over the ramp's span.
  void slopes(int slope[3]) const;

  // Ramp ends (the base's colour_a and colour_b are the engine's ramp colours).
  ft_Color shade_a;
  ft_Color shade_b;
  bool radial = false;
  float cell_w = 0;
  float cell_h = 0;

 private:
  void paint_row(const int slope[3]);
};
