// Design 26: a small 3-D figure (a prism, a flat grid of squares, one square, bundles
// of lines, a cube or a ring) tumbles by angles that follow wave series of the frame
// count while a copy drifts inside the unit cube; nothing is erased, so the figure
// leaves trails. The flat grid is painted once, square by square.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <ostream>
#include <vector>

#include "engine/exprprog.h"
#include "engine/geom3d.h"
#include "engine/saver.h"
#include "engine/wave.h"

class SurfaceSaver : public Saver {
 public:
  SurfaceSaver();

  std::int32_t number() const override { return 26; }
  void print(std::ostream& os) const override;
  void draw() override;
  void draw_spread8() override;
  void draw_spread10() override;
  void draw_spread9() override;
  void draw_spread12() override;
  void restart_kind() override { setup_style(lt); }
  std::int32_t run_minutes() const override { return kind == 5 ? 4 : 3; }

  // Builds the figure of `kind` from `half_size` and `rotation`, and scales `decr` by
  // its cost.
  void build_figure();

  float half_size = 0;
  std::int32_t kind = 0;
  std::vector<Point4> points;
  std::vector<Edge> edges;
  std::vector<Array<Point4>> faces;
  std::array<WaveSeries, 3> turn_waves{WaveSeries(false, true), WaveSeries(false, true), WaveSeries(false, true)};
  std::array<WaveSeries, 3> drift_waves;
  std::unique_ptr<ExprProgram> colour_program;
  std::int32_t cycle_lo = 0, cycle_hi = 1;
  std::int32_t cycle_step = 1;
  std::int32_t cycle_index = 0;
  float drift = 1;
  std::array<float, 3> rotation{0, 0, 0};
  std::int32_t cells_x = 1, cells_y = 1, cells_z = 1;
  std::int32_t colouring = 0;
  std::int32_t colour_cycle = 2;
  bool fixed_width = false;

 private:
  void wire_frame();
  void one_square();
  void cube();
  void grid();
  // Fills a copy of the points moved by the drift of f, projected; false (nothing
  // painted) when `only_facing` and the copy turns away from the eye.
  bool paint_face(const Array<Point4>& pts, float f, const ft_Color& colour, bool dim_back, bool only_facing);
};

// Whether the polygon of the first three points faces the eye at (0, 0, -5).
bool faces_eye(const Point4& p0, const Point4& p1, const Point4& p2);
