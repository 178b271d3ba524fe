// The kinds of MCI device. mci.cpp parses command strings, keeps the table of open
// devices, converts time formats, and handles notify, wait and the event log; what a
// device plays is an MciMedia of its kind. A kind plugs in by registering a factory
// under its device type and file extensions:
//
//   const bool added = plat::media::mci_register({"avivideo", {".avi"}, open_film});
//
// Positions and lengths are in milliseconds.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "win_media.h"

namespace plat::media {

class MciMedia {
 public:
  virtual ~MciMedia() = default;

  // False while the media cannot play (a CD drive without a disc).
  virtual bool ready() { return true; }
  virtual std::uint32_t length_ms() = 0;
  virtual int tracks() { return 1; }
  // Where track `t` (1-based) starts; past the last track, the length.
  virtual std::uint32_t track_start_ms(int t) { return t <= 1 ? 0 : length_ms(); }

  // Starts playing from `from` to `to` (from <= to <= length); 0 or an MCI error.
  virtual MCIERROR play(std::uint32_t from, std::uint32_t to) = 0;
  virtual void pause(bool paused) = 0;
  // Ends a play, the position staying where it was.
  virtual void stop() = 0;
  // Moves the position (stopped).
  virtual void seek(std::uint32_t ms) = 0;
  virtual std::uint32_t position_ms() = 0;
  // True from play until the play has reached its end (paused included).
  virtual bool playing() = 0;
  // "set ... audio all off/on".
  virtual void mute(bool) {}

  // A command of the kind's own (record, save, set door open, window, put ...), or a
  // status item it answers ("mode" when it has one of its own). Returns
  // MCIERR_UNRECOGNIZED_COMMAND / _KEYWORD when the kind has no such thing.
  virtual MCIERROR command(const std::vector<std::string>& words, std::string* answer) {
    (void)words;
    (void)answer;
    return MCIERR_UNRECOGNIZED_COMMAND;
  }
};

struct MciKind {
  std::string type;                     // "waveaudio"
  std::vector<std::string> extensions;  // ".wav", lower case
  // Opens the kind on a Windows file name (empty: the device alone, "new" for a new
  // recording); null with `*error` set when it cannot.
  std::function<std::unique_ptr<MciMedia>(const std::string& element, MCIERROR* error)> open;
  bool stand_in = false;  // a kind registered without stand_in replaces it
};

// Adds a kind (at static initialization or later); returns true.
bool mci_register(MciKind kind);

// Case-insensitive comparison of a command word.
inline bool word_is(const std::string& word, const char* lower_case) {
  std::size_t i = 0;
  for (; i < word.size() && lower_case[i]; ++i)
    if ((word[i] | 0x20) != lower_case[i]) return false;
  return i == word.size() && !lower_case[i];
}

// Milliseconds of `frames` at the mixer's rate and back.
std::uint32_t frames_to_ms(std::uint64_t frames);
std::uint64_t ms_to_frames(std::uint32_t ms);

// The bytes of a Windows file name, or nullopt.
bool read_element(const std::string& element, std::string* bytes);

}  // namespace plat::media
