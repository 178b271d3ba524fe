// The desktop window on a real display, in this process: each case on an X server of
// its own, with and without Debian's openbox window manager, real input through
// xdotool. A window shows one caption, its own, with no frame of the window manager's;
// the program's windows show on the display where they are on the screen, an owned
// window at its own place; dragging a caption moves its window on the display and on
// the screen alike; the desktop window keeps the main window's name.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "kernel/state.h"
#include "testing/programs/xdisplay.h"
#include "winapi.h"

// After the platform's headers: Xlib's macros (None, Success ...) would clash with theirs.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using plat::testing::eventually;

// This process's window on the display as another client sees it.
struct Seen {
  bool found = false;
  int x = 0, y = 0, w = 0, h = 0;  // on the root window
  long frame[4] = {0, 0, 0, 0};    // _NET_FRAME_EXTENTS: left, right, top, bottom
  std::string type, title;
};

class Look {
 public:
  Look() : d_(XOpenDisplay(nullptr)) {}
  ~Look() {
    if (d_) XCloseDisplay(d_);
  }
  Look(const Look&) = delete;
  Look& operator=(const Look&) = delete;
  bool ok() const { return d_ != nullptr; }

  // The viewable window of this process that is no popup (none: not found).
  Seen window() {
    Seen s;
    find(DefaultRootWindow(d_), &s);
    return s;
  }

  // The root window's pixel at (x, y), 0x00RRGGBB.
  std::uint32_t pixel(int x, int y) {
    XImage* img = XGetImage(d_, DefaultRootWindow(d_), x, y, 1, 1, AllPlanes, ZPixmap);
    if (!img) return 0xFFFFFFFFu;
    const auto v = static_cast<std::uint32_t>(XGetPixel(img, 0, 0) & 0xFFFFFF);
    XDestroyImage(img);
    return v;
  }

 private:
  bool cardinals(Window w, const char* name, Atom type, long* out, int count) {
    Atom got = 0;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    bool ok = XGetWindowProperty(d_, w, XInternAtom(d_, name, False), 0, count, False, type, &got, &format, &n, &after,
                                 &data) == Success &&
              data && format == 32 && n == static_cast<unsigned long>(count);
    if (ok)
      for (int i = 0; i < count; ++i) out[i] = reinterpret_cast<long*>(data)[i];
    if (data) XFree(data);
    return ok;
  }

  void find(Window parent, Seen* s) {
    Window root = 0, up = 0, *kids = nullptr;
    unsigned n = 0;
    if (!XQueryTree(d_, parent, &root, &up, &kids, &n)) return;
    for (unsigned i = 0; i < n && !s->found; ++i) {
      XWindowAttributes a{};
      if (!XGetWindowAttributes(d_, kids[i], &a) || a.map_state != IsViewable) continue;
      long pid = -1;
      if (!cardinals(kids[i], "_NET_WM_PID", XA_CARDINAL, &pid, 1) || pid != ::getpid()) {
        find(kids[i], s);  // a frame holds its client
        continue;
      }
      if (a.override_redirect) continue;
      s->found = true;
      s->w = a.width;
      s->h = a.height;
      Window child = 0;
      XTranslateCoordinates(d_, kids[i], DefaultRootWindow(d_), 0, 0, &s->x, &s->y, &child);
      cardinals(kids[i], "_NET_FRAME_EXTENTS", XA_CARDINAL, s->frame, 4);
      long type = 0;
      if (cardinals(kids[i], "_NET_WM_WINDOW_TYPE", XA_ATOM, &type, 1)) {
        char* name = XGetAtomName(d_, static_cast<Atom>(type));
        s->type = name ? name : "";
        if (name) XFree(name);
      }
      char* name = nullptr;
      if (XFetchName(d_, kids[i], &name) && name) {
        s->title = name;
        XFree(name);
      }
    }
    if (kids) XFree(kids);
  }

  Display* d_ = nullptr;
};

// Where the last left button press in a TestWindow's client area was (client
// coordinates), and how many there were.
std::atomic<int> g_presses{0};
std::atomic<int> g_press_x{0}, g_press_y{0};

LRESULT CALLBACK test_proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_LBUTTONDOWN) {
    g_press_x = GET_X_LPARAM(l);
    g_press_y = GET_Y_LPARAM(l);
    ++g_presses;
    return 0;
  }
  return DefWindowProc(h, m, w, l);
}

