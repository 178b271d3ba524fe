#include "settings.h"

#include "winapi.h"

namespace glimmora {

std::string IniPathFor(const std::string& program_file) {
  std::string dir = program_file;
  std::size_t slash = dir.find_last_of('\\');
  dir = slash == std::string::npos ? std::string() : dir.substr(0, slash);
  std::string path = dir + "\\GLIMMORA.INI";
  std::string out;
  for (char c : path) {
    if (c == '\\' && !out.empty() && out.back() == '\\') continue;
    out += c;
  }
  return out;
}

std::string IniPath() {
  char buf[MAX_PATH] = {};
  GetModuleFileName(nullptr, buf, sizeof buf);
  return IniPathFor(buf);
}

int SpeedDelay(int speed) {
  static const int kDelays[] = {1000, 500, 100, 20, 5, 0};
  if (speed < 0) speed = 0;
  if (speed > 5) speed = 5;
  return kDelays[speed];
}

vcl::TIniFile SettingsFile() { return vcl::TIniFile(IniPath()); }

}  // namespace glimmora
