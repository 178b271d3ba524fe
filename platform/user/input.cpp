// Activation, focus and capture; keyboard and mouse input as Windows delivers it
// (virtual keys, lParam bits, WM_SYSKEYDOWN, hit testing, double clicks); TranslateMessage;
// cursors.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <vector>

#include "gdi/gdi_internal.h"
#include "kernel/clock.h"
#include "kernel/eventlog.h"
#include "kernel/state.h"
#include "user/dialogs/resources.h"
#include "user/host.h"
#include "user/wm.h"

namespace plat::user {
namespace {

// The input functions share this one state and reach it through S(). A stored handle may belong to
// a window that is gone, which is why GetFocus, GetActiveWindow and GetCapture test with IsWindow
// before they return one.
struct InputState {
  HWND active = nullptr;
  HWND focus = nullptr;
  HWND capture = nullptr;
  HWND active_when_away = nullptr;  // active when the program lost the display's focus
  POINT cursor{0, 0};
  bool cursor_init = false;
  // Bit 0x80 is set while a key is down, and bit 1 flips at each fresh press, which gives lock
  // keys their on and off. This follows the events as they arrive, ahead of the queue's own key
  // table.
  BYTE async[256] = {};
  // Set by a fresh press and cleared when GetAsyncKeyState reports it, so a short tap between two
  // polls still shows up.
  bool pressed_since[256] = {};
  // Set when another key goes down while Alt is held. The release of Alt then goes to the focus
  // window as WM_KEYUP instead of WM_SYSKEYUP.
  bool alt_used = false;
  // Double clicks.
  HWND last_down_hwnd = nullptr;
  UINT last_down_msg = 0;
  std::uint64_t last_down_time = 0;
  POINT last_down_pt{0, 0};
  bool last_was_dbl = false;
  // Cursor.
  HCURSOR cursor_shape = nullptr;
  bool shape_set = false;     // the arrow shows until a program sets a cursor
  int show_count = 0;
  // The visibility last passed to the back end, so that update_host_cursor calls it only when the
  // answer changes.
  bool shown_on_host = true;
  UINT dbl_time = 500;
  bool swapped = false;
  // Hot keys: a key with these modifiers (MOD_ALT ...) goes to its window as WM_HOTKEY.
  struct HotKey {
    HWND hwnd;
    int id;
    UINT mods;
    UINT vk;
  };
  std::vector<HotKey> hotkeys;
};

// Made on first use and not freed. A reset assigns a fresh value into the same object, so
// references taken from S() stay valid across it.
InputState& S() {
  static InputState* s = [] {
    auto* x = new InputState;
    plat::on_reset([x] {
      *x = InputState{};
    });
    return x;
  }();
  return *s;
}

void init_cursor() {
  InputState& s = S();
  // The start position is worked out once, when something first needs the cursor. It is the middle
  // of the screen, 320,240 on one of 640 by 480, unless a real pointer position can be had.
  if (s.cursor_init) return;
  auto si = gdi::screen_info();
  s.cursor = {si.width / 2, si.height / 2};
  // Before the back end opens, the real pointer where there is one.
  int x = 0, y = 0;
  if (pointer_before_backend(&x, &y)) s.cursor = {x, y};
  s.cursor_init = true;
}

WPARAM mk_flags() {
  InputState& s = S();
  WPARAM f = 0;
  if (s.async[VK_LBUTTON] & 0x80) f |= MK_LBUTTON;
  if (s.async[VK_RBUTTON] & 0x80) f |= MK_RBUTTON;
  if (s.async[VK_MBUTTON] & 0x80) f |= MK_MBUTTON;
  if (s.async[VK_SHIFT] & 0x80) f |= MK_SHIFT;
  if (s.async[VK_CONTROL] & 0x80) f |= MK_CONTROL;
  return f;
}

void update_host_cursor() {
  bool vis = cursor_visible_now();
  InputState& s = S();
  if (vis != s.shown_on_host) {
    s.shown_on_host = vis;
    host().show_cursor(vis);
  }
}

// The window that gets a mouse message at a screen point, with its hit-test code.
HWND mouse_target(POINT pt, LRESULT* hit) {
  InputState& s = S();
  // The capture window takes the message wherever the pointer is. Reporting HTCLIENT makes
  // mouse_message post client coordinates, which turn negative to the left of or above the window.
  if (s.capture && IsWindow(s.capture)) {
    *hit = HTCLIENT;
    return s.capture;
  }
  // Each coordinate goes through SHORT so that a negative one keeps its sign in 16 bits: -5 is
  // packed as 0xFFFB.
  LPARAM lp = MAKELPARAM(static_cast<WORD>(static_cast<SHORT>(pt.x)),
                         static_cast<WORD>(static_cast<SHORT>(pt.y)));
  // Handles are collected under the tree lock and the lock is let go before any hit test is sent,
  // because a window procedure may create, move or destroy windows while it answers.
  auto candidates = [&](Window* parent) {
    std::vector<HWND> out;
    TreeLock g(tree_mutex());
    for (Window* c : parent->children) {
      if (!(c->style & WS_VISIBLE) || c->dead) continue;
      RECT r = screen_window_rect(c);
      // The right and bottom edges are outside: a window from 10 to 90 takes x 10 up to 89.
      if (pt.x >= r.left && pt.x < r.right && pt.y >= r.top && pt.y < r.bottom) out.push_back(c->h);
    }
    return out;
  };
  HWND found = nullptr;
  *hit = HTNOWHERE;
  for (HWND top : candidates(desktop())) {
    LRESULT h = send(top, WM_NCHITTEST, 0, lp);
    if (h == HTTRANSPARENT) continue;
    found = top;
    *hit = h;
    break;
  }
  if (!found) return nullptr;
  // Deeper: the deepest visible, enabled child whose hit test is not transparent.
  for (;;) {
    // Children are searched only below a client hit; a point on a caption or border belongs to the
    // window itself.
    if (*hit != HTCLIENT) break;
    auto w = get(found);
    if (!w) break;
    HWND next = nullptr;
    LRESULT nh = HTNOWHERE;
    for (HWND c : candidates(w.get())) {
      auto cw = get(c);
      if (!cw) continue;
      // A disabled child ends the search at this level, so the parent found so far gets the
      // message and not a sibling further down the list.
      if (cw->style & WS_DISABLED) {
        next = nullptr;
        nh = HTNOWHERE;
        break;
      }
      LRESULT h = send(c, WM_NCHITTEST, 0, lp);
      if (h == HTTRANSPARENT) continue;
      next = c;
      nh = h;
      break;
    }
    if (!next) break;
    found = next;
    *hit = nh;
  }
  return found;
}

void post_input(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto w = get(h);
  if (!w || w->dead || !w->queue) return;
  InputState& s = S();
  // The message is stamped with the current clock time and cursor position, so a program that
  // reads it late still sees where the pointer was when it was posted.
  MSG m{h, msg, wp, lp, static_cast<DWORD>(clock::peek_ms()), s.cursor};
  post_to(w->queue, m, true);
}

void mouse_message(UINT client_msg) {
  InputState& s = S();
  POINT pt = s.cursor;
  LRESULT hit = HTNOWHERE;
  HWND target = mouse_target(pt, &hit);
  if (!target) return;
  auto w = get(target);
  if (!w) return;
  // A disabled window (an owner behind a modal dialog) gets nothing.
  if (w->style & WS_DISABLED) {
    // HTERROR in WM_SETCURSOR tells the window that the mouse was used on it while disabled;
    // client_msg lets it tell a press from a move.
    send(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target),
         MAKELPARAM(static_cast<WORD>(HTERROR), client_msg));
    return;
  }
  bool down = client_msg == WM_LBUTTONDOWN || client_msg == WM_RBUTTONDOWN ||
              client_msg == WM_MBUTTONDOWN;
  UINT msg = client_msg;
  if (down) {
    Window* top = nullptr;
    {
      TreeLock g(tree_mutex());
      top = top_level_of(w.get());
    }
    // A press in a top-level window other than the active one first asks the target whether to
    // activate. During a capture this is left out, so the capturing window keeps its press without
    // a change of activation.
    if (top && top->h != s.active && s.capture == nullptr) {
      LRESULT r = send(target, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top->h),
                       MAKELPARAM(static_cast<WORD>(hit), client_msg));
      // An answer of 0 counts as MA_ACTIVATE. The window is raised with SWP_NOACTIVATE so that the
      // activation itself comes from activate, with WA_CLICKACTIVE as the reason.
      if (r == MA_ACTIVATE || r == MA_ACTIVATEANDEAT || r == 0) {
        SetWindowPos(top->h, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        activate(top, WA_CLICKACTIVE);
      }
      // An eaten press leaves before the double-click record is written, so it cannot become the
      // first half of a double click.
      if (r == MA_ACTIVATEANDEAT || r == MA_NOACTIVATEANDEAT) return;
      // The activation messages ran program code, which may have destroyed the target.
      if (!IsWindow(target)) return;
    }
    // Double clicks: same button and window, soon enough and close enough.
    std::uint64_t now = clock::peek_ms();
    // With the default of 500 ms, presses at 1000 and 1500 pair up, but 1000 and 1501 do not. The
    // last_was_dbl test keeps a third quick press from pairing with the second: presses at 0, 200
    // and 400 give down, double click, down.
    bool dbl = !s.last_was_dbl && s.last_down_hwnd == target && s.last_down_msg == client_msg &&
               now - s.last_down_time <= s.dbl_time && std::abs(pt.x - s.last_down_pt.x) <= 2 &&
               std::abs(pt.y - s.last_down_pt.y) <= 2;
    if (dbl && (w->cls->style & CS_DBLCLKS)) {
      msg = client_msg + 2;  // WM_xBUTTONDBLCLK
      s.last_was_dbl = true;
    } else {
      s.last_was_dbl = false;
    }
    s.last_down_hwnd = target;
    s.last_down_msg = client_msg;
    s.last_down_time = now;
    s.last_down_pt = pt;
  }
  // WM_SETCURSOR is sent and handled at once, before the mouse message is queued, so the cursor
  // shape is already right when the program reads that message. Its handler may destroy the
  // target, hence the test after it.
  send(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target),
       MAKELPARAM(static_cast<WORD>(hit), msg));
  if (!IsWindow(target)) return;
  if (hit == HTCLIENT) {
    POINT c = pt;
    ScreenToClient(target, &c);
    post_input(target, msg, mk_flags(),
               MAKELPARAM(static_cast<WORD>(static_cast<SHORT>(c.x)),
                          static_cast<WORD>(static_cast<SHORT>(c.y))));
  } else {
    // Non-client messages carry the hit-test code and screen coordinates.
    post_input(target, msg - WM_MOUSEMOVE + WM_NCMOUSEMOVE, static_cast<WPARAM>(hit),
               MAKELPARAM(static_cast<WORD>(static_cast<SHORT>(pt.x)),
                          static_cast<WORD>(static_cast<SHORT>(pt.y))));
  }
}

