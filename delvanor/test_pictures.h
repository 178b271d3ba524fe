// Pictures for the tests: solid 24-bit .bmp files of a given size and colour, written
// into the test's root.
#pragma once
#include <cstdint>
#include <string>

namespace delvanor::testing {

inline std::string SolidBmp(int w, int h, std::uint32_t rgb) {
  const int stride = (w * 3 + 3) & ~3;
  const std::uint32_t data = static_cast<std::uint32_t>(stride * h), off = 54;
  std::string out;
  auto u16 = [&](unsigned v) { out += static_cast<char>(v & 0xFF), out += static_cast<char>(v >> 8 & 0xFF); };
  auto u32 = [&](std::uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
  out += "BM";
  u32(off + data), u32(0), u32(off);
  u32(40), u32(static_cast<std::uint32_t>(w)), u32(static_cast<std::uint32_t>(h)), u16(1), u16(24), u32(0), u32(data),
      u32(0), u32(0), u32(0), u32(0);
  std::string row;
  for (int x = 0; x < w; ++x)
    row += static_cast<char>(rgb & 0xFF), row += static_cast<char>(rgb >> 8 & 0xFF), row += static_cast<char>(rgb >> 16);
  row.append(static_cast<size_t>(stride - w * 3), '\0');
  for (int y = 0; y < h; ++y) out += row;
  return out;
}

}  // namespace delvanor::testing
