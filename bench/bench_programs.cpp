// The designs' small program evaluators: the integer stack machine of the pattern
// design over a screen's worth of points, beside the same arithmetic written as a plain
// loop, and the iterated-map design's float programs (the hop map) beside the map
// written out.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

#include "designs/map_program.h"
#include "designs/stack_program.h"

namespace {

constexpr int kW = 640, kH = 480;

// (X xor Y) * X + (Y mod 7), as codes.
const std::int32_t kCodes[] = {0, 1, 6, 0, 3, 1, 0, 13, 0, 7, 2};

void BM_StackProgram(benchmark::State& st) {
  Array<float> chances(50u, 0);
  chances.fill(0.5f);
  ft_Random rand(3);
  ValueStack stack;
  for (auto _ : st) {
    std::int64_t sum = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) sum += run_stack_program(kCodes, 11, x, y, chances, rand, stack);
    benchmark::DoNotOptimize(sum);
  }
  st.SetItemsProcessed(st.iterations() * kW * kH);
}
BENCHMARK(BM_StackProgram)->Unit(benchmark::kMillisecond);

void BM_StackProgramPlain(benchmark::State& st) {
  for (auto _ : st) {
    std::int64_t sum = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const auto p = static_cast<std::uint32_t>(x ^ y) * static_cast<std::uint32_t>(x);
        sum += static_cast<std::int32_t>(p + static_cast<std::uint32_t>(y % 7));
      }
    benchmark::DoNotOptimize(sum);
  }
  st.SetItemsProcessed(st.iterations() * kW * kH);
}
BENCHMARK(BM_StackProgramPlain)->Unit(benchmark::kMillisecond);

constexpr int kSteps = 100000;

void BM_MapProgramHop(benchmark::State& st) {
  MapPrograms m;
  m.kind = 0;
  m.lengths[0] = 7;
  m.lengths[1] = 1;
  const int row0[7] = {0, 1, 3, 1, 2, 12, 6};
  for (int p = 0; p < 7; ++p) m.codes.at(0, static_cast<std::uint32_t>(p)) = row0[p];
  m.codes.at(1, 0) = 1;
  m.constants.at(0, 1) = 1.3f;
  m.constants.at(0, 3) = 0.4f;
  m.constants.at(1, 0) = 0.7f;
  for (auto _ : st) {
    float x = 0.1f, y = 0.2f;
    for (int i = 0; i < kSteps; ++i) m.apply(x, y);
    benchmark::DoNotOptimize(x + y);
  }
  st.SetItemsProcessed(st.iterations() * kSteps);
}
BENCHMARK(BM_MapProgramHop)->Unit(benchmark::kMillisecond);

void BM_MapPlainHop(benchmark::State& st) {
  for (auto _ : st) {
    float x = 0.1f, y = 0.2f;
    for (int i = 0; i < kSteps; ++i) {
      const float nx = y - (x > 0 ? 1.0f : (x < 0 ? -1.0f : 0.0f)) * std::sqrt(std::fabs(1.3f * x + 0.4f));
      y = 0.7f - x;
      x = nx;
    }
    benchmark::DoNotOptimize(x + y);
  }
  st.SetItemsProcessed(st.iterations() * kSteps);
}
BENCHMARK(BM_MapPlainHop)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
