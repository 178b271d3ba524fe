// Design 9: a post-processing design. For every area of the layout it takes a snapshot
// of the area into a memory bitmap and repaints the area from it with one of 14
// effects: outline zoom (0), jitter (1, 10), linear and spline channel resynthesis
// (2, 6), point-map remap (3), polar unwrap (4), wave and fold displacement (5, 9),
// dots (7, 13), tiles (8), shade (11) and swirl (12). One pass over the areas is one
// section.
#pragma once
#include <array>
#include <cstdint>
#include <ostream>
#include <vector>

#include "engine/saver.h"
#include "ftarray.h"

namespace effect {

// Triangle wave of period 2 for t >= 0: 1 at even t, -1 at odd t.
float tri(float t);
// Source point of the polar unwrap for the unit point (su, sv).
void polar_source(float& su, float& sv, bool mirror, bool fold);
// Source point of the swirl: turned by an angle growing with the distance.
void swirl_source(float& su, float& sv, float x_adj);
// One channel shaded by s in [-1, 1]: darkened for s >= 0, lightened towards white below.
int shade_channel(int c, float s, float split, float rest);
// A resynthesised channel value brought into 0..255: clamped, or shifted once by
// `shift` when out of range; then cut down to a multiple of q.
int settle_channel(int c, bool clamp, int shift, int q);
// Sample positions across n pixels from fractions: at most n - 1, each at least one
// pixel past the one before.
std::vector<float> positions(const std::vector<float>& stops, int n);

}  // namespace effect

class ScreenEffectSaver : public Saver {
 public:
  ScreenEffectSaver();
  ~ScreenEffectSaver() override;

  void print(std::ostream& os) const override;
  std::int32_t number() const override { return 9; }
  void draw() override;
  bool fits_mode1() const override;
  std::int32_t spare_value() const override { return 14; }
  std::int32_t run_minutes() const override;

  std::int32_t effect = 0;
  bool clear_first = false;
  bool cleared = false;
  std::int32_t zooms = 1;
  bool dark_jitter = false;
  float jitter = 1;
  std::vector<POINT> clip_points;
  Array<float> clip_x{0u, 0}, clip_y{0u, 0};
  std::int32_t dots_left = 0;
  bool clamp_channels = false;
  std::array<std::vector<float>, 3> stops_x, stops_y;
  bool same_grid = false;
  std::array<std::int32_t, 3> channel_interp{0, 0, 0};
  std::array<std::int32_t, 3> quanta{1, 1, 1};
  std::int32_t col = 0;
  bool palette_snap = false;
  bool use_map = false;
  std::int32_t tile_w = 8, tile_h = 8;
  bool wave_a_on = false, wave_b_on = false;
  bool fold_a = false, fold_b = false;
  float freq_a = 1, amp_a = 1, freq_b = 1, amp_b = 1;
  bool series_a = false, series_b = false;
  bool shade_series = false;
  float shade_split = 0.9f;
  float shade_rest = 0.1f;
  // Position in the area list at which an interrupted pass continues (-1: none).
  std::int32_t resume_area = -1;

 private:
  // What the draw loop hands to an effect for one area.
  struct Box {
    Area* area;
    int w, h, x0, y0, ytop, ybot;
  };
  bool take_snapshot(const Box& b);
  void drop_snapshot();
  std::uint32_t snap(int x, int y) const;
  void clear_box(const Box& b, int left, int top, int w, int h);
  void clear_once(const Box& b);
  void zoom(const Box& b);
  void remap(const Box& b);
  void shade(const Box& b);
  void resynthesise(const Box& b);
  void dots(const Box& b);
  void tiles(const Box& b);
  void draw_stops(std::vector<float>& out);

  HDC mem_dc = nullptr;
  HPALETTE old_palette = nullptr;
  bool snapshot_held = false;
  HBITMAP snapshot = nullptr;
  HGDIOBJ old_bitmap = nullptr;
};
