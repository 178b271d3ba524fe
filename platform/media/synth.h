// MIDI songs through FluidSynth with a General MIDI sound font from the system's
// sound-font folders. There is one synthesizer for the process (a MIDI output port,
// as on the machines the programs were written for): its sound font is loaded on the
// first song and kept, and a song that starts takes the port from one that plays.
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

}  // namespace plat::media
