// The tooltip control: small boxes of text that appear over the tools (windows) they
// were given when the mouse rests on one.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "user/dialogs/common.h"
#include "user/dialogs/dialogs.h"
#include "user/dialogs/window_tips.h"
#include "win_dialog.h"
#include "win_font.h"
#include "win_gdi.h"
#include "win_module.h"
#include "win_syscolor.h"
#include "win_user.h"

namespace plat::dlg {
namespace {

// Shows a small text box near the mouse after it has moved onto a registered window. TTM_ADDTOOL
// with TTF_SUBCLASS puts tool_proc in front of the tool's own procedure; the first mouse move
// there starts the show timer, show() places the box, and the watch timer then polls until the
// mouse leaves or time runs out. Each tooltip window owns a Tip through its user data, from
// WM_NCCREATE to WM_NCDESTROY, and the per-thread map leads from a tool back to its tooltip. Tools
// and tooltip therefore have to share a thread.
constexpr UINT_PTR kShowTimer = 1, kWatchTimer = 2;
constexpr UINT kShowDelay = 500, kWatchEvery = 100;
constexpr int kShowTicks = 50;  // five seconds of watching

struct Tool {
  HWND hwnd = nullptr;
  std::string text;
  WNDPROC old = nullptr;  // the tool's own procedure while the tooltip watches it
};

struct Tip {
  std::vector<Tool> tools;
  HWND current = nullptr;  // the tool the mouse rests on
  bool active = true;
  int ticks = 0;
};

// Tool window -> the tooltip watching it (tools live on the thread of their tooltip).
thread_local std::map<HWND, HWND> watched;

Tip* tip_of(HWND tip) { return reinterpret_cast<Tip*>(GetWindowLongPtr(tip, GWLP_USERDATA)); }

Tool* tool_of(Tip& t, HWND h) {
  for (Tool& x : t.tools)
    if (x.hwnd == h) return &x;
  return nullptr;
}

void hide(HWND tip) {
  KillTimer(tip, kShowTimer);
  KillTimer(tip, kWatchTimer);
  if (IsWindowVisible(tip)) ShowWindow(tip, SW_HIDE);
}

bool over(HWND tool) {
  POINT p;
  GetCursorPos(&p);
  HWND at = WindowFromPoint(p);
  return at && (at == tool || IsChild(tool, at));
}

void show(HWND tip, Tip& t) {
  Tool* tool = tool_of(t, t.current);
  if (!tool || tool->text.empty() || !IsWindowVisible(tool->hwnd) || !over(tool->hwnd)) {
    // With current cleared, the next mouse move over the tool starts the delay again.
    t.current = nullptr;
    return;
  }
  SetWindowText(tip, tool->text.c_str());
  HDC dc = GetDC(tip);
  HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  SIZE s{};
  // Measured in the font WM_PAINT uses, since the box is sized to the text: 8 pixels wider and 4
  // taller.
  GetTextExtentPoint32(dc, tool->text.c_str(), static_cast<int>(tool->text.size()), &s);
  SelectObject(dc, old);
  ReleaseDC(tip, dc);
  POINT p;
  GetCursorPos(&p);
  const int w = s.cx + 8, h = s.cy + 4;
  // Keeps the box on the screen: on 800 x 600 with the pointer at 790, 590 and a 100 x 20 box, x
  // becomes 700 and y goes from 610 to 566, above the pointer.
  const int x = std::max(0, std::min(p.x, GetSystemMetrics(SM_CXSCREEN) - w));
  int y = p.y + 20;
  if (y + h > GetSystemMetrics(SM_CYSCREEN)) y = p.y - h - 4;
  SetWindowPos(tip, HWND_TOPMOST, x, y, w, h, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  InvalidateRect(tip, nullptr, TRUE);
  t.ticks = 0;
  SetTimer(tip, kWatchTimer, kWatchEvery, nullptr);
}

LRESULT CALLBACK tool_proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  auto it = watched.find(h);
  if (it == watched.end()) return DefWindowProc(h, m, w, l);
  HWND tip = it->second;
  Tip* t = tip_of(tip);
  Tool* tool = t ? tool_of(*t, h) : nullptr;
  if (!tool) return DefWindowProc(h, m, w, l);
  // Copied because WM_NCDESTROY erases the Tool before the call at the end needs its procedure.
  const WNDPROC old = tool->old;
  switch (m) {
    case WM_MOUSEMOVE:
      // Only the first move onto a tool starts the delay; later ones find current == h, so the 500
      // ms run from entry even if the mouse keeps moving.
      if (t->active && t->current != h) {
        hide(tip);
        t->current = h;
        SetTimer(tip, kShowTimer, kShowDelay, nullptr);
      }
      break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_KEYDOWN:
      hide(tip);
      break;
    case WM_NCDESTROY:
      // The tool goes: its own procedure back, and the tooltip forgets it.
      SetWindowLongPtr(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old));
      watched.erase(h);
      if (t->current == h) {
        hide(tip);
        t->current = nullptr;
      }
      for (auto i = t->tools.begin(); i != t->tools.end(); ++i)
        if (i->hwnd == h) {
          t->tools.erase(i);
          break;
        }
      break;
    default:
      break;
  }
  return CallWindowProc(old, h, m, w, l);
}

void unwatch(const Tool& tool) {
  // The old procedure is put back only while tool_proc is still on top; one installed later by
  // other code would otherwise be cut out.
  if (tool.old && IsWindow(tool.hwnd) &&
      GetWindowLongPtr(tool.hwnd, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(tool_proc))
    SetWindowLongPtr(tool.hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(tool.old));
  watched.erase(tool.hwnd);
}

LRESULT CALLBACK tooltip_proc(HWND tip, UINT m, WPARAM w, LPARAM l) {
  Tip* t = tip_of(tip);
  switch (m) {
    case WM_NCCREATE:
      SetWindowLongPtr(tip, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(new Tip));
      break;
    case TTM_ADDTOOL: {
      const auto* ti = reinterpret_cast<const TOOLINFO*>(l);
      if (!t || !ti || !(ti->uFlags & TTF_IDISHWND)) return FALSE;
      HWND h = reinterpret_cast<HWND>(ti->uId);
      // A window can be a tool once per tooltip; adding it again changes nothing, its text
      // included.
      if (!IsWindow(h) || tool_of(*t, h)) return FALSE;
      Tool tool;
      tool.hwnd = h;
      tool.text = ti->lpszText ? ti->lpszText : "";
      if ((ti->uFlags & TTF_SUBCLASS) && !watched.count(h)) {
        tool.old = reinterpret_cast<WNDPROC>(GetWindowLongPtr(h, GWLP_WNDPROC));
        watched[h] = tip;
        SetWindowLongPtr(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(tool_proc));
      }
      t->tools.push_back(tool);
      return TRUE;
    }
    case TTM_DELTOOL: {
      const auto* ti = reinterpret_cast<const TOOLINFO*>(l);
      if (!t || !ti) return 0;
      HWND h = reinterpret_cast<HWND>(ti->uId);
      for (auto i = t->tools.begin(); i != t->tools.end(); ++i)
        if (i->hwnd == h) {
          unwatch(*i);
          t->tools.erase(i);
          break;
        }
      if (t->current == h) {
        hide(tip);
        t->current = nullptr;
      }
      return 0;
    }
    case TTM_UPDATETIPTEXT: {
      const auto* ti = reinterpret_cast<const TOOLINFO*>(l);
      if (!t || !ti) return 0;
      // Changes the stored text; a box already on screen keeps its old text until show() runs
      // again.
      if (Tool* tool = tool_of(*t, reinterpret_cast<HWND>(ti->uId))) tool->text = ti->lpszText ? ti->lpszText : "";
      return 0;
    }
    case TTM_ACTIVATE:
      if (t) {
        t->active = w != 0;
        if (!t->active) hide(tip);
      }
      return 0;
    case WM_TIMER:
      if (!t) break;
      if (w == kShowTimer) {
        // Window timers repeat, so this one is stopped to fire once.
        KillTimer(tip, kShowTimer);
        show(tip, *t);
      } else if (w == kWatchTimer) {
        // The box goes when the mouse leaves or on the 51st tick, about five seconds in. After a
        // timeout current is kept, so moves over the same tool don't reopen it.
        if (!over(t->current) || ++t->ticks > kShowTicks) {
          hide(tip);
          if (!over(t->current)) t->current = nullptr;
        }
      }
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(tip, &ps);
      RECT r;
      GetClientRect(tip, &r);
      HBRUSH bg = CreateSolidBrush(GetSysColor(COLOR_INFOBK));
      FillRect(dc, &r, bg);
      DeleteObject(bg);
      FrameRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
      char text[512] = {};
      GetWindowText(tip, text, sizeof text);
      HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, GetSysColor(COLOR_INFOTEXT));
      // DT_NOPREFIX draws & as a plain character, which matches the width measured in show().
      DrawText(dc, text, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
      SelectObject(dc, old);
      EndPaint(tip, &ps);
      return 0;
    }
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
    case WM_NCHITTEST:
      return HTTRANSPARENT;
    case WM_NCDESTROY:
      if (t) {
        // The tools get their own procedures back before the Tip goes. Clearing the user data then
        // makes tip_of() return null for later messages.
        for (const Tool& tool : t->tools) unwatch(tool);
        delete t;
        SetWindowLongPtr(tip, GWLP_USERDATA, 0);
      }
      break;
    default:
      break;
  }
  return DefWindowProc(tip, m, w, l);
}

}  // namespace

