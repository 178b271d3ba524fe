#include "nview_binding.h"

#include <string>

namespace ovrelle {
namespace {

using LoadJpgProc = HBITMAP(WINAPI*)(LPCSTR);
LoadJpgProc g_load_jpg = nullptr;

std::string folder_of(const std::string& path) {
  const auto cut = path.find_last_of('\\');
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

std::string with_backslash(std::string dir) {
  if (!dir.empty() && dir.back() != '\\') dir += '\\';
  return dir;
}

// The library of that file, as the loader finds it (a program started from the folder
// of built programs finds there the library built beside it).
LoadJpgProc bind_file(const std::string& file) {
  HMODULE lib = LoadLibrary(file.c_str());
  if (!lib) return nullptr;
  auto proc = proc_cast<LoadJpgProc>(GetProcAddress(lib, "Load_JPG"));
  if (!proc) FreeLibrary(lib);
  return proc;  // a bound library stays loaded while the program runs
}

}  // namespace

bool BindNviewLib() {
  if (g_load_jpg) return true;
  char own[MAX_PATH] = {};
  GetModuleFileName(nullptr, own, sizeof own);
  char system[MAX_PATH] = {};
  GetSystemDirectory(system, sizeof system);
  for (const std::string& dir : {folder_of(own), with_backslash(system)}) {
    if (dir.empty()) continue;
    g_load_jpg = bind_file(dir + "NVIEWLIB.DLL");
    if (g_load_jpg) return true;
  }
  return false;
}

HBITMAP LoadJpg(const char* path) { return g_load_jpg ? g_load_jpg(path) : nullptr; }

}  // namespace ovrelle