void set_key(int vk, bool down) {
  InputState& s = S();
  if (vk <= 0 || vk > 255) return;
  bool was = s.async[vk] & 0x80;
  if (down) {
    s.async[vk] |= 0x80;
    // Auto-repeat sends further downs without an up; they must not flip the toggle bit or count as
    // new presses.
    if (!was) {
      s.async[vk] ^= 1;
      s.pressed_since[vk] = true;
    }
  } else {
    s.async[vk] &= ~0x80;
  }
  // Generic and sided modifier keys follow each other.
  auto pair = [&](int generic, int l, int r) {
    if (vk == generic) {
      // A generic modifier is recorded as its left key. The low bit is kept, so the toggle state
      // is not lost.
      s.async[l] = static_cast<BYTE>((s.async[l] & 1) | (down ? 0x80 : 0));
    } else if (vk == l || vk == r) {
      bool any = (s.async[l] | s.async[r]) & 0x80;
      s.async[generic] = static_cast<BYTE>((s.async[generic] & 1) | (any ? 0x80 : 0));
    }
  };
  pair(VK_SHIFT, VK_LSHIFT, VK_RSHIFT);
  pair(VK_CONTROL, VK_LCONTROL, VK_RCONTROL);
  pair(VK_MENU, VK_LMENU, VK_RMENU);
}

