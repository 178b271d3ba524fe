// Design 27: for each area of its group a block of the picture on the screen is copied
// into a memory bitmap and painted back over the whole area, enlarged by nearest pixel,
// by linear or spline interpolation per row, column and colour channel, or laid on a
// scaled, turned plane seen in perspective. An interrupted area is continued.
#pragma once
#include <cstdint>
#include <ostream>

#include "engine/layout.h"
#include "engine/saver.h"
#include "ftarray.h"
#include "winapi.h"

class SplineWarpSaver : public Saver {
 public:
  SplineWarpSaver();
  ~SplineWarpSaver() override;

  std::int32_t number() const override { return 27; }
  void print(std::ostream& os) const override;
  void draw() override;
  bool fits_mode1() const override { return false; }
  std::int32_t spare_value() const override { return 4; }
  std::int32_t run_minutes() const override;

  std::int32_t kind = 0;
  bool clear_first = false;
  bool cleared = false;
  HDC mem_dc = nullptr;
  bool block_held = false;
  HBITMAP block_bitmap = nullptr;
  HGDIOBJ old_bitmap = nullptr;
  float block_scale = 1;
  std::int32_t block_w = 2, block_h = 2;
  std::int32_t col = 0, row = 0;
  Array<std::int32_t> channel_interp{3u, 0};
  float plane_scale = 1;
  // The place in the list of areas of the area a waiting message interrupted (-1: none).
  std::int32_t resume_index = -1;
  // Pixels painted so far (tests).
  std::int64_t painted = 0;

 private:
  // Paints one area; false when a waiting message stopped it.
  bool paint_area(Area& a);
  bool take_block(Area& a, int W, int H);
  void drop_block();
  void clear_target(Area& a, int W, int H);
  ft_Color block_pixel(int x, int y) const;
  bool nearest(Area& a, int W, int H, int cstep, int rstep);
  bool interpolated(Area& a, int W, int H, int cstep, int rstep);
  bool tilted(Area& a, int W, int H, int cstep, int rstep);
};

// The pixel box that the plane's four corners (already projected to unit points) cover
// in a W x H area: left, top, right, bottom, the maxima limited to W and H and the
// minima to 0.
void plane_box(const float* xs, const float* ys, int W, int H, int box[4]);
