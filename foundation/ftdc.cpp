/*
 * Draws on a window through GDI while it is being painted, refusing or limiting some shapes by
 * size. An ft_Dc begins painting in its constructor and ends it in its destructor, so its lifetime
 * is the paint cycle. In between, pens, brushes and fonts are selected into it, and the object
 * each one replaced is remembered so that it can be put back. Outline calls use what is selected,
 * while fills that take a brush argument use that brush directly.
 */
#include "ftdc.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "ftapp.h"
#include "ftcolor.h"
#include "ftfont.h"
#include "ftregion.h"
#include "ftshell.h"
#include "ftwindow.h"

ft_DcBase::~ft_DcBase() {
  if (handle) DeleteDC(handle);
}

namespace {

RECT win_rect(const ft_Rect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }

}  // namespace

ft_Dc::ft_Dc(ft_Window& w) : window(&w) { handle = BeginPaint(w.hwnd, &ps); }

ft_Dc::~ft_Dc() {
  restore_font();
  restore_pen();
  restore_brush();
  if (window) EndPaint(window->hwnd, &ps);
  // Cleared so that the base destructor, which runs next, does not call DeleteDC on a handle that
  // came from BeginPaint and was released by EndPaint.
  handle = nullptr;
  window = nullptr;
}

void ft_Dc::paint_rect(ft_Rect& out) const {
  out = ft_Rect{ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right, ps.rcPaint.bottom};
}

void ft_Dc::select_pen(const ft_Pen& pen) {
  // Restoring first keeps old_pen the context's original pen, not one selected earlier. The new
  // pen must stay alive until it is restored.
  restore_pen();
  old_pen = static_cast<HPEN>(SelectObject(handle, pen.handle));
}

void ft_Dc::restore_pen() {
  if (old_pen) {
    SelectObject(handle, old_pen);
    old_pen = nullptr;
  }
}

void ft_Dc::select_brush(const ft_Brush& brush) {
  restore_brush();
  old_brush = static_cast<HBRUSH>(SelectObject(handle, brush.handle));
}

void ft_Dc::restore_brush() {
  if (old_brush) {
    SelectObject(handle, old_brush);
    old_brush = nullptr;
  }
}

// Creates a font that this object owns until restore_font, and writes the measurements of the
// selected font back into the caller's object. If creation fails, the original font stays selected
// and the metrics are left unchanged.
void ft_Dc::select_font(ft_Font& font) {
  restore_font();
  made_font = CreateFontIndirect(&font.desc.elfLogFont);
  if (!made_font) return;
  old_font = static_cast<HFONT>(SelectObject(handle, made_font));
  TEXTMETRIC tm{};
  if (GetTextMetrics(handle, &tm)) std::memcpy(&font.metrics, &tm, sizeof tm);
}

void ft_Dc::restore_font() {
  if (old_font) {
    SelectObject(handle, old_font);
    old_font = nullptr;
  }
  // Deleted only after it is deselected, since a GDI font must not be deleted while selected.
  if (made_font) {
    DeleteObject(made_font);
    made_font = nullptr;
  }
}

void ft_Dc::select_palette(ft_Palette& palette) {
  if (!palette.palette_mode || !palette.handle) return;
  // Makes the RealizePalette below map the colours afresh instead of reusing an earlier mapping.
  UnrealizeObject(palette.handle);
  SelectPalette(handle, palette.handle, FALSE);
  RealizePalette(handle);
}

void ft_Dc::set_bk_color(const ft_Color& colour) {
  if (handle) SetBkColor(handle, colour.value);
}

void ft_Dc::set_rop2(int mode) { SetROP2(handle, mode); }

BOOL ft_Dc::rectangle(const ft_Rect& r) { return Rectangle(handle, r.left, r.top, r.right, r.bottom); }

BOOL ft_Dc::ellipse(const ft_Rect& r) {
  if (r.width() <= 2 || r.height() <= 2) return FALSE;
  return Ellipse(handle, r.left, r.top, r.right, r.bottom);
}

BOOL ft_Dc::round_rect(const ft_Rect& r, int w, int h) {
  const int W = r.width(), H = r.height();
  // Each corner dimension must be smaller than both sides: a 30 by 10 corner is refused for a 100
  // by 20 rectangle, as 30 exceeds the height.
  if (!(w > 0 && h > 0 && w < W && h < H && h < W && w < H)) return FALSE;
  return RoundRect(handle, r.left, r.top, r.right, r.bottom, w, h);
}

void ft_Dc::frame_rect(int left, int top, int right, int bottom) {
  const int W = app.display.width, H = app.display.height;
  // Only upper limits are applied, so negative coordinates pass through. Each LineTo starts where
  // the last one ended, and the fourth closes the frame.
  MoveToEx(handle, std::min(left, W - 1), std::min(top, H - 1), nullptr);
  LineTo(handle, std::min(right, W), std::min(top, H));
  LineTo(handle, std::min(right, W), std::min(bottom, H));
  LineTo(handle, std::min(left, W), std::min(bottom, H));
  LineTo(handle, std::min(left, W), std::min(top, H));
}

