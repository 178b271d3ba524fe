#include "gdi/bevel.h"

#include "gdi/gdi_core.h"
#include "gdi/syscolors.h"

namespace plat::gdi {

void bevel_ring(HDC dc, RECT& r, COLORREF tl, COLORREF br, UINT sides) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  if (sides & BF_TOP) fill_solid(dc, RECT{r.left, r.top, r.right, r.top + 1}, tl);
  if (sides & BF_LEFT) fill_solid(dc, RECT{r.left, r.top, r.left + 1, r.bottom}, tl);
  if (sides & BF_BOTTOM) fill_solid(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, br);
  if (sides & BF_RIGHT) fill_solid(dc, RECT{r.right - 1, r.top, r.right, r.bottom}, br);
  if (sides & BF_LEFT) ++r.left;
  if (sides & BF_TOP) ++r.top;
  if (sides & BF_RIGHT) --r.right;
  if (sides & BF_BOTTOM) --r.bottom;
}

void frame_rings(HDC dc, RECT& r, COLORREF c, int width) {
  for (int i = 0; i < width; ++i) bevel_ring(dc, r, c, c);
}

void draw_edge(HDC dc, RECT& r, UINT edge, UINT flags) {
  const COLORREF hilight = sys_color(COLOR_BTNHIGHLIGHT), light = sys_color(COLOR_3DLIGHT),
                 shadow = sys_color(COLOR_BTNSHADOW), dark = sys_color(COLOR_3DDKSHADOW),
                 face = sys_color(COLOR_BTNFACE), frame = sys_color(COLOR_WINDOWFRAME),
                 window = sys_color(COLOR_WINDOW);
  const bool mono = (flags & BF_MONO) != 0, flat = (flags & BF_FLAT) != 0;
  // BF_SOFT (buttons) trades the top-left colours of the outer and inner rings.
  const bool soft = (flags & BF_SOFT) != 0;
  const UINT sides = flags & BF_RECT;
  const UINT outer = edge & BDR_OUTER, inner = edge & BDR_INNER;
  if (outer) {
    if (mono) bevel_ring(dc, r, frame, frame, sides);
    else if (flat) bevel_ring(dc, r, shadow, shadow, sides);
    else if (outer & BDR_RAISEDOUTER) bevel_ring(dc, r, soft ? hilight : light, dark, sides);
    else bevel_ring(dc, r, soft ? dark : shadow, hilight, sides);
  }
  if (inner) {
    if (mono || flat) bevel_ring(dc, r, face, face, sides);
    else if (inner & BDR_RAISEDINNER) bevel_ring(dc, r, soft ? light : hilight, shadow, sides);
    else bevel_ring(dc, r, soft ? shadow : dark, light, sides);
  }
  if ((flags & BF_MIDDLE) && r.right > r.left && r.bottom > r.top)
    fill_solid(dc, r, flat && mono ? window : face);
}

}  // namespace plat::gdi

BOOL DrawEdge(HDC h, LPRECT rc, UINT edge, UINT flags) {
  if (!plat::gdi::drawable_dc(h) || !rc) return FALSE;
  RECT r = *rc;
  plat::gdi::draw_edge(h, r, edge, flags);
  if (flags & BF_ADJUST) *rc = r;
  return TRUE;
}
