/*
 * Moves the corners of one polygon a little on each step and draws it as rotated copies repeated
 * over a grid of tiles. InitPolygon reads the controls and picks random corners and directions.
 * PolygonStep then refreshes the source-driven controls, recomputes the sizes, advances the
 * colour, draws, and bounces the corners for the next step. All of this works on the shared
 * g_polygon, which is set up afresh after about 100 seconds.
 */
#include "polygon.h"

#include <algorithm>

#include "dib.h"
#include "module_table.h"
#include "win_crt.h"

namespace quarnix {

PolygonState g_polygon;

namespace {

// Without a usable source the target keeps the value it had.
void refresh(EffectModule* m, int slot, int& target) {
  ModuleControl& c = m->controls[slot];
  if (ModuleSourceUsable(c.source))
    target = static_cast<int>(MapLevelToRange(c.source, c.phase, static_cast<float>(c.Sense),
                                              static_cast<float>(c.RangeLo), static_cast<float>(c.RangeHi)));
}

// Counts are raised to 1 first because they are divisors below. This must rerun whenever a count
// changes: 640 pixels in 3 tiles give a tile width of 213.
void sizes(PolygonState& s, const EffectModule* m) {
  s.tilesX = std::max(1, s.tilesX);
  s.tilesY = std::max(1, s.tilesY);
  s.symmetry = std::max(1, s.symmetry);
  s.angleStep = 6.2832f / static_cast<float>(s.symmetry);
  s.tileW = std::max(1, m->width / s.tilesX);
  s.tileH = std::max(1, m->height / s.tilesY);
  s.halfW = m->width / 2;
  s.halfH = m->height / 2;
}

std::int32_t start_op(EffectModule* m) {
  InitPolygon(m);
  return 0;
}

}  // namespace

void InstallPolygonOps(EffectModule* m) {
  m->Allocate = NoModuleOp;
  m->Start = start_op;
  m->Step = PolygonStep;
  m->Release = NoModuleOp;
  m->state = &g_polygon;
}

void InitPolygon(EffectModule* m) {
  PolygonState& s = g_polygon;
  RandomizeControls(m);
  ApplyControlSources(m);
  // The upper limit matches the 20-element corner arrays here and in the drawing code.
  s.V = std::clamp(m->value(0), 2, 20);
  s.symmetry = m->value(1);
  s.speed = std::min(m->value(2), 100);
  s.outline = m->value(3) != 0;
  s.tilesX = std::max(1, m->value(4));
  s.tilesY = std::max(1, m->value(5));
  s.tileType = m->value(6);
  s.colourStep = 1;
  s.colour = 1;
  // Two corners enclose no area, so only the pen can make the line visible.
  if (s.V == 2) s.outline = true;
  sizes(s, m);
  for (int i = s.V - 1; i >= 0; --i) {
    s.x[i] = crt_rand() % s.tileW;
    s.y[i] = crt_rand() % s.tileH;
    s.dx[i] = (crt_rand() & 1) ? -1 : 1;
    s.dy[i] = (crt_rand() & 1) ? -1 : 1;
  }
  s.renewAt = GetTickCount() + 100000;
}

void DrawTiledPolygon(EffectModule* m, const POINT* points) {
  PolygonState& s = g_polygon;
  POINT scaled[20], moved[20];
  // Corners span the whole area and are shrunk to one tile, then shifted: with 4 tiles across 640
  // pixels, x 320 becomes 80 and lands at 400 in column 2.
  for (int k = 0; k < s.V; ++k) scaled[k] = POINT{points[k].x / s.tilesX, points[k].y / s.tilesY};
  for (int i = 0; i < s.tilesX; ++i)
    for (int j = 0; j < s.tilesY; ++j) {
      if (!TileAdmitted(i, j, s.tileType)) continue;
      for (int k = 0; k < s.V; ++k) moved[k] = POINT{scaled[k].x + i * s.tileW, scaled[k].y + j * s.tileH};
      Polygon(m->dc, moved, s.V);
    }
}

void NextPolygonColour(PolygonState& s) {
  s.colour += s.colourStep;
  if (s.colour == 235 || s.colour == 0) s.colourStep = -s.colourStep;
}

void BounceVertices(PolygonState& s, int width, int height) {
  for (int i = 0; i < s.V; ++i) {
    int nx = s.x[i] + s.speed * s.dx[i];
    if (nx < 0 || nx > width)
      s.dx[i] = -s.dx[i];
    else
      s.x[i] = nx;
    int ny = s.y[i] + s.speed * s.dy[i];
    if (ny < 0 || ny > height)
      s.dy[i] = -s.dy[i];
    else
      s.y[i] = ny;
  }
}

std::int32_t PolygonStep(EffectModule* m) {
  PolygonState& s = g_polygon;
  refresh(m, 1, s.symmetry);
  refresh(m, 2, s.speed);
  refresh(m, 4, s.tilesX);
  refresh(m, 5, s.tilesY);
  sizes(s, m);
  NextPolygonColour(s);
  HPEN pen = nullptr;
  // The pen runs against the fill: fill entry 1 gets outline 235, and fill 235 gets outline 1.
  HGDIOBJ old_pen = s.outline ? SelectObject(m->dc, pen = CreatePen(PS_SOLID, 1, PALETTEINDEX(static_cast<WORD>(236 - s.colour))))
                              : SelectObject(m->dc, GetStockObject(NULL_PEN));
  (void)old_pen;
  HBRUSH brush = CreateSolidBrush(PALETTEINDEX(static_cast<WORD>(s.colour)));
  SelectObject(m->dc, brush);
  POINT pts[20];
  for (int k = 0; k < s.V; ++k) pts[k] = POINT{s.x[k], s.y[k]};
  if (s.symmetry == 1) {
    DrawTiledPolygon(m, pts);
  } else {
    POINT turned[20];
    for (int k = 0; k < s.symmetry; ++k) {
      for (int v = 0; v < s.V; ++v) {
        // Each copy is turned about the centre from the original corners, so rounding does not
        // build up from copy to copy.
        POINT p{pts[v].x - s.halfW, pts[v].y - s.halfH};
        RotatePoint(p, s.angleStep * static_cast<float>(k));
        turned[v] = POINT{p.x + s.halfW, p.y + s.halfH};
      }
      DrawTiledPolygon(m, turned);
    }
  }
  // GDI objects must be deselected before they are deleted, so stock objects take their place.
  SelectObject(m->dc, GetStockObject(BLACK_BRUSH));
  DeleteObject(brush);
  if (pen) {
    SelectObject(m->dc, GetStockObject(NULL_PEN));
    DeleteObject(pen);
  }
  BounceVertices(s, m->width, m->height);
  // The signed difference still works when the tick count wraps around.
  if (static_cast<std::int32_t>(GetTickCount() - s.renewAt) > 0) InitPolygon(m);
  return 0;
}

}  // namespace quarnix
