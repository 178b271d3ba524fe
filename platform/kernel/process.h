// The process side of the layer: the command line the program entry sets, the split
// of command lines into words, the ExitProcess hook for tests, and the USER module.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "win_types.h"

namespace plat {

// The full command line as GetCommandLine returns it, program first. Until it is
// set, the host's own arguments joined with Windows quoting.
void set_command_line(std::string command_line);

// Splits a command line into words as the C run time does: white space separates,
// double quotes group ("" inside quotes is a quote; 2n backslashes before a quote
// give n and the quote groups, 2n+1 give n and a literal quote).
std::vector<std::string> split_command_line(std::string_view line);

// Joins words back into a command line, quoting those that need it.
std::string join_words(const std::vector<std::string>& words);

// Tests: ExitProcess calls the hook (after writing its event) instead of ending the
// process; the hook must not return normally (throw to unwind). An empty function
// restores the default.
void set_exit_hook(std::function<void(UINT code)> hook);

// The handle GetModuleHandle gives for the system's USER module ("user.exe").
HMODULE user_module();

}  // namespace plat
