#include "media/film.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <map>
#include <memory>
#include <mutex>

#include "gdi/dib.h"
#include "gdi/pictures/pictures.h"
#include "kernel/clock.h"
#include "kernel/eventlog.h"
#include "kernel/state.h"
#include "media/film_decoder.h"
#include "media/mixer.h"
#include "win_file.h"
#include "win_gdi.h"
#include "win_user.h"

namespace plat::media {
namespace {

constexpr MCIERROR kInvalidFile = 296;  // MCIERR_INVALID_FILE
constexpr MCIERROR kNoWindow = 346;     // MCIERR_NO_WINDOW
constexpr MCIDEVICEID kFirstId = 0x1001;
constexpr UINT_PTR kFrameTimer = 1;
constexpr char kWindowClass[] = "SaversFilmWindow";
// Sound is decoded this far ahead of the frames, beyond the time to the next frame,
// so that the mixer finds it there when it comes due (on the real clock the mix runs
// 100 ms ahead of the clock, and a frame's timer may be late).
constexpr std::int64_t kSoundLeadMs = 250;
// Sound decoded ahead of the mixer is kept for at most this long (frames).
constexpr std::int64_t kSoundAhead = kMixRate * 2;

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The film's sound on its way to the mixer, each sample at its time in the film: the
// voice plays the film's time from where its play started, samples not there yet are
// silence, and samples whose time has passed when they come (the program's thread was
// held up) are dropped, so the sound never falls behind the frames.
class FilmVoice : public Voice {
 public:
  explicit FilmVoice(std::int64_t at) : at_(at) {}

  std::size_t fill(std::int16_t* out, std::size_t frames) override {
    std::lock_guard g(m_);
    pop(head_ < at_ ? at_ - head_ : 0, nullptr);  // late
    std::int64_t want = static_cast<std::int64_t>(frames);
    // An ended play goes on to its end or to the end of its samples, whichever is first.
    if (ended_) want = std::clamp<std::int64_t>(std::min(end_, queued_end()) - at_, 0, want);
    const std::int64_t gap = queued() ? std::clamp<std::int64_t>(head_ - at_, 0, want) : want;
    std::fill(out, out + gap * 2, std::int16_t{0});
    const std::int64_t take = pop(want - gap, out + gap * 2);
    std::fill(out + (gap + take) * 2, out + want * 2, std::int16_t{0});
    at_ += want;
    return static_cast<std::size_t>(want);
  }
  void push(const std::int16_t* s, std::size_t n, std::int64_t at) {
    std::lock_guard g(m_);
    pop(head_ < at_ ? at_ - head_ : 0, nullptr);
    // What comes after its time, or again (a seek back), is left out.
    const std::int64_t frames = static_cast<std::int64_t>(n), from = std::max(at, queued_end());
    if (from >= at + frames) return;
    if (!queued() || from - queued_end() > kSoundAhead) {
      samples_.clear();
      head_ = from;
    } else {  // a gap in the sound is silence
      samples_.insert(samples_.end(), static_cast<std::size_t>(from - queued_end()) * 2, std::int16_t{0});
    }
    samples_.insert(samples_.end(), s + (from - at) * 2, s + frames * 2);
    if (queued() > kSoundAhead) pop(queued() - kSoundAhead, nullptr);
  }
  // The play has ended at the film's frame `at` (INT64_MAX: at the film's end, where
  // the sound decoded so far plays out).
  void end(std::int64_t at) {
    std::lock_guard g(m_);
    ended_ = true;
    end_ = at;
  }

 private:
  std::int64_t queued() const { return static_cast<std::int64_t>(samples_.size() / 2); }
  std::int64_t queued_end() const { return queued() ? head_ + queued() : at_; }
  // Takes up to n frames from the front into `to` (or drops them); how many it took.
  std::int64_t pop(std::int64_t n, std::int16_t* to) {
    n = std::min(n, queued());
    auto last = samples_.begin() + static_cast<std::ptrdiff_t>(n * 2);
    if (to) std::copy(samples_.begin(), last, to);
    samples_.erase(samples_.begin(), last);
    head_ += n;
    return n;
  }

