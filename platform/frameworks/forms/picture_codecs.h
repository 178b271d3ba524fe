// JPEG, GIF and PNG files for LoadPicture: decoded into a device-dependent bitmap of the
// screen's format. Null for anything that is not a whole picture of the kind.
#pragma once
#include <string>

#include "winapi.h"

namespace forms::detail {

// The picture's size limit in pixels (each side), against files that claim huge sizes.
inline constexpr int kMaxPictureSide = 16384;
inline constexpr long long kMaxPicturePixels = 64LL * 1024 * 1024;

HBITMAP bitmap_from_jpeg(const std::string& bytes);
// The first image of a GIF, its transparent pixels black.
HBITMAP bitmap_from_gif(const std::string& bytes);
// A PNG, its transparent parts on black.
HBITMAP bitmap_from_png(const std::string& bytes);

}  // namespace forms::detail
