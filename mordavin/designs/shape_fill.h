// Design 14: rebuilds the picture on the screen as a mosaic. It walks every area of
// the group in tiles, averages the screen colour under each tile and paints the tile
// again as one shape in that colour (or a brightness-scaled design colour, or an
// element of the engine); a band of tiles may be left out as a window on the old
// picture.
#pragma once
#include <cstdint>
#include <ostream>

#include "engine/saver.h"

class ShapeFillSaver : public Saver {
 public:
  ShapeFillSaver();

  std::int32_t number() const override { return 14; }
  void print(std::ostream& os) const override;
  void draw() override;
  void draw_spread11() override { draw(); }
  std::int32_t run_minutes() const override { return 4; }

  // Whether the tile at unit (x, y) lies in the left-out band.
  bool left_out(float x, float y) const;

  std::int32_t xa = 6;
  std::int32_t ya = 6;
  bool bb = false;
  bool ca = true;
  std::int32_t st = 0;
  std::int32_t sh = 0;
  bool mapped = false;
  float xma[2] = {1, -1};
  float yma[2] = {1, -1};
  // The area at which a waiting message stopped the walk (compared, never followed).
  const Area* resume_area = nullptr;

 private:
  // One tile at (x, y) of `area`.
  void tile(Area& area, float x, float y, float apw, float aph);
  POINT pixel_of(const Area& area, float x, float y) const;
};
