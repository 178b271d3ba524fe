// The programs' environment: a copy of the host's, names without regard to case, with
// TEMP, TMP and windir pointing into the root (and OS=Windows_NT when the layer
// reports Windows NT). Changes stay inside the process.
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "kernel/paths.h"
#include "kernel/state.h"
#include "win_file.h"

extern char** environ;

namespace {

// Names that differ just in case compare as equal, so they share one map entry.
struct Less {
  bool operator()(const std::string& a, const std::string& b) const {
    return plat::paths::icompare(a, b) < 0;
  }
};

// The mutex guards the other two fields. While loaded is false, the next call rebuilds vars from
// the host.
struct Env {
  std::mutex m;
  bool loaded = false;
  std::map<std::string, std::string, Less> vars;
};

Env& env() {
  // Created on first use and never freed, so it is ready for the static initialiser below and
  // still valid during exit.
  static Env* e = new Env;
  return *e;
}

const bool registered = (plat::on_reset([] {
                           std::lock_guard g(env().m);
                           env().loaded = false;
                           env().vars.clear();
                         }),
                         true);

// The caller must hold the mutex.
void load(Env& e) {
  if (e.loaded) return;
  e.vars.clear();
  for (char** p = environ; p && *p; ++p) {
    const char* eq = std::strchr(*p, '=');
    // Entries with no "=" or with an empty name are skipped.
    if (!eq || eq == *p) continue;
    e.vars[std::string(*p, static_cast<size_t>(eq - *p))] = eq + 1;
  }
  // Written after the host's copy, so these values replace any the host has.
  std::string temp = plat::paths::temp_directory();
  e.vars["TEMP"] = temp;
  e.vars["TMP"] = temp;
  e.vars["windir"] = plat::paths::windows_directory();
  const char* ver = std::getenv("SAVERS_WINVER");
  // In the other case OS is erased, so a value from the host does not show through.
  if (ver && std::strcmp(ver, "nt") == 0)
    e.vars["OS"] = "Windows_NT";
  else
    e.vars.erase("OS");
  e.loaded = true;
}

}  // namespace

DWORD GetEnvironmentVariable(LPCSTR name, LPSTR buffer, DWORD size) {
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::lock_guard g(env().m);
  load(env());
  auto it = env().vars.find(name);
  if (it == env().vars.end()) {
    SetLastError(ERROR_ENVVAR_NOT_FOUND);
    return 0;
  }
  const std::string& v = it->second;
  // On a short buffer the result counts the terminator, on success it does not: "abc" with size 3
  // returns 4, with size 4 returns 3.
  if (!buffer || v.size() + 1 > size) return static_cast<DWORD>(v.size() + 1);
  std::memcpy(buffer, v.c_str(), v.size() + 1);
  return static_cast<DWORD>(v.size());
}

BOOL SetEnvironmentVariable(LPCSTR name, LPCSTR value) {
  if (!name || !*name || std::strchr(name, '=')) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard g(env().m);
  load(env());
  // A null value removes the variable, while an empty string keeps it set.
  if (value)
    env().vars[name] = value;
  else
    env().vars.erase(name);
  return TRUE;
}

const char* plat_getenv(const char* name) {
  if (!name) return nullptr;
  std::lock_guard g(env().m);
  load(env());
  auto it = env().vars.find(name);
  // The pointer refers to the map's own string, so it holds until that variable is changed or
  // removed, or the layer is reset.
  return it == env().vars.end() ? nullptr : it->second.c_str();
}
