// Small Xlib helpers of the back ends: where a colour channel sits in a true-colour
// pixel, and an error handler that notes errors instead of ending the process (Xlib's
// default), for requests that may fail (a foreign window gone, a refused read).
#pragma once
#include <X11/Xlib.h>

#include <atomic>

namespace plat::backend {

// The last error noted since it was cleared (0: none).
inline std::atomic<int>& x_error() {
  static std::atomic<int> code{0};
  return code;
}
inline int note_x_error(Display*, XErrorEvent* e) {
  x_error() = e->error_code ? e->error_code : 1;
  return 0;
}

inline int shift_of(unsigned long mask) {
  int s = 0;
  if (!mask) return 0;
  while (!(mask & 1)) {
    mask >>= 1;
    ++s;
  }
  return s;
}

inline int bits_of(unsigned long mask) {
  int n = 0;
  for (; mask; mask >>= 1) n += mask & 1;
  return n;
}

}  // namespace plat::backend
