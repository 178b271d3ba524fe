// Shared pieces of the controls: the per-window object behind each control, parent
// notifications, control colours and the Windows 95 drawing primitives.
#pragma once
#include <string>

#include "win_dialog.h"
#include "win_font.h"
#include "win_gdi.h"
#include "win_region.h"

namespace plat::dlg {

// ---- Per-window objects -------------------------------------------------------------------
// A control keeps its state in an object whose pointer sits in the window's first extra
// slot; it is made at WM_NCCREATE and deleted at WM_NCDESTROY.
class Control {
 public:
  explicit Control(HWND hwnd) : hwnd_(hwnd) {}
  virtual ~Control() = default;
  virtual LRESULT handle(UINT msg, WPARAM wp, LPARAM lp) = 0;

 protected:
  LRESULT def(UINT msg, WPARAM wp, LPARAM lp) { return DefWindowProc(hwnd_, msg, wp, lp); }
  // Draws the whole control into a paint DC.
  virtual void paint(HDC dc) = 0;
  // WM_PAINT: every control repaints itself whole.
  LRESULT paint_message() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd_, &ps);
    if (dc) paint(dc);
    EndPaint(hwnd_, &ps);
    return 0;
  }
  DWORD style() const { return static_cast<DWORD>(GetWindowLongPtr(hwnd_, GWL_STYLE)); }
  int id() const { return static_cast<int>(GetWindowLongPtr(hwnd_, GWLP_ID)); }
  HWND hwnd_;
  HFONT font_ = nullptr;
};

template <class T>
LRESULT CALLBACK control_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  auto* c = reinterpret_cast<Control*>(GetWindowLongPtr(hwnd, 0));
  if (!c) {
    if (msg != WM_NCCREATE) return DefWindowProc(hwnd, msg, wp, lp);
    c = new T(hwnd);
    SetWindowLongPtr(hwnd, 0, reinterpret_cast<LONG_PTR>(c));
  }
  LRESULT r = c->handle(msg, wp, lp);
  if (msg == WM_NCDESTROY) {
    SetWindowLongPtr(hwnd, 0, 0);
    delete c;
  }
  return r;
}

// Registers one system class for a control (global, one pointer of extra bytes).
void register_control_class(const char* name, WNDPROC proc, UINT class_style, int cursor_id = 32512);

// ---- Notifications ---------------------------------------------------------------------
// WM_COMMAND(MAKEWPARAM(id, code), hwnd) to the control's parent.
void notify(HWND ctl, WORD code);
// WM_NOTIFY with a header filled in for the control.
LRESULT notify_hdr(HWND ctl, NMHDR* hdr, UINT code);

// ---- Colours and fonts ---------------------------------------------------------------
// Asks the parent for the control's colours (WM_CTLCOLOR*) and prepares the DC; the
// brush to fill the background with (never null).
HBRUSH control_colors(HWND ctl, HDC dc, UINT ctlcolor_msg);
// The dialog font: "MS Sans Serif" 8 (through the font side's face mapping).
HFONT dialog_font();
// The font a control was given with WM_SETFONT, else the system font.
HFONT font_or_default(HFONT f);

std::string window_text(HWND hwnd);

// ---- Drawing -------------------------------------------------------------------------
COLORREF sys(int index);
void fill(HDC dc, const RECT& r, COLORREF c);
void fill(HDC dc, int l, int t, int r, int b, COLORREF c);
// Two-pixel frames: a raised button, a pressed button, a sunken field (client edge),
// an etched line pair (group boxes).
void frame_raised(HDC dc, const RECT& r, bool default_button = false);
void frame_pushed(HDC dc, const RECT& r);
void frame_sunken(HDC dc, const RECT& r);
void frame_etched(HDC dc, const RECT& r);
// A one-pixel sunken frame (shadow above and left); r ends inside it.
void frame_thin_sunken(HDC dc, RECT& r);
// An etched line along the top (or, `vertical`, the left side) of r.
void etched_line(HDC dc, const RECT& r, bool vertical);
void frame_rect(HDC dc, const RECT& r, COLORREF c);
void focus_rect(HDC dc, const RECT& r);
// Text with the control's font; disabled text is embossed as on Windows 95.
void draw_label(HDC dc, HFONT font, const std::string& text, RECT r, UINT format, bool enabled,
                COLORREF color);
SIZE text_size(HDC dc, HFONT font, const std::string& text);
// ---- Tabs ----------------------------------------------------------------------------
// The tab control's private message that gives a tab a small icon before its text
// (wParam the tab, lParam the HICON; the property sheet's page icons).
inline constexpr UINT kTabSetIcon = WM_USER + 0x7E0;
inline constexpr int kTabIcon = 16;
// The width of a tab: its text and, when it has one, its icon.
int tab_width(HDC dc, HFONT font, const std::string& text, bool icon);

// A small arrow glyph (0 up, 1 down, 2 left, 3 right) centred in r.
void draw_arrow(HDC dc, const RECT& r, int dir, COLORREF c);
// A check mark centred in r.
void draw_check(HDC dc, const RECT& r, COLORREF c);

inline RECT rect(int l, int t, int r, int b) { return RECT{l, t, r, b}; }
inline int width(const RECT& r) { return r.right - r.left; }
inline int height(const RECT& r) { return r.bottom - r.top; }

}  // namespace plat::dlg
