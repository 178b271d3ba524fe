// The palette-effects saver's hot paths at 1024 x 768 on a palette screen: one palette
// step (three ramps shifted, new entries computed, the palette written), one step of
// the Polygon module with tenfold symmetry, and the 3x3 blur over a full-screen 8-bit
// buffer beside a plain loop that writes the same number of averaged pixels; one step
// of the Plasma module (512 rectangles of the cloud, with its screen updates) beside a
// plain loop that computes as many displaced midpoints and centres in a row. The first
// start's settings: the default schemes written into an empty root (TMPDIR), to the end
// of the run, where the written settings reach the disk.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "controls.h"
#include "dib.h"
#include "gdi/gdi_internal.h"
#include "module_table.h"
#include "palette.h"
#include "plasma.h"
#include "polygon.h"
#include "schemes.h"
#include "testing/core/fixture.h"
#include "win_crt.h"
#include "win_gdi.h"

namespace {

constexpr int kW = 1024, kH = 768;

void BM_PaletteStep(benchmark::State& st) {
  plat::gdi::set_screen_mode(kW, kH, 8);
  HDC dc = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  quarnix::PaletteAnimator* pal = quarnix::CreatePaletteAnimator(dc);
  for (int c = 0; c < 3; ++c) pal->value(quarnix::kDirection, c) = 3;
  quarnix::RegenerateAllChannels(pal);
  for (auto& due : pal->event_due) due = GetTickCount() + 0x40000000u;
  for (auto _ : st) {
    quarnix::StepPalette(pal);
    quarnix::PaletteTick(pal);
  }
  quarnix::ReleasePaletteAnimator(pal);
  DeleteDC(dc);
}
BENCHMARK(BM_PaletteStep);

void BM_PolygonStep(benchmark::State& st) {
  plat::gdi::set_screen_mode(kW, kH, 8);
  HDC dc = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  quarnix::ClearModuleTable(dc, kW, kH);
  quarnix::DeclareModuleTable();
  quarnix::EffectModule* m = &quarnix::g_modules[quarnix::kPolygon];
  m->controls[1].value = static_cast<int>(st.range(0));  // symmetry
  crt_srand(1);
  m->Start(m);
  for (auto _ : st) m->Step(m);
  st.counters["polygons"] = static_cast<double>(st.range(0));
  DeleteDC(dc);
}
BENCHMARK(BM_PolygonStep)->Arg(1)->Arg(10);

void BM_BoxBlur(benchmark::State& st) {
  const int S = quarnix::DibStride8(kW);
  std::vector<std::uint8_t> px(static_cast<std::size_t>(S) * kH);
  for (std::size_t i = 0; i < px.size(); ++i) px[i] = static_cast<std::uint8_t>(i * 2654435761u >> 24);
  for (auto _ : st) {
    quarnix::BoxBlur(px.data(), S, kW, kH);
    benchmark::DoNotOptimize(px.data());
  }
}
BENCHMARK(BM_BoxBlur);

// The same number of nine-pixel averages written row by row into a second buffer.
void BM_PlainBlurLoop(benchmark::State& st) {
  const int S = quarnix::DibStride8(kW);
  std::vector<std::uint8_t> src(static_cast<std::size_t>(S) * kH), dst(src.size());
  for (std::size_t i = 0; i < src.size(); ++i) src[i] = static_cast<std::uint8_t>(i * 2654435761u >> 24);
  for (auto _ : st) {
    for (int y = 1; y <= kH - 3; ++y) {
      const std::uint8_t* a = &src[static_cast<std::size_t>(y - 1) * S];
      const std::uint8_t* b = a + S;
      const std::uint8_t* c = b + S;
      std::uint8_t* o = &dst[static_cast<std::size_t>(y) * S];
      for (int x = 1; x <= kW - 3; ++x)
        o[x] = static_cast<std::uint8_t>((a[x - 1] + a[x] + a[x + 1] + b[x - 1] + b[x] + b[x + 1] + c[x - 1] + c[x] + c[x + 1]) / 9);
    }
    benchmark::DoNotOptimize(dst.data());
  }
}
BENCHMARK(BM_PlainBlurLoop);

void BM_PlasmaStep(benchmark::State& st) {
  plat::gdi::set_screen_mode(kW, kH, 8);
  HDC dc = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  quarnix::ClearModuleTable(dc, kW, kH);
  quarnix::DeclareModuleTable();
  quarnix::EffectModule* m = &quarnix::g_modules[quarnix::kPlasma];
  m->controls[1].value = 0;  // Update Interval: no wait between screen updates
  m->controls[2].value = 1;  // Effect
  crt_srand(1);
  m->Start(m);
  quarnix::PlasmaState& s = quarnix::g_plasma;
  for (auto _ : st) {
    if (s.done) {
      st.PauseTiming();
      s.done = false;
      m->Start(m);
      st.ResumeTiming();
    }
    m->Step(m);
  }
  m->Release(m);
  DeleteDC(dc);
}
BENCHMARK(BM_PlasmaStep);

// 512 rounds of four displaced midpoints and one centre, written along a row.
void BM_PlainPlasmaLoop(benchmark::State& st) {
  const int S = quarnix::DibStride8(kW);
  std::vector<std::uint8_t> px(static_cast<std::size_t>(S) * (kH + 3));
  for (std::size_t i = 0; i < px.size(); ++i) px[i] = static_cast<std::uint8_t>(1 + (i * 2654435761u >> 25));
  std::size_t at = 0;
  crt_srand(1);
  for (auto _ : st) {
    for (int round = 0; round < 512; ++round) {
      if (at + 8 >= px.size()) at = 0;
      std::uint8_t* p = &px[at];
      for (int k = 0; k < 4; ++k) {
        const float r = static_cast<float>(crt_rand()) * (1.0f / 32767.0f);
        int v = static_cast<int>((r - 0.5f) * 64.0f * 0.5f + static_cast<float>((p[k] + p[k + 1]) / 2));
        p[k + 4] = static_cast<std::uint8_t>(v < 0 ? 5 : v > 235 ? 231 : v);
      }
      p[0] = static_cast<std::uint8_t>((p[4] + p[5] + p[6] + p[7]) / 4);
      at += 5;
    }
    benchmark::DoNotOptimize(px.data());
  }
}
BENCHMARK(BM_PlainPlasmaLoop);

void BM_QuarnixFirstRunSettings(benchmark::State& st) {
  for (auto _ : st) {
    plat::testing::ScopedRoot root;  // empty; written out and removed at the end of the scope
    quarnix::BuildControlValueNames();
    quarnix::ClearModuleTable(nullptr, 640, 480);
    quarnix::g_palette = nullptr;
    quarnix::InitModuleTable();
  }
}
BENCHMARK(BM_QuarnixFirstRunSettings)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
