// The program entry. Each program defines WinMain and a one-line main:
//
//   int main(int argc, char** argv) { return plat::run_winmain(argc, argv, WinMain); }
//
// run_winmain sets the command line (argv joined back as Windows shows it, quotes kept
// around arguments that need them), the instance, chooses the back end, loads
// SAVERS_SCRIPT and returns WinMain's result (or the script's verdict: 2 for a script
// that cannot be read, 99 when an expect-exit fails; script lines that are not
// understood are reported on stderr and left out). An exception that escapes WinMain
// is reported on stderr and ends the program with code 70. hPrevInstance is always
// null.
#pragma once
#include <string>

#include "win_types.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE prev_instance, LPSTR cmd_line, int cmd_show);

namespace plat {

using WinMainProc = int (*)(HINSTANCE, HINSTANCE, LPSTR, int);

int run_winmain(int argc, char** argv, WinMainProc entry);

// "/p" or "-p" without a window id, or with one that is not a number, stops the program
// with a message on stderr and exit code 1; a program whose own rules give such a
// switch a meaning calls this first (before run_winmain) and reads the switch itself.
void accept_preview_without_window_id(bool accept = true);

// The command line after the program name, as WinMain receives it.
std::string join_command_line(int argc, char** argv, bool with_program);

}  // namespace plat
