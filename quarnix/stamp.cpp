/*
 * Draws polygons, or dots and plain lines below two sides, along a path. InitShapeStamp settles
 * the shape, SelectStampColours puts its pen and brush into the DC, the draw functions use
 * whatever is selected there, and ReleaseStampObjects deletes them again.
 */
#include "stamp.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "win_crt.h"

namespace quarnix {
namespace {

void CALLBACK StampLineStep(int x, int y, LPARAM data) {
  auto* s = reinterpret_cast<ShapeStamp*>(data);
  if (s->counter == 0) {
    DrawStamp(x, y, s);
    s->angle += s->angleStep;
  }
  // Stamps one point in spacing + 1: with spacing 5, points 0, 6, 12; with spacing 0, every point.
  if (s->counter++ == s->spacing) s->counter = 0;
}

}  // namespace

void InitShapeStamp(HDC dc, int sides, int style, int spacing, int size, float angleStep, ShapeStamp* s) {
  s->dc = dc;
  s->spacing = spacing;
  s->angleStep = angleStep;
  s->size = static_cast<float>(size);
  float r = static_cast<float>(crt_rand()) / 32767.0f;
  s->nestScale = 1.0f / (1.5f + 4.0f * r);
  s->angle = 0.0f;
  s->counter = 0;
  if (size >= 1 && size <= 3) sides = 1;
  // Keeps the nesting level style / 3 and forces the fill kind to 1, outline and inside in one
  // colour: 5 becomes 4.
  if (size == 1 || size == 2 || sides == 2) style = (style / 3) * 3 + 1;
  s->sides = static_cast<std::uint8_t>(sides);
  s->style = static_cast<std::uint8_t>(style);
}

// The new handles are kept only in the DC, so ReleaseStampObjects must run before the next call.
void SelectStampColours(ShapeStamp* s, COLORREF colour) {
  if (!s->dc) return;
  if (s->sides < 2) {
    SelectObject(s->dc, CreatePen(PS_SOLID, static_cast<int>(s->size), colour));
    return;
  }
  switch (s->style % 3) {
    case 0:
      SelectObject(s->dc, CreatePen(PS_SOLID, 0, RGB(0, 0, 0)));
      SelectObject(s->dc, CreateSolidBrush(colour));
      break;
    case 1:
      SelectObject(s->dc, CreatePen(PS_SOLID, 0, colour));
      SelectObject(s->dc, CreateSolidBrush(colour));
      break;
    default:
      SelectObject(s->dc, CreatePen(PS_SOLID, 0, colour));
      SelectObject(s->dc, GetStockObject(HOLLOW_BRUSH));
      break;
  }
}

void ReleaseStampObjects(ShapeStamp* s) {
  if (!s->dc) return;
  DeleteObject(SelectObject(s->dc, GetStockObject(BLACK_PEN)));
  DeleteObject(SelectObject(s->dc, GetStockObject(BLACK_BRUSH)));
}

void DrawStamp(int x, int y, const ShapeStamp* s) {
  if (s->sides < 2 && s->style < 3) {
    MoveToEx(s->dc, x, y, nullptr);
    LineTo(s->dc, x, y);
    return;
  }
  POINT pts[256];
  int n = s->sides;
  for (int k = 0; k < n; ++k) {
    float a = static_cast<float>(k) * (6.2831855f / static_cast<float>(n)) + s->angle;
    pts[k] = POINT{x + static_cast<LONG>(std::sin(a) * s->size), y + static_cast<LONG>(std::cos(a) * s->size)};
  }
  if (s->style < 3) {
    Polygon(s->dc, pts, n);
    return;
  }
  // Each level takes 3 off the style, so style 7 recurses twice, through 4 to 1, and a triangle
  // ends as nine small ones.
  ShapeStamp inner = *s;
  inner.size = s->size * s->nestScale + 1.0f;
  inner.style = static_cast<std::uint8_t>(s->style - 3);
  for (int k = 0; k < n; ++k) DrawStamp(pts[k].x, pts[k].y, &inner);
}

void DrawStampLine(int x1, int y1, int x2, int y2, ShapeStamp* s) {
  if (s->sides <= 1) {
    MoveToEx(s->dc, x1, y1, nullptr);
    LineTo(s->dc, x2, y2);
    return;
  }
  ShapeStamp saved = *s;
  s->counter = 0;
  float L = static_cast<float>(std::max(std::abs(x1 - x2), std::abs(y1 - y2)));
  // angleStep is spread over the line: length 100 with spacing 5 divides it by 20. Spacing 0 gives
  // infinity, hence no rotation.
  float steps = L / static_cast<float>(s->spacing);
  // A line of no length draws nothing, so its rotation step is never used.
  s->angleStep = steps > 0.0f ? s->angleStep / steps : 0.0f;
  // LineDDA leaves out its last point, so (x2, y2) gets a stamp and (x1, y1) none. Restoring the
  // copy afterwards gives the next line the same starting angle.
  LineDDA(x2, y2, x1, y1, StampLineStep, reinterpret_cast<LPARAM>(s));
  *s = saved;
}

}  // namespace quarnix
