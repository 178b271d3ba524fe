// Windows-path helpers shared by the layer's file and folder dialogs.
#pragma once
#include <string>

#include "win_file.h"

namespace plat::shell {

inline std::string join(const std::string& folder, const std::string& name) {
  return folder.empty() || folder.back() == '\\' ? folder + name : folder + "\\" + name;
}

inline bool is_folder(const std::string& path) {
  DWORD a = GetFileAttributes(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// The folder holding `path` ("" when it names none); a drive's root keeps its separator.
inline std::string folder_of(const std::string& path) {
  size_t cut = path.find_last_of('\\');
  if (cut == std::string::npos) return "";
  return cut <= 2 ? path.substr(0, cut + 1) : path.substr(0, cut);
}

}  // namespace plat::shell
