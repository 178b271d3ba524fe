// Design 19: a neighbourhood filter over the picture already on a palette screen. One
// pass rewrites every area of the group row by row, each new pixel computed from a
// rectangular neighbourhood of the area as it was when the pass reached it (average,
// edge marks, a random kernel, a ring average, a one-sided smear), or, in kind 5, the
// rows grow as generations of a one-dimensional cellular automaton. Its class stands in
// for the text design while the saver is tired.
#pragma once
#include <cstdint>
#include <ostream>
#include <vector>

#include "engine/saver.h"
#include "ftarray.h"
#include "ftmatrix.h"

class FilterSaver : public Saver {
 public:
  FilterSaver();

  void print(std::ostream& os) const override;
  std::int32_t number() const override { return 19; }
  void draw() override;
  void draw_spread11() override { draw(); }
  bool fits_mode1() const override { return false; }
  std::int32_t spare_value() const override { return 8; }
  std::int32_t run_minutes() const override { return 10; }

  std::int32_t x_area_pixels = 3;
  std::int32_t y_area_pixels = 3;
  std::int32_t kind = 0;
  std::int32_t threshold = 1;
  bool feedback = false;
  // Random picture values instead of the screen's: palette indices, or single channels.
  bool use_random_index = false;
  bool use_random_red = false, use_random_green = false, use_random_blue = false;
  bool filter_rgb = false;
  std::int32_t level = 0;
  Matrix<std::int32_t> weights{1u, 1u};
  Matrix<float> kernel{1u, 1u};
  Matrix<float> kernel_red{1u, 1u}, kernel_green{1u, 1u}, kernel_blue{1u, 1u};
  std::int32_t blend = 0;
  std::int32_t spare_pick = 0;
  std::int32_t states = 0;
  Array<std::int8_t> rule{0u, 0};
  std::int32_t index_offset = 0;
  std::int32_t row_progress = 0;
  // Position in the area list at which an interrupted pass continues (-1: none).
  std::int32_t resume_area = -1;

  // The working windows of one area: width columns (one per pixel column) by
  // y_area_pixels rows of the picture, the newest row last. Entry (x, j) of a window
  // is at [j * width + x].
  struct Windows {
    int width = 0, rows = 0;
    std::vector<std::int32_t> index, red, green, blue;
    void make(int w, int h);
    std::int32_t* row(std::vector<std::int32_t>& v, int j) { return v.data() + static_cast<std::ptrdiff_t>(j) * width; }
  };
  Windows win;

  // Colours of the marking kinds for the current draw.
  std::uint32_t mark_colour = 0;
  // The colour of pixel x of the current row from the windows rows 0..count-1 (centre:
  // the row of the pixel itself), as a colour value; false when the pixel is left as
  // it is. `stop` is asked after every neighbourhood column.
  bool compute(int x, int count, int centre, std::uint32_t& out, bool (*stop)() = nullptr);
  // Whether the last compute set a mark (kinds 1, 4 and 7).
  bool marked = false;

  void set_mark_colour();

 private:
  void work_on(Area& a);
  void fill_window(HDC snap, int x0, int y0, int row, int j, int s, int w);
  void paint(int x, int y, std::uint32_t colour);
};

// The odd value of v: 2 trunc(v / 2) + 1.
inline std::int32_t make_odd(std::int32_t v) { return 2 * (v / 2) + 1; }
