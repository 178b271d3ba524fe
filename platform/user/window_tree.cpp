// The window tree: the table of windows and classes, the desktop, look-ups, z-order
// placement and the relations between windows (parents, owners, siblings, search).
#include <unistd.h>

#include <algorithm>

#include "gdi/gdi_internal.h"
#include "kernel/state.h"
#include "kernel/strings.h"
#include "user/wm.h"

namespace plat::user {

Tree& tree() {
  // The table is created on first use and is not deleted, so the reset handler's pointer and the
  // mutex inside it stay valid until the process ends.
  static Tree* t = [] {
    auto* tr = new Tree;
    plat::on_reset([tr] {
      std::lock_guard g(tr->m);
      for (auto& [k, w] : tr->windows) {
        // Code elsewhere may still hold shared pointers to these windows. The dead mark tells it
        // to stop, and the child lists are emptied because their raw pointers would dangle once
        // the table is cleared.
        w->dead = true;
        w->children.clear();
      }
      tr->windows.clear();
      drop_program_classes(*tr);
      // With the desktop gone, the next call of desktop() builds a new one.
      tr->desk.reset();
    });
    return tr;
  }();
  return *t;
}

// The mutex is recursive because functions that hold it call others that lock it again, such as
// get, desktop and window_at's callers.
std::recursive_mutex& tree_mutex() { return tree().m; }

Window* desktop() {
  Tree& t = tree();
  TreeLock g(t.m);
  // The desktop is created on first need. It has no parent, which is how walks up the tree come to
  // an end.
  if (!t.desk) {
    auto d = std::make_shared<Window>();
    d->h = reinterpret_cast<HWND>(t.next_handle);
    t.next_handle += 16;
    d->is_desktop = true;
    d->created = true;
    d->style = WS_VISIBLE | WS_CLIPCHILDREN;
    auto si = gdi::screen_info();
    d->rect = {0, 0, si.width, si.height};
    d->client = d->rect;
    d->text = "";
    // The desktop goes into the table as well, so that its handle can be looked up like that of
    // other windows.
    t.windows[reinterpret_cast<std::uintptr_t>(d->h)] = d;
    t.desk = d;
  }
  return t.desk.get();
}

void screen_geometry_changed() {
  TreeLock g(tree_mutex());
  // Just the desktop's own rectangles follow the new screen size; the windows on it stay where
  // they are.
  Window* d = desktop();
  auto si = gdi::screen_info();
  d->rect = {0, 0, si.width, si.height};
  d->client = d->rect;
}

Window* find(HWND h) {
  // No lock is taken here. The caller must hold the tree mutex for as long as it uses the raw
  // pointer, and must use get if it needs the window beyond that.
  Tree& t = tree();
  auto it = t.windows.find(reinterpret_cast<std::uintptr_t>(h));
  return it == t.windows.end() ? nullptr : it->second.get();
}

std::shared_ptr<Window> get(HWND h) {
  if (!h) return nullptr;
  Tree& t = tree();
  TreeLock g(t.m);
  if (!t.desk) desktop();
  auto it = t.windows.find(reinterpret_cast<std::uintptr_t>(h));
  if (it == t.windows.end()) return nullptr;
  // The shared pointer keeps the object alive after the lock is released, but the window may be
  // marked dead meanwhile. Callers therefore test w->dead again after running a window procedure.
  return it->second;
}

bool is_top_level(const Window* w) { return w && w->parent && w->parent->is_desktop; }

Window* top_level_of(Window* w) {
  while (w && w->parent && !w->parent->is_desktop) w = w->parent;
  return w;
}

void unlink(Window* w) {
  if (!w->parent) return;
  auto& v = w->parent->children;
  // The window leaves its parent's list but keeps its parent pointer, which place relies on when
  // it unlinks a window and puts it back.
  v.erase(std::remove(v.begin(), v.end(), w), v.end());
}

// Places w in its parent's z-order: `after` null = top, HWND_BOTTOM = bottom, else
// right behind that sibling. Top-level: topmost windows stay in front of the others,
// and owned windows stay in front of their owners.
void place(Window* w, HWND after) {
  Window* p = w->parent;
  if (!p) return;
  // This must come before the iterators below are taken, since erasing would make them invalid,
  // and w must not appear in the list twice.
  unlink(w);
  auto& v = p->children;
  bool band = p->is_desktop;
  bool topmost = (w->ex_style & WS_EX_TOPMOST) != 0;
  auto band_begin = v.begin();
  auto band_end = v.end();
  if (band) {
    // On the desktop, topmost windows form the front part of the list. In T1, T2, N1, N2, a
    // topmost window may go anywhere up to just before N1, and a normal one from there on.
    auto first_normal =
        std::find_if(v.begin(), v.end(), [](Window* x) { return !(x->ex_style & WS_EX_TOPMOST); });
    if (topmost)
      band_end = first_normal;
    else
      band_begin = first_normal;
  }
  auto pos = band_begin;
  if (after == HWND_BOTTOM) {
    pos = band_end;
  } else if (after && after != HWND_TOPMOST && after != HWND_NOTOPMOST) {
    Window* a = find(after);
    auto it = std::find(band_begin, band_end, a);
    // A sibling that isn't in the allowed part of the list, for example a topmost one named for a
    // normal window, is replaced by the front of that part.
    pos = it == band_end ? band_begin : it + 1;
  }
  size_t idx = static_cast<size_t>(pos - v.begin());
  v.insert(v.begin() + static_cast<std::ptrdiff_t>(idx), w);
  if (band) {
    // Owned windows in front of their owners (a few passes; lists are short).
    for (int pass = 0; pass < 8; ++pass) {
      // In the order A, C, B with B owned by A, B moves to A's place and gives B, A, C. A chain of
      // owners can need more than one pass, so the passes go on until nothing moves.
      bool moved = false;
      for (size_t i = 0; i < v.size(); ++i) {
        Window* x = v[i];
        if (!x->owner) continue;
        auto oi = std::find(v.begin(), v.end(), x->owner);
        if (oi == v.end()) continue;
        size_t o = static_cast<size_t>(oi - v.begin());
        // A normal window isn't moved ahead of a topmost owner, as that would break up the topmost
        // part at the front.
        if (o < i && ((x->ex_style & WS_EX_TOPMOST) || !((*oi)->ex_style & WS_EX_TOPMOST))) {
          v.erase(v.begin() + static_cast<std::ptrdiff_t>(i));
          v.insert(v.begin() + static_cast<std::ptrdiff_t>(o), x);
          moved = true;
        }
      }
      if (!moved) break;
    }
  }
}

// The deepest visible window at a screen point (no hit-test messages).
Window* window_at(POINT pt, bool skip_disabled) {
  // The caller must hold the tree mutex. The search goes down one level per turn, and since
  // children are listed front to back, the first hit is the frontmost.
  Window* cur = desktop();
  for (;;) {
    Window* next = nullptr;
    for (Window* c : cur->children) {
      if (!(c->style & WS_VISIBLE) || c->dead) continue;
      RECT r = screen_window_rect(c);
      // Right and bottom edges don't belong to the window: one reaching from 0 to 100 contains 99
      // but not 100.
      if (pt.x >= r.left && pt.x < r.right && pt.y >= r.top && pt.y < r.bottom) {
        next = c;
        break;
      }
    }
    if (!next) return cur;
    // A disabled child hands the point to its parent. A disabled top-level window isn't passed
    // over, so the point doesn't fall through to the window behind it.
    if (skip_disabled && (next->style & WS_DISABLED) && !cur->is_desktop) return cur;
    RECT cr = screen_client_rect(next);
    // The point is on the frame, where children can't be, so the search stops at this window.
    if (!(pt.x >= cr.left && pt.x < cr.right && pt.y >= cr.top && pt.y < cr.bottom)) return next;
    cur = next;
  }
}
}  // namespace plat::user

