// Shared by the fuzz targets: one temporary root (virtual clock, headless back end)
// for the whole run, and a way to put the input where a reader looks for it.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "gdi/dib.h"
#include "kernel/settings_batch.h"
#include "testing/core/fixture.h"
#include "winapi.h"

namespace fuzz {

inline void ensure_root() {
  static plat::testing::ScopedRoot root;
}

inline std::string_view text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// Writes the input as a file at a Windows path of the root. Settings writes the last
// input left collected are written first, so none of them is applied to this input.
inline void put_file(std::string_view win_path, const std::uint8_t* data, std::size_t size) {
  ensure_root();
  plat::settings::flush_all();
  plat::testing::write_win_file(win_path, text(data, size));
}

// A registry value taken from the input at `at`: a type byte (the type, plus 8 times a
// length of at most 8) and that many bytes of data, cut at the input's end. `at` moves
// past it; `dword` is true for a REG_DWORD of four bytes, whose number is `number`.
struct RegValue {
  DWORD type;
  const std::uint8_t* bytes;
  std::size_t size;
  bool dword;
  std::uint32_t number;
};
inline RegValue next_reg_value(const std::uint8_t* data, std::size_t size, std::size_t& at) {
  RegValue v{static_cast<DWORD>(data[at] % 8), data + at + 1, std::min<std::size_t>(size - at - 1, data[at] / 8 % 9),
             false, 0};
  v.dword = v.type == REG_DWORD && v.size == 4;
  if (v.dword) std::memcpy(&v.number, v.bytes, 4);
  at += 1 + v.size;
  return v;
}

// A property every input must keep: a failure stops the run (libFuzzer keeps the input).
inline void require(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "property broken: %s\n", what);
    std::abort();
  }
}

// True for a BMP or PNG whose header claims a picture that is allowed but large (more
// than a million pixels): decoding one takes seconds under the sanitizers, which would
// only slow the search down. Pictures beyond the size limit are still tried, since
// refusing them is what the readers must do.
inline bool large_allowed_picture(const std::uint8_t* d, std::size_t size) {
  std::int64_t w = 0, h = 0;
  auto u = [&](std::size_t at, int shift) { return static_cast<std::uint32_t>(d[at]) << shift; };
  auto le32 = [&](std::size_t at) { return static_cast<std::int32_t>(u(at, 0) | u(at + 1, 8) | u(at + 2, 16) | u(at + 3, 24)); };
  auto be32 = [&](std::size_t at) { return static_cast<std::int64_t>(u(at, 24) | u(at + 1, 16) | u(at + 2, 8) | u(at + 3, 0)); };
  if (size >= 26 && d[0] == 'B' && d[1] == 'M') {
    if (le32(14) == 12) {
      w = d[18] | d[19] << 8;
      h = d[20] | d[21] << 8;
    } else {
      w = le32(18);
      h = le32(22);
    }
  } else if (size >= 24 && d[0] == 0x89 && d[1] == 'P') {
    w = be32(16);
    h = be32(20);
  }
  if (w < 0) w = -w;
  if (h < 0) h = -h;
  return plat::gdi::picture_size_ok(w, h) && w * h > (std::int64_t{1} << 20);
}

}  // namespace fuzz
