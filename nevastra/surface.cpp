/*
 * Draws points, lines, boxes and text through one GDI device context, and moves a bar of one or
 * two blocks with those boxes. Init and Attach differ in where the context comes from; both end in
 * Open, which makes the brush and pen that later calls rely on until Release. Points, lines and
 * text obey the enabled switch, while boxes and Clear need only a context.
 */
#include "surface.h"

void DrawSurface::Open(COLORREF colour) {
  width = client.right - client.left;
  height = client.bottom - client.top;
  centreX = width / 2;
  centreY = height / 2;
  backgroundBrush = CreateSolidBrush(colour);
  penColour = background = colour;
  pen = CreatePen(PS_SOLID, 1, colour);
  previousPen = SelectObject(dc, pen);
  penWidth = 1;
  enabled = 1;
  SetBkColor(dc, colour);
  SetTextAlign(dc, TA_LEFT | TA_TOP);
}

void DrawSurface::Init(HWND w, COLORREF colour) {
  window = w;
  dc = GetDC(w);
  GetClientRect(w, &client);
  Open(colour);
}

void DrawSurface::Attach(HDC d, int w, int h, COLORREF colour) {
  window = nullptr;
  dc = d;
  client = RECT{0, 0, w, h};
  Open(colour);
}

void DrawSurface::Release() {
  if (!dc) return;
  DeleteObject(backgroundBrush);
  backgroundBrush = nullptr;
  // The earlier pen goes back first, because GDI must not delete a pen still selected into a
  // context.
  SelectObject(dc, previousPen);
  DeleteObject(pen);
  pen = nullptr;
  // Attach leaves window null, so a context the caller owns is not released here.
  if (window) ReleaseDC(window, dc);
  dc = nullptr;
  window = nullptr;
  enabled = 0;
}

void DrawSurface::Clear() {
  if (!dc) return;
  FillRect(dc, &client, backgroundBrush);
  // Also leaves the cached pen at the background colour and width 1.
  int was = enabled;
  // ErasePoint ends in Point, which returns early when switched off, so the switch is raised for
  // this call and then restored.
  enabled = 1;
  ErasePoint(0, 0, 1);
  enabled = was;
}

void DrawSurface::SetEnabled(int flag) {
  flag = flag ? 1 : 0;
  if (flag == enabled) return;
  enabled = flag;
  if (!flag) Clear();
}

void DrawSurface::UsePen(COLORREF colour, int w) {
  if (colour == penColour && w == penWidth) return;
  HPEN next = CreatePen(PS_SOLID, w, colour);
  SelectObject(dc, next);
  DeleteObject(pen);
  pen = next;
  penColour = colour;
  penWidth = w;
}

void DrawSurface::Point(int x, int y, COLORREF colour, int w) {
  if (!enabled || !InRange(x) || !InRange(y)) return;
  UsePen(colour, w);
  // Polyline leaves out the end pixel, so with a pen of width 1 this lights just x.
  POINT pts[2] = {{x, y}, {x + 1, y}};
  Polyline(dc, pts, 2);
}

void DrawSurface::Line(int x1, int y1, int x2, int y2, COLORREF colour) {
  if (!enabled || !InRange(x1) || !InRange(y1) || !InRange(x2) || !InRange(y2)) return;
  UsePen(colour, 1);
  // A line of no length still shows as a dot.
  POINT pts[2] = {{x1 == x2 && y1 == y2 ? x1 + 1 : x1, y1}, {x2, y2}};
  Polyline(dc, pts, 2);
}

void DrawSurface::FillBox(int left, int top, int right, int bottom, COLORREF colour) {
  if (!dc) return;
  HBRUSH brush = CreateSolidBrush(colour);
  RECT box{left, top, right, bottom};
  FillRect(dc, &box, brush);
  DeleteObject(brush);
}

void DrawSurface::Text(int x, int y, const char* text, COLORREF colour) {
  if (!enabled || !InRange(x) || !InRange(y) || !text) return;
  SetTextColor(dc, colour);
  TextOut(dc, x, y, text, static_cast<int>(lstrlen(text)));
}

// Divisions are whole: 640 by 480 gives span 480, minX 80, maxX 560, bottom 411 and top 407. Modes
// 4 and 5 keep to the right half, with minX 240 + 80 = 320 and pos 240 + 320 = 560.
int ScannerBar::Layout(int width, int height) {
  span = 6 * width / 8;
  bandHeight = height / 100;
  minX = width / 8;
  maxX = span + minX;
  bottom = 6 * height / 7;
  top = bottom - bandHeight;
  pos = minX;
  barWidth = bandHeight < 10 ? 10 : bandHeight;
  stepPerUnit = barWidth * 0.5;
  litWidth = barWidth;
  mirrorBase = 0;
  if (mode == 4 || mode == 5) {
    minX = span / 2 + width / 8;
    pos = span / 2 + minX;
  }
  if (mode >= 3 && mode <= 5) mirrorBase = width;
  drawX = static_cast<int>(pos);
  return 1;
}

void ScannerBar::Step(double dt) {
  if (mode == 2 || mode == 4) {
    pos -= stepPerUnit * dt;
    if (pos < minX) pos = maxX;
  } else if (mode == 1 || mode == 3 || mode == 5) {
    pos += stepPerUnit * dt;
    if (pos > maxX) pos = minX;
  }
  drawX = static_cast<int>(pos);
}

void ScannerBar::Draw(DrawSurface& s, double dt) {
  if (mode == 1 || mode == 2) {
    s.FillBox(drawX, top, drawX + barWidth, bottom, 0);
    Step(dt);
    s.FillBox(drawX, top, drawX + litWidth, bottom, kScannerColour);
  } else if (mode >= 3 && mode <= 5) {
    // Both old places are blacked out before Step changes drawX. The mirror is then worked out
    // again: at width 640, drawX 85 puts the second block at 555.
    int mirror = mirrorBase - drawX;
    s.FillBox(drawX, top, drawX + barWidth, bottom, 0);
    s.FillBox(mirror, top, mirror + barWidth, bottom, 0);
    Step(dt);
    mirror = mirrorBase - drawX;
    s.FillBox(drawX, top, drawX + litWidth, bottom, kScannerColour);
    s.FillBox(mirror, top, mirror + litWidth, bottom, kScannerColour);
  }
}
