// The public region functions: Region objects in the GDI object table.
#include <algorithm>
#include <cstring>
#include <memory>

#include "gdi/gdi_internal.h"
#include "gdi/region.h"
#include "win_gdi.h"
#include "win_region.h"

namespace plat::gdi {
namespace {

// Ties a Region to the object table. The OBJ_REGION tag set in the constructor is what
// region_from_handle asks find_object for, so it must be in place before the object is added, or
// the new handle would not be found as a region.
struct RegionObject final : GdiObject {
  explicit RegionObject(Region r) : rgn(std::move(r)) { type = OBJ_REGION; }
  // GetObject has no description for regions.
  int get_object(int, void*) const override { return 0; }
  Region rgn;
};

}  // namespace

// The Region is moved into a heap object whose ownership passes to add_object; nothing here keeps
// a second pointer to it.
HRGN make_region_handle(Region r) {
  return static_cast<HRGN>(add_object(std::make_unique<RegionObject>(std::move(r))));
}

// The result points into the object behind the handle, so callers edit that region in place and
// must not keep the pointer past the handle's deletion. The downcast relies on find_object being
// asked for OBJ_REGION only.
Region* region_from_handle(HRGN h) {
  if (!h) return nullptr;
  auto* obj = static_cast<RegionObject*>(find_object(h, OBJ_REGION));
  return obj ? &obj->rgn : nullptr;
}

}  // namespace plat::gdi

namespace {

using plat::gdi::Region;
using plat::gdi::region_from_handle;

// Sorts each pair of edges, so (10, 10, 0, 0) becomes (0, 0, 10, 10). Without it Region would
// treat the inverted box as empty.
RECT normalized(int l, int t, int r, int b) {
  return RECT{std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)};
}

HRGN make(Region r) { return plat::gdi::make_region_handle(std::move(r)); }

// Adds the last-error code that region_from_handle leaves unset; the callers below only have to
// return their own failure value.
Region* lookup(HRGN h) {
  Region* r = region_from_handle(h);
  if (!r) SetLastError(ERROR_INVALID_HANDLE);
  return r;
}

}  // namespace

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
  return make(Region(normalized(left, top, right, bottom)));
}

HRGN CreateRectRgnIndirect(const RECT* rc) {
  if (!rc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return CreateRectRgn(rc->left, rc->top, rc->right, rc->bottom);
}

HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int corner_w, int corner_h) {
  // The box goes on unsorted because the Region shape builders normalise it themselves.
  return make(Region::round_rect(RECT{left, top, right, bottom}, corner_w, corner_h));
}

HRGN CreateEllipticRgn(int left, int top, int right, int bottom) {
  return make(Region::ellipse(RECT{left, top, right, bottom}));
}

HRGN CreateEllipticRgnIndirect(const RECT* rc) {
  if (!rc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return CreateEllipticRgn(rc->left, rc->top, rc->right, rc->bottom);
}

HRGN CreatePolygonRgn(const POINT* pts, int count, int fill_mode) {
  // The address of count serves as a one-entry counts array, so the null, point count and fill
  // mode checks are all left to the call below.
  return CreatePolyPolygonRgn(pts, &count, 1, fill_mode);
}

HRGN CreatePolyPolygonRgn(const POINT* pts, const int* counts, int polys, int fill_mode) {
  if (!pts || !counts || polys <= 0 || (fill_mode != ALTERNATE && fill_mode != WINDING)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  for (int i = 0; i < polys; ++i) {
    if (counts[i] < 2) {  // a polygon needs at least two points
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
  }
  return make(Region::poly_polygon(pts, counts, polys, fill_mode));
}

// The mode and all needed handles are checked before the destination is written, so a failed call
// leaves it as it was.
int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode) {
  Region* d = lookup(dest);
  Region* a = lookup(src1);
  if (!d || !a) return ERROR;
  // Copying returns before src2 is looked up, which is why a null src2 is accepted for this mode
  // alone.
  if (mode == RGN_COPY) {
    *d = *a;
    return d->complexity();
  }
  if (mode < RGN_AND || mode > RGN_DIFF) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return ERROR;
  }
  // combine builds a separate result that is then assigned, so dest may be the same handle as src1
  // or src2.
  Region* b = lookup(src2);
  if (!b) return ERROR;
  *d = Region::combine(*a, *b, mode);
  return d->complexity();
}

int OffsetRgn(HRGN rgn, int dx, int dy) {
  Region* r = lookup(rgn);
  if (!r) return ERROR;
  // Complexity is read after the move because saturation at the LONG range can squeeze rectangles
  // away and leave the region empty.
  r->offset(dx, dy);
  return r->complexity();
}

BOOL PtInRegion(HRGN rgn, int x, int y) {
  Region* r = lookup(rgn);
  return r && r->contains(x, y) ? TRUE : FALSE;
}

BOOL RectInRegion(HRGN rgn, const RECT* rc) {
  Region* r = lookup(rgn);
  if (!r || !rc) return FALSE;
  return r->intersects(normalized(rc->left, rc->top, rc->right, rc->bottom)) ? TRUE : FALSE;
}

int GetRgnBox(HRGN rgn, RECT* out) {
  Region* r = lookup(rgn);
  if (!r || !out) return ERROR;
  *out = r->bounds();
  return r->complexity();
}

BOOL EqualRgn(HRGN a, HRGN b) {
  Region* ra = lookup(a);
  Region* rb = lookup(b);
  // ERROR is 0, so a bad handle reads as FALSE, the same as unequal regions.
  if (!ra || !rb) return ERROR;
  return *ra == *rb ? TRUE : FALSE;
}

BOOL SetRectRgn(HRGN rgn, int left, int top, int right, int bottom) {
  Region* r = lookup(rgn);
  if (!r) return FALSE;
  const RECT n = normalized(left, top, right, bottom);
  r->set_rect(n.left, n.top, n.right, n.bottom);
  return TRUE;
}

DWORD GetRegionData(HRGN rgn, DWORD count, RGNDATA* data) {
  Region* r = lookup(rgn);
  if (!r) return 0;
  const auto& rects = r->rects();
  const DWORD body = static_cast<DWORD>(rects.size() * sizeof(RECT));
  const DWORD need = static_cast<DWORD>(sizeof(RGNDATAHEADER)) + body;
  // A null or too small buffer is left untouched and the size needed is returned, so callers can
  // ask first and allocate afterwards.
  if (!data || count < need) return need;
  data->rdh.dwSize = sizeof(RGNDATAHEADER);
  data->rdh.iType = RDH_RECTANGLES;
  data->rdh.nCount = static_cast<DWORD>(rects.size());
  data->rdh.nRgnSize = body;
  data->rdh.rcBound = r->bounds();
  // An empty region has no rectangles and its data() may be null, which memcpy does not accept
  // even for zero bytes.
  if (body) std::memcpy(data->Buffer, rects.data(), body);
  return need;
}
