// The RECT helpers of the API.
#include <algorithm>
#include <cstdint>
#include <limits>

#include "win_region.h"

namespace {

// Takes a 64-bit value so that callers can add first and clamp afterwards: LONG's maximum plus 1
// stays at the maximum and does not wrap.
LONG sat(std::int64_t v) {
  return static_cast<LONG>(std::clamp<std::int64_t>(v, std::numeric_limits<LONG>::min(),
                                                    std::numeric_limits<LONG>::max()));
}
// Inverted rectangles count as empty too, not only those without width or height.
bool empty(const RECT& r) { return r.left >= r.right || r.top >= r.bottom; }

}  // namespace

BOOL SetRect(RECT* rc, int left, int top, int right, int bottom) {
  if (!rc) return FALSE;
  *rc = RECT{left, top, right, bottom};
  return TRUE;
}

BOOL SetRectEmpty(RECT* rc) {
  if (!rc) return FALSE;
  *rc = RECT{0, 0, 0, 0};
  return TRUE;
}

BOOL CopyRect(RECT* dst, const RECT* src) {
  if (!dst || !src) return FALSE;
  *dst = *src;
  return TRUE;
}

// Negative amounts shrink the rectangle, possibly past zero: {0, 0, 4, 4} with -3 gives {3, 3, 1,
// 1}. That is stored as it is and counts as empty.
BOOL InflateRect(RECT* rc, int dx, int dy) {
  if (!rc) return FALSE;
  *rc = RECT{sat(std::int64_t{rc->left} - dx), sat(std::int64_t{rc->top} - dy),
             sat(std::int64_t{rc->right} + dx), sat(std::int64_t{rc->bottom} + dy)};
  return TRUE;
}

BOOL OffsetRect(RECT* rc, int dx, int dy) {
  if (!rc) return FALSE;
  *rc = RECT{sat(std::int64_t{rc->left} + dx), sat(std::int64_t{rc->top} + dy),
             sat(std::int64_t{rc->right} + dx), sat(std::int64_t{rc->bottom} + dy)};
  return TRUE;
}

// The result is built completely before it is assigned, so dst may be the same object as a or b.
// Rectangles that only touch share no pixels and return FALSE.
BOOL IntersectRect(RECT* dst, const RECT* a, const RECT* b) {
  if (!dst) return FALSE;
  if (!a || !b || empty(*a) || empty(*b) || a->left >= b->right || b->left >= a->right ||
      a->top >= b->bottom || b->top >= a->bottom) {
    SetRectEmpty(dst);
    return FALSE;
  }
  *dst = RECT{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
              std::min(a->bottom, b->bottom)};
  return TRUE;
}

BOOL UnionRect(RECT* dst, const RECT* a, const RECT* b) {
  if (!dst) return FALSE;
  // A null or empty input is ignored, so an empty rectangle far away does not stretch the union.
  const bool ea = !a || empty(*a), eb = !b || empty(*b);
  if (ea && eb) {
    SetRectEmpty(dst);
    return FALSE;
  }
  if (ea) {
    *dst = *b;
  } else if (eb) {
    *dst = *a;
  } else {
    *dst = RECT{std::min(a->left, b->left), std::min(a->top, b->top),
                std::max(a->right, b->right), std::max(a->bottom, b->bottom)};
  }
  return TRUE;
}

BOOL SubtractRect(RECT* dst, const RECT* a, const RECT* b) {
  if (!dst) return FALSE;
  if (!a || empty(*a)) {
    SetRectEmpty(dst);
    return FALSE;
  }
  RECT cut;
  RECT r = *a;
  // Works on copies and writes dst only at the end. With a = {0, 0, 10, 10} and b = {5, -1, 20,
  // 11} the cut is {5, 0, 10, 10}; it spans the full height and reaches the right edge, so r
  // becomes {0, 0, 5, 10}. A cut in the middle or at one corner leaves a unchanged.
  if (b && IntersectRect(&cut, a, b)) {
    // Only a cut through the whole width or height leaves a rectangle.
    if (cut.left == a->left && cut.right == a->right) {
      if (cut.top == a->top)
        r.top = cut.bottom;
      else if (cut.bottom == a->bottom)
        r.bottom = cut.top;
    }
    if (cut.top == a->top && cut.bottom == a->bottom) {
      if (cut.left == a->left)
        r.left = cut.right;
      else if (cut.right == a->right)
        r.right = cut.left;
    }
  }
  if (empty(r)) {
    SetRectEmpty(dst);
    return FALSE;
  }
  *dst = r;
  return TRUE;
}

// Compares coordinates, so two empty rectangles with different corners are not equal.
BOOL EqualRect(const RECT* a, const RECT* b) {
  if (!a || !b) return FALSE;
  return a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}

BOOL IsRectEmpty(const RECT* rc) { return !rc || empty(*rc); }

BOOL PtInRect(const RECT* rc, POINT pt) {
  if (!rc) return FALSE;
  return pt.x >= rc->left && pt.x < rc->right && pt.y >= rc->top && pt.y < rc->bottom;
}
