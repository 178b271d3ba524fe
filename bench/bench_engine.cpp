// The design engine at 1920 x 1080: a whole new layout by phase, the construction of a
// design (which measures and prices its kind), and the status dump; beside them a plain
// loop that allocates and frees the same number of rectangles.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "engine/layout.h"
#include "engine/saver.h"
#include "ftapp.h"
#include "ftglobals.h"
#include "kernel/state.h"
#include "testing/core/fixture.h"

// The shell's values; the benchmark runs the engine without the shell.
SaveWin* swin = nullptr;
bool dev_mode = false;
bool trace_on = false;
bool cursor_hidden = false;
std::uint32_t run_total = 100;
std::uint32_t fade_total = 0;
std::int32_t layout_phase = 0;

namespace {

class RegimeHost : public SaverHost {
 public:
  RegimeHost() {
    for (int i = 0; i < 75; ++i) regime_values[i] = static_cast<float>((i * 37 % 100) / 100.0);
  }
  bool no_msg() override { return true; }
  std::int32_t pick_weighted(const Array<float>& probs, std::int32_t salt) override {
    if (salt == 1000 && arrangement >= 0) return arrangement;
    return SaverHost::pick_weighted(probs, salt);
  }
  int arrangement = -1;  // the layout's arrangement when set
};

struct Screen {
  Screen() {
    ::setenv("SAVERS_SCREEN", "1920x1080x32", 1);
    plat::reset_all();
    app.restart(7);
    app.display.pal();
    set_saver_host(&host_);
  }
  ~Screen() {
    clear_areas();
    set_saver_host(nullptr);
    ::unsetenv("SAVERS_SCREEN");
  }
  plat::testing::ScopedRoot root;
  RegimeHost host_;
};

void BM_MakeSpread(benchmark::State& st) {
  Screen s;
  layout_phase = static_cast<int>(st.range(0));
  double total = 0, n = 0;
  for (auto _ : st) {
    make_spread();
    total += areas.count;
    ++n;
  }
  st.counters["areas"] = n > 0 ? total / n : 0;
}
BENCHMARK(BM_MakeSpread)->ArgName("phase")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// Each arrangement of spread type 1 forced, to see the slowest ones (packed blocks,
// scattered rectangles) beside the common grid.
void BM_Arrangement(benchmark::State& st) {
  Screen s;
  layout_phase = 0;
  s.host_.arrangement = static_cast<int>(st.range(0));
  double total = 0, n = 0;
  for (auto _ : st) {
    make_spread();
    total += areas.count;
    ++n;
  }
  st.counters["areas"] = n > 0 ? total / n : 0;
}
BENCHMARK(BM_Arrangement)->ArgName("arrangement")->DenseRange(0, 11)->Unit(benchmark::kMicrosecond);

// The slowest layout over many seeds (phase 0, any arrangement), in milliseconds.
void BM_MakeSpreadWorst(benchmark::State& st) {
  Screen s;
  layout_phase = 0;
  double worst = 0, most = 0;
  for (auto _ : st) {
    for (int seed = 1; seed <= 2000; ++seed) {
      app.rand.reseed(seed);
      const auto t0 = std::chrono::steady_clock::now();
      make_spread();
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      worst = std::max(worst, ms);
      most = std::max(most, static_cast<double>(areas.count));
    }
  }
  st.counters["worst_ms"] = worst;
  st.counters["most_areas"] = most;
}
BENCHMARK(BM_MakeSpreadWorst)->Iterations(1)->Unit(benchmark::kMillisecond);

// The same number of area-sized records, allocated and freed in a plain vector.
void BM_PlainAreaList(benchmark::State& st) {
  const auto count = static_cast<std::size_t>(st.range(0));
  for (auto _ : st) {
    std::vector<Area*> v;
    v.reserve(count);
    for (std::size_t i = 0; i < count; ++i) v.push_back(new Area(0, 0, static_cast<int>(i % 1920), 100));
    for (Area* a : v) delete a;
    benchmark::DoNotOptimize(v.data());
  }
}
BENCHMARK(BM_PlainAreaList)->Arg(64)->Arg(1024)->Unit(benchmark::kMicrosecond);

void BM_SaverConstruct(benchmark::State& st) {
  Screen s;
  layout_phase = 0;
  for (auto _ : st) {
    Saver d;
    d.running = false;
    benchmark::DoNotOptimize(d.decr);
  }
}
BENCHMARK(BM_SaverConstruct)->Unit(benchmark::kMicrosecond);

void BM_StatusDump(benchmark::State& st) {
  Screen s;
  layout_phase = 0;
  Saver d;
  d.running = false;
  std::size_t bytes = 0;
  for (auto _ : st) {
    std::ostringstream os;
    d.print(os);
    bytes = os.str().size();
    benchmark::DoNotOptimize(bytes);
  }
  st.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_StatusDump);

}  // namespace

BENCHMARK_MAIN();
