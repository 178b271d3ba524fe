// kwentray.exe on a real display (its own Xvfb), with the test standing in for the
// desktop's system tray: the icon docks into the tray, a click on it opens the menu as a
// window of its own, and a click on "Exit" there ends the utility. In a GTK system tray
// (trayer) and in the stand-in tray the icon shows its picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "shell/x11_tray.h"
#include "testing/programs/runner.h"
#include "testing/programs/xdisplay.h"
#include "tray.h"

// After the test headers: Xlib's macros (None, Success ...) would clash with theirs.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using plat::testing::Child;
using plat::testing::eventually;

// Owns the tray selection of screen 0 and takes the icons that ask to dock.
class FakeTray {
 public:
  FakeTray() {
    dpy_ = XOpenDisplay(nullptr);
    if (!dpy_) return;
    const Window root = DefaultRootWindow(dpy_);
    box_ = XCreateSimpleWindow(dpy_, root, 500, 400, 100, 40, 0, 0, WhitePixel(dpy_, 0));
    XMapWindow(dpy_, box_);
    XSetSelectionOwner(dpy_, XInternAtom(dpy_, "_NET_SYSTEM_TRAY_S0", False), box_, CurrentTime);
    XSync(dpy_, False);
  }
  ~FakeTray() {
    if (dpy_) XCloseDisplay(dpy_);
  }
  bool ok() const { return dpy_ && box_; }
  // Waits for a dock request; embeds the icon at the box's left edge and returns it.
  Window wait_for_dock(int timeout_ms) {
    const Atom opcode = XInternAtom(dpy_, "_NET_SYSTEM_TRAY_OPCODE", False);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < end) {
      while (XPending(dpy_)) {
        XEvent ev;
        XNextEvent(dpy_, &ev);
        if (ev.type == ClientMessage && ev.xclient.message_type == opcode && ev.xclient.data.l[1] == 0) {
          const Window icon = static_cast<Window>(ev.xclient.data.l[2]);
          XReparentWindow(dpy_, icon, box_, 0, 0);
          XMapWindow(dpy_, icon);
          XSync(dpy_, False);
          return icon;
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return 0;
  }
  // The icon's XEmbed information: version and flags.
  std::vector<long> xembed_info(Window icon) {
    const Atom info = XInternAtom(dpy_, "_XEMBED_INFO", False);
    Atom type = 0;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<long> out;
    if (XGetWindowProperty(dpy_, icon, info, 0, 2, False, info, &type, &format, &n, &after, &data) == Success &&
        data && format == 32)
      out.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + n);
    if (data) XFree(data);
    return out;
  }

 private:
  Display* dpy_ = nullptr;
  Window box_ = 0;
};

// The utility's tray icon as the layer draws it: kIconSide pixels square.
plat::shell::x11::Pixels icon_picture() {
  auto icon = static_cast<HICON>(LoadImage(GetModuleHandle(nullptr), MAKEINTRESOURCE(kIconId), IMAGE_ICON, 16, 16, 0));
  auto px = plat::shell::x11::icon_pixels(icon);
  DestroyIcon(icon);
  return px;
}

// How many pixels of the largest square centred in `p` differ from `icon` scaled to it
// (nearest pixel); -1 for no picture.
int differences(const plat::testing::Picture& p, const plat::shell::x11::Pixels& icon) {
  constexpr int n = plat::shell::x11::kIconSide;
  if (p.rgb.empty() || icon.size() != static_cast<std::size_t>(n) * n) return -1;
  const int side = std::min(p.width, p.height), left = (p.width - side) / 2, top = (p.height - side) / 2;
  int wrong = 0;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x)
      wrong += p.at(left + x, top + y) != icon[static_cast<std::size_t>(y * n / side) * n + x * n / side];
  return wrong;
}

// The viewable window of the utility's icon (WM_CLASS "tray", "savers") anywhere in
// the window tree, docked or not, or of its tip ("tip", "savers"); 0 when there is none.
Window icon_window(Display* d, Window w, const char* name = "tray") {
  XWindowAttributes a{};
  if (!XGetWindowAttributes(d, w, &a) || a.map_state != IsViewable) return 0;
  XClassHint hint{};
  if (XGetClassHint(d, w, &hint)) {
    const bool ours = hint.res_name && hint.res_class && std::string(hint.res_name) == name &&
                      std::string(hint.res_class) == "savers";
    if (hint.res_name) XFree(hint.res_name);
    if (hint.res_class) XFree(hint.res_class);
    if (ours) return w;
  }
  Window root = 0, parent = 0, *kids = nullptr;
  unsigned n = 0;
  Window found = 0;
  if (XQueryTree(d, w, &root, &parent, &kids, &n))
    for (unsigned i = 0; i < n && !found; ++i) found = icon_window(d, kids[i], name);
  if (kids) XFree(kids);
  return found;
}

