// PNG snapshots (libpng) and reading image files for the desktop picture.
#include <png.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>

#include "gdi/dib.h"

namespace plat::gdi {

namespace {

// Writes 0x00RRGGBB pixels as an 8-bit RGB PNG, whole: a temporary file, then rename.
bool write_png(const std::string& path, int w, int h, const std::vector<std::uint32_t>& px) {
  if (w <= 0 || h <= 0) return false;
  // The temporary name sits beside the target, so the later rename stays within one directory.
  std::string tmp = path + ".tmp";
  FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) return false;
  // With null error handlers libpng reports errors by longjmp to png_jmpbuf, so the writing calls
  // must come after the setjmp below.
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    if (png) png_destroy_write_struct(&png, nullptr);
    std::fclose(f);
    std::remove(tmp.c_str());
    return false;
  }
  // Built before setjmp so that a jump back never skips its construction or destruction; both
  // return paths free it normally.
  std::vector<png_byte> row(static_cast<std::size_t>(w) * 3);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    std::remove(tmp.c_str());
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 3);
  png_write_info(png, info);
  for (int y = 0; y < h; ++y) {
    // px must hold at least w * h pixels; this is not checked here, the callers see to it.
    const std::uint32_t* p = px.data() + static_cast<std::size_t>(y) * w;
    for (int x = 0; x < w; ++x) {
      // The casts keep the low 8 bits, so 0x00123456 becomes the bytes 12 34 56 and the top byte
      // is dropped.
      row[static_cast<std::size_t>(x) * 3] = static_cast<png_byte>(p[x] >> 16);
      row[static_cast<std::size_t>(x) * 3 + 1] = static_cast<png_byte>(p[x] >> 8);
      row[static_cast<std::size_t>(x) * 3 + 2] = static_cast<png_byte>(p[x]);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // fclose flushes what stdio still buffers, so a full disk may show up only here; the rename
  // waits for its result and an existing target stays untouched on failure.
  bool ok = std::fclose(f) == 0;
  std::error_code ec;
  if (ok) std::filesystem::rename(tmp, path, ec);
  if (!ok || ec) {
    std::remove(tmp.c_str());
    return false;
  }
  return true;
}

// Reads in two phases: the header gives the size, then the pixels are decoded into a local buffer.
// w, h and px are written only on success.
bool read_png(const std::string& path, int& w, int& h, std::vector<std::uint32_t>& px) {
  png_image img;
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&img, path.c_str())) return false;
  // Set between the two phases, since libpng converts palette, grey and 16-bit images to this
  // layout while finishing the read.
  img.format = PNG_FORMAT_BGRA;
  // The size comes from the file, so it is checked before the buffer is allocated from it.
  if (!picture_size_ok(img.width, img.height)) {
    png_image_free(&img);
    return false;
  }
  std::vector<std::uint32_t> buf(static_cast<std::size_t>(img.width) * img.height);
  png_color bg{0, 0, 0};
  // Stride 0 means tightly packed rows, top row first, which matches buf.
  if (!png_image_finish_read(&img, &bg, buf.data(), 0, nullptr)) {
    png_image_free(&img);
    return false;
  }
  w = static_cast<int>(img.width);
  h = static_cast<int>(img.height);
  for (auto& v : buf) v &= 0xFFFFFF;  // BGRA in memory = 0xAARRGGBB
  px = std::move(buf);
  return true;
}

bool read_bmp(const std::string& path, int& w, int& h, std::vector<std::uint32_t>& px) {
  // A file larger than the largest picture it can hold is refused unread.
  std::error_code ec;
  auto bytes = std::filesystem::file_size(path, ec);
  if (ec || bytes > static_cast<std::uintmax_t>(kMaxPictureBytes) + (1u << 20)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::vector<char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // 12 bytes is the smallest DIB header, so at least 14 + 12 = 26 bytes must be present before the
  // headers are copied and parsed.
  if (data.size() < sizeof(BITMAPFILEHEADER) + 12 || data[0] != 'B' || data[1] != 'M') return false;
  BITMAPFILEHEADER fh;
  std::memcpy(&fh, data.data(), sizeof fh);
  Surface s;
  const char* dib = data.data() + sizeof(BITMAPFILEHEADER);
  std::size_t limit = data.size() - sizeof(BITMAPFILEHEADER);
  DibFormat f;
  if (!parse_dib_header(dib, limit, DIB_RGB_COLORS, f)) return false;
  // The pixels start at the file header's offset when that lies past the colour
  // table and inside the file; else right after the table.
  std::size_t at = sizeof(BITMAPFILEHEADER) + f.header_bytes;
  // With 40 header bytes, at is 54: an offset of 70 inside the file is used, while 0 keeps 54.
  if (fh.bfOffBits >= at && fh.bfOffBits < data.size()) at = fh.bfOffBits;
  // A packed DIB has its pixels straight after the colour table, so any gap in the file is left
  // out of the copy.
  std::vector<char> packed(dib, dib + f.header_bytes);
  packed.insert(packed.end(), data.begin() + static_cast<std::ptrdiff_t>(at), data.end());
  if (!read_packed_dib(packed.data(), packed.size(), DIB_RGB_COLORS, s, nullptr)) return false;
  w = s.w;
  h = s.h;
  px.resize(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      COLORREF c = s.to_rgb(s.get(x, y));
      // COLORREF holds red in its low byte, so pure red 0x000000FF is repacked as 0x00FF0000.
      px[static_cast<std::size_t>(y) * w + x] = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
    }
  return true;
}

}  // namespace

// Chooses the reader by the first two bytes, not the file extension. Anything without the BMP
// signature goes to the PNG reader, and a file shorter than two bytes fails.
bool load_image_file(const std::string& path, int& w, int& h, std::vector<std::uint32_t>& px) {
  std::ifstream in(path, std::ios::binary);
  char sig[2] = {0, 0};
  if (!in.read(sig, 2)) return false;
  in.close();
  if (sig[0] == 'B' && sig[1] == 'M') return read_bmp(path, w, h, px);
  return read_png(path, w, h, px);
}

bool save_screen_png(const std::string& host_path) {
  std::vector<std::uint32_t> px;
  screen_rgb(px);
  ScreenInfo si = screen_info();
  // Pixels and dimensions come from separate calls; a mismatch is refused because write_png would
  // index px by these dimensions.
  if (px.size() != static_cast<std::size_t>(si.width) * si.height) return false;
  return write_png(host_path, si.width, si.height, px);
}

bool save_bitmap_png(HBITMAP bmp, const std::string& host_path) {
  auto* bm = find<BitmapObj>(bmp, OBJ_BITMAP);
  if (!bm) return false;
  Surface& s = *bm->surf;
  std::vector<std::uint32_t> px;
  int w, h;
  {
    // Size and pixels are copied under one lock so they agree; the slower encoding and disk
    // writing run after it is released.
    std::lock_guard g(s.lock);
    w = s.w;
    h = s.h;
    px.resize(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        COLORREF c = s.to_rgb(s.get(x, y));
        px[static_cast<std::size_t>(y) * w + x] = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
      }
  }
  return write_png(host_path, w, h, px);
}

}  // namespace plat::gdi
