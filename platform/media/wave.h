// The RIFF WAVE reader behind PlaySound and the waveaudio device: integer PCM of any
// width, floats, the compressed kinds of the era (IMA and MS ADPCM, mu-law, A-law),
// each also in a WAVE_FORMAT_EXTENSIBLE header, whose samples `decode.h` turns into
// the mixer's format.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace plat::media {

// WAVE format tags.
inline constexpr int kWavePcm = 1;
inline constexpr int kWaveMsAdpcm = 2;
inline constexpr int kWaveFloat = 3;
inline constexpr int kWaveAlaw = 6;
inline constexpr int kWaveMulaw = 7;
inline constexpr int kWaveImaAdpcm = 0x11;
inline constexpr int kWaveExtensible = 0xFFFE;  // the encoding's tag is in its subformat

struct WaveView {
  int tag = kWavePcm;
  int channels = 0;        // 1 or 2
  int rate = 0;            // samples per second
  int bits = 0;            // bits a sample takes: 8 to 64 in whole bytes for PCM (8 is
                           // unsigned), 32 or 64 for floats, 8 for the laws, 4 for ADPCM
  int block_align = 0;     // bytes of one block (ADPCM) or frame
  const std::uint8_t* extra = nullptr;  // the format's extra bytes (ADPCM coefficients)
  std::size_t extra_size = 0;
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;    // bytes of whole blocks
  // The length of PCM and floats; compressed kinds learn theirs by decoding.
  std::uint32_t duration_ms() const;
};

inline constexpr char kNotWaveFile[] = "not a WAVE file";

// Reads the "fmt " and "data" chunks of a WAVE image of `n` bytes (an extensible
// header's encoding is its subformat's tag). nullopt, with the reason in `why`, for
// anything else: "not a WAVE file" (not RIFF/WAVE, chunks running past the end, no
// format or data) or "unsupported WAVE encoding 0x<tag> (<channels>, <bits>, <rate>)"
// for a format other than those above in one or two channels at 1000..192000 Hz with a
// sane block size (a subformat outside the tags' GUIDs is named by its GUID).
std::optional<WaveView> parse_wave(const void* bytes, std::size_t n, std::string* why = nullptr);

// The encoding of a sound read, for messages: "0x0001 (2 channels, 24 bits, 48000 Hz)".
std::string wave_encoding(const WaveView& w);

// The length a WAVE image in memory claims (8 + its RIFF size), or 0 when it does not
// start with "RIFF"; for images handed over without a length.
std::size_t riff_length(const void* bytes);

}  // namespace plat::media
