/*
 * Mirrors a list of popups as X windows on a private connection, copies their part of the screen
 * into them and turns their X events into InputEvents. place() matches the wanted list against the
 * windows there are, creating, moving, resizing or dropping them; draw() then fills them, and
 * poll() drains the events. All three work on one front-first list of entries. The display offset
 * given to place() is kept, since poll() needs it to turn display positions back into screen ones.
 * The grab for the front menu is renewed from both place() and poll().
 */
#include "backend/sdl/x11_popups.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <errno.h>  // program_invocation_short_name
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

#include "backend/sdl/x11_errors.h"
#include "backend/sdl/x11_util.h"
#include "gdi/gdi_internal.h"

namespace plat::backend {
namespace {

using XWin = ::Window;

// A Windows virtual key for an X key (the unshifted key), and whether it is one of the
// extended keys; 0 for keys a popup has no use for.
int vk_of(KeySym k, bool* extended) {
  *extended = false;
  // Letters, digits and function keys are consecutive key symbols, so the distance from the first
  // gives the key: XK_c is 2 past XK_a and becomes 'C', XK_F5 is 4 past XK_F1 and becomes 0x74.
  if (k >= XK_a && k <= XK_z) return 'A' + static_cast<int>(k - XK_a);
  if (k >= XK_A && k <= XK_Z) return 'A' + static_cast<int>(k - XK_A);
  if (k >= XK_0 && k <= XK_9) return '0' + static_cast<int>(k - XK_0);
  if (k >= XK_F1 && k <= XK_F12) return 0x70 + static_cast<int>(k - XK_F1);
  struct Key {
    KeySym sym;
    int vk;
    bool extended;
  };
  static constexpr Key kKeys[] = {
      {XK_Escape, 0x1B, false},  {XK_Return, 0x0D, false},    {XK_KP_Enter, 0x0D, true},
      {XK_Tab, 0x09, false},     {XK_BackSpace, 0x08, false},  {XK_space, 0x20, false},
      {XK_Up, 0x26, true},       {XK_Down, 0x28, true},        {XK_Left, 0x25, true},
      {XK_Right, 0x27, true},    {XK_Home, 0x24, true},        {XK_End, 0x23, true},
      {XK_Prior, 0x21, true},    {XK_Next, 0x22, true},        {XK_Insert, 0x2D, true},
      {XK_Delete, 0x2E, true},   {XK_Shift_L, 0x10, false},    {XK_Shift_R, 0x10, false},
      {XK_Control_L, 0x11, false}, {XK_Control_R, 0x11, true}, {XK_Alt_L, 0x12, false},
      {XK_Alt_R, 0x12, true},    {XK_Meta_L, 0x12, false},     {XK_Menu, 0x5D, true},
  };
  for (const Key& e : kKeys)
    if (e.sym == k) {
      *extended = e.extended;
      return e.vk;
    }
  return 0;
}

// One popup with its window and pixels. The image points into px or bytes, so those vectors must
// not be resized while it exists; moving an entry keeps their storage and thus the pointer. There
// is no destructor: the window and image are released only through drop().
struct Entry {
  ShownPopup p;
  XWin win = 0;
  int dx = 0, dy = 0;                // where it shows on the display
  XImage* image = nullptr;
  std::vector<std::uint32_t> px;     // its part of the screen, 0x00RRGGBB
  std::vector<char> bytes;           // the image's pixels when their layout is another
  bool drawn = false;
};

// Owns the connection, the windows and the images. Since dpy_ is used unchecked, the other methods
// need an open() that succeeded.
class Popups final : public X11Popups {
 public:
  // The windows and images are released while the connection is still open, as both need it.
  ~Popups() override {
    for (Entry& e : entries_) drop(e);
    entries_.clear();
    if (dpy_) XCloseDisplay(dpy_);
  }

  bool open() {
    x11_errors_install();
    dpy_ = XOpenDisplay(nullptr);
    if (!dpy_) return false;
    screen_ = DefaultScreen(dpy_);
    root_ = RootWindow(dpy_, screen_);
    visual_ = DefaultVisual(dpy_, screen_);
    depth_ = DefaultDepth(dpy_, screen_);
    gc_ = DefaultGC(dpy_, screen_);
    type_ = XInternAtom(dpy_, "_NET_WM_WINDOW_TYPE", False);
    kinds_[ShownPopup::Menu] = XInternAtom(dpy_, "_NET_WM_WINDOW_TYPE_POPUP_MENU", False);
    kinds_[ShownPopup::List] = XInternAtom(dpy_, "_NET_WM_WINDOW_TYPE_COMBO", False);
    kinds_[ShownPopup::Tip] = XInternAtom(dpy_, "_NET_WM_WINDOW_TYPE_TOOLTIP", False);
    pid_ = XInternAtom(dpy_, "_NET_WM_PID", False);
    return true;
  }

