// The cellular automaton's cycle over a whole 1920 x 1080 field, beside a plain loop
// that counts the eight neighbours of every cell of the same field.
#include <benchmark/benchmark.h>

#include <vector>

#include "automaton.h"

namespace {

life::Field Seeded(int w, int h) {
  life::Field f(w, h);
  life::Random rnd(42);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (rnd.Below(3) == 0) f.Set(x, y, true);
  return f;
}

void BM_LifeGeneration(benchmark::State& state) {
  life::Field f = Seeded(1920, 1080);
  f.options.mortality = true;
  for (auto _ : state) {
    f.Generation();
    benchmark::DoNotOptimize(f.Population());
  }
  state.SetItemsProcessed(state.iterations() * 1920 * 1080);
}
BENCHMARK(BM_LifeGeneration)->Unit(benchmark::kMillisecond);

// The plain form: count the neighbours of each cell with eight reads, look the count up.
void BM_PlainNeighbourCount(benchmark::State& state) {
  const int w = 1920, h = 1080;
  life::Field f = Seeded(w, h);
  std::vector<std::uint8_t> cur(static_cast<size_t>(w) * h), next(cur.size());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) cur[static_cast<size_t>(y) * w + x] = f.Alive(x, y);
  for (auto _ : state) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        int n = 0;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            if (!dx && !dy) continue;
            int xx = (x + dx + w) % w, yy = (y + dy + h) % h;
            n += cur[static_cast<size_t>(yy) * w + xx];
          }
        next[static_cast<size_t>(y) * w + x] = n == 2 || n == 3;
      }
    cur.swap(next);
    benchmark::DoNotOptimize(cur.data());
  }
  state.SetItemsProcessed(state.iterations() * w * h);
}
BENCHMARK(BM_PlainNeighbourCount)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
