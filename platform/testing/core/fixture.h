// Test support: a temporary root folder with the virtual clock and the headless back
// end. ScopedRoot does the work (usable anywhere, e.g. in benchmarks); TempRoot is
// the GoogleTest fixture built on it.
//
//   class MyTest : public plat::testing::TempRoot {};
//   TEST_F(MyTest, Writes) { ...; EXPECT_EQ(profile("control.ini", "S", "k"), "v"); }
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kernel/state.h"
#include "win_types.h"

namespace plat::testing {

// Makes a fresh root under the host's temporary folder and points the layer at it:
// SAVERS_ROOT, SAVERS_CLOCK=virtual, SAVERS_BACKEND=headless and SAVERS_EVENTS (a file
// in the root), then plat::reset_all(). The destructor restores the previous
// environment, resets the layer again and removes the folder and the root's named
// shared memory.
class ScopedRoot {
 public:
  ScopedRoot();
  ~ScopedRoot();
  ScopedRoot(const ScopedRoot&) = delete;
  ScopedRoot& operator=(const ScopedRoot&) = delete;

  const std::filesystem::path& root() const { return root_; }
  const std::filesystem::path& events_file() const { return events_; }

 private:
  std::filesystem::path root_;
  std::filesystem::path events_;
  std::string shm_prefix_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_env_;
};

// Host files and the event log.
// The host path of a Windows path in the current root (case-insensitive look-up).
std::filesystem::path host_path(std::string_view win_path);
// A host file's bytes; nullopt when it cannot be read.
std::optional<std::string> read_host_file(const std::filesystem::path& host);
// Writes a file at a Windows path (folders created as needed).
void write_win_file(std::string_view win_path, std::string_view content);
// Makes a FIFO (a named pipe no one writes to) at a Windows path, folders created as
// needed: a file whose open or read would wait for ever.
void make_win_fifo(std::string_view win_path);
// The lines of the event log so far (without line ends).
std::vector<std::string> event_lines();

// Settings as the programs stored them (profile files and the registry); defined in
// fixture_values.cpp. A bare profile name lies in the Windows folder, as for
// GetPrivateProfileString.
std::optional<std::string> profile_value(std::string_view file, std::string_view section,
                                         std::string_view key);
// Writes one value and flushes the file: on disk, as a program that ended left it.
void set_profile_value(std::string_view file, std::string_view section, std::string_view key,
                       std::string_view value);
// A registry value's type and raw bytes; nullopt when the key or value is missing.
std::optional<std::pair<DWORD, std::string>> registry_raw(HKEY root, std::string_view subkey,
                                                          std::string_view value);
// REG_SZ text without its terminator; nullopt when missing or of another type.
std::optional<std::string> registry_string(HKEY root, std::string_view subkey,
                                           std::string_view value);
// Four bytes read as a number (REG_DWORD, or REG_BINARY of 4 bytes); else nullopt.
std::optional<std::uint32_t> registry_dword(HKEY root, std::string_view subkey,
                                            std::string_view value);

// The GoogleTest fixture: a ScopedRoot per test, with the helpers above as members.
class TempRoot : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  const std::filesystem::path& root() const { return scope_->root(); }
  std::filesystem::path host(std::string_view win_path) const { return host_path(win_path); }
  std::optional<std::string> read_host(const std::filesystem::path& p) const {
    return read_host_file(p);
  }
  std::optional<std::string> read_win(std::string_view win_path) const {
    return read_host_file(host_path(win_path));
  }
  void write_win(std::string_view win_path, std::string_view content) const {
    write_win_file(win_path, content);
  }
  std::vector<std::string> events() const { return event_lines(); }
  std::optional<std::string> profile(std::string_view file, std::string_view section,
                                     std::string_view key) const {
    return profile_value(file, section, key);
  }

 private:
  std::optional<ScopedRoot> scope_;
};

}  // namespace plat::testing