using namespace plat::user;

// ---- Relations ---------------------------------------------------------------------------------

HWND GetParent(HWND hwnd) {
  TreeLock g(tree_mutex());
  Window* w = find(hwnd);
  if (!w || w->is_desktop) return nullptr;
  // A child that sits directly on the desktop reports no parent. GetAncestor with GA_PARENT would
  // return the desktop's handle.
  if (w->style & WS_CHILD) return w->parent && !w->parent->is_desktop ? w->parent->h : nullptr;
  return w->owner ? w->owner->h : nullptr;
}

HWND SetParent(HWND hwnd, HWND parent_h) {
  auto w = get(hwnd);
  if (!w || w->is_desktop) return nullptr;
  HWND old;
  {
    TreeLock g(tree_mutex());
    Window* p = parent_h ? find(parent_h) : desktop();
    if (!p) return nullptr;
    // The new parent must not be the window itself or one of its descendants. That would close a
    // ring, and the walks up the parent chain would not end.
    for (Window* a = p; a; a = a->parent)
      if (a == w.get()) return nullptr;
    old = w->parent ? w->parent->h : nullptr;
    bool vis = (w->style & WS_VISIBLE) != 0;
    // The old place is invalidated before the window is unlinked, because visible_region works
    // from the current parent. The same call after place covers the new position.
    if (vis) invalidate_screen(visible_region(w.get(), false, false));
    unlink(w.get());
    w->parent = p;
    // The rectangle is kept as it is, so the window now lies at the same offset in the new
    // parent's client area.
    place(w.get(), HWND_TOP);
    refresh_dcs();
    if (vis) invalidate_screen(visible_region(w.get(), false, false));
  }
  return old;
}

