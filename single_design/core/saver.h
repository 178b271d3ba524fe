// The small design base of the single-design savers: the design's own generator, a
// table of random values, the palette rotation that runs while it draws, and its run
// length.
#pragma once
#include <ostream>

#include "ftarray.h"
#include "ftprintable.h"
#include "ftrandom.h"
#include "ftrange.h"

class ft_Dc;

class Saver : public Printable {
 public:
  Saver();
  ~Saver() override = default;
  void print(std::ostream& os) const override;
  virtual int number() const { return 0; }
  virtual void draw() = 0;

  // Lets the design draw one step on the paint context.
  void attach(ft_Dc& d);
  // True (and finish set) once the design has run its run length.
  bool run_expired();
  // One palette-rotation step.
  void idle();
  // A fresh draw of rand in [0, 1).
  double u() { return rand.next() * 1e-9; }

  ft_Dc* dc = nullptr;
  ft_Random rand;
  int rotation_mode = 0;
  int rotation_delay = 0;
  int rotation_countdown = 0;
  int steps_per_direction = 0;
  int steps_left = 0;
  IntRange rotation_range{0, -1};
  bool finish = false;
  Array<float> values{50u, 0};
  unsigned start_clock = 0;
};
