// MCI "sequencer": a MIDI file played through the synthesizer (synth.h).
#include <memory>
#include <string>

#include "kernel/eventlog.h"
#include "media/mci_device.h"
#include "media/midi_file.h"
#include "media/synth.h"

namespace plat::media {
namespace {

class SequencerMedia : public MciMedia {
 public:
  explicit SequencerMedia(std::shared_ptr<const MidiSong> song) : song_(std::move(song)) {}
  ~SequencerMedia() override { mixer_remove(voice_); }

  std::uint32_t length_ms() override { return frames_to_ms(song_->frames); }
  int tracks() override { return song_->tracks; }
  MCIERROR play(std::uint32_t from, std::uint32_t to) override {
    mixer_remove(voice_);
    start_ = ms_to_frames(from);
    voice_ = synth_play(song_, start_, ms_to_frames(to));
    if (!voice_) return MCIERR_SEQ_NOMIDIPRESENT;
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
  // A voice another song took the port from has ended too.
  bool playing() override { return voice_ && mixer_active(voice_); }
  void mute(bool muted) override {
    muted_ = muted;
    mixer_mute(voice_, muted);
  }

 private:
  std::uint64_t position_frames() {
    if (!voice_) return at_;
    return std::min(start_ + mixer_frames(voice_), song_->frames);
  }

  std::shared_ptr<const MidiSong> song_;
  VoiceId voice_ = 0;
  std::uint64_t start_ = 0, at_ = 0;
  bool muted_ = false;
};

std::unique_ptr<MciMedia> open_sequencer(const std::string& element, MCIERROR* error) {
  std::string why;
  if (!synth_ready(&why)) {
    plat::event("mci sequencer: " + why);
    *error = MCIERR_SEQ_NOMIDIPRESENT;
    return nullptr;
  }
  std::string bytes;
  if (element.empty() || !read_element(element, &bytes)) {
    *error = element.empty() ? MCIERR_MISSING_PARAMETER : MCIERR_FILE_NOT_FOUND;
    return nullptr;
  }
  auto song = parse_midi(bytes.data(), bytes.size(), &why);
  if (!song) {
    plat::event("mci sequencer " + element + ": " + why);
    *error = MCIERR_INVALID_FILE;
    return nullptr;
  }
  return std::make_unique<SequencerMedia>(std::make_shared<const MidiSong>(std::move(*song)));
}

const bool registered = mci_register({"sequencer", {".mid", ".rmi"}, open_sequencer});

}  // namespace
}  // namespace plat::media
