/*
 * Draws objects on sine orbits and later wipes their lines by repeating the motion. Each step
 * records the live drawing parameters in a ring, moves and draws the first orbit set, and, once
 * the trail is full, lets a second set replay the oldest record in colour 0. Both sets start equal
 * and take the same increments in the same order; any difference would leave lines behind. Memory
 * is allocated first, start_op then sets up a run, step_op draws and restarts it when its time is
 * up, and release_op frees it. All of them share g_cyclic.
 */
#include "cyclic.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "dib.h"
#include "threads.h"
#include "win_crt.h"

namespace quarnix {

CyclicState g_cyclic;

namespace {

float unit_rand() { return static_cast<float>(crt_rand()) / 32767.0f; }

// Reads a control's live level and moves its phase on. When the source isn't usable it returns
// false and leaves `level` alone, so callers keep their present setting.
bool usable_level(EffectModule* m, int slot, float& level) {
  ModuleControl& c = m->controls[slot];
  if (!ModuleSourceUsable(c.source)) return false;
  level = MapLevelToRange(c.source, c.phase, static_cast<float>(c.Sense), static_cast<float>(c.RangeLo),
                          static_cast<float>(c.RangeHi));
  return true;
}

// G and F of one motion rule for an object's orbit angle.
void motion(const OrbitSet& s, int rule, float phi, float& G, float& F) {
  // G depends only on the set's phases and is the same for every object in a step; phi enters
  // through F and spreads the objects out. A number outside 1..8 acts as rule 1.
  switch (rule) {
    default:
    case 1: G = s.a; F = std::cos(s.b) * phi; break;
    case 2: G = s.a; F = std::sin(s.a + s.b) * phi; break;
    case 3: G = s.a + s.b; F = std::sin(s.b) * phi; break;
    case 4: G = s.a + s.d; F = std::sin(s.b + s.d) * phi; break;
    case 5: G = s.a; F = std::sin(std::cos(s.b) + s.d) * phi; break;
    case 6: G = std::cos(s.a) + s.d; F = std::sin(s.a) * phi; break;
    case 7: G = s.d; F = std::sin(std::sin(s.d) + s.d) * phi; break;
    case 8: G = s.b + s.d; F = std::sin(s.d) * phi; break;
  }
}

// Shrinks the line into each admitted tile. With two tiles across a width of 800, x = 400 is drawn
// at 200 and at 600.
void tiled_line(EffectModule* m, int x1, int y1, int x2, int y2, const StrokeRecord& rec) {
  const int tx_n = std::max(1, rec.tilesX), ty_n = std::max(1, rec.tilesY);
  const int tileW = m->width / tx_n, tileH = m->height / ty_n;
  // Only the copy is resized, so the record keeps its full size for the next tile pass.
  ShapeStamp copy = rec.stamp;
  copy.size = TiledStampSize(rec.stamp.size, tx_n, ty_n);
  for (int tx = 0; tx < tx_n; ++tx)
    for (int ty = 0; ty < ty_n; ++ty) {
      if (!TileAdmitted(tx, ty, rec.tileType)) continue;
      DrawStampLine(x1 / tx_n + tx * tileW, y1 / ty_n + ty * tileH, x2 / tx_n + tx * tileW, y2 / ty_n + ty * tileH,
                    &copy);
    }
}

void draw_set(EffectModule* m, const OrbitSet& set, StrokeRecord& rec) {
  CyclicState& s = g_cyclic;
  const int planar = std::max(1, rec.planar);
  const float step = 6.283f / static_cast<float>(planar);
  // The angle runs on from object to object: `planar` steps make about one full turn, so each
  // object starts near 0 again.
  float theta = 0.0f;
  for (int i = s.objectCount - 1; i >= 0; --i) {
    const OrbitObject& o = set.obj[i];
    if (planar < 2) {
      tiled_line(m, o.x, o.y, o.prevX, o.prevY, rec);
      continue;
    }
    for (int k = 0; k < planar; ++k) {
      POINT p{o.x - s.centreX, o.y - s.centreY}, q{o.prevX - s.centreX, o.prevY - s.centreY};
      RotatePoint(p, theta);
      RotatePoint(q, theta);
      theta += step;
      tiled_line(m, p.x + s.centreX, p.y + s.centreY, q.x + s.centreX, q.y + s.centreY, rec);
    }
  }
  // The angle turns once per frame, after the lines are drawn. On the live record this carries
  // over to the next frame.
  rec.stamp.angle += rec.stamp.angleStep;
}

// Replays the oldest record and removes it from the ring. It uses the present object count and
// motion rules, so waiting frames must be erased before start_op changes those. Callers make sure
// a record is waiting.
void erase_one(EffectModule* m) {
  CyclicState& s = g_cyclic;
  StrokeRecord& r = s.history[s.tail];
  SelectStampColours(&r.stamp, 0);
  OrbitStep(*s.eraser, r, s.objectCount, s.xMotion, s.yMotion, s.centreX, s.centreY, s.amplitude);
  draw_set(m, *s.eraser, r);
  ReleaseStampObjects(&r.stamp);
  s.tail = (s.tail + 1) % kCyclicHistory;
}

bool allocated() { return g_cyclic.drawn && g_cyclic.eraser && g_cyclic.history; }

// A failed allocation leaves a null pointer and still returns 0; the other operations test
// allocated() before touching the sets.
std::int32_t allocate_op(EffectModule*) {
  CyclicState& s = g_cyclic;
  s.drawn.reset(new (std::nothrow) OrbitSet());
  s.eraser.reset(new (std::nothrow) OrbitSet());
  s.history.reset(new (std::nothrow) StrokeRecord[kCyclicHistory]());
  return 0;
}

std::int32_t start_op(EffectModule* m) {
  CyclicState& s = g_cyclic;
  RandomizeControls(m);
  ApplyControlSources(m);
  s.objectCount = std::clamp(m->value(0), 1, kOrbitObjects);
  // A higher control value means less calm and larger increments: 1 gives 50, and 50 gives 1.
  s.calm = 51 - m->value(1);
  // Three frames per unit. A trail of kCyclicHistory means that nothing is erased.
  s.trail = std::clamp(m->value(2) * 3, 3, kCyclicHistory);
  StrokeRecord& rec = s.live;
  rec.planar = std::max(1, m->value(4));
  rec.tilesX = std::max(1, m->value(10));
  rec.tilesY = std::max(1, m->value(11));
  rec.tileType = m->value(12);
  const int r1 = crt_rand(), r2 = crt_rand();
  // A size of 0 selects the pulsing size, with a phase step of at most 1/5 to 1/9.
  s.pulse = m->value(3) == 0;
  s.pulseStep = (static_cast<float>(r1) / 32767.0f) / static_cast<float>((r2 % 5) + 5);
  s.pulseTime = 0.0f;
  // One more for every five units: a value of 20 gives 1 + 4 = 5.
  const int spacing = 1 - static_cast<int>(static_cast<float>(m->value(1)) * -0.2f);
  InitShapeStamp(m->dc, m->value(6), m->value(7), spacing, m->value(3), static_cast<float>(m->value(5)) * 0.007f,
                 &rec.stamp);
  const int span = std::max(1, s.calm * 10);
  // The run lasts at least 20 seconds; calm 26 makes the span 260, so up to 279.
  s.endTime = GetTickCount() + static_cast<std::uint32_t>((crt_rand() % span) + 20) * 1000u;
  DrawIncrements(rec, s.calm);
  s.centreX = m->width / 2;
  s.centreY = m->height / 2;
  s.amplitude = static_cast<float>(m->width / 2);
  s.xMotion = 1 + crt_rand() % 8;
  s.yMotion = 1 + crt_rand() % 8;
  s.framesDrawn = 0;
  if (allocated()) {
    // Both sets take the same first step, undrawn, so the eraser stands where the drawn set does
    // when the first record is replayed.
    ResetOrbitSet(*s.eraser, s.objectCount, s.centreX, s.centreY);
    ResetOrbitSet(*s.drawn, s.objectCount, s.centreX, s.centreY);
    OrbitStep(*s.eraser, rec, s.objectCount, s.xMotion, s.yMotion, s.centreX, s.centreY, s.amplitude);
    OrbitStep(*s.drawn, rec, s.objectCount, s.xMotion, s.yMotion, s.centreX, s.centreY, s.amplitude);
  }
  // Equal indices mean an empty ring; which slot it starts from doesn't matter.
  s.head = s.trail < kCyclicHistory ? s.trail : 0;
  s.tail = s.head;
  s.colour = 0;
  s.colourDir = 1;
  return 0;
}

std::int32_t step_op(EffectModule* m) {
  CyclicState& s = g_cyclic;
  if (!allocated()) return 0;
  StrokeRecord& rec = s.live;
  if (s.pulse) {
    s.pulseTime += s.pulseStep;
    rec.stamp.size = PulseSize(s.pulseTime);
  }
  float level = 0.0f;
  if (usable_level(m, 1, level)) {
    // A live source on this control draws new increments every frame. The eraser can follow
    // because they are part of the record.
    s.calm = 51 - crt::to_int(level);
    DrawIncrements(rec, s.calm);
  }
  // Comes after the pulse, so a usable source overrides the pulsing size.
  if (usable_level(m, 3, level)) rec.stamp.size = level;
  if (usable_level(m, 4, level)) rec.planar = std::max(1, crt::to_int(level));
  if (usable_level(m, 5, level)) rec.stamp.angleStep = level * 0.007f;
  if (usable_level(m, 10, level)) rec.tilesX = std::max(1, crt::to_int(level));
  if (usable_level(m, 11, level)) rec.tilesY = std::max(1, crt::to_int(level));
  NextCyclicColour(s.colour, s.colourDir);
  // Stored after the controls are applied and before draw_set turns the angle, so the replay uses
  // the same size, angle and increments as the drawing.
  s.history[s.head] = rec;
  SelectStampColours(&rec.stamp, PALETTEINDEX(static_cast<WORD>(s.colour)));
  OrbitStep(*s.drawn, rec, s.objectCount, s.xMotion, s.yMotion, s.centreX, s.centreY, s.amplitude);
  draw_set(m, *s.drawn, rec);
  ReleaseStampObjects(&rec.stamp);
  // With a trail of 3, frames 1 to 3 only count up; frame 4 erases frame 1, and from then on three
  // frames stay visible.
  if (s.trail < kCyclicHistory && s.trail <= s.framesDrawn)
    erase_one(m);
  else
    s.framesDrawn += 1;
  s.head = (s.head + 1) % kCyclicHistory;
  // The signed difference stays right when the tick count wraps past 32 bits.
  if (static_cast<std::int32_t>(GetTickCount() - s.endTime) > 0) {
    if (s.trail < kCyclicHistory)
      while (s.tail != s.head) erase_one(m);
    start_op(m);
  }
  return 0;
}

std::int32_t release_op(EffectModule* m) {
  CyclicState& s = g_cyclic;
  // Erasing needs the eraser set and the history, so it comes before they are freed. It is skipped
  // once g_running is off.
  if (allocated() && g_running.load() && s.trail < kCyclicHistory)
    while (s.tail != s.head) erase_one(m);
  s.drawn.reset();
  s.eraser.reset();
  s.history.reset();
  return 0;
}

}  // namespace

void InstallCyclicOps(EffectModule* m) {
  m->Allocate = allocate_op;
  m->Start = start_op;
  m->Step = step_op;
  m->Release = release_op;
  m->state = &g_cyclic;
}

void ResetOrbitSet(OrbitSet& set, int n, int centreX, int centreY) {
  set.a = set.b = set.c = 0.0f;
  set.d = std::sin(0.0f);
  for (int i = 0; i < n; ++i) {
    OrbitObject& o = set.obj[i];
    o.x = o.prevX = centreX;
    o.y = o.prevY = centreY;
    // Spreads the objects evenly over one turn: with n = 4, object 0 gets three quarters and
    // object 3 gets 0.
    o.phi = static_cast<float>(n - 1 - i) * 6.283184f / static_cast<float>(n);
  }
}

// Every position comes from the phases as they stood at the start; only then do they advance. An
// object stays within `amplitude` of the centre on each axis, and its old position is kept as the
// start of the line to draw.
void OrbitStep(OrbitSet& set, const StrokeRecord& rec, int n, int xMotion, int yMotion, int centreX, int centreY,
               float amplitude) {
  float G, F;
  for (int i = n - 1; i >= 0; --i) {
    OrbitObject& o = set.obj[i];
    motion(set, xMotion, o.phi, G, F);
    o.prevX = o.x;
    o.x = centreX + static_cast<int>(std::sin(F) * (std::sin(G) * amplitude));
  }
  for (int i = n - 1; i >= 0; --i) {
    OrbitObject& o = set.obj[i];
    motion(set, yMotion, o.phi, G, F);
    o.prevY = o.y;
    o.y = centreY + static_cast<int>(std::cos(F) * (std::sin(G) * amplitude));
  }
  set.a += rec.incA;
  set.b += rec.incB;
  set.c += rec.incC;
  set.d = std::sin(set.c);
  // All objects turn by the same amount, at most 0.01 radians, so their spacing is kept.
  const float turn = std::sin(set.a + set.b) * 0.01f;
  for (int i = 0; i < n; ++i) set.obj[i].phi += turn;
}

void NextCyclicColour(int& colour, int& dir) {
  colour += dir;
  // The direction flips on reaching an end, so 0 and 235 are each used once per sweep. The colour
  // must start within 0..235.
  if (colour == 235 || colour == 0) dir = -dir;
}

float PulseSize(float t) { return std::fabs(std::sin(t) * 70.0f) + 70.0f; }

float TiledStampSize(float size, int tilesX, int tilesY) {
  // The average rounds down: 3 by 2 tiles give 2, so a size of 100 becomes 50.
  const int average = std::max(1, (tilesX + tilesY) / 2);
  return size / static_cast<float>(average);
}

void DrawIncrements(StrokeRecord& rec, int calm) {
  // The calm can drop to 0 or below when a live level exceeds 50, so it is held at 1 to keep the
  // divisors positive. The added 0.05 keeps each increment above zero, so the phases never stand
  // still.
  const float S = static_cast<float>(std::max(1, calm));
  rec.incA = (unit_rand() + 0.05f) / (3.0f * S);
  rec.incB = (unit_rand() + 0.05f) / (5.0f * S);
  rec.incC = (unit_rand() + 0.05f) / (4.0f * S);
}

}  // namespace quarnix
