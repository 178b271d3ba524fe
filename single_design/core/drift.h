// veruvi's drifting designs: a line whose endpoints drift along sine paths (or along a
// chain of rolling circles), drawn in rotated, mirrored and tiled copies, with a trail
// that is erased at its far end.
#pragma once
#include <ostream>
#include <vector>

#include "saver.h"

// A line from P to Q in unit-square coordinates ([-1, 1] on both axes).
struct Segment {
  float px = 0, py = 0, qx = 0, qy = 0;
};

// How one line becomes the whole figure: rotated copies and tiles.
struct FigureForm {
  int rotes = 1;
  bool do_poly = false, reflect = false, in_out = false, in_out_unit = false, in_out_alternate = false;
  int tiles_x = 1, tiles_y = 1;
};

// Copy s of the line (x1, y1)-(x2, y2): mirrored on odd copies when reflecting, then
// turned by s / rotes of a full turn (the polygon forms join copy s to copy s + 1).
Segment rotated_copy(const FigureForm& f, int s, float x1, float y1, float x2, float y2);
// The rotated copy in tile (i, j): mirrored in odd columns and rows, then mapped into
// the tile's part of the unit square.
Segment tiled(const FigureForm& f, const Segment& r, int i, int j);
// The measure t in [0, 1] that picks a line's colour for vary_color 1 to 6; `m` is the
// mapped line, (x1, y1) the first endpoint as passed, `freq` the design's frequencies.
double colour_measure(int vary_color, const Segment& m, float x1, float y1, bool abs_dx, bool abs_dy,
                      const float* freq);
// Polar radius r and angle a (in half turns) to a point turned by 45 degrees.
void rotate45(float& r, float& a);

// The four trail buffers (x1, y1, x2, y2 of the last lines), shared by every design.
inline constexpr int kTrailSize = 1000;
struct TrailBuffers {
  float x1[kTrailSize] = {}, y1[kTrailSize] = {}, x2[kTrailSize] = {}, y2[kTrailSize] = {};
};
extern TrailBuffers trail;

class DriftSaver : public Saver {
 public:
  DriftSaver();
  int number() const override { return 1; }
  void draw() override;
  void print(std::ostream& os) const override;

  // Draws one line in all its rotated and tiled copies; `drawing` false erases with `colour`.
  void paint_figure(float x1, float y1, float x2, float y2, std::uint32_t colour, bool drawing);
  // The line and the mirrored copies chosen by `reflections`.
  void paint_reflected(float x1, float y1, float x2, float y2, std::uint32_t colour, bool drawing);
  // The once-per-design palette wipe.
  void set_colours();
  int to_pixel_x(float x) const;
  int to_pixel_y(float y) const;
  FigureForm form() const;

  float frequencies[4] = {}, phases[4] = {}, unused[4] = {}, times[4] = {}, speeds[4] = {};
  float lag2 = 0;
  int colour_index = 0;
  float half_width = 1, half_height = 1;
  int trail_index = 0, trail_length = 1;
  bool set_colours_done = false, trail_full = false;
  int rotes = 1;
  float min_x = -1, min_y = -1, max_x = 1, max_y = 1;
  int vary_color = 0, vary_color_range = 0;
  std::uint32_t colour_a = 0, colour_b = 0;
  bool abs_dx = false, abs_dy = false;
  int tiles_x = 1, tiles_y = 1;
  bool polar1 = false, polar2 = false;
  bool do_poly = false, reflect = false, in_out = false, in_out_unit = false, in_out_alternate = false;
  int reflections = 0;
  int frame_wait = 1;

 protected:
  // The erase colour: the palette's last entry.
  std::uint32_t erase_colour() const;
  // The palette colour of colour_index; then colour_index steps on.
  std::uint32_t next_colour();
  // Erases the oldest line when the trail is full, then stores this one.
  void store_line(float x1, float y1, float x2, float y2, bool reflected, std::uint32_t e);
  // Waits out the rest of the frame (or until a message is pending).
  void frame_end(unsigned began) const;
  // The colour of one mapped copy.
  std::uint32_t line_colour(const Segment& m, float x1, float y1, std::uint32_t colour) const;
  void line(const Segment& m, std::uint32_t colour);
};

class DriftGearSaver : public DriftSaver {
 public:
  DriftGearSaver();
  int number() const override { return 2; }
  void draw() override;
  void print(std::ostream& os) const override;
  // Endpoint k (0 or 1) at the current angle.
  void point(int k, float& x, float& y) const;

  std::vector<float> radii;
  float arm_phases[2] = {};
  float angle = 0;
  float total = 1;
  bool single_point = false;
};
