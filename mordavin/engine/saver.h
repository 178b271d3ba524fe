// The base class of every design of the multi-design saver and the machinery that runs
// a design inside WM_PAINT: the work budget `ic`, pacing, the time-up test, the end of
// a section and the cut-short `finish`.
//
// Use by the shell: construct a design (its constructor runs Saver::Saver first), call
// run_saver(design, dc) once per paint step while design.ic >= 1, and destroy it when
// the next design is chosen. Saver::finish cuts a design short. The layout (`areas`,
// make_spread) lives in engine/layout.h.
#pragma once
#include <cstdint>
#include <ostream>

#include "engine/host.h"
#include "engine/layout.h"
#include "engine/unit_rect.h"
#include "engine/wave.h"
#include "ftarray.h"
#include "ftcolor.h"
#include "ftmatrix.h"
#include "ftprintable.h"
#include "ftrandom.h"
#include "ftrange.h"
#include "winapi.h"

class ft_Dc;
class ft_Pen;
class ft_Brush;
class Sprite;
class Edge;

// Evaluation stack of the point expressions.
struct PointStack {
  float values[22] = {};
  std::int32_t top = -1;
};

class Saver : public Printable {
 public:
  Saver();
  ~Saver() override;
  Saver(const Saver&) = delete;
  Saver& operator=(const Saver&) = delete;

  // Slots 1 to 15.
  void print(std::ostream& os) const override;
  virtual std::int32_t number() const { return 0; }
  virtual void draw();
  virtual void draw_spread4() { draw(); }
  virtual void draw_spread5() { draw(); }
  virtual void draw_spread8() { draw(); }
  virtual void draw_spread10() { draw(); }
  virtual void draw_spread9() { draw(); }
  virtual void draw_spread12() { draw(); }
  // Not `draw`: the base body, so an unprepared design asks for a new layout at once.
  virtual void draw_spread11();
  virtual bool fits_mode1() const { return true; }
  virtual bool fits_mode() const { return fits_mode1(); }
  virtual std::int32_t spare_value() const { return 0; }
  virtual void restart_kind() { setup_kind(dt); }
  virtual std::int32_t run_minutes() const { return 1; }

  // Running (pacing, budget, time limit).
  bool step();
  void pace();
  bool time_up();
  void end_section();
  void finish();
  void random_frame();
  void random_depth();
  void scale_areas();
  void set_angle(double a);
  // Minutes since the design started, with fraction.
  float minutes_run() const;

  // Element kinds and styles.
  bool kind_allowed(std::int32_t kind) const;
  void kind_size(std::int32_t kind, float& width, float& height);
  std::int32_t pick_kinds(std::int32_t avoid);
  std::int32_t second_kind();
  std::int32_t kind_total();
  std::int32_t pick_count();
  void setup_kind(std::int32_t kind);
  void setup_style(std::int32_t style);

  // Layout measures of the design's frame.
  std::int32_t area_width_pixels() const;
  std::int32_t area_height_pixels() const;

  // Area shapes (unit coordinates; area may be null).
  float lower_edge(float v, const Area* area) const;
  float upper_edge(float v, const Area* area) const;
  float left_edge(float u, const Area* area) const;
  float right_edge(float u, const Area* area) const;
  bool inside(float u, float v) const;

  // Point mapping.
  void map_point(float& u, float& v);
  void rotate(float& u, float& v) const;
  float direction() const;

  // Point expressions, screen samples and the outline curve.
  float colour_at(std::int32_t index, float u, float v);
  // Chooses the point map: `transform_kind` and, for expressions, its two formulas.
  void pick_colours(bool once);
  void sample_colours();
  void random_point();

  // The design's sprite, made on first use.
  Sprite& sprite();
  // Drops the sprite; the next sprite() makes a new one from `prdt`.
  void drop_sprite();

  // The element painter: one element of `kind` at (x, y) with depth z (-1: none) in
  // every area of the current group; (sw, sh) is the element size.
  void paint_element(int kind, float sw, float sh, float x, float y, float z, ft_Color colour);

