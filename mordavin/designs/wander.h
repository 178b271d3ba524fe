// Design 1: a point wanders through the area shape by one of twelve motion rules
// (turtle walks, jitter, spirals, polar waves, random affine maps, jumps) and leaves a
// track of the current element kind, optionally as turned copies.
#pragma once
#include <cstdint>
#include <ostream>

#include "engine/saver.h"
#include "ftarray.h"

class WanderSaver : public Saver {
 public:
  WanderSaver();

  std::int32_t number() const override { return 1; }
  void print(std::ostream& os) const override;
  void draw() override;
  std::int32_t spare_value() const override { return 12; }
  std::int32_t run_minutes() const override { return 2; }

  // Moves the point one frame by `rule`; false when rule 10 let it escape or collapse
  // (the design has then ended and the point kept its value).
  bool move();
  // One frame: move, then paint the point or bring it back into the shape.
  void frame_step();

  float x = 0, y = 0;
  std::int32_t copies = 1;
  std::int32_t flip = 1;
  std::int32_t rule = 0;
  double t = 0;
  float theta = 0;
  float radius = 0;
  float turn_chance = 0;
  float heading = 0;
  float phase = 0;
  std::int32_t sign_x = 1, sign_y = 1;
  std::int32_t maps = 0;
  // Per map: the 2 x 2 matrix row by row, the translation, the cumulative odds.
  Array<float> map_matrix{1u, 0};
  Array<float> map_shift{1u, 0};
  Array<float> map_odds{1u, 0};
  // How many frames painted their point (tests).
  std::int64_t painted = 0;

 private:
  float random_angle();
  std::int32_t random_sign();
  void build_maps();
  float clamp_to_shape(float px, float py) const;
};
