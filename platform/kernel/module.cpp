// Modules: our own shared objects, opened by absolute path only.
#include <dirent.h>
#include <dlfcn.h>

#include <cctype>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "kernel/paths.h"
#include "kernel/process.h"
#include "kernel/strings.h"
#include "win_module.h"

namespace fs = std::filesystem;

namespace {

constexpr DWORD ERROR_DLL_INIT_FAILED = 1114;
constexpr DWORD DLL_PROCESS_DETACH = 0;
constexpr DWORD DLL_PROCESS_ATTACH = 1;
using DllMainProc = BOOL (*)(HINSTANCE, DWORD, LPVOID);

// The program's own module: the classic image base of a 32-bit program.
HMODULE program_module() { return reinterpret_cast<HMODULE>(static_cast<std::uintptr_t>(0x400000)); }

struct Module {
  void* dl = nullptr;
  fs::path path;
  int refs = 0;
};

struct Modules {
  std::recursive_mutex m;  // DllMain may load other libraries
  std::map<HMODULE, Module> loaded;
};
Modules& modules() {
  static Modules* m = new Modules;
  return *m;
}

// A regular file in `dir` whose name matches `name` without regard to case.
std::optional<fs::path> find_in_dir(const fs::path& dir, std::string_view name) {
  if (name.empty() || name == "." || name == ".." ||
      name.find_first_of("/\\") != std::string_view::npos)
    return std::nullopt;
  std::error_code ec;
  fs::path exact = dir / std::string(name);
  if (fs::is_regular_file(exact, ec)) return exact;
  std::optional<fs::path> found;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string n = it->path().filename().string();
    if (plat::str::iequal(n, name) && it->is_regular_file(ec) && (!found || n < found->filename().string()))
      found = it->path();
  }
  return found;
}

bool inside(const fs::path& p, const fs::path& dir) {
  std::error_code ec;
  fs::path a = fs::weakly_canonical(p, ec);
  if (ec) return false;
  fs::path b = fs::weakly_canonical(dir, ec);
  if (ec) return false;
  auto ai = a.begin();
  for (auto bi = b.begin(); bi != b.end(); ++bi, ++ai) {
    if (bi->empty()) continue;  // a trailing separator
    if (ai == a.end() || *ai != *bi) return false;
  }
  return true;
}

std::string file_part(std::string_view s) {
  auto pos = s.find_last_of("\\/");
  return std::string(pos == std::string_view::npos ? s : s.substr(pos + 1));
}

// The host file a module name stands for, or nullopt (with the error set).
std::optional<fs::path> resolve(std::string_view name) {
  fs::path bin = plat::paths::bin_dir();
  std::optional<fs::path> host;
  if (name.find_first_of("\\/:") == std::string_view::npos) {
    if (name == "." || name == "..") {
      SetLastError(ERROR_MOD_NOT_FOUND);
      return std::nullopt;
    }
    host = find_in_dir(bin, name);
    if (!host && name.find('.') == std::string_view::npos)
      host = find_in_dir(bin, std::string(name) + ".dll");  // Windows adds ".dll"
  } else {
    auto mapped = plat::paths::to_host(name);
    std::error_code ec;
    if (mapped && fs::is_regular_file(*mapped, ec)) {
      host = mapped;
    } else if (mapped && plat::paths::stands_in_system_folder()) {
      // A program that stands in the system folder finds there the libraries built
      // beside it.
      auto sys = plat::paths::to_host("C:\\WINDOWS\\SYSTEM");
      if (sys && inside(mapped->parent_path(), *sys) && inside(*sys, mapped->parent_path()))
        host = find_in_dir(bin, file_part(name));
    }
  }
  if (!host) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return std::nullopt;
  }
  // Only our own shared objects: the folder of built programs, the root, or the
  // folder of the user's the program was started from.
  auto own = plat::paths::own_host_folder();
  const bool beside_program = own && inside(host->parent_path(), *own) && inside(*own, host->parent_path());
  if (!inside(*host, bin) && !inside(*host, plat::paths::root()) && !beside_program) {
    SetLastError(ERROR_ACCESS_DENIED);
    return std::nullopt;
  }
  std::error_code ec;
  fs::path canon = fs::canonical(*host, ec);
  if (ec) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return std::nullopt;
  }
  return canon;
}

