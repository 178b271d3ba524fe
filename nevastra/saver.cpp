#include "saver.h"

#include <cstring>

#include "render.h"
#include "settings.h"

namespace {

HANDLE g_thread = nullptr;
HBRUSH g_blackBrush = nullptr;

bool MouseFlight() { return g_settings.flight.sight == kSightMouse; }

}  // namespace

bool IsTestRun(const char* commandLine) {
  return commandLine && *commandLine && std::strstr(commandLine, kTestSwitch) != nullptr;
}

DWORD WINAPI RenderThread(LPVOID param) {
  // A window that went away before the first erase: nothing to draw.
  if (!g_settings.running) return 0;
  HWND window = static_cast<HWND>(param);
  DrawSurface surface;
  surface.Init(window, 0);
  RenderLoop(g_settings, surface);
  surface.Release();
  return 0;
}

LRESULT WINAPI ScreenSaverProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  StarFieldSettings& s = g_settings;
  bool handled = false;
  switch (msg) {
    case WM_CREATE:
      g_blackBrush = CreateSolidBrush(RGB(0, 0, 0));
      s.testMode = IsTestRun(GetCommandLine()) ? 1 : 0;
      s.leftButton = s.middleButton = s.rightButton = 0;
      s.running = 1;
      StartClock();
      g_thread = CreateThread(nullptr, 0, RenderThread, hwnd, CREATE_SUSPENDED, nullptr);
      break;
    case WM_ERASEBKGND:
      if (g_thread) {
        ResumeThread(g_thread);
      } else {
        RECT rc{};
        GetClientRect(hwnd, &rc);
        HDC dc = GetDC(hwnd);
        FillRect(dc, &rc, g_blackBrush);
        ReleaseDC(hwnd, dc);
      }
      break;
    case WM_DESTROY:
      s.running = 0;
      if (g_thread) {
        // Never killed: a thread still drawing after the wait is logged and left to
        // end with the process.
        ResumeThread(g_thread);
        if (WaitForSingleObject(g_thread, kThreadStopWaitMs) == WAIT_TIMEOUT)
          plat::thread_left_running(g_thread, "the star flight's drawing thread");
        else
          CloseHandle(g_thread);
        g_thread = nullptr;
      }
      if (g_blackBrush) {
        DeleteObject(g_blackBrush);
        g_blackBrush = nullptr;
      }
      break;
    case WM_MOUSEMOVE:
      s.leftButton = (wp & MK_LBUTTON) ? 1 : 0;
      s.middleButton = (wp & MK_MBUTTON) ? 1 : 0;
      s.rightButton = (wp & MK_RBUTTON) ? 1 : 0;
      s.SetMouseAngles(static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp)));
      if (MouseFlight() || s.ignoreMouseMove) return 0;
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
      s.leftButton = msg == WM_LBUTTONDOWN;
      handled = true;
      break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
      s.rightButton = msg == WM_RBUTTONDOWN;
      handled = true;
      break;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
      s.middleButton = msg == WM_MBUTTONDOWN;
      handled = true;
      break;
    default:
      break;
  }
  if (handled && (MouseFlight() || s.ignoreMouseClick)) return 0;
  return DefScreenSaverProc(hwnd, msg, wp, lp);
}

BOOL WINAPI RegisterDialogClasses(HANDLE) { return TRUE; }
