// For the MCI tests: the notice window of media/notice_window.h as an object that
// goes with its scope.
#pragma once
#include <vector>

#include "media/notice_window.h"

namespace plat::media::testing {

using Notice = media_test::Notice;

class NotifyWindow {
 public:
  NotifyWindow() : hwnd(media_test::notice_window(0, 0, 10, 10)) {}
  ~NotifyWindow() { DestroyWindow(hwnd); }
  static std::vector<Notice>& notices() { return media_test::notices(); }
  // Runs the message loop until `ms` of virtual time have passed.
  void pump(UINT ms) { media_test::pump(hwnd, ms); }
  HWND hwnd = nullptr;
};

}  // namespace plat::media::testing