BOOL ft_Dc::polygon(const POINT* points, int count) { return Polygon(handle, points, count); }

BOOL ft_Dc::text_out(int x, int y, const char* text) {
  if (!text) return FALSE;
  return TextOutA(handle, x, y, text, static_cast<int>(std::strlen(text)));
}

BOOL ft_Dc::pat_blt(int x, int y, int w, int h, DWORD rop) { return PatBlt(handle, x, y, w, h, rop); }

int ft_Dc::fill_rect(const ft_Rect& r, const ft_Brush& brush) {
  const RECT rc = win_rect(r);
  return FillRect(handle, &rc, brush.handle);
}

int ft_Dc::fill_screen(const ft_Brush& brush) {
  const int W = app.display.width, H = app.display.height;
  // Never empty: a display size of 0 still gives a rectangle of one pixel.
  const RECT rc{std::min(W, 0), std::min(H, 0), std::max(W, 1), std::max(H, 1)};
  return FillRect(handle, &rc, brush.handle);
}

BOOL ft_Dc::fill_round_rect(const ft_Rect& r, const ft_Brush& brush) {
  const int W = r.width(), H = r.height();
  if (W <= 2 || H <= 2) return FALSE;
  // Corners are a quarter of each side, 20 by 10 for an 80 by 40 rectangle. FillRgn does not take
  // ownership of the region, so it is deleted below.
  HRGN rgn = CreateRoundRectRgn(r.left, r.top, r.right, r.bottom, W / 4, H / 4);
  if (!rgn) return FALSE;
  const BOOL ok = FillRgn(handle, rgn, brush.handle);
  DeleteObject(rgn);
  return ok;
}

BOOL ft_Dc::fill_ellipse(const ft_Rect& r, const ft_Brush& brush) {
  if (r.width() <= 2 || r.height() <= 2) return FALSE;
  HRGN rgn = CreateEllipticRgn(r.left, r.top, r.right, r.bottom);
  if (!rgn) return FALSE;
  const BOOL ok = FillRgn(handle, rgn, brush.handle);
  DeleteObject(rgn);
  return ok;
}

BOOL ft_Dc::fill_polygon(const POINT* points, int count, const ft_Brush& brush) {
  HRGN rgn = CreatePolygonRgn(points, count, WINDING);
  if (!rgn) return FALSE;
  const BOOL ok = FillRgn(handle, rgn, brush.handle);
  DeleteObject(rgn);
  return ok;
}

BOOL ft_Dc::flood_fill(int x, int y, const ft_Color& border) {
  return ExtFloodFill(handle, x, y, border.value, FLOODFILLBORDER);
}

BOOL ft_Dc::flood_fill_same(int x, int y) {
  COLORREF c = GetPixel(handle, x, y);
  if (!rgb_mode) c |= 0x02000000u;
  return ExtFloodFill(handle, x, y, c, FLOODFILLSURFACE);
}

BOOL ft_Dc::scroll(const ft_Rect& r, int dx, int dy) {
  if (dx == 0 || dy == 0) return FALSE;
  const int W = app.display.width, H = app.display.height;
  const RECT rc = win_rect(r);
  const RECT clip{std::min(0, W - 1), std::min(0, H - 1), std::max(W - 1, 1), std::max(H - 1, 1)};
  // Receives the uncovered area, which is not passed on; repainting it is left to the caller.
  RECT update{};
  return ScrollDC(handle, dx, dy, &rc, &clip, nullptr, &update);
}

BOOL ft_Dc::stretch_blt(int x, int y, int w, int h, int sx, int sy, int sw, int sh, DWORD rop) {
  if (w <= 0 || h <= 0 || sw <= 0 || sh <= 0) return FALSE;
  // The quotients are whole numbers: shrinking 599 to 10 gives 59 and passes, 600 gives 60 and is
  // refused. The check above keeps the divisors from being zero.
  if (sw / w >= 60 || sh / h >= 60 || w / sw >= 32 || h / sh >= 32) return FALSE;
  if (shell_view.get_safe_mode()) return FALSE;
  return StretchBlt(handle, x, y, w, h, handle, sx, sy, sw, sh, rop);
}

BOOL ft_Dc::invert_rect(const ft_Rect& r) {
  const RECT rc = win_rect(r);
  return InvertRect(handle, &rc);
}

BOOL ft_Dc::invert_rgn(const ft_Region& region) {
  if (!region.handle) return FALSE;
  return InvertRgn(handle, region.handle);
}

ft_Rect screen_rect(ft_Window* window) {
  if (window && window->hwnd) {
    RECT rc{};
    GetClientRect(window->hwnd, &rc);
    return ft_Rect{rc.left, rc.top, rc.right, rc.bottom};
  }
  return ft_Rect{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

// Expects screen coordinates, as get_cursor_pos delivers them; a distance of 19 still counts as
// unmoved, 20 does not.
bool cursor_moved(const POINT& p) {
  POINT now{};
  GetCursorPos(&now);
  return std::abs(now.x - p.x) > 19 || std::abs(now.y - p.y) > 19;
}

void get_cursor_pos(POINT& out) { GetCursorPos(&out); }
