#include "shell/x11_tray.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <initializer_list>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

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
  std::string tip;
  Window win = 0;
  int w = kIconSide, h = kIconSide;
  ClickState clicks;
  bool changed = true;
  bool gone = false;
  bool standin = false;  // shown in the stand-in tray, not docked
  Window tip_win = 0;    // the stand-in's tip while the pointer rests on the icon
};

// One connection and one thread serve every icon of the process; the thread lives
// until the process ends.
class Tray {
 public:
  void show(HWND hwnd, UINT id, UINT callback, const Pixels& px, const std::string& tip) {
    std::lock_guard g(m_);
    if (!start()) return;
    Entry* e = find(hwnd, id);
    if (!e) {
      entries_.push_back(Entry{});
      e = &entries_.back();
      e->hwnd = hwnd;
      e->id = id;
    }
    e->callback = callback;
    e->pixels = px;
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
  // Opens the connection and starts the thread on first use (under m_).
  bool start() {
    if (started_) return dpy_ != nullptr;
    started_ = true;
    dpy_ = XOpenDisplay(nullptr);
    if (!dpy_) return false;
    if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) {
      XCloseDisplay(dpy_);
      dpy_ = nullptr;
      return false;
    }
    char name[64];
    std::snprintf(name, sizeof name, "_NET_SYSTEM_TRAY_S%d", DefaultScreen(dpy_));
    selection_ = XInternAtom(dpy_, name, False);
    opcode_ = XInternAtom(dpy_, "_NET_SYSTEM_TRAY_OPCODE", False);
    xembed_info_ = XInternAtom(dpy_, "_XEMBED_INFO", False);
    std::thread([this] { run(); }).detach();
    return true;
  }

  void run() {
    for (;;) {
      {
        std::lock_guard g(m_);
        sync();
      }
      XFlush(dpy_);
      while (XPending(dpy_)) {
        XEvent ev;
        XNextEvent(dpy_, &ev);
        handle(ev);
      }
      pollfd fds[2] = {{ConnectionNumber(dpy_), POLLIN, 0}, {wake_[0], POLLIN, 0}};
      if (::poll(fds, 2, -1) < 0) continue;
      if (fds[1].revents & POLLIN) {
        char buf[64];
        while (::read(wake_[0], buf, sizeof buf) > 0) {
        }
      }
    }
  }

  // Brings the docked windows in line with the entries (under m_).
  void sync() {
    for (auto it = entries_.begin(); it != entries_.end();) {
      Entry& e = *it;
      if (e.gone) {
        hide_tip(e);
        if (e.win) XDestroyWindow(dpy_, e.win);
        it = entries_.erase(it);
        continue;
      }
      if (!e.win) dock(e);
      if (e.win && e.changed) {
        XStoreName(dpy_, e.win, e.tip.c_str());
        draw(e);
      }
      e.changed = false;
      ++it;
    }
  }

