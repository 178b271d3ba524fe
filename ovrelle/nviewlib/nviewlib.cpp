// Load_JPG: the platform's JPEG reader (libjpeg-turbo with its own error manager, so a
// damaged or truncated file is refused rather than shown half, and the process never
// ends), within this library's own limits.
#include "nviewlib.h"

#include <string>

#include "gdi/pictures/pictures.h"

namespace nview {

bool DecodeJpeg(const std::uint8_t* data, std::size_t size, Picture& out) {
  out = Picture{};
  if (!data || size < 4 || data[0] != 0xFF || data[1] != 0xD8) return false;
  plat::gdi::RasterPicture raster;
  if (!plat::gdi::decode_jpeg(data, size, raster)) return false;
  const std::int64_t w = raster.w, h = raster.h;
  if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide || w * h > kMaxPixels) return false;
  out.width = raster.w;
  out.height = raster.h;
  out.pixels = std::move(raster.pixels);
  return true;
}

}  // namespace nview

namespace {

// The whole file through the platform; nullopt-like empty result on any failure.
bool read_file(LPCSTR path, std::vector<std::uint8_t>& bytes) {
  HANDLE f = CreateFile(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  DWORD high = 0;
  DWORD low = GetFileSize(f, &high);
  bool ok = low != INVALID_FILE_SIZE && high == 0 && low <= nview::kMaxFileBytes;
  if (ok) {
    bytes.resize(low);
    DWORD got = 0;
    ok = low == 0 || (ReadFile(f, bytes.data(), low, &got, nullptr) && got == low);
  }
  CloseHandle(f);
  return ok;
}

}  // namespace

extern "C" HBITMAP WINAPI Load_JPG(LPCSTR path) {
  if (!path || !*path) return nullptr;
  std::vector<std::uint8_t> bytes;
  if (!read_file(path, bytes)) return nullptr;
  nview::Picture pic;
  if (!nview::DecodeJpeg(bytes.data(), bytes.size(), pic)) return nullptr;
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = pic.width;
  bi.bmiHeader.biHeight = -pic.height;  // top-down rows
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  HDC screen = GetDC(nullptr);
  HBITMAP bmp = CreateDIBitmap(screen, &bi.bmiHeader, CBM_INIT, pic.pixels.data(), &bi, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  return bmp;
}