int generic_vk(int vk) {
  switch (vk) {
    case VK_LSHIFT: case VK_RSHIFT: return VK_SHIFT;
    case VK_LCONTROL: case VK_RCONTROL: return VK_CONTROL;
    case VK_LMENU: case VK_RMENU: return VK_MENU;
  }
  return vk;
}

void key_event(int vk, bool down, int scan, bool ext) {
  InputState& s = S();
  // Left and right modifiers become the generic key first, so the tests below and the posted
  // wParam deal with VK_SHIFT, VK_CONTROL and VK_MENU alone.
  vk = generic_vk(vk);
  if (vk <= 0 || vk > 255) return;
  // Must be read before set_key changes the table; it supplies the previous-state bit of lParam
  // and tells a fresh Alt press from a repeat.
  bool was_down = s.async[vk] & 0x80;
  if (scan == 0) scan = scan_code(vk, &ext);
  if (down && vk != VK_MENU && (s.async[VK_MENU] & 0x80)) s.alt_used = true;
  if (down && vk == VK_MENU && !was_down) s.alt_used = false;
  set_key(vk, down);
  bool alt = s.async[VK_MENU] & 0x80;
  bool ctrl = s.async[VK_CONTROL] & 0x80;
  HWND target = s.focus && IsWindow(s.focus) ? s.focus : nullptr;
  bool sys = false;
  if (down) {
    sys = (alt && !ctrl) || vk == VK_F10 || vk == VK_MENU;
  } else {
    // On its own release Alt already reads as up, so alt_used decides: Alt tapped alone is a
    // system key, while Alt released after Alt+F is not.
    sys = (alt && !ctrl) || vk == VK_F10 || (vk == VK_MENU && !s.alt_used);
  }
  if (!target) {
    // Without a focus window the active window gets the keys as system keys.
    target = s.active && IsWindow(s.active) ? s.active : nullptr;
    sys = true;
  }
  if (down) {
    // The modifiers must match exactly, so a hot key for Ctrl+F5 does not fire on Ctrl+Shift+F5.
    // Its lParam holds the modifiers low and the key high: 0x00740002 for Ctrl+F5. The press is
    // then used up and no key message follows for it.
    const UINT mods = (alt ? MOD_ALT : 0) | (ctrl ? MOD_CONTROL : 0) |
                      ((s.async[VK_SHIFT] & 0x80) ? MOD_SHIFT : 0) |
                      (((s.async[VK_LWIN] | s.async[VK_RWIN]) & 0x80) ? MOD_WIN : 0);
    for (const auto& hk : s.hotkeys)
      if (hk.vk == static_cast<UINT>(vk) && hk.mods == mods && IsWindow(hk.hwnd)) {
        PostMessage(hk.hwnd, WM_HOTKEY, static_cast<WPARAM>(hk.id),
                    static_cast<LPARAM>(mods | (static_cast<UINT>(vk) << 16)));
        return;
      }
  }
  if (!target) return;
  // The low word is a repeat count of 1, then come the scan code from bit 16 and the extended flag
  // in bit 24. With scan code 0x1E a first press gives 0x001E0001, a repeat 0x401E0001 and a
  // release 0xC01E0001.
  LPARAM lp = 1 | (static_cast<LPARAM>(scan & 0xFF) << 16) | (ext ? (1 << 24) : 0);
  if (alt) lp |= 1 << 29;
  if (down) {
    if (was_down) lp |= 1 << 30;
  } else {
    lp |= (1 << 30) | (static_cast<LPARAM>(1) << 31);
    if (vk == VK_MENU) lp &= ~(static_cast<LPARAM>(1) << 29);
  }
  UINT msg = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
  post_input(target, msg, static_cast<WPARAM>(vk), lp);
}

void move_cursor_to(POINT p, bool warp_host) {
  InputState& s = S();
  init_cursor();
  auto si = gdi::screen_info();
  // The position is kept on the screen: at a width of 640, x 700 becomes 639. The inner max keeps
  // the range valid for a screen of size 0.
  p.x = std::clamp<LONG>(p.x, 0, std::max(si.width - 1, 0));
  p.y = std::clamp<LONG>(p.y, 0, std::max(si.height - 1, 0));
  // An unchanged position produces no WM_MOUSEMOVE, so a click where the pointer already is sends
  // just the button message.
  if (p.x == s.cursor.x && p.y == s.cursor.y) return;
  s.cursor = p;
  if (warp_host) host().warp_mouse(p.x, p.y);
  mouse_message(WM_MOUSEMOVE);
}

