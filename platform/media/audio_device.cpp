#include "media/audio_device.h"

#include <SDL.h>
#include <dlfcn.h>

#include <cstdlib>
#include <mutex>
#include <string>

#include "kernel/eventlog.h"
#include "media/mixer.h"

namespace plat::media {
namespace {

// ALSA reports every step of a failed open on stderr through its error handler (eight
// lines on a machine without a sound card). SDL loads the library at run time, so we
// reach the same instance the same way and give it a handler that says nothing; the
// failure itself comes back through SDL and becomes our one event.
void ignore_alsa(const char*, int, const char*, int, const char*, ...) {}

// Quietens ALSA and tells whether it has a sound card.
bool alsa_has_card() {
  void* lib = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
  if (!lib) return false;  // no ALSA: nothing to quieten, no card
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(Handler);
  if (auto set = reinterpret_cast<SetHandler>(::dlsym(lib, "snd_lib_error_set_handler"))) set(ignore_alsa);
  // The library stays loaded: SDL holds it too, and the handler must outlive its use.
  using CardNext = int (*)(int*);
  int card = -1;
  auto next = reinterpret_cast<CardNext>(::dlsym(lib, "snd_card_next"));
  return !next || (next(&card) == 0 && card >= 0);
}

bool sdl_audio_up = false;  // SDL audio was started (and not yet shut down)

bool init_sdl_audio(const char* what) {
  static std::once_flag once;
  static bool ok = false;
  static std::string why;
  std::call_once(once, [] {
    // Without a card SDL's ALSA driver finds no device, yet leaves a device watcher
    // running at the lowest priority for the whole run: only the sound servers are
    // tried then (unless the user chose a driver).
    const bool servers_only = !alsa_has_card() && !std::getenv("SDL_AUDIODRIVER");
    if (servers_only) SDL_SetHint(SDL_HINT_AUDIODRIVER, "pipewire,pulseaudio");
    ok = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (!ok) why = servers_only ? std::string("no sound card or sound server") : SDL_GetError();
    sdl_audio_up = ok;
  });
  if (!ok) plat::event(std::string(what) + why);
  return ok;
}

SDL_AudioDeviceID open_device(bool capture) {
  const char* what = capture ? "sound capture unavailable: " : "sound device unavailable: ";
  if (!init_sdl_audio(what)) return 0;
  SDL_AudioSpec want{}, have{};
  want.freq = kMixRate;
  want.format = AUDIO_S16SYS;
  want.channels = capture ? 1 : 2;
  want.samples = 1024;
  SDL_AudioDeviceID dev = SDL_OpenAudioDevice(nullptr, capture ? 1 : 0, &want, &have, 0);
  if (!dev) plat::event(std::string(what) + SDL_GetError());
  return dev;
}

struct Devices {
  std::once_flag out_once;
  std::mutex out_lock;  // the output's opening and closing against its use
  bool closed = false;  // shut down at the process's end: no device from now on
  SDL_AudioDeviceID out = 0;
  std::mutex capture_lock;
  bool capture_tried = false;
  SDL_AudioDeviceID capture = 0;
};
Devices& devices() {
  static Devices* d = new Devices;  // never destroyed: SDL may still call during exit
  return *d;
}

}  // namespace

bool output_open() {
  Devices& d = devices();
  std::lock_guard g(d.out_lock);
  if (d.closed) return false;
  std::call_once(d.out_once, [&] {
    d.out = open_device(false);
    if (d.out) SDL_PauseAudioDevice(d.out, 0);
  });
  return d.out != 0;
}

void output_queue(const std::int16_t* samples, std::size_t frames) {
  Devices& d = devices();
  std::lock_guard g(d.out_lock);
  if (d.out) SDL_QueueAudio(d.out, samples, static_cast<Uint32>(frames * 4));
}

std::size_t output_queued() {
  Devices& d = devices();
  std::lock_guard g(d.out_lock);
  return d.out ? SDL_GetQueuedAudioSize(d.out) / 4 : 0;
}

bool capture_start() {
  Devices& d = devices();
  std::lock_guard g(d.capture_lock);
  if (d.closed) return false;
  if (!d.capture_tried) {
    d.capture_tried = true;
    d.capture = open_device(true);
  }
  if (!d.capture) return false;
  SDL_ClearQueuedAudio(d.capture);
  SDL_PauseAudioDevice(d.capture, 0);
  return true;
}

std::size_t capture_read(std::int16_t* out, std::size_t frames) {
  Devices& d = devices();
  std::lock_guard g(d.capture_lock);
  if (!d.capture) return 0;
  return SDL_DequeueAudio(d.capture, out, static_cast<Uint32>(frames * 2)) / 2;
}

void close_devices() {
  Devices& d = devices();
  std::scoped_lock g(d.out_lock, d.capture_lock);
  if (d.closed) return;
  d.closed = true;
  d.out = d.capture = 0;
  // Closes the devices and joins SDL's audio threads. Its device watcher sleeps at the
  // lowest priority; left running, it could be the process's last thread and do the
  // whole teardown at that priority: seconds on a busy machine.
  if (sdl_audio_up) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  sdl_audio_up = false;
}

void capture_stop() {
  Devices& d = devices();
  std::lock_guard g(d.capture_lock);
  if (d.capture) SDL_PauseAudioDevice(d.capture, 1);
}

}  // namespace plat::media
