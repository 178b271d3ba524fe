// MIDI songs through FluidSynth with a General MIDI sound font from the system's
// sound-font folders. There is one synthesizer for the process (a MIDI output port,
// as on the machines the programs were written for): its sound font is loaded on the
// first song and kept, and a song that starts takes the port from one that plays.
// The synthesizer lives in plat_av, opened on the first song (media/av_audio.cpp).
#pragma once
#include <memory>
#include <string>

#include "media/midi_file.h"
#include "media/mixer.h"

namespace plat::media {

// True when the synthesizer is ready (loaded now if need be); else `why` says why
// (no sound font installed, one that does not load).
bool synth_ready(std::string* why);

// Starts frames `from` to `to` of the song as a voice of the mixer, after stopping the
// song that held the port; 0 when the synthesizer is not ready. The song sounds from
// `from` with the programs and controllers set before it.
VoiceId synth_play(std::shared_ptr<const MidiSong> song, std::uint64_t from, std::uint64_t to);

// plat_av's own implementations, which the two calls above reach.
bool fluid_synth_ready(std::string* why);
VoiceId fluid_synth_play(std::shared_ptr<const MidiSong> song, std::uint64_t from, std::uint64_t to);

}  // namespace plat::media

// plat_av's entry points behind synth_ready and synth_play.
extern "C" {
bool plat_av_synth_ready(std::string* why);
plat::media::VoiceId plat_av_synth_play(const std::shared_ptr<const plat::media::MidiSong>* song,
                                        std::uint64_t from, std::uint64_t to);
}
