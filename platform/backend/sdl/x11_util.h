// Small Xlib helpers of the back ends: where a colour channel sits in a true-colour
// pixel.
#pragma once
#include <X11/Xlib.h>

#include <X11/Xutil.h>

#include <cstdint>
#include <cstring>
#include <vector>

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

// One channel of a pixel widened to 8 bits.
inline std::uint32_t channel(unsigned long pixel, unsigned long mask, int shift, int bits) {
  if (bits <= 0) return 0;
  unsigned long v = (pixel & mask) >> shift;
  if (bits >= 8) return static_cast<std::uint32_t>(v >> (bits - 8));
  // Repeats the bits downwards, so the largest value is 255.
  std::uint32_t out = 0;
  for (int have = 0; have < 8; have += bits) out = (out << bits) | static_cast<std::uint32_t>(v);
  int extra = ((8 + bits - 1) / bits) * bits - 8;
  return (out >> extra) & 0xFF;
}

// The top left `w` x `h` pixels of a true-colour image as 0x00RRGGBB, row by row.
inline void image_rgb(XImage* img, int w, int h, std::vector<std::uint32_t>& rgb) {
  rgb.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  const std::uint32_t one = 1;
  unsigned char first = 0;
  std::memcpy(&first, &one, 1);
  const bool host_lsb = first == 1;
  if (img->bits_per_pixel == 32 && img->red_mask == 0xFF0000 && img->green_mask == 0xFF00 &&
      img->blue_mask == 0xFF && img->byte_order == (host_lsb ? LSBFirst : MSBFirst)) {
    // The usual layout: rows of 0x00RRGGBB words.
    for (int y = 0; y < h; ++y) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(img->data + static_cast<std::size_t>(y) * img->bytes_per_line);
      std::uint32_t* out = rgb.data() + static_cast<std::size_t>(y) * w;
      for (int x = 0; x < w; ++x) out[x] = row[x] & 0xFFFFFFu;
    }
    return;
  }
  const int rs = shift_of(img->red_mask), gs = shift_of(img->green_mask), bs = shift_of(img->blue_mask);
  const int rb = bits_of(img->red_mask), gb = bits_of(img->green_mask), bb = bits_of(img->blue_mask);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      unsigned long p = XGetPixel(img, x, y);
      rgb[static_cast<std::size_t>(y) * w + x] =
          channel(p, img->red_mask, rs, rb) << 16 | channel(p, img->green_mask, gs, gb) << 8 | channel(p, img->blue_mask, bs, bb);
    }
}

}  // namespace plat::backend
