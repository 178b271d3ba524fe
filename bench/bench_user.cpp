// The window manager's hot paths: PeekMessage on an empty queue (virtual and real
// clock), a posted message round trip, and whole frames of platform-demo driven by a
// script (a child process; its start-up measured alone for comparison).
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "kernel/paths.h"
#include "kernel/state.h"
#include "testing/core/fixture.h"
#include "winapi.h"

extern char** environ;

namespace {

HWND make_window() {
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "BenchWin";
  RegisterClass(&wc);
  return CreateWindowEx(0, "BenchWin", "bench", WS_POPUP | WS_VISIBLE, 0, 0, 64, 64, nullptr,
                        nullptr, nullptr, nullptr);
}

void drain() {
  MSG m;
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
}

void BM_PeekMessageEmpty(benchmark::State& st) {
  plat::testing::ScopedRoot root;
  if (st.range(0) == 0) {
    ::unsetenv("SAVERS_CLOCK");  // the real clock
    plat::reset_all();
  }
  HWND h = make_window();
  drain();
  MSG m;
  for (auto _ : st) {
    BOOL r = PeekMessage(&m, st.range(1) ? h : nullptr, 0, 0, PM_NOREMOVE);
    benchmark::DoNotOptimize(r);
  }
  DestroyWindow(h);
}
BENCHMARK(BM_PeekMessageEmpty)->ArgNames({"virtual", "hwnd"})->Args({1, 0})->Args({1, 1})->Args({0, 0});

void BM_PostAndPeek(benchmark::State& st) {
  plat::testing::ScopedRoot root;
  HWND h = make_window();
  drain();
  MSG m;
  for (auto _ : st) {
    PostMessage(h, WM_USER, 0, 0);
    PeekMessage(&m, nullptr, 0, 0, PM_REMOVE);
    benchmark::DoNotOptimize(m);
  }
  DestroyWindow(h);
}
BENCHMARK(BM_PostAndPeek);

// platform-demo runs `frames` timer frames (40 virtual ms each) and ends on a key.
int run_demo(int frames) {
  namespace fs = std::filesystem;
  fs::path script = fs::temp_directory_path() / ("bench-user-" + std::to_string(::getpid()) + ".txt");
  {
    std::ofstream out(script);
    out << "at " << 100 + 40 * frames << " key Escape\n";
  }
  std::string prog = (plat::paths::bin_dir() / "platform-demo").string();
  std::string env_script = "SAVERS_SCRIPT=" + script.string();
  std::vector<std::string> env_s;
  for (char** e = environ; *e; ++e) env_s.emplace_back(*e);
  env_s.push_back(env_script);
  std::vector<char*> envp;
  for (auto& e : env_s) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string a0 = prog, a1 = "/s";
  char* argv[] = {a0.data(), a1.data(), nullptr};
  pid_t pid;
  if (posix_spawn(&pid, prog.c_str(), nullptr, nullptr, argv, envp.data()) != 0) return -1;
  int stt = 0;
  waitpid(pid, &stt, 0);
  std::error_code ec;
  fs::remove(script, ec);
  return WIFEXITED(stt) ? WEXITSTATUS(stt) : -1;
}

void BM_DemoFrames(benchmark::State& st) {
  plat::testing::ScopedRoot root;
  int frames = static_cast<int>(st.range(0));
  for (auto _ : st) {
    if (run_demo(frames) != 0) {
      st.SkipWithError("platform-demo did not run (build it first)");
      return;
    }
  }
  st.counters["frames"] = benchmark::Counter(static_cast<double>(frames) * st.iterations(),
                                             benchmark::Counter::kIsRate);
}
// 0 frames is the start-up alone; the difference to 250 frames is the frames' cost.
BENCHMARK(BM_DemoFrames)->Arg(0)->Arg(250)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
