#include "media/wave.h"

#include <algorithm>
#include <cstring>

namespace plat::media {
namespace {

std::uint32_t le32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
         std::uint32_t(p[3]) << 24;
}
std::uint16_t le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

}  // namespace

std::uint32_t WaveView::duration_ms() const {
  if (channels <= 0 || bits <= 0 || rate <= 0) return 0;
  std::uint64_t frames = size / (static_cast<std::size_t>(channels) * (bits / 8));
  return static_cast<std::uint32_t>((frames * 1000 + static_cast<std::uint64_t>(rate) - 1) / rate);
}

std::size_t riff_length(const void* bytes) {
  auto* p = static_cast<const std::uint8_t*>(bytes);
  if (!p || std::memcmp(p, "RIFF", 4) != 0) return 0;
  return static_cast<std::size_t>(le32(p + 4)) + 8;
}

std::optional<WaveView> parse_wave(const void* bytes, std::size_t n) {
  auto* p = static_cast<const std::uint8_t*>(bytes);
  if (!p || n < 12 || std::memcmp(p, "RIFF", 4) != 0 || std::memcmp(p + 8, "WAVE", 4) != 0)
    return std::nullopt;
  // The RIFF size may claim less than the buffer holds; never more than it.
  std::size_t end = std::min<std::size_t>(n, std::size_t(le32(p + 4)) + 8);
  WaveView w;
  bool have_fmt = false, have_data = false;
  std::size_t at = 12;
  while (at + 8 <= end && !(have_fmt && have_data)) {
    const std::uint8_t* c = p + at;
    std::size_t len = le32(c + 4);
    if (len > end - at - 8) return std::nullopt;
    if (std::memcmp(c, "fmt ", 4) == 0) {
      if (len < 16) return std::nullopt;
      int tag = le16(c + 8);
      w.channels = le16(c + 10);
      w.rate = static_cast<int>(le32(c + 12));
      w.bits = le16(c + 22);
      if (tag != 1 || (w.channels != 1 && w.channels != 2) || (w.bits != 8 && w.bits != 16) ||
          w.rate < 1000 || w.rate > 192000)
        return std::nullopt;
      have_fmt = true;
    } else if (std::memcmp(c, "data", 4) == 0) {
      w.data = c + 8;
      w.size = len;
      have_data = true;
    }
    at += 8 + len + (len & 1);  // chunks are padded to even lengths
  }
  if (!have_fmt || !have_data) return std::nullopt;
  std::size_t frame = static_cast<std::size_t>(w.channels) * (w.bits / 8);
  w.size -= w.size % frame;
  return w;
}

}  // namespace plat::media
