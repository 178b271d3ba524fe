// The mixer: voices summed with their gains into 16-bit stereo, as many frames as the
// clock has moved, handed to the sound device and the SAVERS_AUDIO_OUT file.
#include "media/mixer.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "kernel/clock.h"
#include "kernel/eventlog.h"
#include "kernel/state.h"
#include "media/audio_device.h"
#include "media/wave_file.h"
#include "user/host.h"

namespace plat::media {
namespace {

constexpr std::size_t kChunk = 2048;  // frames mixed at a time
// On the real clock the device is kept this far ahead of the clock, so that it never
// runs dry between two turns of the mixer's thread; more than this queued is skipped.
constexpr std::uint64_t kLeadFrames = kMixRate / 10;
constexpr std::size_t kMostQueued = kMixRate / 2;
constexpr auto kTurn = std::chrono::milliseconds(20);

struct Entry {
  std::shared_ptr<Voice> voice;  // dropped when the voice ends
  Gain gain;
  bool paused;
  bool muted = false;
  std::uint64_t frames = 0;
};

struct Side {
  float left = 1.0f, right = 1.0f;
};
Side side_of(unsigned left, unsigned right) {
  return {static_cast<float>(std::min(left, 0xFFFFu)) / 65535.0f,
          static_cast<float>(std::min(right, 0xFFFFu)) / 65535.0f};
}

class Mixer {
 public:
  std::mutex m;
  std::map<VoiceId, Entry> voices;
  VoiceId next = 1;
  Side wave, midi, master;

  // Called with `m` held: starts the mixer on first use, then mixes up to the clock.
  void catch_up() {
    if (!started_) start();
    const std::uint64_t now = plat::clock::peek_ms();
    // A clock started again (a program run in-process after another) goes on from
    // where the mix is.
    if (now < last_ms_) origin_ms_ -= static_cast<std::int64_t>(last_ms_ - now);
    last_ms_ = now;
    const std::int64_t since = static_cast<std::int64_t>(now) - origin_ms_;
    std::uint64_t target = since > 0 ? static_cast<std::uint64_t>(since) * kMixRate / 1000 : 0;
    target += lead();
    while (done_ < target) {
      const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, target - done_));
      mix(n);
      done_ += n;
    }
  }

  std::uint64_t lead() const { return device_ && !plat::clock::is_virtual() ? kLeadFrames : 0; }

  // Ends the output: the file is closed and the next use starts anew.
  void finish() {
    if (!started_) return;
    catch_up();
    file_.close();
    started_ = false;
  }

