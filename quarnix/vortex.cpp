/*
 * Runs the swirling ring as a start/step pair installed on an EffectModule. StartVortex turns the
 * control values into the state in g_vortex, and each VortexStep refreshes some of it from usable
 * sources, moves the ring and paints the swept band. Once no point has a radius of zero or more,
 * steps only wait for the hold time to pass, then start again. All modules installed here share
 * that one state, so Start must precede Step.
 */
#include "vortex.h"

#include <algorithm>
#include <cmath>

#include "dib.h"
#include "win_crt.h"

namespace quarnix {

VortexState g_vortex;

namespace {

float unit_rand() { return static_cast<float>(crt_rand()) / 32767.0f; }

// Leaves level untouched and returns false when the control's source is unusable, so the caller
// keeps the value set at the start.
bool usable_level(EffectModule* m, int slot, float& level) {
  ModuleControl& c = m->controls[slot];
  if (!ModuleSourceUsable(c.source)) return false;
  level = MapLevelToRange(c.source, c.phase, static_cast<float>(c.Sense), static_cast<float>(c.RangeLo),
                          static_cast<float>(c.RangeHi));
  return true;
}

// The signed difference survives the tick counter's wrap: now 0x10 and when 0xFFFFFFF0 give 0x20,
// which is later. It holds while the two are less than 2^31 ms apart.
bool after(std::uint32_t now, std::uint32_t when) { return static_cast<std::int32_t>(now - when) > 0; }

std::int32_t start_op(EffectModule* m) {
  StartVortex(m);
  return 0;
}

}  // namespace

void InstallVortexOps(EffectModule* m) {
  m->Allocate = NoModuleOp;
  m->Start = start_op;
  m->Step = VortexStep;
  m->Release = NoModuleOp;
  m->state = &g_vortex;
}

// Results may exceed the palette: point 59 of type 3 gives 3481, which VortexDrawRing wraps.
std::int32_t VortexPointColour(int i, int n, int ringType) {
  if ((i & 1) == 0) return i;
  switch (ringType) {
    case 1: return n - i;
    case 2: return i + 20;
    case 3: return i * i;
    case 4: return i >> 1;
    case 5: return 2 * i;
    default: return i;
  }
}

void VortexRingUpdate(VortexState& s) {
  s.ringVisible = false;
  for (int i = s.N - 1; i >= 0; --i) {
    RingPoint& p = s.points[i];
    p.prevX = p.x;
    p.prevY = p.y;
    float rho = std::sin(static_cast<float>(i) * s.fluxFrequency) * s.fluxAmplitude + s.radius;
    // Flux can keep a point out after the radius itself is negative: -10 plus a flux of 40 still
    // gives 30. One such point keeps the whole ring visible.
    if (rho < 0.0f)
      rho = 0.0f;
    else
      s.ringVisible = true;
    p.x = s.centreX + crt::to_int(std::sin(p.angle) * rho);
    p.y = s.centreY + crt::to_int(std::cos(p.angle) * rho);
  }
  s.radius -= s.collapse;
  const float turn = std::sin(s.radius / s.spinDivisor) * s.spinAmplitude;
  for (int i = 0; i < s.N; ++i) s.points[i].angle += turn;
}

void VortexDrawRing(EffectModule* m, VortexState& s) {
  HDC dc = m->dc;
  const int tileW = m->width / s.tilesX, tileH = m->height / s.tilesY;
  SelectObject(dc, GetStockObject(NULL_PEN));
  for (int tx = 0; tx < s.tilesX; ++tx)
    for (int ty = 0; ty < s.tilesY; ++ty) {
      if (!TileAdmitted(tx, ty, s.tileType)) continue;
      const int ox = tx * tileW, oy = ty * tileH;
      for (int k = 1; k <= s.N; ++k) {
        const RingPoint& a = s.points[k - 1];
        // The modulo joins the last point back to the first, closing the band.
        const RingPoint& b = s.points[k % s.N];
        // The unsigned sum keeps the remainder within 0..235: colour 3481 with shift 1 gives 3482
        // % 236 = 178.
        const auto index = static_cast<std::uint32_t>(a.colour) + static_cast<std::uint32_t>(s.colourShift);
        HBRUSH brush = CreateSolidBrush(PALETTEINDEX(static_cast<WORD>(index % 236u)));
        SelectObject(dc, brush);
        const POINT quad[4] = {{a.x / s.tilesX + ox, a.y / s.tilesY + oy},
                               {b.x / s.tilesX + ox, b.y / s.tilesY + oy},
                               {b.prevX / s.tilesX + ox, b.prevY / s.tilesY + oy},
                               {a.prevX / s.tilesX + ox, a.prevY / s.tilesY + oy}};
        Polygon(dc, quad, 4);
        // GDI needs the brush out of the DC before it is deleted.
        SelectObject(dc, GetStockObject(HOLLOW_BRUSH));
        DeleteObject(brush);
      }
    }
  s.colourShift += 1;
}

void StartVortex(EffectModule* m) {
  VortexState& s = g_vortex;
  RandomizeControls(m);
  // The range keeps the points inside the array and the divisions by N nonzero.
  s.N = std::clamp(m->value(0), 1, kVortexPoints);
  const float r1 = unit_rand(), r2 = unit_rand(), r3 = unit_rand();
  s.spinDivisor = (3.0f + r1) * static_cast<float>(301 - m->value(1));
  s.spinAmplitude = static_cast<float>(m->value(2)) * 0.0033333334f;
  s.holdMs = static_cast<std::uint32_t>(m->value(3)) * 1000u;
  s.ringType = m->value(4);
  s.collapse = r2 + static_cast<float>(m->value(5));
  s.fluxFrequency = static_cast<float>(m->value(6)) * 0.031836994f;
  s.fluxAmplitude = r3 + static_cast<float>(m->value(7));
  s.tilesX = std::max(1, m->value(10));
  s.tilesY = std::max(1, m->value(11));
  s.tileType = m->value(12);
  s.centreX = m->width / 2;
  s.centreY = m->height / 2;
  const float hw = static_cast<float>(m->width >> 1), hh = static_cast<float>(m->height >> 1);
  s.radius = std::sqrt(hw * hw + hh * hh);
  float a = 0.0f;
  for (int i = s.N - 1; i >= 0; --i) {
    RingPoint& p = s.points[i];
    p.x = s.centreX;
    p.y = s.centreY;
    p.angle = a;
    a += 6.283184f / static_cast<float>(s.N);
    p.colour = VortexPointColour(i, s.N, s.ringType);
  }
  // Moves the points from the centre to the outer circle, so the first step's band starts there
  // and not at the centre. It already uses up one collapse and one turn.
  VortexRingUpdate(s);
  s.colourShift = 1;
  // Set after the update, which may have cleared it, so the first step always draws.
  s.ringVisible = true;
}

std::int32_t VortexStep(EffectModule* m) {
  VortexState& s = g_vortex;
  float level = 0.0f;
  if (usable_level(m, 1, level)) s.spinDivisor = (3.0f + unit_rand()) * (301.0f - level);
  if (usable_level(m, 2, level)) s.spinAmplitude = level * 0.0033333334f;
  if (usable_level(m, 5, level)) s.collapse = level;
  if (usable_level(m, 6, level)) s.fluxFrequency = level * 0.031836994f;
  if (usable_level(m, 7, level)) s.fluxAmplitude = level + unit_rand();
  if (usable_level(m, 10, level)) s.tilesX = std::max(1, crt::to_int(level));
  if (usable_level(m, 11, level)) s.tilesY = std::max(1, crt::to_int(level));
  // The update that clears ringVisible is still drawn, closing the band at the centre. holdUntil
  // is renewed with every drawn step, so the hold counts from the last one.
  if (s.ringVisible) {
    VortexRingUpdate(s);
    VortexDrawRing(m, s);
    s.holdUntil = GetTickCount() + s.holdMs;
  }
  if (after(GetTickCount(), s.holdUntil)) {
    StartVortex(m);
    return 0;
  }
  return 42;
}

}  // namespace quarnix
