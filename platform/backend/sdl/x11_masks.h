// Where a colour channel sits in an X11 true-colour pixel: its lowest bit and its width.
#pragma once

namespace plat::backend {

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
