// Window geometry: screen positions, visible regions, frame insets, the client area,
// and showing, moving, sizing and z-order changes.
#include <algorithm>

#include "gdi/gdi_internal.h"
#include "user/frame.h"
#include "user/host.h"
#include "user/wm.h"
#include "win_gdi.h"

namespace plat::user {

// ---- Geometry ---------------------------------------------------------------------------

POINT window_origin(const Window* w) {
  // Rectangles are relative to the parent's client area, so each ancestor adds its own position
  // and its client offset. A child at (10, 20) in a top-level window at (100, 50) with client
  // offset (4, 23) lands at (114, 93).
  POINT p{w->rect.left, w->rect.top};
  for (const Window* a = w->parent; a && !a->is_desktop; a = a->parent) {
    p.x += a->rect.left + a->client.left;
    p.y += a->rect.top + a->client.top;
  }
  return p;
}

POINT client_origin(const Window* w) {
  if (w->is_desktop) return {0, 0};
  POINT p = window_origin(w);
  // The client rectangle is stored relative to the window's own corner, as compute_client leaves
  // it, so one addition is enough.
  return {p.x + w->client.left, p.y + w->client.top};
}

RECT screen_window_rect(const Window* w) {
  if (w->is_desktop) return w->rect;
  POINT p = window_origin(w);
  return {p.x, p.y, p.x + (w->rect.right - w->rect.left), p.y + (w->rect.bottom - w->rect.top)};
}

RECT screen_client_rect(const Window* w) {
  if (w->is_desktop) return w->rect;
  POINT p = client_origin(w);
  return {p.x, p.y, p.x + (w->client.right - w->client.left),
          p.y + (w->client.bottom - w->client.top)};
}

bool really_visible(const Window* w) {
  // The walk has to arrive at the desktop. A hidden or dead ancestor ends it with false, and so
  // does a chain that runs out before the desktop.
  for (; w; w = w->parent) {
    if (w->is_desktop) return true;
    if (!(w->style & WS_VISIBLE) || w->dead) return false;
  }
  return false;
}

Region visible_region(const Window* w, bool client_only, bool clip_children) {
  if (!w || w->dead || !really_visible(w)) return {};
  // The region is in screen coordinates throughout, so rectangles from different levels can be
  // combined directly.
  Region r(client_only ? screen_client_rect(w) : screen_window_rect(w));
  if (clip_children) {
    for (const Window* c : w->children)
      if ((c->style & WS_VISIBLE) && !c->dead) r.subtract_rect(screen_window_rect(c));
  }
  // Ancestors' clients, and the siblings in front at each level.
  for (const Window* cur = w; cur && !cur->is_desktop; cur = cur->parent) {
    const Window* p = cur->parent;
    if (!p) break;
    // A window can't show outside the client area of its ancestors, so the region shrinks at each
    // level up.
    r.intersect_rect(screen_client_rect(p));
    // Top-level windows are clipped by those in front whatever their style. Deeper down, the
    // window at that level must have WS_CLIPSIBLINGS.
    bool clip_sib = p->is_desktop || (cur->style & WS_CLIPSIBLINGS);
    if (clip_sib) {
      for (const Window* s : p->children) {
        // Children are listed front to back, so the siblings before cur cover it and those after
        // it lie behind.
        if (s == cur) break;
        if ((s->style & WS_VISIBLE) && !s->dead) r.subtract_rect(screen_window_rect(s));
      }
    }
    if (r.empty()) break;
  }
  return r;
}

void compute_client(const std::shared_ptr<Window>& w) {
  // The procedure receives the window rectangle in parent coordinates and shrinks it to the client
  // area. The result is then shifted to be relative to the window's corner, which is why a plain
  // move needs no new calculation.
  RECT r = w->rect;
  call_proc(w, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&r));
  TreeLock g(tree_mutex());
  RECT c{r.left - w->rect.left, r.top - w->rect.top, r.right - w->rect.left,
         r.bottom - w->rect.top};
  LONG ww = w->rect.right - w->rect.left, wh = w->rect.bottom - w->rect.top;
  // The handler's answer may lie outside the window, so it is forced inside. In a window 100 wide,
  // a right edge of 120 becomes 100, and a left edge of 150 becomes 100 with zero width. The inner
  // max calls keep each lower bound at or below its upper bound, which std::clamp requires.
  c.left = std::clamp<LONG>(c.left, 0, std::max<LONG>(ww, 0));
  c.top = std::clamp<LONG>(c.top, 0, std::max<LONG>(wh, 0));
  c.right = std::clamp<LONG>(c.right, c.left, std::max<LONG>(ww, c.left));
  c.bottom = std::clamp<LONG>(c.bottom, c.top, std::max<LONG>(wh, c.top));
  w->client = c;
}

