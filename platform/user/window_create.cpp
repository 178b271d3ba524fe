// Creating and destroying windows, and dropping what remains of a program or thread.
#include <algorithm>
#include <cstdio>
#include <exception>
#include <set>

#include "gdi/gdi_internal.h"
#include "user/frame.h"
#include "user/script.h"
#include "user/wm.h"
#include "win_gdi.h"

namespace plat::user {
namespace {

// What a new window is made from: its class and the parent (or owner) it was given.
struct CreateTarget {
  std::shared_ptr<WndClass> cls;
  std::shared_ptr<Window> parent;
};

// Finds the class (registering the system's control classes when a program asks for
// one before any dialog) and the parent. A child needs a live parent.
bool resolve_class_and_parent(LPCSTR class_name, HINSTANCE inst, HWND parent_h, DWORD style,
                              CreateTarget& out) {
  {
    TreeLock g(tree_mutex());
    out.cls = find_class(class_name, inst, false);
  }
  if (!out.cls) ensure_system_classes();
  TreeLock g(tree_mutex());
  out.cls = find_class(class_name, inst, false);
  if (!out.cls) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return false;
  }
  if (parent_h && parent_h != HWND_MESSAGE) {
    out.parent = get(parent_h);
    if (!out.parent || out.parent->dead) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return false;
    }
  } else if (style & WS_CHILD) {
    SetLastError(ERROR_TLW_WITH_WSCHILD);
    return false;
  }
  return true;
}

// Makes the window and puts it in the tree, hidden and on top of its siblings: a child
// under its parent, any other window at the desktop with the given window's top-level
// window as owner. Completes the request in `cs` as Windows does: the styles every
// top-level window gets, and CW_USEDEFAULT replaced by a position and size.
std::shared_ptr<Window> set_up_window(const CreateTarget& target, CREATESTRUCT& cs) {
  DWORD style = static_cast<DWORD>(cs.style), ex_style = cs.dwExStyle;
  int x = cs.x, y = cs.y, width = cs.cx, height = cs.cy;
  Window* parent = target.parent.get();
  const bool child = (style & WS_CHILD) && parent;
  Queue* q = my_queue();
  auto w = std::make_shared<Window>();
  TreeLock g(tree_mutex());
  Tree& t = tree();
  w->h = reinterpret_cast<HWND>(t.next_handle);
  t.next_handle += 16;
  w->cls = target.cls;
  w->proc = target.cls->proc;
  w->inst = cs.hInstance;
  w->queue = q;
  w->tid = q->tid;
  w->extra_size = target.cls->wnd_extra;
  w->extra.assign(static_cast<size_t>(round_extra(target.cls->wnd_extra)), 0);
  w->id = reinterpret_cast<LONG_PTR>(cs.hMenu);
  if (child) {
    w->parent = parent;
  } else {
    w->parent = desktop();
    Window* o = parent;
    // The owner is always a top-level window.
    while (o && !is_top_level(o) && !o->is_desktop) o = o->parent;
    if (o && o->is_desktop) o = nullptr;
    w->owner = o;
    if (o && (o->ex_style & WS_EX_TOPMOST)) ex_style |= WS_EX_TOPMOST;
    style |= WS_CLIPSIBLINGS;
    if (!(style & WS_POPUP)) style |= WS_CAPTION;
  }
  if ((style & WS_DLGFRAME) || (ex_style & WS_EX_DLGMODALFRAME) || (style & WS_THICKFRAME))
    ex_style |= WS_EX_WINDOWEDGE;
  w->style = style & ~WS_VISIBLE;
  w->ex_style = ex_style;
  // CW_USEDEFAULT for overlapped windows: a cascade position and a default size.
  auto si = plat::gdi::screen_info();
  if (!child && !(style & WS_POPUP)) {
    if (x == CW_USEDEFAULT) {
      x = 22;
      y = 22;
    }
    if (width == CW_USEDEFAULT) {
      width = si.width * 3 / 4;
      height = si.height * 3 / 4;
    }
  } else {
    if (x == CW_USEDEFAULT) x = y = 0;
    if (width == CW_USEDEFAULT) width = height = 0;
  }
  if (!child) keep_caption_on_screen(style, x, y, width, height);
  w->rect = {x, y, x + std::max(width, 0), y + std::max(height, 0)};
  if (style & WS_MINIMIZE) w->minimized = true;
  t.windows[reinterpret_cast<std::uintptr_t>(w->h)] = w;
  // A child goes below its siblings, so controls made one after another keep that order
  // in the z-order and so in the tab order; other windows come to the front.
  place(w.get(), child ? HWND_BOTTOM : HWND_TOP);
  cs.style = static_cast<LONG>(style);
  cs.dwExStyle = ex_style;
  cs.x = x;
  cs.y = y;
  cs.cx = width;
  cs.cy = height;
  return w;
}

