// Notification-area icons on a real display (the tests' own Xvfb), served by a tray
// connection of the test's own: what the icon windows show, where stand-ins go, the
// size a tray is asked for, and a GTK system tray (trayer) embedding the icon.
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "shell/x11_tray.h"
#include "testing/programs/xdisplay.h"

// After the test headers: Xlib's macros (None, Success ...) would clash with theirs.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

namespace x11 = plat::shell::x11;
using plat::testing::eventually;
using plat::testing::Picture;

constexpr std::uint32_t kBackdrop = 0x808080;
// The icon's quarters: top left, top right, bottom left, bottom right.
constexpr std::uint32_t kQuarters[4] = {0xC00000, 0x00C000, 0x0000C0, 0xC0C000};

x11::Pixels quarters(bool swapped = false) {
  x11::Pixels px(static_cast<std::size_t>(x11::kIconSide) * x11::kIconSide);
  const int half = x11::kIconSide / 2;
  for (int y = 0; y < x11::kIconSide; ++y)
    for (int x = 0; x < x11::kIconSide; ++x) {
      const int q = (y >= half) * 2 + (x >= half);
      px[static_cast<std::size_t>(y) * x11::kIconSide + x] = kQuarters[swapped ? 3 - q : q];
    }
  return px;
}

// How many pixels of `p` differ from the quarters picture scaled to the largest square
// `p` holds, centred over the backdrop; the pixels next to the middle lines may be
// either colour.
int differences(const Picture& p, bool swapped = false) {
  if (p.rgb.empty()) return -1;
  const int side = std::min(p.width, p.height), left = (p.width - side) / 2, top = (p.height - side) / 2;
  int wrong = 0;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      const int ix = x - left, iy = y - top;
      const std::uint32_t got = p.at(x, y);
      if (ix < 0 || iy < 0 || ix >= side || iy >= side) {
        wrong += got != kBackdrop;
        continue;
      }
      if (std::abs(2 * ix + 1 - side) <= 2 || std::abs(2 * iy + 1 - side) <= 2) continue;
      const int q = (2 * iy >= side) * 2 + (2 * ix >= side);
      wrong += got != kQuarters[swapped ? 3 - q : q];
    }
  return wrong;
}

// One malloc arena for every thread, so that mallinfo2 counts what the tray's thread
// keeps (set before any thread starts).
const bool one_arena = mallopt(M_ARENA_MAX, 1) == 1;

HWND fake_hwnd(int n) { return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x1000 + n)); }

struct Conn {
  Display* d = XOpenDisplay(nullptr);
  ~Conn() {
    if (d) XCloseDisplay(d);
  }
};

struct Geometry {
  int x = 0, y = 0, width = 0, height = 0;
  bool viewable = false;
};

// Where a window is on the root window, and whether it shows.
Geometry geometry(unsigned long w) {
  Geometry g;
  Conn c;
  XWindowAttributes a{};
  if (!w || !c.d || !XGetWindowAttributes(c.d, w, &a)) return g;
  Window child = 0;
  XTranslateCoordinates(c.d, w, DefaultRootWindow(c.d), 0, 0, &g.x, &g.y, &child);
  g.width = a.width;
  g.height = a.height;
  g.viewable = a.map_state == IsViewable;
  return g;
}

// The number of viewable children of the root window.
int shown_top_levels() {
  Conn c;
  Window root = 0, parent = 0, *kids = nullptr;
  unsigned n = 0;
  if (!c.d || !XQueryTree(c.d, DefaultRootWindow(c.d), &root, &parent, &kids, &n)) return -1;
  int shown = 0;
  for (unsigned i = 0; i < n; ++i) {
    XWindowAttributes a{};
    shown += XGetWindowAttributes(c.d, kids[i], &a) && a.map_state == IsViewable;
  }
  if (kids) XFree(kids);
  return shown;
}

