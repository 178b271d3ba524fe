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

// The kinds the decoder takes, with the block sizes their decoders accept.
bool format_ok(WaveView& w) {
  if ((w.channels != 1 && w.channels != 2) || w.rate < 1000 || w.rate > 192000) return false;
  switch (w.tag) {
    case kWavePcm:
      if (w.bits != 8 && w.bits != 16) return false;
      w.block_align = w.channels * w.bits / 8;  // writers of the era did not always fill it in
      return true;
    case kWaveAlaw:
    case kWaveMulaw:
      if (w.bits != 8) return false;
      w.block_align = w.channels;
      return true;
    case kWaveImaAdpcm:
      // A header of 4 bytes a channel, then 4 bytes a channel at a time.
      return w.bits == 4 && w.block_align > 4 * w.channels && w.block_align % (4 * w.channels) == 0 &&
             w.block_align <= 0x8000;
    case kWaveMsAdpcm:
      return w.bits == 4 && w.block_align >= 7 * w.channels && w.block_align <= 0x8000;
    default:
      return false;
  }
}

}  // namespace

std::uint32_t WaveView::duration_ms() const {
  if (tag != kWavePcm || channels <= 0 || bits <= 0 || rate <= 0) return 0;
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
      w.tag = le16(c + 8);
      w.channels = le16(c + 10);
      w.rate = static_cast<int>(le32(c + 12));
      w.block_align = le16(c + 20);
      w.bits = le16(c + 22);
      if (len >= 18) {
        w.extra_size = std::min<std::size_t>(le16(c + 24), len - 18);
        w.extra = c + 26;
      }
      if (!format_ok(w)) return std::nullopt;
      have_fmt = true;
    } else if (std::memcmp(c, "data", 4) == 0) {
      w.data = c + 8;
      w.size = len;
      have_data = true;
    }
    at += 8 + len + (len & 1);  // chunks are padded to even lengths
  }
  if (!have_fmt || !have_data) return std::nullopt;
  w.size -= w.size % static_cast<std::size_t>(w.block_align);
  return w;
}

}  // namespace plat::media
