// The RIFF WAVE reader behind PlaySound: uncompressed PCM only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>

namespace plat::media {

struct WaveView {
  int channels = 0;        // 1 or 2
  int rate = 0;            // samples per second
  int bits = 0;            // 8 (unsigned) or 16 (signed, little-endian)
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;    // bytes of whole sample frames
  std::uint32_t duration_ms() const;
};

// Reads the "fmt " and "data" chunks of a WAVE image of `n` bytes. nullopt for
// anything else: not RIFF/WAVE, chunks running past the end, no data, a format other
// than 8- or 16-bit PCM in one or two channels at 1000..192000 Hz.
std::optional<WaveView> parse_wave(const void* bytes, std::size_t n);

// The length a WAVE image in memory claims (8 + its RIFF size), or 0 when it does not
// start with "RIFF"; for images handed over without a length.
std::size_t riff_length(const void* bytes);

}  // namespace plat::media
