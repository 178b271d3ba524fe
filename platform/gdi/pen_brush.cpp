// Pens and brushes.
#include <algorithm>
#include <cstring>

#include "gdi/dib.h"

using namespace plat::gdi;

// The arguments are packed into a LOGPEN so that the style check and width clamping happen only in
// CreatePenIndirect.
HPEN CreatePen(int style, int width, COLORREF color) {
  LOGPEN lp{static_cast<UINT>(style), POINT{width, 0}, color};
  return CreatePenIndirect(&lp);
}

HPEN CreatePenIndirect(const LOGPEN* lp) {
  if (!lp) return nullptr;
  // Bits outside PS_STYLE_MASK are dropped before the range check and never stored. A masked style
  // of 7 is above PS_INSIDEFRAME (6) and gives a null handle.
  int style = static_cast<int>(lp->lopnStyle & PS_STYLE_MASK);
  if (style > PS_INSIDEFRAME) return nullptr;
  auto p = std::make_unique<PenObj>();
  p->type = OBJ_PEN;
  p->lp = *lp;
  p->lp.lopnStyle = static_cast<UINT>(style);
  // A negative width is stored as 0, so -3 becomes 0. The y part carries no width and is cleared.
  if (p->lp.lopnWidth.x < 0) p->lp.lopnWidth.x = 0;
  p->lp.lopnWidth.y = 0;
  return static_cast<HPEN>(add_object(std::move(p)));
}

HBRUSH CreateSolidBrush(COLORREF color) {
  auto b = std::make_unique<BrushObj>();
  b->type = OBJ_BRUSH;
  b->style = BS_SOLID;
  b->color = color;
  return static_cast<HBRUSH>(add_object(std::move(b)));
}

HBRUSH CreateHatchBrush(int style, COLORREF color) {
  if (style < HS_HORIZONTAL || style > HS_DIAGCROSS) return nullptr;
  auto b = std::make_unique<BrushObj>();
  b->type = OBJ_BRUSH;
  b->style = BS_HATCHED;
  b->hatch = style;
  b->color = color;
  return static_cast<HBRUSH>(add_object(std::move(b)));
}

HBRUSH CreatePatternBrush(HBITMAP bmp) {
  auto* bm = find<BitmapObj>(bmp, OBJ_BITMAP);
  if (!bm) return nullptr;
  auto b = std::make_unique<BrushObj>();
  b->type = OBJ_BRUSH;
  b->style = BS_PATTERN;
  b->pattern_bitmap = bmp;
  Surface& s = *bm->surf;
  // The lock is held from reading the size to the end of the copy, so another thread that takes it
  // cannot change the pixels halfway.
  std::lock_guard g(s.lock);
  // The pattern is copied: the bitmap may be deleted afterwards.
  b->pw = std::min(s.w, 256);
  // Only the top-left 256 by 256 pixels are kept: a 300x20 bitmap gives a 256x20 pattern, stored
  // in rows of pw.
  b->ph = std::min(s.h, 256);
  std::size_t n = static_cast<std::size_t>(b->pw) * static_cast<std::size_t>(b->ph);
  b->mono_pattern = s.mono;
  if (s.mono) {
    // A monochrome pattern keeps its raw 0 or 1 bits, so no colours are fixed here; other depths
    // are converted to RGB now.
    b->mono_bits.resize(n);
    for (int y = 0; y < b->ph; ++y)
      for (int x = 0; x < b->pw; ++x) b->mono_bits[static_cast<std::size_t>(y * b->pw + x)] = static_cast<std::uint8_t>(s.get(x, y) & 1);
  } else {
    b->rgb.resize(n);
    for (int y = 0; y < b->ph; ++y)
      for (int x = 0; x < b->pw; ++x) b->rgb[static_cast<std::size_t>(y * b->pw + x)] = s.to_rgb(s.get(x, y));
  }
  return static_cast<HBRUSH>(add_object(std::move(b)));
}

HBRUSH CreateDIBPatternBrushPt(const void* packed, UINT usage) {
  if (!packed || usage > DIB_PAL_COLORS) return nullptr;
  Surface s;
  std::vector<WORD> idx;
  // The index table is requested only for DIB_PAL_COLORS, where pixels lead to palette indices
  // instead of RGB values.
  if (!read_packed_dib(packed, 0, usage, s, usage == DIB_PAL_COLORS ? &idx : nullptr)) return nullptr;
  auto b = std::make_unique<BrushObj>();
  b->type = OBJ_BRUSH;
  b->style = BS_DIBPATTERN;
  // For this brush style the colour field holds the usage value, not a colour.
  b->color = usage;
  b->pw = std::min(s.w, 256);
  b->ph = std::min(s.h, 256);
  b->rgb.resize(static_cast<std::size_t>(b->pw) * static_cast<std::size_t>(b->ph));
  for (int y = 0; y < b->ph; ++y)
    for (int x = 0; x < b->pw; ++x) {
      std::uint32_t v = s.get(x, y);
      COLORREF c;
      // The pixel is stored as a palette reference, not a resolved colour. A value past the table
      // uses index 0: with 16 entries, pixel 20 becomes PALETTEINDEX(0).
      if (usage == DIB_PAL_COLORS) c = PALETTEINDEX(v < idx.size() ? idx[v] : 0);
      else c = s.to_rgb(v);
      b->rgb[static_cast<std::size_t>(y * b->pw + x)] = c;
    }
  return static_cast<HBRUSH>(add_object(std::move(b)));
}

HBRUSH CreateDIBPatternBrush(HGLOBAL packed, UINT usage) { return CreateDIBPatternBrushPt(packed, usage); }

HBRUSH CreateBrushIndirect(const LOGBRUSH* lb) {
  if (!lb) return nullptr;
  switch (lb->lbStyle) {
    case BS_SOLID: return CreateSolidBrush(lb->lbColor);
    // This returns the shared stock brush, while the other styles create a new object.
    case BS_NULL: return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    case BS_HATCHED: return CreateHatchBrush(static_cast<int>(lb->lbHatch), lb->lbColor);
    case BS_PATTERN: case BS_PATTERN8X8: return CreatePatternBrush(reinterpret_cast<HBITMAP>(lb->lbHatch));
    case BS_DIBPATTERN: case BS_DIBPATTERNPT: case BS_DIBPATTERN8X8:
      // Here lbHatch carries the address of the packed DIB and lbColor its usage.
      return CreateDIBPatternBrushPt(reinterpret_cast<const void*>(lb->lbHatch), lb->lbColor);
  }
  return nullptr;
}

BOOL UnrealizeObject(HGDIOBJ h) {
  GdiObject* o = find_object(h, 0);
  if (!o) return FALSE;
  // Only palettes hold realization state to drop; any other object that is found succeeds
  // unchanged.
  if (o->type == OBJ_PAL) {
    auto* p = static_cast<PaletteObj*>(o);
    p->realized = false;
    p->map.clear();
  }
  return TRUE;
}
