// Design 2: straight line segments with colour ramps whose ends follow random wave
// series: sprays from an anchor, fans to an arc, closed wave polygons, stars, a sweeping
// radius and rotationally symmetric pairs of wave points (eight figures).
#pragma once
#include <cstdint>
#include <vector>

#include "engine/saver.h"
#include "engine/wave.h"
#include "ftarray.h"

// 100 wave series of the default random construction, built in order.
std::vector<WaveSeries> wave_bank();

class WaveLineSaver : public Saver {
 public:
  WaveLineSaver();

  std::int32_t number() const override { return 2; }
  void draw() override;
  void draw_spread11() override { draw(); }
  void restart_kind() override { setup_style(lt); }
  std::int32_t run_minutes() const override { return 3; }

  // One frame of the current figure.
  void frame_step();

  std::int32_t kind = 0;
  double t = 0;
  std::int32_t points = 2;
  // The banks are built in order, then own_wave (each from the shared generator).
  std::vector<WaveSeries> x_waves = wave_bank();
  std::vector<WaveSeries> y_waves = wave_bank();
  Array<float> x_phases{100u, 0};
  Array<float> y_phases{100u, 0};
  float arc_from = 0, arc_to = 0;
  float vertex_scale = 1;
  float x_period = 1, y_period = 1;
  float anchor_x_period = 1, anchor_y_period = 1;
  float hub[2] = {0, 0};
  bool palette_ramp = false;
  float sweep = 0;
  WaveSeries own_wave;
  std::int32_t turns = 1;
  std::int32_t pairs = 2;
  float t_step = 1;
  bool flat_start = false;
  float box[4] = {-1, -1, 1, 1};
  float x_offset = 0, y_offset = 0;
  bool mirror_odd = false;
  bool offset_pair = false;
  // Segments painted (tests).
  std::int64_t segments = 0;

  // The palette colour of segment i of n.
  static ft_Color ramp_colour(int i, int n);

 private:
  void anchor(bool screen_divisors, float& ax, float& ay) const;
  void vertex(int i, float& x, float& y) const;
  void segment(float sx, float sy, float ex, float ey, const ft_Color& colour);
  void clamp_home();
  bool copies(float px, float py, float qx, float qy, const ft_Color& colour);
  double spans = 1;  // the divisor d of figures 4 and 5
};
