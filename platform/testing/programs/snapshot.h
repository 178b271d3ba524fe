// Reading PNG snapshots back, for tests that look at what a program drew after it
// has ended (its windows are gone by then, so the screen shows the desktop again).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace plat::testing {

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> rgb;  // 0x00RRGGBB, row by row; empty when unreadable
  std::uint32_t at(int x, int y) const { return rgb[static_cast<size_t>(y) * width + x]; }
};

Picture read_png(const std::string& host_path);

}  // namespace plat::testing
