// Kernel services: a profile read and a registry read, the calls programs make most.
#include <benchmark/benchmark.h>

#include "testing/core/fixture.h"
#include "win_profile.h"
#include "win_registry.h"

namespace {

void BM_ProfileRead(benchmark::State& state) {
  plat::testing::ScopedRoot root;
  for (int i = 0; i < 40; ++i) {
    std::string k = "key" + std::to_string(i);
    WritePrivateProfileString("Screen Saver.Mordavin", k.c_str(), "some value", "control.ini");
  }
  char buf[256];
  for (auto _ : state) {
    GetPrivateProfileString("screen saver.mordavin", "KEY39", "", buf, sizeof buf, "control.ini");
    benchmark::DoNotOptimize(buf);
  }
}
BENCHMARK(BM_ProfileRead);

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
