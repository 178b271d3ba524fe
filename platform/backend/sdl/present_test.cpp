// The SDL back end on a real display (its own Xvfb), in this process: after every kind
// of drawing, and across a mode switch that scales the screen to the display, the
// window shows exactly the screen's pixels, though only the changed parts are sent.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "backend/backend.h"
#include "backend/damage.h"
#include "gdi/gdi_internal.h"
#include "kernel/state.h"
#include "testing/programs/xdisplay.h"
#include "win_font.h"
#include "win_gdi.h"
#include "win_user.h"

namespace {

using plat::testing::eventually;
using plat::testing::Picture;

class PresentOnDisplay : public plat::testing::DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    if (IsSkipped()) return;
    // The window manager of this process stays headless; the test drives its own back end.
    ::setenv("SAVERS_BACKEND", "headless", 1);
    ::unsetenv("SAVERS_SCREEN");
  }

  // What the full-screen window should show: the screen fitted into it, black around.
  static Picture expected(int ww, int wh) {
    std::vector<std::uint32_t> px;
    plat::gdi::screen_rgb(px);
    plat::gdi::ScreenInfo si = plat::gdi::screen_info();
    plat::backend::View v = plat::backend::fit_view(si.width, si.height, ww, wh);
    Picture p;
    p.width = ww;
    p.height = wh;
    p.rgb.assign(static_cast<std::size_t>(ww) * wh, 0);
    for (int y = v.dst.y; y < v.dst.y + v.dst.h; ++y)
      for (int x = v.dst.x; x < v.dst.x + v.dst.w; ++x)
        p.rgb[static_cast<std::size_t>(y) * ww + x] =
            px[static_cast<std::size_t>(v.screen_y(y)) * si.width + v.screen_x(x)];
    return p;
  }

  static long differences(const Picture& a, const Picture& b) {
    if (a.width != b.width || a.height != b.height) return -1;
    long n = 0;
    for (std::size_t i = 0; i < a.rgb.size(); ++i) n += a.rgb[i] != b.rgb[i];
    return n;
  }
};

