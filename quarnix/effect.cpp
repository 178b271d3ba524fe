#include "effect.h"

#include "palette.h"
#include "sphere.h"
#include "win_crt.h"

namespace quarnix {

EffectState g_effect;

namespace {

void read_controls(EffectModule* m) {
  EffectState& s = g_effect;
  s.effectType = m->value(0);
  s.xStrength = m->value(1);
  s.yStrength = m->value(2);
  s.intervalMs = static_cast<std::uint32_t>(m->value(3)) * 1000u;
}

std::int32_t allocate_op(EffectModule* m) {
  EffectState& s = g_effect;
  s.lastX = m->width - 1;
  s.lastY = m->height - 1;
  s.halfWidth = m->width / 2;
  s.halfHeight = m->height / 2;
  return 0;
}

std::int32_t start_op(EffectModule* m) {
  RandomizeControls(m);
  ApplyControlSources(m);
  read_controls(m);
  g_effect.nextDisplay = GetTickCount() + g_effect.intervalMs;
  SetStretchBltMode(m->dc, COLORONCOLOR);
  return 0;
}

std::int32_t step_op(EffectModule* m) {
  EffectState& s = g_effect;
  if (static_cast<std::int32_t>(GetTickCount() - s.nextDisplay) < 0) return 0;
  ApplyScreenEffect(m, s.effectType);
  RandomizeControls(m);
  ApplyControlSources(m);
  read_controls(m);
  s.nextDisplay = GetTickCount() + s.intervalMs;
  SetStretchBltMode(m->dc, COLORONCOLOR);
  return 0;
}

void spheres(EffectModule* m, int dx, int dy, int shape) {
  const EffectState& s = g_effect;
  const int count = dx % 20, size = dy % 30;
  HPALETTE pal = m->palette ? m->palette->hpal : nullptr;
  if (!pal) pal = static_cast<HPALETTE>(GetCurrentObject(m->dc, OBJ_PAL));
  for (int i = 0; i < count; ++i) {
    const int x = crt_rand() % s.lastX;
    const int y = crt_rand() % s.lastY;
    const UINT index = GetNearestPaletteIndex(pal, GetPixel(m->dc, x, y));
    DrawSphereBlob(m->dc, x, y, index == CLR_INVALID ? 0 : static_cast<int>(index), size, shape);
  }
}

}  // namespace

void InstallEffectOps(EffectModule* m) {
  m->Allocate = allocate_op;
  m->Start = start_op;
  m->Step = step_op;
  m->Release = NoModuleOp;
  m->state = &g_effect;
}

void InvertNest(HDC dc, int x, int y, int w, int h, int sx, int sy) {
  if (sx < 1 || sy < 1) return;  // the rectangles would never shrink away
  while (w > 0 && h > 0) {
    PatBlt(dc, x, y, w, h, DSTINVERT);
    x += sx;
    y += sy;
    w -= 2 * sx;
    h -= 2 * sy;
  }
}

void InvertRings(HDC dc, int x, int y, int w, int h, int sx, int sy) {
  if (sx < 1 || sy < 1) return;
  const int old_rop = SetROP2(dc, R2_NOT);
  HPEN pen = CreatePen(PS_SOLID, (sx + sy) / 3, RGB(255, 255, 255));
  HGDIOBJ old_pen = SelectObject(dc, pen);
  HGDIOBJ old_brush = SelectObject(dc, GetStockObject(HOLLOW_BRUSH));
  int right = x + w, bottom = y + h;
  while (x < right && y < bottom) {
    Ellipse(dc, x, y, right, bottom);
    x += sx;
    right -= sx;
    y += sy;
    bottom -= sy;
  }
  SelectObject(dc, old_pen);
  SelectObject(dc, old_brush);
  DeleteObject(pen);
  SetROP2(dc, old_rop);
}

void MirrorTiles(HDC dc, int W, int H, int w, int h, int depth, bool jitter) {
  const int hw = w >> 1, hh = h >> 1;
  if (depth > 1) MirrorTiles(dc, W, H, hw, hh, depth - 1, jitter);
  if (jitter && depth == 1) {
    int ox = crt_rand() % (hw / 2 + 1);
    if (crt_rand() & 1) ox = -ox;
    const int sw = hw + ox;
    int oy = crt_rand() % (hh / 2 + 1);
    if (crt_rand() & 1) oy = -oy;
    const int sh = hh + oy;
    const int top = crt_rand() % (H - sh);
    const int left = crt_rand() % (W - sw);
    StretchBlt(dc, 0, 0, hw + 1, hh + 1, dc, left, top, sw, sh, SRCCOPY);
  }
  StretchBlt(dc, w, 0, -(hw + 1), hh + 1, dc, 0, 0, hw, hh, SRCCOPY);
  StretchBlt(dc, 0, h, w + 1, -(hh + 1), dc, 0, 0, w, hh, SRCCOPY);
}

void InvertStripes(HDC dc, int W, int H, int dx, int dy) {
  if (dx < 1 || dy < 1) return;
  bool on = false;
  for (int x = 0; x < W - dx; x += dx) {
    on = !on;
    if (on) PatBlt(dc, x, 0, dx, H, DSTINVERT);
  }
  for (int y = 0; y < H - dy; y += dy) {
    on = !on;
    if (on) PatBlt(dc, 0, y, W, dy, DSTINVERT);
  }
}

void ApplyScreenEffect(EffectModule* m, int type) {
  const EffectState& s = g_effect;
  HDC dc = m->dc;
  const int W = m->width, H = m->height;
  // An area under two pixels either way has nothing to fold, stripe or pick from.
  if (W < 2 || H < 2 || s.lastX < 1 || s.lastY < 1) return;
  const int dx = s.xStrength + crt_rand() % 8;
  const int dy = s.yStrength + crt_rand() % 8;
  const int hw = s.halfWidth, hh = s.halfHeight;
  switch (type) {
    case 0: InvertNest(dc, 0, 0, s.lastX, s.lastY, dx, dy); break;
    case 1: InvertRings(dc, 0, 0, s.lastX, s.lastY, dx, dy); break;
    case 2:
      InvertNest(dc, 0, 0, s.lastX, s.lastY, dx, dy);
      InvertNest(dc, 0, 0, s.lastX, s.lastY, dy, dx);
      break;
    case 3:
      InvertRings(dc, 0, 0, s.lastX, s.lastY, dx, dy);
      InvertRings(dc, 0, 0, s.lastX, s.lastY, dy, dx);
      break;
    case 4:
    case 5: {
      auto quarter = type == 4 ? InvertNest : InvertRings;
      const int sx = dx >> 1, sy = dy >> 1;
      quarter(dc, 0, 0, hw, hh, sx, sy);
      quarter(dc, hw, hh, hw, hh, sx, sy);
      quarter(dc, hw, 0, hw, hh, sx, sy);
      quarter(dc, 0, hh, hw, hh, sx, sy);
      break;
    }
    case 6: case 7: case 8: case 9: case 10: case 11:
      MirrorTiles(dc, W, H, W, H, type - 5, false);
      break;
    case 12: case 13: case 14: case 15: case 16: case 17:
      MirrorTiles(dc, W, H, W, H, type - 11, true);
      break;
    case 18: InvertStripes(dc, W, H, dx, dy); break;
    case 19: MirrorTiles(dc, W, H, W, H, 1 + crt_rand() % 6, false); break;
    case 20: MirrorTiles(dc, W, H, W, H, 1 + crt_rand() % 6, true); break;
    case 21: spheres(m, dx, dy, 1); break;
    case 22: spheres(m, dx, dy, 9); break;
    case 23: spheres(m, dx, dy, 17); break;
    case 24: spheres(m, dx, dy, 25); break;
    case 25: spheres(m, dx, dy, crt_rand() % 30); break;
    default: break;
  }
}

}  // namespace quarnix
