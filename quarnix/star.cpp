#include "star.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

#include "dib.h"
#include "win_crt.h"

namespace quarnix {

StarState g_star;

namespace {

// Projected positions are kept within this bound, far off any screen, so that the
// symmetry and tiling arithmetic on them cannot overflow.
constexpr double kFar = 1073741824.0;

std::int32_t far_clamped(double v) { return crt::to_int(std::clamp(v, -kFar, kFar)); }

float unit_rand() { return static_cast<float>(crt_rand()) * (1.0f / 32767.0f); }

bool usable_level(EffectModule* m, int slot, float& level) {
  ModuleControl& c = m->controls[slot];
  if (!ModuleSourceUsable(c.source)) return false;
  level = MapLevelToRange(c.source, c.phase, static_cast<float>(c.Sense), static_cast<float>(c.RangeLo),
                          static_cast<float>(c.RangeHi));
  return true;
}

void set_symmetry(StarState& s, int symmetry) {
  s.symmetry = std::max(1, symmetry);
  s.symmetryStep = 6.2832f / static_cast<float>(s.symmetry);
}

// A star just in front of the eye plane projects far off the screen. Its streak is
// stamped point by point from the old end towards the new one, so it is cut to the
// area within reach of any tile (in floating point: the far end's coordinates may be
// out of any integer's range on the way), keeping the rotation per point: stamps
// beyond could not be seen, and walking millions of them would stall the drawing.
// False when no part of the streak is within reach.
bool cut_to_reach(const StarState& s, ShapeStamp& stamp, int& x1, int& y1, int& x2, int& y2) {
  const double reach = 3.0 * stamp.size + 4.0;
  double t0 = 0.0, t1 = 1.0;
  if (!ClipStreak(x1, y1, x2, y2, -s.width - reach, -s.height - reach, s.width + reach, s.height + reach, t0, t1))
    return false;
  if (t0 <= 0.0 && t1 >= 1.0) return true;
  const double dx = static_cast<double>(x1) - x2, dy = static_cast<double>(y1) - y2;
  const double full = std::max(std::fabs(dx), std::fabs(dy));
  // Within the box the values are small: these conversions are in range.
  const int from_x = static_cast<int>(std::lround(x2 + dx * t0)), from_y = static_cast<int>(std::lround(y2 + dy * t0));
  x1 = static_cast<int>(std::lround(x2 + dx * t1));
  y1 = static_cast<int>(std::lround(y2 + dy * t1));
  x2 = from_x;
  y2 = from_y;
  const double cut = std::max(std::abs(x1 - x2), std::abs(y1 - y2));
  stamp.angle = static_cast<float>(stamp.angle + stamp.angleStep * t0);
  stamp.angleStep = static_cast<float>(stamp.angleStep * (cut / full));
  return true;
}

std::int32_t allocate_op(EffectModule*) {
  if (!g_star.camera) g_star.camera = CreateStarCamera(nullptr);
  return 0;
}

std::int32_t start_op(EffectModule* m) {
  InitStarField(m);
  return 0;
}

std::int32_t release_op(EffectModule*) {
  FreeStarCamera(g_star.camera);
  g_star.camera = nullptr;
  return 0;
}

}  // namespace

void InstallStarOps(EffectModule* m) {
  m->Allocate = allocate_op;
  m->Start = start_op;
  m->Step = StarStep;
  m->Release = release_op;
  m->state = &g_star;
}

StarCamera* CreateStarCamera(HWND window) {
  auto* c = new (std::nothrow) StarCamera();
  if (!c) return nullptr;
  RECT r{0, 0, 320, 200};
  if (window) GetClientRect(window, &r);
  ResizeStarCamera(c, r);
  c->focal = 200.0;
  c->centre[2] = -125.0;
  return c;
}

void ResizeStarCamera(StarCamera* c, const RECT& rect) {
  c->width = rect.right;
  c->height = rect.bottom;
  c->halfWidth = c->width * 0.5;
  c->halfHeight = c->height * 0.5;
}

bool FreeStarCamera(StarCamera* c) {
  if (!c) return false;
  delete c;
  return true;
}

int ProjectStarPoint(const StarCamera* c, std::int32_t& sx, std::int32_t& sy, const StarRecord& p) {
  sx = sy = 0;
  // On the eye plane itself there is no finite position: it counts as behind.
  if (p.z <= -125.0) return 1;
  const double t = p.z + 125.0;
  sx = far_clamped(p.x * 200.0 / t + c->halfWidth);
  sy = far_clamped(c->halfHeight - p.y * 200.0 / t);
  return 0;
}

bool ClipStreak(double x1, double y1, double x2, double y2, double left, double top, double right, double bottom,
                double& t0, double& t1) {
  const double dx = x1 - x2, dy = y1 - y2;
  // Each side: the streak at fraction t (from the old end) is inside when p t <= q.
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x2 - left, right - x2, y2 - top, bottom - y2};
  t0 = 0.0;
  t1 = 1.0;
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0.0) {
      if (q[i] < 0.0) return false;  // level with this side and beyond it
      continue;
    }
    const double r = q[i] / p[i];
    if (p[i] < 0.0) t0 = std::max(t0, r);
    else t1 = std::min(t1, r);
  }
  return t0 <= t1;
}

void RotateVector3(StarRecord& p, double a, double b, double c) {
  double x = p.x, y = p.y, z = p.z;
  double nx = x * std::cos(c) + y * std::sin(c);
  double ny = y * std::cos(c) - x * std::sin(c);
  x = nx, y = ny;
  ny = y * std::cos(a) + z * std::sin(a);
  double nz = z * std::cos(a) - y * std::sin(a);
  y = ny, z = nz;
  nz = z * std::cos(b) + x * std::sin(b);
  nx = x * std::cos(b) - z * std::sin(b);
  p.x = nx, p.y = y, p.z = nz;
}

