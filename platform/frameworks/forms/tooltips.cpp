// Tip texts of windowed controls: after the mouse rests half a second on a control that
// has one, a small yellow box with the text appears below the cursor; it goes when the
// mouse leaves the control, on a click or a key, or after five seconds.
#include <string>

#include "frameworks/forms/forms.h"
#include "frameworks/forms/forms_internal.h"

namespace forms::detail {
namespace {

const char kTipClass[] = "FormsRunTimeToolTip";
constexpr UINT_PTR kShowTimer = 1, kHideTimer = 2;
constexpr UINT kShowDelay = 500, kHideDelay = 5000;

HWND tip = nullptr;
// Set only for a control that had a tip text when the mouse came onto it. A click or key hides the
// tip but leaves this set, so further moves on the same control don't bring it back.
HWND hovered = nullptr;  // the control window the mouse rests on
// A copy of the shown text, so WM_PAINT needs no lookup of the control.
std::string text;

WindowedControl* control_of(HWND h) {
  if (!h) return nullptr;
  for (Form* f : AllForms())
    if (f->Loaded())
      if (WindowedControl* c = f->FindWindowed(h)) return c;
  return nullptr;
}

// Kills both timers as well, so a tip still waiting out its half second is cancelled before it
// appears.
void hide() {
  if (!tip) return;
  KillTimer(tip, kShowTimer);
  KillTimer(tip, kHideTimer);
  if (IsWindowVisible(tip)) ShowWindow(tip, SW_HIDE);
}

void show_now() {
  // Looked up again because the control may have gone, been hidden or lost its text during the
  // delay.
  WindowedControl* c = control_of(hovered);
  if (!c || c->ToolTipText.empty() || !IsWindowVisible(hovered)) return;
  text = c->ToolTipText;
  HDC dc = GetDC(tip);
  // Measured in the font WM_PAINT uses; the 8 and 4 added to the size below match its text offset
  // of 4 and 2, kept on both sides.
  HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  SIZE s{};
  GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &s);
  SelectObject(dc, old);
  ReleaseDC(tip, dc);
  POINT p{};
  GetCursorPos(&p);
  int w = s.cx + 8, h = s.cy + 4;
  int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  int x = p.x, y = p.y + 20;
  // Keeps the box on the screen: on 1024 × 768, with the cursor at (1000, 750) and a 100 × 17 box,
  // x becomes 924 and y goes above the cursor, to 729.
  if (x + w > sw) x = sw - w;
  if (y + h > sh) y = p.y - h - 4;
  SetWindowPos(tip, HWND_TOPMOST, x < 0 ? 0 : x, y < 0 ? 0 : y, w, h, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  InvalidateRect(tip, nullptr, TRUE);
  SetTimer(tip, kHideTimer, kHideDelay, nullptr);
}

LRESULT CALLBACK tip_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_TIMER:
      // SetTimer repeats until killed, so this makes each timer fire once. It comes before
      // show_now, which starts the hide timer.
      KillTimer(hwnd, wp);
      if (wp == kShowTimer) show_now();
      else hide();
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      RECT r{};
      GetClientRect(hwnd, &r);
      HBRUSH b = CreateSolidBrush(RGB(255, 255, 225));
      FillRect(dc, &r, b);
      DeleteObject(b);
      FrameRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
      HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, RGB(0, 0, 0));
      TextOut(dc, 4, 2, text.c_str(), static_cast<int>(text.size()));
      SelectObject(dc, old);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
  }
  return DefWindowProc(hwnd, msg, wp, lp);
}

bool make_tip() {
  // Created on first need and reused. The timers belong to this window, so it must exist before
  // tooltip_input starts one.
  if (tip && IsWindow(tip)) return true;
  static bool registered = false;
  if (!registered) {
    WNDCLASS wc{};
    wc.lpfnWndProc = tip_proc;
    wc.hInstance = GetModuleHandle(nullptr);
    wc.lpszClassName = kTipClass;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    registered = RegisterClass(&wc) != 0;
  }
  tip = CreateWindowEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kTipClass, "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                       GetModuleHandle(nullptr), nullptr);
  return tip != nullptr;
}

}  // namespace

HWND tooltip_window() { return tip; }

void tooltip_input(const MSG& m) {
  switch (m.message) {
    case WM_MOUSEMOVE: {
      // Moves over the tip itself don't count as leaving the control.
      if (m.hwnd == tip) return;
      if (m.hwnd == hovered) return;
      hide();
      hovered = nullptr;
      WindowedControl* c = control_of(m.hwnd);
      if (!c || c->ToolTipText.empty() || !make_tip()) return;
      hovered = m.hwnd;
      SetTimer(tip, kShowTimer, kShowDelay, nullptr);
      return;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      hide();
      return;
    default:
      return;
  }
}

}  // namespace forms::detail
