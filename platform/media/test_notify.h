// For the MCI tests: a window that collects the MM_MCINOTIFY messages it gets, and a
// message loop run for a span of the clock.
#pragma once
#include <vector>

#include "winapi.h"

namespace plat::media::testing {

struct Notice {
  WPARAM code;
  LPARAM device;
  DWORD at;  // tick count when it came
};

class NotifyWindow {
 public:
  NotifyWindow() {
    notices().clear();
    WNDCLASS wc{};
    wc.lpfnWndProc = proc;
    wc.lpszClassName = "MciNotifyTest";
    RegisterClass(&wc);
    hwnd = CreateWindowEx(0, "MciNotifyTest", "mci", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  }
  ~NotifyWindow() { DestroyWindow(hwnd); }
  static std::vector<Notice>& notices() {
    static std::vector<Notice> n;
    return n;
  }
  // Runs the message loop until `ms` of virtual time have passed.
  void pump(UINT ms) {
    SetTimer(hwnd, kStop, ms, nullptr);
    MSG msg;
    while (GetMessage(&msg, nullptr, 0, 0) > 0) DispatchMessage(&msg);
    KillTimer(hwnd, kStop);
  }
  HWND hwnd = nullptr;

 private:
  static constexpr UINT_PTR kStop = 99;
  static LRESULT CALLBACK proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
    if (m == MM_MCINOTIFY) notices().push_back({wp, lp, GetTickCount()});
    if (m == WM_TIMER && wp == kStop) PostQuitMessage(0);
    return DefWindowProc(h, m, wp, lp);
  }
};

}  // namespace plat::media::testing
