// Devices that play nothing but keep their time on the layer's clock: the simulated
// CD drive (SAVERS_CDAUDIO) and the stand-in for films until a film kind registers.
#include <cstdlib>
#include <string>

#include "kernel/clock.h"
#include "media/mci_device.h"

namespace plat::media {
namespace {

constexpr std::uint32_t kDefaultTrackMs = 180000;
constexpr std::uint32_t kDefaultPlayMs = 30000;

class ClockMedia : public MciMedia {
 public:
  ClockMedia(int tracks, std::uint32_t track_ms, bool drive_only)
      : tracks_(tracks), track_ms_(track_ms), drive_only_(drive_only) {}

  bool ready() override { return !drive_only_ && !door_open_; }
  std::uint32_t length_ms() override { return static_cast<std::uint32_t>(tracks_) * track_ms_; }
  int tracks() override { return tracks_; }
  std::uint32_t track_start_ms(int t) override {
    return static_cast<std::uint32_t>(std::min(std::max(t, 1), tracks_ + 1) - 1) * track_ms_;
  }
  MCIERROR play(std::uint32_t from, std::uint32_t to) override {
    pos_ = from;
    to_ = to;
    started_ = plat::clock::peek_ms();
    playing_ = true;
    paused_ = false;
    return 0;
  }
  void pause(bool paused) override {
    if (paused == paused_ || !playing_) return;
    if (paused) {
      pos_ = position_ms();
    } else {
      started_ = plat::clock::peek_ms();
    }
    paused_ = paused;
  }
  void stop() override {
    pos_ = position_ms();
    playing_ = false;
  }
  void seek(std::uint32_t ms) override {
    playing_ = false;
    pos_ = ms;
  }
  std::uint32_t position_ms() override {
    if (!playing_ || paused_) return pos_;
    const std::uint64_t at = pos_ + (plat::clock::peek_ms() - started_);
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(at, to_));
  }
  bool playing() override { return playing_ && (paused_ || position_ms() < to_); }
  MCIERROR command(const std::vector<std::string>& w, std::string* answer) override {
    (void)answer;
    if (w.size() > 3 && word_is(w[0], "set") && word_is(w[2], "door") && !word_is(w[3], "closed")) {
      playing_ = false;
      door_open_ = true;
      return 0;
    }
    if (w.size() > 2 && word_is(w[0], "status") && word_is(w[2], "mode") && door_open_) {
      *answer = "open";
      return 0;
    }
    return MCIERR_UNRECOGNIZED_COMMAND;
  }

 private:
  int tracks_;
  std::uint32_t track_ms_;
  bool drive_only_;
  bool door_open_ = false;
  bool playing_ = false, paused_ = false;
  std::uint32_t pos_ = 0, to_ = 0;
  std::uint64_t started_ = 0;
};

std::unique_ptr<MciMedia> open_cd(const std::string&, MCIERROR* error) {
  const char* v = std::getenv("SAVERS_CDAUDIO");
  if (!v || !*v || std::string(v) == "none" || std::string(v) == "NONE") {
    *error = MCIERR_INVALID_DEVICE_NAME;  // no drive
    return nullptr;
  }
  char* end = nullptr;
  const long n = std::strtol(v, &end, 10);
  const int tracks = n > 0 && n < 100 ? static_cast<int>(n) : 0;
  std::uint32_t track_ms = kDefaultTrackMs;
  if (end && *end == ':') {
    const long ms = std::strtol(end + 1, nullptr, 10);
    if (ms > 0) track_ms = static_cast<std::uint32_t>(ms);
  }
  return std::make_unique<ClockMedia>(tracks, track_ms, tracks == 0);
}

std::unique_ptr<MciMedia> open_film_stand_in(const std::string&, MCIERROR*) {
  const char* v = std::getenv("SAVERS_MCI_PLAY_MS");
  const long ms = v ? std::strtol(v, nullptr, 10) : 0;
  return std::make_unique<ClockMedia>(1, ms > 0 ? static_cast<std::uint32_t>(ms) : kDefaultPlayMs, false);
}

const bool registered = mci_register({"cdaudio", {}, open_cd}) &&
                        mci_register({"avivideo", {".avi"}, open_film_stand_in, true});

}  // namespace
}  // namespace plat::media