HWND GetAncestor(HWND hwnd, UINT flags) {
  TreeLock g(tree_mutex());
  Window* w = find(hwnd);
  if (!w || w->is_desktop) return nullptr;
  switch (flags) {
    case GA_PARENT: return w->parent ? w->parent->h : nullptr;
    case GA_ROOT: return top_level_of(w)->h;
    case GA_ROOTOWNER: {
      Window* t = top_level_of(w);
      while (t->owner) t = t->owner;
      return t->h;
    }
  }
  return nullptr;
}

HWND GetWindow(HWND hwnd, UINT cmd) {
  TreeLock g(tree_mutex());
  Window* w = find(hwnd);
  if (!w) return nullptr;
  // The argument picks the sibling: 0 for the first, 1 for the last, 2 for the next one behind and
  // 3 for the one in front.
  auto sib = [&](int which) -> HWND {
    if (!w->parent) return nullptr;
    auto& v = w->parent->children;
    if (v.empty()) return nullptr;
    if (which == 0) return v.front()->h;
    if (which == 1) return v.back()->h;
    auto it = std::find(v.begin(), v.end(), w);
    if (it == v.end()) return nullptr;
    if (which == 2) return (it + 1) == v.end() ? nullptr : (*(it + 1))->h;
    return it == v.begin() ? nullptr : (*(it - 1))->h;
  };
  switch (cmd) {
    case GW_HWNDFIRST: return sib(0);
    case GW_HWNDLAST: return sib(1);
    case GW_HWNDNEXT: return sib(2);
    case GW_HWNDPREV: return sib(3);
    case GW_OWNER: return w->owner ? w->owner->h : nullptr;
    case GW_CHILD: return w->children.empty() ? nullptr : w->children.front()->h;
    case GW_ENABLEDPOPUP:
      // This goes through the table and not a z-ordered list, so with several matching popups the
      // result isn't necessarily the frontmost.
      for (auto& [k, o] : tree().windows)
        if (o->owner == w && (o->style & WS_VISIBLE) && !(o->style & WS_DISABLED)) return o->h;
      return nullptr;
  }
  return nullptr;
}

HWND GetTopWindow(HWND hwnd) {
  TreeLock g(tree_mutex());
  Window* w = hwnd ? find(hwnd) : desktop();
  if (!w || w->children.empty()) return nullptr;
  return w->children.front()->h;
}

HWND GetNextWindow(HWND hwnd, UINT cmd) { return GetWindow(hwnd, cmd); }

HWND GetDesktopWindow() { return desktop()->h; }

HWND GetLastActivePopup(HWND hwnd) {
  HWND a = GetActiveWindow();
  TreeLock g(tree_mutex());
  Window* w = find(a);
  // The active window is the answer if hwnd is somewhere in its chain of owners; otherwise hwnd
  // itself is returned.
  for (Window* o = w ? w->owner : nullptr; o; o = o->owner)
    if (o->h == hwnd) return a;
  return hwnd;
}

namespace {
std::vector<HWND> child_list(Window* p, bool recursive) {
  std::vector<HWND> out;
  for (Window* c : p->children) {
    out.push_back(c->h);
    if (recursive) {
      // Descendants follow directly after their parent: with children A and B, and A1 inside A,
      // the list is A, A1, B.
      auto sub = child_list(c, true);
      out.insert(out.end(), sub.begin(), sub.end());
    }
  }
  return out;
}
}  // namespace

