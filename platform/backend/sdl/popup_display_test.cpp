// The platform's popups and a saver's grab on a real display, in this process: each
// test on an X server of its own, with Debian's openbox window manager where the window
// manager matters, real input through xdotool. A tracked menu shows at its point as an
// undecorated popup, holds the pointer and keyboard, and ends with no choice on a click
// outside it or Escape, leaving nothing on the display; a combo box's list shows apart
// from its dialog's window, whose title stays; a saver's grab is let go while its loop
// does not run and at the server as it ends, taken again once lost or freed by another
// client, and a windowed run grabs nothing.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "backend/backend.h"
#include "kernel/state.h"
#include "testing/programs/xdisplay.h"
#include "winapi.h"

// After the platform's headers: Xlib's macros (None, Success ...) would clash with theirs.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

using plat::testing::eventually;
using Clock = std::chrono::steady_clock;

long ms_since(Clock::time_point t) {
  return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count());
}

// What another client sees on the display: this process's windows, and whether it could
// take the pointer or the keyboard.
class Look {
 public:
  Look() : d_(XOpenDisplay(nullptr)) {}
  ~Look() {
    if (d_) XCloseDisplay(d_);
  }
  Look(const Look&) = delete;
  Look& operator=(const Look&) = delete;
  bool ok() const { return d_ != nullptr; }

  struct Win {
    Window id = 0;
    int x = 0, y = 0, w = 0, h = 0;  // on the root window
    bool override_redirect = false;
    bool framed = false;             // its parent is not the root (a window manager's frame)
    std::string type;                // _NET_WM_WINDOW_TYPE's last name, or empty
    std::string title;
  };

  // The viewable windows of this process: its popups (override-redirect) or the others.
  std::vector<Win> windows(bool popups) {
    std::vector<Win> out;
    collect(DefaultRootWindow(d_), popups, out);
    return out;
  }

  // Whether nobody holds the pointer (the keyboard): another client's grab succeeds.
  bool pointer_free() {
    const bool got = XGrabPointer(d_, DefaultRootWindow(d_), False, ButtonPressMask, GrabModeAsync, GrabModeAsync,
                                  None, None, CurrentTime) == GrabSuccess;
    if (got) XUngrabPointer(d_, CurrentTime);
    XSync(d_, False);
    return got;
  }
  // Holds (or lets go of) the server: other clients' requests wait meanwhile.
  bool hold_server(bool hold) {
    if (hold) XGrabServer(d_);
    else XUngrabServer(d_);
    XSync(d_, False);
    return true;
  }
  // Holds (or lets go of) the pointer as another program might.
  bool hold_pointer(bool hold) {
    bool ok = true;
    if (hold)
      ok = XGrabPointer(d_, DefaultRootWindow(d_), False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None, None,
                        CurrentTime) == GrabSuccess;
    else
      XUngrabPointer(d_, CurrentTime);
    XSync(d_, False);
    return ok;
  }
  bool keyboard_free() {
    const bool got =
        XGrabKeyboard(d_, DefaultRootWindow(d_), False, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess;
    if (got) XUngrabKeyboard(d_, CurrentTime);
    XSync(d_, False);
    return got;
  }

 private:
  long property(Window w, const char* name, Atom type, std::string* text = nullptr) {
    Atom a = XInternAtom(d_, name, False), got = 0;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    long v = -1;
    if (XGetWindowProperty(d_, w, a, 0, 256, False, type, &got, &format, &n, &after, &data) == Success && data &&
        n > 0) {
      if (text && format == 8) text->assign(reinterpret_cast<char*>(data), n);
      else if (format == 32) v = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
    }
    if (data) XFree(data);
    return v;
  }

  void collect(Window parent, bool popups, std::vector<Win>& out) {
    Window root = 0, up = 0, *kids = nullptr;
    unsigned n = 0;
    if (!XQueryTree(d_, parent, &root, &up, &kids, &n)) return;
    for (unsigned i = 0; i < n; ++i) {
      XWindowAttributes a{};
      if (!XGetWindowAttributes(d_, kids[i], &a) || a.map_state != IsViewable) continue;
      if (property(kids[i], "_NET_WM_PID", XA_CARDINAL) != ::getpid()) {
        collect(kids[i], popups, out);  // a frame holds its client
        continue;
      }
      if ((a.override_redirect != 0) != popups) continue;
      Win w;
      w.id = kids[i];
      w.w = a.width;
      w.h = a.height;
      w.override_redirect = a.override_redirect != 0;
      w.framed = parent != root;
      Window child = 0;
      XTranslateCoordinates(d_, kids[i], root, 0, 0, &w.x, &w.y, &child);
      const long type = property(kids[i], "_NET_WM_WINDOW_TYPE", XA_ATOM);
      if (type > 0) {
        char* name = XGetAtomName(d_, static_cast<Atom>(type));
        w.type = name ? name : "";
        if (name) XFree(name);
      }
      property(kids[i], "_NET_WM_NAME", XInternAtom(d_, "UTF8_STRING", False), &w.title);
      if (w.title.empty()) {
        char* name = nullptr;
        if (XFetchName(d_, kids[i], &name) && name) {
          w.title = name;
          XFree(name);
        }
      }
      out.push_back(w);
    }
    if (kids) XFree(kids);
  }

  Display* d_ = nullptr;
};

HMENU two_items() {
  HMENU m = CreatePopupMenu();
  AppendMenu(m, MF_STRING, 7, "&Properties");
  AppendMenu(m, MF_STRING, 8, "&About");
  return m;
}

class PopupsOnDisplay : public plat::testing::OwnDisplayTest {};

// ---- Where a tracked menu shows -----------------------------------------------------

// The last tracking of a menu_owner_proc window: its result, once it ended.
std::atomic<bool> g_tracked{false};
std::atomic<UINT> g_chosen{0};

// Tracks the window's menu (GWLP_USERDATA) at the pointer on a right click.
LRESULT CALLBACK menu_owner_proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_RBUTTONUP) {
    POINT p{};
    GetCursorPos(&p);
    g_chosen = static_cast<UINT>(TrackPopupMenu(reinterpret_cast<HMENU>(GetWindowLongPtr(h, GWLP_USERDATA)),
                                                TPM_RETURNCMD, p.x, p.y, 0, h, nullptr));
    g_tracked = true;
    return 0;
  }
  return DefWindowProc(h, m, w, l);
}

