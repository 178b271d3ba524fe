// Design 25: the picture on the screen redrawn as a relief in perspective. The screen
// is copied once into a memory bitmap, laid on a plane turned and tilted away from the
// viewer, and every pixel not of the last screen fill's colour rises from the plane as
// a short line, as high as it is bright, in its own colour. At most once in a while.
#pragma once
#include <cstdint>
#include <ostream>

#include "engine/saver.h"
#include "ftcolor.h"
#include "winapi.h"

class TiltSaver : public Saver {
 public:
  TiltSaver();
  ~TiltSaver() override;

  std::int32_t number() const override { return 25; }
  void print(std::ostream& os) const override;
  void draw() override;
  bool fits_mode1() const override { return false; }
  std::int32_t run_minutes() const override { return 8; }

  // Sees the point (x, y, z) of the picture's space; false when its depth Z is 0.
  bool project(double x, double y, double z, double& sx, double& sy) const;
  // The brightness of a pixel's channels by `axis_bits`, through the power curve.
  double brightness(int r, int g, int b) const;

  std::int32_t col = 0, row = 0;
  float focal = 0;
  float turn = 0;
  float tilt = 0;
  float distance = 0;
  float sin_turn = 0, sin_tilt = 0, cos_turn = 1, cos_tilt = 1;
  float low = 255;
  float high = 255;
  HDC mem_dc = nullptr;
  bool copy_held = false;
  HBITMAP copy_bitmap = nullptr;
  HGDIOBJ old_bitmap = nullptr;
  ft_Color fill_colour;
  std::int32_t fill_state = 0;
  bool use_power = false;
  float power = 1;
  // Lines drawn so far (tests).
  std::int64_t lines = 0;

 private:
  bool copy_screen();
  void fill_once();
  void finish_pass();
};

// The base point (bx, by) of a line moved along the line toward its top (tx, ty), which
// lies on a W x H screen: onto the nearer screen row, then the nearer screen column.
// False when the moved point is still off the screen.
bool clip_to_screen(int& bx, int& by, int tx, int ty, int W, int H);

// Minutes the saver has run (the saver window's clock, or the program's without one).
float saver_minutes();