// The character a key types with the given key state (US layout); 0 for none.
int key_char(int vk, const BYTE* keys) {
  bool shift = keys[VK_SHIFT] & 0x80;
  bool ctrl = keys[VK_CONTROL] & 0x80;
  bool caps = keys[VK_CAPITAL] & 1;
  if (vk >= 'A' && vk <= 'Z') {
    if (ctrl) return vk - 'A' + 1;
    // Shift and Caps Lock cancel each other out: either one gives a capital, both together a small
    // letter. With Ctrl the letter becomes its control code, such as 3 for Ctrl+C.
    return (shift != caps) ? vk : vk + 32;
  }
  if (vk >= '0' && vk <= '9') {
    if (ctrl) return 0;
    // Indexed by the digit, so the list starts with the character above 0; Shift+3 gives '#'.
    static const char shifted[] = ")!@#$%^&*(";
    return shift ? shifted[vk - '0'] : vk;
  }
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return '0' + (vk - VK_NUMPAD0);
  switch (vk) {
    case VK_SPACE: return ' ';
    case VK_RETURN: return ctrl ? 10 : 13;
    case VK_ESCAPE: return 27;
    case VK_BACK: return ctrl ? 127 : 8;
    case VK_TAB: return ctrl ? 0 : 9;
    case VK_MULTIPLY: return '*';
    case VK_ADD: return '+';
    case VK_SUBTRACT: return '-';
    case VK_DECIMAL: return '.';
    case VK_DIVIDE: return '/';
  }
  if (ctrl) {
    if (vk == VK_OEM_4) return 27;
    if (vk == VK_OEM_5) return 28;
    if (vk == VK_OEM_6) return 29;
    return 0;
  }
  switch (vk) {
    case VK_OEM_1: return shift ? ':' : ';';
    case VK_OEM_PLUS: return shift ? '+' : '=';
    case VK_OEM_COMMA: return shift ? '<' : ',';
    case VK_OEM_MINUS: return shift ? '_' : '-';
    case VK_OEM_PERIOD: return shift ? '>' : '.';
    case VK_OEM_2: return shift ? '?' : '/';
    case VK_OEM_3: return shift ? '~' : '`';
    case VK_OEM_4: return shift ? '{' : '[';
    case VK_OEM_5: return shift ? '|' : '\\';
    case VK_OEM_6: return shift ? '}' : ']';
    case VK_OEM_7: return shift ? '"' : '\'';
  }
  return 0;
}

// The program gets the display's focus again (the window manager switched back to it, or
// a program it started ended): the window that was active when it lost the focus
// becomes active again; should that one be hidden or disabled, its owner; should it be
// gone, the first window of its thread that can be active.
void come_back() {
  InputState& s = S();
  if (s.active && IsWindow(s.active)) return;
  HWND was = s.active_when_away;
  // Taken once, so a second focus gain without a loss in between does not bring the window back
  // again.
  s.active_when_away = nullptr;
  if (!was) return;
  Window* next = nullptr;
  {
    TreeLock g(tree_mutex());
    auto can = [](const Window* c) {
      return c && !c->dead && !c->destroying && really_visible(c) && !(c->style & WS_DISABLED) &&
             !(c->ex_style & WS_EX_TOOLWINDOW);
    };
    Window* w = find(was);
    const DWORD tid = w ? w->tid : current_tid();
    // Starts with the window itself and climbs its owners until one can be active. The search over
    // the top-level windows below runs only when the old window no longer exists.
    for (Window* o = w; o && !next; o = o->owner)
      if (can(o)) next = o;
    if (!next && !w)
      for (Window* c : desktop()->children)
        if (can(c) && c->tid == tid) {
          next = c;
          break;
        }
  }
  // Activation sends messages, so it waits until the tree lock is released.
  if (next) activate(next, WA_ACTIVE);
}

}  // namespace

// These return the stored handles as they are, without the IsWindow test of GetFocus,
// GetActiveWindow and GetCapture.
HWND focus_hwnd() { return S().focus; }
HWND active_hwnd() { return S().active; }
HWND capture_hwnd() { return S().capture; }

bool cursor_visible_now() {
  InputState& s = S();
  // The cursor is hidden by a negative show count, by a null shape the program has set, or by a
  // shape whose pixels all have alpha 0. Before the first SetCursor the arrow counts as shown.
  if (s.show_count < 0) return false;
  if (!s.shape_set) return true;
  if (!s.cursor_shape) return false;
  if (const res::IconObject* o = res::icon_object(s.cursor_shape)) {
    bool any = false;
    for (auto px : o->image.argb) any = any || (px >> 24) != 0;
    if (!o->image.argb.empty() && !any) return false;
  }
  return true;
}

void reset_input_state() { S() = InputState{}; }

void on_message_removed(Queue* q, const MSG& m) {
  // Moves the queue's key table on with the messages passed in here, not with the events in
  // set_key. GetKeyState and TranslateMessage thus see the keys as they stood at the message being
  // handled, even if a key was released since.
  auto set = [&](int vk, bool down) {
    if (vk <= 0 || vk > 255) return;
    bool was = q->keys[vk] & 0x80;
    if (down) {
      q->keys[vk] |= 0x80;
      if (!was) q->keys[vk] ^= 1;
    } else {
      q->keys[vk] &= ~0x80;
    }
  };
  switch (m.message) {
    case WM_KEYDOWN: case WM_SYSKEYDOWN: set(static_cast<int>(m.wParam), true); break;
    case WM_KEYUP: case WM_SYSKEYUP: set(static_cast<int>(m.wParam), false); break;
    case WM_LBUTTONDOWN: case WM_LBUTTONDBLCLK: set(VK_LBUTTON, true); break;
    case WM_LBUTTONUP: set(VK_LBUTTON, false); break;
    case WM_RBUTTONDOWN: case WM_RBUTTONDBLCLK: set(VK_RBUTTON, true); break;
    case WM_RBUTTONUP: set(VK_RBUTTON, false); break;
    case WM_MBUTTONDOWN: case WM_MBUTTONDBLCLK: set(VK_MBUTTON, true); break;
    case WM_MBUTTONUP: set(VK_MBUTTON, false); break;
  }
}

