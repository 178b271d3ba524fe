// The programs' icon: a monitor with a dark screen and a green power light, drawn here.
#pragma once
#include <cstdint>

#include "winapi.h"

namespace kwenlo {

inline plat::res::Image MonitorIcon(int size) {
  plat::res::Image img;
  img.width = img.height = size;
  img.argb.assign(static_cast<std::size_t>(size) * size, 0);
  auto fill = [&](int x0, int y0, int x1, int y1, std::uint32_t c) {
    for (int y = y0 * size / 32; y < y1 * size / 32; ++y)
      for (int x = x0 * size / 32; x < x1 * size / 32; ++x) img.argb[static_cast<std::size_t>(y) * size + x] = c;
  };
  fill(2, 3, 30, 24, 0xFFC0C0C0);   // case
  fill(5, 6, 27, 20, 0xFF000040);   // screen
  fill(24, 21, 27, 23, 0xFF00C000); // power light
  fill(12, 24, 20, 27, 0xFF808080); // neck
  fill(7, 27, 25, 30, 0xFFC0C0C0);  // foot
  return img;
}

}  // namespace kwenlo
