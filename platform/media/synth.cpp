#include "media/synth.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <vector>

namespace plat::media {
namespace {

// The General MIDI sound fonts Debian installs, the small one first.
constexpr const char* kSoundFonts[] = {
    "/usr/share/sounds/sf2/default-GM.sf2",
    "/usr/share/sounds/sf2/TimGM6mb.sf2",
    "/usr/share/sounds/sf2/FluidR3_GM.sf2",
    "/usr/share/soundfonts/default.sf2",
};

struct Synth {
  std::mutex m;  // the port: loading, and which voice holds it
  bool tried = false;
  std::string why;
  fluid_settings_t* settings = nullptr;
  fluid_synth_t* synth = nullptr;
  VoiceId current = 0;
  // Frames rendered so far: the synthesizer works in blocks and takes events at their
  // boundaries, so a song starts on a fresh block.
  std::uint64_t rendered = 0;
};
Synth& port() {
  static Synth* s = new Synth;  // never destroyed: a voice may render during exit
  return *s;
}

void load(Synth& s) {
  // FluidSynth's messages would reach stderr; a failure is reported by the caller.
  for (int level = 0; level < LAST_LOG_LEVEL; ++level) fluid_set_log_function(level, nullptr, nullptr);
  const char* font = nullptr;
  std::error_code ec;
  for (const char* f : kSoundFonts)
    if (std::filesystem::is_regular_file(f, ec)) {
      font = f;
      break;
    }
  if (!font) {
    s.why = "no General MIDI sound font installed";
    return;
  }
  s.settings = new_fluid_settings();
  fluid_settings_setnum(s.settings, "synth.sample-rate", kMixRate);
  fluid_settings_setnum(s.settings, "synth.gain", 0.5);
  // Every call comes from one thread at a time (the mixer's lock or the port's).
  fluid_settings_setint(s.settings, "synth.threadsafe-api", 0);
  s.synth = s.settings ? new_fluid_synth(s.settings) : nullptr;
  if (!s.synth || fluid_synth_sfload(s.synth, font, 1) == FLUID_FAILED) {
    s.why = std::string("sound font does not load: ") + font;
    if (s.synth) delete_fluid_synth(s.synth);
    s.synth = nullptr;
  }
}

void send(fluid_synth_t* y, const MidiEvent& e) {
  const int ch = e.status & 0x0F;
  switch (e.status & 0xF0) {
    case 0x80: fluid_synth_noteoff(y, ch, e.a); break;
    case 0x90: fluid_synth_noteon(y, ch, e.a, e.b); break;  // velocity 0 is a note off
    case 0xA0: fluid_synth_key_pressure(y, ch, e.a, e.b); break;
    case 0xB0: fluid_synth_cc(y, ch, e.a, e.b); break;
    case 0xC0: fluid_synth_program_change(y, ch, e.a); break;
    case 0xD0: fluid_synth_channel_pressure(y, ch, e.a); break;
    case 0xE0: fluid_synth_pitch_bend(y, ch, e.a | e.b << 7); break;
  }
}

// A song from one frame to another, rendered as the mixer asks, its events sent at
// their exact frames.
class SongVoice : public Voice {
 public:
  SongVoice(Synth& port, std::shared_ptr<const MidiSong> song, std::uint64_t from, std::uint64_t to)
      : synth_(port.synth), rendered_(&port.rendered), song_(std::move(song)), at_(std::min(from, song_->frames)),
        to_(std::clamp(to, at_, song_->frames)) {
    // The block under way is finished first, so the song sounds the same wherever
    // the synthesizer stood.
    const int block = fluid_synth_get_internal_bufsize(synth_);
    if (block > 0 && *rendered_ % static_cast<unsigned>(block)) {
      const int pad = block - static_cast<int>(*rendered_ % static_cast<unsigned>(block));
      std::vector<float> scratch(static_cast<std::size_t>(pad) * 2);
      fluid_synth_write_float(synth_, pad, scratch.data(), 0, 2, scratch.data(), 1, 2);
      *rendered_ += static_cast<unsigned>(pad);
    }
    // Nothing of an earlier song sounds on (a note in its release would).
    fluid_synth_all_sounds_off(synth_, -1);
    fluid_synth_system_reset(synth_);
    // Programs, controllers and bends set before the start, without their notes.
    const auto& ev = song_->events;
    while (next_ < ev.size() && ev[next_].frame < at_) {
      const int kind = ev[next_].status & 0xF0;
      if (kind != 0x80 && kind != 0x90 && kind != 0xA0) send(synth_, ev[next_]);
      ++next_;
    }
  }

  std::size_t fill(std::int16_t* out, std::size_t frames) override {
    const auto& ev = song_->events;
    std::size_t done = 0;
    while (done < frames && at_ < to_) {
      while (next_ < ev.size() && ev[next_].frame <= at_) send(synth_, ev[next_++]);
      const std::uint64_t until = next_ < ev.size() ? std::min(ev[next_].frame, to_) : to_;
      const int n = static_cast<int>(std::min<std::uint64_t>(frames - done, until - at_));
      // Rendered in floats and rounded here: the library's own 16-bit output adds
      // dither that runs on from song to song.
      buf_.resize(static_cast<std::size_t>(n) * 2);
      fluid_synth_write_float(synth_, n, buf_.data(), 0, 2, buf_.data(), 1, 2);
      std::int16_t* o = out + 2 * done;
      for (std::size_t i = 0; i < buf_.size(); ++i)
        o[i] = static_cast<std::int16_t>(std::lrint(std::clamp(buf_[i] * 32768.0f, -32768.0f, 32767.0f)));
      *rendered_ += static_cast<unsigned>(n);
      done += static_cast<std::size_t>(n);
      at_ += static_cast<std::uint64_t>(n);
    }
    return done;
  }

 private:
  fluid_synth_t* synth_;
  std::uint64_t* rendered_;
  std::shared_ptr<const MidiSong> song_;
  std::uint64_t at_, to_;
  std::size_t next_ = 0;
  std::vector<float> buf_;
};

}  // namespace

bool fluid_synth_ready(std::string* why) {
  Synth& s = port();
  std::lock_guard g(s.m);
  if (!s.tried) {
    s.tried = true;
    load(s);
  }
  if (!s.synth && why) *why = s.why;
  return s.synth != nullptr;
}

VoiceId fluid_synth_play(std::shared_ptr<const MidiSong> song, std::uint64_t from, std::uint64_t to) {
  if (!fluid_synth_ready(nullptr)) return 0;
  Synth& s = port();
  std::lock_guard g(s.m);
  // The voice that held the port is gone before the synthesizer is set up anew.
  mixer_remove(s.current);
  s.current = mixer_add(std::make_shared<SongVoice>(s, std::move(song), from, to), Gain::midi);
  return s.current;
}

}  // namespace plat::media

extern "C" bool plat_av_synth_ready(std::string* why) { return plat::media::fluid_synth_ready(why); }

extern "C" plat::media::VoiceId plat_av_synth_play(const std::shared_ptr<const plat::media::MidiSong>* song,
                                                   std::uint64_t from, std::uint64_t to) {
  return plat::media::fluid_synth_play(*song, from, to);
}