// The tip an icon shows (WM_CLASS "tip", "savers"), a viewable child of the root
// window; its id is 0 while none shows.
struct Tip {
  unsigned long id = 0;
  Geometry g;
};
Tip shown_tip() {
  Tip tip;
  Conn c;
  Window root = 0, parent = 0, *kids = nullptr;
  unsigned n = 0;
  if (!c.d || !XQueryTree(c.d, DefaultRootWindow(c.d), &root, &parent, &kids, &n)) return tip;
  for (unsigned i = 0; i < n && !tip.id; ++i) {
    XClassHint hint{};
    if (!XGetClassHint(c.d, kids[i], &hint)) continue;
    if (hint.res_name && hint.res_class && std::string(hint.res_name) == "tip" &&
        std::string(hint.res_class) == "savers" && geometry(kids[i]).viewable) {
      tip.id = kids[i];
      tip.g = geometry(kids[i]);
    }
    if (hint.res_name) XFree(hint.res_name);
    if (hint.res_class) XFree(hint.res_class);
  }
  if (kids) XFree(kids);
  return tip;
}

// The width of a line of text in the display's default font.
int text_width(const std::string& text) {
  Conn c;
  if (!c.d) return -1;
  XFontStruct* f = XQueryFont(c.d, XGContextFromGC(DefaultGC(c.d, DefaultScreen(c.d))));
  if (!f) return -1;
  const int w = XTextWidth(f, text.data(), static_cast<int>(text.size()));
  XFreeFontInfo(nullptr, f, 1);
  return w;
}

class TrayIcons : public plat::testing::DisplayTest {
 protected:
  // Rests the pointer on an icon with real input: its tip shows at the pointer, wholly
  // on the screen, with its text; it goes when the pointer leaves, and when a button is
  // pressed on the icon.
  void expect_tip(unsigned long icon, const std::string& text) {
    const Geometry g = geometry(icon);
    ASSERT_TRUE(g.viewable);
    const int px = g.x + g.width / 2, py = g.y + g.height / 2;
    auto hover = [&] {
      ASSERT_EQ(xdotool({"mousemove", std::to_string(px), std::to_string(py)}), 0);
    };
    auto tip_gone = [&] { return eventually([&] { return shown_tip().id == 0; }, 10000); };
    ASSERT_EQ(xdotool({"mousemove", "10", "10"}), 0);
    ASSERT_TRUE(tip_gone());
    hover();
    Tip tip;
    ASSERT_TRUE(eventually([&] { return (tip = shown_tip()).id != 0; }, 10000)) << "no tip";
    EXPECT_EQ(tip.g.width, text_width(text) + 8) << "the tip's text and margins";
    EXPECT_GE(tip.g.x, 0);
    EXPECT_GE(tip.g.y, 0);
    EXPECT_LE(tip.g.x + tip.g.width, kWidth);
    EXPECT_LE(tip.g.y + tip.g.height, kHeight);
    // At the pointer: from its x (unless that would leave the screen), below or above it.
    if (px + tip.g.width + 2 <= kWidth) {
      EXPECT_NEAR(tip.g.x, px, 1);
    }
    EXPECT_TRUE(tip.g.y >= py + 16 || tip.g.y + tip.g.height <= py)
        << "tip at " << tip.g.y << ", pointer at " << py;
    const Picture p = grab(tip.id);
    EXPECT_GT(std::count(p.rgb.begin(), p.rgb.end(), 0u), 10) << "the tip's text";
    ASSERT_EQ(xdotool({"mousemove", "10", "10"}), 0);
    EXPECT_TRUE(tip_gone()) << "the pointer left";
    hover();
    ASSERT_TRUE(eventually([&] { return shown_tip().id != 0; }, 10000)) << "no tip the second time";
    ASSERT_EQ(xdotool({"click", "1"}), 0);
    EXPECT_TRUE(tip_gone()) << "a button was pressed";
    ASSERT_EQ(xdotool({"mousemove", "10", "10"}), 0);
  }