  // Works in three steps: drop what is no longer wanted, build the new list from kept and created
  // entries in the order asked for, then restack only if something was added or reordered.
  void place(const std::vector<ShownPopup>& popups, int ox, int oy) override {
    ox_ = ox;
    oy_ = oy;
    bool restack = false;
    // Those no longer shown go first, so a menu's grab ends with it.
    for (std::size_t i = 0; i < entries_.size();) {
      // Both id and kind must match. A popup that comes back under the same id as another kind is
      // dropped here and created anew, because the window type is set only at creation.
      auto it = std::find_if(popups.begin(), popups.end(), [&](const ShownPopup& p) {
        return p.id == entries_[i].p.id && p.kind == entries_[i].p.kind;
      });
      if (it != popups.end()) {
        ++i;
        continue;
      }
      if (entries_[i].win == holder_) let_go();
      drop(entries_[i]);
      entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
    }
    // Taken after the drops, so it holds the old order of the survivors alone and a popup that
    // merely closed causes no restacking.
    ids_.clear();
    for (const Entry& e : entries_) ids_.push_back(e.p.id);
    std::vector<Entry> next;
    next.reserve(popups.size());
    for (std::size_t i = 0; i < popups.size(); ++i) {
      const ShownPopup& p = popups[i];
      auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.p.id == p.id; });
      if (it == entries_.end()) {
        Entry e;
        e.p = p;
        // A popup whose window could not be made is left out of the list, so a later place() tries
        // it again.
        if (!create(e)) continue;
        next.push_back(std::move(e));
        restack = true;
        continue;
      }
      // Erasing the moved-from entry releases no X resources; the window and image live on in e.
      Entry e = std::move(*it);
      entries_.erase(it);
      const int dx = ox + p.x, dy = oy + p.y;
      if (p.w != e.p.w || p.h != e.p.h) {
        free_image(e);
        XMoveResizeWindow(dpy_, e.win, dx, dy, static_cast<unsigned>(p.w), static_cast<unsigned>(p.h));
        // The new size has to be in e.p before make_image(), which sizes the pixels by it. The old
        // image was freed first, as it points into the buffer about to be reassigned.
        e.p = p;
        make_image(e);
      } else if (dx != e.dx || dy != e.dy) {
        XMoveWindow(dpy_, e.win, dx, dy);
      }
      e.p = p;
      e.dx = dx;
      e.dy = dy;
      next.push_back(std::move(e));
    }
    entries_ = std::move(next);
    // Kept ones in another order (those taken down are gone from the old order).
    std::size_t k = 0;
    // Counts how far the old order is found, in sequence, in the new one. Old 1, 2, 3 and new 2,
    // 1, 3 match only the 1, so k ends at 1 rather than 3 and the windows are restacked. Old 1, 2
    // and new 1, 2 give k = 2, and nothing is raised.
    for (const Entry& e : entries_)
      if (k < ids_.size() && e.p.id == ids_[k]) ++k;
    if (k != ids_.size()) restack = true;
    if (restack) raise();
    // Comes after the windows are created and mapped, since a grab needs a viewable window.
    hold();
    XFlush(dpy_);
  }

  // For each popup, gathers the areas to refresh in screen coordinates, fetches those pixels into
  // px and puts them to the window. The popup counts as drawn only after its areas were sent.
  bool draw(const std::vector<Box>& boxes, int sw, int sh) override {
    for (Entry& e : entries_) {
      const Box all{e.p.x, e.p.y, e.p.w, e.p.h};
      rects_.clear();
      if (!e.drawn) {
        rects_.push_back(RECT{all.x, all.y, all.x + all.w, all.y + all.h});
      } else {
        for (const Box& b : boxes) {
          // Clips the box to the popup: a 30 by 30 box at (90, 40) over a large popup at (100, 50)
          // leaves 100..120 by 50..70, which is sent as a 20 by 20 piece at (0, 0) of the window.
          // Boxes that only touch an edge come out empty and are skipped.
          const int x0 = std::max(b.x, all.x), y0 = std::max(b.y, all.y);
          const int x1 = std::min(b.x + b.w, all.x + all.w), y1 = std::min(b.y + b.h, all.y + all.h);
          if (x0 < x1 && y0 < y1) rects_.push_back(RECT{x0, y0, x1, y1});
        }
      }
      if (rects_.empty() || !e.image) continue;
      if (!gdi::screen_rgb_rects(reinterpret_cast<std::uint8_t*>(e.px.data()), static_cast<std::ptrdiff_t>(e.p.w) * 4,
                                 -e.p.x, -e.p.y, sw, sh, rects_.data(), rects_.size()))
        return false;
      for (const RECT& r : rects_) {
        const int x = r.left - e.p.x, y = r.top - e.p.y, w = r.right - r.left, h = r.bottom - r.top;
        // Must come before the put: where the layouts differ, the image has its own bytes and
        // would send the old ones.
        convert(e, x, y, w, h);
        XPutImage(dpy_, e.win, gc_, e.image, x, y, x, y, static_cast<unsigned>(w), static_cast<unsigned>(h));
      }
      e.drawn = true;
    }
    XFlush(dpy_);
    return true;
  }

