// Design 13: a pen on the last of a chain of circles, each rolling inside the one
// before it, traces an epicycle curve; each frame paints one colour-ramped segment.
#pragma once
#include <cstdint>
#include <ostream>

#include "engine/saver.h"
#include "ftarray.h"

// The pen of a chain of circle radii r[0..n-1] (n >= 3) at drive angle a, divided by
// `reach`. The second pen adds x_phase inside every cosine and y_phase inside every
// sine (0 and 0 give the first pen).
void gear_pen(const Array<float>& r, double a, double reach, double x_phase, double y_phase, float& x, float& y);
// The sum of the arm lengths of a chain: |r(i-1) - r(i)| for i = 1..n-2, plus |r(n-1)|.
double gear_reach(const Array<float>& r);

class GearSaver : public Saver {
 public:
  GearSaver();

  std::int32_t number() const override { return 13; }
  void print(std::ostream& os) const override;
  void draw() override;
  void draw_spread4() override;
  void draw_spread10() override;
  void draw_spread12() override;
  void restart_kind() override { setup_style(lt); }
  std::int32_t run_minutes() const override { return 2; }

  // One frame: pen position, other end, segment, drive advance.
  void frame_step(double drive_step);

  Array<float> arms{3u, 0};
  float drive = 0;
  float reach = 1;
  bool twin = false;
  float x_phase = 0, y_phase = 0;
};
