// The Cyclic module: objects on coupled sine orbits around the centre stamp a polygon
// along their paths; an identical eraser set replays the same motion some frames later
// in black, using the recorded drawing parameters of every frame.
#pragma once
#include <cstdint>
#include <memory>

#include "controls.h"
#include "stamp.h"

namespace quarnix {

inline constexpr int kOrbitObjects = 101;
inline constexpr int kCyclicHistory = 300;

struct OrbitObject {
  std::int32_t x = 0, y = 0, prevX = 0, prevY = 0;
  float phi = 0.0f;
};

struct OrbitSet {
  float a = 0, b = 0, c = 0, d = 0;  // d is kept equal to sin c
  OrbitObject obj[kOrbitObjects];
};

struct StrokeRecord {
  ShapeStamp stamp;
  float incA = 0, incB = 0, incC = 0;
  std::int32_t planar = 1, tilesX = 1, tilesY = 1, tileType = 0;
};

struct CyclicState {
  std::unique_ptr<OrbitSet> drawn, eraser;
  std::unique_ptr<StrokeRecord[]> history;
  StrokeRecord live;
  int head = 0, tail = 0;
  int objectCount = 1;
  int calm = 26;
  int trail = 300;
  bool pulse = false;
  float pulseTime = 0, pulseStep = 0;
  int colour = 0, colourDir = 1;
  int framesDrawn = 0;
  int xMotion = 1, yMotion = 1;
  int centreX = 0, centreY = 0;
  float amplitude = 0;
  std::uint32_t endTime = 0;
};
extern CyclicState g_cyclic;

void InstallCyclicOps(EffectModule* m);

// Puts every object at the centre with its orbit angle and zeroes the phases.
void ResetOrbitSet(OrbitSet& set, int n, int centreX, int centreY);
// One orbit step: new positions by the two motion rules, then the phases advance.
void OrbitStep(OrbitSet& set, const StrokeRecord& rec, int n, int xMotion, int yMotion, int centreX, int centreY,
               float amplitude);
// The next stamp colour: 1, 2, ... 235, 234, ... 0, 1 ...
void NextCyclicColour(int& colour, int& dir);
// The pulsing stamp size for a phase: 70..140.
float PulseSize(float t);
// The stamp size used in one tile of a tiles-wide by tiles-high grid.
float TiledStampSize(float size, int tilesX, int tilesY);
// The three phase increments for a calmness S (three draws of the generator).
void DrawIncrements(StrokeRecord& rec, int calm);

}  // namespace quarnix