BOOL EnumWindows(WNDENUMPROC proc, LPARAM param) {
  if (!proc) return FALSE;
  std::vector<HWND> list;
  {
    TreeLock g(tree_mutex());
    // The handles are copied under the lock and the callback runs without it, so it may create or
    // destroy windows. Those destroyed meanwhile are skipped by the IsWindow test.
    list = child_list(desktop(), false);
  }
  for (HWND h : list)
    if (IsWindow(h) && !proc(h, param)) return FALSE;
  return TRUE;
}

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM param) {
  if (!proc) return FALSE;
  std::vector<HWND> list;
  {
    TreeLock g(tree_mutex());
    Window* p = parent ? find(parent) : desktop();
    if (!p) return FALSE;
    list = child_list(p, true);
  }
  for (HWND h : list)
    if (IsWindow(h) && !proc(h, param)) return FALSE;
  return TRUE;
}

BOOL EnumThreadWindows(DWORD thread_id, WNDENUMPROC proc, LPARAM param) {
  if (!proc) return FALSE;
  std::vector<HWND> list;
  {
    TreeLock g(tree_mutex());
    for (Window* c : desktop()->children)
      if (c->tid == thread_id) list.push_back(c->h);
  }
  for (HWND h : list)
    if (IsWindow(h) && !proc(h, param)) return FALSE;
  return TRUE;
}

HWND WindowFromPoint(POINT pt) {
  TreeLock g(tree_mutex());
  Window* w = window_at(pt, false);
  // A point that hits no window gives the desktop's handle rather than null.
  return w && !w->is_desktop ? w->h : desktop()->h;
}

HWND ChildWindowFromPoint(HWND parent, POINT pt) {
  TreeLock g(tree_mutex());
  Window* p = find(parent);
  if (!p) return nullptr;
  RECT cr = screen_client_rect(p);
  // The point comes in the parent's client coordinates and is turned into a screen position to
  // compare with the window rectangles.
  POINT s{pt.x + cr.left, pt.y + cr.top};
  if (s.x < cr.left || s.y < cr.top || s.x >= cr.right || s.y >= cr.bottom) return nullptr;
  // Direct children alone are tested, and hidden or disabled ones count too, which differs from
  // window_at.
  for (Window* c : p->children) {
    RECT r = screen_window_rect(c);
    if (s.x >= r.left && s.x < r.right && s.y >= r.top && s.y < r.bottom) return c->h;
  }
  return parent;
}

HWND FindWindowEx(HWND parent, HWND child_after, LPCSTR class_name, LPCSTR title) {
  {
    TreeLock g(tree_mutex());
    Window* p = parent ? find(parent) : desktop();
    if (!p) return nullptr;
    // With child_after given, the search begins behind that sibling. If it isn't among the
    // children, started stays false and nothing matches.
    bool started = child_after == nullptr;
    for (Window* c : p->children) {
      if (!started) {
        if (c->h == child_after) started = true;
        continue;
      }
      if (c->dead) continue;
      if (class_name) {
        // A class can be named by its atom in place of a string pointer. Such a value must not be
        // read as text, so this test comes before the name comparison.
        if (IS_INTRESOURCE(class_name)) {
          if (c->cls->atom != static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(class_name))) continue;
        } else if (!plat::str::iequal(c->cls->name, class_name)) {
          continue;
        }
      }
      // The title must match exactly, including case, while a null title accepts any. The stored
      // text is compared and no message is sent.
      if (title && c->text != title) continue;
      return c->h;
    }
  }
  // The remote search runs after the lock is released, and just for a search over all top-level
  // windows from the start.
  if (!parent && !child_after) return find_remote(class_name, title);
  return nullptr;
}

HWND FindWindow(LPCSTR class_name, LPCSTR title) {
  return FindWindowEx(nullptr, nullptr, class_name, title);
}

DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD pid) {
  auto w = get(hwnd);
  if (!w) return 0;
  if (pid) *pid = static_cast<DWORD>(::getpid());
  return w->tid;
}

BOOL IsWindow(HWND hwnd) {
  if (is_proxy(hwnd)) return proxy_alive(hwnd);
  auto w = get(hwnd);
  // A window can still be in the table when it is already marked dead, so both are checked.
  return w && !w->dead;
}

BOOL IsChild(HWND parent, HWND hwnd) {
  TreeLock g(tree_mutex());
  Window* p = find(parent);
  Window* w = find(hwnd);
  if (!p || !w) return FALSE;
  // The walk starts at the parent, so a window isn't its own child. It ends at the first ancestor
  // without WS_CHILD, after that ancestor has itself been compared.
  for (Window* a = w->parent; a && !a->is_desktop; a = a->parent) {
    if (a == p) return TRUE;
    if (!(a->style & WS_CHILD)) break;
  }
  return FALSE;
}
