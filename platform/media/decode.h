// Decoding a WAVE image of any kind `wave.h` reads into the mixer's format (44.1 kHz,
// 16-bit stereo) through FFmpeg's libavcodec and libswresample.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "media/wave.h"

namespace plat::media {

struct Pcm {
  std::vector<std::int16_t> samples;  // interleaved left, right at kMixRate
  std::uint64_t frames() const { return samples.size() / 2; }
  std::uint32_t ms = 0;  // the sound's length, from its own samples and rate
};

// Sounds longer than this are refused (a damaged size would take all memory).
inline constexpr std::uint32_t kMaxSoundMs = 20 * 60 * 1000;

// The whole sound decoded, or nullopt with `why` set (a codec that is missing, data
// the decoder refuses, a sound too long).
std::optional<Pcm> decode_wave(const WaveView& w, std::string* why);

// The same for 16-bit interleaved samples already in memory (recordings).
Pcm resample(const std::int16_t* samples, std::size_t frames, int channels, int rate);

}  // namespace plat::media
