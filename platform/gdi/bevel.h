// Bevels and flat frames in the system colours. DrawEdge, the controls' raised,
// sunken and etched frames and the window frame all draw through here, so every
// bevel has the same colours and the same corners.
#pragma once
#include "win_gdi.h"

namespace plat::gdi {

// A one-pixel ring just inside r: top and left in `tl`, bottom and right in `br` (the
// top-right and bottom-left corners take `br`). Only the sides in `sides` (BF_LEFT,
// BF_TOP, BF_RIGHT, BF_BOTTOM) are drawn, and each one drawn moves r in by one.
void bevel_ring(HDC dc, RECT& r, COLORREF tl, COLORREF br, UINT sides = BF_RECT);

// DrawEdge's work: the outer and inner rings of `edge` (BDR_*) on the sides in
// `flags`, as BF_SOFT, BF_FLAT and BF_MONO ask, then the middle with BF_MIDDLE. r ends
// inside the rings.
void draw_edge(HDC dc, RECT& r, UINT edge, UINT flags);

// A flat frame of `width` rings of one colour; r ends inside it.
void frame_rings(HDC dc, RECT& r, COLORREF c, int width);

}  // namespace plat::gdi
