// Tests on a real display: a private X server (Xvfb) started on a free display number,
// screenshots and the pointer read through Xlib, real input through xdotool, and a
// plain window of another program (the x11_host helper) to host a preview.
//
//   class OnDisplay : public plat::testing::DisplayTest {};  // skips when Xvfb can't start
//   TEST_F(OnDisplay, Runs) {
//     plat::testing::Child saver("quelbrin.scr", {"/s"});
//     ASSERT_TRUE(wait_for_window(saver.pid()));
//     xdotool({"key", "a"});
//   }
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "testing/core/fixture.h"
#include "testing/programs/snapshot.h"

namespace plat::testing {

// An Xvfb of the given size at 24 bits, with its own authorization cookie.
class XServer {
 public:
  XServer(int width, int height);
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;
  bool ok() const { return pid_ > 0; }
  const std::string& why() const { return why_; }  // why it did not start
  const std::string& display() const { return display_; }
  const std::string& xauthority() const { return xauth_; }

 private:
  int pid_ = -1;
  std::string display_, xauth_, dir_, why_;
};

// A window on the server: its id and where it is on the root window.
struct XWindow {
  unsigned long id = 0;
  int x = 0, y = 0, width = 0, height = 0;
  std::string title;
};

// One piece of real input against a running saver: xdotool's arguments, and whether
// it ends the run (with exit code 0) or leaves it running.
struct InputStep {
  std::vector<std::string> xdotool;
  bool ends = false;
};

// A test fixture on a temporary root whose programs run on one shared Xvfb of
// 640 x 480 (started once per test program) with the SDL back end and the real
// clock. Skipped with a message when Xvfb cannot start.
class DisplayTest : public TempRoot {
 protected:
  static constexpr int kWidth = 640, kHeight = 480;
  void SetUp() override;
  void TearDown() override;

  // The viewable top-level windows of a process (by _NET_WM_PID); waits at most
  // `timeout_ms` for at least one (a program starts slowly on a busy machine).
  std::vector<XWindow> wait_for_windows(int pid, int timeout_ms = 20000);
  // The viewable windows of a process anywhere in the tree (a window manager puts its
  // clients into frames), where they show on the root window; none when there are none.
  static std::vector<XWindow> windows_anywhere(long pid);
  // The pixels of a window (the root when 0), 0x00RRGGBB.
  Picture grab(unsigned long window = 0);
  // Makes the root window show `p`, repeated from its top left corner (the desktop
  // behind every window); an empty picture puts the server's own background back.
  bool set_root(const Picture& p);
  // Saves a picture as PNG (for looking at a failure).
  static bool save_png(const Picture& p, const std::string& path);
  // The pointer on the root window.
  bool pointer(int* x, int* y);
  // Runs xdotool with `args` on the server; its exit code (-1: not run).
  int xdotool(const std::vector<std::string>& args);
  static bool have_xdotool();
  // Starts `program` with `args`, the pointer first at (100, 100), waits for its
  // window covering the display, then gives the steps in order: a step that keeps the
  // saver running must leave it running for half a second; one that ends it must
  // end it within 10 s, and ends the check.
  void expect_input_rule(const std::string& program, const std::vector<std::string>& args,
                         const std::vector<InputStep>& steps);

 private:
  std::string old_display_, old_xauth_;
  bool had_display_ = false, had_xauth_ = false;
};

class Openbox;
class Trace;

// A key or text given through xdotool, and what it leads to: `then` in the trace
// (nothing when empty), and whether the program's message box shows afterwards.
struct KeyStep {
  std::vector<std::string> xdotool;
  std::string then;
  bool box = false;
};

// A display test whose own process shows windows (the SDL back end, the real clock) on
// an X server of the test's own, started by own_display, with openbox when asked.
// Skipped with a message without xdotool. The back end closes before its server goes.
class OwnDisplayTest : public DisplayTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Puts the test and this process's platform on a new X server, with openbox when `wm`;
  // false, with the reason, when either cannot start.
  bool own_display(bool wm, std::string* why);
  // Puts the pointer over this process's window (without a window manager the keys go
  // to the window under it) and gives the steps in order, each once the step before
  // led where it should (20 s at most). Empty when every step came; else which did not.
  std::string give_steps(Trace& trace, const std::function<bool()>& box_shows, const std::vector<KeyStep>& steps);
  // Runs this thread's message loop once: what waits, and at most 10 ms for more.
  static void pump();

  std::unique_ptr<XServer> server_;
  std::unique_ptr<Openbox> wm_;
};

// The x11_host helper: a 320 x 240 (or given size) window of another program.
class HostWindow {
 public:
  explicit HostWindow(int width = 320, int height = 240);
  ~HostWindow();
  HostWindow(const HostWindow&) = delete;
  HostWindow& operator=(const HostWindow&) = delete;
  bool ok() const { return id_ != 0; }
  unsigned long id() const { return id_; }
  std::string hex() const;
  std::string decimal() const;
  // One command ("resize 400 300", "unmap", "map", "destroy"); true when done.
  bool command(const std::string& line);

 private:
  int pid_ = -1, to_ = -1, from_ = -1;
  unsigned long id_ = 0;
  std::string read_line(int timeout_ms);
};

// A GTK system tray (Debian's trayer, a panel along the bottom edge) on the test's
// display ($DISPLAY): once ok(), it owns the system-tray selection of screen 0. It ends
// with the object, which waits until the selection is free again, so the next test
// finds no tray. Skip the test with why() when it did not start.
class SystemTray {
 public:
  SystemTray();
  ~SystemTray();
  SystemTray(const SystemTray&) = delete;
  SystemTray& operator=(const SystemTray&) = delete;
  bool ok() const { return pid_ > 0; }
  const std::string& why() const { return why_; }

 private:
  int pid_ = -1;
  std::string why_;
};

// Debian's openbox window manager (scripts/setup installs it) on an X server of the
// test's own, with its default settings: it frames, places and stacks the windows
// programs show there. Ready once it manages the screen; ended with the object. Not
// ok, with why(), when openbox is not installed or did not take the screen.
class Openbox {
 public:
  explicit Openbox(const XServer& server);
  ~Openbox();
  Openbox(const Openbox&) = delete;
  Openbox& operator=(const Openbox&) = delete;
  bool ok() const { return pid_ > 0; }
  const std::string& why() const { return why_; }

 private:
  int pid_ = -1;
  std::string dir_, why_;
};

// What a program's handlers did, written on its thread and read by the thread that
// gives the keys.
class Trace {
 public:
  void add(const std::string& s);
  bool has(const std::string& s);
  std::vector<std::string> all();

 private:
  std::mutex m_;
  std::vector<std::string> v_;
};

// Polls `done` every 20 ms for at most `timeout_ms`; true when it became true.
template <class F>
bool eventually(F done, int timeout_ms = 5000);

}  // namespace plat::testing

#include <chrono>
#include <thread>

template <class F>
bool plat::testing::eventually(F done, int timeout_ms) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}