// A window of the dialog kind: a caption with a close box, a fixed frame, grey.
HWND make_window(const char* caption, int x, int y, int w, int h, HWND owner = nullptr) {
  WNDCLASS wc{};
  wc.lpfnWndProc = test_proc;
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = "DesktopWindowTest";
  RegisterClass(&wc);
  return CreateWindowEx(WS_EX_DLGMODALFRAME, "DesktopWindowTest", caption,
                        WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, x, y, w, h, owner, nullptr, nullptr, nullptr);
}

std::uint32_t rgb_of(COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }

class DesktopOnDisplay : public plat::testing::OwnDisplayTest {
 protected:
  // Pumps this thread's messages until `done`, for at most `timeout_ms`.
  static bool pump_until(const std::function<bool()>& done, int timeout_ms = 20000) {
    return eventually(
        [&] {
          pump();
          return done();
        },
        timeout_ms);
  }

  // Runs `work` on a thread of its own while this thread pumps its messages (a move
  // loop runs in them), until the work is done.
  static void while_pumping(const std::function<void()>& work) {
    std::atomic<bool> done{false};
    std::thread helper([&] {
      work();
      done = true;
    });
    pump_until([&] { return done.load(); }, 120000);
    helper.join();
  }

};

// A captioned window alone, and with an owned window centred on the screen: the
// desktop window covers both where they are on the screen (the screen is the display's
// size), wholly on the display, with no frame of the window manager's around it: one
// caption, the window's own, drawn where it is. It stays an ordinary window named
// after the main window.
TEST_F(DesktopOnDisplay, WindowsShowWhereTheyAreOnTheScreenWithTheirOwnCaptionOnly) {
  struct Case {
    bool wm;
    int x, y;     // the main window
    bool owned;   // an owned window centred on the screen shows too
  } cases[] = {
      {false, 20, 30, false}, {true, 20, 30, false}, {false, 0, 0, true}, {true, 0, 0, true}, {true, 120, 40, true},
  };
  constexpr int kW = 300, kH = 200, kOwnedW = 200, kOwnedH = 120;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.wm ? "openbox" : "no window manager") + ", main window at " + std::to_string(c.x) +
                 "," + std::to_string(c.y) + (c.owned ? ", an owned window centred" : ""));
    std::string why;
    if (!own_display(c.wm, &why)) GTEST_SKIP() << "no display of its own for this test: " << why;
    Look look;
    ASSERT_TRUE(look.ok());
    HWND main = make_window("Settings", c.x, c.y, kW, kH);
    ASSERT_NE(main, nullptr);
    int left = c.x, top = c.y, right = c.x + kW, bottom = c.y + kH;
    const int ox = (kWidth - kOwnedW) / 2, oy = (kHeight - kOwnedH) / 2;
    HWND owned = nullptr;
    if (c.owned) {
      owned = make_window("Change Password", ox, oy, kOwnedW, kOwnedH, main);
      ASSERT_NE(owned, nullptr);
      left = std::min(left, ox);
      top = std::min(top, oy);
      right = std::max(right, ox + kOwnedW);
      bottom = std::max(bottom, oy + kOwnedH);
    }
    Seen s;
    EXPECT_TRUE(pump_until([&] {
      s = look.window();
      return s.found && s.x == left && s.y == top && s.w == right - left && s.h == bottom - top;
    })) << "the window is at " << s.x << "," << s.y << " " << s.w << "x" << s.h << ", not at " << left << "," << top
        << " " << right - left << "x" << bottom - top;
    EXPECT_EQ(s.frame[0] + s.frame[1] + s.frame[2] + s.frame[3], 0)
        << "the window manager framed it: left " << s.frame[0] << ", right " << s.frame[1] << ", top " << s.frame[2]
        << ", bottom " << s.frame[3];
    EXPECT_EQ(s.title, "Settings");
    if (c.wm) {
      EXPECT_EQ(s.type, "_NET_WM_WINDOW_TYPE_NORMAL");
    }
    // The front window's caption (the active colour) shows at its place on the screen.
    RECT front{};
    GetWindowRect(owned ? owned : main, &front);
    const std::uint32_t active = rgb_of(GetSysColor(COLOR_ACTIVECAPTION));
    std::uint32_t at = 0;
    // Right of its text, left of its close box.
    const int px = front.right - 40, py = front.top + 10;
    EXPECT_TRUE(pump_until([&] { return (at = look.pixel(px, py)) == active; }))
        << "the pixel in the caption at " << px << "," << py << " is " << std::hex << at;
    if (owned) DestroyWindow(owned);
    DestroyWindow(main);
  }
}

