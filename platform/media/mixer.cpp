// The mixer's bookkeeping. Voices are kept until removed; nothing pulls their
// samples yet, so a voice never ends by itself and its position stays 0.
#include "media/mixer.h"

#include <map>
#include <mutex>

namespace plat::media {
namespace {

struct Entry {
  std::shared_ptr<Voice> voice;
  Gain gain;
  bool paused;
};

struct Table {
  std::mutex m;
  std::map<VoiceId, Entry> voices;
  VoiceId next = 1;
};
Table& table() {
  static Table* t = new Table;  // never destroyed: voices may be removed during exit
  return *t;
}

}  // namespace

VoiceId mixer_add(std::shared_ptr<Voice> v, Gain g, bool paused) {
  if (!v) return 0;
  Table& t = table();
  std::lock_guard lk(t.m);
  VoiceId id = t.next++;
  t.voices.emplace(id, Entry{std::move(v), g, paused});
  return id;
}

void mixer_remove(VoiceId id) {
  Table& t = table();
  std::shared_ptr<Voice> gone;  // released outside the lock
  std::lock_guard lk(t.m);
  if (auto it = t.voices.find(id); it != t.voices.end()) {
    gone = std::move(it->second.voice);
    t.voices.erase(it);
  }
}

void mixer_pause(VoiceId id, bool paused) {
  Table& t = table();
  std::lock_guard lk(t.m);
  if (auto it = t.voices.find(id); it != t.voices.end()) it->second.paused = paused;
}

bool mixer_active(VoiceId id) {
  Table& t = table();
  std::lock_guard lk(t.m);
  return t.voices.count(id) != 0;
}

std::uint64_t mixer_frames(VoiceId) { return 0; }

}  // namespace plat::media
