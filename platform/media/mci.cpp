// The MCI stand-in: command strings parsed into a small table of open devices, a
// simulated CD drive, silent sequencer, wave and video devices whose plays end on the
// clock, and the auxiliary and MIDI output volume calls. Every command is logged.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "kernel/eventlog.h"
#include "kernel/state.h"
#include "media/film.h"
#include "win_file.h"
#include "win_media.h"
#include "win_time.h"
#include "win_user.h"

namespace {

constexpr UINT_PTR kTimerBase = 0x4D430000;  // notify timers: base + device id
constexpr DWORD kDefaultTrackMs = 180000;
constexpr DWORD kDefaultPlayMs = 30000;

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

struct Disc {
  bool drive = false;
  int tracks = 0;
  DWORD track_ms = kDefaultTrackMs;
};

Disc read_disc() {
  Disc d;
  const char* v = std::getenv("SAVERS_CDAUDIO");
  if (!v || !*v || lower(v) == "none") return d;
  d.drive = true;
  char* end = nullptr;
  long n = std::strtol(v, &end, 10);
  d.tracks = n > 0 && n < 100 ? static_cast<int>(n) : 0;
  if (end && *end == ':') {
    long ms = std::strtol(end + 1, nullptr, 10);
    if (ms > 0) d.track_ms = static_cast<DWORD>(ms);
  }
  return d;
}

DWORD play_ms() {
  const char* v = std::getenv("SAVERS_MCI_PLAY_MS");
  long ms = v ? std::strtol(v, nullptr, 10) : 0;
  return ms > 0 ? static_cast<DWORD>(ms) : kDefaultPlayMs;
}

UINT count_from_env(const char* name) {
  const char* v = std::getenv(name);
  if (!v || !*v) return 1;
  long n = std::strtol(v, nullptr, 10);
  return n > 0 ? static_cast<UINT>(std::min(n, 16L)) : 0;
}

struct Device {
  MCIDEVICEID id = 0;
  std::string type;   // cdaudio, sequencer, waveaudio, avivideo
  std::string alias;  // lower case
  std::string element;
  std::string mode = "stopped";
  HWND notify = nullptr;
  UINT_PTR timer = 0;
  DWORD ends_at = 0;    // tick at which the play ends
  DWORD remaining = 0;  // of a paused play
};

struct Mci {
  std::mutex lock;
  std::vector<Device> devices;
  MCIDEVICEID next_id = 1;
  DWORD aux_volume = 0xC000C000;
  DWORD midi_volume = 0xC000C000;
};

Mci& mci() {
  static Mci m;
  static bool hooked = [] {
    plat::on_reset([] {
      std::lock_guard g(m.lock);
      m.devices.clear();
      m.next_id = 1;
      m.aux_volume = m.midi_volume = 0xC000C000;
    });
    return true;
  }();
  (void)hooked;
  return m;
}

// Words of a command; double quotes group words with spaces.
std::vector<std::string> split(const std::string& s) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    if (i >= s.size()) break;
    std::string w;
    if (s[i] == '"') {
      std::size_t e = s.find('"', i + 1);
      if (e == std::string::npos) e = s.size();
      w = s.substr(i + 1, e - i - 1);
      i = e + 1;
    } else {
      while (i < s.size() && !std::isspace(static_cast<unsigned char>(s[i]))) w += s[i++];
    }
    out.push_back(w);
  }
  return out;
}

bool has_word(const std::vector<std::string>& w, const char* word, std::size_t from = 2) {
  for (std::size_t i = from; i < w.size(); ++i)
    if (lower(w[i]) == word) return true;
  return false;
}

// The word after `key`, or "".
std::string after(const std::vector<std::string>& w, const char* key) {
  for (std::size_t i = 2; i + 1 < w.size(); ++i)
    if (lower(w[i]) == key) return w[i + 1];
  return {};
}

Device* find_device(Mci& m, const std::string& name) {
  const std::string n = lower(name);
  for (Device& d : m.devices)
    if (d.alias == n) return &d;
  return nullptr;
}

void cancel_notify(Device& d) {
  if (d.timer && d.notify) KillTimer(d.notify, d.timer);
  d.timer = 0;
}

