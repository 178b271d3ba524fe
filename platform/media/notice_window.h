// For the media tests: a window that records the MM_MCINOTIFY notices it gets, and a
// message loop run for a stretch of virtual time.
#pragma once
#include <vector>

#include "winapi.h"

namespace media_test {

struct Notice {
  WPARAM code;
  LPARAM device;
  DWORD at;  // tick of arrival
};

inline std::vector<Notice>& notices() {
  static std::vector<Notice> n;
  return n;
}

inline constexpr UINT_PTR kPumpTimer = 99;

inline LRESULT CALLBACK notice_proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (m == MM_MCINOTIFY) notices().push_back({wp, lp, GetTickCount()});
  if (m == WM_TIMER && wp == kPumpTimer) PostQuitMessage(0);
  return DefWindowProc(h, m, wp, lp);
}

// A popup of a black class; the notices so far are forgotten.
inline HWND notice_window(int x, int y, int w, int h, DWORD style = WS_POPUP) {
  notices().clear();
  WNDCLASS wc{};
  wc.lpfnWndProc = notice_proc;
  wc.lpszClassName = "MediaNoticeWindow";
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  RegisterClass(&wc);
  return CreateWindowEx(0, "MediaNoticeWindow", "media", style, x, y, w, h, nullptr, nullptr, nullptr, nullptr);
}

// Runs the message loop until `ms` of virtual time have passed.
inline void pump(HWND window, UINT ms) {
  SetTimer(window, kPumpTimer, ms, nullptr);
  MSG msg;
  while (GetMessage(&msg, nullptr, 0, 0) > 0) DispatchMessage(&msg);
  KillTimer(window, kPumpTimer);
}

}  // namespace media_test
