// MCI "waveaudio": a WAVE file decoded and played as a voice of the mixer, or a new
// recording ("open new type waveaudio"): record, stop, play it back, save it.
#include <memory>
#include <string>

#include "kernel/eventlog.h"
#include "kernel/paths.h"
#include "media/decode.h"
#include "media/mci_device.h"
#include "media/pcm_voice.h"
#include "media/recorder.h"
#include "media/wave.h"
#include "media/voice_media.h"
#include "media/wave_file.h"

namespace plat::media {
namespace {

// Either plays `pcm_` through the base class or records into `recorder_`. end_recording leads from
// the second state to the first, so whatever needs the finished sound calls it before touching
// `pcm_`.
class WaveMedia : public VoiceMedia {
 public:
  explicit WaveMedia(std::shared_ptr<const Pcm> pcm) : pcm_(std::move(pcm)) {}

  std::uint32_t length_ms() override {
    return recorder_.recording() ? recorded_ms() + recorder_.elapsed_ms() : VoiceMedia::length_ms();
  }
  MCIERROR play(std::uint32_t from, std::uint32_t to) override {
    // Must come before the base class's play, which starts a voice on `pcm_` and limits positions
    // by its length; otherwise the old sound would play while the recording went on.
    end_recording();
    return VoiceMedia::play(from, to);
  }
  std::uint32_t position_ms() override {
    return recorder_.recording() ? recorded_ms() + recorder_.elapsed_ms() : VoiceMedia::position_ms();
  }

  // `w` holds the command's words with the verb first; the file to save or the item asked for is
  // the third, hence the size checks before w[2]. The mode is answered here only while recording,
  // and otherwise falls through to the unrecognized-command result.
  MCIERROR command(const std::vector<std::string>& w, std::string* answer) override {
    if (w.empty()) return MCIERR_UNRECOGNIZED_COMMAND;
    if (word_is(w[0], "record")) {
      stop();
      std::string why;
      if (!recorder_.start(&why)) {
        plat::event("mci record: " + why);
        return MCIERR_WAVE_INPUTSUNSUITABLE;
      }
      return 0;
    }
    if (word_is(w[0], "stop")) {
      end_recording();
      return 0;
    }
    if (word_is(w[0], "save")) return save(w.size() > 2 ? w[2] : std::string());
    if (word_is(w[0], "status") && w.size() > 2 && word_is(w[2], "mode") && recorder_.recording()) {
      *answer = "recording";
      return 0;
    }
    return MCIERR_UNRECOGNIZED_COMMAND;
  }

 private:
  std::uint64_t frames() override { return pcm_->frames(); }
  MCIERROR start_voice(std::uint64_t from, std::uint64_t to, VoiceId* voice) override {
    *voice = mixer_add(std::make_shared<PcmVoice>(pcm_, from, to, false), Gain::wave);
    return 0;
  }
  // A recording has one channel, so its sample count is also its frame count.
  std::uint32_t recorded_ms() const { return frames_to_ms(recorder_.samples().size()); }

  // A finished recording becomes what the device plays, from its end.
  void end_recording() {
    // Lets callers run this at any time: without it, playing or saving an opened file would
    // replace its sound with the recorder's empty samples.
    if (!recorder_.recording()) return;
    recorder_.stop();
    const auto& s = recorder_.samples();
    // Makes a new Pcm instead of changing the old one, which a voice may still share. The
    // recorder's own samples stay as they are for save.
    pcm_ = std::make_shared<const Pcm>(resample(s.data(), s.size(), 1, kMixRate));
    set_position(pcm_->frames());
  }

  MCIERROR save(const std::string& file) {
    end_recording();
    if (file.empty()) return MCIERR_MISSING_PARAMETER;
    auto host = plat::paths::to_host(file);
    WaveFileWriter out;
    bool ok = host.has_value();
    // A recording is saved as it was taken (mono); a file's sound as it plays.
    const auto& rec = recorder_.samples();
    // Both writes count frames, not samples: one per sample for the mono recording, one per left
    // and right pair for `pcm_`. A path that did not convert leaves `ok` false, so neither branch
    // opens a file.
    if (ok && !rec.empty()) ok = out.open(*host, 1, kMixRate) && out.write(rec.data(), rec.size());
    else if (ok) ok = out.open(*host, 2, kMixRate) && out.write(pcm_->samples.data(), pcm_->frames());
    out.close();
    if (!ok) plat::event("mci save: cannot write " + file);
    return ok ? 0 : MCIERR_FILE_NOT_SAVED;
  }

  std::shared_ptr<const Pcm> pcm_;
  Recorder recorder_;
};

// An empty element or "new" opens a device with no sound, ready to record. Otherwise an unreadable
// file gives MCIERR_FILE_NOT_FOUND, while one that fails to parse or decode leaves `pcm` empty and
// gives MCIERR_INVALID_FILE, with the reason in the event log.
std::unique_ptr<MciMedia> open_wave(const std::string& element, MCIERROR* error) {
  if (element.empty() || element == "new") return std::make_unique<WaveMedia>(std::make_shared<const Pcm>());
  std::string bytes, why;
  std::optional<Pcm> pcm;
  if (!read_element(element, &bytes)) {
    *error = MCIERR_FILE_NOT_FOUND;
    return nullptr;
  }
  if (auto w = parse_wave(bytes.data(), bytes.size(), &why)) pcm = decode_wave(*w, &why);
  if (!pcm) {
    plat::event("mci waveaudio " + element + ": " + why);
    *error = MCIERR_INVALID_FILE;
    return nullptr;
  }
  return std::make_unique<WaveMedia>(std::make_shared<const Pcm>(std::move(*pcm)));
}

// Initializing this constant is what registers the device; its value is not read.
const bool registered = mci_register({"waveaudio", {".wav"}, open_wave});

}  // namespace
}  // namespace plat::media
