#include "media/wave.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace plat::media {
namespace {

std::uint32_t le32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
         std::uint32_t(p[3]) << 24;
}
std::uint16_t le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

// WAVE_FORMAT_EXTENSIBLE's subformat: a format tag in its first two bytes, then these
// for the tags' own family of GUIDs.
constexpr std::uint8_t kTagGuidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                           0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

std::string hex(std::uint32_t v, int digits) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out(static_cast<std::size_t>(digits), '0');
  for (int i = digits - 1; i >= 0; --i, v >>= 4) out[static_cast<std::size_t>(i)] = kDigits[v & 0xF];
  return out;
}

// A GUID as it is written: {00000001-0000-0010-8000-00AA00389B71}.
std::string guid_text(const std::uint8_t* g) {
  std::string out = "{" + hex(le32(g), 8) + "-" + hex(le16(g + 4), 4) + "-" + hex(le16(g + 6), 4) + "-";
  for (int i = 8; i < 16; ++i) out += (i == 10 ? "-" : "") + hex(g[i], 2);
  return out + "}";
}

// The kinds the decoder takes, with the sizes their decoders accept; `valid` is the
// bits of a sample that count (the extensible header's; else all). Fills in the
// container's bits and the block size.
bool format_ok(WaveView& w, int valid) {
  if ((w.channels != 1 && w.channels != 2) || w.rate < 1000 || w.rate > 192000) return false;
  switch (w.tag) {
    case kWavePcm: {
      // Any width to 64 bits, in whole bytes: the bits that count are the top ones.
      const int container = (w.bits + 7) / 8 * 8;
      if (w.bits < 1 || w.bits > 64 || valid < 1 || valid > container) return false;
      w.bits = container;
      w.block_align = w.channels * container / 8;  // writers of the era did not always fill it in
      return true;
    }
    case kWaveFloat:
      if ((w.bits != 32 && w.bits != 64) || valid < 1 || valid > w.bits) return false;
      w.block_align = w.channels * w.bits / 8;
      return true;
    case kWaveAlaw:
    case kWaveMulaw:
      if (w.bits != 8 || valid != 8) return false;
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

std::string details(int channels, int bits, int valid, int rate) {
  return std::to_string(channels) + (channels == 1 ? " channel, " : " channels, ") +
         (valid != bits ? std::to_string(valid) + " of " : "") + std::to_string(bits) + " bits, " +
         std::to_string(rate) + " Hz";
}

}  // namespace

std::string wave_encoding(const WaveView& w) {
  return "0x" + hex(static_cast<std::uint32_t>(w.tag), 4) + " (" + details(w.channels, w.bits, w.bits, w.rate) + ")";
}

std::uint32_t WaveView::duration_ms() const {
  if ((tag != kWavePcm && tag != kWaveFloat) || block_align <= 0 || rate <= 0) return 0;
  std::uint64_t frames = size / static_cast<std::size_t>(block_align);
  return static_cast<std::uint32_t>((frames * 1000 + static_cast<std::uint64_t>(rate) - 1) / rate);
}

std::size_t riff_length(const void* bytes) {
  auto* p = static_cast<const std::uint8_t*>(bytes);
  if (!p || std::memcmp(p, "RIFF", 4) != 0) return 0;
  return static_cast<std::size_t>(le32(p + 4)) + 8;
}

std::optional<WaveView> parse_wave(const void* bytes, std::size_t n, std::string* why) {
  auto refuse = [&](std::string reason) -> std::optional<WaveView> {
    if (why) *why = std::move(reason);
    return std::nullopt;
  };
  auto* p = static_cast<const std::uint8_t*>(bytes);
  if (!p || n < 12 || std::memcmp(p, "RIFF", 4) != 0 || std::memcmp(p + 8, "WAVE", 4) != 0) return refuse(kNotWaveFile);
  // The RIFF size may claim less than the buffer holds; never more than it.
  std::size_t end = std::min<std::size_t>(n, std::size_t(le32(p + 4)) + 8);
  WaveView w;
  bool have_fmt = false, have_data = false;
  std::size_t at = 12;
  while (at + 8 <= end && !(have_fmt && have_data)) {
    const std::uint8_t* c = p + at;
    std::size_t len = le32(c + 4);
    if (len > end - at - 8) return refuse(kNotWaveFile);
    if (std::memcmp(c, "fmt ", 4) == 0) {
      if (len < 16) return refuse(kNotWaveFile);
      w.tag = le16(c + 8);
      w.channels = le16(c + 10);
      w.rate = static_cast<int>(std::min<std::uint32_t>(le32(c + 12), 0x7FFFFFFF));
      w.block_align = le16(c + 20);
      w.bits = le16(c + 22);
      if (len >= 18) {
        w.extra_size = std::min<std::size_t>(le16(c + 24), len - 18);
        w.extra = c + 26;
      }
      int valid = w.bits;
      std::string name = "0x" + hex(static_cast<std::uint32_t>(w.tag), 4);
      if (w.tag == kWaveExtensible && w.extra_size >= 22) {
        // The bits that count, the speakers, then the encoding as a GUID.
        if (le16(w.extra) != 0) valid = le16(w.extra);
        const std::uint8_t* guid = w.extra + 6;
        if (std::memcmp(guid + 2, kTagGuidTail, sizeof kTagGuidTail) == 0) {
          w.tag = le16(guid);
          name = "0x" + hex(static_cast<std::uint32_t>(w.tag), 4);
        } else {
          name = guid_text(guid);
        }
        w.extra += 22;
        w.extra_size -= 22;
      }
      const int bits = w.bits;
      if (w.tag == kWaveExtensible || !format_ok(w, valid))
        return refuse("unsupported WAVE encoding " + name + " (" + details(w.channels, bits, valid, w.rate) + ")");
      have_fmt = true;
    } else if (std::memcmp(c, "data", 4) == 0) {
      w.data = c + 8;
      w.size = len;
      have_data = true;
    }
    at += 8 + len + (len & 1);  // chunks are padded to even lengths
  }
  if (!have_fmt || !have_data) return refuse(kNotWaveFile);
  w.size -= w.size % static_cast<std::size_t>(w.block_align);
  return w;
}

}  // namespace plat::media
