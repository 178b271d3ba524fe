// MCI "sequencer": a MIDI file played through the synthesizer (synth.h).
#include <memory>
#include <string>

#include "kernel/eventlog.h"
#include "media/mci_device.h"
#include "media/voice_media.h"
#include "media/midi_file.h"
#include "media/synth.h"

namespace plat::media {
namespace {

class SequencerMedia : public VoiceMedia {
 public:
  explicit SequencerMedia(std::shared_ptr<const MidiSong> song) : song_(std::move(song)) {}
  int tracks() override { return song_->tracks; }

 private:
  std::uint64_t frames() override { return song_->frames; }
  // Hands the same shared song to the synthesizer for every play; voice id 0 means nothing was
  // started and becomes an MCI error.
  MCIERROR start_voice(std::uint64_t from, std::uint64_t to, VoiceId* voice) override {
    *voice = synth_play(song_, from, to);
    return *voice ? 0 : MCIERR_SEQ_NOMIDIPRESENT;
  }

  std::shared_ptr<const MidiSong> song_;
};

// Checks the synthesizer before the element, so without one even an empty name reports
// MCIERR_SEQ_NOMIDIPRESENT. On failure the result is null and *error holds the reason.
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
  // The parsed song becomes shared and const, so a voice can hold it while it plays without
  // copying the events.
  return std::make_unique<SequencerMedia>(std::make_shared<const MidiSong>(std::move(*song)));
}

// Initialising this constant registers the device before any open can look for it by name or
// extension.
const bool registered = mci_register({"sequencer", {".mid", ".rmi"}, open_sequencer});

}  // namespace
}  // namespace plat::media
