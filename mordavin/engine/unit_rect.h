// A rectangle inside the unit square [-1, 1] x [-1, 1] with its half sizes and centre
// kept beside the edges.
#pragma once

class UnitRect {
 public:
  // On a draw of 0.5 or more (app.rand) a random rectangle, otherwise the full square.
  UnitRect();
  UnitRect(float x0_, float y0_, float x1_, float y1_);

  void randomize();
  void reset();
  // Moves the sides of the shorter extent (the vertical ones on a tie) inward.
  void shrink();
  void update();

  float width() const { return x1 - x0; }
  float height() const { return y1 - y0; }

  float x0 = -1, y0 = -1;
  float x1 = 1, y1 = 1;
  float half_width = 1;
  float centre_x = 0;
  float half_height = 1;
  float centre_y = 0;
};
