#include "shell/x11_tray.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <mutex>
#include <string>
#include <thread>

#include "backend/sdl/x11_errors.h"
#include "kernel/eventlog.h"
#include "user/host.h"
#include "win_gdi.h"
#include "win_resource.h"
#include "win_syscolor.h"

namespace plat::shell::x11 {

Pixels icon_pixels(HICON icon) {
  if (!icon) return {};
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = kIconSide;
  bi.bmiHeader.biHeight = -kIconSide;  // top-down
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bmp = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  ReleaseDC(nullptr, screen);
  Pixels out;
  if (dc && bmp && bits) {
    HGDIOBJ old = SelectObject(dc, bmp);
    RECT r{0, 0, kIconSide, kIconSide};
    FillRect(dc, &r, GetSysColorBrush(COLOR_MENU));
    DrawIconEx(dc, 0, 0, icon, kIconSide, kIconSide, 0, nullptr, DI_NORMAL);
    GdiFlush();
    const auto* p = static_cast<const std::uint32_t*>(bits);
    out.assign(p, p + kIconSide * kIconSide);
    for (auto& v : out) v &= 0xFFFFFFu;
    SelectObject(dc, old);
  }
  if (bmp) DeleteObject(bmp);
  if (dc) DeleteDC(dc);
  return out;
}

std::vector<UINT> click_messages(ClickState& s, int button, bool press, unsigned long time_ms,
                                 unsigned double_click_ms) {
  if (button == 1) {
    if (!press) return {WM_LBUTTONUP};
    if (s.has_last && s.last_button == 1 && time_ms - s.last_press_time <= double_click_ms) {
      s.has_last = false;  // a third press starts a new pair
      return {WM_LBUTTONDBLCLK};
    }
    s.has_last = true;
    s.last_button = 1;
    s.last_press_time = time_ms;
    return {WM_LBUTTONDOWN};
  }
  if (button == 3) {
    s.has_last = false;
    return {static_cast<UINT>(press ? WM_RBUTTONDOWN : WM_RBUTTONUP)};
  }
  return {};
}

namespace {

struct Entry {
  HWND hwnd = nullptr;
  UINT id = 0;
  UINT callback = 0;
  Pixels pixels;
  std::uint32_t backdrop = 0;
  std::string tip;
  Window win = 0;
  Pixmap picture = 0;  // the window's background: the picture at the window's size
  int w = kIconSide, h = kIconSide;
  ClickState clicks;
  bool changed = true;
  bool gone = false;
  bool standin = false;  // shown in the stand-in tray, not docked
  int slot = 0;          // the stand-in's place, 0 at the right edge
  Window tip_win = 0;    // the tip while the pointer rests on the icon
};

// The tip shows when the pointer has rested this long on an icon (as the tooltip
// control's), below the pointer by this much or, where that leaves the screen, above it.
constexpr auto kTipDelay = std::chrono::milliseconds(500);
constexpr int kTipBelow = 20, kTipAbove = 4;

// The window's side for the tray's icon size, kIconSide when the tray names none.
int icon_side(Display* dpy, Window owner, Atom size_atom) {
  Atom type = 0;
  int format = 0;
  unsigned long n = 0, after = 0;
  unsigned char* data = nullptr;
  long side = 0;
  if (XGetWindowProperty(dpy, owner, size_atom, 0, 1, False, XA_CARDINAL, &type, &format, &n, &after, &data) ==
          Success &&
      data && format == 32 && n == 1)
    side = *reinterpret_cast<long*>(data);
  if (data) XFree(data);
  return side >= 8 && side <= 256 ? static_cast<int>(side) : kIconSide;
}

}  // namespace

// The thread's loop: it brings the windows in line with the entries whenever the
// program changes them, and answers the display's events.
struct Tray::Impl {
  explicit Impl(const std::string& name) {
    plat::backend::x11_errors_install();
    dpy_ = XOpenDisplay(name.empty() ? nullptr : name.c_str());
    if (!dpy_) return;
    if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) {
      XCloseDisplay(dpy_);
      dpy_ = nullptr;
      return;
    }
    char selection[64];
    std::snprintf(selection, sizeof selection, "_NET_SYSTEM_TRAY_S%d", DefaultScreen(dpy_));
    selection_ = XInternAtom(dpy_, selection, False);
    opcode_ = XInternAtom(dpy_, "_NET_SYSTEM_TRAY_OPCODE", False);
    icon_size_ = XInternAtom(dpy_, "_NET_SYSTEM_TRAY_ICON_SIZE", False);
    xembed_info_ = XInternAtom(dpy_, "_XEMBED_INFO", False);
    window_type_ = XInternAtom(dpy_, "_NET_WM_WINDOW_TYPE", False);
    tooltip_type_ = XInternAtom(dpy_, "_NET_WM_WINDOW_TYPE_TOOLTIP", False);
    gc_ = XCreateGC(dpy_, DefaultRootWindow(dpy_), 0, nullptr);
    thread_ = std::thread([this] { run(); });
  }
  ~Impl() {
    if (!dpy_) return;
    {
      std::lock_guard g(m_);
      stop_ = true;
    }
    poke();
    thread_.join();
    for (Entry& e : entries_) forget(e);
    if (font_) XFreeFontInfo(nullptr, font_, 1);
    XFreeGC(dpy_, gc_);
    XCloseDisplay(dpy_);
    ::close(wake_[0]);
    ::close(wake_[1]);
  }

