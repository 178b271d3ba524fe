#include "frameworks/forms/picture_codecs.h"

#include <cstring>
#include <vector>

#include <png.h>

namespace forms::detail {
namespace {

// A top-down 32-bit BGRX image to a bitmap of the screen's format.
HBITMAP make_bitmap(int w, int h, const std::vector<std::uint32_t>& bgrx) {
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

}  // namespace

HBITMAP bitmap_from_png(const std::string& bytes) {
  if (bytes.size() < 8 || bytes.compare(0, 4, "\x89PNG") != 0) return nullptr;
  png_image img;
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&img, bytes.data(), bytes.size())) return nullptr;
  img.format = PNG_FORMAT_BGRA;
  if (img.width == 0 || img.height == 0 || img.width > kMaxPictureSide || img.height > kMaxPictureSide ||
      static_cast<long long>(img.width) * img.height > kMaxPicturePixels) {
    png_image_free(&img);
    return nullptr;
  }
  std::vector<std::uint32_t> px(static_cast<size_t>(img.width) * img.height);
  if (!png_image_finish_read(&img, nullptr, px.data(), 0, nullptr)) {
    png_image_free(&img);
    return nullptr;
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
  return make_bitmap(static_cast<int>(img.width), static_cast<int>(img.height), px);
}

}  // namespace forms::detail
