/*
 * Draws moving curves and takes them back frame by frame. The operations share g_bezier: start_op
 * fills it and copies the drawing chain to the eraser chain, then step_op and erase_one move one
 * chain each with the same BouncePoints. The ring of frames joins them: step_op writes at head,
 * erase_one reads at tail, and on a trail that is erased, equal indices mean that nothing is
 * waiting. allocate_op has to come first, as step_op draws nothing without the ring.
 */
#include "bezier.h"

#include <algorithm>
#include <new>

#include "dib.h"
#include "threads.h"
#include "win_crt.h"

namespace quarnix {

BezierState g_bezier;

namespace {

// Leaves target at its last value when the source is set, random or a sound that cannot be had
// now. A call that succeeds also moves c.phase on, so calling twice in a step would double the
// pace.
bool follow(EffectModule* m, int slot, std::int32_t& target) {
  ModuleControl& c = m->controls[slot];
  if (!ModuleSourceUsable(c.source)) return false;
  target = static_cast<std::int32_t>(MapLevelToRange(c.source, c.phase, static_cast<float>(c.Sense),
                                                     static_cast<float>(c.RangeLo), static_cast<float>(c.RangeHi)));
  return true;
}

// Keeps a frame's divisors usable whatever its controls or sources gave.
void settle(BezierFrame& f) {
  f.symmetry = std::max(1, f.symmetry);
  f.tilesX = std::max(1, f.tilesX);
  f.tilesY = std::max(1, f.tilesY);
  f.angleStep = 6.2832f / static_cast<float>(f.symmetry);
}

// Shrinks the curve by the tile counts and repeats it in each admitted tile. On 160 by 120 with 2
// by 2 tiles, the point (100, 50) becomes (50, 25), and (130, 25) in tile (1, 0).
void draw_tiled(EffectModule* m, const POINT* pts, const BezierFrame& f) {
  const int tileW = m->width / f.tilesX, tileH = m->height / f.tilesY;
  POINT scaled[4], moved[4];
  for (int k = 0; k < 4; ++k) scaled[k] = POINT{pts[k].x / f.tilesX, pts[k].y / f.tilesY};
  for (int i = 0; i < f.tilesX; ++i)
    for (int j = 0; j < f.tilesY; ++j) {
      if (!TileAdmitted(i, j, f.tileType)) continue;
      for (int k = 0; k < 4; ++k) moved[k] = POINT{scaled[k].x + i * tileW, scaled[k].y + j * tileH};
      PolyBezier(m->dc, moved, 4);
    }
}

void draw_curves(EffectModule* m, const POINT* pts, const BezierFrame& f) {
  for (int c = 0; c < g_bezier.B; c += 2) draw_tiled(m, pts + c, f);
}

void draw_set(EffectModule* m, const BezierChain& chain, const BezierFrame& f) {
  BezierState& s = g_bezier;
  if (f.symmetry == 1) {
    draw_curves(m, chain.p, f);
    return;
  }
  POINT turned[kBezierPoints];
  for (int k = 0; k < f.symmetry; ++k) {
    for (int i = 0; i < s.P; ++i) {
      POINT p{chain.p[i].x - s.halfW, chain.p[i].y - s.halfH};
      RotatePoint(p, f.angleStep * static_cast<float>(k));
      turned[i] = POINT{p.x + s.halfW, p.y + s.halfH};
    }
    draw_curves(m, turned, f);
  }
}

void draw_with_pen(EffectModule* m, const BezierChain& chain, const BezierFrame& f, COLORREF colour) {
  HPEN pen = CreatePen(PS_SOLID, f.penWidth, colour);
  SelectObject(m->dc, pen);
  draw_set(m, chain, f);
  SelectObject(m->dc, GetStockObject(BLACK_PEN));
  DeleteObject(pen);
}

void erase_one(EffectModule* m) {
  BezierState& s = g_bezier;
  const BezierFrame& f = s.history[s.tail];
  BouncePoints(s.eraser, s.P, f, s.bounds);
  draw_with_pen(m, s.eraser, f, 0);
  s.tail = (s.tail + 1) % kBezierHistory;
}

void erase_all(EffectModule* m) {
  while (g_bezier.tail != g_bezier.head) erase_one(m);
}

std::int32_t allocate_op(EffectModule*) {
  g_bezier.history.reset(new (std::nothrow) BezierFrame[kBezierHistory]());
  return 0;
}

std::int32_t start_op(EffectModule* m) {
  BezierState& s = g_bezier;
  RandomizeControls(m);
  ApplyControlSources(m);
  s.B = std::clamp(m->value(0), 1, 20);
  BezierFrame& f = s.current;
  f.symmetry = m->value(1);
  f.penWidth = m->value(3);
  f.speed = m->value(4);
  f.tilesX = m->value(6);
  f.tilesY = m->value(7);
  f.tileType = m->value(8);
  settle(f);
  // Three frames per unit; 100 gives 300, the size of the whole ring, which turns erasing off.
  s.trail = std::clamp(3 * m->value(2), 0, kBezierHistory);
  s.endTime = GetTickCount() + static_cast<std::uint32_t>(m->value(5)) * 1000u;
  s.framesDrawn = 0;
  s.P = 2 * s.B + 4;
  s.halfW = m->width / 2;
  s.halfH = m->height / 2;
  s.bounds = BezierBounds{-40 - f.penWidth, m->width + 40 + f.penWidth, -40 - f.penWidth, m->height + 40 + f.penWidth};
  const int spanX = std::abs(m->width - 10) + 1, spanY = std::abs(m->height - 10) + 1;
  for (int i = 0; i < s.P; ++i) {
    s.drawing.p[i].x = 5 + crt_rand() % spanX;
    s.drawing.p[i].y = 5 + crt_rand() % spanY;
    s.drawing.dx[i] = (crt_rand() & 1) ? -1 : 1;
    s.drawing.dy[i] = (crt_rand() & 1) ? -1 : 1;
  }
  s.eraser = s.drawing;
  s.head = s.trail < kBezierHistory ? s.trail : 0;
  s.tail = s.head;
  s.colour = 0;
  s.colourStep = 1;
  return 0;
}

std::int32_t step_op(EffectModule* m) {
  BezierState& s = g_bezier;
  if (!s.history) return 0;
  NextBezierColour(s.colour, s.colourStep);
  BezierFrame& f = s.current;
  follow(m, 1, f.symmetry);
  follow(m, 3, f.penWidth);
  follow(m, 4, f.speed);
  follow(m, 6, f.tilesX);
  follow(m, 7, f.tilesY);
  settle(f);
  // Recorded before drawing, since with a trail of 0 erase_one reads this very entry in the same
  // step.
  s.history[s.head] = f;
  BouncePoints(s.drawing, s.P, f, s.bounds);
  draw_with_pen(m, s.drawing, s.history[s.head], PALETTEINDEX(static_cast<WORD>(s.colour)));
  // With a trail of 3, three steps only draw; the fourth draws and then erases the first frame.
  if (s.trail < kBezierHistory && s.framesDrawn >= s.trail)
    erase_one(m);
  else
    s.framesDrawn += 1;
  s.head = (s.head + 1) % kBezierHistory;
  // The signed difference still works when the tick count wraps. Head has moved on already, so
  // erase_all also reaches the frame just drawn, and it must finish before start_op replaces the
  // eraser chain and the bounds.
  if (static_cast<std::int32_t>(GetTickCount() - s.endTime) > 0) {
    if (s.trail < kBezierHistory) erase_all(m);
    start_op(m);
  }
  return 0;
}

std::int32_t release_op(EffectModule* m) {
  BezierState& s = g_bezier;
  if (s.history && g_running.load() && s.trail < kBezierHistory) erase_all(m);
  s.history.reset();
  return 0;
}

}  // namespace

void InstallBezierOps(EffectModule* m) {
  m->Allocate = allocate_op;
  m->Start = start_op;
  m->Step = step_op;
  m->Release = release_op;
  m->state = &g_bezier;
}

// The two axes turn separately: with maxX 361 and speed 4, a point at (357, 10) heading right and
// down stays at x 357 but still moves to y 14. The outcome depends on the arguments alone, which
// the eraser's replay relies on.
void BouncePoints(BezierChain& chain, int count, const BezierFrame& frame, const BezierBounds& b) {
  for (int i = 0; i < count; ++i) {
    const int nx = chain.p[i].x + frame.speed * chain.dx[i];
    if (b.minX <= nx && nx < b.maxX)
      chain.p[i].x = nx;
    else
      chain.dx[i] = -chain.dx[i];
    const int ny = chain.p[i].y + frame.speed * chain.dy[i];
    if (b.minY <= ny && ny < b.maxY)
      chain.p[i].y = ny;
    else
      chain.dy[i] = -chain.dy[i];
  }
}

void NextBezierColour(int& colour, int& step) {
  colour += step;
  if (colour == 235 || colour == 0) step = -step;
}

}  // namespace quarnix
