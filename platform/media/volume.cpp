// The wave, auxiliary and MIDI output volume calls: each sets the mixer's gain of
// what it governs (the wave device: sounds and films' sound; MIDI: the sequencer;
// auxiliary: everything heard).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "kernel/eventlog.h"
#include "kernel/state.h"
#include "media/mixer.h"
#include "win_media.h"

namespace {

constexpr DWORD kFull = 0xFFFFFFFF;

// Unset or empty means one device. A positive number is taken up to 16, and zero, a negative
// number or text without leading digits means none: "4" gives 4, "40" gives 16, "none" gives 0.
UINT count_from_env(const char* name) {
  const char* v = std::getenv(name);
  if (!v || !*v) return 1;
  long n = std::strtol(v, nullptr, 10);
  return n > 0 ? static_cast<UINT>(std::min(n, 16L)) : 0;
}

// The volumes as the programs set them, so a get returns the whole DWORD, even the MIDI high word
// that the mixer is not given. The low word is the left channel and the high word the right, each
// 0 to 0xFFFF. The lock guards all three.
struct Volumes {
  std::mutex lock;
  DWORD aux = kFull, midi = kFull, wave = kFull;
};
Volumes& volumes() {
  static Volumes v;
  // A static initializer runs once, so the reset handler is registered on the first use of the
  // volumes and not again on later calls. The handler reaches `v` without a capture because `v` is
  // static.
  static bool hooked = [] {
    plat::on_reset([] {
      std::lock_guard g(v.lock);
      v.aux = v.midi = v.wave = kFull;
    });
    return true;
  }();
  (void)hooked;
  return v;
}

DWORD get(DWORD Volumes::*which) {
  Volumes& v = volumes();
  std::lock_guard g(v.lock);
  return v.*which;
}
void set(DWORD Volumes::*which, DWORD value) {
  Volumes& v = volumes();
  std::lock_guard g(v.lock);
  v.*which = value;
}

// The handle is read as a device number and must lie below the device count: with one device only
// the null handle passes, and with none every handle is refused.
bool midi_device_ok(HMIDIOUT device) { return reinterpret_cast<UINT_PTR>(device) < midiOutGetNumDevs(); }

}  // namespace

UINT auxGetNumDevs() { return count_from_env("SAVERS_AUXDEVS"); }

MMRESULT auxGetDevCaps(UINT_PTR device, AUXCAPS* caps, UINT size) {
  if (device >= auxGetNumDevs()) return MMSYSERR_BADDEVICEID;
  if (!caps || size < sizeof(AUXCAPS)) return MMSYSERR_INVALHANDLE;
  *caps = AUXCAPS{};
  std::strcpy(caps->szPname, "CD Audio");
  caps->dwSupport = AUXCAPS_VOLUME | AUXCAPS_LRVOLUME;
  return MMSYSERR_NOERROR;
}

MMRESULT auxGetVolume(UINT device, LPDWORD volume) {
  if (device >= auxGetNumDevs()) return MMSYSERR_BADDEVICEID;
  if (!volume) return MMSYSERR_INVALHANDLE;
  *volume = get(&Volumes::aux);
  return MMSYSERR_NOERROR;
}

MMRESULT auxSetVolume(UINT device, DWORD volume) {
  if (device >= auxGetNumDevs()) return MMSYSERR_BADDEVICEID;
  set(&Volumes::aux, volume);
  // For 0x8000FFFF the left gain is 0xFFFF (full) and the right 0x8000 (about half).
  plat::media::mixer_master(volume & 0xFFFF, volume >> 16);
  char line[48];
  std::snprintf(line, sizeof line, "aux volume %u 0x%08X", device, static_cast<unsigned>(volume));
  plat::event(line);
  return MMSYSERR_NOERROR;
}

UINT midiOutGetNumDevs() { return count_from_env("SAVERS_MIDIDEVS"); }

MMRESULT midiOutGetDevCaps(UINT_PTR device, MIDIOUTCAPS* caps, UINT size) {
  if (device >= midiOutGetNumDevs()) return MMSYSERR_BADDEVICEID;
  if (!caps || size < sizeof(MIDIOUTCAPS)) return MMSYSERR_INVALHANDLE;
  *caps = MIDIOUTCAPS{};
  std::strcpy(caps->szPname, "MIDI Synthesizer");
  caps->wVoices = 32;
  caps->wNotes = 32;
  caps->wChannelMask = 0xFFFF;
  // Volume without MIDICAPS_LRVOLUME tells callers that left and right cannot be set apart, which
  // matches midiOutSetVolume using the low word for both sides.
  caps->dwSupport = MIDICAPS_VOLUME;
  return MMSYSERR_NOERROR;
}

MMRESULT midiOutGetVolume(HMIDIOUT device, LPDWORD volume) {
  if (!midi_device_ok(device)) return MMSYSERR_INVALHANDLE;
  if (!volume) return MMSYSERR_INVALHANDLE;
  *volume = get(&Volumes::midi);
  return MMSYSERR_NOERROR;
}

MMRESULT midiOutSetVolume(HMIDIOUT device, DWORD volume) {
  if (!midi_device_ok(device)) return MMSYSERR_INVALHANDLE;
  set(&Volumes::midi, volume);
  // The MIDI device has one volume, in the low word.
  plat::media::mixer_gain(plat::media::Gain::midi, volume & 0xFFFF, volume & 0xFFFF);
  char line[48];
  std::snprintf(line, sizeof line, "midi volume 0x%08X", static_cast<unsigned>(volume));
  plat::event(line);
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutGetVolume(HWAVEOUT device, LPDWORD volume) {
  // Only the null handle, which is also device number 0, is accepted: the volume belongs to the
  // wave device as a whole and not to one opened output.
  if (device) return MMSYSERR_INVALHANDLE;
  if (!volume) return MMSYSERR_INVALHANDLE;
  *volume = get(&Volumes::wave);
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutSetVolume(HWAVEOUT device, DWORD volume) {
  if (device) return MMSYSERR_INVALHANDLE;
  set(&Volumes::wave, volume);
  plat::media::mixer_gain(plat::media::Gain::wave, volume & 0xFFFF, volume >> 16);
  char line[48];
  std::snprintf(line, sizeof line, "wave volume 0x%08X", static_cast<unsigned>(volume));
  plat::event(line);
  return MMSYSERR_NOERROR;
}
