// Window data: the window longs and words, extra bytes, text, properties and the
// enabled state.
#include <algorithm>
#include <cstring>

#include "user/wm.h"

using namespace plat::user;

// ---- Window data -------------------------------------------------------------------------------

LONG_PTR GetWindowLongPtr(HWND hwnd, int index) {
  // get returns a shared pointer, so the window object stays alive through this call even if
  // another thread takes it out of the table.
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
      // This slot has two meanings: a WS_CHILD window reports its parent, and other windows report
      // their owner.
      if (w->style & WS_CHILD) return w->parent ? reinterpret_cast<LONG_PTR>(w->parent->h) : 0;
      return w->owner ? reinterpret_cast<LONG_PTR>(w->owner->h) : 0;
    case GWL_STYLE: return static_cast<LONG_PTR>(w->style);
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(w->ex_style);
    case GWLP_USERDATA: return w->userdata;
    case GWLP_ID: return w->id;
    default:
      // The slot must start inside the declared extra bytes and end inside the buffer. With an
      // 8-byte LONG_PTR and a 16-byte buffer, index 8 passes (8 + 8 = 16) and index 9 fails (17).
      if (index >= 0 && index < std::max(w->extra_size, 1) &&
          static_cast<size_t>(index) + sizeof(LONG_PTR) <= w->extra.size()) {
        LONG_PTR v;
        // The index need not be a multiple of the slot size, so the value is copied bytewise
        // rather than read through a cast pointer.
        std::memcpy(&v, w->extra.data() + index, sizeof v);
        return v;
      }
      SetLastError(ERROR_INVALID_INDEX);
      return 0;
  }
}

LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value) {
  auto w = get(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  // The old value is read before anything changes, as it is the return value. For an index that
  // names no slot, this read has already set the last error.
  LONG_PTR old = GetWindowLongPtr(hwnd, index);
  if (index == GWL_STYLE || index == GWL_EXSTYLE) {
    STYLESTRUCT ss{static_cast<DWORD>(old), static_cast<DWORD>(value)};
    // The window procedure gets a pointer to ss and may rewrite styleNew, so the code below stores
    // ss.styleNew and not the caller's value.
    call_proc(w, WM_STYLECHANGING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&ss));
    // The handler may have destroyed the window, in which case nothing more is stored or sent.
    if (w->dead) return old;
    {
      TreeLock g(tree_mutex());
      if (index == GWL_STYLE) {
        // Visibility changes through ShowWindow; the bit itself is taken as given.
        w->style = ss.styleNew;
      } else {
        w->ex_style = ss.styleNew;
      }
      // The clipping of device contexts depends on the style bits, so they are refreshed under the
      // same lock as the store.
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
      // find gives a raw pointer and does no locking, so it relies on the lock taken above. A
      // handle that isn't in the table gives null, which clears the owner.
      Window* o = find(reinterpret_cast<HWND>(value));
      if (!(w->style & WS_CHILD)) w->owner = o;
      break;
    }
    case GWLP_USERDATA: w->userdata = value; break;
    case GWLP_ID: w->id = value; break;
    default:
      // These are the same bounds as in GetWindowLongPtr, so an offset that can be written can
      // also be read back.
      if (index >= 0 && index < std::max(w->extra_size, 1) &&
          static_cast<size_t>(index) + sizeof(LONG_PTR) <= w->extra.size()) {
        std::memcpy(w->extra.data() + index, &value, sizeof value);
        break;
      }
      SetLastError(ERROR_INVALID_INDEX);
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

WORD GetWindowWord(HWND hwnd, int index) {
  auto w = get(hwnd);
  // The sign test has to come before the cast: -1 as size_t plus 2 wraps round to 1 and would pass
  // the size test. In a 4-byte buffer, index 2 is the last that fits.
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

BOOL SetWindowText(HWND hwnd, LPCSTR text) {
  if (!get(hwnd)) return FALSE;
  // The text is handed to the window procedure, which decides what to do with it. A null text is
  // sent as an empty string, so handlers need not test for null.
  return SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) ? TRUE
                                                                                      : FALSE;
}

int GetWindowText(HWND hwnd, LPSTR buf, int size) {
  // Proxy handles branch off before the buffer checks, so proxy_text receives buf and size just as
  // the caller gave them.
  if (is_proxy(hwnd)) return proxy_text(hwnd, false, buf, size);
  if (!buf || size <= 0) return 0;
  // The buffer is terminated first, so a failed look-up or an unhandled message leaves an empty
  // string.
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

BOOL SetProp(HWND hwnd, LPCSTR name, HANDLE data) {
  auto w = get(hwnd);
  if (!w || !name) return FALSE;
  TreeLock g(tree_mutex());
  // Setting a name again replaces its handle. The three property functions must build the key
  // through class_key alike, or a stored entry would not be found.
  w->props[class_key(name)] = data;
  return TRUE;
}

HANDLE GetProp(HWND hwnd, LPCSTR name) {
  auto w = get(hwnd);
  if (!w || !name) return nullptr;
  TreeLock g(tree_mutex());
  auto it = w->props.find(class_key(name));
  // A null result can mean a missing name or a stored null handle.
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

BOOL IsWindowEnabled(HWND hwnd) {
  auto w = get(hwnd);
  // Just the window's own bit is tested; a disabled parent makes no difference here.
  return w && !(w->style & WS_DISABLED);
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
  auto w = get(hwnd);
  if (!w) return FALSE;
  // Noted before any change, because the return value is the previous state and not success.
  bool was_disabled = (w->style & WS_DISABLED) != 0;
  if (enable && was_disabled) {
    w->style &= ~WS_DISABLED;
    call_proc(w, WM_ENABLE, TRUE, 0);
  } else if (!enable && !was_disabled) {
    // WM_CANCELMODE goes out while the window still counts as enabled. The bit is set next, so the
    // focus, capture and WM_ENABLE steps that follow see a disabled window.
    call_proc(w, WM_CANCELMODE, 0, 0);
    w->style |= WS_DISABLED;
    // Focus is dropped when a descendant holds it too, since a disabled window's children should
    // not go on receiving keys.
    if (GetFocus() == hwnd || IsChild(hwnd, GetFocus())) SetFocus(nullptr);
    if (GetCapture() == hwnd) ReleaseCapture();
    call_proc(w, WM_ENABLE, FALSE, 0);
  }
  return was_disabled ? TRUE : FALSE;
}
