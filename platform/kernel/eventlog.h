// The event log: with SAVERS_EVENTS=<host file> every stand-in action (beep, message box,
// program start, flag change ...) appends one line, so tests can check what a program did.
#pragma once
#include <string>
#include <string_view>

namespace plat {

// Appends one line (a line end is added; line ends inside `line` become spaces).
// Does nothing when no event file is set.
void event(std::string_view line);

// The file in use ("" when none); re-read from the environment after reset_all().
std::string event_file();

}  // namespace plat
