// The one audio path: everything the programs play (PlaySound, the MCI devices, a
// film's sound) is a voice mixed into the one output at 44.1 kHz, 16-bit stereo.
//
// The mix follows the layer's clock: at any clock time t the mixer has produced
// t x 44100 frames since it started (on the real clock a little more, which the sound
// device holds in its queue). Every call below first brings the mix up to the clock,
// so a voice starts, pauses and stops at the frame of the clock time of the call, and
// a background thread keeps it there between calls. Each mixed frame goes to the sound
// device (not headless) and to the file SAVERS_AUDIO_OUT names (a 44.1 kHz 16-bit
// stereo WAVE file, valid at every moment). On the virtual clock a run gives the same
// samples every time.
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
// returns how many it wrote; fewer than asked means the voice has ended. Called with
// the mixer's lock held, on whichever thread brings the mix up to the clock: fill()
// never calls the mixer, and an owner never calls the mixer while holding a lock its
// fill() takes. What fill() returns must depend only on the frames asked before (not
// on how they were split into calls), so that the mix is the same on every run.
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
// A muted voice goes on (its position moves) without being heard.
void mixer_mute(VoiceId id, bool muted);

// Volumes as the Windows calls give them: 0..0xFFFF for left and right. `gain` sets
// one kind of voice (waveOutSetVolume, midiOutSetVolume), `master` everything
// (auxSetVolume).
void mixer_gain(Gain g, unsigned left, unsigned right);
void mixer_master(unsigned left, unsigned right);

// Brings the mix (and the SAVERS_AUDIO_OUT file) up to the clock now.
void mixer_sync();
// How many frames the mix runs ahead of the clock: a voice added now is heard that
// much later (100 ms on the real clock with a sound device, else 0).
std::uint64_t mixer_lead();

}  // namespace plat::media
