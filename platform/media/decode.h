// Decoding a WAVE image of any kind `wave.h` reads into the mixer's format (44.1 kHz,
// 16-bit stereo) through FFmpeg's libavcodec and libswresample. The decoder lives in
// plat_av with the film device, which the layers open on the first sound that needs
// it (media/av_audio.cpp), so a program that plays nothing never loads FFmpeg.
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

// plat_av's own implementations, which the two calls above reach.
std::optional<Pcm> ffmpeg_decode_wave(const WaveView& w, std::string* why);
Pcm ffmpeg_resample(const std::int16_t* samples, std::size_t frames, int channels, int rate);

}  // namespace plat::media

// plat_av's entry points behind decode_wave and resample.
extern "C" {
bool plat_av_decode_wave(const plat::media::WaveView* w, std::string* why, plat::media::Pcm* out);
void plat_av_resample(const std::int16_t* samples, std::size_t frames, int channels, int rate,
                      plat::media::Pcm* out);
}
