// Test support of the designs that rework the picture on the screen: a window over the
// whole test screen with its paint context open, a known backdrop, one full-screen area
// (or a layout of the caller's), and paint steps run directly on that context.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "designs/design_test_util.h"
#include "engine/layout.h"
#include "engine/saver.h"
#include "ftdc.h"
#include "gdi/gdi_internal.h"

namespace screen_test {

inline constexpr int kW = 320;
inline constexpr int kH = 240;

class ScreenDesign : public design_test::DesignFixture {
 protected:
  void TearDown() override {
    close();
    DesignFixture::TearDown();
  }
  // A fresh screen and window with its paint context open; no message waits.
  void open(const std::string& mode = "320x240x32", int seed = 4242) {
    close();
    start(mode, seed);
    win = std::make_unique<ft_test::TestWindow>(kW - 1, kH - 1);
    ASSERT_TRUE(win->create("design"));
    InvalidateRect(win->hwnd, nullptr, FALSE);
    dc = std::make_unique<ft_Dc>(*win);
    dc->select_palette(app.display.pal());
    drain();
  }
  void close() {
    dc.reset();
    win.reset();
  }
  static void drain() {
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
  }
  // A message waits for the saver window from now on.
  void post() { PostMessage(win->hwnd, WM_USER, 0, 0); }
  HDC hdc() const { return dc->handle; }
  COLORREF px(int x, int y) const { return GetPixel(hdc(), x, y) & 0xFFFFFF; }
  std::vector<COLORREF> grab() const {
    std::vector<COLORREF> v;
    v.reserve(kW * kH);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) v.push_back(px(x, y));
    return v;
  }
  static int changed(const std::vector<COLORREF>& a, const std::vector<COLORREF>& b) {
    int n = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) n += a[i] != b[i];
    return n;
  }
  // A picture with no two equal neighbours: red by column, green by row.
  void backdrop() {
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) SetPixel(hdc(), x, y, RGB((x * 7) & 0xFF, (y * 5) & 0xFF, 90));
  }
  void fill(COLORREF c) {
    RECT all{0, 0, kW, kH};
    HBRUSH b = CreateSolidBrush(c);
    FillRect(hdc(), &all, b);
    DeleteObject(b);
  }
  // Replaces the layout by one area over the whole screen in the design's group and
  // the full frame.
  static void one_area(Saver& d) {
    clear_areas();
    auto* a = new Area(0, 0, kW - 1, kH - 1);
    areas.append(a);
    d.frame.reset();
    d.scale_areas();
    a->group = d.group;
    d.at = 0;
    layout_budget = 1 << 30;
  }
  // Paint steps on the open context until the design ends; answers the steps taken.
  int run(Saver& d, int max_steps = 200) {
    int n = 0;
    while (d.ic >= 1 && n < max_steps) {
      run_saver(d, *dc);
      ++n;
    }
    d.dc = nullptr;
    return n;
  }
  // With SAVERS_LOOK_DIR set, the screen as <dir>/<name>.png, for looking at by eye.
  static void look(const std::string& name) {
    if (const char* dir = std::getenv("SAVERS_LOOK_DIR")) plat::gdi::save_screen_png(std::string(dir) + "/" + name + ".png");
  }
  std::unique_ptr<ft_test::TestWindow> win;
  std::unique_ptr<ft_Dc> dc;
};

}  // namespace screen_test