void CALLBACK play_ended(HWND hwnd, UINT, UINT_PTR id, DWORD) {
  KillTimer(hwnd, id);
  Mci& m = mci();
  MCIDEVICEID dev = 0;
  {
    std::lock_guard g(m.lock);
    for (Device& d : m.devices) {
      if (d.timer == id && d.notify == hwnd) {
        d.timer = 0;
        d.mode = "stopped";
        dev = d.id;
      }
    }
  }
  if (dev) {
    plat::event("mci notify " + std::to_string(dev) + " successful");
    PostMessage(hwnd, MM_MCINOTIFY, MCI_NOTIFY_SUCCESSFUL, static_cast<LPARAM>(dev));
  }
}

std::string type_of_file(const std::string& path) {
  const std::string p = lower(path);
  auto ends = [&](const char* e) {
    return p.size() >= std::strlen(e) && p.compare(p.size() - std::strlen(e), std::string::npos, e) == 0;
  };
  if (ends(".mid") || ends(".rmi")) return "sequencer";
  if (ends(".wav")) return "waveaudio";
  if (ends(".avi")) return "avivideo";
  return {};
}

// A track position "t" or "t:mm:ss:ff": the track.
int track_of(const std::string& s) { return std::atoi(s.c_str()); }

MCIERROR do_open(Mci& m, const std::vector<std::string>& w) {
  if (w.size() < 2) return MCIERR_MISSING_PARAMETER;
  std::string what = w[1];
  std::string type = lower(after(w, "type"));
  std::string element;
  const std::string name = lower(what);
  if (name == "cdaudio" || name == "sequencer" || name == "waveaudio" || name == "avivideo") {
    if (type.empty()) type = name;
  } else {
    element = what;
    if (type.empty()) type = type_of_file(what);
  }
  if (type.empty()) return MCIERR_INVALID_DEVICE_NAME;
  if (type == "cdaudio" && !read_disc().drive) return MCIERR_INVALID_DEVICE_NAME;
  if (type != "cdaudio" && type != "sequencer" && type != "waveaudio" && type != "avivideo")
    return MCIERR_INVALID_DEVICE_NAME;
  if (!element.empty() && GetFileAttributes(element.c_str()) == INVALID_FILE_ATTRIBUTES)
    return MCIERR_FILE_NOT_FOUND;
  std::string alias = lower(after(w, "alias"));
  if (alias.empty()) alias = element.empty() ? type : lower(element);
  if (find_device(m, alias)) return MCIERR_DEVICE_OPEN;
  Device d;
  d.id = m.next_id++;
  d.type = type;
  d.alias = alias;
  d.element = element;
  m.devices.push_back(d);
  return 0;
}

MCIERROR do_play(Device& d, const std::vector<std::string>& w, HWND notify) {
  DWORD ms = play_ms();
  if (d.type == "cdaudio") {
    const Disc disc = read_disc();
    if (disc.tracks == 0) return MCIERR_DEVICE_NOT_READY;
    std::string from = after(w, "from"), to = after(w, "to");
    int first = from.empty() ? 1 : track_of(from);
    int last = to.empty() ? disc.tracks + 1 : track_of(to);
    if (first < 1 || first > disc.tracks || last <= first || last > disc.tracks + 1)
      return MCIERR_OUTOFRANGE;
    ms = static_cast<DWORD>(last - first) * disc.track_ms;
  }
  cancel_notify(d);
  d.mode = "playing";
  d.ends_at = GetTickCount() + ms;
  d.notify = has_word(w, "notify") ? notify : nullptr;
  if (d.notify) d.timer = SetTimer(notify, kTimerBase + d.id, ms, play_ended);
  return 0;
}

MCIERROR do_status(Device& d, const std::vector<std::string>& w, std::string* answer) {
  const std::string item = w.size() > 2 ? lower(w[2]) : "";
  if (item == "mode") {
    *answer = d.mode;
    return 0;
  }
  if (item == "number" && d.type == "cdaudio") {
    const Disc disc = read_disc();
    if (disc.tracks == 0) return MCIERR_DEVICE_NOT_READY;
    *answer = std::to_string(disc.tracks);
    return 0;
  }
  if (item == "media" ) {
    *answer = d.type != "cdaudio" || read_disc().tracks > 0 ? "true" : "false";
    return 0;
  }
  return MCIERR_UNRECOGNIZED_KEYWORD;
}

