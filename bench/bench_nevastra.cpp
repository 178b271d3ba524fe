// The star flight's frame at 1920 x 1080 in true colour: the flight step, the scanner
// bar and both star groups erasing and drawing their stars on the screen, with the
// default settings and with both groups full (5000 stars each); beside it a plain loop
// that moves the same number of stars and writes their trails into a raw buffer.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "gdi/gdi_internal.h"
#include "render.h"
#include "settings.h"
#include "win_gdi.h"

namespace {

constexpr int kW = 1920, kH = 1080;

struct Flight {
  HDC dc;
  DrawSurface surface;
  Camera camera;
  StarFieldSettings s;
  explicit Flight(int stars) {
    plat::gdi::set_screen_mode(kW, kH, 32);
    dc = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    surface.Attach(dc, kW, kH, 0);
    surface.Clear();
    s.SetDefaults();
    s.flight.sight = 0;
    s.scanner.mode = 3;
    if (stars) s.primary.Stars = s.secondary.Stars = stars;
    camera.Init(kW, kH);
    s.flight.Start(&camera);
    s.scanner.Layout(kW, kH);
    s.primary.Start(&s.flight, &camera);
    s.secondary.Start(&s.flight, &camera);
  }
  ~Flight() {
    surface.Release();
    DeleteDC(dc);
  }
  void Frame() {
    g_starsDrawn = 0;
    s.flight.Step(1.0, 0, 0, 0, 0);
    s.scanner.Draw(surface, 1.0);
    s.primary.StepAndDraw(surface, 1.0);
    s.secondary.StepAndDraw(surface, 1.0);
  }
};

void BM_FlightFrame(benchmark::State& st) {
  Flight f(static_cast<int>(st.range(0)));
  for (int i = 0; i < 200; ++i) f.Frame();  // past the first frames
  for (auto _ : st) f.Frame();
  st.counters["stars"] = f.s.primary.Stars + f.s.secondary.Stars;
  st.counters["drawn"] = g_starsDrawn;
}

// The same motion and projection, trails written with a plain line loop.
void BM_PlainStarLoop(benchmark::State& st) {
  const int n = st.range(0) ? static_cast<int>(st.range(0)) * 2 : 240;
  std::vector<std::uint32_t> buf(static_cast<std::size_t>(kW) * kH, 0);
  struct Star {
    double x, y, z, speed;
  };
  std::vector<Star> stars(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    double a = (i * 37 % 360) * 0.0174532925194, r = 80 + i * 131 % 3000;
    stars[static_cast<std::size_t>(i)] = {r * std::cos(a), r * std::sin(a), 5500.0 - i * 7919 % 11000, 10.0 + i % 50};
  }
  auto plot = [&](int x0, int y0, int x1, int y1, std::uint32_t c) {
    int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0), steps = std::max(dx, dy);
    for (int k = 0; k <= steps; ++k) {
      int x = x0 + (steps ? (x1 - x0) * k / steps : 0), y = y0 + (steps ? (y1 - y0) * k / steps : 0);
      if (x >= 0 && x < kW && y >= 0 && y < kH) buf[static_cast<std::size_t>(y) * kW + x] = c;
    }
  };
  auto project = [](double x, double y, double z, int* sx, int* sy) {
    *sx = kW / 2 + static_cast<int>(x / z * 0.5625 * 200);
    *sy = kH / 2 - static_cast<int>(y / z * 200);
  };
  for (auto _ : st) {
    for (Star& s : stars) {
      int ox, oy, ex, ey;
      double trail = s.speed * 0.4 * 3;
      if (s.z > 25 + trail) {
        project(s.x, s.y, s.z, &ox, &oy);
        project(s.x, s.y, s.z - trail, &ex, &ey);
        plot(ox, oy, ex, ey, 0);
      }
      s.z -= s.speed * 0.4;
      if (s.z < -5500) s.z = 5500;
      if (s.z > 25 + trail) {
        project(s.x, s.y, s.z, &ox, &oy);
        project(s.x, s.y, s.z - trail, &ex, &ey);
        plot(ox, oy, ex, ey, 0xFFFFFF);
      }
    }
    benchmark::ClobberMemory();
  }
}

BENCHMARK(BM_FlightFrame)->Arg(0)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainStarLoop)->Arg(0)->Arg(5000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
