// Window classes, the window tree, creation and destruction, geometry, z-order and
// window data.
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "gdi/gdi_internal.h"
#include "kernel/state.h"
#include "user/dialogs/dialogs.h"
#include "user/wm.h"
#include "win_gdi.h"

namespace plat::user {
namespace {

// Folds just the ASCII letters a to z, so the result doesn't depend on the locale and bytes
// outside that range must match exactly. The length test comes first, so "Edit" and "EditBox"
// differ without entering the loop.
bool ieq(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

// The map owns the windows through shared pointers, while parent, owner and children links between
// windows are raw pointers. A window therefore has to be unlinked, and its owner links cleared,
// before its map entry goes. The mutex is recursive because functions that hold it call desktop(),
// get() and place(), some of which lock it again.
struct Tree {
  std::recursive_mutex m;
  std::unordered_map<std::uintptr_t, std::shared_ptr<Window>> windows;
  std::vector<std::shared_ptr<WndClass>> classes;
  // Handles go up by 16 (0x10000, 0x10010, 0x10020) and the counter isn't rewound on reset, so an
  // old handle kept by a program doesn't come to mean a newer window.
  std::uintptr_t next_handle = 0x10000;
  ATOM next_atom = 0xC100;
  std::shared_ptr<Window> desk;
};

// Classes of the program go with it; the system's control classes stay.
void drop_program_classes(Tree& t) {
  // Survival needs both the CS_GLOBALCLASS style and a null instance. This is narrower than
  // WndClass::global, which register_class sets when either one holds, so a class registered with
  // a null instance but without the style is dropped.
  std::erase_if(t.classes, [](const std::shared_ptr<WndClass>& c) {
    return !((c->style & CS_GLOBALCLASS) && c->inst == nullptr);
  });
}

// Built on first use and not deleted, so it stays valid for code that runs late in process exit.
// The reset hook empties it in place instead of replacing it, which keeps references to the tree
// and its mutex good.
Tree& T() {
  static Tree* t = [] {
    auto* tr = new Tree;
    plat::on_reset([tr] {
      std::lock_guard g(tr->m);
      for (auto& [k, w] : tr->windows) {
        // Code that got a shared pointer from get() can outlive the map entry; the flag is how it
        // learns that the window is gone.
        w->dead = true;
        w->children.clear();
      }
      tr->windows.clear();
      drop_program_classes(*tr);
      // This is the second reference to the desktop besides the map's. With it cleared, the next
      // desktop() call builds a fresh one under a new handle.
      tr->desk.reset();
    });
    return tr;
  }();
  return *t;
}

// Turns an integer name into text, so 7 becomes "#7" and equals the string "#7". Window properties
// use the same keys as classes. A null name gives an empty key.
std::string class_key(LPCSTR name) {
  if (!name) return {};
  if (IS_INTRESOURCE(name)) return "#" + std::to_string(reinterpret_cast<ULONG_PTR>(name));
  return name;
}

// The caller holds the tree lock. Text names are tried in order: the instance's own class, then a
// global one, then one of another instance, so a program's class hides a system class of the same
// name. With exact_instance the search ends after the first step.
std::shared_ptr<WndClass> find_class(LPCSTR name, HINSTANCE inst, bool exact_instance) {
  if (!name) return nullptr;
  Tree& t = T();
  if (IS_INTRESOURCE(name)) {
    // A numeric name is compared with atoms alone; the instance plays no part, since atoms are
    // handed out from one counter.
    ATOM a = static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(name));
    for (auto& c : t.classes)
      if (c->atom == a) return c;
    return nullptr;
  }
  for (auto& c : t.classes)
    if (!c->global && c->inst == inst && ieq(c->name, name)) return c;
  if (exact_instance) return nullptr;
  for (auto& c : t.classes)
    if (c->global && ieq(c->name, name)) return c;
  for (auto& c : t.classes)
    if (ieq(c->name, name)) return c;  // another instance's class (one process, one module)
  return nullptr;
}

// The system's control classes ("BUTTON", "#32770" ...) exist before anyone asks for
// them. Called without the tree lock; the registration itself looks classes up.
void ensure_system_classes() {
  // If registering a class leads back here on the same thread, the inner call returns at once
  // instead of recursing. The flag is per thread, so two threads may both register; register_class
  // then refuses the duplicates.
  thread_local bool busy = false;
  if (busy) return;
  busy = true;
  plat::dlg::register_classes();
  busy = false;
}

// Rounds up to a multiple of 8 and adds 8 spare bytes: 0 gives 8, 4 gives 16, 12 gives 24. The
// spare lets an eight-byte access that starts inside the requested bytes stay within the buffer.
// Negative counts act as 0.
int round_extra(int cb) { return ((std::max(cb, 0) + 7) / 8) * 8 + 8; }

// Takes w out of its parent's list but leaves w->parent set. place() depends on that, because it
// unlinks first and then inserts into the same parent. A window without a parent, or not yet in
// the list, is left as it is.
void unlink(Window* w) {
  if (!w->parent) return;
  auto& v = w->parent->children;
  v.erase(std::remove(v.begin(), v.end(), w), v.end());
}

}  // namespace

std::recursive_mutex& tree_mutex() { return T().m; }

// Created on first request and kept both in the map and in t.desk, so the raw pointer stays good
// until a reset. It has no parent, which ends the upward walks, and no class, so code that reads
// w->cls must test for it first.
Window* desktop() {
  Tree& t = T();
  TreeLock g(t.m);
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
    t.windows[reinterpret_cast<std::uintptr_t>(d->h)] = d;
    t.desk = d;
  }
  return t.desk.get();
}

// Updates the desktop alone. Other windows keep their rectangles and get no message from here.
void screen_geometry_changed() {
  TreeLock g(tree_mutex());
  Window* d = desktop();
  auto si = gdi::screen_info();
  d->rect = {0, 0, si.width, si.height};
  d->client = d->rect;
}

// Takes no lock and returns a raw pointer, so the caller must hold the tree lock for as long as it
// uses the result. Code that sends messages should use get() instead.
Window* find(HWND h) {
  Tree& t = T();
  auto it = t.windows.find(reinterpret_cast<std::uintptr_t>(h));
  if (it == t.windows.end()) {
    if (!h) return nullptr;
    return nullptr;
  }
  return it->second.get();
}

// Locks for the lookup only. The shared pointer keeps the object alive after the window is
// destroyed, which is why callers test w->dead again after running a window procedure.
std::shared_ptr<Window> get(HWND h) {
  if (!h) return nullptr;
  Tree& t = T();
  TreeLock g(t.m);
  // Makes sure the desktop is in the map before the search, even when no window has been created
  // yet.
  if (!t.desk) desktop();
  auto it = t.windows.find(reinterpret_cast<std::uintptr_t>(h));
  if (it == t.windows.end()) return nullptr;
  return it->second;
}

// False for the desktop itself and for a window whose parent link was cut, as neither has a
// parent.
bool is_top_level(const Window* w) { return w && w->parent && w->parent->is_desktop; }

Window* top_level_of(Window* w) {
  while (w && w->parent && !w->parent->is_desktop) w = w->parent;
  // Null stays null, the desktop returns itself, and a chain cut off from the desktop gives its
  // uppermost window.
  return w;
}

// ---- Geometry ---------------------------------------------------------------------------