  // Strokes and dotted lines (unit coordinates; the *_area forms take frame points).
  void stroke_line(int mode, float xa, float ya, float xb, float yb, ft_Color colour, int n);
  void stroke_area(const Area& area, int mode, float xa, float ya, float xb, float yb, int width,
                   ft_Color colour, bool use_flips, bool use_pen_style);
  void scatter_line(float xa, float ya, float xb, float yb, ft_Color colour, int n);
  void scatter_area(const Area& area, float xa, float ya, float xb, float yb, ft_Color colour, bool use_flips);

  // Plotting and curves.
  void plot(float x, float y, float z);
  void plot_n(int n, float x, float y, float z);
  void bezier_line(float xa, float ya, float xb, float yb, ft_Color colour);
  void bezier_split(float ax, float ay, const float* X, const float* Y, int n, float bx, float by, ft_Color colour,
                    int depth = 0);
  void draw_line(float x1, float y1, float z1, float x2, float y2, float z2, ft_Color colour);
  void draw_edge(const Edge& edge, ft_Color colour);
  void for_areas_y(float y);

  // The line painter, in the design's line style and colour ramp.
  void paint_line(float x1, float y1, float x2, float y2, ft_Color colour);

  // Point painters of the scanning designs.
  void fill_at(float x, float y, int index);
  void fill_point(float x, float y, ft_Color colour);
  void fill_region(Area& area, float x, float y, ft_Color colour, bool use_flips);
  int sprite_size();

  // The dark background under a light design, at most once per design.
  void paint_background();

  // Box and spread painters (screen pixels).
  void blob_box(ft_Color colour, int a, int b, int c, int d);
  void blend_mask(ft_Color colour, int a, int b, int c, int d);
  void scribble_box(ft_Color colour, int a, int b, int c, int d);
  void fade_rows(ft_Color colour, int a, int b, int c, int d);
  void nested_rects(ft_Color colour, int a, int b, int c, int d);
  void radial_fan(ft_Color colour, int a, int b, int c, int d);
  void plot_spread(int kind, int x, int y, ft_Color colour);

  // Area painting helpers. Point lists are parallel x and y arrays of unit points.
  void random_shapes(Array<float>& xs, Array<float>& ys, bool for_clip);
  void fill_areas(DWORD rop);
  void scroll(float divisor);
  void draw_ellipses(int offset);
  // Both move the points into the frame in place, then paint them in every area.
  void draw_polygon(Array<float>& xs, Array<float>& ys, int offset);
  void fill_polygon(Array<float>& xs, Array<float>& ys, const ft_Brush& brush, int offset);
  void fill_rect(float x, float y, const ft_Brush& brush);
  void draw_shapes(int offset);
  void draw_frame_pen(bool with_brush);
  // A pixel point of a unit point in an area (frame, then the area's mirror flags).
  POINT area_point(const Area& a, float u, float v) const;

  // The current paint context during run_saver.
  ft_Dc* dc = nullptr;
  ft_Pen* pen = nullptr;
  ft_Brush* brush = nullptr;