  // The icon's window once it shows.
  unsigned long shown(x11::Tray& tray, HWND hwnd, UINT id) {
    unsigned long w = 0;
    eventually([&] { return (w = tray.window(hwnd, id)) != 0 && geometry(w).viewable; }, 20000);
    return w;
  }
  // Waits for the window to show the quarters picture; its differences then.
  int wait_for_picture(unsigned long w, bool swapped = false) {
    int wrong = -1;
    eventually([&] { return (wrong = differences(grab(w), swapped)) == 0; }, 10000);
    if (wrong) save_png(grab(w), (root() / "icon.png").string());
    return wrong;
  }

 private:
};

TEST_F(TrayIcons, TheStandInShowsThePictureWhateverHappensToIt) {
  x11::Tray tray;
  ASSERT_TRUE(tray.ok());
  tray.show(fake_hwnd(1), 1, 0, quarters(), kBackdrop, "Tip");
  const unsigned long w = shown(tray, fake_hwnd(1), 1);
  ASSERT_NE(w, 0u);
  const Geometry g = geometry(w);
  EXPECT_EQ(g.width, x11::kIconSide);
  EXPECT_EQ(g.x + g.width + 2, kWidth);
  EXPECT_EQ(g.y + g.height + 2, kHeight);
  EXPECT_EQ(wait_for_picture(w), 0) << "as it shows";

  Conn c;
  ASSERT_NE(c.d, nullptr);
  // Covered by a black window and uncovered.
  Window cover = XCreateSimpleWindow(c.d, DefaultRootWindow(c.d), kWidth - 100, kHeight - 100, 100, 100, 0, 0,
                                     BlackPixel(c.d, 0));
  XSetWindowAttributes over{};
  over.override_redirect = True;
  XChangeWindowAttributes(c.d, cover, CWOverrideRedirect, &over);
  XMapRaised(c.d, cover);
  XSync(c.d, False);
  XDestroyWindow(c.d, cover);
  XSync(c.d, False);
  EXPECT_EQ(wait_for_picture(w), 0) << "uncovered";
  // A new picture.
  tray.show(fake_hwnd(1), 1, 0, quarters(true), kBackdrop, "Tip");
  EXPECT_EQ(wait_for_picture(w, true), 0) << "changed";
  // Sized by someone else (a window manager that ignores the size hints).
  XMoveResizeWindow(c.d, w, kWidth - 60, kHeight - 50, 40, 30);
  XSync(c.d, False);
  ASSERT_TRUE(eventually([&] { return geometry(w).width == 40; }));
  EXPECT_EQ(wait_for_picture(w, true), 0) << "sized";
}

TEST_F(TrayIcons, EachStandInTakesTheFirstFreePlace) {
  x11::Tray tray;
  ASSERT_TRUE(tray.ok());
  auto place = [&](int n) {  // 0 at the right edge, counting leftwards
    const Geometry g = geometry(shown(tray, fake_hwnd(n), 0));
    return (kWidth - g.x) / (x11::kIconSide + 2) - 1;
  };
  for (int n = 0; n < 3; ++n) {
    tray.show(fake_hwnd(n), 0, 0, quarters(), kBackdrop, "");
    EXPECT_EQ(place(n), n);
  }
  tray.remove(fake_hwnd(0), 0);
  ASSERT_TRUE(eventually([&] { return tray.window(fake_hwnd(0), 0) == 0; }));
  tray.show(fake_hwnd(3), 0, 0, quarters(), kBackdrop, "");
  EXPECT_EQ(place(3), 0) << "the place left free";
  tray.show(fake_hwnd(4), 0, 0, quarters(), kBackdrop, "");
  EXPECT_EQ(place(4), 3);
  EXPECT_EQ(place(1), 1);
  EXPECT_EQ(place(2), 2);
}