// Windows of other programs (a menu, the tray's own) may go between being listed and
// being read: such errors only make a look fail, which the test repeats.
int ignore_x_errors(Display*, XErrorEvent*) { return 0; }

class TrayOnDisplay : public plat::testing::DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    old_handler_ = XSetErrorHandler(ignore_x_errors);
    if (IsSkipped()) return;
    if (!have_xdotool()) GTEST_SKIP() << "xdotool is not installed (scripts/setup installs it)";
    ::setenv("SAVERS_DPMS", "standby,suspend,off", 1);
    ::setenv("SAVERS_EVENTS", (root() / "events.log").c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("SAVERS_DPMS");
    ::unsetenv("SAVERS_EVENTS");
    XSetErrorHandler(old_handler_);
    DisplayTest::TearDown();
  }
  std::string log() const {
    std::ifstream in(root() / "events.log");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Waits for `w` to show the utility's icon; the pixels that differ then (saved as
  // icon.png in the root when some do).
  int wait_for_icon(unsigned long w) {
    const auto want = icon_picture();
    int wrong = -1;
    eventually([&] { return (wrong = differences(grab(w), want)) == 0; }, 10000);
    if (wrong) save_png(grab(), (root() / "icon.png").string());
    return wrong;
  }

 private:
  XErrorHandler old_handler_ = nullptr;
};

TEST_F(TrayOnDisplay, TheIconDocksAndItsMenuEndsTheUtility) {
  FakeTray tray;
  ASSERT_TRUE(tray.ok());
  Child utility("kwentray.exe", {});
  const Window icon = tray.wait_for_dock(5000);
  ASSERT_NE(icon, 0u) << "no dock request";
  EXPECT_EQ(tray.xembed_info(icon), (std::vector<long>{0, 1}));
  EXPECT_TRUE(eventually([&] { return log().find("tray docked 0") != std::string::npos; }, 2000)) << log();
  // A single click on the icon opens the first menu once the double-click time passed:
  // it shows as the program's only window on the display.
  ASSERT_EQ(xdotool({"mousemove", "510", "410", "click", "1"}), 0);
  auto wins = wait_for_windows(utility.pid());
  ASSERT_EQ(wins.size(), 1u) << log();
  const auto& menu = wins[0];
  EXPECT_LT(menu.width, kWidth / 2);
  EXPECT_GT(menu.height, 18 * 4) << "the menu's items";
  // At the pointer (its corner nearest the screen's middle), wholly on the screen.
  EXPECT_EQ(menu.x + menu.width, 510);
  EXPECT_EQ(menu.y + menu.height, 410);
  EXPECT_GE(menu.x, 0);
  EXPECT_GE(menu.y, 0);
  // "Exit" is its last item.
  ASSERT_EQ(xdotool({"mousemove", std::to_string(menu.x + menu.width / 2),
                     std::to_string(menu.y + menu.height - 12), "click", "1"}),
            0);
  EXPECT_EQ(utility.wait(20000), 0) << log();
  EXPECT_NE(log().find("-> 120"), std::string::npos) << log();
}

// A desktop without a system tray: the icon shows in the stand-in tray, a small window
// at the screen's bottom right corner, and its clicks work as a docked icon's.
TEST_F(TrayOnDisplay, WithoutATrayTheIconShowsInTheStandInTray) {
  Child utility("kwentray.exe", {});
  auto wins = wait_for_windows(utility.pid());
  ASSERT_EQ(wins.size(), 1u) << log();
  const auto icon = wins[0];
  EXPECT_EQ(icon.width, 24);
  EXPECT_EQ(icon.height, 24);
  EXPECT_EQ(icon.x + icon.width + 2, kWidth);
  EXPECT_EQ(icon.y + icon.height + 2, kHeight);
  EXPECT_NE(log().find("tray no system tray on the display"), std::string::npos) << log();
  EXPECT_EQ(wait_for_icon(icon.id), 0) << "of " << icon.width * icon.height << " pixels";
  ASSERT_EQ(xdotool({"mousemove", std::to_string(icon.x + 12), std::to_string(icon.y + 12), "click", "1"}), 0);
  ASSERT_TRUE(eventually([&] { return wait_for_windows(utility.pid()).size() == 2; }, 10000)) << log();
  plat::testing::XWindow menu{};
  for (const auto& w : wait_for_windows(utility.pid()))
    if (w.width != 24) menu = w;
  ASSERT_GT(menu.height, 18 * 4) << "the menu's items";
  ASSERT_EQ(xdotool({"mousemove", std::to_string(menu.x + menu.width / 2),
                     std::to_string(menu.y + menu.height - 12), "click", "1"}),
            0);
  EXPECT_EQ(utility.wait(20000), 0) << log();
}