// The creation messages, in Windows' order: WM_GETMINMAXINFO (windows with a frame
// to size), WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_PARENTNOTIFY, WM_SIZE, WM_MOVE,
// then the window shows if it was made visible. False when the window refused
// creation (it is destroyed then) or was destroyed by its own handlers.
bool send_creation_messages(const std::shared_ptr<Window>& w, CREATESTRUCT& cs) {
  const HWND h = w->h;
  const DWORD style = static_cast<DWORD>(cs.style);
  const bool child = (style & WS_CHILD) && cs.hwndParent;
  auto refused = [&] {
    if (IsWindow(h)) DestroyWindow(h);
    return false;
  };
  if (!child && ((style & WS_THICKFRAME) || !(style & WS_POPUP))) {
    MINMAXINFO mmi{};
    auto si = plat::gdi::screen_info();
    // Maximized, the thick frame lies just outside the screen.
    const int f = frame::kThickFrame;
    mmi.ptMaxSize = {si.width + 2 * f, si.height + 2 * f};
    mmi.ptMaxPosition = {-f, -f};
    mmi.ptMinTrackSize = {frame::kMinTrackWidth, frame::kMinTrackHeight};
    mmi.ptMaxTrackSize = {si.width + 12, si.height + 12};
    call_proc(w, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
  }
  if (!IsWindow(h)) return false;
  if (!call_proc(w, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) return refused();
  if (!IsWindow(h)) return false;
  compute_client(w);
  if (!IsWindow(h)) return false;
  if (call_proc(w, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) return refused();
  if (!IsWindow(h)) return false;
  w->created = true;
  if (child && !(cs.dwExStyle & WS_EX_NOPARENTNOTIFY)) {
    send(cs.hwndParent, WM_PARENTNOTIFY, MAKEWPARAM(WM_CREATE, static_cast<WORD>(w->id)),
         reinterpret_cast<LPARAM>(h));
    if (!IsWindow(h)) return false;
  }
  call_proc(w, WM_SIZE, SIZE_RESTORED,
            MAKELPARAM(w->client.right - w->client.left, w->client.bottom - w->client.top));
  if (!IsWindow(h)) return false;
  call_proc(w, WM_MOVE, 0, MAKELPARAM(w->rect.left + w->client.left, w->rect.top + w->client.top));
  if (!IsWindow(h)) return false;
  if (!child) publish_windows();
  if (style & WS_VISIBLE) {
    int cmd = SW_SHOW;
    if (style & WS_MINIMIZE) cmd = SW_SHOWMINIMIZED;
    if (style & WS_MAXIMIZE) cmd = SW_SHOWMAXIMIZED;
    ShowWindow(h, cmd);
  }
  return IsWindow(h) != FALSE;
}

}  // namespace
}  // namespace plat::user

using namespace plat::user;

HWND CreateWindowEx(DWORD ex_style, LPCSTR class_name, LPCSTR title, DWORD style, int x, int y,
                    int width, int height, HWND parent_h, HMENU menu, HINSTANCE inst,
                    LPVOID param) {
  CreateTarget target;
  if (!resolve_class_and_parent(class_name, inst, parent_h, style, target)) return nullptr;
  CREATESTRUCT cs{};
  cs.lpCreateParams = param;
  cs.hInstance = inst;
  cs.hMenu = menu;
  cs.hwndParent = target.parent ? target.parent->h : nullptr;
  cs.cx = width;
  cs.cy = height;
  cs.x = x;
  cs.y = y;
  cs.style = static_cast<LONG>(style);
  cs.lpszName = title;
  cs.lpszClass = class_name;
  cs.dwExStyle = ex_style;
  std::shared_ptr<Window> w = set_up_window(target, cs);
  return send_creation_messages(w, cs) ? w->h : nullptr;
}

HWND CreateWindow(LPCSTR class_name, LPCSTR title, DWORD style, int x, int y, int width,
                  int height, HWND parent, HMENU menu, HINSTANCE inst, LPVOID param) {
  return CreateWindowEx(0, class_name, title, style, x, y, width, height, parent, menu, inst,
                        param);
}

// ---- Destruction -----------------------------------------------------------------------------

namespace plat::user {
namespace {

void send_destroy(const std::shared_ptr<Window>& w) {
  if (w->destroying) return;
  w->destroying = true;
  call_proc(w, WM_DESTROY, 0, 0);
  std::vector<std::shared_ptr<Window>> kids;
  {
    TreeLock g(tree_mutex());
    for (Window* c : w->children) kids.push_back(get(c->h));
  }
  for (auto& c : kids)
    if (c && !c->dead) send_destroy(c);
}

void send_ncdestroy(const std::shared_ptr<Window>& w) {
  std::vector<std::shared_ptr<Window>> kids;
  {
    TreeLock g(tree_mutex());
    for (Window* c : w->children) kids.push_back(get(c->h));
  }
  for (auto& c : kids)
    if (c && !c->dead) send_ncdestroy(c);
  if (w->dead) return;
  call_proc(w, WM_NCDESTROY, 0, 0);
  // Unlink and drop.
  kill_window_timers(w->h);
  forget_dcs(w.get());
  {
    TreeLock g(tree_mutex());
    if (w->counted_paint && w->queue) {
      std::lock_guard ql(w->queue->m);
      w->counted_paint = false;
      --w->queue->paint_windows;
      w->queue->update_pending();
    }
    purge_window_messages(w.get());
    unlink(w.get());
    for (Window* c : w->children) c->parent = nullptr;
    w->children.clear();
    // Owned windows lose their owner.
    for (auto& [k, o] : tree().windows)
      if (o->owner == w.get()) o->owner = nullptr;
    w->dead = true;
    tree().windows.erase(reinterpret_cast<std::uintptr_t>(w->h));
  }
  if (w->saved_bits) {
    DeleteObject(w->saved_bits);
    w->saved_bits = nullptr;
  }
}

}  // namespace
}  // namespace plat::user

BOOL DestroyWindow(HWND hwnd) {
  auto w = get(hwnd);
  if (!w || w->is_desktop || w->destroying) {
    if (!w) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return w ? TRUE : FALSE;
  }
  // Owned windows go first.
  if (is_top_level(w.get())) {
    std::vector<HWND> owned;
    {
      TreeLock g(tree_mutex());
      for (auto& [k, o] : tree().windows)
        if (o->owner == w.get() && !o->destroying) owned.push_back(o->h);
    }
    for (HWND o : owned) DestroyWindow(o);
  }
  bool child = !is_top_level(w.get());
  if (child && w->parent && !(w->ex_style & WS_EX_NOPARENTNOTIFY) && w->parent->created &&
      !w->parent->destroying) {
    send(w->parent->h, WM_PARENTNOTIFY, MAKEWPARAM(WM_DESTROY, static_cast<WORD>(w->id)),
         reinterpret_cast<LPARAM>(hwnd));
    if (w->dead) return TRUE;
  }
  if (w->style & WS_VISIBLE) {
    set_pos(w, nullptr, 0, 0, 0, 0,
            SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER |
                (is_top_level(w.get()) ? 0u : SWP_NOACTIVATE));
    if (w->dead) return TRUE;
  }
  window_destroyed_focus(w.get());
  if (w->dead) return TRUE;
  send_destroy(w);
  send_ncdestroy(w);
  if (!child) publish_windows();
  return TRUE;
}

namespace plat::user {

// A window standing for a foreign parent (the preview area another program hands
// over with "/p <handle>"): it has the given handle and covers `r` on the screen.
bool adopt_foreign_parent(HWND h, const RECT& r) {
  if (!h) return false;
  Tree& t = tree();
  TreeLock g(t.m);
  if (t.windows.count(reinterpret_cast<std::uintptr_t>(h))) return true;
  auto cls = find_class("SaversPreviewHost", nullptr, false);
  if (!cls) {
    WNDCLASSEX wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "SaversPreviewHost";
    wc.hbrBackground = nullptr;  // the host's own window is never painted by us
    register_class(wc);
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
  w->client = {0, 0, r.right - r.left, r.bottom - r.top};
  w->created = true;
  w->text = "Preview";
  w->extra.assign(8, 0);
  t.windows[reinterpret_cast<std::uintptr_t>(h)] = w;
  place(w.get(), HWND_BOTTOM);
  return true;
}

// Drops every window without messages (what remains when a program's entry returned).
void drop_all_windows() {
  Tree& t = tree();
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

namespace {

// Destroys a window left at the end of a run as DestroyWindow does, its owned windows
// first, but without hiding it or moving the focus: the screen keeps its last picture.
void destroy_left_window(const std::shared_ptr<Window>& w) {
  std::vector<std::shared_ptr<Window>> owned;
  {
    TreeLock g(tree_mutex());
    for (auto& [k, o] : tree().windows)
      if (o->owner == w.get() && !o->destroying && !o->dead) owned.push_back(o);
  }
  for (auto& o : owned) destroy_left_window(o);
  if (w->dead || w->destroying) return;
  send_destroy(w);
  send_ncdestroy(w);
}

// The windows of this thread that a program left when its run ends (a script ended it,
// or its entry returned with windows open) get WM_DESTROY and WM_NCDESTROY, so what
// their procedures and the controls keep is freed. The script is over first, so none of
// its actions runs from a procedure's own message loop.
void destroy_left_windows() {
  Queue* q = queue_if_any();
  if (!q) return;
  script::clear();
  std::set<HWND> tried;
  for (;;) {
    std::shared_ptr<Window> next;
    {
      TreeLock g(tree_mutex());
      for (auto& [k, w] : tree().windows)
        if (!w->is_desktop && !w->dead && !w->destroying && w->queue == q &&
            is_top_level(w.get()) && !tried.count(w->h)) {
          next = w;
          break;
        }
    }
    if (!next) return;
    tried.insert(next->h);
    try {
      destroy_left_window(next);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "a window's procedure failed while the program ended: %s\n", e.what());
    }
  }
}

}  // namespace

void end_of_program() {
  destroy_left_windows();
  drop_all_dcs();
  drop_all_windows();
  clear_all_queues();
  reset_input_state();
  unpublish_windows();
}

void drop_thread_windows(Queue* q) {
  std::vector<std::shared_ptr<Window>> gone;
  {
    Tree& t = tree();
    TreeLock g(t.m);
    for (auto& [k, w] : t.windows)
      if (w->queue == q && !w->is_desktop) gone.push_back(w);
    for (auto& w : gone) {
      w->dead = true;
      unlink(w.get());
      w->children.clear();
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
    for (auto& w : gone) window_destroyed_focus(w.get());
    publish_windows();
  }
}
}  // namespace plat::user
