// Window classes: registration, look-up by name or atom, class data.
#include <algorithm>
#include <cstring>

#include "kernel/strings.h"
#include "user/dialogs/dialogs.h"
#include "user/wm.h"

namespace plat::user {

// Classes of the program go with it; the system's control classes stay.
void drop_program_classes(Tree& t) {
  // Both conditions are needed to stay. register_class treats a class with a null instance as
  // global even without CS_GLOBALCLASS, but such a class is still dropped here.
  std::erase_if(t.classes, [](const std::shared_ptr<WndClass>& c) {
    return !((c->style & CS_GLOBALCLASS) && c->inst == nullptr);
  });
}

// Gives integer names a text form, so 32770 becomes "#32770" and can be compared like any other
// name. Null is tested first because IS_INTRESOURCE is true for it as well.
std::string class_key(LPCSTR name) {
  if (!name) return {};
  if (IS_INTRESOURCE(name)) return "#" + std::to_string(reinterpret_cast<ULONG_PTR>(name));
  return name;
}

// Walks the class list without locking, so callers hold the tree lock. An atom is matched
// regardless of instance. A text name is tried as the instance's own class first, then as a global
// one, then as anyone's; exact_instance stops after the first step. This order lets a program's
// own "Button" hide the system's.
std::shared_ptr<WndClass> find_class(LPCSTR name, HINSTANCE inst, bool exact_instance) {
  if (!name) return nullptr;
  Tree& t = tree();
  if (IS_INTRESOURCE(name)) {
    ATOM a = static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(name));
    for (auto& c : t.classes)
      if (c->atom == a) return c;
    return nullptr;
  }
  for (auto& c : t.classes)
    if (!c->global && c->inst == inst && plat::str::iequal(c->name, name)) return c;
  if (exact_instance) return nullptr;
  for (auto& c : t.classes)
    if (c->global && plat::str::iequal(c->name, name)) return c;
  // Another instance's class (one process, one module).
  for (auto& c : t.classes)
    if (plat::str::iequal(c->name, name)) return c;
  return nullptr;
}

// The system's control classes ("BUTTON", "#32770" ...) exist before anyone asks for
// them. Called without the tree lock; the registration itself looks classes up.
void ensure_system_classes() {
  // A nested call on the same thread returns at once instead of starting the registration again.
  // The flag is per thread, so it doesn't hold back other threads.
  thread_local bool busy = false;
  if (busy) return;
  busy = true;
  plat::dlg::register_classes();
  busy = false;
}

// Rounds up to a multiple of 8 and adds 8 spare bytes: 0 gives 8, 5 gives 16 and 8 gives 16.
// Negative sizes count as 0. Window extra bytes are sized by the same rule.
int round_extra(int cb) { return ((std::max(cb, 0) + 7) / 8) * 8 + 8; }

