// PlaySound: one sound at a time, a voice of the mixer, playing on the layer's clock
// for its length.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "kernel/clock.h"
#include "kernel/eventlog.h"
#include "kernel/file_io.h"
#include "kernel/paths.h"
#include "kernel/state.h"
#include "media/decode.h"
#include "media/pcm_voice.h"
#include "media/wave.h"
#include "win_crt.h"
#include "win_error.h"
#include "win_media.h"
#include "win_resource.h"

namespace plat::media {
namespace {

struct Player {
  std::mutex m;
  std::uint64_t ends_at = 0;  // clock time at which the current sound has played out
  VoiceId voice = 0;          // the sound in the mixer
  void stop() {
    mixer_remove(voice);
    voice = 0;
    ends_at = 0;
  }
};
Player& player() {
  static Player* p = new Player;  // never destroyed: sounds may be stopped during exit
  return *p;
}
const bool registered = (plat::on_reset([] {
                           Player& p = player();
                           std::lock_guard g(p.m);
                           p.voice = 0;  // the mixer forgets its voices itself
                           p.ends_at = 0;
                         }),
                         true);

std::string describe(LPCSTR sound, HMODULE, DWORD flags) {
  if ((flags & SND_RESOURCE) == SND_RESOURCE)
    return IS_INTRESOURCE(sound) ? "resource #" + std::to_string(reinterpret_cast<std::uintptr_t>(sound))
                                 : std::string("resource ") + sound;
  if (flags & SND_MEMORY) return "memory";
  return sound;
}

// The sound's bytes: a view into memory or the resource, or the file's content kept
// in `owned`. False when there is nothing to read.
bool load(LPCSTR sound, HMODULE module, DWORD flags, std::string& owned, const void*& data,
          std::size_t& size) {
  if ((flags & SND_RESOURCE) == SND_RESOURCE) {
    HRSRC r = FindResource(module, sound, "WAVE");
    HGLOBAL g = r ? LoadResource(module, r) : nullptr;
    data = g ? LockResource(g) : nullptr;
    size = r ? SizeofResource(module, r) : 0;
    return data != nullptr;
  }
  if (flags & SND_MEMORY) {
    data = sound;
    size = riff_length(sound);
    return size != 0;
  }
  if (flags & SND_ALIAS) return false;
  if (!*sound) return false;
  auto host = plat::paths::to_host(sound);
  if (!host) return false;
  auto bytes = plat::files::read_whole(*host);
  if (!bytes) return false;
  owned = std::move(*bytes);
  data = owned.data();
  size = owned.size();
  return true;
}

}  // namespace
}  // namespace plat::media

BOOL PlaySound(LPCSTR sound, HMODULE module, DWORD flags) {
  using namespace plat::media;
  Player& p = player();
  std::unique_lock lk(p.m);
  const bool named = !(flags & SND_MEMORY) && !IS_INTRESOURCE(sound);
  if (!sound || (flags & SND_PURGE) || (named && !*sound)) {
    p.stop();
    plat::event("sound stop");
    return TRUE;
  }
  std::string what = describe(sound, module, flags);
  if ((flags & SND_NOSTOP) && plat::clock::peek_ms() < p.ends_at) {
    plat::event("sound busy " + what);
    return FALSE;
  }
  std::string owned;
  const void* data = nullptr;
  std::size_t size = 0;
  std::optional<WaveView> wave;
  std::string why;
  if (load(sound, module, flags, owned, data, size)) wave = parse_wave(data, size, &why);
  std::optional<Pcm> pcm;
  if (wave) pcm = decode_wave(*wave, &why);
  if (!pcm) {
    // Why a WAVE file's sound cannot be played; of anything else, only that it failed.
    const bool said = !why.empty() && why != kNotWaveFile;
    plat::event("sound failed " + what + (said ? ": " + why : std::string()));
    if (!(flags & SND_NODEFAULT)) MessageBeep(0);
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  const std::uint32_t ms = pcm->ms;
  const bool loop = flags & SND_LOOP;
  auto shared = std::make_shared<const Pcm>(std::move(*pcm));
  mixer_remove(p.voice);
  p.voice = mixer_add(std::make_shared<PcmVoice>(shared, 0, shared->frames(), loop), Gain::wave);
  // A looping sound plays until it is stopped or replaced.
  p.ends_at = loop ? UINT64_MAX : plat::clock::peek_ms() + ms;
  bool async = (flags & SND_ASYNC) || loop;
  plat::event("sound play " + what + " " + std::to_string(ms) + " ms" + (async ? " async" : "") +
              (loop ? " loop" : ""));
  lk.unlock();
  if (!async) plat::clock::sleep_ms(ms);
  return TRUE;
}
