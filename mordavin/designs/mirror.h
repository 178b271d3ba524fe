// Design 23: a random block of the screen tiled over every area of the group, each
// tile mirrored or not so that neighbours meet as mirror images (kind 0 alternating,
// kind 1 alternating from a random start or never per direction, kind 2 never, the
// block's edges first blended with their mirror images so that plain copies join
// softly).
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/saver.h"

// The edge blend of kind 2 on a block of 0xRRGGBB pixels, row by row (w by h): the
// outer quarter rows and columns mixed with the mirrored rows and columns of the
// unchanged block, half and half at the edge. `stop` is asked before every row or
// column; when it answers true the blend ends there.
void blend_mirror_edges(std::vector<std::uint32_t>& px, int w, int h, const std::function<bool()>& stop);

class MirrorSaver : public Saver {
 public:
  MirrorSaver();

  std::int32_t number() const override { return 23; }
  void draw() override;
  void draw_spread8() override;
  void draw_spread10() override;
  void draw_spread9() override;
  void draw_spread12() override;
  bool fits_mode1() const override { return false; }
  std::int32_t run_minutes() const override { return 4; }

  std::int32_t kind = 0;
  std::int32_t block_w = 8;
  std::int32_t block_h = 4;
  // Position in the area list at which an interrupted tiling continues (-1: none).
  std::int32_t resume_area = -1;
  // The block's place on the screen in the last draw; tiles painted in it.
  POINT block_at{0, 0};
  std::int32_t tiles = 0;

 private:
  void blend_edges(HDC mem);
  void tile_areas(HDC mem);
};
