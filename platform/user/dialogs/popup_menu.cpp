// A popup menu shown on a display: a window listing the menu's items that follows the
// mouse and the keyboard until an enabled item is chosen or the menu is dismissed
// (Escape, Alt, a click outside it, the program losing the focus, the end of the
// program's message loop).
#include "user/dialogs/popup_menu.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "win_font.h"
#include "win_gdi.h"
#include "win_resource.h"
#include "win_syscolor.h"
#include "win_user.h"
#include "user/dialogs/common.h"

namespace plat::user {

namespace {

constexpr int kItemHeight = 18;
constexpr int kSeparatorHeight = 8;
constexpr int kCheckColumn = 20;  // left margin holding the check mark
constexpr int kRightMargin = 20;
constexpr int kBorder = 3;

struct Line {
  UINT id = 0;
  UINT state = 0;
  std::string text;
  int top = 0, height = 0;
  bool separator() const { return state & MF_SEPARATOR; }
  // A submenu is listed but cannot be opened from here.
  bool enabled() const { return !(state & (MF_GRAYED | MF_DISABLED | MF_SEPARATOR | MF_POPUP)); }
};

struct Popup {
  std::vector<Line> lines;
  int hot = -1;
  int width = 0, height = 0;
};

HFONT menu_font(bool bold) {
  LOGFONT lf{};
  lf.lfHeight = -11;
  lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  std::strcpy(lf.lfFaceName, "MS Sans Serif");
  return CreateFontIndirect(&lf);
}

// The line under a client position, or -1.
int line_at(const Popup& p, int x, int y) {
  if (x < 0 || x >= p.width) return -1;
  for (std::size_t i = 0; i < p.lines.size(); ++i)
    if (y >= p.lines[i].top && y < p.lines[i].top + p.lines[i].height) return static_cast<int>(i);
  return -1;
}

void paint(HWND h, const Popup& p) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  RECT all{0, 0, p.width, p.height};
  FillRect(dc, &all, GetSysColorBrush(COLOR_MENU));
  DrawEdge(dc, &all, EDGE_RAISED, BF_RECT);
  HFONT normal = menu_font(false), bold = menu_font(true);
  HGDIOBJ old = SelectObject(dc, normal);
  SetBkMode(dc, TRANSPARENT);
  for (std::size_t i = 0; i < p.lines.size(); ++i) {
    const Line& l = p.lines[i];
    RECT r{kBorder, l.top, p.width - kBorder, l.top + l.height};
    if (l.separator()) {
      RECT s{r.left + 1, r.top + l.height / 2 - 1, r.right - 1, r.top + l.height / 2 + 1};
      DrawEdge(dc, &s, EDGE_ETCHED, BF_TOP);
      continue;
    }
    const bool hot = static_cast<int>(i) == p.hot && l.enabled();
    if (hot) FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
    // A greyed item is etched as greyed dialog text is: a light copy one pixel down and
    // right under the shadow-coloured one.
    const bool greyed = !l.enabled() && !(l.state & MF_POPUP);
    const COLORREF ink = hot ? GetSysColor(COLOR_HIGHLIGHTTEXT) : GetSysColor(COLOR_MENUTEXT);
    SetTextColor(dc, ink);
    if (l.state & MF_CHECKED) {
      // A check mark: a short stroke down and a long one up, two pixels thick.
      auto check = [&](int dx, COLORREF c) {
        HPEN pen = CreatePen(PS_SOLID, 1, c);
        HGDIOBJ op = SelectObject(dc, pen);
        const int cx = r.left + 6 + dx, cy = r.top + l.height / 2 + dx;
        for (int t = 0; t < 2; ++t) {
          MoveToEx(dc, cx, cy - 1 + t, nullptr);
          LineTo(dc, cx + 2, cy + 1 + t);
          LineTo(dc, cx + 7, cy - 4 + t);
        }
        SelectObject(dc, op);
        DeleteObject(pen);
      };
      if (greyed) check(1, GetSysColor(COLOR_BTNHIGHLIGHT));
      check(0, greyed ? GetSysColor(COLOR_BTNSHADOW) : ink);
    }
    HFONT font = (l.state & MF_DEFAULT) ? bold : normal;
    SelectObject(dc, font);
    // "Text\tAccelerator": the accelerator is right-aligned.
    const std::size_t tab = l.text.find('\t');
    RECT tr{r.left + kCheckColumn, r.top, r.right - kRightMargin, r.bottom};
    // Unclipped: a letter's ink may reach past its advance, into the margin.
    auto text = [&](const std::string& t, UINT align) {
      const UINT format = align | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP;
      if (greyed)
        dlg::draw_label(dc, font, t, tr, format, false, ink);
      else
        DrawText(dc, t.c_str(), -1, &tr, format);
    };
    text(l.text.substr(0, tab), DT_LEFT);
    if (tab != std::string::npos) text(l.text.substr(tab + 1), DT_RIGHT);
    if (l.state & MF_POPUP) {
      RECT ar{r.right - kRightMargin, r.top, r.right - 4, r.bottom};
      DrawText(dc, ">", -1, &ar, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
  }
  SelectObject(dc, old);
  DeleteObject(normal);
  DeleteObject(bold);
  EndPaint(h, &ps);
}

LRESULT CALLBACK popup_proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  auto* p = reinterpret_cast<Popup*>(GetWindowLongPtr(h, GWLP_USERDATA));
  switch (m) {
    case WM_PAINT:
      if (p) {
        paint(h, *p);
        return 0;
      }
      break;
    case WM_ERASEBKGND:
      return 1;
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
    default:
      break;
  }
  return DefWindowProc(h, m, w, l);
}

// Registered when missing: a reset of the layer (a new run in the same process) forgets
// the classes.
const char* popup_class() {
  WNDCLASS wc{};
  if (!GetClassInfo(nullptr, "PlatPopupMenu", &wc)) {
    wc = WNDCLASS{};
    wc.style = CS_SAVEBITS;
    wc.lpfnWndProc = popup_proc;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = "PlatPopupMenu";
    RegisterClass(&wc);
  }
  return "PlatPopupMenu";
}

std::vector<Line> lines_of(HMENU menu) {
  std::vector<Line> lines;
  const int n = GetMenuItemCount(menu);
  for (int i = 0; i < n; ++i) {
    Line l;
    l.state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
    l.id = GetMenuItemID(menu, i);
    char text[256] = {};
    GetMenuString(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
    l.text = text;
    lines.push_back(std::move(l));
  }
  return lines;
}

// Sizes the lines with the menu's fonts.
void lay_out(Popup& p) {
  HDC dc = GetDC(nullptr);
  HFONT normal = menu_font(false), bold = menu_font(true);
  HGDIOBJ old = SelectObject(dc, normal);
  int widest = 40, y = kBorder;
  for (Line& l : p.lines) {
    l.top = y;
    l.height = l.separator() ? kSeparatorHeight : kItemHeight;
    y += l.height;
    if (l.separator()) continue;
    SelectObject(dc, (l.state & MF_DEFAULT) ? bold : normal);
    std::string shown;
    for (char c : l.text)
      if (c != '&') shown += c == '\t' ? ' ' : c;
    SIZE s{};
    GetTextExtentPoint32(dc, shown.c_str(), static_cast<int>(shown.size()), &s);
    widest = std::max(widest, static_cast<int>(s.cx) + (l.text.find('\t') != std::string::npos ? 24 : 0));
  }
  SelectObject(dc, old);
  DeleteObject(normal);
  DeleteObject(bold);
  ReleaseDC(nullptr, dc);
  p.width = widest + kCheckColumn + kRightMargin + 2 * kBorder;
  p.height = y + kBorder;
}

// The next enabled line from `from` in direction `step`, wrapping; -1 for none.
int next_enabled(const Popup& p, int from, int step) {
  const int n = static_cast<int>(p.lines.size());
  for (int k = 1; k <= n; ++k) {
    int i = ((from < 0 && step > 0 ? -1 : from) + step * k) % n;
    if (i < 0) i += n;
    if (p.lines[static_cast<std::size_t>(i)].enabled()) return i;
  }
  return -1;
}

// The enabled line whose mnemonic ("&x") is `key`, or -1.
int mnemonic(const Popup& p, int key) {
  for (std::size_t i = 0; i < p.lines.size(); ++i) {
    const std::string& t = p.lines[i].text;
    const std::size_t a = t.find('&');
    if (a != std::string::npos && a + 1 < t.size() && p.lines[i].enabled() &&
        std::toupper(static_cast<unsigned char>(t[a + 1])) == key)
      return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

RECT menu_place(int width, int height, UINT flags, int x, int y, int screen_w, int screen_h) {
  // Aligned to the point as asked; a side that does not fit goes to the point's other
  // side, so the point stays at a corner; then kept on the screen.
  int left = (flags & TPM_RIGHTALIGN) ? x - width : (flags & TPM_CENTERALIGN) ? x - width / 2 : x;
  int top = (flags & TPM_BOTTOMALIGN) ? y - height : (flags & TPM_VCENTERALIGN) ? y - height / 2 : y;
  if (!(flags & (TPM_RIGHTALIGN | TPM_CENTERALIGN)) && left + width > screen_w) left = x - width;
  if ((flags & TPM_RIGHTALIGN) && left < 0) left = x;
  if (!(flags & (TPM_BOTTOMALIGN | TPM_VCENTERALIGN)) && top + height > screen_h) top = y - height;
  if ((flags & TPM_BOTTOMALIGN) && top < 0) top = y;
  left = std::clamp(left, 0, std::max(0, screen_w - width));
  top = std::clamp(top, 0, std::max(0, screen_h - height));
  return RECT{left, top, left + width, top + height};
}

UINT track_menu_on_display(HMENU menu, UINT flags, int x, int y, HWND owner) {
  Popup p;
  p.lines = lines_of(menu);
  if (p.lines.empty()) return 0;
  lay_out(p);
  const RECT place = menu_place(p.width, p.height, flags, x, y, GetSystemMetrics(SM_CXSCREEN),
                                GetSystemMetrics(SM_CYSCREEN));
  x = place.left;
  y = place.top;
  HWND h = CreateWindowEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, popup_class(), "", WS_POPUP, x, y, p.width,
                          p.height, owner, nullptr, nullptr, nullptr);
  if (!h) return 0;
  SetWindowLongPtr(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&p));
  ShowWindow(h, SW_SHOWNOACTIVATE);
  UpdateWindow(h);
  SetCapture(h);
  auto set_hot = [&](int i) {
    if (i == p.hot) return;
    p.hot = i;
    InvalidateRect(h, nullptr, FALSE);
  };
  UINT chosen = 0;
  bool done = false;
  // The program losing the focus ends the menu, as a click elsewhere does.
  const HWND active = GetActiveWindow();
  MSG m;
  while (!done) {
    if (GetCapture() != h) break;  // another window took the mouse
    if (active && !GetActiveWindow()) break;
    const BOOL got = GetMessage(&m, nullptr, 0, 0);
    if (got <= 0) {
      PostQuitMessage(static_cast<int>(m.wParam));  // the program's own loop sees it too
      break;
    }
    if (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST && m.hwnd == h) {
      const int mx = static_cast<SHORT>(LOWORD(m.lParam)), my = static_cast<SHORT>(HIWORD(m.lParam));
      const int at = line_at(p, mx, my);
      switch (m.message) {
        case WM_MOUSEMOVE:
          set_hot(at >= 0 && p.lines[static_cast<std::size_t>(at)].enabled() ? at : -1);
          break;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
          if (mx < 0 || my < 0 || mx >= p.width || my >= p.height) done = true;
          break;
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
          if (at >= 0 && p.lines[static_cast<std::size_t>(at)].enabled()) {
            chosen = p.lines[static_cast<std::size_t>(at)].id;
            done = true;
          }
          break;
        default:
          break;
      }
      continue;
    }
    if (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) {
      switch (m.wParam) {
        case VK_ESCAPE:
        case VK_MENU:
          done = true;
          break;
        case VK_UP: set_hot(next_enabled(p, p.hot, -1)); break;
        case VK_DOWN: set_hot(next_enabled(p, p.hot, 1)); break;
        case VK_RETURN:
          if (p.hot >= 0) {
            chosen = p.lines[static_cast<std::size_t>(p.hot)].id;
            done = true;
          }
          break;
        default:
          if (int i = mnemonic(p, static_cast<int>(m.wParam)); i >= 0) {
            chosen = p.lines[static_cast<std::size_t>(i)].id;
            done = true;
          }
          break;
      }
      continue;
    }
    if (m.message == WM_KEYUP || m.message == WM_SYSKEYUP || m.message == WM_CHAR || m.message == WM_SYSCHAR)
      continue;  // the menu has the keyboard
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
  if (GetCapture() == h) ReleaseCapture();
  DestroyWindow(h);
  return chosen;
}

}  // namespace plat::user