  ft_Random rand;
  float units_per_pixel_x = 1, units_per_pixel_y = 1;
  std::int32_t pw = 1, ph = 1;
  std::int32_t variant = 0;
  std::int32_t colour_countdown = 0, colour_period = 0;
  std::int32_t width_countdown = 0, width_period = 0;
  std::int32_t width_step = 1;
  std::int32_t pen_style = 0;
  bool taper_dots = false;
  std::int32_t ic = 0;
  ft_Color pen_colour;
  ft_Color grey;
  std::int32_t pen_index = 0;
  std::int32_t palette_offset = 0;
  // How plotted points and lines are coloured (the line colour mode): 0 the one colour
  // given, 1 a ramp along the length, 2 a ramp by direction.
  std::int32_t colour_mode = 0;
  // How a ramp position or a scalar becomes a colour (the colour mode of a value): 0 a
  // palette entry, 1 a blend of the ramp colours, 2 a shade of the pen colour.
  std::int32_t ramp_kind = 0;
  std::int32_t anim_mode = 0;
  std::int32_t anim_period = 0, anim_countdown = 0;
  std::int32_t reverse_period = 0, reverse_countdown = 0;
  std::int32_t dla = 0;
  IntRange anim_range;
  bool outline = false;
  bool hollow = false;
  bool dep = false;
  UnitRect frame;  // drawn from app.rand by its own constructor
  std::int32_t decr = 1;
  float point_x = -1, point_y = -1, point_dir = -1;
  float prev_x = -1, prev_y = -1, prev_dir = -1;
  float float_e = 0;
  float x_adj = 0, y_adj = 0;
  float float_f = 0;
  Array<float> random_values{50u, 0};  // the design's chances: 50 draws in [0, 1)
  float shift_x = 0, shift_y = 0, shift_z = 0;
  std::int32_t random_index = 0;
  std::int32_t random_red = 0, random_green = 0, random_blue = 0;
  std::int32_t group = 0;
  std::int32_t lt = 0;
  std::int32_t style_count = 1;
  std::int32_t warp_count = 1;
  Array<std::int32_t> warp_ops{6u, 0};
  PointStack expr_stack;
  Array<std::int32_t> expr_lengths{2u, 0};
  Matrix<std::int32_t> expr_programs{2u, 22u};
  std::int32_t transform_kind = 0;
  Matrix<std::int32_t> sample{1u, 1u};
  float angle = 0, angle_cos = 1, angle_sin = 0;
  float float_g = 0;
  std::int32_t dt = 0;
  std::int32_t bzdt = 0;
  std::int32_t at = 0;
  std::int32_t element_count = 1;
  std::int32_t daw = 1, dah = 1;
  std::int32_t choice_c = 0;
  float dot_chance = 0;
  std::int32_t spread_skew = 1;
  float mfbw = 1, mfbh = 1;
  float size2_w = 1, size2_h = 1;
  std::int32_t frame_count = 0;
  // The line break: set when the point jumps, so the next connecting element only
  // records its point.
  std::int32_t pen_up = 1, int_b = 1;
  std::int32_t min_width = 1;
  std::int32_t mlw = 1;
  bool osc_on = false;
  std::int32_t osc_top = 1, osc_value = 1, osc_step = 1;
  bool half_flag = false;
  float quartic = 0;
  bool sparse = false;
  bool flag_r50 = false;
  float shift_x0 = 0, shift_y0 = 0;
  std::int32_t axis_bits = 1;
  std::int32_t choice_d = 0;
  bool flag_b = false;
  WaveSeries wave1, wave2, wave3;
  Array<float> vector_a{16u, 0}, vector_b{16u, 0};
  std::int32_t bz = 1;
  Array<std::int32_t> index_ramp{1u, 0};
  Array<std::int32_t> red_ramp{256u, 0}, green_ramp{256u, 0}, blue_ramp{256u, 0};
  std::int32_t pdt = 0;
  std::int32_t zero_a = 0;
  std::int32_t avt = 0;
  bool flag_r42 = false;
  bool early_flag = false;
  std::int32_t range_low = 0, range_high = 0;
  bool flag_c = false;
  std::int32_t int_c = 0;
  ft_Color colour_a, colour_b;
  bool outline_random = false;
  float outline_density = 0;
  bool outline_ready = false;
  Array<float> outline_x{1u, 0}, outline_y{1u, 0};
  Sprite* sprite_ptr = nullptr;
  std::int32_t prdt = 28;
  std::uint32_t start_clock = 0;
  std::uint32_t frame_clock = 0;
  bool glow_fade = false;
  std::int32_t end_dots = 0;
  bool flag_f = false, flag_g = false;
  bool running = true;
  float angle_a = 0, angle_b = 0, angle_c = 0;
  std::int32_t choice_e = 0;
  bool flag_h = true;
  bool flag_i = false;
  // Size of the dotted line style's marks, pixels: the pen's width.
  std::int32_t dot_size = 1;

 protected:
  double u();        // a draw of rand in [0, 1)
  double s();        // u * 2 - 1
  bool coin();
  std::int32_t range(std::int32_t n, std::int32_t k) { return rand.range(n, k); }

 private:
  void construct();
  void shrink_areas();
  void make_ramps();
  void remake_pen_and_brush(int width, int style);
  bool frame_big_enough() const;
};

// One paint step of the design (refusal, device-context preparation, the draw
// operation of the current spread type).
void run_saver(Saver& design, ft_Dc& c);

// Whether the design may run at all under the window's speed and run mode.
bool saver_fits(const Saver& design);

// Forgets the program run's first background request (the next one paints nothing).
void reset_first_background();

// Deepest halving of a Bezier curve.
inline constexpr int kBezierDepth = 20;

// Largest warp chain.
inline constexpr int kMaxWarps = 6;
