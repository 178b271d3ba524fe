/*
 * Turns the start command line into a run mode. SplitArgs cuts the line into words, and
 * ParseSaverCommandLine takes the first word as the switch and, for /p and /a, the second as a
 * window number. The outcome is returned in a SaverCommand; neither function touches the
 * program-wide variables defined here.
 */
#include "command_line.h"

#include <cctype>

#include "frameworks/vcl/vcl.h"

namespace glimmora {

int SaverMode = kSettings;
HWND SavedForeground = nullptr;
HWND ParentWindow = nullptr;
int Country = 43;

std::vector<std::string> SplitArgs(const char* line) {
  std::vector<std::string> out;
  std::string cur;
  bool quoted = false, any = false;
  for (const char* p = line ? line : ""; *p; ++p) {
    if (*p == '"') {
      quoted = !quoted;
      any = true;
    } else if ((*p == ' ' || *p == '\t') && !quoted) {
      if (any) out.push_back(cur);
      cur.clear();
      any = false;
    } else {
      cur += *p;
      any = true;
    }
  }
  if (any) out.push_back(cur);
  return out;
}

SaverCommand ParseSaverCommandLine(const std::vector<std::string>& args) {
  SaverCommand cmd;
  if (args.empty()) return cmd;
  // The first character is dropped whatever it is; a lone character leaves an empty switch, which
  // ends in kRun.
  std::string first = args[0].size() > 1 ? args[0].substr(1) : std::string();
  for (char& c : first) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  auto parent = [&] {
    auto v = vcl::TryStrToInt(args[1]);
    // Digits alone count: "-5" gives 0 even though it converts.
    bool decimal = !args[1].empty() && args[1].find_first_not_of("0123456789") == std::string::npos;
    return decimal && v ? static_cast<ULONG_PTR>(*v) : 0;
  };
  if (first == "C") {
    cmd.mode = kSettingsOwned;
    cmd.save_foreground = true;
  } else if (first == "A" && args.size() >= 2) {
    cmd.mode = kChangePassword;
    cmd.parent = parent();
  } else if (first == "P" && args.size() >= 2) {
    cmd.mode = kPreview;
    cmd.parent = parent();
  } else if (first.size() > 1 && first[0] == 'C' && first[1] == ':') {
    // "/c:<window>": the settings, owned by the window the Display settings name.
    cmd.mode = kSettingsOwned;
    cmd.save_foreground = true;
  } else {
    cmd.mode = kRun;
    cmd.save_foreground = true;
  }
  return cmd;
}

}  // namespace glimmora
