// Load_JPG on libjpeg-turbo. The library's errors and warnings come back here through
// our own error manager (a jump out of the decoder), never its default, which would
// end the process; a damaged or truncated file is refused rather than shown half.
#include "nviewlib.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>

#include <jpeglib.h>

namespace nview {
namespace {

struct ErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf jump;
};

[[noreturn]] void on_error(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  std::longjmp(err->jump, 1);
}

// Warnings (corrupt data, a premature end) stop the decode as errors do; trace
// messages are dropped.
void on_message(j_common_ptr cinfo, int level) {
  if (level < 0) on_error(cinfo);
}

void no_output(j_common_ptr) {}

// The decode proper. Only plain data lives in this frame, so the jump out of the
// decoder skips no destructor; the rows go into `out`, sized before decoding starts.
bool decode(jpeg_decompress_struct* cinfo, ErrorManager* err, const std::uint8_t* data, std::size_t size,
            Picture* out) {
  cinfo->err = jpeg_std_error(&err->base);
  err->base.error_exit = on_error;
  err->base.emit_message = on_message;
  err->base.output_message = no_output;
  if (setjmp(err->jump)) {
    jpeg_destroy_decompress(cinfo);
    return false;
  }
  jpeg_create_decompress(cinfo);
  // Progressive pictures keep their coefficients in memory; past this the decoder
  // fails (there is no backing store) instead of growing without bound.
  cinfo->mem->max_memory_to_use = 512L << 20;
  jpeg_mem_src(cinfo, data, static_cast<unsigned long>(size));
  if (jpeg_read_header(cinfo, TRUE) != JPEG_HEADER_OK) {
    jpeg_destroy_decompress(cinfo);
    return false;
  }
  std::int64_t w = cinfo->image_width, h = cinfo->image_height;
  if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide || w * h > kMaxPixels) {
    jpeg_destroy_decompress(cinfo);
    return false;
  }
  cinfo->out_color_space = JCS_EXT_BGRX;  // 0x00RRGGBB words on a little-endian machine
  jpeg_start_decompress(cinfo);
  if (cinfo->output_components != 4 || cinfo->output_width != w || cinfo->output_height != h) {
    jpeg_destroy_decompress(cinfo);
    return false;
  }
  out->pixels.resize(static_cast<std::size_t>(w * h));
  out->width = static_cast<int>(w);
  out->height = static_cast<int>(h);
  while (cinfo->output_scanline < cinfo->output_height) {
    JSAMPROW row = reinterpret_cast<JSAMPROW>(out->pixels.data() + static_cast<std::size_t>(cinfo->output_scanline) * w);
    jpeg_read_scanlines(cinfo, &row, 1);
  }
  jpeg_finish_decompress(cinfo);
  jpeg_destroy_decompress(cinfo);
  return true;
}

}  // namespace

bool DecodeJpeg(const std::uint8_t* data, std::size_t size, Picture& out) {
  out = Picture{};
  if (!data || size < 4 || data[0] != 0xFF || data[1] != 0xD8) return false;
  jpeg_decompress_struct cinfo;
  ErrorManager err;
  std::memset(&cinfo, 0, sizeof cinfo);
  if (!decode(&cinfo, &err, data, size, &out)) {
    out = Picture{};
    return false;
  }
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