HWND make_owner(const char* caption, DWORD style, int x, int y, int w, int h, HMENU menu) {
  WNDCLASS wc{};
  wc.lpfnWndProc = menu_owner_proc;
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = "MenuOwnerTest";
  RegisterClass(&wc);
  HWND o = CreateWindowEx(0, "MenuOwnerTest", caption, style, x, y, w, h, nullptr, nullptr, nullptr, nullptr);
  SetWindowLongPtr(o, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(menu));
  return o;
}

// Runs `work` on a thread of its own while this thread tracks a menu of `owner`
// (`track` returns once the tracking ended). Should the tracking outlast the work by
// 20 s, a posted Escape ends it, and the result says so (false).
bool while_tracking(HWND owner, const std::function<void()>& track, const std::function<void()>& work) {
  std::atomic<bool> done{false}, rescued{false};
  std::thread helper([&] {
    work();
    if (!eventually([&] { return done.load(); }, 20000)) {
      rescued = true;
      PostMessage(owner, WM_KEYDOWN, VK_ESCAPE, 0);
    }
  });
  track();
  done = true;
  helper.join();
  return !rescued;
}

struct MenuSeen {
  Look::Win menu;
  bool found = false, held = false;
};

// A menu tracked at the pointer shows there as a popup no window manager frames: with
// the program showing nothing else (its owner hidden, as a tray utility's), and over
// its window on the desktop, with and without openbox. The pointer's point is one of
// its corners (the menu opens to the point's other side where it would leave the
// screen).
TEST_F(PopupsOnDisplay, AMenuShowsAtItsPointAsAnUndecoratedPopup) {
  struct Case {
    bool wm;
    bool dialog;  // a right click on a window shown on the desktop; else the pointer alone
    int x, y;     // the pointer on the display (alone)
  } cases[] = {
      {false, false, 600, 440}, {true, false, 600, 440}, {true, false, 30, 20},
      {false, true, 0, 0},      {true, true, 0, 0},
  };
  // While this thread tracks: waits for this process's menu and for it to hold the
  // pointer and keyboard, notes it, then presses Escape.
  auto note_menu_then_escape = [this](MenuSeen* seen) {
    Look look;
    seen->found = eventually(
        [&] {
          auto pops = look.windows(true);
          if (pops.empty()) return false;
          seen->menu = pops[0];
          return true;
        },
        20000);
    seen->held = eventually([&] { return !look.pointer_free() && !look.keyboard_free(); }, 10000);
    xdotool({"key", "Escape"});
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.wm ? "openbox" : "no window manager") + (c.dialog ? ", over a window" : ", alone") +
                 " at " + std::to_string(c.x) + "," + std::to_string(c.y));
    std::string why;
    if (!own_display(c.wm, &why)) GTEST_SKIP() << "no display of its own for this test: " << why;
    Look look;
    ASSERT_TRUE(look.ok());
    HMENU menu = two_items();
    MenuSeen seen;
    int px = c.x, py = c.y;
    g_tracked = false;
    g_chosen = 99;
    HWND owner = nullptr;
    bool ended = false;
    if (!c.dialog) {
      owner = make_owner("Owner", WS_POPUP, 0, 0, 10, 10, menu);
      SetForegroundWindow(owner);
      ASSERT_EQ(xdotool({"mousemove", std::to_string(px), std::to_string(py)}), 0);
      // The platform's cursor follows the pointer over none of its windows.
      POINT p{};
      ASSERT_TRUE(eventually([&] {
        pump();
        GetCursorPos(&p);
        return p.x == px && p.y == py;
      })) << p.x << "," << p.y;
      ended = while_tracking(
          owner,
          [&] { g_chosen = static_cast<UINT>(TrackPopupMenu(menu, TPM_RETURNCMD, p.x, p.y, 0, owner, nullptr)); },
          [&] { note_menu_then_escape(&seen); });
    } else {
      // A captioned window away from the middle of the screen: its window on the
      // display shows it elsewhere, so screen and display positions differ.
      owner = make_owner("Owner", WS_POPUP | WS_CAPTION | WS_VISIBLE, 20, 30, 300, 200, menu);
      ASSERT_NE(owner, nullptr);
      std::vector<Look::Win> wins;
      ASSERT_TRUE(eventually(
          [&] {
            pump();
            wins = look.windows(false);
            return !wins.empty() && wins[0].w == 300;
          },
          20000));
      px = wins[0].x + 250;
      py = wins[0].y + 150;
      bool right_clicked = false;
      ended = while_tracking(
          owner,
          [&] {
            eventually(
                [&] {
                  pump();
                  return g_tracked.load();
                },
                60000);
          },
          [&] {
            right_clicked = xdotool({"mousemove", std::to_string(px), std::to_string(py), "click", "3"}) == 0;
            if (right_clicked) note_menu_then_escape(&seen);
          });
      ASSERT_TRUE(right_clicked);
      ASSERT_TRUE(g_tracked.load()) << "the right click tracked no menu";
    }
    EXPECT_TRUE(ended) << "Escape did not end the menu";
    ASSERT_TRUE(seen.found) << "no menu of this process on the display";
    const Look::Win& m = seen.menu;
    EXPECT_TRUE(m.override_redirect);
    EXPECT_FALSE(m.framed);
    EXPECT_EQ(m.type, "_NET_WM_WINDOW_TYPE_POPUP_MENU");
    EXPECT_GE(m.x, 0);
    EXPECT_GE(m.y, 0);
    EXPECT_LE(m.x + m.w, kWidth);
    EXPECT_LE(m.y + m.h, kHeight);
    double nearest = 1e9;
    for (int cx : {m.x, m.x + m.w})
      for (int cy : {m.y, m.y + m.h}) nearest = std::min(nearest, std::hypot(cx - px, cy - py));
    EXPECT_LE(nearest, 32) << "menu at " << m.x << "," << m.y << " " << m.w << "x" << m.h << ", pointer at " << px
                           << "," << py;
    EXPECT_TRUE(seen.held) << "the menu did not hold the pointer and keyboard";
    EXPECT_EQ(g_chosen.load(), 0u);
    DestroyWindow(owner);
    DestroyMenu(menu);
  }
}