// Dragging a window's caption 100 x 50 pixels with the left button moves the window on
// the display by as much (the window manager moves it where there is one), and the
// window on the screen with it: GetWindowRect says where it shows, and the next click
// lands at its point in the window.
TEST_F(DesktopOnDisplay, DraggingTheCaptionMovesTheWindow) {
  for (bool wm : {false, true}) {
    SCOPED_TRACE(wm ? "openbox" : "no window manager");
    std::string why;
    if (!own_display(wm, &why)) GTEST_SKIP() << "no display of its own for this test: " << why;
    Look look;
    ASSERT_TRUE(look.ok());
    HWND w = make_window("Drag me", 100, 100, 300, 200);
    ASSERT_NE(w, nullptr);
    Seen start, s;
    ASSERT_TRUE(pump_until([&] {
      start = look.window();
      return start.found && start.w == 300 && start.h == 200;
    }));
    const int to_x = start.x + 100, to_y = start.y + 50;
    bool moved = false;
    while_pumping([&] {
      // Pressed in the caption, away from the close box; then the pointer goes to the
      // place, a pixel either way until the window is there (a window manager takes the
      // move over a moment after the press).
      if (xdotool({"mousemove", std::to_string(start.x + 150), std::to_string(start.y + 10), "mousedown", "1"}) != 0)
        return;
      int i = 0;
      moved = eventually(
          [&] {
            xdotool({"mousemove", std::to_string(start.x + 250 + (i++ & 1)), std::to_string(start.y + 60)});
            Seen now = look.window();
            return now.found && (now.x == to_x || now.x == to_x + 1) && now.y == to_y;
          },
          30000);
      xdotool({"mouseup", "1"});
    });
    EXPECT_TRUE(moved) << "the window did not follow the pointer";
    // On the screen it moved by as much.
    RECT r{};
    EXPECT_TRUE(pump_until([&] {
      s = look.window();
      GetWindowRect(w, &r);
      return s.found && r.left - 100 == s.x - start.x && r.top - 100 == s.y - start.y;
    })) << "moved by " << s.x - start.x << "," << s.y - start.y << " on the display, by " << r.left - 100 << ","
        << r.top - 100 << " on the screen";
    // A click in the window lands where it is.
    POINT origin{0, 0};
    ClientToScreen(w, &origin);
    const int presses = g_presses.load();
    while_pumping([&] { xdotool({"mousemove", std::to_string(s.x + 150), std::to_string(s.y + 100), "click", "1"}); });
    EXPECT_TRUE(pump_until([&] { return g_presses.load() > presses; })) << "the click after the drag did not arrive";
    EXPECT_EQ(g_press_x.load(), 150 - (origin.x - r.left));
    EXPECT_EQ(g_press_y.load(), 100 - (origin.y - r.top));
    DestroyWindow(w);
  }
}

// The desktop window keeps the main window's name while another window of the program
// opens in front of it and closes, also where the main window has no caption.
TEST_F(DesktopOnDisplay, TheDesktopWindowKeepsTheMainWindowsName) {
  struct Case {
    const char* caption;
    const char* title;
  } cases[] = {{"Custom List", "Custom List"}, {"", "Screen Saver"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("main caption \"") + c.caption + "\"");
    std::string why;
    if (!own_display(true, &why)) GTEST_SKIP() << "no display of its own for this test: " << why;
    Look look;
    ASSERT_TRUE(look.ok());
    HWND main = make_window(c.caption, 100, 100, 400, 300);
    ASSERT_NE(main, nullptr);
    Seen s;
    ASSERT_TRUE(pump_until([&] {
      s = look.window();
      return s.found && s.w == 400;
    }));
    EXPECT_EQ(s.title, c.title);
    // Another window in front (its caption in the active colour at its place), then
    // gone (the main window's grey client area there again).
    HWND sub = make_window("Lumivox Savers!", 150, 150, 300, 100);
    ASSERT_NE(sub, nullptr);
    const std::uint32_t active = rgb_of(GetSysColor(COLOR_ACTIVECAPTION));
    // Its caption, on the display where the main window's corner is.
    ASSERT_TRUE(pump_until([&] { return look.pixel(s.x + 100, s.y + 60) == active; }));
    s = look.window();
    EXPECT_EQ(s.title, c.title);
    DestroyWindow(sub);
    const Seen main_seen = s;
    ASSERT_TRUE(pump_until(
        [&] { return look.pixel(main_seen.x + 100, main_seen.y + 60) == rgb_of(GetSysColor(COLOR_BTNFACE)); }));
    s = look.window();
    EXPECT_EQ(s.title, c.title);
    DestroyWindow(main);
  }
}

}  // namespace