ATOM register_class(const WNDCLASSEX& wc) {
  // The integer test must come before the dereference, because an atom passed as a name is not a
  // readable address.
  if (!wc.lpszClassName || (!IS_INTRESOURCE(wc.lpszClassName) && !*wc.lpszClassName)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  Tree& t = tree();
  // find_class and the class-data functions are also called with this lock already held, so it has
  // to be re-entrant.
  TreeLock g(t.m);
  std::string name = class_key(wc.lpszClassName);
  bool global = (wc.style & CS_GLOBALCLASS) || wc.hInstance == nullptr;
  for (auto& c : t.classes) {
    // Names compare without case. Two instances may each own a private "Listen", but one instance
    // can't register it twice, and two global classes can't share a name.
    if (plat::str::iequal(c->name, name) && (c->inst == wc.hInstance || (global && c->global))) {
      SetLastError(ERROR_CLASS_ALREADY_EXISTS);
      return 0;
    }
  }
  auto c = std::make_shared<WndClass>();
  c->name = name;
  c->atom = t.next_atom++;
  c->style = wc.style;
  // A window copies this procedure when it is created, so the fallback ensures that it has one to
  // call.
  c->proc = wc.lpfnWndProc ? wc.lpfnWndProc : DefWindowProc;
  c->cls_extra = std::max(wc.cbClsExtra, 0);
  c->wnd_extra = std::max(wc.cbWndExtra, 0);
  c->inst = wc.hInstance;
  c->icon = wc.hIcon;
  c->icon_sm = wc.hIconSm;
  c->cursor = wc.hCursor;
  c->background = wc.hbrBackground;
  // A text name is copied, so the caller's buffer may go away after registration; an integer id is
  // kept as the pointer value it came in.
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

namespace {
// The two name pointers lead into the class object itself, not into copies, so they are valid only
// as long as the class exists.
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
  // The older structure has no small icon, so hIconSm stays null from the zeroed structure.
  return register_class(ex);
}

ATOM RegisterClassEx(const WNDCLASSEX* wc) {
  if (!wc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return register_class(*wc);
}

BOOL UnregisterClass(LPCSTR class_name, HINSTANCE inst) {
  Tree& t = tree();
  TreeLock g(t.m);
  auto c = find_class(class_name, inst, false);
  if (!c) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  // Dead windows don't count, but a single live one keeps the class registered. The lock is held
  // from the look-up to the erase, so no window can enter the tree in between.
  for (auto& [k, w] : t.windows)
    if (w->cls == c && !w->dead) {
      SetLastError(ERROR_CLASS_HAS_WINDOWS);
      return FALSE;
    }
  t.classes.erase(std::remove(t.classes.begin(), t.classes.end(), c), t.classes.end());
  return TRUE;
}

BOOL GetClassInfoEx(HINSTANCE inst, LPCSTR class_name, WNDCLASSEX* out) {
  if (!out) return FALSE;
  Tree& t = tree();
  TreeLock g(t.m);
  auto c = find_class(class_name, inst, false);
  if (!c) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  fill_info(*c, out);
  // The atom doubles as the success value.
  return c->atom;
}

BOOL GetClassInfo(HINSTANCE inst, LPCSTR class_name, WNDCLASS* out) {
  if (!out) return FALSE;
  WNDCLASSEX ex{};
  // The name pointers copied below outlive this local structure, because they point into the
  // class. A failed look-up has already set the last error.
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
  // The desktop is answered before its class is touched, so it needs none for this call.
  std::string n = w->is_desktop ? "#32769" : w->cls->name;
  // One byte is reserved for the terminator: "BUTTON" with size 4 copies "BUT" and returns 3.
  int k = std::min<int>(static_cast<int>(n.size()), size - 1);
  std::memcpy(buf, n.data(), static_cast<size_t>(k));
  buf[k] = 0;
  return k;
}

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
      // The whole value must fit in the buffer. With 4 extra bytes requested the buffer holds 16,
      // so on a 64-bit build index 8 is accepted and 9 is refused. The copy uses memcpy because
      // the index need not be aligned.
      if (index >= 0 && static_cast<size_t>(index) + sizeof(LONG_PTR) <= c.extra.size()) {
        ULONG_PTR v;
        std::memcpy(&v, c.extra.data() + index, sizeof v);
        return v;
      }
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
  }
}

// Changes the class shared by its windows. A new procedure reaches only windows created later,
// since existing ones hold their own copy.
ULONG_PTR SetClassLongPtr(HWND hwnd, int index, LONG_PTR value) {
  auto w = get(hwnd);
  if (!w || !w->cls) return 0;
  TreeLock g(tree_mutex());
  WndClass& c = *w->cls;
  // The old value is read under the same lock as the write, so no other thread's change can slip
  // in between.
  ULONG_PTR old = GetClassLongPtr(hwnd, index);
  switch (index) {
    case GCLP_HBRBACKGROUND: c.background = reinterpret_cast<HBRUSH>(value); break;
    case GCLP_HCURSOR: c.cursor = reinterpret_cast<HCURSOR>(value); break;
    case GCLP_HICON: c.icon = reinterpret_cast<HICON>(value); break;
    case GCLP_HICONSM: c.icon_sm = reinterpret_cast<HICON>(value); break;
    case GCLP_WNDPROC: c.proc = reinterpret_cast<WNDPROC>(value); break;
    case GCL_STYLE: c.style = static_cast<UINT>(value); break;
    // The atom, module and extra sizes can be read but not set: their negative indexes end here
    // and fail the range test.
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

DWORD GetClassLong(HWND hwnd, int index) { return static_cast<DWORD>(GetClassLongPtr(hwnd, index)); }
DWORD SetClassLong(HWND hwnd, int index, LONG value) {
  return static_cast<DWORD>(SetClassLongPtr(hwnd, index, value));
}
