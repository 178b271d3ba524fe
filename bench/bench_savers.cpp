// Whole savers at 1920 x 1080 on the palette device (8) and in true colour (32): the
// cellular automaton (Vozo.scr) and the multi-design saver (mordavin.scr, a repeatable
// run), each a child process running headless on the virtual clock for 10 virtual
// seconds. The time reported is the child's CPU time (user and system); the counter
// is virtual seconds run per CPU second. The present to a display is not part of a
// headless run: bench_gdi_ratio's Present row measures it.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kernel/paths.h"
#include "testing/core/fixture.h"

extern char** environ;

namespace {

constexpr int kVirtualMs = 10000;

struct Saver {
  const char* file;
  std::vector<std::string> args;
};
const Saver kSavers[] = {
    {"Vozo.scr", {"/s"}},
    {"mordavin.scr", {"/s", "-r", "7", "-m", "1"}},
};

// Runs a saver for kVirtualMs virtual milliseconds, ended by a key; its CPU seconds, or
// a negative number when it did not run or end as asked.
double run_saver(const Saver& s, int bpp) {
  namespace fs = std::filesystem;
  const fs::path script = fs::temp_directory_path() / ("bench-savers-" + std::to_string(::getpid()) + ".txt");
  {
    std::ofstream out(script);
    out << "at " << kVirtualMs << " key Escape\n";
    out << "at " << kVirtualMs + 2000 << " expect-exit 0\n";
  }
  const std::string prog = (plat::paths::bin_dir() / s.file).string();
  std::vector<std::string> env_s;
  for (char** e = environ; *e; ++e) env_s.emplace_back(*e);
  env_s.push_back("SAVERS_SCRIPT=" + script.string());
  env_s.push_back("SAVERS_BACKEND=headless");
  env_s.push_back("SAVERS_CLOCK=virtual");
  env_s.push_back("SAVERS_SCREEN=1920x1080x" + std::to_string(bpp));
  std::vector<char*> envp;
  for (auto& e : env_s) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> args{prog};
  args.insert(args.end(), s.args.begin(), s.args.end());
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid;
  double cpu = -1;
  if (posix_spawn(&pid, prog.c_str(), nullptr, nullptr, argv.data(), envp.data()) == 0) {
    int st = 0;
    rusage ru{};
    if (wait4(pid, &st, 0, &ru) == pid && WIFEXITED(st) && WEXITSTATUS(st) == 0)
      cpu = static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
            static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
  }
  std::error_code ec;
  fs::remove(script, ec);
  return cpu;
}

void BM_Saver(benchmark::State& st) {
  plat::testing::ScopedRoot root;
  const Saver& s = kSavers[st.range(0)];
  const int bpp = static_cast<int>(st.range(1));
  st.SetLabel(std::string(s.file) + " at " + std::to_string(bpp) + " bits");
  double total = 0;
  for (auto _ : st) {
    const double cpu = run_saver(s, bpp);
    if (cpu < 0) {
      st.SkipWithError("the saver did not run to its end (build it first)");
      return;
    }
    st.SetIterationTime(cpu);
    total += cpu;
  }
  if (total > 0) st.counters["virtual_s_per_cpu_s"] = kVirtualMs / 1000.0 * static_cast<double>(st.iterations()) / total;
}
BENCHMARK(BM_Saver)
    ->ArgNames({"saver", "bpp"})
    ->Args({0, 8})
    ->Args({0, 32})
    ->Args({1, 8})
    ->Args({1, 32})
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
