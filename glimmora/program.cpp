// The program's main block: the command line chooses the full-screen run, the
// preview or the password change.
#include "command_line.h"
#include "config_dialog.h"
#include "full_screen.h"
#include "scrnsave.h"
#include "settings.h"

namespace glimmora {
namespace {

TSaverBasics* preview_thread = nullptr;
RECT preview_rect{};

LRESULT CALLBACK PreviewWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_CLOSE:
    case WM_DESTROY:
      PostQuitMessage(0);
      break;
    case WM_PAINT:
      if (preview_thread) preview_thread->AddDirtyRect(preview_rect);
      break;
    default:
      break;
  }
  return DefWindowProc(hwnd, msg, wp, lp);
}

void RunPreview(HWND parent) {
  WNDCLASS wc{};
  wc.style = CS_PARENTDC;
  wc.lpfnWndProc = PreviewWndProc;
  wc.hInstance = GetModuleHandle(nullptr);
  wc.lpszClassName = "GlimmorantPreview";
  RegisterClass(&wc);
  HWND child;
  if (IsWindow(parent)) {
    GetClientRect(parent, &preview_rect);
    child = CreateWindowEx(0, wc.lpszClassName, "", WS_CHILD | WS_VISIBLE | WS_DISABLED, 0, 0,
                           preview_rect.right, preview_rect.bottom, parent, nullptr, wc.hInstance, nullptr);
  } else {
    // A window of another program: the back end shows the screen in it.
    preview_rect = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    child = CreateWindowEx(0, wc.lpszClassName, "", WS_POPUP | WS_VISIBLE | WS_DISABLED, 0, 0,
                           preview_rect.right, preview_rect.bottom, nullptr, nullptr, wc.hInstance, nullptr);
  }
  if (!child) return;
  HDC dc = GetDC(child);
  {
    vcl::TCanvas canvas(dc);
    auto thread = vcl::StartThread<TSaverThread>(&canvas, preview_rect);
    preview_thread = thread.get();
    while (vcl::Application().HandleMessage()) {
    }
    thread->Stop();
    preview_thread = nullptr;
  }
  ReleaseDC(child, dc);
  if (IsWindow(child)) DestroyWindow(child);
}

}  // namespace

int ProgramStart(const char* cmd_line) {
  vcl::Application().Initialize();
  vcl::Application().Title = "Glimmorant ScreenSaver";
  Country = 43;
  SaverCommand cmd = ParseSaverCommandLine(SplitArgs(cmd_line));
  SaverMode = cmd.mode;
  ParentWindow = reinterpret_cast<HWND>(cmd.parent);
  SavedForeground = cmd.save_foreground ? GetForegroundWindow() : nullptr;
  switch (SaverMode) {
    case kRun: {
      auto form = vcl::CreateForm<TfrmFullScreen>();
      vcl::Application().Run();
      form.reset();
      if (SavedForeground && IsWindow(SavedForeground)) SetForegroundWindow(SavedForeground);
      return 0;
    }
    case kPreview:
      if (cmd.parent) RunPreview(ParentWindow);
      return 0;
    case kChangePassword:
      // A handle that is no window here (the Display settings of another program)
      // cannot own the dialog: it then has none.
      if (cmd.parent) PwdChangePasswordA("SCRSAVE", IsWindow(ParentWindow) ? ParentWindow : nullptr, 0, 0);
      return 0;
    default:
      RunConfigDialog();
      if (SavedForeground && IsWindow(SavedForeground)) SetForegroundWindow(SavedForeground);
      return 0;
  }
}

}  // namespace glimmora

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR cmd_line, int) { return glimmora::ProgramStart(cmd_line); }