// ---- How a tracking ends ------------------------------------------------------------

// A click outside the menu and Escape each end the tracking at once with no choice,
// with and without a window manager, and the menu leaves the display.
TEST_F(PopupsOnDisplay, AClickOutsideOrEscapeEndsTheMenuWithNoChoice) {
  struct Case {
    bool wm;
    std::vector<std::string> input;
  } cases[] = {
      {false, {"mousemove", "40", "420", "click", "1"}},
      {true, {"mousemove", "40", "420", "click", "1"}},
      {true, {"mousemove", "40", "420", "click", "3"}},
      {false, {"key", "Escape"}},
      {true, {"key", "Escape"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.wm ? "openbox, " : "no window manager, ") + c.input[c.input.size() - 2] + " " +
                 c.input.back());
    std::string why;
    if (!own_display(c.wm, &why)) GTEST_SKIP() << "no display of its own for this test: " << why;
    Look look;
    ASSERT_TRUE(look.ok());
    HMENU menu = two_items();
    HWND owner = make_owner("Owner", WS_POPUP, 0, 0, 10, 10, menu);
    SetForegroundWindow(owner);
    std::atomic<long> sent_ms{-1};  // when the input started, from `start`
    bool held = false;
    UINT chosen = 99;
    long ended_ms = 0;
    const auto start = Clock::now();
    const bool ended = while_tracking(
        owner,
        [&] {
          chosen = static_cast<UINT>(TrackPopupMenu(menu, TPM_RETURNCMD, 200, 150, 0, owner, nullptr));
          ended_ms = ms_since(start);
        },
        [&] {
          Look other;
          held = eventually(
              [&] { return !other.windows(true).empty() && !other.pointer_free() && !other.keyboard_free(); }, 20000);
          if (!held) return;
          const long before = ms_since(start);
          if (xdotool(c.input) == 0) sent_ms = before;
        });
    EXPECT_TRUE(ended) << "the input did not end the menu";
    ASSERT_TRUE(held) << "the menu did not show and hold the pointer and keyboard";
    ASSERT_GE(sent_ms.load(), 0);
    EXPECT_EQ(chosen, 0u);
    // How soon is printed, not judged (a loaded machine may be slow): from xdotool's
    // start, which takes a part of that time itself.
    std::printf("tracking ended %ld ms after xdotool started\n", ended_ms - sent_ms.load());
    EXPECT_TRUE(eventually([&] {
      pump();
      return look.windows(true).empty();
    })) << "a menu window stayed on the display";
    EXPECT_TRUE(look.pointer_free());
    EXPECT_TRUE(look.keyboard_free());
    DestroyWindow(owner);
    DestroyMenu(menu);
  }
}