  std::mutex m_;
  std::deque<std::int16_t> samples_;
  std::int64_t head_ = 0;  // the film's frame of samples_'s first
  std::int64_t at_;        // the film's frame the mixer takes next
  bool ended_ = false;
  std::int64_t end_ = INT64_MAX;
};

std::int64_t ms_to_mix(std::int64_t ms) { return ms * kMixRate / 1000; }

enum class Mode { stopped, playing, paused };

struct Film {
  MCIDEVICEID id = 0;
  std::string alias;
  FilmDecoder decoder;
  HWND own = nullptr;     // its popup: the default window and the frame timer's host
  HWND target = nullptr;  // the window `window … handle` named
  RECT dest{};            // x, y, width, height; width 0: the film's own size at 0, 0
  Mode mode = Mode::stopped;
  std::int64_t pos_ms = 0;       // while not playing
  std::uint64_t started_at = 0;  // clock at the film's start, while playing
  std::int64_t to_ms = 0;
  bool to_end = false;  // playing to the end: it comes after the last picture's time
  HWND notify = nullptr;
  bool audio_on = true;
  bool frames_format = true;
  std::shared_ptr<FilmVoice> voice;
  VoiceId voice_id = 0;
  std::vector<std::uint32_t> pixels;  // the last frame at the destination's size
  int pw = 0, ph = 0;

