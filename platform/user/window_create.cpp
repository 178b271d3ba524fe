// Creating and destroying windows, and dropping what remains of a program or thread.
#include <algorithm>

#include "gdi/gdi_internal.h"
#include "user/wm.h"
#include "win_gdi.h"

using namespace plat::user;

HWND CreateWindowEx(DWORD ex_style, LPCSTR class_name, LPCSTR title, DWORD style, int x, int y,
                    int width, int height, HWND parent_h, HMENU menu, HINSTANCE inst,
                    LPVOID param) {
  std::shared_ptr<WndClass> cls;
  std::shared_ptr<Window> parent;
  {
    TreeLock g(tree_mutex());
    cls = find_class(class_name, inst, false);
  }
  if (!cls) ensure_system_classes();  // a control class asked for before any dialog
  {
    TreeLock g(tree_mutex());
    cls = find_class(class_name, inst, false);
    if (!cls) {
      SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
      return nullptr;
    }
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
  bool child = (style & WS_CHILD) && parent;
  auto w = std::make_shared<Window>();
  {
    TreeLock g(tree_mutex());
    Tree& t = tree();
    Window* d = desktop();
    w->h = reinterpret_cast<HWND>(t.next_handle);
    t.next_handle += 16;
    w->cls = cls;
    w->proc = cls->proc;
    w->inst = inst;
    w->queue = q;
    w->tid = q->tid;
    w->extra_size = cls->wnd_extra;
    w->extra.assign(static_cast<size_t>(round_extra(cls->wnd_extra)), 0);
    if (child) {
      w->parent = parent.get();
      w->id = reinterpret_cast<LONG_PTR>(menu);
    } else {
      w->parent = d;
      Window* o = parent.get();
      // The owner is always a top-level window.
      while (o && !is_top_level(o) && !o->is_desktop) o = o->parent;
      if (o && o->is_desktop) o = nullptr;
      w->owner = o;
      w->id = reinterpret_cast<LONG_PTR>(menu);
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
    w->rect = {x, y, x + std::max(width, 0), y + std::max(height, 0)};
    if (style & WS_MINIMIZE) w->minimized = true;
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
  cs.hwndParent = parent ? parent->h : nullptr;
  cs.cx = width;
  cs.cy = height;
  cs.x = x;
  cs.y = y;
  cs.style = static_cast<LONG>(style);
  cs.lpszName = title;
  cs.lpszClass = class_name;
  cs.dwExStyle = ex_style;

  auto fail = [&] {
    if (IsWindow(h)) DestroyWindow(h);
    return static_cast<HWND>(nullptr);
  };

  if (!child && ((style & WS_THICKFRAME) || !(style & WS_POPUP))) {
    MINMAXINFO mmi{};
    auto si = plat::gdi::screen_info();
    mmi.ptMaxSize = {si.width + 8, si.height + 8};
    mmi.ptMaxPosition = {-4, -4};
    mmi.ptMinTrackSize = {112, 27};
    mmi.ptMaxTrackSize = {si.width + 12, si.height + 12};
    call_proc(w, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
  }
  if (!IsWindow(h)) return nullptr;
  if (!call_proc(w, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) return fail();
  if (!IsWindow(h)) return nullptr;
  compute_client(w);
  if (!IsWindow(h)) return nullptr;
  if (call_proc(w, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) return fail();
  if (!IsWindow(h)) return nullptr;
  w->created = true;
  if (child && parent && !(ex_style & WS_EX_NOPARENTNOTIFY)) {
    send(parent->h, WM_PARENTNOTIFY, MAKEWPARAM(WM_CREATE, static_cast<WORD>(w->id)),
         reinterpret_cast<LPARAM>(h));
    if (!IsWindow(h)) return nullptr;
  }
  call_proc(w, WM_SIZE, SIZE_RESTORED,
            MAKELPARAM(w->client.right - w->client.left, w->client.bottom - w->client.top));
  if (!IsWindow(h)) return nullptr;
  call_proc(w, WM_MOVE, 0, MAKELPARAM(w->rect.left + w->client.left, w->rect.top + w->client.top));
  if (!IsWindow(h)) return nullptr;
  if (!child) publish_windows();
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
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<LONG_PTR>(COLOR_BACKGROUND + 1));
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

void end_of_program() {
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
