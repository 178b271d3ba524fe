/*
 * Supplies what the dialog controls share: class registration, messages to the parent, colours,
 * fonts and drawing on a device context. A control that wants its colours calls control_colors,
 * which sets system defaults, lets the parent override them and hands back a background brush. The
 * drawing helpers look system colours up through sys and paint solid areas through fill. Text is
 * measured and drawn through font_or_default, so a null or deleted font falls back to the system
 * font and both sides agree on the size.
 */
#include "user/dialogs/common.h"

#include <cstring>
#include <mutex>

#include "gdi/bevel.h"
#include "gdi/gdi_internal.h"

namespace plat::dlg {

void register_control_class(const char* name, WNDPROC proc, UINT class_style, int cursor_id) {
  WNDCLASS wc{};
  // A class already known under this name stays as it is, so a second call registers nothing.
  if (GetClassInfo(nullptr, name, &wc)) return;
  wc = WNDCLASS{};
  wc.style = class_style | CS_GLOBALCLASS;
  wc.lpfnWndProc = proc;
  // control_proc keeps its Control pointer at offset 0 of these bytes; without them it would have
  // nowhere to store the object.
  wc.cbWndExtra = static_cast<int>(sizeof(LONG_PTR));
  wc.hCursor = LoadCursor(nullptr, MAKEINTRESOURCE(cursor_id));
  wc.lpszClassName = name;
  RegisterClass(&wc);
}

void notify(HWND ctl, WORD code) {
  HWND parent = GetParent(ctl);
  if (!parent || !IsWindow(ctl)) return;
  int id = GetDlgCtrlID(ctl);
  // The id shares wParam with the code, so its low 16 bits are what arrives: 65537 would be seen
  // as 1. The handle in lParam still tells the controls apart.
  SendMessage(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), code), reinterpret_cast<LPARAM>(ctl));
}

LRESULT notify_hdr(HWND ctl, NMHDR* hdr, UINT code) {
  HWND parent = GetParent(ctl);
  if (!parent) return 0;
  hdr->hwndFrom = ctl;
  hdr->idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(ctl));
  hdr->code = code;
  return SendMessage(parent, WM_NOTIFY, hdr->idFrom, reinterpret_cast<LPARAM>(hdr));
}

