// The designs' hot loops at 1920 x 1080: the fractal design's step count over a grid of
// sample points (with its queue looks), beside a plain escape-time loop of z^2 + c.
#include <benchmark/benchmark.h>

#include <complex>
#include <cstdlib>
#include <memory>

#include "designs/mandel.h"
#include "engine/layout.h"
#include "ftapp.h"
#include "ftglobals.h"
#include "kernel/state.h"
#include "shell/savewin.h"
#include "testing/core/fixture.h"

namespace {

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
        const std::complex<double> c(-0.5 + 1.5 * (-1 + 2.0 * i / kGrid), 1.5 * (-1 + 2.0 * j / kGrid));
        std::complex<double> z = c;
        unsigned n = 0;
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

}  // namespace

BENCHMARK_MAIN();
