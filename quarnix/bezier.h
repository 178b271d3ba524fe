// The Bezier module: a chain of control points bounces around the drawing area and
// cubic curves through it are drawn on every step with a wide pen whose colour walks
// up and down the palette. An eraser chain replays the same motion a fixed number of
// frames later in black, with the settings recorded for each frame.
#pragma once
#include <cstdint>
#include <memory>

#include "controls.h"

namespace quarnix {

inline constexpr int kBezierHistory = 300;
inline constexpr int kBezierPoints = 44;  // 2 * 20 curves + 4

// The drawing settings of one frame, as recorded for its eraser.
struct BezierFrame {
  std::int32_t symmetry = 1, tilesX = 1, tilesY = 1, penWidth = 1, speed = 1, tileType = 0;
  float angleStep = 6.2832f;
};

struct BezierChain {
  POINT p[kBezierPoints] = {};
  std::int32_t dx[kBezierPoints] = {}, dy[kBezierPoints] = {};
};

// A point may be at minX..maxX-1 and minY..maxY-1.
struct BezierBounds {
  int minX = 0, maxX = 0, minY = 0, maxY = 0;
};

struct BezierState {
  std::unique_ptr<BezierFrame[]> history;
  BezierFrame current;
  int head = 0, tail = 0;
  int B = 1, P = 6;
  BezierChain drawing, eraser;
  int trail = 300, framesDrawn = 0;
  int colour = 0, colourStep = 1;
  BezierBounds bounds;
  int halfW = 0, halfH = 0;
  std::uint32_t endTime = 0;
};
extern BezierState g_bezier;

void InstallBezierOps(EffectModule* m);

// Moves the first `count` points by the frame's speed; a point whose next place would
// leave the bounds turns back and stays where it is this step.
void BouncePoints(BezierChain& chain, int count, const BezierFrame& frame, const BezierBounds& bounds);
// The next pen colour: 1, 2, ... 235, 234, ... 0, 1 ...
void NextBezierColour(int& colour, int& step);
// How many curves a chain of `beziers` asked-for curves draws (neighbours share points).
inline int BezierCurveCount(int beziers) { return (beziers + 1) / 2; }

}  // namespace quarnix