  void show(HWND hwnd, UINT id, UINT callback, const Pixels& px, std::uint32_t backdrop, const std::string& tip) {
    std::lock_guard g(m_);
    Entry* e = find(hwnd, id);
    if (!e) {
      entries_.push_back(Entry{});
      e = &entries_.back();
      e->hwnd = hwnd;
      e->id = id;
    }
    e->callback = callback;
    e->pixels = px;
    e->backdrop = backdrop;
    e->tip = tip;
    e->changed = true;
    e->gone = false;
    poke();
  }
  void remove(HWND hwnd, UINT id) {
    std::lock_guard g(m_);
    if (Entry* e = find(hwnd, id)) {
      e->gone = true;
      poke();
    }
  }
  Window window(HWND hwnd, UINT id) {
    std::lock_guard g(m_);
    const Entry* e = find(hwnd, id);
    return e ? e->win : 0;
  }

  Display* dpy_ = nullptr;

 private:
  Entry* find(HWND hwnd, UINT id) {
    for (Entry& e : entries_)
      if (e.hwnd == hwnd && e.id == id && !e.gone) return &e;
    return nullptr;
  }
  void poke() {
    const char b = 1;
    if (wake_[1] >= 0) (void)!::write(wake_[1], &b, 1);
  }

  void run() {
    for (;;) {
      {
        std::lock_guard g(m_);
        if (stop_) return;
        sync();
      }
      XFlush(dpy_);
      while (XPending(dpy_)) {
        XEvent ev;
        XNextEvent(dpy_, &ev);
        handle(ev);
      }
      int timeout = -1;
      {
        std::lock_guard g(m_);
        if (tip_for_ && !tip_shown()) {
          const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(tip_due_ - Clock::now()).count();
          if (left <= 0) {
            if (Entry* e = by_window(tip_for_)) show_tip(*e);
            tip_for_ = 0;
            continue;
          }
          timeout = static_cast<int>(left) + 1;
        }
      }
      pollfd fds[2] = {{ConnectionNumber(dpy_), POLLIN, 0}, {wake_[0], POLLIN, 0}};
      if (::poll(fds, 2, timeout) < 0) continue;
      if (fds[1].revents & POLLIN) {
        char buf[64];
        while (::read(wake_[0], buf, sizeof buf) > 0) {
        }
      }
    }
  }

