// The program's main block: one copy at a time, then the settings forms, the
// password change or the saver run as the command line says.
#include "nview_binding.h"
#include "saver_form.h"
#include "scrnsave.h"
#include "settings_forms.h"
#include "slideshow.h"

namespace ovrelle {

void ChangeSaverPassword(const std::vector<std::string>& args) {
  HWND parent = nullptr;
  if (args.size() > 1)
    if (auto v = vcl::TryStrToInt(args[1])) parent = reinterpret_cast<HWND>(static_cast<INT_PTR>(*v));
  // A handle that is no window here (the Display settings of another program) cannot
  // own the dialog: it then has none.
  PwdChangePasswordA("SCRSAVE", IsWindow(parent) ? parent : nullptr, 0, 0);
}

int ProgramStart(const char* cmd_line) {
  // As the system's loader would: without the library the program does not start.
  if (!BindNviewLib()) {
    MessageBox(nullptr, kMissingLibraryText, kMissingLibraryTitle, MB_OK | MB_ICONSTOP);
    return 1;
  }
  HANDLE mutex = CreateMutex(nullptr, TRUE, "TForm2");
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    if (HWND other = FindWindow("TForm2", nullptr)) SetForegroundWindow(other);
    if (mutex) CloseHandle(mutex);
    return 0;
  }
  vcl::Application().Initialize();
  std::vector<std::string> args = SplitArgs(cmd_line ? cmd_line : "");
  switch (ModeOf(args)) {
    case Mode::Settings:
      RunSettings();
      break;
    case Mode::ChangePassword:
      ChangeSaverPassword(args);
      break;
    case Mode::Preview:
      break;
    case Mode::Run: {
      auto form = vcl::CreateForm<TForm2>();
      vcl::Application().Run();
      form.reset();
      break;
    }
  }
  if (mutex) CloseHandle(mutex);
  return 0;
}

}  // namespace ovrelle

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR cmd_line, int) { return ovrelle::ProgramStart(cmd_line); }
