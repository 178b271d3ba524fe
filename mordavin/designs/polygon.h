// Design 7: one polygon picture per run in every area: shrinking stacks of filled or
// outlined polygons, the engine's shapes, a single outline, all chords of a polygon, or
// a bevelled frame after which the areas shrink to the frame's inside. Edges may be
// drawn as several copies turned about the area centre.
#pragma once
#include <cstdint>
#include <ostream>

#include "engine/saver.h"
#include "ftarray.h"

// Copy i of `copies` of a point: scaled by 0.70710678 (times 1 - i / copies when
// shrinking) and turned by i full turns / copies about the centre.
void turned_copy(int i, int copies, bool shrink, float& x, float& y);

class PolygonSaver : public Saver {
 public:
  PolygonSaver();

  std::int32_t number() const override { return 7; }
  void print(std::ostream& os) const override;
  void draw() override;
  void draw_spread11() override { draw(); }
  std::int32_t spare_value() const override { return 7; }
  std::int32_t run_minutes() const override { return 2; }

  // One edge between unit points in `copies` turned copies.
  void edge(float x0, float y0, float x1, float y1, const ft_Color& colour);
  // The four bevel pieces; false when a step stopped them.
  bool bevel(bool shaded);
  // Rebuilds the areas as the boxes inside the bevel frame.
  void shrink_to_frame();

  std::int32_t kind = 0;
  std::int32_t copies = 1;
  bool shrink_copies = false;
  float inset = 0.25f;
  std::int32_t shrink_steps = 1;

 private:
  void stack(bool filled);
  void outline_edges(const Array<float>& xs, const Array<float>& ys, bool top_up_each);
  void chords();
};
