// Recording from the microphone at 44.1 kHz, 16-bit mono. SAVERS_AUDIO_IN names a WAVE
// file (any kind wave.h reads, a host path) that stands in for the microphone: a
// recording of t ms takes the file's next t ms (silence past its end). A recording
// lasts as long as the clock says, on the virtual clock exactly.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace plat::media {

class Recorder {
 public:
  // Starts taking sound; false (with `why`) without a microphone.
  bool start(std::string* why);
  // Ends it, appending what came in to samples().
  void stop();
  bool recording() const { return recording_; }
  // Milliseconds of the recording under way.
  std::uint32_t elapsed_ms() const;
  const std::vector<std::int16_t>& samples() const { return samples_; }

 private:
  bool recording_ = false;
  bool from_file_ = false;
  std::uint64_t started_ms_ = 0;
  std::vector<std::int16_t> input_;  // the stand-in file, mono
  std::size_t input_at_ = 0;
  std::vector<std::int16_t> samples_;
};

}  // namespace plat::media
