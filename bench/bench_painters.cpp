// The design engine's painters at 1920 x 1080: one element of each kind per iteration
// at a random point of one full-screen area group, on a true-colour and a palette
// screen; beside them a plain loop setting the same number of pixels.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "engine/layout.h"
#include "engine/saver.h"
#include "engine/sprite.h"
#include "ftapp.h"
#include "ftcolor.h"
#include "ftdc.h"
#include "ftglobals.h"
#include "ftwindow.h"
#include "kernel/state.h"
#include "testing/core/fixture.h"

// Times single paint_element calls for each kind and screen depth, against a nested SetPixel loop.
// Each benchmark names its screen mode in an environment variable, resets the platform, then opens
// a full-screen popup and a device context on it. Only the painting runs inside the timed loop.
SaveWin* swin = nullptr;
bool dev_mode = false;
bool trace_on = false;
bool cursor_hidden = false;
std::uint32_t run_total = 100;
std::uint32_t fade_total = 100;
std::int32_t layout_phase = 0;

namespace {

class QuietHost : public SaverHost {
 public:
  QuietHost() {
    // A fixed formula gives the same values on each run: i = 3 gives 111 % 100, so 0.11.
    for (int i = 0; i < 75; ++i) regime_values[i] = static_cast<float>((i * 37 % 100) / 100.0);
  }
  bool no_msg() override { return true; }
};

class FullWindow : public ft_MainWindow {
 public:
  FullWindow() : ft_MainWindow(nullptr) {
    create_style = WS_POPUP | WS_VISIBLE;
    create_rect = ft_Rect{0, 0, 1919, 1079};
  }
  ~FullWindow() override {
    if (hwnd && IsWindow(hwnd)) DestroyWindow(hwnd);
  }
};

class Plain : public Saver {};

void BM_Element(benchmark::State& st) {
  const int kind = static_cast<int>(st.range(0));
  const bool palette = st.range(1) != 0;
  ::setenv("SAVERS_SCREEN", palette ? "1920x1080x8" : "1920x1080x32", 1);
  plat::testing::ScopedRoot root;
  plat::reset_all();
  app.restart(7);
  app.display.pal();
  QuietHost host_;
  set_saver_host(&host_);
  clear_areas();
  areas.append(new Area(0, 0, 1919, 1079));
  layout_budget = 1 << 30;
  spread = 1;
  {
    FullWindow win;
    win.create("bench");
    InvalidateRect(win.hwnd, nullptr, FALSE);
    ft_Dc dc(win);
    dc.select_palette(app.display.pal());
    auto d = std::make_unique<Plain>();
    d->frame.reset();
    d->group = 0;
    d->at = 0;
    d->sparse = false;
    d->half_flag = false;
    d->taper_dots = false;
    d->variant = 1;
    // Positions span -1 to 1, so 1920 pixels share 2 units and 24 pixels take 0.025.
    d->units_per_pixel_x = 2.0f / 1920;
    d->units_per_pixel_y = 2.0f / 1080;
    d->element_count = 1;
    d->choice_c = 0;
    d->dot_chance = 1;
    d->pen_up = 0;
    d->dt = kind;
    d->dc = &dc;
    d->pen = new ft_Pen(ft_Color(RGB(200, 200, 0)), 3, PS_SOLID);
    d->brush = new ft_Brush(RGB(0, 120, 200));
    dc.select_pen(*d->pen);
    dc.select_brush(*d->brush);
    d->sprite();
    ft_Random r(99);
    ft_Color c;
    c.set_rgb(240, 200, 40);
    for (auto _ : st) {
      // A draw of 500000000 maps to 0, the centre; the fixed seed repeats the same points on each
      // run.
      const float x = static_cast<float>(r.next() * 2e-9 - 1), y = static_cast<float>(r.next() * 2e-9 - 1);
      d->dla = 5;
      d->paint_element(kind, 24, 24, x * 0.9f, y * 0.9f, -1, c);
    }
    d->start_clock = GetTickCount();
    // The device context must let go of the pen and brush before they are deleted; clearing the
    // pointers leaves none dangling in d.
    dc.restore_pen();
    dc.restore_brush();
    delete d->pen;
    delete d->brush;
    d->pen = nullptr;
    d->brush = nullptr;
    d->dc = nullptr;
  }
  clear_areas();
  // host_ is a local, so it must be unregistered before it goes out of scope.
  set_saver_host(nullptr);
  ::unsetenv("SAVERS_SCREEN");
}

void kinds(benchmark::internal::Benchmark* b) {
  // Gives 2 x 43 = 86 runs; the kind arrives as range(0), and range(1) is 1 for the 8-bit screen.
  for (int bits = 0; bits <= 1; ++bits)
    for (int k = 0; k <= 42; ++k) b->Args({k, bits});
}
BENCHMARK(BM_Element)->Apply(kinds)->Unit(benchmark::kMicrosecond);

// The plain loop: 24 x 24 pixels set through the same device-context path.
void BM_PlainPixels(benchmark::State& st) {
  ::setenv("SAVERS_SCREEN", "1920x1080x32", 1);
  plat::testing::ScopedRoot root;
  plat::reset_all();
  app.restart(7);
  {
    FullWindow win;
    win.create("bench");
    InvalidateRect(win.hwnd, nullptr, FALSE);
    ft_Dc dc(win);
    int k = 0;
    for (auto _ : st) {
      // Each pass sets 576 pixels, one column right of the last; the wrap keeps x at or below 100
      // + 23 + 999 = 1122, on the screen.
      for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) SetPixel(dc.handle, 100 + x + k % 1000, 100 + y, RGB(200, 10, 10));
      ++k;
    }
  }
  ::unsetenv("SAVERS_SCREEN");
}
BENCHMARK(BM_PlainPixels)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
