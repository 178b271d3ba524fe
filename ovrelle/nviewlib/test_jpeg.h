// For tests: JPEG files written through libjpeg-turbo (the test must link it).
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace nview::testing {

struct JpegOptions {
  int quality = 95;
  bool progressive = false;
  bool gray = false;
};

// A w × h picture whose pixel (x, y) is colour(x, y) as 0x00RRGGBB.
inline std::string MakeJpeg(int w, int h, const std::function<std::uint32_t(int, int)>& colour,
                            JpegOptions opt = {}) {
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* buf = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &buf, &size);
  c.image_width = static_cast<JDIMENSION>(w);
  c.image_height = static_cast<JDIMENSION>(h);
  c.input_components = opt.gray ? 1 : 3;
  c.in_color_space = opt.gray ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, opt.quality, TRUE);
  if (opt.progressive) jpeg_simple_progression(&c);
  jpeg_start_compress(&c, TRUE);
  std::vector<unsigned char> row(static_cast<std::size_t>(w) * 3);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      std::uint32_t v = colour(x, y);
      if (opt.gray) {
        row[static_cast<std::size_t>(x)] = static_cast<unsigned char>(v & 0xFF);
      } else {
        row[3 * static_cast<std::size_t>(x)] = static_cast<unsigned char>(v >> 16);
        row[3 * static_cast<std::size_t>(x) + 1] = static_cast<unsigned char>(v >> 8);
        row[3 * static_cast<std::size_t>(x) + 2] = static_cast<unsigned char>(v);
      }
    }
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&c, &r, 1);
  }
  jpeg_finish_compress(&c);
  std::string out(reinterpret_cast<const char*>(buf), size);
  jpeg_destroy_compress(&c);
  std::free(buf);
  return out;
}

inline std::string SolidJpeg(int w, int h, std::uint32_t rgb) {
  return MakeJpeg(w, h, [rgb](int, int) { return rgb; });
}

// Each channel within `tol` of the other's.
inline bool Near(std::uint32_t a, std::uint32_t b, int tol = 6) {
  for (int s : {0, 8, 16}) {
    int d = static_cast<int>((a >> s) & 0xFF) - static_cast<int>((b >> s) & 0xFF);
    if (d < -tol || d > tol) return false;
  }
  return true;
}

}  // namespace nview::testing
