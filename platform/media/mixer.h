// The one audio path: everything the programs play (PlaySound, the MCI devices, a
// film's sound) is a voice mixed into the one output at 44.1 kHz, 16-bit stereo.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

namespace plat::media {

inline constexpr int kMixRate = 44100;  // frames a second; a frame is left and right

// Which volume control governs a voice: waveOutSetVolume (sounds, films' sound),
// midiOutSetVolume (the sequencer), auxSetVolume (everything).
enum class Gain { wave, midi };

// A source of samples. fill() writes up to `frames` interleaved stereo frames and
// returns how many it wrote; fewer than asked means the voice has ended. Called on
// the mixer's own thread, never while the voice's owner holds the mixer's lock.
class Voice {
 public:
  virtual ~Voice() = default;
  virtual std::size_t fill(std::int16_t* out, std::size_t frames) = 0;
};

using VoiceId = std::uint64_t;  // 0 is no voice

// Starts mixing `v` in (paused when `paused`). The mixer keeps the voice until it
// ends or is removed.
VoiceId mixer_add(std::shared_ptr<Voice> v, Gain g, bool paused = false);
void mixer_remove(VoiceId id);
void mixer_pause(VoiceId id, bool paused);
// True while the voice is still mixed (added, not removed, not ended).
bool mixer_active(VoiceId id);
// Frames of the voice mixed so far: its play position.
std::uint64_t mixer_frames(VoiceId id);

}  // namespace plat::media