// ---- Activation ---------------------------------------------------------------------------------

void activate(Window* w, WORD how) {
  InputState& s = S();
  HWND new_h = w ? w->h : nullptr;
  if (new_h == s.active) return;
  if (w && (w->dead || !is_top_level(w))) return;
  HWND old = s.active && IsWindow(s.active) ? s.active : nullptr;
  // The new window is stored before the messages go out, so handlers that ask already see it. Each
  // handler may activate another window or destroy this one, which is why the same test follows
  // the steps below and ends the sequence.
  s.active = new_h;
  if (old) {
    send(old, WM_NCACTIVATE, FALSE, 0);
    auto ow = get(old);
    send(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, ow && ow->minimized ? 1 : 0),
         reinterpret_cast<LPARAM>(new_h));
  }
  // Copied as handles under the lock, since the list of windows may change while the messages are
  // being sent.
  std::vector<HWND> tops;
  {
    TreeLock g(tree_mutex());
    for (Window* c : desktop()->children) tops.push_back(c->h);
  }
  if (!new_h) {
    // No window takes over, so the program as a whole loses activation. The focus is cleared
    // before WM_KILLFOCUS, so a handler calling GetFocus gets null.
    for (HWND t : tops) send(t, WM_ACTIVATEAPP, FALSE, 0);
    if (s.focus) {
      HWND f = s.focus;
      s.focus = nullptr;
      send(f, WM_KILLFOCUS, 0, 0);
    }
    return;
  }
  if (!IsWindow(new_h) || s.active != new_h) return;
  send(new_h, WM_QUERYNEWPALETTE, 0, 0);
  // WM_ACTIVATEAPP goes out only when no window was active before; a switch between two windows of
  // the program is no change for the program.
  if (!old)
    for (HWND t : tops) send(t, WM_ACTIVATEAPP, TRUE, 0);
  if (!IsWindow(new_h) || s.active != new_h) return;
  send(new_h, WM_NCACTIVATE, TRUE, 0);
  if (!IsWindow(new_h) || s.active != new_h) return;
  send(new_h, WM_ACTIVATE, MAKEWPARAM(how, w->minimized ? 1 : 0), reinterpret_cast<LPARAM>(old));
  // Focus left in the old window's tree goes away if nothing took it.
  if (s.focus && s.active == new_h) {
    auto fw = get(s.focus);
    if (fw) {
      Window* ft;
      {
        TreeLock g(tree_mutex());
        ft = top_level_of(fw.get());
      }
      if (ft && ft->h != new_h) {
        HWND f = s.focus;
        s.focus = nullptr;
        send(f, WM_KILLFOCUS, 0, 0);
      }
    }
  }
}

void window_destroyed_focus(Window* w) {
  InputState& s = S();
  // Capture, focus and activation are given up in this order while messages can still be sent to
  // the window. Each handle is cleared before its message, so the handler no longer finds the
  // dying window in that role.
  if (s.capture == w->h) {
    s.capture = nullptr;
    send(w->h, WM_CAPTURECHANGED, 0, 0);
  }
  if (s.focus) {
    auto f = get(s.focus);
    // The focus also goes when it sits in a child, since the children go with the window.
    bool inside = f && (f.get() == w || IsChild(w->h, s.focus));
    if (inside) {
      HWND fh = s.focus;
      s.focus = nullptr;
      send(fh, WM_KILLFOCUS, 0, 0);
    }
  }
  if (s.active == w->h) {
    Window* next = nullptr;
    {
      TreeLock g(tree_mutex());
      // A usable owner comes first, as when a dialog closes over its main window; then the first
      // visible, enabled top-level window of the same thread. With neither, activate(nullptr)
      // deactivates the program.
      if (w->owner && really_visible(w->owner) && !(w->owner->style & WS_DISABLED))
        next = w->owner;
      if (!next)
        for (Window* c : desktop()->children)
          if (c != w && (c->style & WS_VISIBLE) && !(c->style & WS_DISABLED) && !c->destroying &&
              c->tid == w->tid) {
            next = c;
            break;
          }
    }
    activate(next, WA_ACTIVE);
  }
  // Otherwise a later window with the same handle value could receive a double click begun on this
  // one.
  if (s.last_down_hwnd == w->h) s.last_down_hwnd = nullptr;
}

}  // namespace plat::user

using namespace plat::user;

