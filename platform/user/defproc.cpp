// DefWindowProc: the default handling the programs rely on.
#include <algorithm>
#include <cstring>

#include "gdi/syscolors.h"
#include "user/frame.h"
#include "kernel/eventlog.h"
#include "kernel/process.h"
#include "user/wm.h"
#include "win_gdi.h"
#include "win_module.h"
#include "win_profile.h"
#include "win_thread.h"

using namespace plat::user;

namespace {

// SC_SCREENSAVE: the screen saver that system.ini names runs with "/s", when screen
// saving is on; an event tells which ("none" when nothing runs).
void start_screen_saver() {
  char saver[MAX_PATH] = "";
  // A missing entry leaves `saver` empty, which counts as no saver below.
  GetPrivateProfileString("boot", "SCRNSAVE.EXE", "", saver, sizeof saver, "system.ini");
  BOOL active = FALSE;
  SystemParametersInfo(SPI_GETSCREENSAVEACTIVE, 0, &active, 0);
  if (!active || !*saver) {
    plat::event("screensave -> none");
    return;
  }
  plat::event(std::string("screensave ") + saver);
  // CreateProcess takes a writable command line, hence a string of our own rather than a literal.
  std::string line = plat::join_words({saver, "/s"});
  STARTUPINFO si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (CreateProcess(saver, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    // Closing the handles does not end the saver; it runs on by itself and nobody here waits for
    // it.
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
  }
}

// Goes from the inside out: client area, caption, sizing frame, and HTBORDER for what is left.
// Right and bottom edges lie outside, so a window 100 wide at 0 covers x from 0 to 99.
LRESULT hit_test(const std::shared_ptr<Window>& w, POINT pt) {
  RECT wr, cr;
  {
    // The lock is held just long enough to copy both rectangles from the same state of the tree.
    TreeLock g(tree_mutex());
    wr = screen_window_rect(w.get());
    cr = screen_client_rect(w.get());
  }
  if (pt.x < wr.left || pt.x >= wr.right || pt.y < wr.top || pt.y >= wr.bottom) return HTNOWHERE;
  if (pt.x >= cr.left && pt.x < cr.right && pt.y >= cr.top && pt.y < cr.bottom) return HTCLIENT;
  DWORD st = w->style;
  // WS_CAPTION is two bits, one of them WS_BORDER, so both must be set; a plain border is not a
  // caption.
  if ((st & WS_CAPTION) == WS_CAPTION) {
    SIZE size{wr.right - wr.left, wr.bottom - wr.top};
    RECT cap = frame::caption_rect(size, st, w->ex_style);
    // caption_rect works from the window's size alone, so the point is made relative to the
    // window's corner.
    POINT p{pt.x - wr.left, pt.y - wr.top};
    if (p.y >= cap.top && p.y < cap.bottom && p.x >= cap.left && p.x < cap.right) {
      if ((st & WS_SYSMENU) && p.x >= cap.right - frame::kCaptionButton) return HTCLOSE;
      return HTCAPTION;
    }
  }
  if (st & WS_THICKFRAME) {
    const int f = frame::kThickFrame;
    bool l = pt.x < wr.left + f, r = pt.x >= wr.right - f, t = pt.y < wr.top + f,
         bo = pt.y >= wr.bottom - f;
    // Corners are tested before sides, because a point in a corner also lies on two sides.
    if (t && l) return HTTOPLEFT;
    if (t && r) return HTTOPRIGHT;
    if (bo && l) return HTBOTTOMLEFT;
    if (bo && r) return HTBOTTOMRIGHT;
    if (l) return HTLEFT;
    if (r) return HTRIGHT;
    if (t) return HTTOP;
    if (bo) return HTBOTTOM;
  }
  return HTBORDER;
}

// A class background is either a real brush or a small number: the value 6, COLOR_WINDOW + 1,
// gives the brush of colour 5. Null means the class has no background.
HBRUSH class_brush(const Window& w) {
  HBRUSH b = w.cls ? w.cls->background : nullptr;
  auto v = reinterpret_cast<ULONG_PTR>(b);
  // COLOR_xxx + 1 means that system colour.
  if (v > 0 && v <= static_cast<ULONG_PTR>(plat::gdi::kSysColorCount))
    return plat::gdi::sys_color_brush(static_cast<int>(v - 1));
  return b;
}

}  // namespace

LRESULT CALLBACK DefWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  // The shared pointer keeps the Window object in memory even when a case below destroys the
  // window. Unknown and dead handles get 0.
  auto w = get(hwnd);
  if (!w || w->dead) return 0;
  switch (msg) {
    case WM_NCCREATE: {
      auto* cs = reinterpret_cast<CREATESTRUCT*>(lp);
      if (cs && cs->lpszName) {
        // A name that is a resource number is no string to copy, so the text stays empty.
        if (IS_INTRESOURCE(cs->lpszName)) {
          w->text.clear();
        } else {
          w->text = cs->lpszName;
        }
      }
      return TRUE;
    }
    case WM_NCCALCSIZE: {
      auto* r = reinterpret_cast<RECT*>(lp);
      if (!r) return 0;
      // Shrinks the proposed window rectangle in place to the client area. If the frame is wider
      // than the window the area becomes empty, never inverted: 0 to 4 with insets of 3 gives left
      // 3 and right 1, and right is then raised to 3.
      RECT ins = frame::insets(w->style, w->ex_style);
      r->left += ins.left;
      r->top += ins.top;
      r->right -= ins.right;
      r->bottom -= ins.bottom;
      if (r->right < r->left) r->right = r->left;
      if (r->bottom < r->top) r->bottom = r->top;
      return 0;
    }
    case WM_NCHITTEST: return hit_test(w, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_SYSCOMMAND:
      // The low four bits carry extra detail and are masked off: SC_MOVE | HTCAPTION is 0xF012 and
      // is handled as SC_MOVE, 0xF010.
      switch (wp & 0xFFF0) {
        // Goes through WM_CLOSE rather than destroying directly, so the program's own handler can
        // ask or refuse.
        case SC_CLOSE: SendMessage(hwnd, WM_CLOSE, 0, 0); return 0;
        case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); return 0;
        case SC_MAXIMIZE: ShowWindow(hwnd, SW_MAXIMIZE); return 0;
        case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); return 0;
        case SC_MOVE: move_by_caption(hwnd); return 0;
        case SC_SCREENSAVE: start_screen_saver(); return 0;
      }
      return 0;
    case WM_ERASEBKGND: {
      HBRUSH b = class_brush(*w);
      // Without a class brush nothing is painted, and 0 tells the sender that the background is
      // not erased.
      if (!b) return 0;
      HDC dc = reinterpret_cast<HDC>(wp);
      RECT r;
      GetClientRect(hwnd, &r);
      FillRect(dc, &r, b);
      return 1;
    }
    case WM_ICONERASEBKGND: return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // The pair draws nothing itself but validates the update region; without it WM_PAINT would
      // keep coming.
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_SETCURSOR: {
      // A child asks its parent first.
      if ((w->style & WS_CHILD) && w->parent && !w->parent->is_desktop) {
        // The parent's default handling asks its own parent in turn, so the outermost window
        // decides first and TRUE from any of them ends the matter.
        if (SendMessage(w->parent->h, WM_SETCURSOR, wp, lp)) return TRUE;
      }
      // Signed, because HTERROR is -2 and would read as 65534 without the cast.
      short hit = static_cast<short>(LOWORD(static_cast<DWORD_PTR>(lp)));
      if (hit == HTCLIENT) {
        if (w->cls && w->cls->cursor) {
          SetCursor(w->cls->cursor);
          return TRUE;
        }
        return FALSE;
      }
      if (hit == HTERROR) return FALSE;
      SetCursor(LoadCursor(nullptr, IDC_ARROW));
      return FALSE;
    }
    case WM_MOUSEACTIVATE:
      if ((w->style & WS_CHILD) && w->parent && !w->parent->is_desktop) {
        // A nonzero answer from the parent wins; otherwise the click activates the window.
        LRESULT r = SendMessage(w->parent->h, WM_MOUSEACTIVATE, wp, lp);
        if (r) return r;
      }
      return MA_ACTIVATE;
    case WM_ACTIVATE:
      // The high word is nonzero for a minimized window, which gets no focus.
      if (LOWORD(wp) != WA_INACTIVE && !HIWORD(wp)) SetFocus(hwnd);
      return 0;
    case WM_NCACTIVATE:
      w->active_caption = wp != 0;
      draw_frame(w.get());
      return TRUE;
    case WM_SETTEXT: {
      const char* t = reinterpret_cast<const char*>(lp);
      w->text = t ? t : "";
      if (!(w->style & WS_CHILD)) {
        draw_frame(w.get());
        // Other processes find windows by title, so a top-level window's new text goes into the
        // shared list at once.
        publish_windows();
      }
      return TRUE;
    }
    case WM_GETTEXT: {
      char* buf = reinterpret_cast<char*>(lp);
      // A size of 0 has to be caught here, since wp - 1 would wrap to a huge number. The size
      // counts the terminator: "Hello" with 4 copies "Hel" and returns 3.
      if (!buf || wp == 0) return 0;
      size_t n = std::min<size_t>(w->text.size(), wp - 1);
      std::memcpy(buf, w->text.data(), n);
      buf[n] = 0;
      return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(w->text.size());
    case WM_SETICON: {
      // The caption shows the small icon, else the big one scaled down.
      if (wp != ICON_SMALL && wp != ICON_BIG) return 0;
      HICON old = w->icons[wp];
      w->icons[wp] = reinterpret_cast<HICON>(lp);
      if (!(w->style & WS_CHILD)) draw_frame(w.get());
      return reinterpret_cast<LRESULT>(old);
    }
    case WM_GETICON:
      return wp == ICON_SMALL || wp == ICON_BIG ? reinterpret_cast<LRESULT>(w->icons[wp]) : 0;
    case WM_WINDOWPOSCHANGED: {
      auto* pos = reinterpret_cast<WINDOWPOS*>(lp);
      if (!pos) return 0;
      // WM_SIZE and WM_MOVE are derived here from the position change. A program that handles this
      // message and does not pass it on gets neither from this code.
      if (!(pos->flags & SWP_NOSIZE)) {
        RECT c;
        GetClientRect(hwnd, &c);
        WPARAM kind = w->minimized ? SIZE_MINIMIZED : w->maximized ? SIZE_MAXIMIZED : SIZE_RESTORED;
        SendMessage(hwnd, WM_SIZE, kind, MAKELPARAM(c.right, c.bottom));
      }
      if (!(pos->flags & SWP_NOMOVE)) {
        // `client` is relative to the window's corner, so the sum is the client area's origin. The
        // casts keep the low 16 bits, so -8 travels as 0xFFF8 and GET_X_LPARAM reads it back as
        // -8.
        LONG x = w->rect.left + w->client.left, y = w->rect.top + w->client.top;
        SendMessage(hwnd, WM_MOVE, 0,
                    MAKELPARAM(static_cast<WORD>(static_cast<SHORT>(x)),
                               static_cast<WORD>(static_cast<SHORT>(y))));
      }
      return 0;
    }
    case WM_GETMINMAXINFO: return 0;
    case WM_QUERYENDSESSION: return TRUE;
    case WM_QUERYOPEN: return TRUE;
    case WM_SYSKEYDOWN:
      // Bit 29 says that Alt is down. The close goes to the root window, so Alt+F4 in a child
      // closes the whole window, and it is posted so that this key message finishes first.
      if (wp == VK_F4 && (lp & (1 << 29))) {
        HWND top = GetAncestor(hwnd, GA_ROOT);
        PostMessage(top ? top : hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
      }
      return 0;
    case WM_NCLBUTTONDOWN:
      if (wp == static_cast<WPARAM>(HTCLOSE)) {
        SendMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, lp);
      } else if (wp == static_cast<WPARAM>(HTCAPTION)) {
        // The window becomes active before the move starts.
        SetActiveWindow(hwnd);
        // The caption drags its window.
        SendMessage(hwnd, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, lp);
      }
      return 0;
    case WM_CANCELMODE:
      // Capture held by another window is left alone.
      if (GetCapture() == hwnd) ReleaseCapture();
      return 0;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: {
      HDC dc = reinterpret_cast<HDC>(wp);
      // Edit fields and list boxes get the window colour, the other controls the face colour. The
      // text background is set to match the returned brush, or text would stand in boxes of
      // another colour.
      bool white = msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX;
      if (msg == WM_CTLCOLORSCROLLBAR) {
        SetBkColor(dc, plat::gdi::sys_color(COLOR_3DHILIGHT));
        return reinterpret_cast<LRESULT>(plat::gdi::sys_color_brush(COLOR_SCROLLBAR));
      }
      SetTextColor(dc, plat::gdi::sys_color(COLOR_WINDOWTEXT));
      SetBkColor(dc, plat::gdi::sys_color(white ? COLOR_WINDOW : COLOR_3DFACE));
      return reinterpret_cast<LRESULT>(
          plat::gdi::sys_color_brush(white ? COLOR_WINDOW : COLOR_3DFACE));
    }
    case WM_CONTEXTMENU:
    case WM_HELP:
      // Climbs from child to parent until a window handles it or the top-level one is reached.
      if ((w->style & WS_CHILD) && w->parent && !w->parent->is_desktop)
        return SendMessage(w->parent->h, msg, wp, lp);
      return 0;
    case WM_GETFONT: return 0;
    case WM_SHOWWINDOW: return 0;
    case WM_NCDESTROY: return 0;
    case WM_GETDLGCODE: return 0;
    case WM_QUERYNEWPALETTE: return 0;
    case WM_PALETTECHANGED: return 0;
    case WM_SETREDRAW: return 0;
    case WM_PRINT:
    case WM_PRINTCLIENT: return 0;
    case WM_NOTIFYFORMAT: return 1;  // NFR_ANSI
  }
  return 0;
}
