// Hot paths of the palette-effects saver's Stain and Sphere modules at 1024 x 768 on a
// palette screen: four rings of the Stain module (every pixel's generator value from
// the distance tables, each edge drawn as a one-pixel DIB) beside a plain loop that
// computes the same number of ring distances with two square roots a pixel, and one
// Sphere step with eightfold symmetry (clipped disc copies).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "controls.h"
#include "gdi/gdi_internal.h"
#include "module_table.h"
#include "sphere.h"
#include "stain.h"
#include "win_crt.h"
#include "win_gdi.h"

namespace {

constexpr int kW = 1024, kH = 768;
constexpr int kGrowth = 200;  // rings of about 2 x (kW / 2 - kH / 2 + 2 x 200) + 2 x 400 pixels

int ring_pixels() {
  const int r = (kH - 1) / 2;
  int n = 0;
  for (int g = kGrowth; g < kGrowth + 4; ++g) n += 2 * ((kW - 1) - 2 * r + 2 * g + 1) + 2 * (2 * g + 1);
  return n;
}

void BM_StainRings(benchmark::State& st) {
  plat::gdi::set_screen_mode(kW, kH, 8);
  HDC dc = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  quarnix::ClearModuleTable(dc, kW, kH);
  quarnix::DeclareModuleTable();
  quarnix::EffectModule* m = &quarnix::g_modules[quarnix::kStain];
  m->controls[0].value = 2;  // nodes, as many as the plain loop
  m->controls[2].value = static_cast<int>(st.range(0));  // generator
  crt_srand(1);
  m->Allocate(m);
  m->Start(m);
  for (auto _ : st) {
    quarnix::g_stain.growth = kGrowth;
    m->Step(m);
  }
  st.counters["pixels"] = benchmark::Counter(static_cast<double>(ring_pixels()) * st.iterations(),
                                             benchmark::Counter::kIsRate);
  m->Release(m);
  DeleteDC(dc);
}
BENCHMARK(BM_StainRings)->Arg(0)->Arg(5)->Arg(9);

// The same number of pixels, each with its distances to two nodes by square roots.
void BM_PlainRingLoop(benchmark::State& st) {
  const int n = ring_pixels();
  std::vector<std::uint8_t> out(static_cast<std::size_t>(n));
  const double diag = std::sqrt(double(kW) * kW + double(kH) * kH);
  for (auto _ : st) {
    for (int i = 0; i < n; ++i) {
      const int x = i % kW, y = i / kW;
      const double a = std::sqrt(double(x - 100) * (x - 100) + double(y - 200) * (y - 200));
      const double b = std::sqrt(double(x - 700) * (x - 700) + double(y - 500) * (y - 500));
      out[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(
          (static_cast<int>(a / diag * 236) ^ static_cast<int>(b / diag * 236)) % 236);
    }
    benchmark::DoNotOptimize(out.data());
  }
  st.counters["pixels"] = benchmark::Counter(static_cast<double>(n) * st.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlainRingLoop);

void BM_SphereStep(benchmark::State& st) {
  plat::gdi::set_screen_mode(kW, kH, 8);
  HDC dc = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  quarnix::ClearModuleTable(dc, kW, kH);
  quarnix::DeclareModuleTable();
  quarnix::EffectModule* m = &quarnix::g_modules[quarnix::kSphere];
  m->controls[0].value = 100;  // size
  m->controls[1].value = 8;    // symmetry
  m->controls[2].value = static_cast<int>(st.range(0));  // type
  m->controls[3].value = 1000;
  crt_srand(1);
  m->Allocate(m);
  m->Start(m);
  for (auto _ : st) m->Step(m);
  m->Release(m);
  DeleteDC(dc);
}
BENCHMARK(BM_SphereStep)->Arg(0)->Arg(1 | 2);

}  // namespace

BENCHMARK_MAIN();