  HWND window() const { return target ? target : own; }
  std::int64_t position() const {
    if (mode != Mode::playing) return pos_ms;
    auto at = static_cast<std::int64_t>(clock::peek_ms() - started_at);
    return to_end ? at : std::min(at, to_ms);
  }
  std::int64_t to_units(std::int64_t ms) const {
    return frames_format ? std::llround(static_cast<double>(ms) / decoder.frame_ms()) : ms;
  }
  std::int64_t from_units(std::int64_t v) const {
    return frames_format ? std::llround(static_cast<double>(v) * decoder.frame_ms()) : v;
  }
  // Time until the next picture is due (or the play ends), so each shows at its time.
  UINT tick_ms() const {
    std::int64_t last = to_end && decoder.ended() ? decoder.current_ms() + static_cast<std::int64_t>(decoder.frame_ms())
                                                   : to_ms;
    std::int64_t next = decoder.next_ms().value_or(last);
    if (!to_end) next = std::min(next, to_ms);
    return static_cast<UINT>(std::clamp<std::int64_t>(next - position(), 1, 1000));
  }
};

struct Films {
  std::recursive_mutex lock;
  std::map<std::string, std::unique_ptr<Film>> open;
  MCIDEVICEID next_id = kFirstId;
};

void drop_voice(Film& f) {
  if (f.voice_id) mixer_remove(f.voice_id);
  f.voice_id = 0;
  f.voice.reset();
}

Films& films() {
  static Films* f = [] {
    auto* t = new Films;  // never destroyed: films may close during exit
    plat::on_reset([t] {
      std::lock_guard g(t->lock);
      for (auto& [name, film] : t->open) drop_voice(*film);
      t->open.clear();  // their windows went with the reset
      t->next_id = kFirstId;
    });
    return t;
  }();
  return *f;
}

Film* by_window(HWND hwnd) {
  for (auto& [name, f] : films().open)
    if (f->own == hwnd) return f.get();
  return nullptr;
}

// Copies the last frame into the window at the destination.
void show(Film& f) {
  HWND w = f.window();
  if (!w || f.pixels.empty()) return;
  BITMAPINFO bi = gdi::rgb32_info(f.pw, f.ph);
  HDC dc = GetDC(w);
  SetDIBitsToDevice(dc, f.dest.left, f.dest.top, static_cast<DWORD>(f.pw), static_cast<DWORD>(f.ph), 0, 0, 0,
                    static_cast<UINT>(f.ph), f.pixels.data(), &bi, DIB_RGB_COLORS);
  ReleaseDC(w, dc);
}

// Scales the current frame to the destination and shows it.
void render(Film& f) {
  int w = f.dest.right > 0 ? f.dest.right : f.decoder.width();
  int h = f.dest.bottom > 0 ? f.dest.bottom : f.decoder.height();
  if (!gdi::picture_size_ok(w, h) || !f.decoder.has_picture()) return;
  f.pixels.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  f.pw = w, f.ph = h;
  if (!f.decoder.draw(f.pixels.data(), w, h, w)) return;
  show(f);
}

void CALLBACK frame_due(HWND hwnd, UINT, UINT_PTR, DWORD);

// Decodes up to the clock's position and shows the frame; ends the play at its end.
void step(Film& f) {
  std::int64_t at = f.position();
  SoundSink sink;
  if (f.voice) {
    // The mix is brought up to now first, so that sound whose time has passed is late
    // whichever thread mixed last, and a run on the virtual clock mixes the same.
    mixer_sync();
    sink = [v = f.voice](const std::int16_t* s, std::size_t n, std::int64_t when) { v->push(s, n, when); };
  }
  if (f.decoder.advance(at, sink)) render(f);
  if (f.mode != Mode::playing) return;
  if (f.voice) f.decoder.read_sound_to(at + f.tick_ms() + kSoundLeadMs, sink);
  // A stated length can be short of the pictures (MPEG files state none): a play to the
  // end lasts until the last picture has had its time, within a bound for broken films.
  std::int64_t end = f.to_ms;
  if (f.to_end && f.decoder.ended())
    end = std::max(end, f.decoder.current_ms() + static_cast<std::int64_t>(f.decoder.frame_ms()));
  else if (f.to_end)
    end = std::max(end, std::min(at + 1, f.to_ms + 60000));
  if (at < end) {
    SetTimer(f.own, kFrameTimer, f.tick_ms(), frame_due);
    return;
  }
  f.mode = Mode::stopped;
  f.pos_ms = f.to_end ? end : f.to_ms;
  KillTimer(f.own, kFrameTimer);
  if (f.voice) f.voice->end(f.to_end ? INT64_MAX : ms_to_mix(f.to_ms));
  if (HWND n = f.notify) {
    f.notify = nullptr;
    plat::event("mci notify " + std::to_string(f.id) + " successful");
    PostMessage(n, MM_MCINOTIFY, MCI_NOTIFY_SUCCESSFUL, static_cast<LPARAM>(f.id));
  }
}

void CALLBACK frame_due(HWND hwnd, UINT, UINT_PTR, DWORD) {
  std::lock_guard g(films().lock);
  if (Film* f = by_window(hwnd)) step(*f);
}

LRESULT CALLBACK film_window(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps;
    BeginPaint(hwnd, &ps);
    EndPaint(hwnd, &ps);
    std::lock_guard g(films().lock);
    if (Film* f = by_window(hwnd); f && !f->target) show(*f);
    return 0;
  }
  if (msg == WM_CLOSE) {  // the device keeps its window until it closes
    ShowWindow(hwnd, SW_HIDE);
    return 0;
  }
  return DefWindowProc(hwnd, msg, wp, lp);
}

HWND make_window(const Film& f, const std::string& title) {
  // Registered again after a reset of the layer; a second registration fails harmlessly.
  WNDCLASS wc{};
  wc.lpfnWndProc = film_window;
  wc.lpszClassName = kWindowClass;
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  RegisterClass(&wc);
  const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
  RECT r{0, 0, f.decoder.width(), f.decoder.height()};
  AdjustWindowRect(&r, style, FALSE);
  int w = r.right - r.left, h = r.bottom - r.top;
  int x = std::max(0, (GetSystemMetrics(SM_CXSCREEN) - w) / 2), y = std::max(0, (GetSystemMetrics(SM_CYSCREEN) - h) / 2);
  return CreateWindowEx(0, kWindowClass, title.c_str(), style, x, y, w, h, nullptr, nullptr, nullptr, nullptr);
}

bool has_word(const std::vector<std::string>& w, const char* word) {
  for (std::size_t i = 2; i < w.size(); ++i)
    if (lower(w[i]) == word) return true;
  return false;
}

// The word after `key`, or nullopt.
std::optional<std::string> after(const std::vector<std::string>& w, const char* key) {
  for (std::size_t i = 2; i + 1 < w.size(); ++i)
    if (lower(w[i]) == key) return w[i + 1];
  return std::nullopt;
}

bool number(const std::string& s, std::int64_t* out) {
  if (s.empty() || s.size() > 18) return false;
  for (char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  *out = std::strtoll(s.c_str(), nullptr, 10);
  return true;
}

void stop_here(Film& f, Mode mode) {
  f.pos_ms = f.position();
  f.mode = mode;
  KillTimer(f.own, kFrameTimer);
}

MCIERROR do_open(Films& fs, const std::vector<std::string>& w) {
  const std::string element = w[1];
  auto host_exists = GetFileAttributes(element.c_str());
  if (host_exists == INVALID_FILE_ATTRIBUTES || (host_exists & FILE_ATTRIBUTE_DIRECTORY)) return MCIERR_FILE_NOT_FOUND;
  std::string alias = lower(after(w, "alias").value_or(element));
  if (fs.open.count(alias)) return MCIERR_DEVICE_OPEN;
  auto f = std::make_unique<Film>();
  std::string why;
  if (!f->decoder.open(film_from_file(element), &why)) {
    plat::event("film " + element + " " + why);
    return kInvalidFile;
  }
  f->id = fs.next_id++;
  f->alias = alias;
  f->to_ms = f->decoder.length_ms();
  f->own = make_window(*f, element.substr(element.find_last_of("\\/") + 1));
  if (!f->own) return MCIERR_HARDWARE;
  f->decoder.advance(0, nullptr);  // the first frame, for a window shown before the play
  render(*f);
  fs.open.emplace(alias, std::move(f));
  return 0;
}

MCIERROR do_play(Film& f, const std::vector<std::string>& w, HWND notify) {
  std::int64_t from = f.position(), to = f.decoder.length_ms(), v = 0;
  if (auto s = after(w, "from")) {
    if (!number(*s, &v)) return MCIERR_OUTOFRANGE;
    from = f.from_units(v);
  }
  if (auto s = after(w, "to")) {
    if (!number(*s, &v)) return MCIERR_OUTOFRANGE;
    to = f.from_units(v);
  }
  if (from > f.decoder.length_ms() || to > f.decoder.length_ms() || to < from) return MCIERR_OUTOFRANGE;
  if (from >= f.decoder.length_ms() && !after(w, "from")) from = 0;  // a play at the end starts again
  // The sound met while the film stood (its first frame, a seek) was passed over:
  // a play with sound decodes again from the key frame before its start.
  const bool sound = f.audio_on && f.decoder.has_sound();
  if (from != f.position() || f.decoder.ended() || sound) f.decoder.seek(from);
  drop_voice(f);
  f.mode = Mode::playing;
  f.to_ms = to;
  f.to_end = to >= f.decoder.length_ms();
  f.started_at = clock::peek_ms() - static_cast<std::uint64_t>(from);
  f.notify = has_word(w, "notify") ? notify : nullptr;
  if (sound) {
    // The voice's first samples are heard when the mix's lead has passed.
    f.voice = std::make_shared<FilmVoice>(ms_to_mix(from) + static_cast<std::int64_t>(mixer_lead()));
    f.voice_id = mixer_add(f.voice, Gain::wave);
  }
  if (!f.target) ShowWindow(f.own, SW_SHOWNA);
  step(f);
  return 0;
}

// `play … wait`: frames on the clock's schedule until the play ends or the film closes.
void wait_for_end(Films& fs, std::unique_lock<std::recursive_mutex>& lk, const std::string& alias) {
  for (;;) {
    auto it = fs.open.find(alias);
    if (it == fs.open.end() || it->second->mode != Mode::playing) return;
    UINT ms = it->second->tick_ms();
    lk.unlock();
    clock::sleep_ms(ms);
    lk.lock();
    it = fs.open.find(alias);
    if (it == fs.open.end()) return;
    step(*it->second);
  }
}

MCIERROR do_status(Film& f, const std::vector<std::string>& w, std::string* answer) {
  std::string item;
  for (std::size_t i = 2; i < w.size(); ++i) {
    std::string word = lower(w[i]);
    if (word == "wait" || word == "notify") continue;
    item += (item.empty() ? "" : " ") + word;
  }
  if (item == "length") *answer = std::to_string(f.to_units(f.decoder.length_ms()));
  else if (item == "position") *answer = std::to_string(f.to_units(f.position()));
  else if (item == "mode") *answer = f.mode == Mode::playing ? "playing" : f.mode == Mode::paused ? "paused" : "stopped";
  else if (item == "ready" || item == "media present") *answer = "true";
  else if (item == "time format") *answer = f.frames_format ? "frames" : "milliseconds";
  else if (item == "window handle") *answer = std::to_string(reinterpret_cast<std::uintptr_t>(f.window()));
  else return MCIERR_UNRECOGNIZED_KEYWORD;
  return 0;
}

MCIERROR do_rect(const std::vector<std::string>& w, RECT* r) {
  auto at = std::find_if(w.begin(), w.end(), [](const std::string& s) { return lower(s) == "at"; });
  if (at == w.end()) {
    *r = RECT{};
    return 0;
  }
  std::int64_t v[4];
  for (int i = 0; i < 4; ++i) {
    auto word = at + 1 + i;
    bool neg = word < w.end() && !word->empty() && (*word)[0] == '-';
    if (word >= w.end() || !number(neg ? word->substr(1) : *word, &v[i]) || v[i] > 65535) return MCIERR_OUTOFRANGE;
    if (neg) v[i] = -v[i];
  }
  if (v[2] < 0 || v[3] < 0) return MCIERR_OUTOFRANGE;
  *r = RECT{static_cast<LONG>(v[0]), static_cast<LONG>(v[1]), static_cast<LONG>(v[2]), static_cast<LONG>(v[3])};
  return 0;
}

MCIERROR film_verb(Films& fs, std::unique_lock<std::recursive_mutex>& lk, Film& f, const std::vector<std::string>& w,
                   std::string* answer, HWND notify) {
  const std::string verb = lower(w[0]);
  if (verb == "play") {
    MCIERROR err = do_play(f, w, notify);
    if (!err && has_word(w, "wait")) wait_for_end(fs, lk, f.alias);
    return err;
  }
  if (verb == "stop" || verb == "pause") {
    if (f.mode == Mode::playing) stop_here(f, verb == "stop" ? Mode::stopped : Mode::paused);
    if (f.voice_id) mixer_pause(f.voice_id, true);
    f.notify = nullptr;
    return 0;
  }
  if (verb == "resume") {
    if (f.mode != Mode::paused) return 0;
    f.mode = Mode::playing;
    f.started_at = clock::peek_ms() - static_cast<std::uint64_t>(f.pos_ms);
    if (f.voice_id) mixer_pause(f.voice_id, false);
    step(f);
    return 0;
  }
  if (verb == "seek") {
    std::string to = lower(after(w, "to").value_or(""));
    std::int64_t v = 0;
    std::int64_t ms = to == "start" ? 0 : to == "end" ? f.decoder.length_ms() : -1;
    if (ms < 0) {
      if (!number(to, &v) || f.from_units(v) > f.decoder.length_ms()) return MCIERR_OUTOFRANGE;
      ms = f.from_units(v);
    }
    stop_here(f, Mode::stopped);
    drop_voice(f);
    f.notify = nullptr;
    f.pos_ms = ms;
    f.decoder.seek(ms);
    f.decoder.advance(ms, nullptr);
    render(f);
    return 0;
  }
  if (verb == "status") return do_status(f, w, answer);
  if (verb == "set") {
    if (has_word(w, "format")) {
      std::string fmt = lower(after(w, "format").value_or(""));
      if (fmt == "frames") f.frames_format = true;
      else if (fmt == "ms" || fmt == "milliseconds") f.frames_format = false;
      else return MCIERR_UNRECOGNIZED_KEYWORD;
    }
    if (has_word(w, "audio")) {
      f.audio_on = !has_word(w, "off");
      if (!f.audio_on) drop_voice(f);
    }
    return 0;
  }
  if (verb == "window") {
    if (auto h = after(w, "handle")) {
      std::int64_t v = 0;
      if (lower(*h) == "default") {
        f.target = nullptr;
      } else {
        if (!number(*h, &v) || !IsWindow(reinterpret_cast<HWND>(static_cast<std::uintptr_t>(v)))) return kNoWindow;
        f.target = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(v));
        ShowWindow(f.own, SW_HIDE);
      }
    }
    if (auto s = after(w, "state")) {
      std::string state = lower(*s);
      if (state == "hide") ShowWindow(f.own, SW_HIDE);
      else if (state == "show" && !f.target) ShowWindow(f.own, SW_SHOWNA);
    }
    show(f);
    return 0;
  }
  if (verb == "put") {
    RECT r{};
    if (MCIERROR err = do_rect(w, &r)) return err;
    if (has_word(w, "destination")) {
      f.dest = r;
      render(f);
    } else if (has_word(w, "window") && r.right > 0 && r.bottom > 0) {
      MoveWindow(f.own, r.left, r.top, r.right, r.bottom, TRUE);
    }
    return 0;
  }
  if (verb == "where") {
    if (has_word(w, "source")) {
      *answer = "0 0 " + std::to_string(f.decoder.width()) + " " + std::to_string(f.decoder.height());
    } else {
      int dw = f.dest.right > 0 ? f.dest.right : f.decoder.width();
      int dh = f.dest.bottom > 0 ? f.dest.bottom : f.decoder.height();
      *answer = std::to_string(f.dest.left) + " " + std::to_string(f.dest.top) + " " + std::to_string(dw) + " " +
                std::to_string(dh);
    }
    return 0;
  }
  if (verb == "realize") return 0;
  if (verb == "update") {
    show(f);
    return 0;
  }
  return MCIERR_UNRECOGNIZED_COMMAND;
}

void close_film(Films& fs, std::map<std::string, std::unique_ptr<Film>>::iterator it) {
  std::unique_ptr<Film> f = std::move(it->second);
  fs.open.erase(it);
  drop_voice(*f);
  KillTimer(f->own, kFrameTimer);
  DestroyWindow(f->own);
}

}  // namespace

}  // namespace plat::media

using namespace plat::media;

extern "C" MCIERROR plat_av_film_command(const std::vector<std::string>* words, std::string* answer, HWND notify,
                                         bool* handled) {
  const std::vector<std::string>& w = *words;
  *handled = false;
  if (w.size() < 2) return 0;
  Films& fs = films();
  std::unique_lock lk(fs.lock);
  const std::string verb = lower(w[0]);
  if (verb == "open") {
    if (!opens_film(w)) return 0;
    *handled = true;
    return do_open(fs, w);
  }
  if (verb == "close" && lower(w[1]) == "all") {
    while (!fs.open.empty()) close_film(fs, fs.open.begin());
    return 0;
  }
  auto it = fs.open.find(lower(w[1]));
  if (it == fs.open.end()) return 0;
  *handled = true;
  if (verb == "close") {
    close_film(fs, it);
    return 0;
  }
  return film_verb(fs, lk, *it->second, w, answer, notify);
}

extern "C" MCIDEVICEID plat_av_film_device_id(const std::string* name) {
  Films& fs = films();
  std::lock_guard g(fs.lock);
  auto it = fs.open.find(lower(*name));
  return it == fs.open.end() ? 0 : it->second->id;
}