  void dock(Entry& e) {
    Window owner = XGetSelectionOwner(dpy_, selection_);
    if (owner == None) {
      if (!told_no_tray_) plat::event("tray no system tray on the display");
      told_no_tray_ = true;
      stand_in(e);
      return;
    }
    const int screen = DefaultScreen(dpy_);
    e.win = XCreateSimpleWindow(dpy_, RootWindow(dpy_, screen), 0, 0, kIconSide, kIconSide, 0, 0,
                                BlackPixel(dpy_, screen));
    XSelectInput(dpy_, e.win, ExposureMask | ButtonPressMask | ButtonReleaseMask | StructureNotifyMask);
    const long info[2] = {0, 1};  // XEmbed version 0, mapped
    XChangeProperty(dpy_, e.win, xembed_info_, xembed_info_, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(info), 2);
    XClassHint hint{const_cast<char*>("tray"), const_cast<char*>("savers")};
    XSetClassHint(dpy_, e.win, &hint);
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
  // other windows at the screen's bottom right corner (icons side by side leftwards),
  // on every desktop and out of the task bar; its clicks work as a docked icon's.
  void stand_in(Entry& e) {
    const int screen = DefaultScreen(dpy_);
    int slot = 0;
    for (const Entry& x : entries_)
      if (&x != &e && x.standin && !x.gone) ++slot;
    const int gap = 2;
    const int x = DisplayWidth(dpy_, screen) - (slot + 1) * (kIconSide + gap);
    const int y = DisplayHeight(dpy_, screen) - kIconSide - gap;
    XSetWindowAttributes a{};
    a.background_pixel = BlackPixel(dpy_, screen);
    e.win = XCreateWindow(dpy_, RootWindow(dpy_, screen), x, y, kIconSide, kIconSide, 0, CopyFromParent,
                          InputOutput, CopyFromParent, CWBackPixel, &a);
    XSelectInput(dpy_, e.win,
                 ExposureMask | ButtonPressMask | ButtonReleaseMask | StructureNotifyMask | EnterWindowMask |
                     LeaveWindowMask);
    XSizeHints size{};
    size.flags = PPosition | USPosition | PMinSize | PMaxSize;
    size.x = x;
    size.y = y;
    size.min_width = size.max_width = kIconSide;
    size.min_height = size.max_height = kIconSide;
    XSetWMNormalHints(dpy_, e.win, &size);
    XClassHint hint{const_cast<char*>("tray"), const_cast<char*>("savers")};
    XSetClassHint(dpy_, e.win, &hint);
    set_atoms(e.win, "_NET_WM_WINDOW_TYPE", {"_NET_WM_WINDOW_TYPE_DOCK"});
    set_atoms(e.win, "_NET_WM_STATE",
              {"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_STICKY", "_NET_WM_STATE_SKIP_TASKBAR",
               "_NET_WM_STATE_SKIP_PAGER"});
    const long pid = static_cast<long>(::getpid());
    XChangeProperty(dpy_, e.win, XInternAtom(dpy_, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    XMapRaised(dpy_, e.win);
    e.standin = true;
  }

  void set_atoms(Window w, const char* property, std::initializer_list<const char*> names) {
    std::vector<Atom> atoms;
    for (const char* n : names) atoms.push_back(XInternAtom(dpy_, n, False));
    XChangeProperty(dpy_, w, XInternAtom(dpy_, property, False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(atoms.data()), static_cast<int>(atoms.size()));
  }

  // The stand-in's tip: a line of text above the icon while the pointer rests on it.
  void show_tip(Entry& e) {
    hide_tip(e);
    if (e.tip.empty()) return;
    const int screen = DefaultScreen(dpy_);
    XFontStruct* font = XQueryFont(dpy_, XGContextFromGC(DefaultGC(dpy_, screen)));
    const int width = (font ? XTextWidth(font, e.tip.data(), static_cast<int>(e.tip.size())) : 6 * static_cast<int>(e.tip.size())) + 8;
    const int ascent = font ? font->ascent : 11, descent = font ? font->descent : 2;
    if (font) XFreeFontInfo(nullptr, font, 0);
    const int height = ascent + descent + 4;
    Window child = 0;
    int rx = 0, ry = 0;
    XTranslateCoordinates(dpy_, e.win, RootWindow(dpy_, screen), 0, 0, &rx, &ry, &child);
    const int x = std::clamp(rx + kIconSide - width, 0, std::max(0, DisplayWidth(dpy_, screen) - width));
    const int y = std::max(0, ry - height - 2);
    XSetWindowAttributes a{};
    a.override_redirect = True;
    a.background_pixel = 0xFFFFE1;  // the tip colour of the period's tooltips
    a.border_pixel = BlackPixel(dpy_, screen);
    e.tip_win = XCreateWindow(dpy_, RootWindow(dpy_, screen), x, y, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), 1, CopyFromParent, InputOutput, CopyFromParent,
                              CWOverrideRedirect | CWBackPixel | CWBorderPixel, &a);
    XSelectInput(dpy_, e.tip_win, ExposureMask);
    XMapRaised(dpy_, e.tip_win);
    tip_text_.assign(e.tip);
    tip_ascent_ = ascent;
  }
  void hide_tip(Entry& e) {
    if (e.tip_win) XDestroyWindow(dpy_, e.tip_win);
    e.tip_win = 0;
  }
  void draw_tip(const Entry& e) {
    const int screen = DefaultScreen(dpy_);
    XSetForeground(dpy_, DefaultGC(dpy_, screen), BlackPixel(dpy_, screen));
    XDrawString(dpy_, e.tip_win, DefaultGC(dpy_, screen), 4, 2 + tip_ascent_, tip_text_.data(),
                static_cast<int>(tip_text_.size()));
  }

  void draw(const Entry& e) {
    if (e.pixels.empty() || e.w <= 0 || e.h <= 0) return;
    const int screen = DefaultScreen(dpy_);
    if (DefaultDepth(dpy_, screen) < 24) return;
    auto* data = static_cast<std::uint32_t*>(std::malloc(static_cast<std::size_t>(e.w) * e.h * 4));
    if (!data) return;
    // The icon scaled to the window, nearest pixel.
    for (int y = 0; y < e.h; ++y)
      for (int x = 0; x < e.w; ++x)
        data[static_cast<std::size_t>(y) * e.w + x] =
            e.pixels[static_cast<std::size_t>(y * kIconSide / e.h) * kIconSide + x * kIconSide / e.w];
    XImage* img = XCreateImage(dpy_, DefaultVisual(dpy_, screen), DefaultDepth(dpy_, screen), ZPixmap, 0,
                               reinterpret_cast<char*>(data), static_cast<unsigned>(e.w),
                               static_cast<unsigned>(e.h), 32, e.w * 4);
    if (!img) {
      std::free(data);
      return;
    }
    XPutImage(dpy_, e.win, DefaultGC(dpy_, screen), img, 0, 0, 0, 0, static_cast<unsigned>(e.w),
              static_cast<unsigned>(e.h));
    XDestroyImage(img);  // frees data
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
        if (e->standin) show_tip(*e);
        break;
      case LeaveNotify:
        hide_tip(*e);
        break;
      case Expose:
        if (ev.xexpose.count == 0) draw(*e);
        break;
      case ConfigureNotify:
        e->w = std::clamp(ev.xconfigure.width, 1, 256);
        e->h = std::clamp(ev.xconfigure.height, 1, 256);
        break;
      case ButtonPress:
      case ButtonRelease: {
        hide_tip(*e);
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
  bool started_ = false;
  bool told_no_tray_ = false;
  std::string tip_text_;  // the tip shown (one at a time)
  int tip_ascent_ = 0;
  Display* dpy_ = nullptr;
  int wake_[2] = {-1, -1};
  Atom selection_ = 0, opcode_ = 0, xembed_info_ = 0;
};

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
  if (on_x11_display()) tray().show(hwnd, id, callback, icon_pixels(icon), tip);
}

void remove(HWND hwnd, UINT id) {
  if (on_x11_display()) tray().remove(hwnd, id);
}

}  // namespace plat::shell::x11
