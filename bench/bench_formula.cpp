// The formula and interference designs' per-point work at 1920 x 1080: one Fourier
// channel of 101 terms (its y parts from the row table) beside a plain cosine sum, and
// one interference block (two term waves, three modulations) beside the bare waves.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>

#include "designs/formula.h"
#include "designs/interference.h"
#include "engine/layout.h"
#include "ftapp.h"
#include "ftglobals.h"
#include "kernel/state.h"
#include "shell/savewin.h"
#include "testing/core/fixture.h"

namespace {

// Times FormulaSaver::value and the wave evaluation of InterferenceSaver over one row of 1920
// points, with bare cosine and wave loops for scale. Screen prepares the display and a windowless
// SaveWin, and the designs are declared after it so that they are destroyed first. Sums passed to
// DoNotOptimize keep the results in use. Item counts are points, which makes the rates comparable.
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

constexpr int kRow = 1920;
constexpr int kTerms = 101;

void fourier(FormulaSaver& d) {
  d.kinds[0] = 0;
  d.channels = 1;
  d.polar[0] = 0;
  d.fold_x[0] = d.fold_y[0] = d.abs_x[0] = d.abs_y[0] = false;
  d.terms = d.terms_y = kTerms;
  for (Matrix<float>* m : {&d.amp_x, &d.amp_y, &d.phase_x, &d.phase_y, &d.row_table}) m->resize(3, kTerms, 0, 1);
  for (int j = 0; j < kTerms; ++j) {
    d.amp_x[0][j] = d.amp_y[0][j] = 1.0f / std::sqrt(j + 1.0f);
    d.phase_x[0][j] = d.phase_y[0][j] = 0.1f * j;
  }
}

void BM_FormulaFourierRow(benchmark::State& st) {
  Screen screen;
  FormulaSaver d;
  fourier(d);
  ExprStack stack;
  double total = 0;
  for (auto _ : st) {
    // The table is filled for the same 0.25 that value receives, and inside the timed loop, so its
    // cost is spread over the row's 1920 points as in the plain loop.
    d.fill_row_table(0.25f);
    for (int i = 0; i < kRow; ++i) total += d.value(0, -1 + 2.0f * i / kRow, 0.25f, stack);
  }
  benchmark::DoNotOptimize(total);
  st.SetItemsProcessed(st.iterations() * kRow);
}
BENCHMARK(BM_FormulaFourierRow);

void BM_PlainCosineRow(benchmark::State& st) {
  float amp[kTerms], phase[kTerms], row[kTerms];
  for (int j = 0; j < kTerms; ++j) {
    amp[j] = 1.0f / std::sqrt(j + 1.0f);
    phase[j] = 0.1f * j;
  }
  double total = 0;
  for (auto _ : st) {
    // The y part does not depend on x, so it takes 101 cosines a row, against 1920 * 101 = 193920
    // for the x part below.
    for (int j = 0; j < kTerms; ++j) row[j] = amp[j] * static_cast<float>(std::cos(j * M_PI * 0.25 + phase[j]));
    for (int i = 0; i < kRow; ++i) {
      const double x = -1 + 2.0 * i / kRow;
      double sum = 0;
      for (int j = 0; j < kTerms; ++j) sum += amp[j] * std::cos(j * M_PI * x + phase[j]) + row[j];
      total += sum;
    }
  }
  benchmark::DoNotOptimize(total);
  st.SetItemsProcessed(st.iterations() * kRow);
}
BENCHMARK(BM_PlainCosineRow);

void BM_InterferenceBlocks(benchmark::State& st) {
  Screen screen;
  InterferenceSaver d;
  d.use_xampl = d.use_xfreq = d.use_xphas = 1;
  ExprStack stack;
  std::int64_t total = 0;
  for (auto _ : st) {
    for (int i = 0; i < kRow; ++i) {
      const double fx = -1 + 2.0 * i / kRow;
      const float at = static_cast<float>(M_PI * (d.xfreq * fx + d.xphas));
      // The three modulation waves are read at the x wave's own argument. D then scales the y
      // wave, E multiplies its 0.25 and F shifts it.
      const double D = d.yampl * d.xampl * d.wave_xampl.eval(at);
      const double E = d.yfreq * d.xampl * d.wave_xfreq.eval(at);
      const double F = d.yphas * d.xampl * d.wave_xphas.eval(at);
      const double u = d.xampl * d.wave_x.eval(static_cast<float>(M_PI * (d.xfreq * fx + d.xphas)));
      const double v = D * d.wave_y.eval(static_cast<float>(M_PI * (E * 0.25 + F)));
      total += d.entry_of(u, v, d.xampl, D, stack);
    }
  }
  benchmark::DoNotOptimize(total);
  st.SetItemsProcessed(st.iterations() * kRow);
}
BENCHMARK(BM_InterferenceBlocks);

void BM_BareWaves(benchmark::State& st) {
  Screen screen;
  InterferenceSaver d;
  double total = 0;
  for (auto _ : st) {
    for (int i = 0; i < kRow; ++i) {
      const float at = static_cast<float>(M_PI * (-1 + 2.0 * i / kRow));
      // Five evaluations a point, as many as BM_InterferenceBlocks makes, so the difference
      // between the two is the modulation arithmetic and entry_of.
      total += d.wave_x.eval(at) + d.wave_y.eval(at) + d.wave_xampl.eval(at) + d.wave_xfreq.eval(at) +
               d.wave_xphas.eval(at);
    }
  }
  benchmark::DoNotOptimize(total);
  st.SetItemsProcessed(st.iterations() * kRow);
}
BENCHMARK(BM_BareWaves);

}  // namespace

BENCHMARK_MAIN();
