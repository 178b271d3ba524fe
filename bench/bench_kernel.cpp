// Kernel services: a profile read, a registry read and a path look-up, the calls programs
// make most.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>

#include "kernel/paths.h"
#include "testing/core/fixture.h"
#include "win_profile.h"
#include "win_registry.h"

namespace {

// Gives the root's folders an old modification time, as an installed system's folders
// have: path look-ups keep listings of such settled folders only.
void settle_folders(const std::filesystem::path& root) {
  struct timespec t[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
  ::utimensat(AT_FDCWD, root.c_str(), t, 0);
  for (const auto& e : std::filesystem::recursive_directory_iterator(root))
    if (e.is_directory()) ::utimensat(AT_FDCWD, e.path().c_str(), t, 0);
}

void BM_ProfileRead(benchmark::State& state) {
  plat::testing::ScopedRoot root;
  for (int i = 0; i < 40; ++i) {
    std::string k = "key" + std::to_string(i);
    WritePrivateProfileString("Screen Saver.Mordavin", k.c_str(), "some value", "control.ini");
  }
  settle_folders(root.root());
  char buf[256];
  for (auto _ : state) {
    GetPrivateProfileString("screen saver.mordavin", "KEY39", "", buf, sizeof buf, "control.ini");
    benchmark::DoNotOptimize(buf);
  }
}
BENCHMARK(BM_ProfileRead);

// A Windows path to its host path, in settled folders (arg 1) or just-changed ones (0);
// beside it a plain stat of the host path it gives.
void BM_ToHost(benchmark::State& state) {
  plat::testing::ScopedRoot root;
  plat::testing::write_win_file("C:\\WINDOWS\\control.ini", "[x]\r\n");
  if (state.range(0)) settle_folders(root.root());
  for (auto _ : state) benchmark::DoNotOptimize(plat::paths::to_host("c:\\windows\\CONTROL.INI"));
}
BENCHMARK(BM_ToHost)->Arg(0)->Arg(1);

void BM_ToHostAnchorStat(benchmark::State& state) {
  plat::testing::ScopedRoot root;
  plat::testing::write_win_file("C:\\WINDOWS\\control.ini", "[x]\r\n");
  std::filesystem::path host = root.root() / "C" / "WINDOWS" / "control.ini";
  struct stat st{};
  for (auto _ : state) benchmark::DoNotOptimize(::stat(host.c_str(), &st));
}
BENCHMARK(BM_ToHostAnchorStat);

void BM_RegistryRead(benchmark::State& state) {
  plat::testing::ScopedRoot root;
  HKEY k = nullptr;
  RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Vossmere Orlimar\\Brx Screen Saver\\Config", 0,
                 nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr);
  for (DWORD i = 0; i < 40; ++i) {
    std::string n = "value" + std::to_string(i);
    RegSetValueEx(k, n.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&i), 4);
  }
  RegCloseKey(k);
  for (auto _ : state) {
    HKEY h = nullptr;
    DWORD v = 0, size = 4, type = 0;
    RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Vossmere Orlimar\\Brx Screen Saver\\Config", 0,
                 KEY_READ, &h);
    RegQueryValueEx(h, "value39", nullptr, &type, reinterpret_cast<BYTE*>(&v), &size);
    RegCloseKey(h);
    benchmark::DoNotOptimize(v);
  }
}
BENCHMARK(BM_RegistryRead);

}  // namespace

BENCHMARK_MAIN();