  // Brings the windows in line with the entries (under m_).
  void sync() {
    for (auto it = entries_.begin(); it != entries_.end();) {
      Entry& e = *it;
      if (e.gone) {
        forget(e);
        it = entries_.erase(it);
        continue;
      }
      const bool made = !e.win;
      if (made) dock(e);
      if (e.win && e.changed) {
        XStoreName(dpy_, e.win, e.tip.c_str());
        draw(e);
      }
      // A new stand-in shows with its picture already its background.
      if (made && e.standin) XMapRaised(dpy_, e.win);
      e.changed = false;
      ++it;
    }
  }

  void forget(Entry& e) {
    hide_tip(e);
    if (e.win) XDestroyWindow(dpy_, e.win);
    if (e.picture) XFreePixmap(dpy_, e.picture);
    e.win = 0;
    e.picture = 0;
  }

  // A square window of the tray's icon size; trays size the window they embed from
  // its size hints (without them it would get a single pixel).
  Window icon_window(int x, int y, int side, unsigned long extra_events) {
    const int screen = DefaultScreen(dpy_);
    XSetWindowAttributes a{};
    a.background_pixel = BlackPixel(dpy_, screen);
    Window w = XCreateWindow(dpy_, RootWindow(dpy_, screen), x, y, static_cast<unsigned>(side),
                             static_cast<unsigned>(side), 0, CopyFromParent, InputOutput, CopyFromParent,
                             CWBackPixel, &a);
    XSelectInput(dpy_, w, ExposureMask | ButtonPressMask | ButtonReleaseMask | StructureNotifyMask | extra_events);
    XClassHint hint{const_cast<char*>("tray"), const_cast<char*>("savers")};
    XSetClassHint(dpy_, w, &hint);
    return w;
  }

  void dock(Entry& e) {
    Window owner = XGetSelectionOwner(dpy_, selection_);
    if (owner == None) {
      if (!told_no_tray_) plat::event("tray no system tray on the display");
      told_no_tray_ = true;
      stand_in(e);
      return;
    }
    int side = kIconSide;
    {
      // The tray may go at any time: a tray gone meanwhile is no tray.
      plat::backend::XErrorTrap trap(dpy_);
      side = icon_side(dpy_, owner, icon_size_);
      if (trap.error()) owner = None;
    }
    if (owner == None) {
      stand_in(e);
      return;
    }
    e.w = e.h = side;
    e.win = icon_window(0, 0, side, EnterWindowMask | LeaveWindowMask | PointerMotionMask);
    XSizeHints size{};
    size.flags = PMinSize | PBaseSize;
    size.min_width = size.min_height = size.base_width = size.base_height = side;
    XSetWMNormalHints(dpy_, e.win, &size);
    const long info[2] = {0, 1};  // XEmbed version 0, mapped
    XChangeProperty(dpy_, e.win, xembed_info_, xembed_info_, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(info), 2);
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = owner;
    ev.xclient.message_type = opcode_;
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = CurrentTime;
    ev.xclient.data.l[1] = 0;  // request to dock
    ev.xclient.data.l[2] = static_cast<long>(e.win);
    XSendEvent(dpy_, owner, False, NoEventMask, &ev);
    plat::event("tray docked " + std::to_string(e.id));
  }