MCIERROR run(const std::string& command, std::string* answer, HWND notify) {
  const auto w = split(command);
  if (w.empty()) return MCIERR_UNRECOGNIZED_COMMAND;
  // Films have a device of their own.
  if (auto film = plat::media::film_command(w, answer, notify)) return *film;
  const std::string verb = lower(w[0]);
  Mci& m = mci();
  std::lock_guard g(m.lock);
  if (verb == "open") return do_open(m, w);
  if (w.size() < 2) return MCIERR_MISSING_PARAMETER;
  if (verb == "close" && lower(w[1]) == "all") {
    for (Device& d : m.devices) cancel_notify(d);
    m.devices.clear();
    return 0;
  }
  Device* d = find_device(m, w[1]);
  if (!d) return MCIERR_INVALID_DEVICE_NAME;
  if (verb == "close") {
    cancel_notify(*d);
    m.devices.erase(m.devices.begin() + (d - m.devices.data()));
    return 0;
  }
  if (verb == "play") return do_play(*d, w, notify);
  if (verb == "stop") {
    cancel_notify(*d);
    d->mode = "stopped";
    return 0;
  }
  if (verb == "pause") {
    if (d->mode == "playing") {
      d->mode = "paused";
      const DWORD now = GetTickCount();
      d->remaining = static_cast<std::int32_t>(d->ends_at - now) > 0 ? d->ends_at - now : 0;
      if (d->timer && d->notify) KillTimer(d->notify, d->timer);
      d->timer = 0;
    }
    return 0;
  }
  if (verb == "resume") {
    if (d->mode == "paused") {
      d->mode = "playing";
      d->ends_at = GetTickCount() + d->remaining;
      if (d->notify) d->timer = SetTimer(d->notify, kTimerBase + d->id, d->remaining, play_ended);
    }
    return 0;
  }
  if (verb == "status") return do_status(*d, w, answer);
  if (verb == "set") {
    if (d->type == "cdaudio" && has_word(w, "door") && has_word(w, "open")) {
      cancel_notify(*d);
      d->mode = "open";
    }
    return 0;
  }
  if (verb == "realize" || verb == "window" || verb == "put" || verb == "seek") return 0;
  return MCIERR_UNRECOGNIZED_COMMAND;
}

}  // namespace

MCIERROR mciSendString(LPCSTR command, LPSTR result, UINT result_size, HWND notify) {
  if (!command) return MCIERR_UNRECOGNIZED_COMMAND;
  std::string answer;
  const MCIERROR err = run(command, &answer, notify);
  plat::event(std::string("mci ") + command + " -> " + std::to_string(err));
  if (result && result_size > 0) {
    const std::size_t n = std::min<std::size_t>(answer.size(), result_size - 1);
    std::memcpy(result, answer.data(), n);
    result[n] = '\0';
  }
  return err;
}

MCIDEVICEID mciGetDeviceID(LPCSTR device) {
  if (!device) return 0;
  if (MCIDEVICEID film = plat::media::film_device_id(device)) return film;
  Mci& m = mci();
  std::lock_guard g(m.lock);
  Device* d = find_device(m, device);
  return d ? d->id : 0;
}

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
  Mci& m = mci();
  std::lock_guard g(m.lock);
  *volume = m.aux_volume;
  return MMSYSERR_NOERROR;
}

MMRESULT auxSetVolume(UINT device, DWORD volume) {
  if (device >= auxGetNumDevs()) return MMSYSERR_BADDEVICEID;
  Mci& m = mci();
  {
    std::lock_guard g(m.lock);
    m.aux_volume = volume;
  }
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
  caps->dwSupport = MIDICAPS_VOLUME;
  return MMSYSERR_NOERROR;
}

static bool midi_device_ok(HMIDIOUT device) {
  return reinterpret_cast<UINT_PTR>(device) < midiOutGetNumDevs();
}

MMRESULT midiOutGetVolume(HMIDIOUT device, LPDWORD volume) {
  if (!midi_device_ok(device)) return MMSYSERR_INVALHANDLE;
  if (!volume) return MMSYSERR_INVALHANDLE;
  Mci& m = mci();
  std::lock_guard g(m.lock);
  *volume = m.midi_volume;
  return MMSYSERR_NOERROR;
}

MMRESULT midiOutSetVolume(HMIDIOUT device, DWORD volume) {
  if (!midi_device_ok(device)) return MMSYSERR_INVALHANDLE;
  Mci& m = mci();
  {
    std::lock_guard g(m.lock);
    m.midi_volume = volume;
  }
  char line[48];
  std::snprintf(line, sizeof line, "midi volume 0x%08X", static_cast<unsigned>(volume));
  plat::event(line);
  return MMSYSERR_NOERROR;
}