// Every rest of the pointer on a stand-in shows its tip; the font's measures the tip
// needs are not kept again for each.
TEST_F(TrayIcons, TipsComeAndGoWithoutKeepingMemory) {
  x11::Tray tray;
  ASSERT_TRUE(tray.ok());
  tray.show(fake_hwnd(1), 1, 0, quarters(), kBackdrop, "A tip of some length");
  const Geometry g = geometry(shown(tray, fake_hwnd(1), 1));
  ASSERT_TRUE(g.viewable);
  if (!one_arena) GTEST_SKIP() << "this allocator does not count the memory of every thread in one place";
  Conn c;
  ASSERT_NE(c.d, nullptr);
  XWarpPointer(c.d, 0, DefaultRootWindow(c.d), 0, 0, 0, 0, 10, 10);
  XSync(c.d, False);
  const int alone = shown_top_levels();
  auto hover = [&] {
    XWarpPointer(c.d, 0, DefaultRootWindow(c.d), 0, 0, 0, 0, g.x + 5, g.y + 5);
    XSync(c.d, False);
    const bool tip = eventually([&] { return shown_top_levels() == alone + 1; }, 10000);
    XWarpPointer(c.d, 0, DefaultRootWindow(c.d), 0, 0, 0, 0, 10, 10);
    XSync(c.d, False);
    return eventually([&] { return shown_top_levels() == alone; }, 10000) && tip;
  };
  ASSERT_TRUE(hover()) << "the tip shows while the pointer rests on the icon";
  // The test's own looks may ask about a tip as it goes; the first such error makes
  // Xlib read its table of error and request names, which it keeps: read it now.
  char name[64];
  XGetErrorDatabaseText(c.d, "XRequest", "40", "", name, sizeof name);
  const struct mallinfo2 before = mallinfo2();
  int failed = 0;
  for (int i = 0; i < 50; ++i) failed += !hover();
  const struct mallinfo2 after = mallinfo2();
  EXPECT_EQ(failed, 0);
  const long grown =
      static_cast<long>(after.uordblks + after.hblkhd) - static_cast<long>(before.uordblks + before.hblkhd);
  EXPECT_LT(grown, 32 * 1024) << "bytes kept by 50 tips";
}

// A tray of the test's own: it owns the tray selection, names an icon size and embeds
// the icons that ask to dock in a box of its own.
class SizingTray {
 public:
  explicit SizingTray(long icon_size) {
    if (!c_.d) return;
    const Window root = DefaultRootWindow(c_.d);
    box_ = XCreateSimpleWindow(c_.d, root, 300, 200, 200, 100, 0, 0, WhitePixel(c_.d, 0));
    XChangeProperty(c_.d, box_, XInternAtom(c_.d, "_NET_SYSTEM_TRAY_ICON_SIZE", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&icon_size), 1);
    XMapWindow(c_.d, box_);
    XSetSelectionOwner(c_.d, XInternAtom(c_.d, "_NET_SYSTEM_TRAY_S0", False), box_, CurrentTime);
    XSync(c_.d, False);
  }
  ~SizingTray() {
    if (!c_.d) return;
    XDestroyWindow(c_.d, box_);  // gives up the selection
    XSync(c_.d, False);
  }
  bool ok() const { return c_.d && box_; }
  // Waits for a dock request; its window, embedded at the box's top left corner.
  Window wait_for_dock() {
    const Atom opcode = XInternAtom(c_.d, "_NET_SYSTEM_TRAY_OPCODE", False);
    Window icon = 0;
    eventually(
        [&] {
          while (!icon && XPending(c_.d)) {
            XEvent ev;
            XNextEvent(c_.d, &ev);
            if (ev.type == ClientMessage && ev.xclient.message_type == opcode && ev.xclient.data.l[1] == 0)
              icon = static_cast<Window>(ev.xclient.data.l[2]);
          }
          return icon != 0;
        },
        20000);
    if (icon) {
      XReparentWindow(c_.d, icon, box_, 0, 0);
      XMapWindow(c_.d, icon);
      XSync(c_.d, False);
    }
    return icon;
  }
  // The size an icon window asks for: its minimum size hint.
  std::pair<int, int> asked(Window icon) {
    XSizeHints h{};
    long supplied = 0;
    if (!XGetWMNormalHints(c_.d, icon, &h, &supplied) || !(h.flags & PMinSize)) return {0, 0};
    return {h.min_width, h.min_height};
  }
  void resize(Window icon, int w, int h) {
    XResizeWindow(c_.d, icon, static_cast<unsigned>(w), static_cast<unsigned>(h));
    XSync(c_.d, False);
  }

