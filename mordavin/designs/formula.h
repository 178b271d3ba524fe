// Design 22, also the factory's default: every point (or, in line mode, every row) of
// the area shape gets a colour from up to three random two-variable formulas, the
// channels. A channel is a Fourier series, a pair of wave series, an expression
// program, a smooth random surface, noise or a quadratic bowl, and may first scale,
// fold, mirror or turn its coordinates into polar form.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <ostream>

#include "engine/exprprog.h"
#include "engine/saver.h"
#include "ftarray.h"
#include "ftcolor.h"
#include "ftmatrix.h"
#include "ftrandom.h"

class FormulaSaver : public Saver {
 public:
  FormulaSaver();

  std::int32_t number() const override { return 22; }
  void print(std::ostream& os) const override;
  void draw() override;
  std::int32_t spare_value() const override { return 6; }
  std::int32_t run_minutes() const override;

  // The value of channel k at formula coordinates (x, y).
  float value(int k, float x, float y, ExprStack& stack);
  // The y factors of Fourier channels for the row at formula coordinate fy.
  void fill_row_table(float fy);
  // The colour of channel values (v for scheme 1, v0..v2 for scheme 3) as an RGB value;
  // false when the colour is a palette entry, which goes to `index`.
  bool colour_of(float v, const float* vk, ft_Color& colour, int& index) const;

  std::unique_ptr<ExprProgram> program;
  std::int32_t scheme = 1;
  std::int32_t channels = 1;
  Array<std::int32_t> kinds{3u, 0};
  Array<std::int32_t> combine{3u, 0};
  // The colours of scheme 3 (channel value 0, and where values move).
  ft_Color mix_colour_a, mix_colour_b;
  float x_lo = -1, x_hi = 1;
  float y_lo = -1, y_hi = 1;
  std::int32_t terms = 2;
  std::int32_t terms_y = 2;
  Matrix<float> amp_x{3u, 2u}, amp_y{3u, 2u};
  Matrix<float> phase_x{3u, 2u}, phase_y{3u, 2u};
  Matrix<float> row_table{3u, 2u};
  Array<std::int32_t> polar{3u, 0};
  Array<bool> fold_x{3u, 0}, fold_y{3u, 0};
  Array<float> folds_x{3u, 0}, folds_y{3u, 0};
  Array<bool> abs_x{3u, 0}, abs_y{3u, 0};
  bool line_mode = false;
  std::array<std::unique_ptr<RandomSurface>, 3> surfaces;
  Array<float> surface_scale{3u, 0};
  Array<float> scale_x{3u, 0}, scale_y{3u, 0};
  Array<float> noise_floor{3u, 0};
  Array<float> noise_span{3u, 0};
  bool compose = false;
  float quad_factor = 0;
  // Whether a waiting message may cut the scan short.
  bool poll = true;

 private:
  float draw_range(int size);
};

// A coordinate folded into a zigzag between -1 and 1 with `folds` teeth.
float fold_zigzag(float v, float folds);
