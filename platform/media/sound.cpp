// PlaySound: one sound at a time, heard through SDL audio on the real display and
// silent headless; either way the sound "plays" on the layer's clock for its length.
#include <SDL.h>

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
#include "media/wave.h"
#include "user/host.h"
#include "win_crt.h"
#include "win_error.h"
#include "win_media.h"
#include "win_resource.h"

namespace plat::media {
namespace {

// The audio device, opened on the first sound heard: 44.1 kHz 16-bit stereo, every
// sound converted to it. Its callback feeds the current sound, from its start again
// when it loops.
class SdlOutput {
 public:
  void play(const WaveView& w, bool loop) {
    if (!open()) return;
    SDL_AudioCVT cvt;
    SDL_AudioFormat from = w.bits == 8 ? AUDIO_U8 : AUDIO_S16LSB;
    if (SDL_BuildAudioCVT(&cvt, from, static_cast<Uint8>(w.channels), w.rate, have_.format,
                          have_.channels, have_.freq) < 0)
      return;
    cvt.len = static_cast<int>(w.size);
    std::vector<Uint8> buf(w.size * static_cast<std::size_t>(std::max(cvt.len_mult, 1)));
    std::memcpy(buf.data(), w.data, w.size);
    cvt.buf = buf.data();
    if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) return;
    buf.resize(static_cast<std::size_t>(cvt.needed ? cvt.len_cvt : cvt.len));
    SDL_LockAudioDevice(dev_);
    sound_.swap(buf);
    pos_ = 0;
    loop_ = loop;
    SDL_UnlockAudioDevice(dev_);
    SDL_PauseAudioDevice(dev_, 0);
  }
  void stop() {
    if (!dev_) return;
    SDL_LockAudioDevice(dev_);
    sound_.clear();
    pos_ = 0;
    SDL_UnlockAudioDevice(dev_);
  }

 private:
  static void feed(void* self, Uint8* out, int len) {
    auto* o = static_cast<SdlOutput*>(self);
    std::size_t at = 0, want = static_cast<std::size_t>(len);
    while (at < want && o->pos_ < o->sound_.size()) {
      std::size_t n = std::min(want - at, o->sound_.size() - o->pos_);
      std::memcpy(out + at, o->sound_.data() + o->pos_, n);
      at += n;
      o->pos_ += n;
      if (o->pos_ == o->sound_.size() && o->loop_) o->pos_ = 0;
    }
    std::memset(out + at, o->have_.silence, want - at);
  }

  bool open() {
    if (tried_) return dev_ != 0;
    tried_ = true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      plat::event(std::string("sound device unavailable: ") + SDL_GetError());
      return false;
    }
    SDL_AudioSpec want{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = feed;
    want.userdata = this;
    dev_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have_, 0);
    if (!dev_) plat::event(std::string("sound device unavailable: ") + SDL_GetError());
    return dev_ != 0;
  }
  bool tried_ = false;
  SDL_AudioDeviceID dev_ = 0;
  SDL_AudioSpec have_{};
  std::vector<Uint8> sound_;  // in the device's format; guarded by the device lock
  std::size_t pos_ = 0;
  bool loop_ = false;
};

struct Player {
  std::mutex m;
  std::uint64_t ends_at = 0;  // clock time at which the current sound has played out
  SdlOutput* out = nullptr;   // the real display's output, made on first use
};
Player& player() {
  static Player* p = new Player;  // never destroyed: sounds may be stopped during exit
  return *p;
}
const bool registered = (plat::on_reset([] {
                           Player& p = player();
                           std::lock_guard g(p.m);
                           if (p.out) p.out->stop();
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
  bool heard = !plat::user::headless();
  std::unique_lock lk(p.m);
  const bool named = !(flags & SND_MEMORY) && !IS_INTRESOURCE(sound);
  if (!sound || (flags & SND_PURGE) || (named && !*sound)) {
    if (p.out) p.out->stop();
    p.ends_at = 0;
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
  if (load(sound, module, flags, owned, data, size)) wave = parse_wave(data, size);
  if (!wave) {
    plat::event("sound failed " + what);
    if (!(flags & SND_NODEFAULT)) MessageBeep(0);
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  std::uint32_t ms = wave->duration_ms();
  const bool loop = flags & SND_LOOP;
  if (heard) {
    if (!p.out) p.out = new SdlOutput;
    p.out->play(*wave, loop);
  }
  // A looping sound plays until it is stopped or replaced.
  p.ends_at = loop ? UINT64_MAX : plat::clock::peek_ms() + ms;
  bool async = (flags & SND_ASYNC) || loop;
  plat::event("sound play " + what + " " + std::to_string(ms) + " ms" + (async ? " async" : "") +
              (loop ? " loop" : ""));
  lk.unlock();
  if (!async) plat::clock::sleep_ms(ms);
  return TRUE;
}