// The Windows path GetModuleFileName reports: the program's own path for the program;
// for a library of ours, its name in the program's folder (the system folder), else
// the Windows form of the file it was loaded from.
std::optional<std::string> module_windows_name(const void* module) {
  if (module == program_module()) return plat::paths::module_path();
  auto& ms = modules();
  std::lock_guard g(ms.m);
  auto it = ms.loaded.find(static_cast<HMODULE>(const_cast<void*>(module)));
  if (it == ms.loaded.end()) return std::nullopt;
  if (inside(it->second.path, plat::paths::bin_dir()))
    return plat::paths::system_directory() + "\\" + it->second.path.filename().string();
  return plat::paths::to_windows(it->second.path);
}

[[maybe_unused]] const bool g_name_hook_set = (plat::paths::set_module_name_hook(module_windows_name), true);

}  // namespace

namespace plat {
HMODULE user_module() { return reinterpret_cast<HMODULE>(static_cast<std::uintptr_t>(0x7E410000)); }
}  // namespace plat

HMODULE LoadLibraryEx(LPCSTR name, HANDLE, DWORD) {
  if (!name || !*name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto path = resolve(name);
  if (!path) return nullptr;
  auto& ms = modules();
  std::lock_guard g(ms.m);
  void* dl = ::dlopen(path->c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!dl) {
    SetLastError(ERROR_BAD_FORMAT);
    return nullptr;
  }
  HMODULE h = reinterpret_cast<HMODULE>(dl);
  auto it = ms.loaded.find(h);
  if (it != ms.loaded.end()) {
    ++it->second.refs;
    SetLastError(NO_ERROR);
    return h;
  }
  ms.loaded[h] = Module{dl, *path, 1};
  if (auto entry = reinterpret_cast<DllMainProc>(::dlsym(dl, "DllMain"))) {
    if (!entry(h, DLL_PROCESS_ATTACH, nullptr)) {
      ms.loaded.erase(h);
      ::dlclose(dl);
      SetLastError(ERROR_DLL_INIT_FAILED);
      return nullptr;
    }
  }
  SetLastError(NO_ERROR);
  return h;
}

HMODULE LoadLibrary(LPCSTR name) { return LoadLibraryEx(name, nullptr, 0); }

BOOL FreeLibrary(HMODULE h) {
  auto& ms = modules();
  std::lock_guard g(ms.m);
  auto it = ms.loaded.find(h);
  if (it == ms.loaded.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  void* dl = it->second.dl;
  if (--it->second.refs == 0) {
    ms.loaded.erase(it);
    if (auto entry = reinterpret_cast<DllMainProc>(::dlsym(dl, "DllMain")))
      entry(h, DLL_PROCESS_DETACH, nullptr);
  }
  ::dlclose(dl);
  return TRUE;
}

FARPROC GetProcAddress(HMODULE h, LPCSTR name) {
  if (!name || IS_INTRESOURCE(name)) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  void* dl = nullptr;
  {
    auto& ms = modules();
    std::lock_guard g(ms.m);
    auto it = ms.loaded.find(h);
    if (it != ms.loaded.end()) dl = it->second.dl;
  }
  if (!dl && h == program_module()) {
    static void* self = ::dlopen(nullptr, RTLD_NOW);
    dl = self;
  }
  if (!dl) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  void* sym = ::dlsym(dl, name);
  if (!sym) {
    // A decorated name: "_Name@16" is exported as "Name".
    std::string n = name;
    if (!n.empty() && n[0] == '_') n.erase(0, 1);
    if (auto at = n.find('@'); at != std::string::npos) n.erase(at);
    if (n != name && !n.empty()) sym = ::dlsym(dl, n.c_str());
  }
  if (!sym) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<FARPROC>(sym);
}

HMODULE GetModuleHandle(LPCSTR name) {
  if (!name) return program_module();
  std::string n = file_part(name);
  std::string base = n;
  if (auto dot = base.rfind('.'); dot != std::string::npos) base.erase(dot);
  if (plat::str::iequal(base, "user") || plat::str::iequal(base, "user32")) return plat::user_module();
  auto& ms = modules();
  std::lock_guard g(ms.m);
  for (auto& [h, m] : ms.loaded) {
    std::string f = m.path.filename().string();
    if (plat::str::iequal(f, n) || plat::str::iequal(f, n + ".dll")) return h;
  }
  SetLastError(ERROR_MOD_NOT_FOUND);
  return nullptr;
}
