#include "frameworks/forms/picture_codecs.h"

#include <cstring>
#include <vector>

#include <png.h>

#include "gdi/dib.h"

namespace forms::detail {

// A top-down 32-bit BGRX image to a bitmap of the screen's format.
HBITMAP bitmap_from_pixels(int w, int h, const std::vector<std::uint32_t>& bgrx) {
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biHeight = -h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  HDC screen = GetDC(nullptr);
  HBITMAP bmp = CreateDIBitmap(screen, &bi.bmiHeader, CBM_INIT, bgrx.data(), &bi, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  return bmp;
}

HBITMAP bitmap_from_png(const std::string& bytes) {
  int w = 0, h = 0;
  std::vector<std::uint32_t> px;
  return decode_png(bytes, w, h, px) ? bitmap_from_pixels(w, h, px) : nullptr;
}

bool decode_png(const std::string& bytes, int& w, int& h, std::vector<std::uint32_t>& px) {
  if (bytes.size() < 8 || bytes.compare(0, 4, "\x89PNG") != 0) return false;
  png_image img;
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&img, bytes.data(), bytes.size())) return false;
  img.format = PNG_FORMAT_BGRA;
  if (!plat::gdi::picture_size_ok(img.width, img.height)) {
    png_image_free(&img);
    return false;
  }
  px.assign(static_cast<size_t>(img.width) * img.height, 0);
  if (!png_image_finish_read(&img, nullptr, px.data(), 0, nullptr)) {
    png_image_free(&img);
    return false;
  }
  // Composed over black: each channel weighed by the pixel's opacity.
  for (auto& v : px) {
    std::uint32_t a = v >> 24;
    if (a == 255) {
      v &= 0xFFFFFF;
      continue;
    }
    std::uint32_t r = (v >> 16 & 0xFF) * a / 255, g = (v >> 8 & 0xFF) * a / 255, b = (v & 0xFF) * a / 255;
    v = r << 16 | g << 8 | b;
  }
  w = static_cast<int>(img.width);
  h = static_cast<int>(img.height);
  return true;
}

}  // namespace forms::detail
