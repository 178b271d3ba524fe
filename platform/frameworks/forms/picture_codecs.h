// PNG files for LoadPicture (the platform's picture readers take JPEG, GIF and WMF):
// decoded into a device-dependent bitmap of the screen's format. Null for anything that
// is not a whole PNG.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "winapi.h"

namespace forms::detail {

// The picture's size limit in pixels (each side), against files that claim huge sizes.
inline constexpr int kMaxPictureSide = 16384;
inline constexpr long long kMaxPicturePixels = 64LL * 1024 * 1024;

// A PNG, its transparent parts on black.
HBITMAP bitmap_from_png(const std::string& bytes);
// The same in two steps: the decoding into top-down 0x00RRGGBB pixels (memory only, so
// any thread may run it; false for anything that is not a whole PNG), then the bitmap.
bool decode_png(const std::string& bytes, int& w, int& h, std::vector<std::uint32_t>& px);
HBITMAP bitmap_from_pixels(int w, int h, const std::vector<std::uint32_t>& px);

}  // namespace forms::detail