TEST_F(PresentOnDisplay, TheWindowShowsTheScreenAfterEveryChange) {
  std::unique_ptr<plat::backend::Backend> b = plat::backend::make_sdl();
  ASSERT_TRUE(b);
  plat::gdi::ScreenInfo si = plat::gdi::screen_info();
  ASSERT_EQ(si.width, kWidth);
  // A window covering the screen makes the run full screen.
  HWND w = CreateWindowEx(WS_EX_TOPMOST, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr,
                           nullptr, nullptr, nullptr);
  ASSERT_NE(w, nullptr);
  HDC dc = GetDC(nullptr);
  auto shows_screen = [&](const char* what) {
    SCOPED_TRACE(what);
    std::vector<plat::testing::XWindow> wins;
    Picture got, want;
    bool same = eventually([&] {
      std::vector<plat::backend::InputEvent> ev;
      b->poll(ev);
      b->present();
      if (wins.empty()) wins = wait_for_windows(::getpid(), 50);
      if (wins.empty()) return false;
      got = grab(wins[0].id);
      want = expected(got.width, got.height);
      return differences(got, want) == 0;
    });
    EXPECT_TRUE(same) << differences(got, want) << " pixels differ; see "
                      << (save_png(got, ::testing::TempDir() + "present-got.png") ? ::testing::TempDir() : "")
                      << "present-got.png";
  };
  struct Step {
    const char* name;
    std::function<void()> draw;
  } steps[] = {
      {"stripes",
       [&] {
         for (int y = 0; y < 480; y += 5) {
           MoveToEx(dc, 0, y, nullptr);
           LineTo(dc, 640, y + 40);
         }
       }},
      {"scattered pixels",
       [&] {
         for (int i = 0; i < 200; ++i) SetPixel(dc, (i * 97) % 640, (i * 61) % 480, RGB(i, 255 - i, 128));
       }},
      {"a box and text",
       [&] {
         RECT r{600, 440, 640, 480};
         FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
         TextOutA(dc, 30, 30, "Sterne", 6);
       }},
      {"inverted strip", [&] { PatBlt(dc, 0, 200, 640, 3, DSTINVERT); }},
  };
  for (const Step& s : steps) {
    s.draw();
    shows_screen(s.name);
  }
  // A smaller mode: the screen is scaled up to the display.
  ASSERT_TRUE(plat::gdi::set_screen_mode(320, 240, 32));
  shows_screen("mode switch");
  for (const Step& s : steps) {
    s.draw();
    shows_screen(s.name);
  }
  // The palette device at the display's size (one pixel to one), with its palette
  // animated, then scaled again.
  std::vector<std::uint8_t> lp(sizeof(LOGPALETTE) + 8 * sizeof(PALETTEENTRY));
  auto* pal = reinterpret_cast<LOGPALETTE*>(lp.data());
  pal->palVersion = 0x300;
  pal->palNumEntries = 8;
  for (int i = 0; i < 8; ++i) pal->palPalEntry[i] = PALETTEENTRY{BYTE(30 * i), BYTE(200 - 20 * i), 90, PC_RESERVED};
  HPALETTE hpal = CreatePalette(pal);
  for (int mode : {0, 1}) {
    ASSERT_TRUE(plat::gdi::set_screen_mode(mode ? 320 : kWidth, mode ? 240 : kHeight, 8));
    HPALETTE old = SelectPalette(dc, hpal, FALSE);
    RealizePalette(dc);
    shows_screen("palette mode switch");
    for (const Step& s : steps) {
      s.draw();
      shows_screen(s.name);
    }
    for (int i = 0; i < 8; ++i) {
      HBRUSH br = CreateSolidBrush(PALETTEINDEX(i));
      RECT r{10 + 20 * i, 100, 28 + 20 * i, 140};
      FillRect(dc, &r, br);
      DeleteObject(br);
    }
    shows_screen("palette entries");
    for (int round = 0; round < 3; ++round) {
      for (int i = 0; i < 8; ++i) pal->palPalEntry[i].peRed = static_cast<BYTE>(pal->palPalEntry[i].peRed + 50);
      AnimatePalette(hpal, 0, 8, pal->palPalEntry);
      shows_screen("animated palette");
    }
    SelectPalette(dc, old, FALSE);
  }
  DeleteObject(hpal);
  ReleaseDC(nullptr, dc);
  DestroyWindow(w);
  b.reset();
}

}  // namespace

namespace {

// A program may ask for the cursor before its start-up code opens the back end (a
// static object's constructor): it gets the real pointer, in the coordinates the
// full-screen window will give the screen.
TEST_F(PresentOnDisplay, TheCursorBeforeTheBackEndOpensIsTheRealPointer) {
  if (!have_xdotool()) GTEST_SKIP() << "xdotool is not installed (scripts/setup installs it)";
  ASSERT_EQ(xdotool({"mousemove", "123", "77"}), 0);
  struct Case {
    const char* backend;
    const char* screen;  // SAVERS_SCREEN, or null
    POINT want;
  } cases[] = {
      {"sdl", nullptr, {123, 77}},
      {"sdl", "320x240", {61, 38}},   // the screen fitted to the display: half the size
      {"headless", nullptr, {400, 300}},  // no display: the middle of the screen
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.backend) + " " + (c.screen ? c.screen : ""));
    ::setenv("SAVERS_BACKEND", c.backend, 1);
    if (c.screen) ::setenv("SAVERS_SCREEN", c.screen, 1); else ::unsetenv("SAVERS_SCREEN");
    plat::reset_all();
    POINT p{-1, -1};
    ASSERT_TRUE(GetCursorPos(&p));
    EXPECT_EQ(p.x, c.want.x);
    EXPECT_EQ(p.y, c.want.y);
  }
  ::setenv("SAVERS_BACKEND", "headless", 1);
  ::unsetenv("SAVERS_SCREEN");
  plat::reset_all();
}

}  // namespace