void keep_caption_on_screen(DWORD style, int& x, int& y, int width, int height) {
  // WS_CAPTION is made of two bits, and a window with just one of them has a border but no
  // caption, so both are compared.
  if ((style & WS_CAPTION) != WS_CAPTION) return;
  auto si = plat::gdi::screen_info();
  // The outer max makes the left edge win. On a screen 800 wide, x = 700 with width 300 becomes
  // 500, while width 1000 would give -200 and becomes 0.
  x = std::max(0, std::min(x, si.width - std::max(width, 0)));
  y = std::max(0, std::min(y, si.height - std::max(height, 0)));
}

void move_by_caption(HWND hwnd) {
  auto w = get(hwnd);
  if (!w || w->dead || w->minimized || w->maximized) return;
  RECT start_rect, on_screen;
  bool top;
  {
    TreeLock g(tree_mutex());
    // Two rectangles are needed: set_pos works in parent coordinates, and the host takes the
    // screen position.
    start_rect = w->rect;
    on_screen = screen_window_rect(w.get());
    top = is_top_level(w.get());
  }
  POINT start{};
  GetCursorPos(&start);
  // If the host accepts the move, it is finished here and the loop below doesn't run.
  if (top && !headless() &&
      host().hand_move(on_screen.left, on_screen.top, on_screen.right - on_screen.left,
                       on_screen.bottom - on_screen.top))
    return;
  const UINT flags = SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE;
  auto move_to = [&](POINT p) {
    // Each position is worked out from the starting rectangle and the whole pointer travel, so
    // skipped or adjusted steps don't add up. With a left edge at 200 and a pointer going from 50
    // to 80, the window goes to 230.
    if (IsWindow(hwnd))
      set_pos(w, nullptr, start_rect.left + p.x - start.x, start_rect.top + p.y - start.y, 0, 0, flags);
  };
  auto button_up_waits = [] {
    MSG m;
    // The release is looked for but left in the queue, so that the loop fetches it and makes the
    // final move to its position.
    return PeekMessage(&m, nullptr, WM_LBUTTONUP, WM_LBUTTONUP, PM_NOREMOVE) ||
           PeekMessage(&m, nullptr, WM_NCLBUTTONUP, WM_NCLBUTTONUP, PM_NOREMOVE);
  };
  // The loop takes the mouse and keys while the button is held; everything else
  // (timers, paints, posts) goes on as usual.
  SetCapture(hwnd);
  MSG m;
  // Handlers run inside this loop, so the window may be destroyed or lose the capture at any turn;
  // either one ends the move.
  while (IsWindow(hwnd) && GetCapture() == hwnd) {
    if (!GetMessage(&m, nullptr, 0, 0)) {
      // GetMessage returned zero for WM_QUIT. It is posted again with the same exit code so that
      // the caller's own message loop sees it too.
      PostQuitMessage(static_cast<int>(m.wParam));
      break;
    }
    const UINT k = m.message;
    if ((k >= WM_MOUSEFIRST && k <= WM_MOUSELAST) || (k >= WM_NCMOUSEMOVE && k <= WM_NCMBUTTONDBLCLK)) {
      const bool up = k == WM_LBUTTONUP || k == WM_NCLBUTTONUP;
      if (up || k == WM_MOUSEMOVE || k == WM_NCMOUSEMOVE) move_to(m.pt);
      if (up) break;
      // A release this loop never hears of (it went elsewhere) ends the move too.
      if (!(GetAsyncKeyState(VK_LBUTTON) & 0x8000) && !button_up_waits()) break;
      continue;
    }
    if (k == WM_KEYDOWN || k == WM_SYSKEYDOWN) {
      if (m.wParam == VK_ESCAPE) {
        // Escape puts the window back where it started; Return, below, leaves it where it is.
        if (IsWindow(hwnd)) set_pos(w, nullptr, start_rect.left, start_rect.top, 0, 0, flags);
        break;
      }
      if (m.wParam == VK_RETURN) break;
      continue;
    }
    // The remaining key messages are swallowed, so typing during a move doesn't reach the focused
    // window.
    if (k == WM_KEYUP || k == WM_SYSKEYUP || k == WM_CHAR || k == WM_SYSCHAR) continue;
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
  // The capture may already belong to another window, and then it must be left alone.
  if (GetCapture() == hwnd) ReleaseCapture();
}

void move_shown_windows(int dx, int dy) {
  // The windows the desktop window shows: the visible ones that reach the screen.
  auto si = plat::gdi::screen_info();
  // Handles are collected under the lock and the moves made afterwards, because set_pos runs
  // window procedures and these can change the desktop's child list.
  std::vector<HWND> tops;
  {
    TreeLock g(tree_mutex());
    for (Window* c : desktop()->children) {
      const RECT& r = c->rect;
      if (c->dead || !(c->style & WS_VISIBLE) || c->minimized) continue;
      // The desktop's origin is (0, 0), so these rectangles are already screen positions. A window
      // that just touches an edge, such as right = 0, shows nothing and is left out.
      if (r.right <= 0 || r.bottom <= 0 || r.left >= si.width || r.top >= si.height) continue;
      tops.push_back(c->h);
    }
  }
  for (HWND h : tops) {
    auto w = get(h);
    // Handlers run by an earlier move may have destroyed this window.
    if (!w || w->dead) continue;
    set_pos(w, nullptr, w->rect.left + dx, w->rect.top + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

BOOL set_pos(const std::shared_ptr<Window>& w, HWND after, int x, int y, int cx, int cy,
             UINT flags) {
  if (!w || w->dead || w->is_desktop) return FALSE;
  bool top = is_top_level(w.get());
  // Requests that change nothing are dropped, so showing and hiding further down stand for real
  // changes of the visible bit.
  if ((flags & SWP_SHOWWINDOW) && (w->style & WS_VISIBLE)) flags &= ~SWP_SHOWWINDOW;
  if ((flags & SWP_HIDEWINDOW) && !(w->style & WS_VISIBLE)) flags &= ~SWP_HIDEWINDOW;
  if (!(flags & SWP_NOZORDER) && !top && (after == HWND_TOPMOST || after == HWND_NOTOPMOST))
    after = HWND_TOP;
  WINDOWPOS wp{w->h, after, x, y, cx, cy, flags};
  // The current position and size are filled in even when they are to be kept, because the handler
  // reads them from wp and the new rectangle is built from them.
  if (flags & SWP_NOMOVE) {
    wp.x = w->rect.left;
    wp.y = w->rect.top;
  }
  if (flags & SWP_NOSIZE) {
    wp.cx = w->rect.right - w->rect.left;
    wp.cy = w->rect.bottom - w->rect.top;
  }
  if (!(flags & SWP_NOSENDCHANGING) && w->created) {
    // The handler may change position, size, order and flags in wp. From here on wp counts and the
    // x, y, cx, cy and after parameters do not.
    call_proc(w, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
    if (w->dead) return FALSE;
    flags = wp.flags;
  }
  wp.cx = std::max(wp.cx, 0);
  wp.cy = std::max(wp.cy, 0);
  // A window still being placed (not yet shown) keeps its caption on the screen.
  if (top && !(w->style & WS_VISIBLE) && !(flags & SWP_NOMOVE))
    keep_caption_on_screen(w->style, wp.x, wp.y, wp.cx, wp.cy);

  Region old_vis;
  RECT old_rect;
  bool moved = false, sized = false;
  bool showing = (flags & SWP_SHOWWINDOW) != 0, hiding = (flags & SWP_HIDEWINDOW) != 0;
  {
    TreeLock g(tree_mutex());
    // The old region and rectangle must be taken before w->rect changes, or what the window used
    // to cover would be lost.
    old_vis = visible_region(w.get(), false, false);
    old_rect = screen_window_rect(w.get());
    RECT nr{wp.x, wp.y, wp.x + wp.cx, wp.y + wp.cy};
    // What happened is found by comparing rectangles, not from the flags, so moving a window to
    // its present position doesn't count as a move.
    moved = nr.left != w->rect.left || nr.top != w->rect.top;
    sized = (nr.right - nr.left) != (w->rect.right - w->rect.left) ||
            (nr.bottom - nr.top) != (w->rect.bottom - w->rect.top);
    w->rect = nr;
    if (!(flags & SWP_NOZORDER)) {
      HWND a = wp.hwndInsertAfter;
      if (top && a == HWND_TOPMOST) {
        // The bit has to be set before place runs, since place reads it to choose between the
        // topmost and the normal part of the list.
        w->ex_style |= WS_EX_TOPMOST;
        a = HWND_TOP;
      } else if (top && a == HWND_NOTOPMOST) {
        w->ex_style &= ~WS_EX_TOPMOST;
        a = HWND_TOP;
      }
      place(w.get(), a);
      // Windows owned by a topmost window are topmost too.
      if (top) {
        for (auto& [k, o] : tree().windows)
          if (o->owner == w.get() && (w->ex_style & WS_EX_TOPMOST)) o->ex_style |= WS_EX_TOPMOST;
      }
    }
    // The visible bit changes in the same locked section as rectangle and order, so other threads
    // that take the lock don't see a half-made change.
    if (showing) w->style |= WS_VISIBLE;
    if (hiding) w->style &= ~WS_VISIBLE;
  }
  if (sized && w->created) {
    // The client rectangle is relative to the window, so a new size is what makes it stale. This
    // sends WM_NCCALCSIZE, after which the window may be dead.
    compute_client(w);
    if (w->dead) return FALSE;
  }
  if (hiding && w->saved_valid) {
    // Give back the pixels under a CS_SAVEBITS window instead of repainting.
    {
      TreeLock g(tree_mutex());
      refresh_dcs();
    }
    // Putting the saved pixels back spares the windows below a repaint. If that fails, the whole
    // area the window covered is repainted.
    if (!restore_bits(w.get())) invalidate_screen(old_vis);
  } else {
    Region new_vis;
    {
      TreeLock g(tree_mutex());
      new_vis = visible_region(w.get(), false, false);
      refresh_dcs();
    }
    // This is the area the window covered and no longer does. If a window in the open moves 30
    // pixels to the right, it is the 30-pixel strip at its old left edge.
    Region exposed = Region::combine(old_vis, new_vis, gdi::kRgnDiff);
    if (!exposed.empty()) invalidate_screen(exposed);
    if (!(flags & SWP_NOREDRAW) && !new_vis.empty()) {
      Region gained;
      if (showing || moved || sized) {
        // Pixels are not copied along, so a shown, moved or resized window repaints all it now
        // shows. After a pure z-order change, just the newly uncovered part is painted.
        gained = new_vis;
      } else {
        gained = Region::combine(new_vis, old_vis, gdi::kRgnDiff);
      }
      if (!gained.empty()) {
        bool full = showing || moved ||
                    (sized && (w->cls->style & (CS_HREDRAW | CS_VREDRAW)));
        // The pixels underneath are saved before the window is invalidated, while they still show
        // what lies below it.
        if (showing && (w->cls->style & CS_SAVEBITS)) save_bits(w.get());
        invalidate_screen(full ? new_vis : gained, w.get());
      }
    }
    if (!new_vis.empty() || !old_vis.empty()) {
      RECT nr = screen_window_rect(w.get());
      // The screen has changed at the new and the old place, so pixels other windows saved from
      // there are out of date.
      discard_saved_bits_under(nr, w.get());
      discard_saved_bits_under(old_rect, w.get());
    }
  }
  // Activation runs with this function's lock released and after the repaint has been requested,
  // because it can call into window procedures.
  if (top && showing && !(flags & SWP_NOACTIVATE) && !(w->style & WS_DISABLED) &&
      !(w->style & WS_CHILD))
    activate(w.get(), WA_ACTIVE);
  if (top && hiding && w->h == active_hwnd()) {
    // Activation moves to the owner or the next visible window of the thread.
    Window* next = nullptr;
    {
      TreeLock g(tree_mutex());
      // A visible, enabled owner is preferred. Otherwise the frontmost visible, enabled window of
      // the same thread is taken, and if there is none, next stays null.
      if (w->owner && really_visible(w->owner) && !(w->owner->style & WS_DISABLED))
        next = w->owner;
      if (!next)
        for (Window* c : desktop()->children)
          if (c != w.get() && (c->style & WS_VISIBLE) && !(c->style & WS_DISABLED) &&
              c->tid == w->tid) {
            next = c;
            break;
          }
    }
    activate(next, WA_ACTIVE);
  }
  if (showing && !w->dead && really_visible(w.get())) erase_now(w.get());  // as Windows does on show
  if (w->dead) return FALSE;
  wp.flags = flags;
  // The flags sent with WM_WINDOWPOSCHANGED tell what really happened: a call with unchanged
  // coordinates is reported with SWP_NOMOVE even if the caller didn't pass it.
  if (moved) wp.flags &= ~SWP_NOMOVE; else wp.flags |= SWP_NOMOVE;
  if (sized) wp.flags &= ~SWP_NOSIZE; else wp.flags |= SWP_NOSIZE;
  if (w->created && !(flags & SWP_NOSENDCHANGING))
    call_proc(w, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
  // Published when a top-level window appears or disappears; moves and z-order changes alone don't
  // come here.
  if (top && (showing || hiding)) publish_windows();
  return TRUE;
}

}  // namespace plat::user

using namespace plat::user;

BOOL ShowWindow(HWND hwnd, int cmd) {
  if (is_proxy(hwnd)) return cmd != SW_HIDE ? proxy_front(hwnd) : FALSE;
  auto w = get(hwnd);
  if (!w || w->is_desktop) return FALSE;
  // The return value is the earlier visibility, not success, so it is noted before anything
  // changes.
  bool was = (w->style & WS_VISIBLE) != 0;
  bool show = cmd != SW_HIDE;
  UINT flags = SWP_NOMOVE | SWP_NOSIZE;
  switch (cmd) {
    case SW_HIDE: flags |= SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOZORDER; break;
    case SW_SHOWNOACTIVATE:
    case SW_SHOWNA:
    case SW_SHOWMINNOACTIVE: flags |= SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOZORDER; break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_FORCEMINIMIZE:
      // Minimizing records the state but keeps the rectangle, as SWP_NOMOVE and SWP_NOSIZE stay
      // set.
      w->minimized = true;
      flags |= SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOZORDER;
      break;
    case SW_MAXIMIZE: {
      w->maximized = true;
      w->minimized = false;
      flags |= SWP_SHOWWINDOW;
      if (is_top_level(w.get())) {
        auto si = plat::gdi::screen_info();
        // The frame lies just outside the screen.
        const int b = frame::insets(w->style, w->ex_style).left;
        // Maximizing is the one command that gives a new rectangle, so the two flags that would
        // keep the old one are removed.
        flags &= ~(SWP_NOMOVE | SWP_NOSIZE);
        bool had = was;
        if (!had) call_proc(w, WM_SHOWWINDOW, TRUE, 0);
        // The frame inset is added on each side. With an inset of 4 on an 800 by 600 screen, the
        // window goes to (-4, -4) with size 808 by 608, and its client area starts at the screen's
        // edge.
        set_pos(w, HWND_TOP, -b, -b, si.width + 2 * b, si.height + 2 * b, flags);
        return had;
      }
      break;
    }
    case SW_RESTORE:
      w->minimized = w->maximized = false;
      flags |= SWP_SHOWWINDOW;
      break;
    default: flags |= SWP_SHOWWINDOW; break;
  }
  if (!is_top_level(w.get())) flags |= SWP_NOACTIVATE | SWP_NOZORDER;
  // A call that leaves the visibility alone ends here, with one exception: showing a visible
  // window that isn't active and may be activated goes on to set_pos, which raises it.
  if (show == was && !(show && !(flags & SWP_NOACTIVATE) && active_hwnd() != hwnd)) return was;
  if (show != was) {
    call_proc(w, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    // The WM_SHOWWINDOW handler may have destroyed the window.
    if (w->dead) return was;
  }
  set_pos(w, HWND_TOP, 0, 0, 0, 0, flags);
  return was ? TRUE : FALSE;
}

BOOL SetWindowPos(HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags) {
  if (is_proxy(hwnd)) return proxy_front(hwnd);
  auto w = get(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // set_pos doesn't send WM_SHOWWINDOW, so its callers do, and just when the visible bit is really
  // going to change.
  if (flags & SWP_SHOWWINDOW && !(w->style & WS_VISIBLE)) {
    call_proc(w, WM_SHOWWINDOW, TRUE, 0);
  } else if (flags & SWP_HIDEWINDOW && (w->style & WS_VISIBLE)) {
    call_proc(w, WM_SHOWWINDOW, FALSE, 0);
  }
  if (w->dead) return FALSE;
  return set_pos(w, after, x, y, cx, cy, flags);
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  auto w = get(hwnd);
  if (!w) return FALSE;
  // SWP_NOREDRAW holds back the window's own repaint. The area it uncovers on other windows is
  // still invalidated by set_pos.
  return set_pos(w, nullptr, x, y, width, height,
                 SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0u : SWP_NOREDRAW));
}

BOOL BringWindowToTop(HWND hwnd) {
  return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

BOOL GetClientRect(HWND hwnd, LPRECT out) {
  auto w = get(hwnd);
  if (!w || !out) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // The client rectangle is given in its own coordinates, so its corner is (0, 0) and right and
  // bottom are width and height.
  TreeLock g(tree_mutex());
  *out = {0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
  return TRUE;
}

BOOL GetWindowRect(HWND hwnd, LPRECT out) {
  auto w = get(hwnd);
  if (!w || !out) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  TreeLock g(tree_mutex());
  *out = screen_window_rect(w.get());
  return TRUE;
}

BOOL ClientToScreen(HWND hwnd, LPPOINT pt) {
  auto w = get(hwnd);
  if (!w || !pt) return FALSE;
  TreeLock g(tree_mutex());
  POINT o = client_origin(w.get());
  pt->x += o.x;
  pt->y += o.y;
  return TRUE;
}

BOOL ScreenToClient(HWND hwnd, LPPOINT pt) {
  auto w = get(hwnd);
  if (!w || !pt) return FALSE;
  TreeLock g(tree_mutex());
  POINT o = client_origin(w.get());
  pt->x -= o.x;
  pt->y -= o.y;
  return TRUE;
}

int MapWindowPoints(HWND from, HWND to, LPPOINT pts, UINT count) {
  TreeLock g(tree_mutex());
  // A null handle stands for the screen, whose origin is (0, 0).
  POINT a{0, 0}, b{0, 0};
  if (from) {
    Window* f = find(from);
    if (!f) return 0;
    a = client_origin(f);
  }
  if (to) {
    Window* t = find(to);
    if (!t) return 0;
    b = client_origin(t);
  }
  // Points go from the first client area to the screen and on to the second in one step. With
  // origins (114, 93) and (100, 50), each point is shifted by (14, 43).
  LONG dx = a.x - b.x, dy = a.y - b.y;
  for (UINT i = 0; pts && i < count; ++i) {
    pts[i].x += dx;
    pts[i].y += dy;
  }
  // The shift is packed as two signed 16-bit halves. Zero is also the result for an unknown
  // handle, so it doesn't by itself mean failure.
  return MAKELONG(static_cast<WORD>(static_cast<SHORT>(dx)), static_cast<WORD>(static_cast<SHORT>(dy)));
}

BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD ex_style) {
  if (!rect) return FALSE;
  // A window that is neither popup nor child is an overlapped one and gets a caption even if its
  // style doesn't ask for it.
  if (!(style & (WS_POPUP | WS_CHILD))) style |= WS_CAPTION;
  RECT i = frame::insets(style, ex_style);
  // The caller passes the wanted client area, so the frame is added outwards. The menu bar is not
  // part of the insets and comes on top of them.
  rect->left -= i.left;
  rect->top -= i.top + (menu ? frame::kMenu : 0);
  rect->right += i.right;
  rect->bottom += i.bottom;
  return TRUE;
}

BOOL AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu) {
  return AdjustWindowRectEx(rect, style, menu, 0);
}

BOOL IsWindowVisible(HWND hwnd) {
  auto w = get(hwnd);
  if (!w) return FALSE;
  TreeLock g(tree_mutex());
  // The window's own visible bit isn't enough: a hidden ancestor makes the answer false.
  return really_visible(w.get());
}

BOOL IsIconic(HWND hwnd) {
  auto w = get(hwnd);
  return w && w->minimized;
}

BOOL IsZoomed(HWND hwnd) {
  auto w = get(hwnd);
  return w && w->maximized;
}