// In a GTK system tray the icon is a square of at least 16 pixels showing its picture,
// and its menu works as in any tray.
TEST_F(TrayOnDisplay, InAGtkTrayTheIconIsASquareShowingItsPicture) {
  plat::testing::SystemTray trayer;
  if (!trayer.ok()) GTEST_SKIP() << trayer.why();
  Child utility("kwentray.exe", {});
  Display* d = XOpenDisplay(nullptr);
  ASSERT_NE(d, nullptr);
  XWindowAttributes a{};
  Window icon = 0;
  const bool sized = eventually(
      [&] {
        icon = icon_window(d, DefaultRootWindow(d));
        return icon && XGetWindowAttributes(d, icon, &a) && a.width >= 16 && a.height >= 16;
      },
      20000);
  Window child = 0;
  int x = 0, y = 0;
  if (icon) XTranslateCoordinates(d, icon, DefaultRootWindow(d), 0, 0, &x, &y, &child);
  XCloseDisplay(d);
  ASSERT_TRUE(sized) << "the icon is " << a.width << " x " << a.height << "\n" << log();
  EXPECT_EQ(a.width, a.height);
  EXPECT_NE(log().find("tray docked 0"), std::string::npos) << log();
  EXPECT_EQ(wait_for_icon(icon), 0) << "of " << a.width * a.height << " pixels";
  ASSERT_EQ(xdotool({"mousemove", std::to_string(x + a.width / 2), std::to_string(y + a.height / 2), "click", "1"}),
            0);
  auto wins = wait_for_windows(utility.pid());
  ASSERT_EQ(wins.size(), 1u) << log();
  const auto& menu = wins[0];
  ASSERT_EQ(xdotool({"mousemove", std::to_string(menu.x + menu.width / 2),
                     std::to_string(menu.y + menu.height - 12), "click", "1"}),
            0);
  EXPECT_EQ(utility.wait(20000), 0) << log();
}

// Resting the pointer on the icon docked in a GTK tray shows the utility's tip at the
// pointer; a click on the icon takes it away.
TEST_F(TrayOnDisplay, InAGtkTrayTheIconShowsItsTip) {
  plat::testing::SystemTray trayer;
  if (!trayer.ok()) GTEST_SKIP() << trayer.why();
  Child utility("kwentray.exe", {});
  Display* d = XOpenDisplay(nullptr);
  ASSERT_NE(d, nullptr);
  XWindowAttributes a{};
  Window icon = 0;
  ASSERT_TRUE(eventually(
      [&] {
        icon = icon_window(d, DefaultRootWindow(d));
        return icon && XGetWindowAttributes(d, icon, &a) && a.width >= 16 && a.height >= 16;
      },
      20000))
      << log();
  Window child = 0;
  int x = 0, y = 0;
  XTranslateCoordinates(d, icon, DefaultRootWindow(d), 0, 0, &x, &y, &child);
  const int px = x + a.width / 2, py = y + a.height / 2;
  ASSERT_EQ(xdotool({"mousemove", std::to_string(px), std::to_string(py)}), 0);
  Window tip = 0;
  XWindowAttributes t{};
  EXPECT_TRUE(eventually([&] { return (tip = icon_window(d, DefaultRootWindow(d), "tip")) != 0; }, 10000))
      << "no tip";
  if (tip) {
    XGetWindowAttributes(d, tip, &t);
    XFontStruct* f = XQueryFont(d, XGContextFromGC(DefaultGC(d, DefaultScreen(d))));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(t.width, XTextWidth(f, "Kwenlo", 6) + 8) << "the tip's text";
    XFreeFontInfo(nullptr, f, 1);
    if (px + t.width + 2 <= kWidth) {
      EXPECT_LE(std::abs(t.x - px), 2) << "at the pointer";
    }
    EXPECT_LE(t.y + t.height, py) << "above the pointer, the tray being at the screen's bottom";
  }
  ASSERT_EQ(xdotool({"click", "1"}), 0);
  EXPECT_TRUE(eventually([&] { return icon_window(d, DefaultRootWindow(d), "tip") == 0; }, 10000))
      << "the tip stayed after a click";
  XCloseDisplay(d);
  utility.kill();
}

