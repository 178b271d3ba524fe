/*
 * Splits the command line into library, entry and arguments, loads the library, calls the entry
 * and unloads the library again. WinMain leaves all checking of the typed text to ParseRundllLine,
 * so nothing is loaded until the line has passed. Each failure ends in one message on stderr and
 * exit code 1, while a call that returns gives 0, since an entry has no result of its own.
 */
#include "rundll32.h"

#include <cstdio>
#include <vector>

#include "kernel/paths.h"
#include "win_main.h"

namespace {

constexpr char kUsage[] = "usage: rundll32 <library>,<entry> [arguments]";

bool blank(char c) { return c == ' ' || c == '\t'; }

// The name must be longer than the suffix, so a bare ".dll" is refused. Case does not matter.
bool ends_with_dll(std::string_view name) {
  return name.size() > 4 && plat::paths::iequal(name.substr(name.size() - 4), ".dll");
}

}  // namespace

std::optional<RundllCall> ParseRundllLine(std::string_view line, std::string* error) {
  std::size_t i = 0;
  while (i < line.size() && blank(line[i])) ++i;
  // The target runs to the next blank outside quotes; quotes only group.
  std::string target;
  bool quoted = false;
  // Quotes are dropped and may open anywhere in the target; an unclosed one lets the target run to
  // the end of the line. So "brx.dll",Entry x gives the target brx.dll,Entry and leaves x as the
  // arguments.
  for (; i < line.size() && (quoted || !blank(line[i])); ++i) {
    if (line[i] == '"') quoted = !quoted;
    else target.push_back(line[i]);
  }
  while (i < line.size() && blank(line[i])) ++i;
  const auto comma = target.find(',');
  if (comma == std::string::npos || comma == 0 || comma + 1 == target.size()) {
    *error = kUsage;
    return std::nullopt;
  }
  RundllCall call{target.substr(0, comma), target.substr(comma + 1), std::string(line.substr(i))};
  // A slash, backslash or colon could point outside the folder of built programs, so such names
  // are refused before LoadLibrary sees them.
  if (call.library.find_first_of("\\/:") != std::string::npos || !ends_with_dll(call.library)) {
    *error = "rundll32: " + call.library + ": not a library built with the programs (give its file name, " +
             "ending in .dll, without a folder)";
    return std::nullopt;
  }
  return call;
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR command_line, int show) {
  std::string error;
  auto call = ParseRundllLine(command_line ? command_line : "", &error);
  if (!call) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  HMODULE lib = LoadLibrary(call->library.c_str());
  if (!lib) {
    // The error code is read first, before another call can replace it.
    const DWORD e = GetLastError();
    const std::string folder = plat::paths::bin_dir().string();
    if (e == ERROR_MOD_NOT_FOUND)
      std::fprintf(stderr, "rundll32: %s: no such library in %s\n", call->library.c_str(), folder.c_str());
    else
      std::fprintf(stderr, "rundll32: %s: could not be loaded from %s (error %lu)\n", call->library.c_str(),
                   folder.c_str(), static_cast<unsigned long>(e));
    return 1;
  }
  auto entry = proc_cast<RundllEntry>(GetProcAddress(lib, call->entry.c_str()));
  if (!entry) {
    std::fprintf(stderr, "rundll32: %s has no entry %s\n", call->library.c_str(), call->entry.c_str());
    FreeLibrary(lib);
    return 1;
  }
  // The entry takes a writable, null-terminated string, so it gets its own copy, which lives until
  // the call is over.
  std::vector<char> arguments(call->arguments.begin(), call->arguments.end());
  arguments.push_back('\0');
  entry(nullptr, instance, arguments.data(), show);
  FreeLibrary(lib);
  return 0;
}
