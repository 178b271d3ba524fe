// Design 10: a point iterated through a random two-dimensional map; every new position
// is plotted as one element, scaled so that the orbit so far fits the unit square. The
// constructor keeps the first of up to 11 maps whose orbit neither cycles nor escapes
// within 1000 steps; the run ends early when the orbit cycles or escapes.
#pragma once
#include <cstdint>
#include <ostream>

#include "designs/map_program.h"
#include "engine/saver.h"

class IteratedMapSaver : public Saver {
 public:
  IteratedMapSaver();

  std::int32_t number() const override { return 10; }
  void print(std::ostream& os) const override;
  void draw() override;
  std::int32_t run_minutes() const override;

  MapPrograms maps;
  Orbit orbit;
  // Points plotted (tests).
  std::int64_t plotted = 0;
};
