// The display mode the saver runs in ("DisplayMode", a 156-byte record in the
// registry) and the DirectDraw calls that set and restore it.
#pragma once
#include <array>
#include <cstdint>
#include <functional>

#include "winapi.h"
#include "win_ddraw.h"

namespace quarnix {

inline constexpr std::size_t kDevModeSize = 156;
// Byte offsets of the fields the saver uses in the stored record.
inline constexpr std::size_t kDmSize = 36;          // u16: the record's size, 156
inline constexpr std::size_t kDmBitsPerPel = 104;    // u32
inline constexpr std::size_t kDmPelsWidth = 108;     // u32
inline constexpr std::size_t kDmPelsHeight = 112;    // u32
inline constexpr std::size_t kDmDisplayFrequency = 120;  // u32

struct DisplayMode {
  std::uint32_t bpp = 0, width = 0, height = 0, frequency = 0;
  bool operator==(const DisplayMode&) const = default;
};
std::array<unsigned char, kDevModeSize> EncodeDevMode(const DisplayMode& m);
DisplayMode DecodeDevMode(const unsigned char* bytes);

// The root value "DisplayMode": false when missing, of another size or naming no mode.
bool ReadDisplayMode(DisplayMode& out);

bool SetFullScreenMode(HWND window, DWORD flags);
bool SetDisplayModeDD(const DisplayMode& mode);
bool RestoreFullScreenMode(HWND window);
int ReleaseDirectDraw();
void EnumDisplayModesDD(const std::function<void(const DisplayMode&)>& report);

}  // namespace quarnix
