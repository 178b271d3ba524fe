// The saver window of quarnix.scr: the start of a run (a scheme file from the command
// line, the version stamp, the sound link, the display-mode switch), the drawing
// thread's start, the keys that steer the display, the input rules and the clean-up.
#pragma once
#include <cstdint>
#include <string>

#include "scrnsave.h"

namespace quarnix {

inline constexpr unsigned kVersionMajor = 3, kVersionMinor = 6, kVersionBuild = 450;
inline constexpr std::size_t kMaxWord = 259;
inline constexpr int kFaultExitCode = 43;

// The first three words of a command line; a word in double quotes may hold blanks.
// A word longer than 259 characters is dropped (left empty).
struct CommandWords {
  std::string word[3];
};
CommandWords SplitCommandWords(const char* cmdline);

// Mouse moves while the display mode is switched: counted in two-second windows;
// the 20th counted move of a window ends the run during the first eight seconds,
// the 6th afterwards.
struct MouseCounter {
  std::uint32_t start = 0;
  std::uint32_t window_start = 0;
  std::uint32_t count = 0;
  // True when this move ends the run.
  bool move(std::uint32_t now);
};

// What a key does: not handled (ends the saver), handled, and whether it beeps.
struct KeyResult {
  bool handled = false;
  bool beep = false;
};
KeyResult HandleSaverKey(WPARAM vk);

}  // namespace quarnix