void PlaceStar(const StarState& s, StarRecord& star) {
  const float r1 = unit_rand(), r2 = unit_rand(), r3 = unit_rand();
  if (!s.ringMode) {
    star.x = static_cast<float>(4 * s.width) * r1 - static_cast<float>(4 * (s.width / 2));
    star.y = static_cast<float>(4 * s.height) * r2 - static_cast<float>(4 * (s.height / 2));
    star.z = static_cast<float>(4 * s.width) * r3;
  } else {
    const float theta = r1 * 6.28f;
    star.x = 90.0f * std::sin(theta);
    star.y = 90.0f * std::cos(theta);
    star.z = r2 * 150.0f + 200.0f;
  }
}

void InitStarField(EffectModule* m) {
  StarState& s = g_star;
  RandomizeControls(m);
  ApplyControlSources(m);
  s.N = std::clamp(m->value(0), 0, kMaxStars);
  s.size = m->value(1);
  s.speed = m->value(2);
  s.revolveX = static_cast<float>(m->value(3)) * 0.0004f;
  s.revolveY = static_cast<float>(m->value(4)) * 0.0004f;
  s.revolveZ = static_cast<float>(m->value(5)) * 0.0004f;
  const float rotation = static_cast<float>(m->value(6)) * 0.007f;
  s.tilesX = std::max(1, m->value(10));
  s.tilesY = std::max(1, m->value(11));
  s.tileType = m->value(12);
  set_symmetry(s, m->value(13));
  s.ringMode = s.N == 0;
  if (s.ringMode) s.N = 20;
  InitShapeStamp(m->dc, m->value(7) & 0xFF, m->value(8) & 0xFF, s.speed / 5 + 1, s.size, rotation, &s.stamp);
  s.width = m->width;
  s.height = m->height;
  s.halfW = m->width / 2;
  s.halfH = m->height / 2;
  s.colour = 0;
  if (!s.camera) return;
  ResizeStarCamera(s.camera, RECT{0, 0, m->width, m->height});
  for (int i = s.N - 1; i >= 0; --i) {
    PlaceStar(s, s.stars[i]);
    ProjectStarPoint(s.camera, s.stars[i].sx, s.stars[i].sy, s.stars[i]);
  }
}

void DrawStarStroke(EffectModule*, int x1, int y1, int x2, int y2) {
  StarState& s = g_star;
  const int tileW = s.width / s.tilesX, tileH = s.height / s.tilesY;
  ShapeStamp copy = s.stamp;
  copy.size = s.stamp.size / static_cast<float>((s.tilesX + s.tilesY) / 2);
  x1 /= s.tilesX, x2 /= s.tilesX;
  y1 /= s.tilesY, y2 /= s.tilesY;
  if (copy.sides >= 2 && !cut_to_reach(s, copy, x1, y1, x2, y2)) return;
  for (int i = 0; i < s.tilesX; ++i)
    for (int j = 0; j < s.tilesY; ++j)
      if (TileAdmitted(i, j, s.tileType))
        DrawStampLine(x1 + i * tileW, y1 + j * tileH, x2 + i * tileW, y2 + j * tileH, &copy);
}

std::int32_t StarStep(EffectModule* m) {
  StarState& s = g_star;
  if (!s.camera) return 0;
  if (++s.colour > 235) s.colour = 0;
  SelectStampColours(&s.stamp, PALETTEINDEX(static_cast<WORD>(s.colour)));
  float r = 0.0f;
  if (usable_level(m, 1, r)) s.stamp.size = static_cast<float>(s.size = crt::to_int(r));
  if (usable_level(m, 2, r)) s.speed = crt::to_int(r);
  if (usable_level(m, 3, r)) s.revolveX = r * 0.0004f;
  if (usable_level(m, 4, r)) s.revolveY = r * 0.0004f;
  if (usable_level(m, 5, r)) s.revolveZ = r * 0.0004f;
  if (usable_level(m, 6, r)) s.stamp.angleStep = r * 0.007f;
  if (usable_level(m, 10, r)) s.tilesX = std::max(1, crt::to_int(r));
  if (usable_level(m, 11, r)) s.tilesY = std::max(1, crt::to_int(r));
  if (usable_level(m, 13, r)) set_symmetry(s, crt::to_int(r));
  for (int i = 0; i < s.N; ++i) {
    StarRecord& star = s.stars[i];
    const POINT old{star.sx, star.sy};
    star.z -= s.speed;
    RotateVector3(star, s.revolveX, s.revolveY, s.revolveZ);
    if (ProjectStarPoint(s.camera, star.sx, star.sy, star) != 0) {
      PlaceStar(s, star);
      ProjectStarPoint(s.camera, star.sx, star.sy, star);
      continue;
    }
    if (!(old.x > 0 && old.x < s.width && old.y > 0 && old.y < s.height)) continue;
    if (s.symmetry < 2) {
      DrawStarStroke(m, star.sx, star.sy, old.x, old.y);
      continue;
    }
    for (int k = 0; k < s.symmetry; ++k) {
      const float turn = s.symmetryStep * static_cast<float>(k);
      POINT a{star.sx - s.halfW, star.sy - s.halfH}, b{old.x - s.halfW, old.y - s.halfH};
      RotatePoint(a, turn);
      RotatePoint(b, turn);
      DrawStarStroke(m, a.x + s.halfW, a.y + s.halfH, b.x + s.halfW, b.y + s.halfH);
    }
  }
  s.stamp.angle += s.stamp.angleStep;
  ReleaseStampObjects(&s.stamp);
  return 0;
}

}  // namespace quarnix