// ---- The desktop window's title -----------------------------------------------------

// A settings dialog (owned by the program's hidden main window) drops its combo box's
// list: the list shows below the box as a popup of its own, and the dialog's window on
// the desktop keeps its title and size throughout.
TEST_F(PopupsOnDisplay, ADialogsWindowKeepsItsTitleWhileAComboListShows) {
  std::string why;
  if (!own_display(true, &why)) GTEST_SKIP() << "no display of its own for this test: " << why;
  Look look;
  ASSERT_TRUE(look.ok());
  HWND main = CreateWindowEx(0, "STATIC", "Main", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  HWND dlg = CreateWindowEx(WS_EX_DLGMODALFRAME, "#32770", "Settings", WS_POPUP | WS_CAPTION | WS_SYSMENU, 100, 80,
                            260, 120, main, nullptr, nullptr, nullptr);
  ASSERT_TRUE(main && dlg);
  HWND combo = CreateWindowEx(0, "COMBOBOX", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | WS_VSCROLL, 20, 20, 150, 120,
                              dlg, reinterpret_cast<HMENU>(101), nullptr, nullptr);
  ASSERT_NE(combo, nullptr);
  for (const char* s : {"Stars", "Waves", "Bubbles", "Lines"}) SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  SendMessage(combo, CB_SETCURSEL, 0, 0);
  ShowWindow(dlg, SW_SHOW);
  std::vector<Look::Win> wins;
  ASSERT_TRUE(eventually([&] {
    pump();
    wins = look.windows(false);
    return wins.size() == 1 && wins[0].title == "Settings";
  }, 20000));
  const Look::Win desk = wins[0];
  EXPECT_TRUE(desk.framed) << "openbox frames the dialog's window";
  SendMessage(combo, CB_SHOWDROPDOWN, TRUE, 0);
  std::vector<Look::Win> pops;
  std::vector<std::string> titles;
  ASSERT_TRUE(eventually([&] {
    pump();
    wins = look.windows(false);
    for (const auto& w : wins) titles.push_back(w.title);
    pops = look.windows(true);
    return !pops.empty();
  }, 20000)) << "the list did not show apart";
  for (const std::string& t : titles) EXPECT_EQ(t, "Settings");
  ASSERT_EQ(wins.size(), 1u);
  EXPECT_EQ(wins[0].w, desk.w);
  EXPECT_EQ(wins[0].h, desk.h);
  ASSERT_EQ(pops.size(), 1u);
  EXPECT_EQ(pops[0].type, "_NET_WM_WINDOW_TYPE_COMBO");
  // Below the box, where the dialog's window shows it.
  RECT d{}, b{};
  GetWindowRect(dlg, &d);
  GetWindowRect(combo, &b);
  EXPECT_EQ(pops[0].x, desk.x + (b.left - d.left));
  EXPECT_EQ(pops[0].y, desk.y + (b.bottom - d.top));
  SendMessage(combo, CB_SHOWDROPDOWN, FALSE, 0);
  EXPECT_TRUE(eventually([&] {
    pump();
    return look.windows(true).empty();
  }));
  wins = look.windows(false);
  ASSERT_EQ(wins.size(), 1u);
  EXPECT_EQ(wins[0].title, "Settings");
  DestroyWindow(dlg);
  DestroyWindow(main);
}

// ---- A saver's grab -----------------------------------------------------------------

class GrabOnDisplay : public plat::testing::DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    if (IsSkipped()) return;
    // The window manager of this process stays headless; the test drives its own back end.
    ::setenv("SAVERS_BACKEND", "headless", 1);
    ::unsetenv("SAVERS_SCREEN");
  }
  void TearDown() override {
    ::unsetenv("SAVERS_WINDOWED");
    DisplayTest::TearDown();
  }
  // A running saver's window covering the screen.
  HWND run_saver() {
    HWND w = CreateWindowEx(WS_EX_TOPMOST, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr,
                            nullptr, nullptr, nullptr);
    BOOL was = FALSE;
    SystemParametersInfo(SPI_SETSCREENSAVERRUNNING, TRUE, &was, 0);
    return w;
  }
  static void loop(plat::backend::Backend& b) {
    std::vector<plat::backend::InputEvent> ev;
    b.poll(ev);
    b.present();
  }
  // Runs the loop until another client finds the pointer and the keyboard held.
  static bool taken(plat::backend::Backend& b, Look& look) {
    return eventually([&] {
      loop(b);
      return !look.pointer_free() && !look.keyboard_free();
    }, 30000);
  }
  // The back end's SDL window (the only one it opens).
  static SDL_Window* sdl_window() {
    for (Uint32 id = 1; id < 64; ++id)
      if (SDL_Window* w = SDL_GetWindowFromID(id)) return w;
    return nullptr;
  }
};

