// The RIFF WAVE reader behind PlaySound and the waveaudio device: PCM and the
// compressed kinds of the era (IMA and MS ADPCM, mu-law, A-law), whose samples
// `decode.h` turns into the mixer's format.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>

namespace plat::media {

// WAVE format tags.
inline constexpr int kWavePcm = 1;
inline constexpr int kWaveMsAdpcm = 2;
inline constexpr int kWaveAlaw = 6;
inline constexpr int kWaveMulaw = 7;
inline constexpr int kWaveImaAdpcm = 0x11;

struct WaveView {
  int tag = kWavePcm;
  int channels = 0;        // 1 or 2
  int rate = 0;            // samples per second
  int bits = 0;            // bits per sample: 8 or 16 for PCM, 8 for the laws, 4 for ADPCM
  int block_align = 0;     // bytes of one block (ADPCM) or frame
  const std::uint8_t* extra = nullptr;  // the format's extra bytes (ADPCM coefficients)
  std::size_t extra_size = 0;
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;    // bytes of whole blocks
  // The length of uncompressed PCM; compressed kinds learn theirs by decoding.
  std::uint32_t duration_ms() const;
};

// Reads the "fmt " and "data" chunks of a WAVE image of `n` bytes. nullopt for
// anything else: not RIFF/WAVE, chunks running past the end, no data, a format other
// than those above in one or two channels at 1000..192000 Hz with a sane block size.
std::optional<WaveView> parse_wave(const void* bytes, std::size_t n);

// The length a WAVE image in memory claims (8 + its RIFF size), or 0 when it does not
// start with "RIFF"; for images handed over without a length.
std::size_t riff_length(const void* bytes);

}  // namespace plat::media