POINT window_origin(const Window* w) {
  // A window's rect is relative to its parent's client area, and client is relative to the
  // window's own corner. A child at (10,10) in a parent at (100,50) whose client area starts at
  // (4,22) lands at x = 10+100+4 = 114 and y = 10+50+22 = 82.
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

// The walk has to reach the desktop to succeed, so a window cut off from the tree counts as hidden
// even with WS_VISIBLE set. One hidden or dead ancestor hides everything below it.
bool really_visible(const Window* w) {
  for (; w; w = w->parent) {
    if (w->is_desktop) return true;
    if (!(w->style & WS_VISIBLE) || w->dead) return false;
  }
  return false;
}

// Gives the part of the window that shows, in screen coordinates, with an empty region for null,
// dead or hidden windows. It walks raw child lists, so the tree lock must be held.
Region visible_region(const Window* w, bool client_only, bool clip_children) {
  if (!w || w->dead || !really_visible(w)) return {};
  Region r(client_only ? screen_client_rect(w) : screen_window_rect(w));
  if (clip_children) {
    for (const Window* c : w->children)
      if ((c->style & WS_VISIBLE) && !c->dead) r.subtract_rect(screen_window_rect(c));
  }
  // Ancestors' clients, and the siblings in front at each level.
  for (const Window* cur = w; cur && !cur->is_desktop; cur = cur->parent) {
    const Window* p = cur->parent;
    if (!p) break;
    // Repeating this at each level cuts the region to the overlap of the client areas of the whole
    // parent chain.
    r.intersect_rect(screen_client_rect(p));
    // Top-level windows are clipped by those in front whatever their style says; a child is
    // clipped by its siblings only if it has WS_CLIPSIBLINGS itself.
    bool clip_sib = p->is_desktop || (cur->style & WS_CLIPSIBLINGS);
    if (clip_sib) {
      for (const Window* s : p->children) {
        // Lists run from front to back, so stopping at cur leaves the siblings behind it out of
        // the subtraction.
        if (s == cur) break;
        if ((s->style & WS_VISIBLE) && !s->dead) r.subtract_rect(screen_window_rect(s));
      }
    }
    if (r.empty()) break;
  }
  return r;
}

RECT nc_insets(DWORD style, DWORD ex, bool is_child) {
  (void)is_child;
  // One frame width is picked, the widest style winning, and the edge styles add to it.
  // WS_THICKFRAME with WS_EX_CLIENTEDGE gives 4 + 2 = 6 on each side.
  int b = 0;
  if (style & WS_THICKFRAME)
    b = 4;
  else if ((style & WS_DLGFRAME) || (ex & WS_EX_DLGMODALFRAME))
    b = 3;
  else if (style & WS_BORDER)
    b = 1;
  if (ex & WS_EX_CLIENTEDGE) b += 2;
  if (ex & WS_EX_STATICEDGE) b += 1;
  RECT r{b, b, b, b};
  // WS_CAPTION consists of two bits, WS_BORDER and WS_DLGFRAME, so the full mask must match; a
  // dialog frame alone gets no title space. A thick frame with a caption has a top inset of 4 + 18
  // = 22.
  if ((style & WS_CAPTION) == WS_CAPTION) r.top += (ex & WS_EX_TOOLWINDOW) ? 15 : 18;
  return r;
}

// ---- Classes -----------------------------------------------------------------------------

namespace {
// Adds a class and returns its atom, or 0 with the last error set. The lock is held from the
// duplicate test to the insertion, so two threads can't both register the same name.
ATOM register_class(const WNDCLASSEX& wc) {
  if (!wc.lpszClassName || (!IS_INTRESOURCE(wc.lpszClassName) && !*wc.lpszClassName)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  Tree& t = T();
  TreeLock g(t.m);
  std::string name = class_key(wc.lpszClassName);
  bool global = (wc.style & CS_GLOBALCLASS) || wc.hInstance == nullptr;
  for (auto& c : t.classes) {
    // A name clashes within one instance or between two global classes. A program may thus
    // register its own "Button" next to the system's, and find_class will prefer it for that
    // instance.
    if (ieq(c->name, name) && (c->inst == wc.hInstance || (global && c->global))) {
      SetLastError(ERROR_CLASS_ALREADY_EXISTS);
      return 0;
    }
  }
  auto c = std::make_shared<WndClass>();
  c->name = name;
  c->atom = t.next_atom++;
  c->style = wc.style;
  c->proc = wc.lpfnWndProc ? wc.lpfnWndProc : DefWindowProc;
  c->cls_extra = std::max(wc.cbClsExtra, 0);
  c->wnd_extra = std::max(wc.cbWndExtra, 0);
  c->inst = wc.hInstance;
  c->icon = wc.hIcon;
  c->icon_sm = wc.hIconSm;
  c->cursor = wc.hCursor;
  c->background = wc.hbrBackground;
  // A text menu name is copied, because the caller's buffer may not outlive this call. An integer
  // resource name has no storage behind it and is kept as the pointer value.
  if (wc.lpszMenuName && !IS_INTRESOURCE(wc.lpszMenuName)) {
    c->menu_name_str = wc.lpszMenuName;
  } else {
    c->menu_name = wc.lpszMenuName;
  }
  c->global = global;
  c->extra.assign(static_cast<size_t>(round_extra(c->cls_extra)), 0);
  t.classes.push_back(c);
  return c->atom;
}

// The menu and class names handed out point into the WndClass, so they are good only while that
// class exists. cbSize is left as the caller had it.
void fill_info(const WndClass& c, WNDCLASSEX* out) {
  out->style = c.style;
  out->lpfnWndProc = c.proc;
  out->cbClsExtra = c.cls_extra;
  out->cbWndExtra = c.wnd_extra;
  out->hInstance = c.inst;
  out->hIcon = c.icon;
  out->hIconSm = c.icon_sm;
  out->hCursor = c.cursor;
  out->hbrBackground = c.background;
  out->lpszMenuName = c.menu_name_str.empty() ? c.menu_name : c.menu_name_str.c_str();
  out->lpszClassName = c.name.c_str();
}
}  // namespace

}  // namespace plat::user

using namespace plat::user;

ATOM RegisterClass(const WNDCLASS* wc) {
  if (!wc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // Zero-initialised so that hIconSm, which the shorter structure lacks, is null.
  WNDCLASSEX ex{};
  ex.cbSize = sizeof ex;
  ex.style = wc->style;
  ex.lpfnWndProc = wc->lpfnWndProc;
  ex.cbClsExtra = wc->cbClsExtra;
  ex.cbWndExtra = wc->cbWndExtra;
  ex.hInstance = wc->hInstance;
  ex.hIcon = wc->hIcon;
  ex.hCursor = wc->hCursor;
  ex.hbrBackground = wc->hbrBackground;
  ex.lpszMenuName = wc->lpszMenuName;
  ex.lpszClassName = wc->lpszClassName;
  return register_class(ex);
}

ATOM RegisterClassEx(const WNDCLASSEX* wc) {
  if (!wc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return register_class(*wc);
}

// Refuses while a live window uses the class. The lookup has the same fallbacks as window
// creation, so a name that inst did not register can resolve to a global class.
BOOL UnregisterClass(LPCSTR class_name, HINSTANCE inst) {
  Tree& t = T();
  TreeLock g(t.m);
  auto c = find_class(class_name, inst, false);
  if (!c) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  for (auto& [k, w] : t.windows)
    if (w->cls == c && !w->dead) {
      SetLastError(1412);  // ERROR_CLASS_HAS_WINDOWS
      return FALSE;
    }
  // This drops the list's reference only. A thread that has already looked the class up in
  // CreateWindowEx keeps the object alive through its own shared pointer.
  t.classes.erase(std::remove(t.classes.begin(), t.classes.end(), c), t.classes.end());
  return TRUE;
}

BOOL GetClassInfoEx(HINSTANCE inst, LPCSTR class_name, WNDCLASSEX* out) {
  if (!out) return FALSE;
  Tree& t = T();
  TreeLock g(t.m);
  auto c = find_class(class_name, inst, false);
  if (!c) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  fill_info(*c, out);
  // The atom serves as the true value, and GetClassInfo passes it on unchanged.
  return c->atom;
}

BOOL GetClassInfo(HINSTANCE inst, LPCSTR class_name, WNDCLASS* out) {
  if (!out) return FALSE;
  WNDCLASSEX ex{};
  BOOL r = GetClassInfoEx(inst, class_name, &ex);
  if (!r) return FALSE;
  out->style = ex.style;
  out->lpfnWndProc = ex.lpfnWndProc;
  out->cbClsExtra = ex.cbClsExtra;
  out->cbWndExtra = ex.cbWndExtra;
  out->hInstance = ex.hInstance;
  out->hIcon = ex.hIcon;
  out->hCursor = ex.hCursor;
  out->hbrBackground = ex.hbrBackground;
  out->lpszMenuName = ex.lpszMenuName;
  out->lpszClassName = ex.lpszClassName;
  return r;
}

int GetClassName(HWND hwnd, LPSTR buf, int size) {
  if (is_proxy(hwnd)) return proxy_text(hwnd, true, buf, size);
  auto w = get(hwnd);
  if (!w || !buf || size <= 0) return 0;
  // The desktop has no class object, so its name is supplied here.
  std::string n = w->is_desktop ? "#32769" : w->cls->name;
  // Leaves room for the terminator: "Button" into a buffer of 4 gives "But" and returns 3, the
  // count without the terminator.
  int k = std::min<int>(static_cast<int>(n.size()), size - 1);
  std::memcpy(buf, n.data(), static_cast<size_t>(k));
  buf[k] = 0;
  return k;
}

// Negative indexes name class fields; from 0 upwards the index is a byte offset into the class's
// extra bytes. Zero can be a stored value as well as a failure, and only a bad index sets the last
// error here.
ULONG_PTR GetClassLongPtr(HWND hwnd, int index) {
  auto w = get(hwnd);
  if (!w || !w->cls) return 0;
  TreeLock g(tree_mutex());
  WndClass& c = *w->cls;
  switch (index) {
    case GCLP_HBRBACKGROUND: return reinterpret_cast<ULONG_PTR>(c.background);
    case GCLP_HCURSOR: return reinterpret_cast<ULONG_PTR>(c.cursor);
    case GCLP_HICON: return reinterpret_cast<ULONG_PTR>(c.icon);
    case GCLP_HICONSM: return reinterpret_cast<ULONG_PTR>(c.icon_sm);
    case GCLP_HMODULE: return reinterpret_cast<ULONG_PTR>(c.inst);
    case GCLP_WNDPROC: return reinterpret_cast<ULONG_PTR>(c.proc);
    case GCL_STYLE: return c.style;
    case GCL_CBWNDEXTRA: return static_cast<ULONG_PTR>(c.wnd_extra);
    case GCL_CBCLSEXTRA: return static_cast<ULONG_PTR>(c.cls_extra);
    case GCW_ATOM: return c.atom;
    default:
      // The eight bytes must fit in the rounded buffer. With no extra bytes requested its size is
      // 8, so index 0 passes and index 1 fails. memcpy is used because the offset need not be
      // aligned.
      if (index >= 0 && static_cast<size_t>(index) + sizeof(LONG_PTR) <= c.extra.size()) {
        ULONG_PTR v;
        std::memcpy(&v, c.extra.data() + index, sizeof v);
        return v;
      }
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
  }
}

// Changes are shared by the windows of the class. Instance, atom and the two extra sizes have no
// case here, so their negative indexes end in the error branch.
ULONG_PTR SetClassLongPtr(HWND hwnd, int index, LONG_PTR value) {
  auto w = get(hwnd);
  if (!w || !w->cls) return 0;
  TreeLock g(tree_mutex());
  WndClass& c = *w->cls;
  // Read before the switch overwrites it. The getter takes the tree lock a second time, which the
  // recursive mutex allows.
  ULONG_PTR old = GetClassLongPtr(hwnd, index);
  switch (index) {
    case GCLP_HBRBACKGROUND: c.background = reinterpret_cast<HBRUSH>(value); break;
    case GCLP_HCURSOR: c.cursor = reinterpret_cast<HCURSOR>(value); break;
    case GCLP_HICON: c.icon = reinterpret_cast<HICON>(value); break;
    case GCLP_HICONSM: c.icon_sm = reinterpret_cast<HICON>(value); break;
    // Affects windows created later. Existing ones hold their own copy of the procedure, taken in
    // CreateWindowEx.
    case GCLP_WNDPROC: c.proc = reinterpret_cast<WNDPROC>(value); break;
    case GCL_STYLE: c.style = static_cast<UINT>(value); break;
    default:
      if (index >= 0 && static_cast<size_t>(index) + sizeof(LONG_PTR) <= c.extra.size()) {
        std::memcpy(c.extra.data() + index, &value, sizeof value);
        break;
      }
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
  }
  return old;
}

// Keeps the low 32 bits, so handles and procedure addresses need the Ptr form.
DWORD GetClassLong(HWND hwnd, int index) { return static_cast<DWORD>(GetClassLongPtr(hwnd, index)); }
DWORD SetClassLong(HWND hwnd, int index, LONG value) {
  return static_cast<DWORD>(SetClassLongPtr(hwnd, index, value));
}

// ---- Creation ------------------------------------------------------------------------------

namespace plat::user {
namespace {

// Places w in its parent's z-order: `after` null = top, HWND_BOTTOM = bottom, else
// right behind that sibling. Top-level: topmost windows stay in front of the others,
// and owned windows stay in front of their owners.
void place(Window* w, HWND after) {
  // The caller holds the tree lock and has set w->parent and the topmost bit beforehand, since the
  // bit decides which part of the list w may enter. Index 0 is the front.
  Window* p = w->parent;
  if (!p) return;
  unlink(w);
  auto& v = p->children;
  bool band = p->is_desktop;
  bool topmost = (w->ex_style & WS_EX_TOPMOST) != 0;
  // These two bound the range w may be inserted in. Children use the whole list. On the desktop
  // the topmost windows come first, so a topmost window gets the part before first_normal and
  // another window the part from there on.
  auto band_begin = v.begin();
  auto band_end = v.end();
  if (band) {
    auto first_normal =
        std::find_if(v.begin(), v.end(), [](Window* x) { return !(x->ex_style & WS_EX_TOPMOST); });
    if (topmost)
      band_end = first_normal;
    else
      band_begin = first_normal;
  }
  // The front of the range serves HWND_TOP and both topmost markers. With one topmost and two
  // normal windows listed, a normal window goes to index 1 by default and to index 3 for
  // HWND_BOTTOM.
  auto pos = band_begin;
  if (after == HWND_BOTTOM) {
    pos = band_end;
  } else if (after && after != HWND_TOPMOST && after != HWND_NOTOPMOST) {
    Window* a = find(after);
    auto it = std::find(band_begin, band_end, a);
    // A sibling that is unknown or lies in the other range can't be followed, so w goes to the
    // front of its own range. Naming the topmost window in the example above gives index 1 again.
    pos = it == band_end ? band_begin : it + 1;
  }
  size_t idx = static_cast<size_t>(pos - v.begin());
  v.insert(v.begin() + static_cast<std::ptrdiff_t>(idx), w);
  if (band) {
    // Owned windows in front of their owners (a few passes; lists are short).
    for (int pass = 0; pass < 8; ++pass) {
      // One move can put another pair out of order when owners have owners, so passes repeat until
      // nothing moves. The limit of 8 makes the loop end even if owner links form a ring.
      bool moved = false;
      for (size_t i = 0; i < v.size(); ++i) {
        Window* x = v[i];
        if (!x->owner) continue;
        auto oi = std::find(v.begin(), v.end(), x->owner);
        if (oi == v.end()) continue;
        size_t o = static_cast<size_t>(oi - v.begin());
        // Acts when the owner is in front of the window it owns. A normal window isn't lifted over
        // a topmost owner, as that would mix the two ranges.
        if (o < i && ((x->ex_style & WS_EX_TOPMOST) || !((*oi)->ex_style & WS_EX_TOPMOST))) {
          // The owned window takes the owner's index and pushes the owner back by one: owner at 0
          // and owned at 2 become owned at 0 and owner at 1.
          v.erase(v.begin() + static_cast<std::ptrdiff_t>(i));
          v.insert(v.begin() + static_cast<std::ptrdiff_t>(o), x);
          moved = true;
        }
      }
      if (!moved) break;
    }
  }
}

// Asks the window procedure for the client area and stores it relative to the window's corner. For
// a rect of {100,50,300,250} and an answer of {104,72,296,246}, the result is {4,22,196,196}.
void compute_client(const std::shared_ptr<Window>& w) {
  RECT r = w->rect;
  // With FALSE as wParam, lParam is a plain RECT that the procedure shrinks in place. The tree
  // lock is taken after the call, so this function doesn't hold it while program code runs.
  LRESULT res = call_proc(w, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&r));
  (void)res;
  TreeLock g(tree_mutex());
  RECT c{r.left - w->rect.left, r.top - w->rect.top, r.right - w->rect.left,
         r.bottom - w->rect.top};
  LONG ww = w->rect.right - w->rect.left, wh = w->rect.bottom - w->rect.top;
  // The procedure may return anything, so the result is forced inside the window. Left and top go
  // first because they are the lower bounds for right and bottom, and max() keeps each upper bound
  // from falling below them.
  c.left = std::clamp<LONG>(c.left, 0, std::max<LONG>(ww, 0));
  c.top = std::clamp<LONG>(c.top, 0, std::max<LONG>(wh, 0));
  c.right = std::clamp<LONG>(c.right, c.left, std::max<LONG>(ww, c.left));
  c.bottom = std::clamp<LONG>(c.bottom, c.top, std::max<LONG>(wh, c.top));
  w->client = c;
}

}  // namespace
}  // namespace plat::user

namespace plat::user {
// SetWindowPos's core, shared with ShowWindow and MoveWindow.
BOOL set_pos(const std::shared_ptr<Window>& w, HWND after, int x, int y, int cx, int cy, UINT flags);
}

// The window enters the tree first and gets its creation messages afterwards, in a fixed order.
// The handlers may destroy the window, so IsWindow is asked after them and null is returned if
// it's gone. The shared pointer w keeps the object readable meanwhile.
HWND CreateWindowEx(DWORD ex_style, LPCSTR class_name, LPCSTR title, DWORD style, int x, int y,
                    int width, int height, HWND parent_h, HMENU menu, HINSTANCE inst,
                    LPVOID param) {
  std::shared_ptr<WndClass> cls;
  std::shared_ptr<Window> parent;
  {
    TreeLock g(tree_mutex());
    cls = find_class(class_name, inst, false);
  }
  // This happens between two locked sections because registration must run without the lock. The
  // lookup is then repeated, and its second result is the one that counts.
  if (!cls) ensure_system_classes();  // a control class asked for before any dialog
  {
    TreeLock g(tree_mutex());
    cls = find_class(class_name, inst, false);
    if (!cls) {
      SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
      return nullptr;
    }
    // HWND_MESSAGE leaves parent null, so such a window is placed on the desktop like one without
    // a parent.
    if (parent_h && parent_h != HWND_MESSAGE) {
      parent = get(parent_h);
      if (!parent || parent->dead) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
      }
    } else if (style & WS_CHILD) {
      SetLastError(1406);  // ERROR_TLW_WITH_WSCHILD
      return nullptr;
    }
  }
  Queue* q = my_queue();
  // With WS_CHILD the given window is the parent. Without it the same argument names the owner,
  // and the desktop becomes the parent.
  bool child = (style & WS_CHILD) && parent;
  auto w = std::make_shared<Window>();
  {
    TreeLock g(tree_mutex());
    Tree& t = T();
    Window* d = desktop();
    w->h = reinterpret_cast<HWND>(t.next_handle);
    t.next_handle += 16;
    w->cls = cls;
    // Copied from the class so that one window's procedure can later be replaced without touching
    // the others.
    w->proc = cls->proc;
    w->inst = inst;
    // Ties the window to the creating thread; drop_thread_windows finds it again by this queue.
    w->queue = q;
    w->tid = q->tid;
    w->extra_size = cls->wnd_extra;
    w->extra.assign(static_cast<size_t>(round_extra(cls->wnd_extra)), 0);
    if (child) {
      w->parent = parent.get();
      w->id = reinterpret_cast<LONG_PTR>(menu);
    } else {
      w->parent = d;
      // A button passed as parent of a popup is followed up to the window that contains it. If the
      // walk ends at the desktop, there is no owner.
      Window* o = parent.get();
      // The owner is always a top-level window.
      while (o && !is_top_level(o) && !o->is_desktop) o = o->parent;
      if (o && o->is_desktop) o = nullptr;
      w->owner = o;
      w->id = reinterpret_cast<LONG_PTR>(menu);
      // Must precede place(), which reads the bit to choose the range.
      if (o && (o->ex_style & WS_EX_TOPMOST)) ex_style |= WS_EX_TOPMOST;
      style |= WS_CLIPSIBLINGS;
      // A window that is neither popup nor child gets a title bar even if it didn't ask.
      // WS_CAPTION contains WS_DLGFRAME, so the next test also gives it WS_EX_WINDOWEDGE.
      if (!(style & WS_POPUP)) style |= WS_CAPTION;
    }
    if ((style & WS_DLGFRAME) || (ex_style & WS_EX_DLGMODALFRAME) || (style & WS_THICKFRAME))
      ex_style |= WS_EX_WINDOWEDGE;
    // The visible bit is withheld from the window and kept in the local style. ShowWindow at the
    // end then sees a hidden window becoming visible and does the full work, messages included.
    w->style = style & ~WS_VISIBLE;
    w->ex_style = ex_style;
    // CW_USEDEFAULT for overlapped windows: a cascade position and a default size.
    auto si = gdi::screen_info();
    if (!child && !(style & WS_POPUP)) {
      // A default x makes y irrelevant, and a default width does the same for height. On a 1024 by
      // 768 screen the default size is 768 by 576.
      if (x == CW_USEDEFAULT) {
        x = 22;
        y = 22;
      }
      if (width == CW_USEDEFAULT) {
        width = si.width * 3 / 4;
        height = si.height * 3 / 4;
      }
    } else {
      // Popups and children have no default placement, so the marker turns into 0 instead of a
      // huge negative coordinate.
      if (x == CW_USEDEFAULT) x = y = 0;
      if (width == CW_USEDEFAULT) width = height = 0;
    }
    w->rect = {x, y, x + std::max(width, 0), y + std::max(height, 0)};
    if (style & WS_MINIMIZE) w->minimized = true;
    // Registered before the first message, so handlers can already use the handle.
    t.windows[reinterpret_cast<std::uintptr_t>(w->h)] = w;
    place(w.get(), HWND_TOP);
    if (child) {
      // Children go to the bottom of the z-order... no: Windows puts new children on top.
    }
  }
  HWND h = w->h;

  CREATESTRUCT cs{};
  cs.lpCreateParams = param;
  cs.hInstance = inst;
  cs.hMenu = menu;
  // Reports the window the caller passed, which for an owned window may be a child of the owner
  // actually stored.
  cs.hwndParent = parent ? parent->h : nullptr;
  cs.cx = width;
  cs.cy = height;
  cs.x = x;
  cs.y = y;
  cs.style = static_cast<LONG>(style);
  cs.lpszName = title;
  cs.lpszClass = class_name;
  cs.dwExStyle = ex_style;

  // Goes through DestroyWindow, so a window that refuses creation still gets WM_DESTROY and
  // WM_NCDESTROY. The handler may have destroyed it already, hence the test.
  auto fail = [&] {
    if (IsWindow(h)) DestroyWindow(h);
    return static_cast<HWND>(nullptr);
  };

  // This message comes even before WM_NCCREATE, so a procedure must cope with it before its own
  // setup. The maximum size is the screen plus 8 at position -4, which puts a 4 pixel frame just
  // outside each edge.
  if (!child && ((style & WS_THICKFRAME) || !(style & WS_POPUP))) {
    MINMAXINFO mmi{};
    auto si = gdi::screen_info();
    mmi.ptMaxSize = {si.width + 8, si.height + 8};
    mmi.ptMaxPosition = {-4, -4};
    mmi.ptMinTrackSize = {112, 27};
    mmi.ptMaxTrackSize = {si.width + 12, si.height + 12};
    call_proc(w, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
  }
  if (!IsWindow(h)) return nullptr;
  if (!call_proc(w, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) return fail();
  if (!IsWindow(h)) return nullptr;
  // Sits between WM_NCCREATE and WM_CREATE so that the WM_CREATE handler can read the client size,
  // for instance to lay out controls.
  compute_client(w);
  if (!IsWindow(h)) return nullptr;
  // Only -1 cancels here, whereas WM_NCCREATE cancels with 0.
  if (call_proc(w, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) return fail();
  if (!IsWindow(h)) return nullptr;
  // Until this is set, set_pos sends no position messages and doesn't recompute the client area.
  w->created = true;
  if (child && parent && !(ex_style & WS_EX_NOPARENTNOTIFY)) {
    send(parent->h, WM_PARENTNOTIFY, MAKEWPARAM(WM_CREATE, static_cast<WORD>(w->id)),
         reinterpret_cast<LPARAM>(h));
    if (!IsWindow(h)) return nullptr;
  }
  // Sent directly, because no set_pos call has announced the initial geometry. WM_SIZE carries the
  // client size; WM_MOVE carries the client corner in the parent's client coordinates.
  call_proc(w, WM_SIZE, SIZE_RESTORED,
            MAKELPARAM(w->client.right - w->client.left, w->client.bottom - w->client.top));
  if (!IsWindow(h)) return nullptr;
  call_proc(w, WM_MOVE, 0, MAKELPARAM(w->rect.left + w->client.left, w->rect.top + w->client.top));
  if (!IsWindow(h)) return nullptr;
  if (!child) publish_windows();
  // Tests the local style, which still has the bit removed from w->style. If both state bits are
  // set, maximised wins as the later assignment.
  if (style & WS_VISIBLE) {
    int cmd = SW_SHOW;
    if (style & WS_MINIMIZE) cmd = SW_SHOWMINIMIZED;
    if (style & WS_MAXIMIZE) cmd = SW_SHOWMAXIMIZED;
    ShowWindow(h, cmd);
  }
  if (!IsWindow(h)) return nullptr;
  return h;
}

HWND CreateWindow(LPCSTR class_name, LPCSTR title, DWORD style, int x, int y, int width,
                  int height, HWND parent, HMENU menu, HINSTANCE inst, LPVOID param) {
  return CreateWindowEx(0, class_name, title, style, x, y, width, height, parent, menu, inst,
                        param);
}

// ---- Destruction -----------------------------------------------------------------------------

namespace plat::user {
void kill_window_timers(HWND h);
void purge_window_messages(Window* w);
namespace {

// WM_DESTROY travels from parent to children. The flag is set before the message, so a handler
// that calls DestroyWindow on the same window gets an immediate return instead of a second round.
void send_destroy(const std::shared_ptr<Window>& w) {
  if (w->destroying) return;
  w->destroying = true;
  call_proc(w, WM_DESTROY, 0, 0);
  // Collected after the message, since the handler may have added or removed children. Shared
  // pointers keep the snapshot usable while further handlers change the list.
  std::vector<std::shared_ptr<Window>> kids;
  {
    TreeLock g(tree_mutex());
    for (Window* c : w->children) kids.push_back(get(c->h));
  }
  for (auto& c : kids)
    if (c && !c->dead) send_destroy(c);
}

// The reverse order of send_destroy: children finish first, so each of them still has its parent
// while handling WM_NCDESTROY. After its own message the window is taken out of the shared
// structures.
void send_ncdestroy(const std::shared_ptr<Window>& w) {
  std::vector<std::shared_ptr<Window>> kids;
  {
    TreeLock g(tree_mutex());
    for (Window* c : w->children) kids.push_back(get(c->h));
  }
  for (auto& c : kids)
    if (c && !c->dead) send_ncdestroy(c);
  // A child's handler may have completed the destruction of this window already, so the teardown
  // must not run twice.
  if (w->dead) return;
  call_proc(w, WM_NCDESTROY, 0, 0);
  // Unlink and drop.
  kill_window_timers(w->h);
  forget_dcs(w.get());
  {
    TreeLock g(tree_mutex());
    // The queue counts windows waiting to be painted. Without this correction it would go on
    // reporting paint work for a window that no longer exists. The queue lock is taken inside the
    // tree lock.
    if (w->counted_paint && w->queue) {
      std::lock_guard ql(w->queue->m);
      w->counted_paint = false;
      --w->queue->paint_windows;
      w->queue->update_pending();
    }
    purge_window_messages(w.get());
    unlink(w.get());
    // Children still listed would otherwise keep a raw pointer to an object about to be released.
    for (Window* c : w->children) c->parent = nullptr;
    w->children.clear();
    // Owned windows lose their owner.
    for (auto& [k, o] : T().windows)
      if (o->owner == w.get()) o->owner = nullptr;
    // Flag and removal happen under one lock, so no lookup finds a half-removed window. The
    // caller's shared pointer keeps w alive for the lines below.
    w->dead = true;
    T().windows.erase(reinterpret_cast<std::uintptr_t>(w->h));
  }
  if (w->saved_bits) {
    DeleteObject(w->saved_bits);
    w->saved_bits = nullptr;
  }
}

}  // namespace
}  // namespace plat::user

// Works from outside in: owned windows, notice to the parent, hiding, focus, then the two destroy
// messages. The steps that can run program code are followed by a test of w->dead, as a handler
// may have finished the job.
BOOL DestroyWindow(HWND hwnd) {
  auto w = get(hwnd);
  if (!w || w->is_desktop || w->destroying) {
    if (!w) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return w ? TRUE : FALSE;
  }
  // Owned windows go first.
  if (is_top_level(w.get())) {
    // Handles are gathered under the lock and destroyed without it. If destroying one takes
    // another with it, the later call fails its lookup and does nothing.
    std::vector<HWND> owned;
    {
      TreeLock g(tree_mutex());
      for (auto& [k, o] : T().windows)
        if (o->owner == w.get() && !o->destroying) owned.push_back(o->h);
    }
    for (HWND o : owned) DestroyWindow(o);
  }
  // Noted now because the parent link is gone by the time the published list is updated.
  bool child = !is_top_level(w.get());
  if (child && w->parent && !(w->ex_style & WS_EX_NOPARENTNOTIFY) && w->parent->created &&
      !w->parent->destroying) {
    send(w->parent->h, WM_PARENTNOTIFY, MAKEWPARAM(WM_DESTROY, static_cast<WORD>(w->id)),
         reinterpret_cast<LPARAM>(hwnd));
    if (w->dead) return TRUE;
  }
  // Hiding through set_pos gets the uncovered area repainted and moves activation elsewhere while
  // the window is still complete.
  if (w->style & WS_VISIBLE) {
    set_pos(w, nullptr, 0, 0, 0, 0,
            SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER |
                (w->dead || !w->created ? 0u : 0u) | (is_top_level(w.get()) ? 0u : SWP_NOACTIVATE));
    if (w->dead) return TRUE;
  }
  window_destroyed_focus(w.get());
  if (w->dead) return TRUE;
  send_destroy(w);
  send_ncdestroy(w);
  if (!child) publish_windows();
  return TRUE;
}

BOOL IsWindow(HWND hwnd) {
  if (is_proxy(hwnd)) return proxy_alive(hwnd);
  auto w = get(hwnd);
  return w && !w->dead;
}

BOOL IsWindowVisible(HWND hwnd) {
  auto w = get(hwnd);
  if (!w) return FALSE;
  TreeLock g(tree_mutex());
  return really_visible(w.get());
}

// Looks at the window's own bit only; a control in a disabled window still counts as enabled.
BOOL IsWindowEnabled(HWND hwnd) {
  auto w = get(hwnd);
  return w && !(w->style & WS_DISABLED);
}

// The walk starts at the parent, so a window isn't its own child. The comparison comes before the
// WS_CHILD test: a popup can match as ancestor of its controls, but the walk doesn't continue past
// it.
BOOL IsChild(HWND parent, HWND hwnd) {
  TreeLock g(tree_mutex());
  Window* p = find(parent);
  Window* w = find(hwnd);
  if (!p || !w) return FALSE;
  for (Window* a = w->parent; a && !a->is_desktop; a = a->parent) {
    if (a == p) return TRUE;
    if (!(a->style & WS_CHILD)) break;
  }
  return FALSE;
}

BOOL IsIconic(HWND hwnd) {
  auto w = get(hwnd);
  return w && w->minimized;
}

BOOL IsZoomed(HWND hwnd) {
  auto w = get(hwnd);
  return w && w->maximized;
}

// Returns whether the window was disabled before, not whether the call worked. When the state is
// already as asked, no message is sent.
BOOL EnableWindow(HWND hwnd, BOOL enable) {
  auto w = get(hwnd);
  if (!w) return FALSE;
  bool was_disabled = (w->style & WS_DISABLED) != 0;
  if (enable && was_disabled) {
    w->style &= ~WS_DISABLED;
    call_proc(w, WM_ENABLE, TRUE, 0);
  } else if (!enable && !was_disabled) {
    // Sent while the window is still enabled, so it can end a drag or a menu before input stops.
    call_proc(w, WM_CANCELMODE, 0, 0);
    w->style |= WS_DISABLED;
    // Covers focus on a control inside the window as well, so keys don't keep going to something
    // the user can't reach.
    if (GetFocus() == hwnd || IsChild(hwnd, GetFocus())) SetFocus(nullptr);
    if (GetCapture() == hwnd) ReleaseCapture();
    call_proc(w, WM_ENABLE, FALSE, 0);
  }
  return was_disabled ? TRUE : FALSE;
}

// ---- Showing and positioning ------------------------------------------------------------------

namespace plat::user {

// Runs in phases: settle the request, change the tree in one locked block, repair the screen, move
// activation, then report. The tree changes under the lock so that old and new visible regions
// describe whole states, and the messages go out after it's released.
BOOL set_pos(const std::shared_ptr<Window>& w, HWND after, int x, int y, int cx, int cy,
             UINT flags) {
  if (!w || w->dead || w->is_desktop) return FALSE;
  bool top = is_top_level(w.get());
  // A request for the state the window already has is dropped, so showing and hiding below stand
  // for real changes.
  if ((flags & SWP_SHOWWINDOW) && (w->style & WS_VISIBLE)) flags &= ~SWP_SHOWWINDOW;
  if ((flags & SWP_HIDEWINDOW) && !(w->style & WS_VISIBLE)) flags &= ~SWP_HIDEWINDOW;
  if (!(flags & SWP_NOZORDER) && !top && (after == HWND_TOPMOST || after == HWND_NOTOPMOST))
    after = HWND_TOP;
  WINDOWPOS wp{w->h, after, x, y, cx, cy, flags};
  // Current values are filled in even when they aren't to change. The rectangle can then be built
  // from wp in each case, and the WM_WINDOWPOSCHANGING handler sees true coordinates.
  if (flags & SWP_NOMOVE) {
    wp.x = w->rect.left;
    wp.y = w->rect.top;
  }
  if (flags & SWP_NOSIZE) {
    wp.cx = w->rect.right - w->rect.left;
    wp.cy = w->rect.bottom - w->rect.top;
  }
  if (!(flags & SWP_NOSENDCHANGING) && w->created) {
    call_proc(w, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
    if (w->dead) return FALSE;
    // The handler may have edited the request. Coordinates and flags are taken from wp afterwards,
    // and sizes are limited after that because it could have written negative ones.
    flags = wp.flags;
  }
  wp.cx = std::max(wp.cx, 0);
  wp.cy = std::max(wp.cy, 0);

  Region old_vis;
  RECT old_rect;
  bool moved = false, sized = false, zchanged = false;
  bool showing = (flags & SWP_SHOWWINDOW) != 0, hiding = (flags & SWP_HIDEWINDOW) != 0;
  {
    TreeLock g(tree_mutex());
    // Must be taken before the rectangle, order or style changes; the difference from the later
    // region shows what was uncovered.
    old_vis = visible_region(w.get(), false, false);
    old_rect = screen_window_rect(w.get());
    RECT nr{wp.x, wp.y, wp.x + wp.cx, wp.y + wp.cy};
    // Decided by comparing rectangles and not by the flags, so moving a window to where it already
    // is doesn't count as a move.
    moved = nr.left != w->rect.left || nr.top != w->rect.top;
    sized = (nr.right - nr.left) != (w->rect.right - w->rect.left) ||
            (nr.bottom - nr.top) != (w->rect.bottom - w->rect.top);
    w->rect = nr;
    if (!(flags & SWP_NOZORDER)) {
      HWND a = wp.hwndInsertAfter;
      // The bit is changed first and the marker replaced by HWND_TOP, so place() puts the window
      // at the front of its new range.
      if (top && a == HWND_TOPMOST) {
        w->ex_style |= WS_EX_TOPMOST;
        a = HWND_TOP;
      } else if (top && a == HWND_NOTOPMOST) {
        w->ex_style &= ~WS_EX_TOPMOST;
        a = HWND_TOP;
      }
      auto& v = w->parent->children;
      auto before = v;
      place(w.get(), a);
      // Windows owned by a topmost window are topmost too.
      if (top) {
        for (auto& [k, o] : T().windows)
          if (o->owner == w.get() && (w->ex_style & WS_EX_TOPMOST)) o->ex_style |= WS_EX_TOPMOST;
      }
      zchanged = before != v;
    }
    if (showing) w->style |= WS_VISIBLE;
    if (hiding) w->style &= ~WS_VISIBLE;
  }
  // client is relative to the window's corner, so a plain move leaves it right. Before creation is
  // complete, CreateWindowEx does this step itself.
  if (sized && w->created) {
    compute_client(w);
    if (w->dead) return FALSE;
  }
  if (hiding && w->saved_valid) {
    // Give back the pixels under a CS_SAVEBITS window instead of repainting.
    Region now_vis;
    {
      TreeLock g(tree_mutex());
      refresh_dcs();
    }
    // If the saved pixels can't be put back, the whole area the window covered is repainted.
    if (!restore_bits(w.get())) invalidate_screen(old_vis);
  } else {
    Region new_vis;
    {
      TreeLock g(tree_mutex());
      new_vis = visible_region(w.get(), false, false);
      refresh_dcs();
    }
    // Old minus new is the area where other windows or the desktop now show. It is repainted even
    // with SWP_NOREDRAW, which concerns the window's own area below.
    Region exposed = Region::combine(old_vis, new_vis, gdi::kRgnDiff);
    if (!exposed.empty()) invalidate_screen(exposed);
    if (!(flags & SWP_NOREDRAW) && !new_vis.empty()) {
      Region gained;
      if (showing || moved || sized) {
        gained = new_vis;
      } else {
        // After a pure order change only the newly uncovered part needs painting. If a window
        // covered the right half and this one is raised above it, that half is the gain.
        gained = Region::combine(new_vis, old_vis, gdi::kRgnDiff);
      }
      if (!gained.empty()) {
        bool full = showing || moved ||
                    (sized && (w->cls->style & (CS_HREDRAW | CS_VREDRAW)));
        // Has to happen before this window paints, while the pixels beneath it are still on the
        // screen.
        if (showing && (w->cls->style & CS_SAVEBITS)) save_bits(w.get());
        invalidate_screen(full ? new_vis : gained, w.get());
      }
    }
    if (!new_vis.empty() || !old_vis.empty()) {
      // Pixels saved by other windows are stale where this window was or now is, so both areas are
      // discarded.
      RECT nr = screen_window_rect(w.get());
      discard_saved_bits_under(nr, w.get());
      discard_saved_bits_under(old_rect, w.get());
    }
  }
  (void)zchanged;
  if (top && showing && !(flags & SWP_NOACTIVATE) && !(w->style & WS_DISABLED) &&
      !(w->style & WS_CHILD))
    activate(w.get(), WA_ACTIVE);
  if (top && hiding && w->h == active_hwnd()) {
    // Activation moves to the owner or the next visible window of the thread.
    Window* next = nullptr;
    {
      TreeLock g(tree_mutex());
      // A visible, enabled owner comes first. Otherwise the frontmost visible, enabled window of
      // the same thread is taken, and null is passed on if there is none.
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
  // The flags are rebuilt from what happened. A MoveWindow call to the same rectangle is reported
  // with both SWP_NOMOVE and SWP_NOSIZE.
  wp.flags = flags;
  if (moved) wp.flags &= ~SWP_NOMOVE; else wp.flags |= SWP_NOMOVE;
  if (sized) wp.flags &= ~SWP_NOSIZE; else wp.flags |= SWP_NOSIZE;
  if (w->created && !(flags & SWP_NOSENDCHANGING))
    call_proc(w, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
  if (top && (showing || hiding)) publish_windows();
  return TRUE;
}

}  // namespace plat::user

// The result is the earlier visibility, not success; the first show of a hidden window gives
// FALSE.
BOOL ShowWindow(HWND hwnd, int cmd) {
  if (is_proxy(hwnd)) return cmd != SW_HIDE ? proxy_front(hwnd) : FALSE;
  auto w = get(hwnd);
  if (!w || w->is_desktop) return FALSE;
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
      // Sets the state that IsIconic reports; the rectangle is kept, as the flags still say not to
      // move or size.
      w->minimized = true;
      flags |= SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOZORDER;
      break;
    case SW_MAXIMIZE: {
      w->maximized = true;
      w->minimized = false;
      flags |= SWP_SHOWWINDOW;
      if (is_top_level(w.get())) {
        auto si = gdi::screen_info();
        RECT ins = nc_insets(w->style, w->ex_style, false);
        ins.top -= ins.top - ins.left;
        flags &= ~(SWP_NOMOVE | SWP_NOSIZE);
        bool had = was;
        if (!had) call_proc(w, WM_SHOWWINDOW, TRUE, 0);
        // Grown by the frame on every side so that the border lies off the screen: a 4 pixel frame
        // on a 1024 wide screen gives x = -4 and width 1032.
        set_pos(w, HWND_TOP, -ins.left, -ins.left, si.width + 2 * ins.left,
                si.height + 2 * ins.left, flags);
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
  // Nothing to do if visibility stays the same, with one exception: a visible top-level window
  // that isn't active goes on to set_pos, which raises it.
  if (show == was && !(show && !(flags & SWP_NOACTIVATE) && active_hwnd() != hwnd)) return was;
  if (show != was) {
    call_proc(w, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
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
  // set_pos doesn't send WM_SHOWWINDOW, so each public entry does it beforehand, and just for a
  // real change.
  if (flags & SWP_SHOWWINDOW && !(w->style & WS_VISIBLE)) {
    call_proc(w, WM_SHOWWINDOW, TRUE, 0);
  } else if (flags & SWP_HIDEWINDOW && (w->style & WS_VISIBLE)) {
    call_proc(w, WM_SHOWWINDOW, FALSE, 0);
  }
  if (w->dead) return FALSE;
  return set_pos(w, after, x, y, cx, cy, flags);
}

// Without repaint the window's own area isn't invalidated, though the area it uncovers still is.
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  auto w = get(hwnd);
  if (!w) return FALSE;
  return set_pos(w, nullptr, x, y, width, height,
                 SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0u : SWP_NOREDRAW));
}

BOOL BringWindowToTop(HWND hwnd) {
  return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// The client rectangle starts at 0,0, so right and bottom are the size: a stored {4,22,196,196} is
// returned as {0,0,192,174}.
BOOL GetClientRect(HWND hwnd, LPRECT out) {
  auto w = get(hwnd);
  if (!w || !out) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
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

// A null handle means the screen, with origin 0,0. From a client origin of (114,82) to one of
// (104,72) the points shift by (10,10). The shift is also returned, x in the low word; 0 is the
// answer for an unknown handle too.
int MapWindowPoints(HWND from, HWND to, LPPOINT pts, UINT count) {
  TreeLock g(tree_mutex());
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
  LONG dx = a.x - b.x, dy = a.y - b.y;
  for (UINT i = 0; pts && i < count; ++i) {
    pts[i].x += dx;
    pts[i].y += dy;
  }
  return MAKELONG(static_cast<WORD>(static_cast<SHORT>(dx)), static_cast<WORD>(static_cast<SHORT>(dy)));
}

// Goes from client size to window size with the insets of nc_insets, adding the same forced
// caption as CreateWindowEx so that the two agree. A 640 by 480 client with thick frame and
// caption becomes {-4,-22,644,484}, and a menu moves the top to -40.
BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD ex_style) {
  if (!rect) return FALSE;
  if (!(style & (WS_POPUP | WS_CHILD))) style |= WS_CAPTION;
  RECT i = nc_insets(style, ex_style, (style & WS_CHILD) != 0);
  rect->left -= i.left;
  rect->top -= i.top + (menu ? 18 : 0);
  rect->right += i.right;
  rect->bottom += i.bottom;
  return TRUE;
}

BOOL AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu) {
  return AdjustWindowRectEx(rect, style, menu, 0);
}

// ---- Relations ---------------------------------------------------------------------------------

HWND GetParent(HWND hwnd) {
  TreeLock g(tree_mutex());
  Window* w = find(hwnd);
  if (!w || w->is_desktop) return nullptr;
  // A child reports its parent and other windows report their owner. The desktop isn't named as a
  // parent here; GetAncestor with GA_PARENT does return it.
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
    // Refuses the window itself and its descendants as new parent, since that would make a loop
    // the upward walks couldn't leave.
    for (Window* a = p; a; a = a->parent)
      if (a == w.get()) return nullptr;
    old = w->parent ? w->parent->h : nullptr;
    bool vis = (w->style & WS_VISIBLE) != 0;
    // The old area has to be computed before the link changes. The rectangle isn't converted, so
    // the window keeps its offset relative to the new parent and may land elsewhere on the screen.
    if (vis) invalidate_screen(visible_region(w.get(), false, false));
    unlink(w.get());
    w->parent = p;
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
  // The codes are 0 first, 1 last, 2 next and 3 previous. The front of the list is the top, so
  // "next" means the window just behind.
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
      for (auto& [k, o] : T().windows)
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
  // The active window is the answer when hwnd is somewhere in its chain of owners; otherwise hwnd
  // itself is returned.
  for (Window* o = w ? w->owner : nullptr; o; o = o->owner)
    if (o->h == hwnd) return a;
  return hwnd;
}

namespace {
// Each window is followed by its descendants, front to back. Handles are returned instead of
// pointers so that callers can release the lock before running callbacks.
std::vector<HWND> child_list(Window* p, bool recursive) {
  std::vector<HWND> out;
  for (Window* c : p->children) {
    out.push_back(c->h);
    if (recursive) {
      auto sub = child_list(c, true);
      out.insert(out.end(), sub.begin(), sub.end());
    }
  }
  return out;
}
}  // namespace

// The callback works from a snapshot without the lock, so it may create or destroy windows.
// Destroyed ones are skipped and new ones aren't visited. FALSE also means that the callback
// stopped the walk.
BOOL EnumWindows(WNDENUMPROC proc, LPARAM param) {
  if (!proc) return FALSE;
  std::vector<HWND> list;
  {
    TreeLock g(tree_mutex());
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

namespace plat::user {
// The deepest visible window at a screen point (no hit-test messages).
Window* window_at(POINT pt, bool skip_disabled) {
  // Goes down one level per round, taking the first child in front order that contains the point.
  // The caller holds the tree lock, as the result is a raw pointer.
  Window* cur = desktop();
  for (;;) {
    Window* next = nullptr;
    for (Window* c : cur->children) {
      if (!(c->style & WS_VISIBLE) || c->dead) continue;
      RECT r = screen_window_rect(c);
      if (pt.x >= r.left && pt.x < r.right && pt.y >= r.top && pt.y < r.bottom) {
        next = c;
        break;
      }
    }
    if (!next) return cur;
    // The point then belongs to the parent, not to a sibling beneath. A disabled top-level window
    // is still entered.
    if (skip_disabled && (next->style & WS_DISABLED) && !cur->is_desktop) return cur;
    RECT cr = screen_client_rect(next);
    // On the frame or title the search ends, because children are confined to the client area.
    if (!(pt.x >= cr.left && pt.x < cr.right && pt.y >= cr.top && pt.y < cr.bottom)) return next;
    cur = next;
  }
}
}  // namespace plat::user

HWND WindowFromPoint(POINT pt) {
  TreeLock g(tree_mutex());
  Window* w = window_at(pt, false);
  return w && !w->is_desktop ? w->h : desktop()->h;
}

// Takes client coordinates and looks at direct children only, hidden ones included. A point
// outside the client area gives null; one inside it that hits no child gives the parent.
HWND ChildWindowFromPoint(HWND parent, POINT pt) {
  TreeLock g(tree_mutex());
  Window* p = find(parent);
  if (!p) return nullptr;
  RECT cr = screen_client_rect(p);
  POINT s{pt.x + cr.left, pt.y + cr.top};
  if (s.x < cr.left || s.y < cr.top || s.x >= cr.right || s.y >= cr.bottom) return nullptr;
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
    // The search begins behind child_after. If that handle isn't a child of p, the search never
    // starts and nothing matches.
    bool started = child_after == nullptr;
    for (Window* c : p->children) {
      if (!started) {
        if (c->h == child_after) started = true;
        continue;
      }
      if (c->dead) continue;
      if (class_name) {
        if (IS_INTRESOURCE(class_name)) {
          if (c->cls->atom != static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(class_name))) continue;
        } else if (!ieq(c->cls->name, class_name)) {
          continue;
        }
      }
      if (title && c->text != title) continue;
      return c->h;
    }
  }
  // Asked after the lock is released, and just for a search from the beginning over top-level
  // windows.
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

// ---- Window data -------------------------------------------------------------------------------

LONG_PTR GetWindowLongPtr(HWND hwnd, int index) {
  auto w = get(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  TreeLock g(tree_mutex());
  switch (index) {
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->inst);
    case GWLP_HWNDPARENT:
      // Unlike GetParent, this gives the desktop's handle for a child placed directly on the
      // desktop.
      if (w->style & WS_CHILD) return w->parent ? reinterpret_cast<LONG_PTR>(w->parent->h) : 0;
      return w->owner ? reinterpret_cast<LONG_PTR>(w->owner->h) : 0;
    case GWL_STYLE: return static_cast<LONG_PTR>(w->style);
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(w->ex_style);
    case GWLP_USERDATA: return w->userdata;
    case GWLP_ID: return w->id;
    default:
      // Two limits apply: the offset must start within the requested bytes and the eight bytes
      // must fit the buffer. With 4 bytes requested the buffer has 16, so offsets 0 to 3 pass.
      // Offset 0 works even when none were requested.
      if (index >= 0 && index < std::max(w->extra_size, 1) &&
          static_cast<size_t>(index) + sizeof(LONG_PTR) <= w->extra.size()) {
        LONG_PTR v;
        std::memcpy(&v, w->extra.data() + index, sizeof v);
        return v;
      }
      SetLastError(1413);  // ERROR_INVALID_INDEX
      return 0;
  }
}

LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value) {
  auto w = get(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  LONG_PTR old = GetWindowLongPtr(hwnd, index);
  if (index == GWL_STYLE || index == GWL_EXSTYLE) {
    // The handler may alter styleNew, so the stored style is read back from the structure and not
    // from value. Both messages are sent without the lock.
    STYLESTRUCT ss{static_cast<DWORD>(old), static_cast<DWORD>(value)};
    call_proc(w, WM_STYLECHANGING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&ss));
    if (w->dead) return old;
    {
      TreeLock g(tree_mutex());
      if (index == GWL_STYLE) {
        // Visibility changes through ShowWindow; the bit itself is taken as given.
        w->style = ss.styleNew;
      } else {
        w->ex_style = ss.styleNew;
      }
      refresh_dcs();
    }
    call_proc(w, WM_STYLECHANGED, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&ss));
    return old;
  }
  TreeLock g(tree_mutex());
  switch (index) {
    case GWLP_WNDPROC: w->proc = reinterpret_cast<WNDPROC>(value); break;
    case GWLP_HINSTANCE: w->inst = reinterpret_cast<HINSTANCE>(value); break;
    case GWLP_HWNDPARENT: {
      // Sets the owner and leaves the parent as it is; children ignore it. Zero or an unknown
      // handle removes the owner.
      Window* o = find(reinterpret_cast<HWND>(value));
      if (!(w->style & WS_CHILD)) w->owner = o;
      break;
    }
    case GWLP_USERDATA: w->userdata = value; break;
    case GWLP_ID: w->id = value; break;
    default:
      if (index >= 0 && index < std::max(w->extra_size, 1) &&
          static_cast<size_t>(index) + sizeof(LONG_PTR) <= w->extra.size()) {
        std::memcpy(w->extra.data() + index, &value, sizeof value);
        break;
      }
      SetLastError(1413);
      return 0;
  }
  return old;
}

LONG GetWindowLong(HWND hwnd, int index) {
  return static_cast<LONG>(GetWindowLongPtr(hwnd, index));
}

LONG SetWindowLong(HWND hwnd, int index, LONG value) {
  // Styles keep their 32 bits unsigned; extra slots and user data hold the value given.
  LONG_PTR v = (index == GWL_STYLE || index == GWL_EXSTYLE)
                   ? static_cast<LONG_PTR>(static_cast<DWORD>(value))
                   : static_cast<LONG_PTR>(value);
  return static_cast<LONG>(SetWindowLongPtr(hwnd, index, v));
}

// The limit is the rounded buffer, so with no extra bytes requested offsets 0 to 6 are accepted.
// Zero may be the stored value or a refusal.
WORD GetWindowWord(HWND hwnd, int index) {
  auto w = get(hwnd);
  if (!w || index < 0 || static_cast<size_t>(index) + 2 > w->extra.size()) return 0;
  WORD v;
  std::memcpy(&v, w->extra.data() + index, 2);
  return v;
}

WORD SetWindowWord(HWND hwnd, int index, WORD value) {
  auto w = get(hwnd);
  if (!w || index < 0 || static_cast<size_t>(index) + 2 > w->extra.size()) return 0;
  WORD old;
  std::memcpy(&old, w->extra.data() + index, 2);
  std::memcpy(w->extra.data() + index, &value, 2);
  return old;
}

// Goes through the window procedure, so a control can store or reject the text in its own way.
// Null is sent as an empty string.
BOOL SetWindowText(HWND hwnd, LPCSTR text) {
  if (!get(hwnd)) return FALSE;
  return SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) ? TRUE
                                                                                      : FALSE;
}

int GetWindowText(HWND hwnd, LPSTR buf, int size) {
  if (is_proxy(hwnd)) return proxy_text(hwnd, false, buf, size);
  if (!buf || size <= 0) return 0;
  // Cleared before the lookup, so the caller has a terminated string even when the window is
  // unknown.
  buf[0] = 0;
  auto w = get(hwnd);
  if (!w) return 0;
  return static_cast<int>(SendMessage(hwnd, WM_GETTEXT, static_cast<WPARAM>(size),
                                      reinterpret_cast<LPARAM>(buf)));
}

int GetWindowTextLength(HWND hwnd) {
  if (!get(hwnd)) return 0;
  return static_cast<int>(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

// Replaces an earlier value under the same name. Only the handle is stored; RemoveProp gives it
// back, and freeing what it refers to stays with the program.
BOOL SetProp(HWND hwnd, LPCSTR name, HANDLE data) {
  auto w = get(hwnd);
  if (!w || !name) return FALSE;
  TreeLock g(tree_mutex());
  w->props[class_key(name)] = data;
  return TRUE;
}

HANDLE GetProp(HWND hwnd, LPCSTR name) {
  auto w = get(hwnd);
  if (!w || !name) return nullptr;
  TreeLock g(tree_mutex());
  auto it = w->props.find(class_key(name));
  return it == w->props.end() ? nullptr : it->second;
}

HANDLE RemoveProp(HWND hwnd, LPCSTR name) {
  auto w = get(hwnd);
  if (!w || !name) return nullptr;
  TreeLock g(tree_mutex());
  auto it = w->props.find(class_key(name));
  if (it == w->props.end()) return nullptr;
  HANDLE h = it->second;
  w->props.erase(it);
  return h;
}

BOOL FlashWindow(HWND hwnd, BOOL) { return IsWindow(hwnd); }

BOOL IsWindowUnicode(HWND) { return FALSE; }

namespace plat::user {

// A window standing for a foreign parent (the preview area another program hands
// over with "/p <handle>"): it has the given handle and covers `r` on the screen.
bool adopt_foreign_parent(HWND h, const RECT& r) {
  if (!h) return false;
  Tree& t = T();
  TreeLock g(t.m);
  // A repeated call for the same handle succeeds without making a second window, and r isn't
  // applied again.
  if (t.windows.count(reinterpret_cast<std::uintptr_t>(h))) return true;
  auto cls = find_class("SaversPreviewHost", nullptr, false);
  if (!cls) {
    WNDCLASSEX wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "SaversPreviewHost";
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<LONG_PTR>(COLOR_BACKGROUND + 1));
    register_class(wc);
    // register_class returns only an atom, so the shared pointer has to be looked up. The class
    // has a null instance but not CS_GLOBALCLASS, so it is dropped between programs and registered
    // again here when needed.
    cls = find_class("SaversPreviewHost", nullptr, false);
  }
  auto w = std::make_shared<Window>();
  w->h = h;
  w->cls = cls;
  w->proc = DefWindowProc;
  w->queue = my_queue();
  w->tid = w->queue->tid;
  w->parent = desktop();
  w->style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
  w->rect = r;
  // There is no frame, so the client area is the whole window and child coordinates start at the
  // corner of r.
  w->client = {0, 0, r.right - r.left, r.bottom - r.top};
  // Set directly because no creation messages are sent to this window.
  w->created = true;
  w->text = "Preview";
  w->extra.assign(8, 0);
  t.windows[reinterpret_cast<std::uintptr_t>(h)] = w;
  place(w.get(), HWND_BOTTOM);
  return true;
}

}  // namespace plat::user

namespace plat::user {
void clear_all_queues();
void drop_all_dcs();

// Drops every window without messages (what remains when a program's entry returned).
void drop_all_windows() {
  // The desktop keeps its handle but loses its children. Windows are marked first and erased after
  // the loop, since erasing inside it would upset the iteration.
  Tree& t = T();
  TreeLock g(t.m);
  for (auto& [k, w] : t.windows) {
    if (w->is_desktop) continue;
    w->dead = true;
    w->children.clear();
    if (w->saved_bits) {
      DeleteObject(w->saved_bits);
      w->saved_bits = nullptr;
    }
  }
  std::erase_if(t.windows, [](const auto& kv) { return !kv.second->is_desktop; });
  if (t.desk) t.desk->children.clear();
  drop_program_classes(t);
}

void end_of_program() {
  // Device contexts go while their windows still exist. The queues are cleared after the windows,
  // which hold raw pointers to them.
  drop_all_dcs();
  drop_all_windows();
  clear_all_queues();
  reset_input_state();
  unpublish_windows();
}
}  // namespace plat::user

namespace plat::user {
// Removes a thread's windows without WM_DESTROY or WM_NCDESTROY. The list of shared pointers keeps
// the objects alive after they leave the map, for the cleanup that follows outside the lock.
void drop_thread_windows(Queue* q) {
  std::vector<std::shared_ptr<Window>> gone;
  {
    Tree& t = T();
    TreeLock g(t.m);
    for (auto& [k, w] : t.windows)
      if (w->queue == q && !w->is_desktop) gone.push_back(w);
    for (auto& w : gone) {
      w->dead = true;
      unlink(w.get());
      w->children.clear();
      // Windows of other threads may have been owned by this one and would be left with a raw
      // pointer to it.
      for (auto& [k, o] : t.windows)
        if (o->owner == w.get()) o->owner = nullptr;
      t.windows.erase(reinterpret_cast<std::uintptr_t>(w->h));
    }
    // Children of other threads' windows that lived under the dropped ones.
    std::erase_if(t.windows, [](const auto& kv) {
      const Window* w = kv.second.get();
      if (w->is_desktop) return false;
      for (const Window* a = w->parent; a; a = a->parent)
        if (a->dead) return true;
      return !w->parent;
    });
  }
  for (auto& w : gone) {
    forget_dcs(w.get());
    if (w->saved_bits) {
      DeleteObject(w->saved_bits);
      w->saved_bits = nullptr;
    }
  }
  if (!gone.empty()) {
    // Runs after the removal, and the window list is published once for the whole group instead of
    // once per window.
    for (auto& w : gone) window_destroyed_focus(w.get());
    publish_windows();
  }
}
}  // namespace plat::user