void register_tooltip_class() {
  WNDCLASS wc{};
  wc.style = CS_SAVEBITS;
  wc.lpfnWndProc = tooltip_proc;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.lpszClassName = TOOLTIPS_CLASS;
  RegisterClass(&wc);
}

void add_window_tip(HWND control, const std::string& text) {
  HWND top = GetAncestor(control, GA_ROOT);
  if (!top || text.empty()) return;
  static std::map<HWND, HWND> tips;
  // One tooltip per root window, held by reference so that a new handle lands in the map. A failed
  // creation leaves null there and is tried again on the next call.
  HWND& tip = tips[top];
  // A window handle may come back for another window: its tooltip must be owned by it.
  if (!tip || !IsWindow(tip) || GetWindow(tip, GW_OWNER) != top) {
    InitCommonControls();
    tip = CreateWindowEx(WS_EX_TOPMOST, TOOLTIPS_CLASS, nullptr, WS_POPUP, 0, 0, 0, 0, top, nullptr,
                         GetModuleHandle(nullptr), nullptr);
  }
  if (!tip) return;
  TOOLINFO ti{};
  ti.cbSize = sizeof ti;
  ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  ti.hwnd = top;
  ti.uId = reinterpret_cast<UINT_PTR>(control);
  // The const can be cast away because TTM_ADDTOOL only reads the text and copies it into the
  // Tool.
  ti.lpszText = const_cast<char*>(text.c_str());
  SendMessage(tip, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti));
}

}  // namespace plat::dlg
