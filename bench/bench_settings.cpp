// Settings writes in a row: 2000 registry values into a hive that holds 2000 others, and
// 200 profile keys, each beside one whole-file write of the same bytes (a temporary
// file flushed to disk and renamed: the least a durable write of that file costs). The
// root is a folder under TMPDIR, so run with TMPDIR on a disk to see disk costs. And one
// dialog's batch of writes into a large profile file (300,000 lines; one 50 MB line).
#include <benchmark/benchmark.h>

#include <string>

#include "kernel/file_io.h"
#include "kernel/paths.h"
#include "testing/core/fixture.h"
#include "win_profile.h"
#include "win_registry.h"

namespace {

constexpr int kKeys = 20, kPerKey = 100;  // 2000 values

HKEY open_key(const std::string& path) {
  HKEY k = nullptr;
  RegCreateKeyEx(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr);
  return k;
}

// Writes 2000 values under `base`, 100 a key, then flushes the hive.
void write_values(const std::string& base, DWORD value) {
  for (int k = 0; k < kKeys; ++k) {
    HKEY h = open_key(base + "\\Key" + std::to_string(k));
    for (int i = 0; i < kPerKey; ++i) {
      std::string n = "Value" + std::to_string(i);
      RegSetValueEx(h, n.c_str(), 0, REG_BINARY, reinterpret_cast<const BYTE*>(&value), 4);
    }
    RegCloseKey(h);
  }
  RegFlushKey(HKEY_CURRENT_USER);
}

void BM_Registry2000ValuesIntoAFullHive(benchmark::State& state) {
  plat::testing::ScopedRoot root;
  write_values("Software\\Old", 1);
  DWORD v = 0;
  for (auto _ : state) write_values("Software\\New", ++v);
}
BENCHMARK(BM_Registry2000ValuesIntoAFullHive)->Unit(benchmark::kMillisecond);

void BM_RegistryHiveWrittenOnce(benchmark::State& state) {
  plat::testing::ScopedRoot root;
  write_values("Software\\Old", 1);
  write_values("Software\\New", 2);
  auto path = plat::paths::root() / "HKEY_CURRENT_USER.txt";
  std::string bytes = *plat::files::read_whole(path);
  for (auto _ : state) plat::files::write_whole(path, bytes, 0600);
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes.size() * state.iterations()));
}
BENCHMARK(BM_RegistryHiveWrittenOnce)->Unit(benchmark::kMillisecond);

// `count` keys written in a row into one section, then the file flushed.
void write_keys(int round, int count = 200, const char* section = "Screen Saver.Mordavin",
                const char* file = "control.ini") {
  for (int i = 0; i < count; ++i) {
    std::string k = "key" + std::to_string(i), v = "value " + std::to_string(round);
    WritePrivateProfileString(section, k.c_str(), v.c_str(), file);
  }
  WritePrivateProfileString(nullptr, nullptr, nullptr, file);
}

void BM_Profile200Keys(benchmark::State& state) {
  plat::testing::ScopedRoot root;
  int round = 0;
  for (auto _ : state) write_keys(++round);
}
BENCHMARK(BM_Profile200Keys)->Unit(benchmark::kMillisecond);

void BM_ProfileFileWrittenOnce(benchmark::State& state) {
  plat::testing::ScopedRoot root;
  write_keys(1);
  auto path = plat::testing::host_path("C:\\WINDOWS\\control.ini");
  std::string bytes = *plat::files::read_whole(path);
  for (auto _ : state) plat::files::write_whole(path, bytes);
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes.size() * state.iterations()));
}
BENCHMARK(BM_ProfileFileWrittenOnce)->Unit(benchmark::kMillisecond);

// One dialog's OK on a large profile file (`text`): 30 writes in a row and the flush.
void batch_into(benchmark::State& state, const std::string& text) {
  plat::testing::ScopedRoot root;
  plat::testing::write_win_file("C:\\WINDOWS\\big.ini", text);
  int round = 0;
  for (auto _ : state) write_keys(++round, 30, "Nevastra", "big.ini");
}

// A 3 MB file of 300,000 lines.
void BM_ProfileBatchInA300000LineFile(benchmark::State& state) {
  std::string text = "[Nevastra]\r\n";
  for (int i = 0; i < 300000; ++i) text += "k" + std::to_string(i) + "=v\r\n";
  batch_into(state, text);
}
BENCHMARK(BM_ProfileBatchInA300000LineFile)->Unit(benchmark::kMillisecond)->Iterations(3);

// A file holding one 50 MB line.
void BM_ProfileBatchBesideA50MBLine(benchmark::State& state) {
  batch_into(state, "[Nevastra]\r\nlong=" + std::string(50 << 20, 'x') + "\r\n");
}
BENCHMARK(BM_ProfileBatchBesideA50MBLine)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
