// The savers' application icon "APP_ICON": a framed screen with a coloured wave across
// it, drawn here. The main window's class and the dialogs' icon controls show it.
#pragma once
#include <cmath>
#include <cstdint>

#include "win_resource.h"

inline constexpr char kAppIconName[] = "APP_ICON";

inline plat::res::Image AppIcon(std::uint32_t wave_argb) {
  constexpr int kSize = 32;
  plat::res::Image img;
  img.width = img.height = kSize;
  img.argb.assign(kSize * kSize, 0);
  auto put = [&](int x, int y, std::uint32_t c) {
    if (x >= 0 && x < kSize && y >= 0 && y < kSize) img.argb[static_cast<std::size_t>(y) * kSize + x] = c;
  };
  for (int y = 2; y < 30; ++y)
    for (int x = 2; x < 30; ++x) {
      const bool edge = x == 2 || y == 2 || x == 29 || y == 29;
      put(x, y, edge ? 0xFF808080u : 0xFF000000u);
    }
  for (int x = 4; x < 28; ++x) {
    const int y = 16 + static_cast<int>(std::lround(8 * std::sin((x - 4) * 0.5)));
    put(x, y, wave_argb);
    put(x, y + 1, wave_argb);
  }
  return img;
}