  // Drains the queue without blocking. Successive motions collapse into the last one, which is
  // written out before a click or key, or at the end, so the order of input is kept.
  void poll(std::vector<InputEvent>& out) override {
    hold();
    bool moved = false;
    InputEvent move;
    while (XPending(dpy_) > 0) {
      XEvent ev;
      XNextEvent(dpy_, &ev);
      InputEvent e;
      switch (ev.type) {
        case Expose:
          // The server sends exposures in runs that count down to 0; repainting the whole popup
          // once at the last of them covers the run. One not drawn yet is left to draw().
          if (ev.xexpose.count == 0)
            for (Entry& p : entries_)
              if (p.win == ev.xexpose.window && p.drawn && p.image)
                XPutImage(dpy_, p.win, gc_, p.image, 0, 0, 0, 0, static_cast<unsigned>(p.p.w),
                          static_cast<unsigned>(p.p.h));
          break;
        case VisibilityNotify:
          // A window of another client (a frame the window manager raised) came over
          // the front popup: the popups go on top again.
          if (ev.xvisibility.state != VisibilityUnobscured && !entries_.empty() &&
              ev.xvisibility.window == entries_.front().win) {
            raise();
            XFlush(dpy_);
          }
          break;
        case EnterNotify:
          // Taking or releasing a grab also produces crossing events, with other modes; they are
          // ignored because the pointer did not really move.
          if (ev.xcrossing.mode == NotifyNormal) inside_ = ev.xcrossing.window;
          break;
        case LeaveNotify:
          // Leaving a window that is no longer the current one must not wipe out the popup entered
          // since.
          if (ev.xcrossing.mode == NotifyNormal && inside_ == ev.xcrossing.window) inside_ = 0;
          break;
        case MotionNotify:
          moved = true;
          move.kind = InputEvent::MouseMove;
          move.x = ev.xmotion.x_root - ox_;
          move.y = ev.xmotion.y_root - oy_;
          break;
        case ButtonPress:
        case ButtonRelease: {
          const unsigned b = ev.xbutton.button;
          // Buttons above 3, such as the wheel's 4 and 5, are not passed on.
          if (b < 1 || b > 3) break;
          if (moved) out.push_back(move);  // in order: the move, then the click
          moved = false;
          e.kind = ev.type == ButtonPress ? InputEvent::ButtonDown : InputEvent::ButtonUp;
          // X counts left, middle, right as 1, 2, 3; the events use 0 for left, 1 for right and 2
          // for middle.
          e.button = b == 1 ? 0 : b == 3 ? 1 : 2;
          e.x = ev.xbutton.x_root - ox_;
          e.y = ev.xbutton.y_root - oy_;
          out.push_back(e);
          break;
        }
        case KeyPress:
        case KeyRelease: {
          bool extended = false;
          // Index 0 asks for the unshifted symbol, so the key is the same whether or not Shift is
          // down.
          const int vk = vk_of(XLookupKeysym(&ev.xkey, 0), &extended);
          if (!vk) break;
          if (moved) out.push_back(move);
          moved = false;
          e.kind = ev.type == KeyPress ? InputEvent::KeyDown : InputEvent::KeyUp;
          e.vk = vk;
          // X key codes are the kernel's key numbers plus 8, which for the keys here
          // are their PC scan codes.
          e.scancode = static_cast<int>(ev.xkey.keycode) - 8;
          e.extended = extended;
          out.push_back(e);
          break;
        }
        default:
          break;
      }
    }
    if (moved) out.push_back(move);
  }

