// NVIEWLIB.DLL: JPEG files as bitmaps.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "winapi.h"

extern "C" {
// The JPEG file at `path` (a Windows path) as a device-dependent bitmap that the
// caller owns; null when the file is missing, unreadable, no JPEG, damaged or larger
// than the library takes.
HBITMAP WINAPI Load_JPG(LPCSTR path);
}

namespace nview {

// The largest picture taken: each side and the whole area.
inline constexpr int kMaxSide = 16384;
inline constexpr std::int64_t kMaxPixels = 40'000'000;
// The largest file read.
inline constexpr std::size_t kMaxFileBytes = 64u << 20;

struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;  // 0x00RRGGBB, rows top-down
};

// Decodes JPEG bytes. False (and an empty picture) for anything that is no complete,
// undamaged JPEG of an allowed size: decoding stops at the first error or warning.
bool DecodeJpeg(const std::uint8_t* data, std::size_t size, Picture& out);

}  // namespace nview
