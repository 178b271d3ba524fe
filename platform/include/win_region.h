// GDI regions and the RECT helpers.
#pragma once
#include "win_types.h"
#include "win_error.h"

// Region complexity (CombineRgn, OffsetRgn, GetRgnBox, SelectClipRgn ...) and the
// CombineRgn modes; win_gdi.h shares these under the same guard.
#ifndef SAVERS_REGION_RESULTS
#define SAVERS_REGION_RESULTS
inline constexpr int ERROR = 0;
inline constexpr int NULLREGION = 1;
inline constexpr int SIMPLEREGION = 2;
inline constexpr int COMPLEXREGION = 3;
inline constexpr int RGN_AND = 1;
inline constexpr int RGN_OR = 2;
inline constexpr int RGN_XOR = 3;
inline constexpr int RGN_DIFF = 4;
inline constexpr int RGN_COPY = 5;
#endif
inline constexpr int RGN_ERROR = ERROR;
inline constexpr int RGN_MIN = RGN_AND;
inline constexpr int RGN_MAX = RGN_COPY;
// The polygon fill modes ALTERNATE (1) and WINDING (2) come with win_gdi.h.

// GetRegionData.
inline constexpr DWORD RDH_RECTANGLES = 1;
struct RGNDATAHEADER {
  DWORD dwSize;
  DWORD iType;
  DWORD nCount;
  DWORD nRgnSize;
  RECT rcBound;
};
struct RGNDATA {
  RGNDATAHEADER rdh;
  char Buffer[1];
};
using LPRGNDATA = RGNDATA*;
using PRGNDATA = RGNDATA*;

HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT* rc);
HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int corner_w, int corner_h);
HRGN CreateEllipticRgn(int left, int top, int right, int bottom);
HRGN CreateEllipticRgnIndirect(const RECT* rc);
HRGN CreatePolygonRgn(const POINT* pts, int count, int fill_mode);
HRGN CreatePolyPolygonRgn(const POINT* pts, const int* counts, int polys, int fill_mode);
// dest = src1 <mode> src2 (src2 unused for RGN_COPY); dest may be one of the sources.
int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode);
int OffsetRgn(HRGN rgn, int dx, int dy);
BOOL PtInRegion(HRGN rgn, int x, int y);
BOOL RectInRegion(HRGN rgn, const RECT* rc);
int GetRgnBox(HRGN rgn, RECT* out);
BOOL EqualRgn(HRGN a, HRGN b);
BOOL SetRectRgn(HRGN rgn, int left, int top, int right, int bottom);
// With a null buffer or a too small count, returns the bytes needed (and copies
// nothing when the buffer is too small); otherwise the bytes written; 0 on error.
DWORD GetRegionData(HRGN rgn, DWORD count, RGNDATA* data);

// RECT helpers. Rectangles exclude their right and bottom edges; a rectangle is empty
// when right <= left or bottom <= top.
BOOL SetRect(RECT* rc, int left, int top, int right, int bottom);
BOOL SetRectEmpty(RECT* rc);
BOOL CopyRect(RECT* dst, const RECT* src);
BOOL InflateRect(RECT* rc, int dx, int dy);
BOOL OffsetRect(RECT* rc, int dx, int dy);
// FALSE (and *dst emptied) when the rectangles do not overlap.
BOOL IntersectRect(RECT* dst, const RECT* a, const RECT* b);
// FALSE (and *dst emptied) when both are empty.
BOOL UnionRect(RECT* dst, const RECT* a, const RECT* b);
// a minus b when the result is a rectangle; else a. FALSE when the result is empty.
BOOL SubtractRect(RECT* dst, const RECT* a, const RECT* b);
BOOL EqualRect(const RECT* a, const RECT* b);
BOOL IsRectEmpty(const RECT* rc);
BOOL PtInRect(const RECT* rc, POINT pt);