HBRUSH control_colors(HWND ctl, HDC dc, UINT msg) {
  // Edit fields and list boxes sit on the window colour, the rest on the button face. A disabled
  // field gets grey text here; other controls keep the window text colour, since draw_label
  // embosses disabled text itself.
  bool field = msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX;
  // Defaults first, so a parent that answers only the brush keeps sensible colours.
  SetTextColor(dc, sys(IsWindowEnabled(ctl) || !field ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
  SetBkColor(dc, sys(field ? COLOR_WINDOW : COLOR_BTNFACE));
  HWND parent = GetParent(ctl);
  if (parent) {
    LRESULT r = SendMessage(parent, msg, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(ctl));
    if (r) return reinterpret_cast<HBRUSH>(r);
  }
  return GetSysColorBrush(field ? COLOR_WINDOW : COLOR_BTNFACE);
}

HFONT dialog_font() {
  static HFONT font = nullptr;
  static std::mutex mu;
  std::lock_guard lk(mu);
  // The handle is shared between callers, so they must not delete it; if one does, the type test
  // fails and the font is made anew. 8 * 96 / 72 is 10.67, hence 11, negative to ask for character
  // height instead of cell height.
  if (!font || GetObjectType(font) == 0) {
    // 8 points at 96 pixels per inch.
    font = CreateFont(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, 0, 0, 0, 0, 0, "MS Sans Serif");
  }
  return font;
}

HFONT font_or_default(HFONT f) {
  if (f && GetObjectType(f) != 0) return f;
  return static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
}

std::string window_text(HWND hwnd) {
  int n = GetWindowTextLength(hwnd);
  if (n <= 0) return {};
  // GetWindowText also writes a terminating null: a length of 5 needs 6 bytes, and the resize then
  // cuts the string to the characters really copied.
  std::string s(static_cast<std::size_t>(n) + 1, '\0');
  int got = GetWindowText(hwnd, s.data(), n + 1);
  s.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  return s;
}

COLORREF sys(int index) { return GetSysColor(index); }

void fill(HDC dc, const RECT& r, COLORREF c) {
  if (r.right > r.left && r.bottom > r.top) gdi::fill_solid(dc, r, c);
}
void fill(HDC dc, int l, int t, int r, int b, COLORREF c) { fill(dc, RECT{l, t, r, b}, c); }

// Buttons have the soft bevel: white outside, the light grey inside.
void frame_raised(HDC dc, const RECT& r0, bool default_button) {
  RECT r = r0;
  if (default_button) gdi::frame_rings(dc, r, sys(COLOR_WINDOWFRAME), 1);
  gdi::draw_edge(dc, r, EDGE_RAISED, BF_RECT | BF_SOFT);
}

void frame_pushed(HDC dc, const RECT& r0) {
  RECT r = r0;
  gdi::frame_rings(dc, r, sys(COLOR_WINDOWFRAME), 1);
  gdi::frame_rings(dc, r, sys(COLOR_BTNSHADOW), 1);
}

void frame_sunken(HDC dc, const RECT& r0) {
  RECT r = r0;
  gdi::draw_edge(dc, r, EDGE_SUNKEN, BF_RECT);
}

void frame_etched(HDC dc, const RECT& r0) {
  RECT r = r0;
  gdi::draw_edge(dc, r, EDGE_ETCHED, BF_RECT);
}

void frame_thin_sunken(HDC dc, RECT& r) { gdi::draw_edge(dc, r, BDR_SUNKENOUTER, BF_RECT); }

void etched_line(HDC dc, const RECT& r0, bool vertical) {
  RECT r = r0;
  gdi::draw_edge(dc, r, EDGE_ETCHED, vertical ? BF_LEFT : BF_TOP);
}

void frame_rect(HDC dc, const RECT& r0, COLORREF c) {
  RECT r = r0;
  gdi::frame_rings(dc, r, c, 1);
}

void focus_rect(HDC dc, const RECT& r) { DrawFocusRect(dc, &r); }

void draw_label(HDC dc, HFONT font, const std::string& text, RECT r, UINT format, bool enabled,
                COLORREF color) {
  if (text.empty()) return;
  HGDIOBJ old = SelectObject(dc, font_or_default(font));
  int old_mode = SetBkMode(dc, TRANSPARENT);
  COLORREF old_color = GetTextColor(dc);
  if (enabled) {
    SetTextColor(dc, color);
    DrawText(dc, text.c_str(), static_cast<int>(text.size()), &r, format);
  } else {
    // The highlight copy, one pixel down and right, goes first so that the shadow copy covers it
    // where they overlap.
    RECT r1 = r;
    OffsetRect(&r1, 1, 1);
    SetTextColor(dc, sys(COLOR_BTNHIGHLIGHT));
    DrawText(dc, text.c_str(), static_cast<int>(text.size()), &r1, format);
    SetTextColor(dc, sys(COLOR_BTNSHADOW));
    DrawText(dc, text.c_str(), static_cast<int>(text.size()), &r, format);
  }
  SetTextColor(dc, old_color);
  SetBkMode(dc, old_mode);
  SelectObject(dc, old);
}

SIZE text_size(HDC dc, HFONT font, const std::string& text) {
  SIZE s{0, 0};
  HGDIOBJ old = SelectObject(dc, font_or_default(font));
  // Empty text has no width but still the height of a line, so a layout built on it keeps its row.
  if (text.empty()) {
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    s.cy = tm.tmHeight;
  } else {
    GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &s);
  }
  SelectObject(dc, old);
  return s;
}

void draw_arrow(HDC dc, const RECT& r, int dir, COLORREF c) {
  // A solid triangle 7 pixels wide and 4 high (Windows 95 scroll arrows).
  int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  // Each step fills one row (up, down) or one column (left, right). For up, i = 0 paints one pixel
  // on row cy - 2 and i = 3 paints seven, cx - 3 to cx + 3, on row cy + 1.
  for (int i = 0; i < 4; ++i) {
    switch (dir) {
      case 0: fill(dc, cx - i, cy - 2 + i, cx + i + 1, cy - 1 + i, c); break;
      case 1: fill(dc, cx - 3 + i, cy - 1 + i, cx + 4 - i, cy + i, c); break;
      case 2: fill(dc, cx - 2 + i, cy - i, cx - 1 + i, cy + i + 1, c); break;
      default: fill(dc, cx - 1 + i, cy - 3 + i, cx + i, cy + 4 - i, c); break;
    }
  }
}

void draw_check(HDC dc, const RECT& r, COLORREF c) {
  // The 7 x 7 Windows 95 check mark, three pixels thick.
  int x0 = (r.left + r.right) / 2 - 3, y0 = (r.top + r.bottom) / 2 - 3;
  static constexpr int kY[7] = {2, 3, 4, 3, 2, 1, 0};  // top of the stroke per column
  // Column 2 covers rows 4 to 6, the foot of the mark; column 6 covers rows 0 to 2, its tip.
  for (int x = 0; x < 7; ++x) fill(dc, x0 + x, y0 + kY[x], x0 + x + 1, y0 + kY[x] + 3, c);
}

int tab_width(HDC dc, HFONT font, const std::string& text, bool icon) {
  // Text 40 pixels wide gives 52 without an icon and 72 with one.
  return text_size(dc, font, text).cx + 12 + (icon ? kTabIcon + 4 : 0);
}

}  // namespace plat::dlg
