// X errors on a real display (the tests' own Xvfb): a request about a window of another
// client that has gone ends no program once a part of the platform has opened its
// connection (SDL's back end, the tray, the popups); it is passed as an event, and other
// errors still reach the handler there was before. Each case runs in a process of its
// own that starts with Xlib's default handler, which ends the process on any error.
#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>

#include "backend/backend.h"
#include "backend/sdl/x11_hold.h"
#include "backend/sdl/x11_popups.h"
#include "shell/x11_tray.h"
#include "testing/programs/xdisplay.h"

// After the test headers: Xlib's macros (None, Success ...) would clash with theirs.
#include <X11/Xlib.h>

#include "backend/sdl/x11_errors.h"

namespace {

// Each case runs in a child process of its own, started afresh from this program (its
// Xlib error handler the default there): the child uses the display of its parent.
class XErrors : public plat::testing::TempRoot {
 protected:
  void SetUp() override {
    TempRoot::SetUp();
    const bool child = !GTEST_FLAG_GET(internal_run_death_test).empty();
    if (!child) {
      static plat::testing::XServer server(640, 480);  // ends with the program
      if (!server.ok()) GTEST_SKIP() << "no X server for this test: " << server.why();
      const char* d = std::getenv("DISPLAY");
      const char* a = std::getenv("XAUTHORITY");
      old_display_ = d ? d : "";
      old_xauth_ = a ? a : "";
      ::setenv("DISPLAY", server.display().c_str(), 1);
      ::setenv("XAUTHORITY", server.xauthority().c_str(), 1);
      restore_ = true;
    }
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ::setenv("SAVERS_BACKEND", "sdl", 1);
    ::setenv("SAVERS_CLOCK", "real", 1);
    ::setenv("SAVERS_EVENTS", (root() / "events.log").c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("SAVERS_EVENTS");
    if (restore_) {
      if (old_display_.empty()) ::unsetenv("DISPLAY"); else ::setenv("DISPLAY", old_display_.c_str(), 1);
      if (old_xauth_.empty()) ::unsetenv("XAUTHORITY"); else ::setenv("XAUTHORITY", old_xauth_.c_str(), 1);
    }
    TempRoot::TearDown();
  }
  std::string log() const {
    std::ifstream in(root() / "events.log");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  bool restore_ = false;
  std::string old_display_, old_xauth_;
};

// A window of another client that is gone: made and destroyed on a connection of its own.
unsigned long gone_window() {
  Display* d = XOpenDisplay(nullptr);
  if (!d) return 0;
  const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 10, 10, 0, 0, 0);
  XSync(d, False);
  XDestroyWindow(d, w);
  XSync(d, False);
  XCloseDisplay(d);
  return w;
}

// What the platform and SDL ask about other clients' windows: where one is, its
// attributes and size, the pointer on it.
void ask_about(Display* d, unsigned long w) {
  Window child = 0, root = 0;
  int x = 0, y = 0, rx = 0, ry = 0;
  unsigned width = 0, height = 0, border = 0, depth = 0, mask = 0;
  XWindowAttributes a{};
  XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &x, &y, &child);
  XGetWindowAttributes(d, w, &a);
  XGetGeometry(d, w, &root, &x, &y, &width, &height, &border, &depth);
  XQueryPointer(d, w, &root, &child, &rx, &ry, &x, &y, &mask);
  XSync(d, False);
}

TEST_F(XErrors, AWindowOfAnotherClientThatWentEndsNoProgram) {
  // Each opens its part of the platform; the connection to ask on (null: one of its own).
  struct Case {
    const char* part;
    std::function<Display*()> open;
  };
  std::unique_ptr<plat::backend::Backend> backend;
  std::unique_ptr<plat::shell::x11::Tray> tray;
  std::unique_ptr<plat::backend::X11Popups> popups;
  const Case cases[] = {
      {"SDL's back end",
       [&]() -> Display* {
         backend = plat::backend::make_sdl();
         if (!backend) return nullptr;
         // SDL's own connection, where its window's requests go.
         for (Uint32 id = 1; id < 100; ++id)
           if (SDL_Window* w = SDL_GetWindowFromID(id))
             return static_cast<Display*>(plat::backend::x11_window_of(w).display);
         return nullptr;
       }},
      {"the tray",
       [&]() -> Display* {
         tray = std::make_unique<plat::shell::x11::Tray>();
         return tray->ok() ? XOpenDisplay(nullptr) : nullptr;
       }},
      {"the popups",
       [&]() -> Display* {
         popups = plat::backend::X11Popups::open();
         return popups ? XOpenDisplay(nullptr) : nullptr;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.part);
    const unsigned long gone = gone_window();
    ASSERT_NE(gone, 0u);
    char id[32];
    std::snprintf(id, sizeof id, "0x%lx", gone);
    const std::string passed = std::string("x11 error passed: BadWindow on X_TranslateCoords for ") + id;
    EXPECT_EXIT(
        {
          XSetErrorHandler(nullptr);  // Xlib's own, as a program starts
          Display* d = c.open();
          if (!d) std::_Exit(2);
          ask_about(d, gone);
          std::_Exit(log().find(passed) != std::string::npos ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "")
        << "2: the part did not open; 3: no event";
  }
}

// A part's own question about a window that went has the answer "not there", without
// an event; an error about anything else still goes to the handler there was; traps on
// two threads take each its own connection's errors.
TEST_F(XErrors, APartAsksAboutAGoneWindowAndOtherErrorsStillCount) {
  const unsigned long gone = gone_window();
  ASSERT_NE(gone, 0u);
  EXPECT_EXIT(
      {
        XSetErrorHandler(nullptr);
        auto popups = plat::backend::X11Popups::open();
        if (!popups) std::_Exit(2);
        int xy[2] = {};
        if (popups->window_origin(gone, &xy[0], &xy[1])) std::_Exit(3);
        if (!log().empty()) std::_Exit(4);
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "")
      << "2: no popups; 3: an origin for a window that went; 4: an event";
  EXPECT_EXIT(
      {
        XSetErrorHandler(nullptr);
        auto popups = plat::backend::X11Popups::open();
        Display* d = XOpenDisplay(nullptr);
        if (!popups || !d) std::_Exit(2);
        XGetAtomName(d, 0x7FFFFFF);  // no such atom
        XSync(d, False);
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(1), "BadAtom");
  // Two threads asking at once, each on a connection of its own under a trap: each trap
  // takes the errors of its own connection.
  EXPECT_EXIT(
      {
        XSetErrorHandler(nullptr);
        plat::backend::x11_errors_install();
        std::atomic<int> missed{0};
        auto asker = [&] {
          Display* d = XOpenDisplay(nullptr);
          for (int i = 0; d && i < 50; ++i) {
            plat::backend::XErrorTrap trap(d);
            ask_about(d, gone);
            missed += trap.error() != BadWindow;
          }
          if (!d) ++missed;
          if (d) XCloseDisplay(d);
        };
        std::thread one(asker);
        std::thread two(asker);
        one.join();
        two.join();
        std::_Exit(missed == 0 && log().empty() ? 0 : 3);
      },
      ::testing::ExitedWithCode(0), "")
      << "3: a trap missed its errors, or they were passed as events";
}

}  // namespace
