// The MCI command strings: parsed into a table of open devices, each device playing
// the media of its kind (mci_device.h), with time formats, notify and wait handled
// here for every kind. Every command is logged.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "kernel/clock.h"
#include "kernel/eventlog.h"
#include "kernel/file_io.h"
#include "kernel/paths.h"
#include "kernel/state.h"
#include "media/mci_device.h"
#include "media/mixer.h"
#include "media/film.h"
#include "win_file.h"
#include "win_media.h"
#include "win_user.h"

namespace plat::media {
namespace {

// Turns an MCI command string into an error code and an answer text. mciSendString calls run,
// which splits the string, offers the words to the film device first, and otherwise works on the
// device table under its lock: open picks a registered kind and stores its media, and later
// commands find that entry by alias. Positions are held in milliseconds; a device's time format
// matters only when text is parsed or printed. The end of a play is reported by a window timer
// that checks the media again, while a wait sleeps after the lock is released.
constexpr UINT_PTR kTimerBase = 0x4D430000;  // notify timers: base + device id

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Built on first use, so a kind can register during static initialisation, and never destroyed.
// Callers hold kinds_lock(), also for as long as they use a pointer into the vector, since a
// registration may move its contents.
std::vector<MciKind>& kinds() {
  static std::vector<MciKind>* k = new std::vector<MciKind>;
  return *k;
}
std::mutex& kinds_lock() {
  static std::mutex m;
  return m;
}

const MciKind* kind_by_type(const std::string& type) {
  const MciKind* found = nullptr;
  for (const MciKind& k : kinds())
    if (k.type == type && (!found || found->stand_in)) found = &k;
  return found;
}

// Extensions must be registered in lower case, because only the path is lowered here. The result
// is a type name, so kind_by_type can still prefer another kind of that type over the one that
// matched.
std::string type_of_file(const std::string& path) {
  const std::string p = lower(path);
  for (const MciKind& k : kinds())
    for (const std::string& e : k.extensions)
      if (p.size() >= e.size() && p.compare(p.size() - e.size(), std::string::npos, e) == 0) return k.type;
  return {};
}

enum class TimeFormat { ms, tmsf };

struct Device {
  MCIDEVICEID id = 0;
  std::string type;
  std::string alias;  // lower case
  std::unique_ptr<MciMedia> media;
  TimeFormat format = TimeFormat::ms;
  // Kept apart from the media's playing(): a paused play is one where both are true.
  bool paused = false;
  HWND notify = nullptr;
  // Zero when no timer is armed; play_timer ignores a tick whose id is not stored here.
  UINT_PTR timer = 0;
  std::uint32_t play_to = 0;  // where the current play ends
};

// The lock covers the table and the devices in it. Entries are held by pointer, so a Device stays
// in place when the vector grows.
struct Mci {
  std::mutex lock;
  std::vector<std::unique_ptr<Device>> devices;
  MCIDEVICEID next_id = 1;
};

Mci& mci() {
  static Mci* m = new Mci;  // never destroyed: devices may close during exit
  static bool hooked = [] {
    plat::on_reset([] {
      std::vector<std::unique_ptr<Device>> gone;
      {
        // The devices are only moved out under the lock; they are destroyed when gone leaves the
        // outer scope, after it is released.
        std::lock_guard g(m->lock);
        gone.swap(m->devices);
        m->next_id = 1;
      }
    });
    return true;
  }();
  (void)hooked;
  return *m;
}

// Words of a command; double quotes group words with spaces.
std::vector<std::string> split(const std::string& s) {
  std::vector<std::string> out;
  std::size_t i = 0;
  // A quote groups words only at the start of a word: "C:\MY FILMS\A.AVI" becomes one word without
  // its quotes, while a quote further in is kept as a character. Without a closing quote the rest
  // of the string is one word.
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

// The search starts at the third word by default, so a device whose alias is "notify" or "wait" is
// not taken for the flag.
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

// The caller holds m.lock, and the pointer is good only until it is released, as another thread
// may then close the device.
Device* find_device(Mci& m, const std::string& name) {
  const std::string n = lower(name);
  for (auto& d : m.devices)
    if (d->alias == n) return d.get();
  return nullptr;
}

// A position in the device's time format; false when it is not one.
bool parse_position(Device& d, const std::string& s, std::uint32_t* ms) {
  // Asking for a leading digit also keeps out "-5", which strtoul would accept and wrap to a huge
  // number.
  if (s.empty() || !std::isdigit(static_cast<unsigned char>(s[0]))) return false;
  if (d.format == TimeFormat::ms) {
    char* end = nullptr;
    const unsigned long v = std::strtoul(s.c_str(), &end, 10);
    // Trailing characters are refused, so "1500x" is no position, and so is a value that does not
    // fit 32 bits.
    if (*end || v > 0xFFFFFFFFul) return false;
    *ms = static_cast<std::uint32_t>(v);
    return true;
  }
  // tmsf: track[:mm[:ss[:ff]]], frames of 1/75 s.
  unsigned v[4] = {0, 0, 0, 0};
  int n = 0;
  // Fields left out stay 0: "2:01:30" gives 2, 1, 30, 0, which is 90000 ms after the start of
  // track 2. Stepping over the colon also carries i past the end after the last field, which ends
  // the loop.
  for (std::size_t i = 0; i < s.size() && n < 4; ++n) {
    char* end = nullptr;
    v[n] = static_cast<unsigned>(std::strtoul(s.c_str() + i, &end, 10));
    i = static_cast<std::size_t>(end - s.c_str());
    if (i < s.size() && s[i] != ':') return false;
    ++i;
  }
  if (v[0] < 1 || v[0] > 99) return false;
  *ms = d.media->track_start_ms(static_cast<int>(v[0])) + (v[1] * 60 + v[2]) * 1000 + v[3] * 1000 / 75;
  // One track past the last is allowed, since its start is the end of the last track. Beyond that
  // the largest value is handed back, and the callers' comparison with the length turns it into
  // MCIERR_OUTOFRANGE.
  if (static_cast<int>(v[0]) > d.media->tracks() + 1) *ms = 0xFFFFFFFFu;  // out of range
  return true;
}

std::string format_position(Device& d, std::uint32_t ms) {
  if (d.format == TimeFormat::ms) return std::to_string(ms);
  int t = 1;
  while (t < d.media->tracks() && d.media->track_start_ms(t + 1) <= ms) ++t;
  // With track 2 starting at 60000, position 95500 leaves 35500 and prints "02:00:35:37", as 500 *
  // 75 / 1000 is 37. Parsing that text gives 95493: both ways round down.
  const std::uint32_t in = ms - d.media->track_start_ms(t);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d:%02u:%02u:%02u", t, in / 60000, in / 1000 % 60, in % 1000 * 75 / 1000);
  return buf;
}

// Uses the window the timer was armed with, so it must run before notify is replaced. Clearing
// timer makes a tick that still arrives match no device.
void cancel_notify(Device& d) {
  if (d.timer && d.notify) KillTimer(d.notify, d.timer);
  d.timer = 0;
}

// Milliseconds until the play may have ended: its remaining length, and one more so
// the mix has gone past the last frame.
UINT remaining_ms(Device& d, std::uint32_t to) {
  const std::uint32_t at = d.media->position_ms();
  // The comparison keeps the unsigned subtraction from wrapping once the position has passed the
  // end. The result is at least 1, so waiting on it never becomes a busy loop.
  return (to > at ? to - at : 0) + 1;
}

void CALLBACK play_timer(HWND hwnd, UINT, UINT_PTR id, DWORD);

// Does nothing when the play did not ask for a notify. The delay is taken from the current
// position, so arming again after a pause leaves out the paused time.
void arm(Device& d) {
  if (d.notify) d.timer = SetTimer(d.notify, kTimerBase + d.id, remaining_ms(d, d.play_to), play_timer);
}

// The notify timer: posts MM_MCINOTIFY once the play has really ended, else waits
// for what is left of it.
void CALLBACK play_timer(HWND hwnd, UINT, UINT_PTR id, DWORD) {
  // Window timers repeat, so this one is stopped first and armed again below if the play is still
  // going.
  KillTimer(hwnd, id);
  Mci& m = mci();
  MCIDEVICEID dev = 0;
  {
    std::lock_guard g(m.lock);
    for (auto& d : m.devices) {
      if (d->timer != id || d->notify != hwnd) continue;
      d->timer = 0;
      if (d->media->playing() && !d->paused) {
        arm(*d);
      } else if (!d->paused) {
        // Only the id leaves the locked block; the event and the message are sent without holding
        // the lock.
        dev = d->id;
      }
    }
  }
  if (dev) {
    plat::event("mci notify " + std::to_string(dev) + " successful");
    PostMessage(hwnd, MM_MCINOTIFY, MCI_NOTIFY_SUCCESSFUL, static_cast<LPARAM>(dev));
  }
}

MCIERROR do_open(Mci& m, const std::vector<std::string>& w) {
  if (w.size() < 2) return MCIERR_MISSING_PARAMETER;
  const std::string what = w[1];
  std::string type = lower(after(w, "type"));
  std::string element;
  const std::string name = lower(what);
  // Held until the return because kind points into the registered list. The order is the table's
  // lock first, then this one. kind->open runs under both, and neither is recursive, so it must
  // not register a kind or lock the table.
  std::lock_guard kl(kinds_lock());
  // Three forms are told apart. "open cdaudio" names a kind and has no element; "open new type
  // waveaudio" passes "new" on when that type is registered; otherwise the word is a file, its
  // type given by "type" or found from its extension.
  if (kind_by_type(name) && type.empty()) {
    type = name;
  } else if (name != "new" || type.empty() || !kind_by_type(type)) {
    element = what;
    if (type.empty()) type = type_of_file(what);
  } else {
    element = "new";
  }
  const MciKind* kind = kind_by_type(type);
  if (!kind) return MCIERR_INVALID_DEVICE_NAME;
  if (!element.empty() && element != "new" && GetFileAttributes(element.c_str()) == INVALID_FILE_ATTRIBUTES)
    return MCIERR_FILE_NOT_FOUND;
  std::string alias = lower(after(w, "alias"));
  // Without an alias the device answers to the element exactly as it was typed, apart from case,
  // or to the type when there is no element.
  if (alias.empty()) alias = element.empty() ? type : lower(element);
  if (find_device(m, alias)) return MCIERR_DEVICE_OPEN;
  MCIERROR err = 0;
  std::unique_ptr<MciMedia> media = kind->open(element, &err);
  if (!media) return err ? err : MCIERR_CANNOT_LOAD_DRIVER;
  auto d = std::make_unique<Device>();
  d->id = m.next_id++;
  d->type = type;
  d->alias = alias;
  d->media = std::move(media);
  // A CD's positions are tracks unless set otherwise.
  if (type == "cdaudio") d->format = TimeFormat::tmsf;
  m.devices.push_back(std::move(d));
  return 0;
}

// Starts a play from the command's "from" and "to" (in the device's time format) and
// arms its notify.
MCIERROR do_play(Device& d, const std::vector<std::string>& w, HWND notify) {
  if (!d.media->ready()) return MCIERR_DEVICE_NOT_READY;
  const std::uint32_t length = d.media->length_ms();
  std::uint32_t from = d.media->position_ms(), to = length;
  const std::string f = after(w, "from"), t = after(w, "to");
  if (!f.empty() && !parse_position(d, f, &from)) return MCIERR_OUTOFRANGE;
  if (!t.empty() && !parse_position(d, t, &to)) return MCIERR_OUTOFRANGE;
  // At the end of a 1000 ms medium a plain "play" starts from 0, while an explicit "from 1000" is
  // refused by the next check.
  if (from >= length && f.empty()) from = 0;  // a play at the end starts over
  if (from > length || to > length || to < from || (!f.empty() && (from == length || (!t.empty() && to == from))))
    return MCIERR_OUTOFRANGE;
  // Comes after the range checks, so a command refused by them leaves the earlier play's notify
  // armed, and before notify is overwritten below.
  cancel_notify(d);
  if (MCIERROR e = d.media->play(from, to)) return e;
  d.paused = false;
  d.play_to = to;
  d.notify = has_word(w, "notify") ? notify : nullptr;
  arm(d);
  return 0;
}

std::string mode_of(Device& d) {
  std::string own;
  // The media may name a mode of its own; the general ones apply only when it does not answer with
  // 0.
  if (d.media->command({"status", d.alias, "mode"}, &own) == 0) return own;
  if (!d.media->ready()) return "not ready";
  if (d.media->playing()) return d.paused ? "paused" : "playing";
  return "stopped";
}

MCIERROR do_status(Device& d, const std::vector<std::string>& w, std::string* answer) {
  const std::string item = w.size() > 2 ? lower(w[2]) : "";
  if (item == "mode") {
    *answer = mode_of(d);
    return 0;
  }
  if (item == "ready") {
    *answer = d.media->ready() ? "true" : "false";
    return 0;
  }
  if (item == "media") {
    *answer = d.media->ready() ? "true" : "false";
    return 0;
  }
  if (item == "time") {
    *answer = d.format == TimeFormat::ms ? "milliseconds" : "tmsf";
    return 0;
  }
  // The media comes before the general answers below and can override them. Only the two
  // "unrecognized" codes fall through; success or another error is final.
  if (MCIERROR e = d.media->command(w, answer); e != MCIERR_UNRECOGNIZED_COMMAND && e != MCIERR_UNRECOGNIZED_KEYWORD)
    return e;
  if (!d.media->ready()) return MCIERR_DEVICE_NOT_READY;
  if (item == "number") {
    *answer = std::to_string(d.media->tracks());
    return 0;
  }
  if (item == "length") {
    const std::string track = after(w, "track");
    if (!track.empty()) {
      const int t = std::atoi(track.c_str());
      if (t < 1 || t > d.media->tracks()) return MCIERR_OUTOFRANGE;
      *answer = std::to_string(d.media->track_start_ms(t + 1) - d.media->track_start_ms(t));
      return 0;
    }
    *answer = d.format == TimeFormat::ms ? std::to_string(d.media->length_ms())
                                         : format_position(d, d.media->length_ms());
    return 0;
  }
  if (item == "position") {
    *answer = format_position(d, d.media->position_ms());
    return 0;
  }
  if (item == "current") {  // current track
    // In tmsf the text starts with the track number, so atoi reads "03:..." as 3 and drops the
    // leading zero.
    std::string p = format_position(d, d.media->position_ms());
    *answer = d.format == TimeFormat::ms ? "1" : std::to_string(std::atoi(p.c_str()));
    return 0;
  }
  return MCIERR_UNRECOGNIZED_KEYWORD;
}

MCIERROR do_set(Device& d, const std::vector<std::string>& w) {
  if (has_word(w, "time") && has_word(w, "format")) {
    const std::string f = lower(after(w, "format"));
    if (f == "milliseconds" || f == "ms") d.format = TimeFormat::ms;
    else if (f == "tmsf" && d.type == "cdaudio") d.format = TimeFormat::tmsf;
    else return MCIERR_BAD_TIME_FORMAT;
    return 0;
  }
  if (has_word(w, "audio")) {
    if (has_word(w, "off")) d.media->mute(true);
    else if (has_word(w, "on")) d.media->mute(false);
    else return MCIERR_MISSING_PARAMETER;
    return 0;
  }
  std::string none;
  const MCIERROR e = d.media->command(w, &none);
  return e == MCIERR_UNRECOGNIZED_COMMAND ? 0 : e;  // settings the kind does not have change nothing
}

struct Outcome {
  MCIERROR err = 0;
  // An alias and not a pointer, because the device may be closed while the caller waits without
  // the lock.
  std::string wait_for;  // alias of a play to wait for
};

Outcome run(const std::string& command, std::string* answer, HWND notify) {
  const auto w = split(command);
  if (w.empty()) return {MCIERR_UNRECOGNIZED_COMMAND};
  // Films have a device of their own.
  if (auto film = plat::media::film_command(w, answer, notify)) return {*film};
  const std::string verb = lower(w[0]);
  Mci& m = mci();
  // Locals are destroyed in reverse order, so standing before the guard is what makes the closed
  // devices go after the unlock.
  std::vector<std::unique_ptr<Device>> gone;  // closed outside the lock
  std::lock_guard g(m.lock);
  if (verb == "open") return {do_open(m, w)};
  if (w.size() < 2) return {MCIERR_MISSING_PARAMETER};
  if (verb == "close" && lower(w[1]) == "all") {
    for (auto& d : m.devices) cancel_notify(*d);
    gone.swap(m.devices);
    return {};
  }
  Device* d = find_device(m, w[1]);
  if (!d) return {MCIERR_INVALID_DEVICE_NAME};
  if (verb == "close") {
    cancel_notify(*d);
    auto it = std::find_if(m.devices.begin(), m.devices.end(), [&](auto& p) { return p.get() == d; });
    gone.push_back(std::move(*it));
    m.devices.erase(it);
    return {};
  }
  if (verb == "play") {
    const MCIERROR e = do_play(*d, w, notify);
    return {e, e == 0 && has_word(w, "wait") ? d->alias : std::string()};
  }
  if (verb == "stop") {
    cancel_notify(*d);
    d->media->stop();
    d->paused = false;
    std::string none;
    d->media->command(w, &none);  // a recording ends too
    return {};
  }
  if (verb == "pause") {
    if (d->media->playing() && !d->paused) {
      d->paused = true;
      d->media->pause(true);
      if (d->timer && d->notify) KillTimer(d->notify, d->timer);
      // notify is kept, so that resume can arm the timer again for what is left of the play.
      d->timer = 0;
    }
    return {};
  }
  if (verb == "resume") {
    if (d->paused) {
      d->paused = false;
      d->media->pause(false);
      arm(*d);
    }
    return {};
  }
  if (verb == "seek") {
    cancel_notify(*d);
    d->paused = false;
    std::uint32_t to = 0;
    // Checked before parsing, so "seek x to end" does not fail on "end" as a position; "start"
    // leaves the target at 0.
    if (has_word(w, "end")) to = d->media->length_ms();
    else if (!has_word(w, "start") && (!parse_position(*d, after(w, "to"), &to) || to > d->media->length_ms()))
      return {MCIERR_OUTOFRANGE};
    d->media->seek(to);
    return {};
  }
  if (verb == "status") return {do_status(*d, w, answer)};
  if (verb == "set") return {do_set(*d, w)};
  const MCIERROR e = d->media->command(w, answer);
  if (e == MCIERR_UNRECOGNIZED_COMMAND && (verb == "realize" || verb == "window" || verb == "put" || verb == "where"))
    return {};  // nothing to show for this kind
  return {e};
}

// "play ... wait": returns once the play has ended (or the device went).
void wait_for_end(const std::string& alias) {
  Mci& m = mci();
  for (;;) {
    UINT ms = 0;
    {
      std::lock_guard g(m.lock);
      Device* d = find_device(m, alias);
      if (!d || !d->media->playing() || d->paused) return;
      ms = remaining_ms(*d, d->play_to);
    }
    plat::clock::sleep_ms(ms);
  }
}

}  // namespace

// The constant result lets a call initialise a variable at namespace scope.
bool mci_register(MciKind kind) {
  std::lock_guard g(kinds_lock());
  kinds().push_back(std::move(kind));
  return true;
}

// Multiplies before dividing, in 64 bits, and rounds down like its inverse. At a rate of 44100, 1
// ms would give 44 frames, and those give back 0 ms.
std::uint32_t frames_to_ms(std::uint64_t frames) {
  return static_cast<std::uint32_t>(frames * 1000 / kMixRate);
}
std::uint64_t ms_to_frames(std::uint32_t ms) { return static_cast<std::uint64_t>(ms) * kMixRate / 1000; }

// On failure, whether the path has no host form or the read fails, *bytes is left as it was.
bool read_element(const std::string& element, std::string* bytes) {
  auto host = plat::paths::to_host(element);
  if (!host) return false;
  auto b = plat::files::read_whole(*host);
  if (!b) return false;
  *bytes = std::move(*b);
  return true;
}

}  // namespace plat::media

MCIERROR mciSendString(LPCSTR command, LPSTR result, UINT result_size, HWND notify) {
  if (!command) return MCIERR_UNRECOGNIZED_COMMAND;
  std::string answer;
  const auto out = plat::media::run(command, &answer, notify);
  plat::event(std::string("mci ") + command + " -> " + std::to_string(out.err));
  if (result && result_size > 0) {
    // A long answer is cut to leave room for the terminator; an empty one still clears the buffer.
    // This happens before any wait, as does the log entry.
    const std::size_t n = std::min<std::size_t>(answer.size(), result_size - 1);
    std::memcpy(result, answer.data(), n);
    result[n] = '\0';
  }
  if (!out.wait_for.empty()) plat::media::wait_for_end(out.wait_for);
  return out.err;
}

MCIDEVICEID mciGetDeviceID(LPCSTR device) {
  if (!device) return 0;
  // Film devices live outside this table, so they are asked first; 0 from them means the name is
  // looked up here.
  if (MCIDEVICEID film = plat::media::film_device_id(device)) return film;
  auto& m = plat::media::mci();
  std::lock_guard g(m.lock);
  auto* d = plat::media::find_device(m, device);
  return d ? d->id : 0;
}
