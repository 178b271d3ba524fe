// Shared by the fuzz targets: one temporary root (virtual clock, headless back end)
// for the whole run, and a way to put the input where a reader looks for it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "testing/core/fixture.h"

namespace fuzz {

inline void ensure_root() {
  static plat::testing::ScopedRoot root;
}

inline std::string_view text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// Writes the input as a file at a Windows path of the root.
inline void put_file(std::string_view win_path, const std::uint8_t* data, std::size_t size) {
  ensure_root();
  plat::testing::write_win_file(win_path, text(data, size));
}

// A property every input must keep: a failure stops the run (libFuzzer keeps the input).
inline void require(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "property broken: %s\n", what);
    std::abort();
  }
}

}  // namespace fuzz
