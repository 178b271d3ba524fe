// Windows help. The help files are not part of the collection and there is no help
// viewer: a request is an event, and where its file is not there the user is told so
// in a message box that names it.
#include <string>

#include "kernel/eventlog.h"
#include "win_dialog.h"
#include "win_file.h"
#include "win_shell.h"
#include "win_user.h"

namespace {

bool exists(const std::string& path) {
  const DWORD a = GetFileAttributes(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

// Whether the help file is there: a path as given, a bare name beside the program or in
// the Windows folder and its HELP and SYSTEM folders.
bool help_file_found(const std::string& name) {
  if (name.empty()) return false;
  if (name.find_first_of("\\/:") != std::string::npos) return exists(name);
  char module[MAX_PATH] = {};
  std::string dir(module, GetModuleFileName(nullptr, module, sizeof module));
  dir = dir.substr(0, dir.find_last_of('\\') == std::string::npos ? 0 : dir.find_last_of('\\') + 1);
  for (const std::string& folder : {dir, std::string("C:\\WINDOWS\\"), std::string("C:\\WINDOWS\\HELP\\"),
                                    std::string("C:\\WINDOWS\\SYSTEM\\")})
    if (!folder.empty() && exists(folder + name)) return true;
  return false;
}

}  // namespace

BOOL WinHelp(HWND hwnd, LPCSTR file, UINT command, ULONG_PTR data) {
  std::string name = file ? file : "";
  if (command == HELP_WM_HELP || command == HELP_CONTEXTMENU) {
    // The control's topic from the (id, topic) pairs; nothing when it has none.
    const DWORD* pairs = reinterpret_cast<const DWORD*>(data);
    int id = static_cast<int>(GetWindowLongPtr(hwnd, GWLP_ID));
    std::string topic = "none";
    for (int i = 0; pairs && i < 512 && (pairs[i] || pairs[i + 1]); i += 2)
      if (static_cast<int>(pairs[i]) == id) {
        topic = std::to_string(pairs[i + 1]);
        break;
      }
    plat::event("winhelp " + name + " control " + std::to_string(id) + " topic " + topic);
  } else if (command == HELP_CONTEXT || command == HELP_CONTEXTPOPUP) {
    plat::event("winhelp " + name + " topic " + std::to_string(data));
  } else if (command == HELP_KEY) {
    const char* key = reinterpret_cast<const char*>(data);
    plat::event("winhelp " + name + " key " + (key ? key : ""));
  } else if (command == HELP_QUIT) {
    plat::event("winhelp quit");
    return TRUE;
  } else {
    plat::event("winhelp " + name + " command " + std::to_string(command));
  }
  if (!help_file_found(name)) {
    const std::string text = "Cannot find the help file " + name + ".";
    MessageBox(hwnd, text.c_str(), "Help", MB_OK);
  }
  return TRUE;
}
