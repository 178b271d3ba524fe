/*
 * Draws round crops of pre-drawn discs at mirrored angles around tile centres, one ring of copies
 * per step. Allocate makes the memory DC and its palette, Start picks the settings and draws the
 * discs, Step places the spheres and renews the image when its time is up, and Release frees it
 * all. They share g_sphere, so Allocate must come before Start: without a memory DC no disc is
 * made and Step draws nothing. One step uses a single disc, distance and diameter for all its
 * spheres.
 */
#include "sphere.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "dib.h"
#include "overlays.h"
#include "win_crt.h"

namespace quarnix {

SphereState g_sphere;

namespace {

float unit_rand() { return static_cast<float>(crt_rand()) * (1.0f / 32767.0f); }

// On false, level is left unset, so callers must test the result before they read it.
bool follow(EffectModule* m, int slot, float& level) {
  ModuleControl& c = m->controls[slot];
  if (!ModuleSourceUsable(c.source)) return false;
  level = MapLevelToRange(c.source, c.phase, static_cast<float>(c.Sense), static_cast<float>(c.RangeLo),
                          static_cast<float>(c.RangeHi));
  return true;
}

// A full turn is split into equal sectors: 8 gives 0.7854. Below 3 sectors the triangle of a
// sector would collapse to a line, so the wedge goes off; only init_image can turn it on again.
void set_symmetry(SphereState& s, int symmetry) {
  s.symmetry = std::max(1, symmetry);
  s.angleStep = 6.2832f / static_cast<float>(s.symmetry);
  if (s.symmetry < 3) s.wedge = false;
}

// GDI does not delete a bitmap that is selected into a DC, so the original one goes back first.
// Cleared handles make a second call harmless.
void delete_discs(SphereState& s) {
  if (s.memDC && s.memOriginal) SelectObject(s.memDC, s.memOriginal);
  for (HBITMAP& b : s.discs) {
    if (b) DeleteObject(b);
    b = nullptr;
  }
}

void init_image(EffectModule* m) {
  SphereState& s = g_sphere;
  RandomizeControls(m);
  ApplyControlSources(m);
  const ModuleControl& sizeCtl = m->controls[0];
  // The discs keep their size until the next image, so an animated size takes the top of its
  // range.
  s.size = IsAnimatedSource(sizeCtl.source) ? sizeCtl.RangeHi : sizeCtl.value;
  s.size = std::max(1, s.size);
  s.type = m->value(2);
  s.tilesX = std::max(1, m->value(4));
  s.tilesY = std::max(1, m->value(5));
  s.tileType = m->value(6);
  s.kColour = crt_rand() % 8;
  s.wedge = (s.type & 1) != 0;
  set_symmetry(s, m->value(1));
  const float hw = static_cast<float>(m->width / 2), hh = static_cast<float>(m->height / 2);
  s.halfDiag = std::sqrt(hw * hw + hh * hh);
  s.endTime = GetTickCount() + static_cast<std::uint32_t>(m->value(3)) * 1000u;
  s.mirror = (s.type & 2) != 0;
  s.randomSize = (s.type & 4) != 0;
  s.tileClip = (s.type & 32) != 0;
  s.halfW = m->width / 2;
  s.halfH = m->height / 2;
  if (!s.memDC) return;
  for (int n = 0; n < kSphereDiscs; ++n) {
    // Made to match m->dc, since a new memory DC holds a monochrome bitmap and would give
    // monochrome discs.
    s.discs[n] = CreateCompatibleBitmap(m->dc, s.size + 2, s.size + 2);
    if (!s.discs[n]) continue;
    HGDIOBJ before = SelectObject(s.memDC, s.discs[n]);
    // Only the first selection returns the DC's own bitmap; later ones return the disc before.
    if (n == 0) s.memOriginal = before;
    DrawSphereBlob(s.memDC, s.size / 2, s.size / 2, 20 * n, s.size + 2, s.type);
  }
}

// One sphere: its crop of the disc through the clip of the ellipse (and the sector's
// triangle, and the tile).
void place(EffectModule* m, HBITMAP disc, POINT o, float dist, float angle, int d, HRGN triangle, const RECT& tile) {
  SphereState& s = g_sphere;
  const int h = d / 2;
  const int cx = o.x + static_cast<int>(dist * std::sin(angle)), cy = o.y + static_cast<int>(dist * std::cos(angle));
  HRGN clip = CreateEllipticRgn(cx - h, cy - h, cx + h, cy + h);
  if (!clip) return;
  if (triangle) CombineRgn(clip, clip, triangle, RGN_AND);
  // SelectClipRgn replaces the whole clip, so the tile limit and ExcludeOverlays must follow it.
  // It works on a copy of the region, which is why clip is still deleted here.
  SelectClipRgn(m->dc, clip);
  if (s.tileClip) IntersectClipRect(m->dc, tile.left, tile.top, tile.right, tile.bottom);
  ExcludeOverlays();
  SelectObject(s.memDC, disc);
  // The crop is not scaled: with size 100 and d 50 it starts at 25 in the disc and shows the inner
  // rings. SphereDiameter keeps d within size, so the crop stays inside the bitmap.
  BitBlt(m->dc, cx - h, cy - h, d, d, s.memDC, s.size / 2 - h, s.size / 2 - h, SRCCOPY);
  SelectClipRgn(m->dc, nullptr);
  DeleteObject(clip);
}

std::int32_t allocate_op(EffectModule* m) {
  SphereState& s = g_sphere;
  s.memDC = CreateCompatibleDC(m->dc);
  s.memOriginal = nullptr;
  if (!s.memDC) return 0;
  // Index i of the discs names hardware entry i + 10, the first animated one.
  std::vector<char> buf(sizeof(LOGPALETTE) + 236 * sizeof(PALETTEENTRY));
  auto* lp = reinterpret_cast<LOGPALETTE*>(buf.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = 236;
  for (int i = 0; i < 236; ++i)
    lp->palPalEntry[i] = PALETTEENTRY{static_cast<BYTE>((i + 10) & 0xFF), static_cast<BYTE>((i + 10) >> 8), 0, PC_EXPLICIT};
  s.memPalette = CreatePalette(lp);
  if (s.memPalette) {  // without it the discs are drawn in the DC's default colours
    SelectPalette(s.memDC, s.memPalette, FALSE);
    RealizePalette(s.memDC);
  }
  return 0;
}

std::int32_t start_op(EffectModule* m) {
  delete_discs(g_sphere);
  init_image(m);
  return 0;
}

bool ready(const SphereState& s) {
  if (!s.memDC) return false;
  for (HBITMAP b : s.discs)
    if (!b) return false;
  return true;
}

std::int32_t step_op(EffectModule* m) {
  SphereState& s = g_sphere;
  if (!ready(s) || m->width <= 0 || m->height <= 0) return 0;
  float a = unit_rand() * s.angleStep;
  // Half the diagonal shared out over the mean tile count: 640 x 480 gives 400, and 2 x 2 tiles
  // make it 200.
  const float scale = s.halfDiag / static_cast<float>(std::max(1, (s.tilesX + s.tilesY) / 2));
  float dist;
  if (ModuleSourceUsable(kVolume))
    dist = SoundLevel(SoundLink(), kVolume) * scale + 1.0f;
  else
    dist = unit_rand() * scale;
  const int disc = SphereDiscIndex(dist, scale, s.kColour);
  float level;
  if (follow(m, 1, level)) set_symmetry(s, crt::to_int(level));
  if (follow(m, 4, level)) s.tilesX = std::max(1, crt::to_int(level));
  if (follow(m, 5, level)) s.tilesY = std::max(1, crt::to_int(level));
  const int d = SphereDiameter(s.size, s.randomSize, s.tilesX, s.tilesY);
  const int tileW = m->width / s.tilesX, tileH = m->height / s.tilesY;
  const int cxT = s.halfW / s.tilesX, cyT = s.halfH / s.tilesY;
  for (int k = 0; k < s.symmetry; ++k) {
    // Flipping the offset in each sector mirrors neighbours about their border. With a step of
    // 0.7854 and a = 0.2, the first two spheres lie at 0.5854 and 0.9854, both 0.2 from 0.7854.
    a = s.angleStep - a;
    const float t0 = s.angleStep * static_cast<float>(k), t1 = s.angleStep * static_cast<float>(k + 1);
    for (int i = 0; i < s.tilesX; ++i)
      for (int j = 0; j < s.tilesY; ++j) {
        if (!TileAdmitted(i, j, s.tileType)) continue;
        const POINT o{cxT + i * tileW, cyT + j * tileH};
        HRGN triangle = nullptr;
        if (s.wedge) {
          const POINT tri[3] = {o,
                                {o.x + static_cast<int>(scale * std::sin(t0)), o.y + static_cast<int>(scale * std::cos(t0))},
                                {o.x + static_cast<int>(scale * std::sin(t1)), o.y + static_cast<int>(scale * std::cos(t1))}};
          triangle = CreatePolygonRgn(tri, 3, WINDING);
        }
        const RECT tile{i * tileW, j * tileH, (i + 1) * tileW, (j + 1) * tileH};
        place(m, s.discs[disc], o, dist, t0 + a, d, triangle, tile);
        if (s.mirror) place(m, s.discs[disc], o, dist, (s.angleStep - a) + t0, d, triangle, tile);
        if (triangle) DeleteObject(triangle);
      }
  }
  // The signed difference keeps the comparison right when the tick count wraps past zero.
  if (static_cast<std::int32_t>(GetTickCount() - s.endTime) > 0) {
    delete_discs(s);
    init_image(m);
  }
  // place ends by removing the clip, so ExcludeOverlays has to run again.
  ExcludeOverlays();
  return 0;
}

std::int32_t release_op(EffectModule*) {
  SphereState& s = g_sphere;
  // The discs go while the DC still exists, because they are deselected through it; the palette
  // goes after the DC that holds it.
  delete_discs(s);
  if (s.memDC) DeleteDC(s.memDC);
  if (s.memPalette) DeleteObject(s.memPalette);
  s.memDC = nullptr;
  s.memPalette = nullptr;
  s.memOriginal = nullptr;
  return 0;
}

}  // namespace

void InstallSphereOps(EffectModule* m) {
  m->Allocate = allocate_op;
  m->Start = start_op;
  m->Step = step_op;
  m->Release = release_op;
  m->state = &g_sphere;
}

void DrawSphereBlob(HDC dc, int cx, int cy, int colour, int diameter, int type) {
  HGDIOBJ old_pen = SelectObject(dc, GetStockObject(NULL_PEN));
  // A pen the caller had selected is deleted here and must not be used afterwards.
  if (old_pen && old_pen != GetStockObject(NULL_PEN)) DeleteObject(old_pen);
  const int r = diameter / 2;
  const int style = type & 31;
  // Each pass paints a smaller filled shape over the last, so only a thin rim of each colour
  // remains. A diameter of 102 gives 51 passes, with k from 50 down to 0.
  for (int t = 0; t < r; ++t) {
    const int k = r - 1 - t;
    HBRUSH brush = CreateSolidBrush(PALETTEINDEX(static_cast<WORD>(static_cast<unsigned>(colour) % 236u)));
    colour += 1;
    SelectObject(dc, brush);
    // With the null pen a Rectangle comes out one pixel short, so bars 4 wide at steps of 3 meet
    // without overlap.
    if (style < 8)
      Ellipse(dc, cx - k, cy - k, cx + k, cy + k);
    else if (style < 16)
      Rectangle(dc, cx - k, cy - k, cx + k, cy + k);
    else if (style < 24)
      Rectangle(dc, cx - r + 3 * t, cy - r, cx - r + 3 * t + 4, cy + r);
    else
      Rectangle(dc, cx - r, cy - r + 3 * t, cx + r, cy - r + 3 * t + 4);
    // The brush must be out of the DC before it can be deleted.
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(brush);
  }
  SelectObject(dc, GetStockObject(WHITE_BRUSH));
}

int SphereDiameter(int size, bool randomSize, int tilesX, int tilesY) {
  size = std::max(1, size);
  int d = randomSize ? crt_rand() % size : (2 * size) / std::max(1, tilesX + tilesY);
  // The upper limit is applied last, so a size of 6 gives 6 and not 10. Size 100 over 2 x 2 tiles
  // gives 200 / 4 = 50.
  return std::min(std::max(d, 10), size);
}

int SphereDiscIndex(float dist, float scale, int kColour) {
  // Written this way round, the test also catches a NaN scale.
  if (!(scale > 0.0f)) return 0;
  const int pick = static_cast<int>(dist / scale * 236.0f) * kColour;
  // Distance 100 of 200 with kColour 3 gives 118 * 3 = 354, then 17, then disc 7. The second
  // modulo keeps a negative pick in range.
  return ((pick / 20) % kSphereDiscs + kSphereDiscs) % kSphereDiscs;
}

}  // namespace quarnix