  void stop_thread() {
    {
      std::lock_guard g(m);
      quit_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
    quit_ = false;
  }

 private:
  void start() {
    started_ = true;
    const bool virt = plat::clock::is_virtual();
    // The virtual clock's mix starts at its zero, so a file holds the whole run.
    origin_ms_ = virt ? 0 : static_cast<std::int64_t>(plat::clock::peek_ms());
    last_ms_ = plat::clock::peek_ms();
    done_ = 0;
    device_ = !plat::user::headless() && output_open();
    if (const char* out = std::getenv("SAVERS_AUDIO_OUT"); out && *out) {
      if (!file_.open(out, 2, kMixRate)) plat::event(std::string("sound output file unwritable: ") + out);
    }
    if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    static std::once_flag at_exit;
    std::call_once(at_exit, [] { std::atexit(at_process_end); });
  }

  static void at_process_end();

  // The mixer's own thread keeps the mix up to the clock between calls.
  void run() {
    std::unique_lock lk(m);
    while (!quit_) {
      wake_.wait_for(lk, kTurn);
      if (!quit_ && started_) catch_up();
    }
  }

  void mix(std::size_t n) {
    acc_.assign(n * 2, 0.0f);
    part_.resize(n * 2);
    for (auto& [id, e] : voices) {
      if (!e.voice || e.paused) continue;
      const std::size_t got = std::min(e.voice->fill(part_.data(), n), n);
      e.frames += got;
      if (!e.muted) {
        const Side& kind = e.gain == Gain::wave ? wave : midi;
        const float l = kind.left * master.left, r = kind.right * master.right;
        for (std::size_t i = 0; i < got; ++i) {
          acc_[2 * i] += part_[2 * i] * l;
          acc_[2 * i + 1] += part_[2 * i + 1] * r;
        }
      }
      if (got < n) e.voice.reset();  // ended
    }
    out_.resize(n * 2);
    for (std::size_t i = 0; i < n * 2; ++i)
      out_[i] = static_cast<std::int16_t>(std::clamp(acc_[i], -32768.0f, 32767.0f));
    if (file_.is_open()) file_.write(out_.data(), n);
    if (device_ && output_queued() < kMostQueued) output_queue(out_.data(), n);
  }

  bool started_ = false;
  bool device_ = false;
  bool quit_ = false;
  std::int64_t origin_ms_ = 0;
  std::uint64_t last_ms_ = 0;
  std::uint64_t done_ = 0;
  WaveFileWriter file_;
  std::thread thread_;
  std::condition_variable wake_;
  std::vector<float> acc_;
  std::vector<std::int16_t> part_, out_;
};

Mixer& mixer() {
  static Mixer* x = new Mixer;  // never destroyed: voices may be removed during exit
  return *x;
}

void Mixer::at_process_end() {
  Mixer& x = mixer();
  x.stop_thread();
  std::lock_guard g(x.m);
  x.finish();
  close_devices();
}

const bool registered = (plat::on_reset([] {
                           Mixer& x = mixer();
                           std::vector<std::shared_ptr<Voice>> gone;  // released unlocked
                           std::lock_guard g(x.m);
                           x.finish();
                           for (auto& [id, e] : x.voices) gone.push_back(std::move(e.voice));
                           x.voices.clear();
                           x.wave = x.midi = x.master = Side{};
                         }),
                         true);

// Runs `f` on the entry of `id` (if any) with the mix up to the clock.
template <class F>
auto with_voice(VoiceId id, F f) {
  Mixer& x = mixer();
  std::lock_guard g(x.m);
  x.catch_up();
  auto it = x.voices.find(id);
  return f(it == x.voices.end() ? nullptr : &it->second);
}

}  // namespace

VoiceId mixer_add(std::shared_ptr<Voice> v, Gain g, bool paused) {
  if (!v) return 0;
  Mixer& x = mixer();
  std::lock_guard lk(x.m);
  x.catch_up();
  VoiceId id = x.next++;
  x.voices.emplace(id, Entry{std::move(v), g, paused});
  return id;
}

void mixer_remove(VoiceId id) {
  Mixer& x = mixer();
  std::shared_ptr<Voice> gone;  // released after the lock
  std::lock_guard lk(x.m);
  x.catch_up();
  if (auto it = x.voices.find(id); it != x.voices.end()) {
    gone = std::move(it->second.voice);
    x.voices.erase(it);
  }
}

void mixer_pause(VoiceId id, bool paused) {
  with_voice(id, [&](Entry* e) {
    if (e) e->paused = paused;
  });
}

void mixer_mute(VoiceId id, bool muted) {
  with_voice(id, [&](Entry* e) {
    if (e) e->muted = muted;
  });
}

bool mixer_active(VoiceId id) {
  return with_voice(id, [](Entry* e) { return e && e->voice; });
}

std::uint64_t mixer_frames(VoiceId id) {
  return with_voice(id, [](Entry* e) { return e ? e->frames : std::uint64_t(0); });
}

void mixer_gain(Gain g, unsigned left, unsigned right) {
  with_voice(0, [&](Entry*) { (g == Gain::wave ? mixer().wave : mixer().midi) = side_of(left, right); });
}

void mixer_master(unsigned left, unsigned right) {
  with_voice(0, [&](Entry*) { mixer().master = side_of(left, right); });
}

void mixer_sync() {
  with_voice(0, [](Entry*) {});
}

std::uint64_t mixer_lead() {
  return with_voice(0, [](Entry*) { return mixer().lead(); });
}

}  // namespace plat::media
