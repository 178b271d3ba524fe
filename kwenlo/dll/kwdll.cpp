#include "kwdll.h"

#include <string>

#include "kernel/paths.h"
#include "kernel/process.h"
#include "power_library.h"
#include "shell/display_power.h"

namespace kwenlo {

InstallPaths install_paths() {
  char sys[MAX_PATH] = "", win[MAX_PATH] = "";
  GetSystemDirectory(sys, sizeof sys);
  GetWindowsDirectory(win, sizeof win);
  const std::string built = plat::paths::to_windows(plat::paths::bin_dir());
  return {std::string(sys) + "\\KWSS.EXE", std::string(sys) + "\\" + kInstalledSaver,
          std::string(win) + "\\KWENTRAY.EXE", std::string(win) + "\\Kwentray.exe",
          built + "\\kwss.exe", built + "\\kwentray.exe"};
}

namespace {

// Tells the user which step failed, with the system's reason.
void report(HWND hwnd, const std::string& what, DWORD error) {
  char reason[256] = "";
  FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, reason,
                sizeof reason, nullptr);
  std::string text = what + "\n" + reason;
  MessageBox(hwnd, text.c_str(), "Kwenlo Setup", MB_OK | MB_ICONERROR);
}

// A file not in place is copied there from the built program; one in place is kept.
void provide(const std::string& where, const std::string& built) {
  if (GetFileAttributes(where.c_str()) == INVALID_FILE_ATTRIBUTES) CopyFile(built.c_str(), where.c_str(), TRUE);
}

}  // namespace
}  // namespace kwenlo

extern "C" {

// The library needs no connection of its own: the platform's display-power service
// is always there, so loading never fails.
BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }

LONG WINAPI DPMS_SetState(LONG state) {
  return static_cast<SHORT>(plat::power::set_state(static_cast<SHORT>(static_cast<WORD>(state))));
}

LONG WINAPI DPMS_GetCapabilities() { return static_cast<SHORT>(plat::power::capabilities()); }

LONG WINAPI KW_GetVersion() { return static_cast<SHORT>(kwenlo::kVersion); }

void WINAPI Install(HWND hwnd, HINSTANCE, LPSTR, int) {
  using kwenlo::report;
  const kwenlo::InstallPaths p = kwenlo::install_paths();
  // The setup copies the saver and the tray utility to where the moves below take
  // them from; run from the build, nothing did, and the built programs stand in.
  kwenlo::provide(p.saver_from, p.saver_built);
  kwenlo::provide(p.tray_from, p.tray_built);
  // Each file replaces the installed one in one step, so a failure never leaves the
  // user without a saver. A failed move is reported and the installation goes on: the
  // tray utility already in place is started all the same.
  if (!MoveFileEx(p.saver_from.c_str(), p.saver_to.c_str(), MOVEFILE_REPLACE_EXISTING))
    report(hwnd, "Kwenlo could not install " + p.saver_to + " from " + p.saver_from + ".", GetLastError());
  if (!MoveFileEx(p.tray_from.c_str(), p.tray_to.c_str(), MOVEFILE_REPLACE_EXISTING))
    report(hwnd, "Kwenlo could not install " + p.tray_to + " from " + p.tray_from + ".", GetLastError());
  // The tray utility by its full path, with no arguments.
  std::string line = plat::join_words({p.tray_to});
  STARTUPINFO si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESHOWWINDOW;
  si.wShowWindow = SW_SHOWNORMAL;
  PROCESS_INFORMATION pi{};
  if (!CreateProcess(p.tray_to.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    report(hwnd, "Kwenlo could not start " + p.tray_to + ".", GetLastError());
    return;
  }
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
}

}  // extern "C"
