// Scripts that drive a program from outside (SAVERS_SCRIPT): one action per line,
// "at <virtual ms> <action> [arguments]", "#" starts a comment.
//
//   snap <png path>            move <x> <y>              click left|right|middle|double <x> <y>
//   key <name>[+<name>...]     keydown <name>            keyup <name>
//   text <characters>          dlg set <id> "<text>"     dlg check <id> [0|1|2]
//   dlg select <id> <index>|"<text>"                     dlg click <id>
//   tray click left|right|double                          menu <item id>
//   away (the user switches to another program)           expect-exit <code>
// "dlg select" also picks a tab of a tab control and moves a track bar's thumb.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat::script {

struct Action {
  std::uint64_t at = 0;
  int line = 0;
  std::string verb;
  std::vector<std::string> args;
};

struct Script {
  std::vector<Action> actions;  // in time order (stable for equal times)
};

// Parses a script. A line that is not understood is left out and reported in
// `errors` as "line N: <what is wrong>"; the other lines still make the script.
// True when every line was understood.
bool parse(std::string_view text, Script& out, std::vector<std::string>& errors);
// The same with the reports in one text, one a line.
bool parse(std::string_view text, Script& out, std::string& errors);

// Makes `s` the running script of the process (the main thread runs its actions
// from its message queue as they fall due); replaces any previous one.
void install(Script s);
void clear();
bool active();

// The time of the next action (kForever when none) and whether it is a "dlg" one.
std::uint64_t next_time();
std::optional<std::uint64_t> next_dialog_time();

// Runs every action due at the current virtual time.
void run_due();

// An expect-exit decided the run: thrown out of the message loop when the program
// is still running at that time (code 99), caught by the program entry.
struct ScriptExit {
  int code;
};

// Called by the program entry when the program ends with `code`: the exit code the
// process should have (99 when an expect-exit fails).
int verdict(int code);

}  // namespace plat::script