 private:
  Conn c_;
  Window box_ = 0;
};

TEST_F(TrayIcons, ADockedIconAsksForTheTraysSizeAndFillsTheSquareItGets) {
  SizingTray sizing(32);
  ASSERT_TRUE(sizing.ok());
  x11::Tray tray;
  ASSERT_TRUE(tray.ok());
  tray.show(fake_hwnd(1), 1, 0, quarters(), kBackdrop, "Tip");
  const Window icon = sizing.wait_for_dock();
  ASSERT_NE(icon, 0u) << "no dock request";
  EXPECT_EQ(sizing.asked(icon), (std::pair<int, int>{32, 32}));
  ASSERT_TRUE(eventually([&] { return geometry(icon).viewable; }));
  EXPECT_EQ(geometry(icon).width, 32);
  EXPECT_EQ(wait_for_picture(icon), 0) << "at the size asked";
  const struct {
    int w, h;
  } sizes[] = {{48, 48}, {18, 18}, {40, 26}, {20, 36}};
  for (const auto& s : sizes) {
    SCOPED_TRACE(std::to_string(s.w) + " x " + std::to_string(s.h));
    sizing.resize(icon, s.w, s.h);
    ASSERT_TRUE(eventually([&] { return geometry(icon).width == s.w && geometry(icon).height == s.h; }));
    EXPECT_EQ(wait_for_picture(icon), 0);
  }
}

TEST_F(TrayIcons, DocksAsASquareIconInAGtkTray) {
  plat::testing::SystemTray trayer;
  if (!trayer.ok()) GTEST_SKIP() << trayer.why();
  x11::Tray tray;
  ASSERT_TRUE(tray.ok());
  tray.show(fake_hwnd(1), 1, 0, quarters(), kBackdrop, "Tip");
  unsigned long w = 0;
  ASSERT_TRUE(eventually(
      [&] {
        w = tray.window(fake_hwnd(1), 1);
        const Geometry g = geometry(w);
        return g.viewable && g.width >= 16 && g.height >= 16;
      },
      20000))
      << "the icon is " << geometry(w).width << " x " << geometry(w).height;
  const Geometry g = geometry(w);
  EXPECT_GE(g.y, kHeight - 40) << "in the panel along the bottom edge";
  EXPECT_EQ(wait_for_picture(w), 0);
}

}  // namespace

namespace {

TEST_F(TrayIcons, TheStandInShowsItsTipAtThePointer) {
  if (!have_xdotool()) GTEST_SKIP() << "xdotool is not installed (scripts/setup installs it)";
  x11::Tray tray;
  ASSERT_TRUE(tray.ok());
  tray.show(fake_hwnd(1), 1, 0, quarters(), kBackdrop, "Kwenlo");
  expect_tip(shown(tray, fake_hwnd(1), 1), "Kwenlo");
}

TEST_F(TrayIcons, AnIconDockedInAGtkTrayShowsItsTipAtThePointer) {
  if (!have_xdotool()) GTEST_SKIP() << "xdotool is not installed (scripts/setup installs it)";
  plat::testing::SystemTray trayer;
  if (!trayer.ok()) GTEST_SKIP() << trayer.why();
  x11::Tray tray;
  ASSERT_TRUE(tray.ok());
  tray.show(fake_hwnd(1), 1, 0, quarters(), kBackdrop, "A docked icon's tip");
  unsigned long w = 0;
  ASSERT_TRUE(eventually(
      [&] {
        w = tray.window(fake_hwnd(1), 1);
        const Geometry g = geometry(w);
        return g.viewable && g.width >= 16 && g.height >= 16;
      },
      20000));
  expect_tip(w, "A docked icon's tip");
}

}  // namespace