  // Without a system tray the icon is a small window of its own, kept above the
  // other windows at the screen's bottom right corner (icons side by side leftwards,
  // each in the first place free), on every desktop and out of the task bar; its
  // clicks work as a docked icon's.
  void stand_in(Entry& e) {
    const int screen = DefaultScreen(dpy_);
    int slot = 0;
    while (std::any_of(entries_.begin(), entries_.end(),
                       [&](const Entry& x) { return &x != &e && x.standin && !x.gone && x.slot == slot; }))
      ++slot;
    const int gap = 2;
    const int x = DisplayWidth(dpy_, screen) - (slot + 1) * (kIconSide + gap);
    const int y = DisplayHeight(dpy_, screen) - kIconSide - gap;
    e.w = e.h = kIconSide;
    e.win = icon_window(x, y, kIconSide, EnterWindowMask | LeaveWindowMask | PointerMotionMask);
    XSizeHints size{};
    size.flags = PPosition | USPosition | PMinSize | PMaxSize;
    size.x = x;
    size.y = y;
    size.min_width = size.max_width = kIconSide;
    size.min_height = size.max_height = kIconSide;
    XSetWMNormalHints(dpy_, e.win, &size);
    set_atoms(e.win, "_NET_WM_WINDOW_TYPE", {"_NET_WM_WINDOW_TYPE_DOCK"});
    set_atoms(e.win, "_NET_WM_STATE",
              {"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_STICKY", "_NET_WM_STATE_SKIP_TASKBAR",
               "_NET_WM_STATE_SKIP_PAGER"});
    const long pid = static_cast<long>(::getpid());
    XChangeProperty(dpy_, e.win, XInternAtom(dpy_, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    e.standin = true;
    e.slot = slot;
  }

  void set_atoms(Window w, const char* property, std::initializer_list<const char*> names) {
    std::vector<Atom> atoms;
    for (const char* n : names) atoms.push_back(XInternAtom(dpy_, n, False));
    XChangeProperty(dpy_, w, XInternAtom(dpy_, property, False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(atoms.data()), static_cast<int>(atoms.size()));
  }

  // The icon's tip: a line of text at the pointer resting on the icon, in the default
  // font (its measures asked once), kept on the screen.
  void show_tip(Entry& e) {
    hide_tip(e);
    if (e.tip.empty()) return;
    const int screen = DefaultScreen(dpy_);
    if (!font_asked_) {
      font_ = XQueryFont(dpy_, XGContextFromGC(DefaultGC(dpy_, screen)));
      font_asked_ = true;
    }
    const int width = (font_ ? XTextWidth(font_, e.tip.data(), static_cast<int>(e.tip.size()))
                             : 6 * static_cast<int>(e.tip.size())) + 8;
    const int ascent = font_ ? font_->ascent : 11, descent = font_ ? font_->descent : 2;
    const int height = ascent + descent + 4;
    const int x = std::clamp(pointer_x_, 0, std::max(0, DisplayWidth(dpy_, screen) - width - 2));
    int y = pointer_y_ + kTipBelow;
    if (y + height + 2 > DisplayHeight(dpy_, screen)) y = std::max(0, pointer_y_ - height - 2 - kTipAbove);
    XSetWindowAttributes a{};
    a.override_redirect = True;
    a.background_pixel = 0xFFFFE1;  // the tip colour of the period's tooltips
    a.border_pixel = BlackPixel(dpy_, screen);
    e.tip_win = XCreateWindow(dpy_, RootWindow(dpy_, screen), x, y, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), 1, CopyFromParent, InputOutput, CopyFromParent,
                              CWOverrideRedirect | CWBackPixel | CWBorderPixel, &a);
    XSelectInput(dpy_, e.tip_win, ExposureMask);
    XChangeProperty(dpy_, e.tip_win, window_type_, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&tooltip_type_), 1);
    XClassHint hint{const_cast<char*>("tip"), const_cast<char*>("savers")};
    XSetClassHint(dpy_, e.tip_win, &hint);
    XMapRaised(dpy_, e.tip_win);
    tip_text_.assign(e.tip);
    tip_ascent_ = ascent;
  }
  void hide_tip(Entry& e) {
    if (e.tip_win) XDestroyWindow(dpy_, e.tip_win);
    e.tip_win = 0;
    if (tip_for_ == e.win) tip_for_ = 0;
  }
  bool tip_shown() const {
    return std::any_of(entries_.begin(), entries_.end(), [](const Entry& e) { return e.tip_win != 0; });
  }
  Entry* by_window(Window w) {
    for (Entry& e : entries_)
      if (!e.gone && e.win == w) return &e;
    return nullptr;
  }
  // The pointer moved onto or over an icon: its tip shows once the pointer rests there,
  // unless a button was pressed on it since the pointer came.
  void rest_on(Entry& e, int x_root, int y_root) {
    pointer_x_ = x_root;
    pointer_y_ = y_root;
    if (e.tip_win || pressed_on_ == e.win) return;
    tip_for_ = e.win;
    tip_due_ = Clock::now() + kTipDelay;
  }
  void draw_tip(const Entry& e) {
    const int screen = DefaultScreen(dpy_);
    XSetForeground(dpy_, DefaultGC(dpy_, screen), BlackPixel(dpy_, screen));
    XDrawString(dpy_, e.tip_win, DefaultGC(dpy_, screen), 4, 2 + tip_ascent_, tip_text_.data(),
                static_cast<int>(tip_text_.size()));
  }

  // Makes the picture at the window's size its background, so the server paints it
  // whenever any part shows, and shows it now: the icon scaled (nearest pixel) to
  // the largest square the window holds, centred over the backdrop.
  void draw(Entry& e) {
    const int screen = DefaultScreen(dpy_);
    if (DefaultDepth(dpy_, screen) < 24 || e.w <= 0 || e.h <= 0) return;
    auto* data = static_cast<std::uint32_t*>(std::malloc(static_cast<std::size_t>(e.w) * e.h * 4));
    if (!data) return;
    const int side = std::min(e.w, e.h), left = (e.w - side) / 2, top = (e.h - side) / 2;
    const bool has_icon = e.pixels.size() == static_cast<std::size_t>(kIconSide) * kIconSide;
    for (int y = 0; y < e.h; ++y)
      for (int x = 0; x < e.w; ++x) {
        const int ix = x - left, iy = y - top;
        const bool in = has_icon && ix >= 0 && ix < side && iy >= 0 && iy < side;
        data[static_cast<std::size_t>(y) * e.w + x] =
            in ? e.pixels[static_cast<std::size_t>(iy * kIconSide / side) * kIconSide + ix * kIconSide / side]
               : e.backdrop;
      }
    XImage* img = XCreateImage(dpy_, DefaultVisual(dpy_, screen), DefaultDepth(dpy_, screen), ZPixmap, 0,
                               reinterpret_cast<char*>(data), static_cast<unsigned>(e.w),
                               static_cast<unsigned>(e.h), 32, e.w * 4);
    if (!img) {
      std::free(data);
      return;
    }
    const Pixmap pm = XCreatePixmap(dpy_, e.win, static_cast<unsigned>(e.w), static_cast<unsigned>(e.h),
                                    static_cast<unsigned>(DefaultDepth(dpy_, screen)));
    XPutImage(dpy_, pm, gc_, img, 0, 0, 0, 0, static_cast<unsigned>(e.w), static_cast<unsigned>(e.h));
    XDestroyImage(img);  // frees data
    XSetWindowBackgroundPixmap(dpy_, e.win, pm);
    if (e.picture) XFreePixmap(dpy_, e.picture);
    e.picture = pm;
    XClearWindow(dpy_, e.win);
  }

  void handle(const XEvent& ev) {
    std::vector<UINT> msgs;
    HWND hwnd = nullptr;
    UINT callback = 0, id = 0;
    {
      std::lock_guard g(m_);
      handle_locked(ev, msgs, hwnd, callback, id);
    }
    // Posted outside the lock: the program's thread may be adding an icon meanwhile.
    if (callback)
      for (UINT m : msgs) PostMessage(hwnd, callback, id, static_cast<LPARAM>(m));
  }

  void handle_locked(const XEvent& ev, std::vector<UINT>& msgs, HWND& hwnd, UINT& callback, UINT& id) {
    Entry* e = nullptr;
    for (Entry& x : entries_)
      if (!x.gone && (x.win == ev.xany.window || (x.tip_win && x.tip_win == ev.xany.window))) e = &x;
    if (!e) return;
    if (e->tip_win == ev.xany.window) {
      if (ev.type == Expose && ev.xexpose.count == 0) draw_tip(*e);
      return;
    }
    switch (ev.type) {
      case EnterNotify:
        rest_on(*e, ev.xcrossing.x_root, ev.xcrossing.y_root);
        break;
      case MotionNotify:
        rest_on(*e, ev.xmotion.x_root, ev.xmotion.y_root);
        break;
      case LeaveNotify:
        hide_tip(*e);
        if (pressed_on_ == e->win) pressed_on_ = 0;
        break;
      case Expose:
        // The server painted the background; this also covers a tray that replaced it.
        if (e->picture)
          XCopyArea(dpy_, e->picture, e->win, gc_, ev.xexpose.x, ev.xexpose.y,
                    static_cast<unsigned>(ev.xexpose.width), static_cast<unsigned>(ev.xexpose.height),
                    ev.xexpose.x, ev.xexpose.y);
        break;
      case ConfigureNotify: {
        const int w = std::clamp(ev.xconfigure.width, 1, 256), h = std::clamp(ev.xconfigure.height, 1, 256);
        if (w != e->w || h != e->h) {
          e->w = w;
          e->h = h;
          draw(*e);
        }
        break;
      }
      case ButtonPress:
      case ButtonRelease: {
        hide_tip(*e);
        pressed_on_ = e->win;
        msgs = click_messages(e->clicks, static_cast<int>(ev.xbutton.button), ev.type == ButtonPress,
                              ev.xbutton.time, GetDoubleClickTime());
        hwnd = e->hwnd;
        callback = e->callback;
        id = e->id;
        break;
      }
      default:
        break;
    }
  }

  std::mutex m_;
  std::vector<Entry> entries_;
  bool stop_ = false;
  bool told_no_tray_ = false;
  XFontStruct* font_ = nullptr;  // the default font's measures, for the tips
  bool font_asked_ = false;
  std::string tip_text_;  // the tip shown (one at a time)
  int tip_ascent_ = 0;
  using Clock = std::chrono::steady_clock;
  Window tip_for_ = 0;          // the icon whose tip shows at tip_due_
  Clock::time_point tip_due_{};
  int pointer_x_ = 0, pointer_y_ = 0;  // where the pointer last was on an icon
  Window pressed_on_ = 0;       // the icon a button was pressed on, until the pointer leaves it
  int wake_[2] = {-1, -1};
  GC gc_ = nullptr;
  Atom selection_ = 0, opcode_ = 0, icon_size_ = 0, xembed_info_ = 0;
  Atom window_type_ = 0, tooltip_type_ = 0;  // the tips' type, asked once
  std::thread thread_;
};

Tray::Tray(const std::string& display) : impl_(std::make_unique<Impl>(display)) {}
Tray::~Tray() = default;
bool Tray::ok() const { return impl_->dpy_ != nullptr; }
void Tray::show(HWND hwnd, UINT id, UINT callback, const Pixels& pixels, std::uint32_t backdrop,
                const std::string& tip) {
  if (ok()) impl_->show(hwnd, id, callback, pixels, backdrop, tip);
}
void Tray::remove(HWND hwnd, UINT id) {
  if (ok()) impl_->remove(hwnd, id);
}
unsigned long Tray::window(HWND hwnd, UINT id) { return ok() ? impl_->window(hwnd, id) : 0; }

namespace {

// The process's icons, on $DISPLAY; lives until the process ends.
Tray& tray() {
  static Tray* t = new Tray;
  return *t;
}

bool on_x11_display() {
  const char* d = std::getenv("DISPLAY");
  return d && *d && !plat::user::headless();
}

}  // namespace

void show(HWND hwnd, UINT id, UINT callback, HICON icon, const std::string& tip) {
  if (!on_x11_display()) return;
  const COLORREF menu = GetSysColor(COLOR_MENU);
  const std::uint32_t backdrop = static_cast<std::uint32_t>(GetRValue(menu)) << 16 |
                                 static_cast<std::uint32_t>(GetGValue(menu)) << 8 | GetBValue(menu);
  tray().show(hwnd, id, callback, icon_pixels(icon), backdrop, tip);
}

void remove(HWND hwnd, UINT id) {
  if (on_x11_display()) tray().remove(hwnd, id);
}

}  // namespace plat::shell::x11