// The saver's thread stops answering (it neither looks at its queue nor waits for
// input): after five seconds the grab is let go, and taken again once the loop runs.
TEST_F(GrabOnDisplay, AHungSaverLetsGoOfThePointerAndKeyboard) {
  std::unique_ptr<plat::backend::Backend> b = plat::backend::make_sdl();
  ASSERT_TRUE(b);
  Look look;
  ASSERT_TRUE(look.ok());
  HWND w = run_saver();
  auto stopped = Clock::now();  // before the loop last ran
  ASSERT_TRUE(eventually([&] {
    stopped = Clock::now();
    loop(*b);
    return !look.pointer_free() && !look.keyboard_free();
  }, 30000)) << "the saver did not take the pointer and keyboard";
  ASSERT_TRUE(eventually([&] { return look.pointer_free() && look.keyboard_free(); }, 30000))
      << "the grab outlived the saver's loop";
  EXPECT_GE(ms_since(stopped), 4000) << "let go while the loop still ran";
  EXPECT_TRUE(taken(*b, look)) << "not taken again when the loop ran";
  SystemParametersInfo(SPI_SETSCREENSAVERRUNNING, FALSE, nullptr, 0);
  loop(*b);
  EXPECT_TRUE(look.pointer_free());
  DestroyWindow(w);
}

// Once the saver has ended, the next present lets go of the grab at the server before
// it returns: while another client holds the server (so the saver's requests wait),
// it has not returned, or another client finds the pointer and keyboard free.
TEST_F(GrabOnDisplay, AnEndedSaverHasLetGoWhenItsLoopGoesOn) {
  std::unique_ptr<plat::backend::Backend> b = plat::backend::make_sdl();
  ASSERT_TRUE(b);
  Look look;
  ASSERT_TRUE(look.ok());
  HWND w = run_saver();
  ASSERT_TRUE(taken(*b, look)) << "the saver did not take the pointer and keyboard";
  SystemParametersInfo(SPI_SETSCREENSAVERRUNNING, FALSE, nullptr, 0);
  ASSERT_TRUE(look.hold_server(true));
  std::atomic<bool> turned{false};
  std::thread turn([&] {
    b->present();
    turned = true;
  });
  // Long enough for a present that did not wait for the server to have returned.
  if (eventually([&] { return turned.load(); }, 3000)) {
    EXPECT_TRUE(look.pointer_free()) << "the loop went on before the server let go of the pointer";
    EXPECT_TRUE(look.keyboard_free()) << "the loop went on before the server let go of the keyboard";
  }
  look.hold_server(false);
  turn.join();
  EXPECT_TRUE(look.pointer_free());
  EXPECT_TRUE(look.keyboard_free());
  DestroyWindow(w);
}

