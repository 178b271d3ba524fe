// tindrel's fractal: a random escape-time iteration of Mandelbrot or Julia kind,
// tested on a coarse grid, computed in blocks and drawn in rings from the centre.
#pragma once
#include <cstdint>
#include <vector>

#include "complex_ops.h"
#include "saver.h"

// The developer switch "/Z": single pixels from the start.
bool cmdline_has_z();

// One byte per pixel: the count found so far, 0 for none.
extern std::vector<std::uint8_t> known;
extern bool use_known;

class MandelSaver : public Saver {
 public:
  MandelSaver();
  int number() const override { return 1; }
  void draw() override;
  void print(std::ostream& os) const override;

  // Chooses and tests parameters until a try is accepted or 201 tries were made.
  void set_up();
  // The colour count of one pixel.
  std::uint32_t pixel_value(ValueList& list, int px, int py);
  // The family step on z.
  void step(ValueList& list);

  cplx c, julia_c, z;
  int op_count = 0;
  int ops[12] = {};
  int julia = 0;
  bool general_window = true;
  double bailout = 2;
  bool norm_bailout = false;
  int extra_count = 0;
  std::vector<int> extra_sources, extra_ops;
  float half_width = 1, centre_x = 0, half_height = 1, centre_y = 0;
  cplx exponent2{1, 0};
  int family = 0;
  cplx exponent{3, 0};
  int x = 0, y = 0, colour_offset = 0;
  bool ready = false;
  int block_w = 32, block_h = 24;
  bool blocks_reduced = false, single_pixel = false, block_pass = true;
  float x_scale = 0, y_scale = 0;
  int width = 0, height = 0;
  int ring_left = 0, inner_left = 0, ring_top = 0, inner_right = 0, ring_right = 0, ring_bottom = 0;
  // Tries of set_up so far; kept across draw calls, so a picture whose tries are cut
  // short by input still ends after 201 of them.
  int tries = 0;
  int palette_size = 256;

  // One block of the current block pass, then the next block position.
  void block_step();
  // One pixel of the centre-out pass, then the next pixel of the ring (or the next ring).
  void ring_step();

 private:
  std::uint8_t& known_at(int px, int py) { return known[static_cast<std::size_t>(px) * height + py]; }
};
