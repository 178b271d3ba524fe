// The sound decoders and the MIDI synthesizer live in plat_av beside the film device:
// the first sound or song that needs them opens it, so a program that plays nothing
// never loads FFmpeg or FluidSynth. Where plat_av is linked in (its tests, the static
// fuzz builds) its entry points are called directly.
#include "gdi/pictures/av_link.h"
#include "media/decode.h"
#include "media/synth.h"

extern "C" {
bool plat_av_decode_wave(const plat::media::WaveView*, std::string*, plat::media::Pcm*) __attribute__((weak));
void plat_av_resample(const std::int16_t*, std::size_t, int, int, plat::media::Pcm*) __attribute__((weak));
bool plat_av_synth_ready(std::string*) __attribute__((weak));
plat::media::VoiceId plat_av_synth_play(const std::shared_ptr<const plat::media::MidiSong>*, std::uint64_t,
                                        std::uint64_t) __attribute__((weak));
}

namespace plat::media {
namespace {

template <class F>
F entry(F linked, const char* name) {
  return linked ? linked : reinterpret_cast<F>(plat::gdi::av_function(name, true));
}

constexpr const char* kUnavailable = "the sound decoders are unavailable";

}  // namespace

std::optional<Pcm> decode_wave(const WaveView& w, std::string* why) {
  static const auto f = entry(&plat_av_decode_wave, "plat_av_decode_wave");
  Pcm pcm;
  if (f && f(&w, why, &pcm)) return pcm;
  if (!f && why) *why = kUnavailable;
  return std::nullopt;
}

Pcm resample(const std::int16_t* samples, std::size_t frames, int channels, int rate) {
  static const auto f = entry(&plat_av_resample, "plat_av_resample");
  Pcm pcm;
  if (f) f(samples, frames, channels, rate, &pcm);
  return pcm;
}

bool synth_ready(std::string* why) {
  static const auto f = entry(&plat_av_synth_ready, "plat_av_synth_ready");
  if (!f && why) *why = kUnavailable;
  return f && f(why);
}

VoiceId synth_play(std::shared_ptr<const MidiSong> song, std::uint64_t from, std::uint64_t to) {
  static const auto f = entry(&plat_av_synth_play, "plat_av_synth_play");
  return f ? f(&song, from, to) : 0;
}

}  // namespace plat::media
