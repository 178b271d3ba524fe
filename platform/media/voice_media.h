// What the waveaudio and sequencer devices share: a play is one voice of the mixer,
// whose mixed frames give the position.
#pragma once
#include <algorithm>

#include "media/mci_device.h"
#include "media/mixer.h"

namespace plat::media {

class VoiceMedia : public MciMedia {
 public:
  ~VoiceMedia() override { mixer_remove(voice_); }

  std::uint32_t length_ms() override { return frames_to_ms(frames()); }
  MCIERROR play(std::uint32_t from, std::uint32_t to) override {
    mixer_remove(voice_);
    voice_ = 0;
    start_ = ms_to_frames(from);
    if (MCIERROR e = start_voice(start_, ms_to_frames(to), &voice_)) return e;
    mixer_mute(voice_, muted_);
    return 0;
  }
  void pause(bool paused) override { mixer_pause(voice_, paused); }
  void stop() override {
    at_ = position_frames();
    mixer_remove(voice_);
    voice_ = 0;
  }
  void seek(std::uint32_t ms) override {
    stop();
    at_ = ms_to_frames(ms);
  }
  std::uint32_t position_ms() override { return frames_to_ms(position_frames()); }
  bool playing() override { return voice_ && mixer_active(voice_); }
  void mute(bool muted) override {
    muted_ = muted;
    mixer_mute(voice_, muted);
  }

 protected:
  // The media's length in frames, and a voice playing frames `from` to `to` of it.
  virtual std::uint64_t frames() = 0;
  virtual MCIERROR start_voice(std::uint64_t from, std::uint64_t to, VoiceId* voice) = 0;
  // Where a new play starts when none is given.
  void set_position(std::uint64_t frames) { at_ = frames; }

 private:
  std::uint64_t position_frames() {
    if (!voice_) return at_;
    return std::min(start_ + mixer_frames(voice_), frames());
  }

  VoiceId voice_ = 0;
  std::uint64_t start_ = 0;  // frame the current play started from
  std::uint64_t at_ = 0;     // position while no play runs
  bool muted_ = false;
};

}  // namespace plat::media