  // XPending also flushes the requests waiting to go out and reads what has arrived, so this is
  // more than a look at a counter.
  bool pending() override { return XPending(dpy_) > 0; }
  bool empty() const override { return entries_.empty(); }
  bool has_pointer() const override { return inside_ != 0 || pointer_held_; }
  bool holding() const override { return pointer_held_ && keys_held_; }

  // A window that is gone (or was never there) has no origin.
  bool window_origin(unsigned long xid, int* x, int* y) override {
    XWin child = 0;
    int wx = 0, wy = 0;
    XErrorTrap trap(dpy_);
    // The call itself waits for a reply and returns zero on an error; the trap keeps that error
    // from the process's handler. On failure x and y are left untouched.
    if (!XTranslateCoordinates(dpy_, static_cast<XWin>(xid), root_, 0, 0, &wx, &wy, &child) || trap.error())
      return false;
    *x = wx;
    *y = wy;
    return true;
  }

 private:
  // Front first in the list: raised from the back, the front ends on top.
  void raise() {
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) XRaiseWindow(dpy_, it->win);
  }

  // Makes, labels and maps the window, but draws nothing: its contents come with the next draw().
  // Needs ox_ and oy_ to be current.
  bool create(Entry& e) {
    e.dx = ox_ + e.p.x;
    e.dy = oy_ + e.p.y;
    XSetWindowAttributes a{};
    a.override_redirect = True;
    a.save_under = True;
    // With no background the server does not paint the window before its pixels arrive, which
    // avoids a flash.
    a.background_pixmap = None;
    a.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | EnterWindowMask |
                   LeaveWindowMask | KeyPressMask | KeyReleaseMask | VisibilityChangeMask;
    e.win = XCreateWindow(dpy_, root_, e.dx, e.dy, static_cast<unsigned>(e.p.w), static_cast<unsigned>(e.p.h), 0,
                          depth_, InputOutput, visual_, CWOverrideRedirect | CWSaveUnder | CWBackPixmap | CWEventMask,
                          &a);
    if (!e.win) return false;
    const Atom kind = kinds_[e.p.kind];
    XChangeProperty(dpy_, e.win, type_, XA_ATOM, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&kind), 1);
    // Properties of format 32 are passed to Xlib as longs, even where a long has 64 bits, so an
    // int here would be read past its end.
    const long pid = static_cast<long>(::getpid());
    XChangeProperty(dpy_, e.win, pid_, XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&pid),
                    1);
    std::string name = program_invocation_short_name ? program_invocation_short_name : "savers";
    XClassHint hint{name.data(), name.data()};
    XSetClassHint(dpy_, e.win, &hint);
    make_image(e);
    XMapRaised(dpy_, e.win);
    return true;
  }

  void drop(Entry& e) {
    free_image(e);
    if (e.win) XDestroyWindow(dpy_, e.win);
    // A destroyed window may send no leave event that is acted on, so a stale id would make
    // has_pointer() stay true.
    if (inside_ == e.win) inside_ = 0;
    e.win = 0;
    XFlush(dpy_);
  }

  // Allocates the pixels at the size in e.p and wraps them in an image. Any earlier image must
  // have been freed before.
  void make_image(Entry& e) {
    e.px.assign(static_cast<std::size_t>(e.p.w) * static_cast<std::size_t>(e.p.h), 0);
    e.image = XCreateImage(dpy_, visual_, static_cast<unsigned>(depth_), ZPixmap, 0, nullptr,
                           static_cast<unsigned>(e.p.w), static_cast<unsigned>(e.p.h), 32, 0);
    if (!e.image) return;
    const std::uint32_t one = 1;
    unsigned char first = 0;
    std::memcpy(&first, &one, 1);
    // The screen's pixels can be sent without conversion only if size, row length, channel masks
    // and byte order all agree; the memcpy above finds this machine's byte order from the first
    // byte of a 1.
    const bool direct = e.image->bits_per_pixel == 32 && e.image->bytes_per_line == e.p.w * 4 &&
                        e.image->red_mask == 0xFF0000 && e.image->green_mask == 0xFF00 &&
                        e.image->blue_mask == 0xFF && e.image->byte_order == (first == 1 ? LSBFirst : MSBFirst);
    if (direct) {
      e.image->data = reinterpret_cast<char*>(e.px.data());  // the screen's pixels as they are
    } else {
      e.bytes.assign(static_cast<std::size_t>(e.image->bytes_per_line) * static_cast<std::size_t>(e.p.h), 0);
      e.image->data = e.bytes.data();
    }
    // The new buffer is all zero, so the next draw() has to fetch the whole popup.
    e.drawn = false;
  }

  void free_image(Entry& e) {
    if (!e.image) return;
    // XDestroyImage would otherwise free memory that a vector owns.
    e.image->data = nullptr;  // the bytes belong to the entry
    XDestroyImage(e.image);
    e.image = nullptr;
  }

  // Brings a part of a popup's pixels into its image where the layouts differ.
  void convert(Entry& e, int x, int y, int w, int h) {
    // In the direct layout the image already reads px, so there is nothing to convert.
    if (e.image->data == reinterpret_cast<char*>(e.px.data())) return;
    const unsigned long rm = e.image->red_mask, gm = e.image->green_mask, bm = e.image->blue_mask;
    const int rs = shift_of(rm), gs = shift_of(gm), bs = shift_of(bm);
    const int rb = bits_of(rm), gb = bits_of(gm), bb = bits_of(bm);
    auto chan = [](std::uint32_t v8, int bits, int shift) -> unsigned long {
      // Keeps the top bits of the 8-bit value and moves them into place: with a red mask of 0xF800
      // (5 bits at 11), 0x80 becomes 16 and then 0x8000.
      return bits <= 0 ? 0 : (static_cast<unsigned long>(v8 >> (8 - std::min(bits, 8))) << shift);
    };
    for (int j = y; j < y + h; ++j)
      for (int i = x; i < x + w; ++i) {
        const std::uint32_t p = e.px[static_cast<std::size_t>(j) * static_cast<std::size_t>(e.p.w) + i];
        XPutPixel(e.image, i, j, chan((p >> 16) & 0xFF, rb, rs) | chan((p >> 8) & 0xFF, gb, gs) | chan(p & 0xFF, bb, bs));
      }
  }

  // The front menu holds the pointer and the keyboard; a grab another client holds is
  // asked for again now and then.
  void hold() {
    XWin menu = 0;
    for (const Entry& e : entries_)
      if (e.p.kind == ShownPopup::Menu) {
        menu = e.win;
        break;
      }
    // A grab belongs to one window, so when another menu comes to the front, such as a submenu,
    // the old grab is given up before the new one is asked for.
    if (menu != holder_) let_go();
    holder_ = menu;
    if (!menu || (pointer_held_ && keys_held_)) return;
    const auto now = std::chrono::steady_clock::now();
    // Each attempt is a round trip to the server, so while another client holds the grab it is
    // repeated at most every 50 ms.
    if (now - last_try_ < std::chrono::milliseconds(50)) return;
    last_try_ = now;
    // The two grabs are tracked apart, so a retry asks only for the one still lacking. Without
    // owner events all input is reported to the menu's window; poll() reads root positions, so it
    // does not matter which popup the pointer is over.
    if (!pointer_held_)
      pointer_held_ = XGrabPointer(dpy_, menu, False, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                                   GrabModeAsync, GrabModeAsync, None, None, CurrentTime) == GrabSuccess;
    if (!keys_held_) keys_held_ = XGrabKeyboard(dpy_, menu, False, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess;
    XFlush(dpy_);
  }

  // Releases only what was taken, and can be called with nothing held.
  void let_go() {
    if (pointer_held_) XUngrabPointer(dpy_, CurrentTime);
    if (keys_held_) XUngrabKeyboard(dpy_, CurrentTime);
    pointer_held_ = keys_held_ = false;
    holder_ = 0;
    // Clearing the time lets the next menu try at once instead of waiting out the interval.
    last_try_ = {};
    XFlush(dpy_);
  }

  Display* dpy_ = nullptr;
  int screen_ = 0;
  XWin root_ = 0;
  Visual* visual_ = nullptr;
  int depth_ = 24;
  GC gc_ = nullptr;
  Atom type_ = 0, pid_ = 0;
  Atom kinds_[3] = {};
  std::vector<Entry> entries_;  // front first
  std::vector<std::uintptr_t> ids_;  // the order before a place()
  int ox_ = 0, oy_ = 0;
  XWin inside_ = 0;   // the popup the pointer is over
  XWin holder_ = 0;   // the menu that holds (or asks for) the pointer and keyboard
  bool pointer_held_ = false, keys_held_ = false;
  std::chrono::steady_clock::time_point last_try_{};
  std::vector<RECT> rects_;
};

}  // namespace

// Returns only an object whose connection is open; after a failure the half-made one is destroyed,
// and its destructor copes with the null display.
std::unique_ptr<X11Popups> X11Popups::open() {
  auto p = std::make_unique<Popups>();
  if (!p->open()) return nullptr;
  return p;
}

}  // namespace plat::backend