// The viewable windows of a process anywhere in the tree (a window manager puts its
// clients into frames, and a dock window into its dock), where they show on the root.
struct Shown {
  Window id = 0;
  int x = 0, y = 0, w = 0, h = 0;
  bool override_redirect = false;
};
void windows_of(Display* d, Window parent, long pid, std::vector<Shown>& out) {
  Window root = 0, up = 0, *kids = nullptr;
  unsigned n = 0;
  if (!XQueryTree(d, parent, &root, &up, &kids, &n)) return;
  const Atom pid_atom = XInternAtom(d, "_NET_WM_PID", False);
  for (unsigned i = 0; i < n; ++i) {
    XWindowAttributes a{};
    if (!XGetWindowAttributes(d, kids[i], &a) || a.map_state != IsViewable) continue;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    long owner = -1;
    if (XGetWindowProperty(d, kids[i], pid_atom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
            Success &&
        data && count == 1 && format == 32)
      owner = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
    if (data) XFree(data);
    if (owner != pid) {
      windows_of(d, kids[i], pid, out);
      continue;
    }
    Shown w;
    w.id = kids[i];
    w.w = a.width;
    w.h = a.height;
    w.override_redirect = a.override_redirect != 0;
    Window child = 0;
    XTranslateCoordinates(d, kids[i], root, 0, 0, &w.x, &w.y, &child);
    out.push_back(w);
  }
  if (kids) XFree(kids);
}

// Under a window manager (openbox, on a display of the test's own) with no system
// tray: a right click on the stand-in icon opens the menu at the pointer, wholly on the
// screen with the pointer at one of its corners, as a popup the window manager leaves
// unframed; Escape ends it with no choice and it leaves the display.
TEST_F(TrayOnDisplay, UnderAWindowManagerTheMenuOpensAtTheIcon) {
  plat::testing::XServer own(kWidth, kHeight);
  if (!own.ok()) GTEST_SKIP() << "no display of its own for this test: " << own.why();
  ::setenv("DISPLAY", own.display().c_str(), 1);
  ::setenv("XAUTHORITY", own.xauthority().c_str(), 1);
  plat::testing::Openbox wm(own);
  if (!wm.ok()) GTEST_SKIP() << "no window manager for this test: " << wm.why();
  Display* d = XOpenDisplay(nullptr);
  ASSERT_NE(d, nullptr);
  Child utility("kwentray.exe", {});
  auto shown = [&] {
    std::vector<Shown> out;
    windows_of(d, DefaultRootWindow(d), utility.pid(), out);
    return out;
  };
  Shown icon{};
  ASSERT_TRUE(eventually(
      [&] {
        auto now = shown();
        if (now.size() != 1) return false;
        icon = now[0];
        return true;
      },
      20000))
      << log();
  ASSERT_EQ(icon.w, 24);
  const int px = icon.x + 12, py = icon.y + 12;
  ASSERT_EQ(xdotool({"mousemove", std::to_string(px), std::to_string(py), "click", "3"}), 0);
  Shown menu{};
  ASSERT_TRUE(eventually(
      [&] {
        for (const auto& w : shown())
          if (w.id != icon.id) menu = w;
        return menu.id != 0;
      },
      20000))
      << log();
  EXPECT_TRUE(menu.override_redirect) << "the window manager may frame the menu";
  EXPECT_GE(menu.x, 0);
  EXPECT_GE(menu.y, 0);
  EXPECT_LE(menu.x + menu.w, kWidth);
  EXPECT_LE(menu.y + menu.h, kHeight);
  double nearest = 1e9;
  for (int cx : {menu.x, menu.x + menu.w})
    for (int cy : {menu.y, menu.y + menu.h}) nearest = std::min(nearest, std::hypot(cx - px, cy - py));
  EXPECT_LE(nearest, 32) << "menu at " << menu.x << "," << menu.y << " " << menu.w << "x" << menu.h;
  // Escape once the menu holds the keyboard: a key sent before would go elsewhere.
  EXPECT_TRUE(eventually([&] {
    const bool free =
        XGrabKeyboard(d, DefaultRootWindow(d), False, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess;
    if (free) XUngrabKeyboard(d, CurrentTime);
    XSync(d, False);
    return !free;
  }));
  ASSERT_EQ(xdotool({"key", "Escape"}), 0);
  EXPECT_TRUE(eventually([&] { return log().find("-> none") != std::string::npos; })) << log();
  EXPECT_TRUE(eventually([&] {
    auto now = shown();
    return now.size() == 1 && now[0].id == icon.id;
  })) << "the menu stayed on the display";
  EXPECT_TRUE(utility.running());
  utility.kill();
  XCloseDisplay(d);
}

}  // namespace