HWND SetFocus(HWND hwnd) {
  InputState& s = S();
  HWND old = s.focus && IsWindow(s.focus) ? s.focus : nullptr;
  if (!hwnd) {
    s.focus = nullptr;
    if (old) send(old, WM_KILLFOCUS, 0, 0);
    return old;
  }
  auto w = get(hwnd);
  if (!w || w->dead) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  Window* top;
  {
    TreeLock g(tree_mutex());
    top = top_level_of(w.get());
  }
  if (top && top->h != s.active) {
    activate(top, WA_ACTIVE);
    // The activation handlers may have moved the focus, so the old holder is read again. If they
    // already put it on hwnd, no further messages are sent.
    old = s.focus && IsWindow(s.focus) ? s.focus : nullptr;
  }
  if (old == hwnd) return old;
  if (old) send(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
  // The window losing the focus may destroy the new one in its WM_KILLFOCUS handler; the new focus
  // is stored only after that message.
  if (!IsWindow(hwnd)) return old;
  s.focus = hwnd;
  send(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  return old;
}

HWND GetFocus() {
  InputState& s = S();
  return s.focus && IsWindow(s.focus) ? s.focus : nullptr;
}

HWND SetActiveWindow(HWND hwnd) {
  InputState& s = S();
  HWND old = s.active;
  auto w = get(hwnd);
  if (!w) return nullptr;
  Window* top;
  {
    TreeLock g(tree_mutex());
    top = top_level_of(w.get());
  }
  activate(top, WA_ACTIVE);
  return old;
}

HWND GetActiveWindow() {
  InputState& s = S();
  return s.active && IsWindow(s.active) ? s.active : nullptr;
}

HWND GetForegroundWindow() { return GetActiveWindow(); }

BOOL SetForegroundWindow(HWND hwnd) {
  // A proxy handle is handled by proxy_front alone; the activation state here is left as it is.
  if (is_proxy(hwnd)) return proxy_front(hwnd) ? TRUE : FALSE;
  auto w = get(hwnd);
  if (!w || w->dead) return FALSE;
  Window* top;
  {
    TreeLock g(tree_mutex());
    top = top_level_of(w.get());
  }
  // Raising is kept apart from activating: SWP_NOACTIVATE leaves the activation to the call that
  // follows, which does nothing if the window is already active.
  SetWindowPos(top->h, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  activate(top, WA_ACTIVE);
  return TRUE;
}

HWND SetCapture(HWND hwnd) {
  InputState& s = S();
  HWND old = s.capture;
  if (!IsWindow(hwnd)) return old;
  // Stored before WM_CAPTURECHANGED, so the old holder's handler already finds the new one. A
  // handle that is no window leaves the capture as it was.
  s.capture = hwnd;
  if (old && old != hwnd && IsWindow(old))
    send(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
  return old;
}

BOOL ReleaseCapture() {
  InputState& s = S();
  HWND old = s.capture;
  s.capture = nullptr;
  if (old && IsWindow(old)) send(old, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

HWND GetCapture() {
  InputState& s = S();
  return s.capture && IsWindow(s.capture) ? s.capture : nullptr;
}

// ---- Injection ----------------------------------------------------------------------------------

namespace plat::user {
void inject(const backend::InputEvent& e) {
  InputState& s = S();
  init_cursor();
  using K = backend::InputEvent;
  switch (e.kind) {
    case K::MouseMove: move_cursor_to({e.x, e.y}, false); break;
    case K::PointerAt:
      // Over another program's window only the capture hears of the move.
      if (GetCapture()) {
        move_cursor_to({e.x, e.y}, false);
      } else {
        auto si = gdi::screen_info();
        // Without a capture the position is just recorded, so GetCursorPos stays right while no
        // window hears of a move outside the program.
        s.cursor = {std::clamp<LONG>(e.x, 0, std::max(si.width - 1, 0)),
                    std::clamp<LONG>(e.y, 0, std::max(si.height - 1, 0))};
      }
      break;
    case K::ButtonDown:
    case K::ButtonUp: {
      // The move comes first, so the window under the new position gets WM_MOUSEMOVE before the
      // press and the hit test uses the right point.
      move_cursor_to({e.x, e.y}, false);
      int b = e.button;
      // Swapping exchanges left (0) and right (1); the middle button (2) is unaffected.
      if (s.swapped && b < 2) b = 1 - b;
      static const int vks[3] = {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON};
      static const UINT downs[3] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
      if (b < 0 || b > 2) break;
      bool down = e.kind == K::ButtonDown;
      set_key(vks[b], down);
      // Each button's up message is its down message plus one, such as 0x201 and 0x202 for the
      // left button.
      mouse_message(down ? downs[b] : downs[b] + 1);
      break;
    }
    case K::KeyDown: key_event(e.vk, true, e.scancode, e.extended); break;
    case K::KeyUp: key_event(e.vk, false, e.scancode, e.extended); break;
    case K::Text: {
      // Characters without a key on the layout arrive as WM_CHAR; the others come
      // from their key events through TranslateMessage.
      HWND t = s.focus && IsWindow(s.focus) ? s.focus : s.active;
      for (unsigned char c : e.text) {
        if (vk_for_char(c) >= 0 || !t) continue;
        post_input(t, WM_CHAR, c, 1);
      }
      break;
    }
    case K::FocusLost:
      // Saved for come_back before the activation is cleared. A second loss with no active window
      // does not overwrite it.
      if (s.active && IsWindow(s.active)) s.active_when_away = s.active;
      activate(nullptr, WA_INACTIVE);
      break;
    case K::FocusGained: come_back(); break;
    case K::Moved: move_shown_windows(e.x, e.y); break;
    case K::Quit: {
      HWND a = s.active && IsWindow(s.active) ? s.active : nullptr;
      // The display's close request becomes an ordinary WM_CLOSE, which the program may answer
      // with a question or ignore.
      if (a) PostMessage(a, WM_CLOSE, 0, 0);
      break;
    }
  }
}
}  // namespace plat::user

BOOL TranslateMessage(const MSG* msg) {
  if (!msg) return FALSE;
  UINT m = msg->message;
  if (m != WM_KEYDOWN && m != WM_SYSKEYDOWN) {
    return (m == WM_KEYUP || m == WM_SYSKEYUP) ? TRUE : FALSE;
  }
  Queue* q = my_queue();
  // Reads the queue's key table, not the live one, so fast typing keeps the Shift state that
  // belonged to each key.
  int ch = key_char(static_cast<int>(msg->wParam), q->keys);
  bool alt = (msg->lParam >> 29) & 1;
  if ((q->keys[VK_CONTROL] & 0x80) && alt) ch = 0;  // AltGr combinations type nothing here
  if (ch) {
    MSG c = *msg;
    c.message = m == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
    c.wParam = static_cast<WPARAM>(ch);
    {
      std::lock_guard g(q->m);
      // Put at the front, so the character is read before messages already waiting and directly
      // follows its key message.
      q->posted.push_front(c);
      q->update_pending();
    }
    wake(q);
  }
  return TRUE;
}

SHORT GetKeyState(int vk) {
  if (vk <= 0 || vk > 255) return 0;
  Queue* q = my_queue();
  BYTE b = q->keys[vk];
  // Bit 0x8000 makes the SHORT negative while the key is down; the low bit is the toggle state.
  return static_cast<SHORT>(((b & 0x80) ? 0x8000 : 0) | (b & 1));
}

SHORT GetAsyncKeyState(int vk) {
  if (vk <= 0 || vk > 255) return 0;
  InputState& s = S();
  SHORT r = static_cast<SHORT>(((s.async[vk] & 0x80) ? 0x8000 : 0) | (s.pressed_since[vk] ? 1 : 0));
  // Reading uses up the pressed mark: after a tap the first call returns 1 and the next 0.
  s.pressed_since[vk] = false;
  return r;
}

BOOL GetKeyboardState(PBYTE keys) {
  if (!keys) return FALSE;
  // The caller's buffer must hold 256 bytes, one for each virtual key; SetKeyboardState reads as
  // many.
  std::memcpy(keys, my_queue()->keys, 256);
  return TRUE;
}

BOOL SetKeyboardState(PBYTE keys) {
  if (!keys) return FALSE;
  std::memcpy(my_queue()->keys, keys, 256);
  return TRUE;
}

UINT MapVirtualKey(UINT code, UINT type) {
  switch (type) {
    case MAPVK_VK_TO_VSC: {
      bool ext;
      return static_cast<UINT>(scan_code(static_cast<int>(code), &ext));
    }
    case MAPVK_VSC_TO_VK:
      // Goes up from 1, so when several keys share a scan code the lowest virtual key is returned.
      for (int vk = 1; vk < 256; ++vk) {
        bool ext;
        if (scan_code(vk, &ext) == static_cast<int>(code)) return static_cast<UINT>(vk);
      }
      return 0;
    case MAPVK_VK_TO_CHAR: {
      // An empty key table stands for no modifiers, which would give small letters; the next step
      // puts letters back to capitals.
      BYTE keys[256] = {};
      int c = key_char(static_cast<int>(code), keys);
      if (code >= 'A' && code <= 'Z') c = static_cast<int>(code);
      return static_cast<UINT>(c);
    }
  }
  return 0;
}

SHORT VkKeyScan(CHAR ch) {
  int v = vk_for_char(static_cast<unsigned char>(ch));
  // The low byte is the key and 0x100 means Shift, so 'A' gives 0x141; -1 means that no key types
  // the character.
  return static_cast<SHORT>(v);
}

int GetKeyNameText(LONG lparam, LPSTR buf, int size) {
  if (!buf || size <= 0) return 0;
  int scan = (lparam >> 16) & 0xFF;
  int vk = static_cast<int>(MapVirtualKey(static_cast<UINT>(scan), MAPVK_VSC_TO_VK));
  std::string name;
  if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) name = std::string(1, static_cast<char>(vk));
  else if (vk >= VK_F1 && vk <= VK_F16) name = "F" + std::to_string(vk - VK_F1 + 1);
  else if (vk == VK_ESCAPE) name = "Esc";
  else if (vk == VK_RETURN) name = "Enter";
  else if (vk == VK_SPACE) name = "Space";
  else if (vk == VK_TAB) name = "Tab";
  else if (vk == VK_SHIFT) name = "Shift";
  else if (vk == VK_CONTROL) name = "Ctrl";
  else if (vk == VK_MENU) name = "Alt";
  // One byte is kept for the terminator: with size 4, "Enter" is cut to "Ent" and 3 is returned. A
  // key without a name gives an empty string and 0.
  int n = std::min<int>(static_cast<int>(name.size()), size - 1);
  std::memcpy(buf, name.data(), static_cast<size_t>(n));
  buf[n] = 0;
  return n;
}

void keybd_event(BYTE vk, BYTE scan, DWORD flags, ULONG_PTR) {
  plat::backend::InputEvent e;
  e.kind = (flags & KEYEVENTF_KEYUP) ? plat::backend::InputEvent::KeyUp
                                     : plat::backend::InputEvent::KeyDown;
  e.vk = vk;
  // A scan code of 0 is filled in from the virtual key by key_event, together with the extended
  // flag.
  e.scancode = scan;
  e.extended = (flags & KEYEVENTF_EXTENDEDKEY) != 0;
  inject(e);
}

void mouse_event(DWORD flags, DWORD dx, DWORD dy, DWORD, ULONG_PTR) {
  InputState& s = S();
  init_cursor();
  POINT p = s.cursor;
  if (flags & MOUSEEVENTF_MOVE) {
    if (flags & MOUSEEVENTF_ABSOLUTE) {
      auto si = plat::gdi::screen_info();
      // Absolute positions run from 0 to 65535 across the screen: 32768 at a width of 640 gives
      // 320. The product is formed in 64 bits so that it cannot overflow.
      p.x = static_cast<LONG>(static_cast<long long>(dx) * si.width / 65536);
      p.y = static_cast<LONG>(static_cast<long long>(dy) * si.height / 65536);
    } else {
      // The offset arrives unsigned; the cast brings back its sign, so 0xFFFFFFFB moves 5 pixels
      // to the left.
      p.x += static_cast<LONG>(dx);
      p.y += static_cast<LONG>(dy);
    }
  }
  plat::backend::InputEvent e;
  e.x = p.x;
  e.y = p.y;
  if (flags & MOUSEEVENTF_MOVE) inject(e);
  // Runs after the move and with downs before ups, so one call with both flags of a button makes a
  // full click at the new position.
  auto button = [&](DWORD f, int b, bool down) {
    if (!(flags & f)) return;
    e.kind = down ? plat::backend::InputEvent::ButtonDown : plat::backend::InputEvent::ButtonUp;
    e.button = b;
    inject(e);
  };
  button(MOUSEEVENTF_LEFTDOWN, 0, true);
  button(MOUSEEVENTF_LEFTUP, 0, false);
  button(MOUSEEVENTF_RIGHTDOWN, 1, true);
  button(MOUSEEVENTF_RIGHTUP, 1, false);
  button(MOUSEEVENTF_MIDDLEDOWN, 2, true);
  button(MOUSEEVENTF_MIDDLEUP, 2, false);
}

UINT GetDoubleClickTime() { return S().dbl_time; }

BOOL SetDoubleClickTime(UINT ms) {
  // 0 brings back the default of 500 ms.
  S().dbl_time = ms ? ms : 500;
  return TRUE;
}

BOOL SwapMouseButton(BOOL swap) {
  bool old = S().swapped;
  S().swapped = swap != 0;
  return old ? TRUE : FALSE;
}

BOOL RegisterHotKey(HWND hwnd, int id, UINT mods, UINT vk) {
  constexpr DWORD kAlreadyRegistered = 1409;  // ERROR_HOTKEY_ALREADY_REGISTERED
  auto& keys = S().hotkeys;
  // Refused when this window already uses the id, or when a living window holds the same key and
  // modifiers. A combination left by a destroyed window may be taken again.
  for (const auto& hk : keys)
    if ((hk.hwnd == hwnd && hk.id == id) || (hk.mods == (mods & 0xF) && hk.vk == vk && IsWindow(hk.hwnd))) {
      SetLastError(kAlreadyRegistered);
      return FALSE;
    }
  // The mask keeps the four modifier bits that key_event builds (Alt 1, Ctrl 2, Shift 4, Win 8);
  // another bit left in would make its exact comparison fail.
  keys.push_back({hwnd, id, mods & 0xF, vk});
  plat::event("hotkey register " + std::to_string(id) + " mods " + std::to_string(mods) + " vk " +
              std::to_string(vk));
  return TRUE;
}

BOOL UnregisterHotKey(HWND hwnd, int id) {
  auto& keys = S().hotkeys;
  std::erase_if(keys, [&](const auto& hk) { return hk.hwnd == hwnd && hk.id == id; });
  plat::event("hotkey unregister " + std::to_string(id));
  return TRUE;
}

namespace plat::user {

bool hotkeys_held() {
  for (const auto& hk : S().hotkeys)
    if (IsWindow(hk.hwnd)) return true;
  return false;
}

}  // namespace plat::user

BOOL ClipCursor(const RECT*) { return TRUE; }

BOOL GetClipCursor(LPRECT r) {
  if (!r) return FALSE;
  auto si = plat::gdi::screen_info();
  *r = {0, 0, si.width, si.height};
  return TRUE;
}

// ---- Cursors ------------------------------------------------------------------------------------

namespace {
HCURSOR system_cursor(int id) {
  static std::mutex m;
  static std::map<int, HCURSOR> made;
  std::lock_guard g(m);
  // Each id is made once, so repeated loads return the same handle and programs can compare
  // cursors.
  auto it = made.find(id);
  if (it != made.end()) return it->second;
  // A plain arrow for every system cursor: the layer never draws the cursor into the
  // screen, so only its presence matters.
  plat::res::Image img;
  img.width = img.height = 32;
  img.argb.assign(32 * 32, 0);
  // Row y is filled from x 0 to y / 2 + 1, black at both ends and white between: row 4 has black
  // at 0 and 3. The opaque pixels matter, as cursor_visible_now takes an image without them for a
  // hidden cursor.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x <= y / 2 + 1 && x < 16; ++x)
      img.argb[static_cast<size_t>(y * 32 + x)] =
          (x == 0 || x == y / 2 + 1 || y == 15) ? 0xFF000000u : 0xFFFFFFFFu;
  HCURSOR h = plat::res::make_icon(img, true);
  made[id] = h;
  return h;
}
}  // namespace

HCURSOR LoadCursor(HINSTANCE inst, LPCSTR name) {
  if (inst) return plat::res::load_program_cursor(inst, name);
  // Without an instance, just the numbered system cursors from 32512 to 32651 are served; a null
  // or string name returns null.
  if (!name || !IS_INTRESOURCE(name)) return nullptr;
  int id = static_cast<int>(reinterpret_cast<ULONG_PTR>(name));
  if (id < 32512 || id > 32651) return nullptr;
  return system_cursor(id);
}

HCURSOR SetCursor(HCURSOR cursor) {
  InputState& s = S();
  HCURSOR old = s.cursor_shape;
  s.cursor_shape = cursor;
  // Tells a program that set a null cursor, which hides it, from one that has set none yet and
  // still shows the arrow.
  s.shape_set = true;
  update_host_cursor();
  return old;
}

HCURSOR GetCursor() { return S().cursor_shape; }

int ShowCursor(BOOL show) {
  InputState& s = S();
  // A counter, not a switch: two hides bring it to -2, and it takes two shows to make the cursor
  // visible again.
  s.show_count += show ? 1 : -1;
  update_host_cursor();
  return s.show_count;
}

BOOL GetCursorPos(LPPOINT pt) {
  if (!pt) return FALSE;
  init_cursor();
  *pt = S().cursor;
  return TRUE;
}

BOOL SetCursorPos(int x, int y) {
  // Passing true also moves the real pointer, so the display and the stored position agree.
  move_cursor_to({x, y}, true);
  return TRUE;
}
