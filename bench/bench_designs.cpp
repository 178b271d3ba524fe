// The designs' hot loops at 1920 x 1080: the fractal design's step count over a grid of
// sample points (with its queue looks), beside a plain escape-time loop of z^2 + c; the
// neighbourhood filter's average over one row of a 9 by 9 window, beside a plain box sum.
#include <benchmark/benchmark.h>

#include <complex>
#include <cstdlib>
#include <memory>
#include <vector>

#include "designs/filter.h"
#include "designs/mandel.h"
#include "engine/layout.h"
#include "ftapp.h"
#include "ftglobals.h"
#include "kernel/state.h"
#include "shell/savewin.h"
#include "testing/core/fixture.h"

namespace {

// Times MandelSaver::count_steps and FilterSaver::compute against hand-written loops over matching
// input. A design benchmark declares a Screen before its design, so the display and the windowless
// SaveWin exist when the design is constructed and outlive it. Teardown clears the areas while
// that window still stands. The results are summed and handed to DoNotOptimize, which keeps the
// compiler from dropping the work, and the item counts are points, so the rates compare per point.
struct Screen {
  Screen() {
    ::setenv("SAVERS_SCREEN", "1920x1080x32", 1);
    plat::reset_all();
    app.restart(7);
    app.display.pal();
    win = std::make_unique<SaveWin>(SaveWin::NoWindow{});
  }
  ~Screen() {
    clear_areas();
    win.reset();
    set_saver_host(nullptr);
    ::unsetenv("SAVERS_SCREEN");
  }
  plat::testing::ScopedRoot root;
  std::unique_ptr<SaveWin> win;
};

constexpr int kGrid = 64;

void BM_MandelCountSteps(benchmark::State& st) {
  Screen screen;
  MandelSaver m;
  m.kind = 0;
  m.julia = 0;
  m.circle = 0;
  m.limit = 2;
  m.half_w = m.half_h = 1.5f;
  m.centre_x = -0.5f;
  m.centre_y = 0;
  m.palette_entries = 256;
  ComplexStack stack;
  std::uint64_t total = 0;
  for (auto _ : st) {
    for (int j = 0; j < kGrid; ++j)
      for (int i = 0; i < kGrid; ++i) {
        m.point_x = -1 + 2.0f * i / kGrid;
        m.point_y = -1 + 2.0f * j / kGrid;
        total += m.count_steps(stack);
      }
  }
  benchmark::DoNotOptimize(total);
  st.SetItemsProcessed(st.iterations() * kGrid * kGrid);
}
BENCHMARK(BM_MandelCountSteps);

void BM_PlainEscapeLoop(benchmark::State& st) {
  std::uint64_t total = 0;
  for (auto _ : st) {
    for (int j = 0; j < kGrid; ++j)
      for (int i = 0; i < kGrid; ++i) {
        // The centre and half size set in BM_MandelCountSteps, worked in by hand: i = 0 gives a
        // real part of -2, i = 32 gives -0.5.
        const std::complex<double> c(-0.5 + 1.5 * (-1 + 2.0 * i / kGrid), 1.5 * (-1 + 2.0 * j / kGrid));
        std::complex<double> z = c;
        unsigned n = 0;
        // The test is a box on the two parts, not the modulus. As z starts at c, the column i = 0
        // with real part -2 fails at once and counts 0 steps, while a point that never escapes
        // costs the full 256.
        while (n < 256 && std::fabs(z.real()) < 2 && std::fabs(z.imag()) < 2) {
          z = z * z + c;
          ++n;
        }
        total += n;
      }
  }
  benchmark::DoNotOptimize(total);
  st.SetItemsProcessed(st.iterations() * kGrid * kGrid);
}
BENCHMARK(BM_PlainEscapeLoop);

constexpr int kRow = 1920;
constexpr int kBox = 9;

void BM_FilterAverageRow(benchmark::State& st) {
  Screen screen;
  FilterSaver f;
  f.kind = 0;
  f.filter_rgb = true;
  f.level = 255;
  f.x_area_pixels = f.y_area_pixels = kBox;
  // The window must have its size before the loops below store into its three colour planes.
  f.win.make(kRow, kBox);
  for (int j = 0; j < kBox; ++j)
    for (int x = 0; x < kRow; ++x) {
      f.win.row(f.win.red, j)[x] = (x * 7 + j) & 0xFF;
      f.win.row(f.win.green, j)[x] = (x * 3) & 0xFF;
      f.win.row(f.win.blue, j)[x] = j * 20;
    }
  std::uint64_t total = 0;
  for (auto _ : st) {
    for (int x = 0; x < kRow; ++x) {
      std::uint32_t c = 0;
      f.compute(x, kBox, kBox / 2, c);
      total += c;
    }
  }
  benchmark::DoNotOptimize(total);
  st.SetItemsProcessed(st.iterations() * kRow);
}
BENCHMARK(BM_FilterAverageRow);

void BM_PlainBoxAverageRow(benchmark::State& st) {
  std::vector<int> r(kRow * kBox), g(kRow * kBox), b(kRow * kBox);
  for (int j = 0; j < kBox; ++j)
    for (int x = 0; x < kRow; ++x) {
      r[j * kRow + x] = (x * 7 + j) & 0xFF;
      g[j * kRow + x] = (x * 3) & 0xFF;
      b[j * kRow + x] = j * 20;
    }
  std::uint64_t total = 0;
  for (auto _ : st) {
    for (int x = 0; x < kRow; ++x) {
      // The window is cut off at the row's ends: x = 0 takes columns 0 to 4 and so 45 samples, x =
      // 4 takes columns 0 to 8 and so 81. The count n therefore never reaches zero as a divisor.
      const int c0 = std::max(0, x - kBox / 2), c1 = std::min(kRow, x + kBox / 2 + 1);
      long sr = 0, sg = 0, sb = 0, n = 0;
      for (int c = c0; c < c1; ++c)
        for (int j = 0; j < kBox; ++j, ++n) {
          sr += r[j * kRow + c];
          sg += g[j * kRow + c];
          sb += b[j * kRow + c];
        }
      // Packs the averages with red in the low byte. Blue is 20 * j in each column, so its average
      // is 80 throughout.
      total += static_cast<std::uint64_t>(sr / n + ((sg / n) << 8) + ((sb / n) << 16));
    }
  }
  benchmark::DoNotOptimize(total);
  st.SetItemsProcessed(st.iterations() * kRow);
}
BENCHMARK(BM_PlainBoxAverageRow);

}  // namespace

BENCHMARK_MAIN();