// SDL, which knows nothing of the grab, lets go of the pointer and the keyboard on the
// saver's connection (as it does when its window maps or gains the focus): the saver's
// loop takes both again.
TEST_F(GrabOnDisplay, AGrabLostBehindTheSaversBackIsTakenAgain) {
  std::unique_ptr<plat::backend::Backend> b = plat::backend::make_sdl();
  ASSERT_TRUE(b);
  Look look;
  ASSERT_TRUE(look.ok());
  HWND w = run_saver();
  ASSERT_TRUE(taken(*b, look)) << "the saver did not take the pointer and keyboard";
  SDL_Window* sw = sdl_window();
  ASSERT_NE(sw, nullptr);
  SDL_SetWindowMouseGrab(sw, SDL_TRUE);
  SDL_SetWindowKeyboardGrab(sw, SDL_TRUE);
  SDL_SetWindowMouseGrab(sw, SDL_FALSE);
  SDL_SetWindowKeyboardGrab(sw, SDL_FALSE);
  ASSERT_TRUE(look.pointer_free() && look.keyboard_free()) << "SDL did not let go";
  EXPECT_TRUE(taken(*b, look)) << "not taken again";
  SystemParametersInfo(SPI_SETSCREENSAVERRUNNING, FALSE, nullptr, 0);
  loop(*b);
  DestroyWindow(w);
}

// A grab another client holds as the saver starts is taken once that client lets go,
// though the saver's loop only waits for input meanwhile.
TEST_F(GrabOnDisplay, AWaitingSaverTakesTheGrabOnceAnotherClientLetsGo) {
  std::unique_ptr<plat::backend::Backend> b = plat::backend::make_sdl();
  ASSERT_TRUE(b);
  Look look, other;
  ASSERT_TRUE(look.ok() && other.ok());
  ASSERT_TRUE(other.hold_pointer(true));
  HWND w = run_saver();
  ASSERT_TRUE(eventually([&] {
    loop(*b);
    return !look.windows(false).empty() && !look.keyboard_free();
  }, 30000)) << "the saver did not show and take the keyboard";
  other.hold_pointer(false);
  // The loop only waits; a helper ends the last wait should it never end by itself.
  std::atomic<bool> seen{false}, done{false};
  std::thread watch([&] {
    seen = eventually([&] { return !look.pointer_free(); }, 30000);
    done = true;
    b->wake();
  });
  std::vector<plat::backend::InputEvent> ev;
  while (!done.load()) {
    b->poll(ev);
    b->wait_input(-1);
  }
  watch.join();
  EXPECT_TRUE(seen.load()) << "the pointer was not taken while the loop waited";
  SystemParametersInfo(SPI_SETSCREENSAVERRUNNING, FALSE, nullptr, 0);
  loop(*b);
  DestroyWindow(w);
}

// SAVERS_WINDOWED=1 shows the saver in a bordered window: no full-screen saver, so it
// grabs nothing.
TEST_F(GrabOnDisplay, AWindowedRunGrabsNothing) {
  ::setenv("SAVERS_WINDOWED", "1", 1);
  std::unique_ptr<plat::backend::Backend> b = plat::backend::make_sdl();
  ASSERT_TRUE(b);
  Look look;
  ASSERT_TRUE(look.ok());
  HWND w = run_saver();
  ASSERT_TRUE(eventually([&] {
    loop(*b);
    return !look.windows(false).empty();
  }, 20000));
  for (int i = 0; i < 20; ++i) {
    loop(*b);
    EXPECT_TRUE(look.pointer_free());
    EXPECT_TRUE(look.keyboard_free());
  }
  SystemParametersInfo(SPI_SETSCREENSAVERRUNNING, FALSE, nullptr, 0);
  DestroyWindow(w);
}

}  // namespace
