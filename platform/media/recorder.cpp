/*
 * Turns a stretch of clock time into samples: starting notes the clock, and stopping converts the
 * elapsed milliseconds to a length and appends the sound to what earlier recordings left. The
 * sound comes from a file held in memory or from the capture device, as chosen at the start. The
 * file position carries over, so successive recordings take successive parts of it.
 */
#include "media/recorder.h"

#include <algorithm>
#include <cstdlib>

#include "kernel/clock.h"
#include "kernel/file_io.h"
#include "media/audio_device.h"
#include "media/decode.h"
#include "media/mixer.h"
#include "media/wave.h"

namespace plat::media {

bool Recorder::start(std::string* why) {
  if (recording_) return true;
  const char* in = std::getenv("SAVERS_AUDIO_IN");
  from_file_ = in && *in;
  // A file that gave samples is decoded once; later starts reuse it and go on at input_at_.
  if (from_file_ && input_.empty() && input_at_ == 0) {
    auto bytes = plat::files::read_whole(in);
    std::string reason = "unreadable";
    auto wave = bytes ? parse_wave(bytes->data(), bytes->size(), &reason) : std::nullopt;
    auto pcm = wave ? decode_wave(*wave, &reason) : std::nullopt;
    if (!pcm) {
      if (why) *why = std::string("microphone file ") + in + ": " + reason;
      return false;
    }
    input_.resize(pcm->frames());
    for (std::size_t i = 0; i < input_.size(); ++i)
      input_[i] = static_cast<std::int16_t>((pcm->samples[2 * i] + pcm->samples[2 * i + 1]) / 2);
  } else if (!from_file_ && !capture_start()) {
    if (why) *why = "no microphone";
    return false;
  }
  started_ms_ = plat::clock::peek_ms();
  recording_ = true;
  return true;
}

std::uint32_t Recorder::elapsed_ms() const {
  return recording_ ? static_cast<std::uint32_t>(plat::clock::peek_ms() - started_ms_) : 0;
}

void Recorder::stop() {
  if (!recording_) return;
  recording_ = false;
  // The 64-bit product is cut to whole samples: 10 ms gives 441, 1 ms gives 44.
  const std::size_t want = static_cast<std::size_t>(
      (plat::clock::peek_ms() - started_ms_) * static_cast<std::uint64_t>(kMixRate) / 1000);
  const std::size_t at = samples_.size();
  if (from_file_) {
    samples_.resize(at + want, 0);
    const std::size_t n = input_at_ < input_.size() ? std::min(want, input_.size() - input_at_) : 0;
    std::copy_n(input_.begin() + static_cast<std::ptrdiff_t>(input_at_), n, samples_.begin() + static_cast<std::ptrdiff_t>(at));
    // Advances by the time recorded, even where silence was filled in.
    input_at_ += want;
    return;
  }
  // One second of spare room takes sound the device holds beyond the clock's count.
  std::vector<std::int16_t> got(want + kMixRate);
  std::size_t n = 0, r;
  while (n < got.size() && (r = capture_read(got.data() + n, got.size() - n)) > 0) n += r;
  capture_stop();
  got.resize(n);
  // On the virtual clock the recording is exactly as long as the clock says.
  if (plat::clock::is_virtual()) got.resize(want, 0);
  samples_.insert(samples_.end(), got.begin(), got.end());
}

}  // namespace plat::media
