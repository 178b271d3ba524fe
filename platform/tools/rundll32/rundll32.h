// rundll32: runs an entry of one of our built libraries with the four arguments of a
// rundll entry, as Windows' rundll32 does: "rundll32 <library>,<entry> [arguments]".
// Only a library built with the programs is run: a file name ending in ".dll", loaded
// by LoadLibrary from the folder of built programs.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "winapi.h"

// What an entry gets: no window of its own (null), the program's instance, the
// arguments after "<library>,<entry>" as typed, and the show command.
using RundllEntry = void(WINAPI*)(HWND window, HINSTANCE instance, LPSTR arguments, int show);

struct RundllCall {
  std::string library, entry, arguments;
};

// Splits the command line after the program name. On a fault, nullopt and the message
// for the user in `error`.
std::optional<RundllCall> ParseRundllLine(std::string_view line, std::string* error);
