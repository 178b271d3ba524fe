// Regions and shape rasterization: the clipping work behind every drawing call.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "gdi/raster.h"
#include "gdi/region.h"

namespace {

using plat::gdi::Region;
namespace raster = plat::gdi::raster;

const RECT kScreen{0, 0, 1920, 1080};

// A screen-sized visible region with `holes` overlapping windows cut out of it.
Region visible_region(int holes, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> x(0, 1700), y(0, 900), s(50, 400);
  Region r(kScreen);
  for (int i = 0; i < holes; ++i) {
    const int l = x(rng), t = y(rng);
    r -= Region(l, t, l + s(rng), t + s(rng));
  }
  return r;
}

void BM_RegionIntersect(benchmark::State& state) {
  const Region a = visible_region(static_cast<int>(state.range(0)), 1);
  const Region b = visible_region(static_cast<int>(state.range(0)), 2);
  for (auto _ : state) {
    Region c = Region::combine(a, b, plat::gdi::kRgnAnd);
    benchmark::DoNotOptimize(c.rects().data());
  }
  state.counters["rects_in"] = static_cast<double>(a.rects().size() + b.rects().size());
}
BENCHMARK(BM_RegionIntersect)->Arg(0)->Arg(8)->Arg(40);

void BM_RegionClipSpan(benchmark::State& state) {
  const Region vis = visible_region(20, 3);
  int y = 0;
  long sum = 0;
  for (auto _ : state) {
    vis.clip_span(y, 100, 1800, [&](LONG x0, LONG x1) { sum += x1 - x0; });
    y = (y + 7) % 1080;
  }
  benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_RegionClipSpan);

void BM_PolygonFillStar(benchmark::State& state) {
  const POINT star[] = {{960, 0}, {1560, 1079}, {0, 400}, {1919, 400}, {360, 1079}};
  const int n = 5;
  long area = 0;
  for (auto _ : state) {
    raster::polygon_fill(star, &n, 1, static_cast<int>(state.range(0)), kScreen,
                         [&](int, int x0, int x1) { area += x1 - x0; });
  }
  benchmark::DoNotOptimize(area);
}
BENCHMARK(BM_PolygonFillStar)->Arg(1)->Arg(2);

void BM_LineShort(benchmark::State& state) {
  std::mt19937 rng(4);
  std::uniform_int_distribution<int> x(0, 1919), y(0, 1079), d(-20, 20);
  std::vector<std::pair<POINT, POINT>> lines;
  for (int i = 0; i < 1024; ++i) {
    const POINT a{x(rng), y(rng)};
    lines.push_back({a, POINT{a.x + d(rng), a.y + d(rng)}});
  }
  std::size_t i = 0;
  long px = 0;
  for (auto _ : state) {
    const auto& l = lines[i++ & 1023];
    raster::line(l.first, l.second, kScreen, [&](int, int x0, int x1) { px += x1 - x0; });
  }
  benchmark::DoNotOptimize(px);
}
BENCHMARK(BM_LineShort);

void BM_EllipseFullScreen(benchmark::State& state) {
  long px = 0;
  for (auto _ : state) {
    raster::ellipse(kScreen, raster::FigurePen{static_cast<int>(state.range(0)), false}, kScreen,
                    [&](int, int x0, int x1) { px += x1 - x0; },
                    [&](int, int x0, int x1) { px += x1 - x0; });
  }
  benchmark::DoNotOptimize(px);
}
BENCHMARK(BM_EllipseFullScreen)->Arg(1)->Arg(9);

}  // namespace

BENCHMARK_MAIN();
