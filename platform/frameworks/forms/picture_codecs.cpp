#include "frameworks/forms/picture_codecs.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <gif_lib.h>
#include <jpeglib.h>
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

struct JpegError {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};

void jpeg_fail(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1); }
void jpeg_quiet(j_common_ptr, int) {}

// libjpeg reports errors by longjmp: the decoder keeps no C++ objects with destructors
// alive across the calls that may jump (the pixel buffer is owned by the caller).
bool decode_jpeg(const std::string& bytes, int* w, int* h, std::vector<std::uint32_t>* out) {
  jpeg_decompress_struct cinfo{};
  JpegError err{};
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = jpeg_fail;
  err.mgr.emit_message = jpeg_quiet;
  std::vector<unsigned char>* row_holder = nullptr;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    delete row_holder;
    return false;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&cinfo, TRUE);
  if (cinfo.image_width == 0 || cinfo.image_height == 0 || cinfo.image_width > kMaxPictureSide ||
      cinfo.image_height > kMaxPictureSide ||
      static_cast<long long>(cinfo.image_width) * cinfo.image_height > kMaxPicturePixels) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  *w = static_cast<int>(cinfo.output_width);
  *h = static_cast<int>(cinfo.output_height);
  out->assign(static_cast<size_t>(*w) * static_cast<size_t>(*h), 0);
  row_holder = new std::vector<unsigned char>(static_cast<size_t>(*w) * 3);
  while (cinfo.output_scanline < cinfo.output_height) {
    unsigned char* row = row_holder->data();
    size_t y = cinfo.output_scanline;
    jpeg_read_scanlines(&cinfo, &row, 1);
    std::uint32_t* dst = out->data() + y * static_cast<size_t>(*w);
    for (int x = 0; x < *w; ++x)
      dst[x] = static_cast<std::uint32_t>(row[3 * x] << 16 | row[3 * x + 1] << 8 | row[3 * x + 2]);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  delete row_holder;
  return true;
}

struct GifSource {
  const std::string* bytes;
  size_t at = 0;
};

int gif_read(GifFileType* gif, GifByteType* buf, int n) {
  auto* src = static_cast<GifSource*>(gif->UserData);
  size_t left = src->bytes->size() - src->at;
  size_t take = n < 0 ? 0 : std::min(left, static_cast<size_t>(n));
  std::memcpy(buf, src->bytes->data() + src->at, take);
  src->at += take;
  return static_cast<int>(take);
}

}  // namespace

HBITMAP bitmap_from_jpeg(const std::string& bytes) {
  if (bytes.size() < 4 || static_cast<unsigned char>(bytes[0]) != 0xFF || static_cast<unsigned char>(bytes[1]) != 0xD8)
    return nullptr;
  int w = 0, h = 0;
  std::vector<std::uint32_t> px;
  if (!decode_jpeg(bytes, &w, &h, &px)) return nullptr;
  return make_bitmap(w, h, px);
}

HBITMAP bitmap_from_gif(const std::string& bytes) {
  if (bytes.size() < 6 || bytes.compare(0, 4, "GIF8") != 0) return nullptr;
  GifSource src{&bytes};
  int error = 0;
  GifFileType* gif = DGifOpen(&src, gif_read, &error);
  if (!gif) return nullptr;
  HBITMAP result = nullptr;
  int w = gif->SWidth, h = gif->SHeight;
  int transparent = NO_TRANSPARENT_COLOR;
  // Records are read one by one (not slurped) so that an image's declared size is
  // checked before anything is allocated for it.
  if (w > 0 && h > 0 && w <= kMaxPictureSide && h <= kMaxPictureSide &&
      static_cast<long long>(w) * h <= kMaxPicturePixels) {
    GifRecordType rec = UNDEFINED_RECORD_TYPE;
    while (!result && DGifGetRecordType(gif, &rec) == GIF_OK && rec != TERMINATE_RECORD_TYPE) {
      if (rec == EXTENSION_RECORD_TYPE) {
        int code = 0;
        GifByteType* ext = nullptr;
        if (DGifGetExtension(gif, &code, &ext) != GIF_OK) break;
        if (code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4) {
          GraphicsControlBlock gcb{};
          if (DGifExtensionToGCB(ext[0], ext + 1, &gcb) == GIF_OK) transparent = gcb.TransparentColor;
        }
        bool ok = true;
        while (ext) {
          if (DGifGetExtensionNext(gif, &ext) != GIF_OK) {
            ok = false;
            break;
          }
        }
        if (!ok) break;
      } else if (rec == IMAGE_DESC_RECORD_TYPE) {
        if (DGifGetImageDesc(gif) != GIF_OK) break;
        const GifImageDesc& d = gif->Image;
        const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
        if (!map || d.Width <= 0 || d.Height <= 0 || d.Width > kMaxPictureSide || d.Height > kMaxPictureSide) break;
        std::vector<std::uint32_t> px(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
        std::vector<GifPixelType> line(static_cast<size_t>(d.Width));
        // Interlaced rows come in four passes.
        static const int start_row[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
        int passes = d.Interlace ? 4 : 1;
        bool ok = true;
        for (int pass = 0; pass < passes && ok; ++pass) {
          for (int y = d.Interlace ? start_row[pass] : 0; y < d.Height; y += d.Interlace ? step[pass] : 1) {
            if (DGifGetLine(gif, line.data(), d.Width) != GIF_OK) {
              ok = false;
              break;
            }
            int sy = d.Top + y;
            if (sy < 0 || sy >= h) continue;
            std::uint32_t* dst = px.data() + static_cast<size_t>(sy) * static_cast<size_t>(w);
            for (int x = 0; x < d.Width; ++x) {
              int sx = d.Left + x, c = line[static_cast<size_t>(x)];
              if (sx < 0 || sx >= w || c == transparent || c >= map->ColorCount) continue;
              const GifColorType& col = map->Colors[c];
              dst[sx] = static_cast<std::uint32_t>(col.Red << 16 | col.Green << 8 | col.Blue);
            }
          }
        }
        if (ok) result = make_bitmap(w, h, px);
        break;
      } else {
        break;
      }
    }
  }
  DGifCloseFile(gif, &error);
  return result;
}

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
