// JPEG and GIF files to raster pictures, and raster pictures to bitmaps.
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "gdi/dib.h"
#include "gdi/pictures/pictures.h"

// After the platform's headers: libjpeg defines TRUE and FALSE as macros.
#include <gif_lib.h>
#include <jpeglib.h>

namespace plat::gdi {

namespace {

// ---- JPEG --------------------------------------------------------------------------------

// libjpeg-turbo reports errors through this manager: a jump out of the decoder, never
// the default handler, which would end the process.
struct JpegErrors {
  jpeg_error_mgr base;
  std::jmp_buf jump;
};

[[noreturn]] void jpeg_fail(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<JpegErrors*>(cinfo->err)->jump, 1);
}

// Warnings (corrupt data, a premature end) refuse the picture as errors do.
void jpeg_message(j_common_ptr cinfo, int level) {
  if (level < 0) jpeg_fail(cinfo);
}

void jpeg_quiet(j_common_ptr) {}

// Only plain data lives in this frame, so the jump out of the decoder skips no
// destructor; `out` is sized before decoding starts.
bool jpeg_decode(jpeg_decompress_struct* cinfo, JpegErrors* err, const std::uint8_t* data, std::size_t size,
                 RasterPicture* out) {
  cinfo->err = jpeg_std_error(&err->base);
  err->base.error_exit = jpeg_fail;
  err->base.emit_message = jpeg_message;
  err->base.output_message = jpeg_quiet;
  if (setjmp(err->jump)) {
    jpeg_destroy_decompress(cinfo);
    return false;
  }
  jpeg_create_decompress(cinfo);
  // Progressive pictures keep their coefficients in memory; past this the decoder fails.
  cinfo->mem->max_memory_to_use = 512L << 20;
  jpeg_mem_src(cinfo, data, static_cast<unsigned long>(size));
  if (jpeg_read_header(cinfo, TRUE) != JPEG_HEADER_OK ||
      !picture_size_ok(cinfo->image_width, cinfo->image_height)) {
    jpeg_destroy_decompress(cinfo);
    return false;
  }
  cinfo->out_color_space = JCS_EXT_BGRX;  // 0x00RRGGBB words on a little-endian machine
  jpeg_start_decompress(cinfo);
  std::size_t w = cinfo->image_width;
  if (cinfo->output_components != 4 || cinfo->output_width != w || cinfo->output_height != cinfo->image_height) {
    jpeg_destroy_decompress(cinfo);
    return false;
  }
  out->w = static_cast<int>(w);
  out->h = static_cast<int>(cinfo->output_height);
  out->pixels.resize(w * static_cast<std::size_t>(out->h));
  while (cinfo->output_scanline < cinfo->output_height) {
    auto row = reinterpret_cast<JSAMPROW>(out->pixels.data() + cinfo->output_scanline * w);
    jpeg_read_scanlines(cinfo, &row, 1);
  }
  jpeg_finish_decompress(cinfo);
  jpeg_destroy_decompress(cinfo);
  return true;
}

// ---- GIF ---------------------------------------------------------------------------------

struct GifSource {
  const std::uint8_t* data;
  std::size_t size, at;
};

int gif_read(GifFileType* gif, GifByteType* buf, int n) {
  auto* src = static_cast<GifSource*>(gif->UserData);
  std::size_t left = src->size - src->at;
  std::size_t take = n < 0 ? 0 : std::min(left, static_cast<std::size_t>(n));
  std::memcpy(buf, src->data + src->at, take);
  src->at += take;
  return static_cast<int>(take);
}

struct GifCloser {
  GifFileType* gif;
  ~GifCloser() {
    int err = 0;
    if (gif) DGifCloseFile(gif, &err);
  }
};

bool gif_decode(GifFileType* gif, RasterPicture& out) {
  int transparent_index = NO_TRANSPARENT_COLOR;
  for (;;) {
    GifRecordType type;
    if (DGifGetRecordType(gif, &type) == GIF_ERROR) return false;
    if (type == TERMINATE_RECORD_TYPE) return false;  // no image at all
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* ext = nullptr;
      if (DGifGetExtension(gif, &code, &ext) == GIF_ERROR) return false;
      if (code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] == 4) {
        GraphicsControlBlock gcb;
        if (DGifExtensionToGCB(4, ext + 1, &gcb) == GIF_OK) transparent_index = gcb.TransparentColor;
      }
      while (ext) {
        if (DGifGetExtensionNext(gif, &ext) == GIF_ERROR) return false;
      }
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE) return false;
    if (DGifGetImageDesc(gif) == GIF_ERROR) return false;
    const GifImageDesc& d = gif->Image;
    const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
    if (!map || !map->Colors || map->ColorCount <= 0 || d.Width <= 0 || d.Height <= 0) return false;
    // The logical screen; a file that claims none takes the image's extent.
    std::int64_t sw = gif->SWidth, sh = gif->SHeight;
    if (sw <= 0 || sh <= 0) sw = std::int64_t{d.Left} + d.Width, sh = std::int64_t{d.Top} + d.Height;
    if (!picture_size_ok(sw, sh) || d.Width > kMaxPictureSide || d.Height > kMaxPictureSide) return false;
    std::uint32_t background = 0;
    if (gif->SColorMap && gif->SBackGroundColor < gif->SColorMap->ColorCount) {
      const GifColorType& c = gif->SColorMap->Colors[gif->SBackGroundColor];
      background = std::uint32_t{c.Red} << 16 | std::uint32_t{c.Green} << 8 | c.Blue;
    }
    out.w = static_cast<int>(sw);
    out.h = static_cast<int>(sh);
    auto count = static_cast<std::size_t>(sw * sh);
    // Around an image smaller than the screen lies transparency when the file uses it,
    // else the screen's background colour.
    out.pixels.assign(count, transparent_index >= 0 ? 0 : background);
    if (transparent_index >= 0) out.transparent.assign(count, 1);
    std::uint32_t colours[256];
    for (int i = 0; i < 256; ++i) {
      if (i < map->ColorCount) {
        const GifColorType& c = map->Colors[i];
        colours[i] = std::uint32_t{c.Red} << 16 | std::uint32_t{c.Green} << 8 | c.Blue;
      } else {
        colours[i] = 0;
      }
    }
    std::vector<GifPixelType> line(static_cast<std::size_t>(d.Width));
    // Interlaced images store rows in four passes.
    static constexpr int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
    int passes = d.Interlace ? 4 : 1;
    for (int pass = 0; pass < passes; ++pass) {
      int start = d.Interlace ? kStart[pass] : 0, step = d.Interlace ? kStep[pass] : 1;
      for (int row = start; row < d.Height; row += step) {
        if (DGifGetLine(gif, line.data(), d.Width) == GIF_ERROR) return false;
        std::int64_t y = std::int64_t{d.Top} + row;
        if (y < 0 || y >= sh) continue;
        std::uint32_t* dst = out.pixels.data() + y * sw;
        std::uint8_t* see = out.transparent.empty() ? nullptr : out.transparent.data() + y * sw;
        std::int64_t x0 = d.Left, n = std::min<std::int64_t>(d.Width, sw - x0);
        for (std::int64_t i = 0; i < n; ++i) {
          GifPixelType p = line[static_cast<std::size_t>(i)];
          if (see) {
            bool clear = p == transparent_index;
            see[x0 + i] = clear;
            dst[x0 + i] = clear ? 0 : colours[p];
          } else {
            dst[x0 + i] = colours[p];
          }
        }
      }
    }
    return true;
  }
}

}  // namespace

bool decode_jpeg(const std::uint8_t* data, std::size_t size, RasterPicture& out) {
  out = RasterPicture{};
  if (!data || size < 4 || data[0] != 0xFF || data[1] != 0xD8) return false;
  jpeg_decompress_struct cinfo;
  JpegErrors err;
  std::memset(&cinfo, 0, sizeof cinfo);
  if (!jpeg_decode(&cinfo, &err, data, size, &out)) {
    out = RasterPicture{};
    return false;
  }
  return true;
}

bool decode_gif(const std::uint8_t* data, std::size_t size, RasterPicture& out) {
  out = RasterPicture{};
  if (!data || size < 13 || std::memcmp(data, "GIF8", 4) != 0) return false;
  GifSource src{data, size, 0};
  int err = 0;
  GifCloser file{DGifOpen(&src, gif_read, &err)};
  if (!file.gif || !gif_decode(file.gif, out)) {
    out = RasterPicture{};
    return false;
  }
  return true;
}

BITMAPINFO rgb32_info(int w, int h) {
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biHeight = -h;  // top-down rows
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  return bi;
}

HBITMAP bitmap_from_raster(const RasterPicture& pic) {
  if (!picture_size_ok(pic.w, pic.h) || pic.pixels.size() != static_cast<std::size_t>(pic.w) * pic.h) return nullptr;
  BITMAPINFO bi = rgb32_info(pic.w, pic.h);
  return CreateDIBitmap(nullptr, &bi.bmiHeader, CBM_INIT, pic.pixels.data(), &bi, DIB_RGB_COLORS);
}

HBITMAP mask_from_raster(const RasterPicture& pic) {
  if (pic.transparent.empty() || pic.transparent.size() != static_cast<std::size_t>(pic.w) * pic.h) return nullptr;
  // Monochrome bitmap rows are padded to 2 bytes; the first pixel is the high bit.
  std::size_t stride = (static_cast<std::size_t>(pic.w) + 15) / 16 * 2;
  std::vector<std::uint8_t> bits(stride * static_cast<std::size_t>(pic.h), 0);
  for (int y = 0; y < pic.h; ++y) {
    const std::uint8_t* see = pic.transparent.data() + static_cast<std::size_t>(y) * pic.w;
    std::uint8_t* row = bits.data() + stride * static_cast<std::size_t>(y);
    for (int x = 0; x < pic.w; ++x)
      if (see[x]) row[x >> 3] |= static_cast<std::uint8_t>(0x80 >> (x & 7));
  }
  return CreateBitmap(pic.w, pic.h, 1, 1, bits.data());
}

PictureKind sniff_picture(const std::uint8_t* d, std::size_t size) {
  if (!d) return PictureKind::Unknown;
  if (size >= 2 && d[0] == 'B' && d[1] == 'M') return PictureKind::Bmp;
  if (size >= 4 && d[0] == 0 && d[1] == 0 && d[2] == 1 && d[3] == 0) return PictureKind::Ico;
  if (size >= 6 && (std::memcmp(d, "GIF87a", 6) == 0 || std::memcmp(d, "GIF89a", 6) == 0)) return PictureKind::Gif;
  if (size >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF) return PictureKind::Jpeg;
  if (size >= 4 && d[0] == 0xD7 && d[1] == 0xCD && d[2] == 0xC6 && d[3] == 0x9A) return PictureKind::Wmf;
  // A plain metafile: memory or disk type, a 9-word header, version 1 or 3.
  if (size >= 18 && (d[0] == 1 || d[0] == 2) && d[1] == 0 && d[2] == 9 && d[3] == 0 && d[4] == 0 &&
      (d[5] == 1 || d[5] == 3))
    return PictureKind::Wmf;
  if (size >= 8 && (std::memcmp(d, "II*\0", 4) == 0 || std::memcmp(d, "MM\0*", 4) == 0)) return PictureKind::Tiff;
  if (size >= 26 && std::memcmp(d, "8BPS\0\1", 6) == 0) return PictureKind::Psd;
  if (size > 128 && d[0] == 0x0A && d[1] <= 5 && d[2] <= 1 && (d[3] == 1 || d[3] == 2 || d[3] == 4 || d[3] == 8))
    return PictureKind::Pcx;
  if (size >= 0x800 + 7 && std::memcmp(d + 0x800, "PCD_IPI", 7) == 0) return PictureKind::Pcd;
  if (size >= 4 && (std::memcmp(d, "%!PS", 4) == 0 || std::memcmp(d, "\xC5\xD0\xD3\xC6", 4) == 0))
    return PictureKind::Eps;
  // TGA: colour map type 0 or 1, an image type FFmpeg knows, a nonzero size, a depth.
  if (size >= 18 && d[1] <= 1 && (d[2] == 1 || d[2] == 2 || d[2] == 3 || d[2] == 9 || d[2] == 10 || d[2] == 11) &&
      (d[12] | d[13]) && (d[14] | d[15]) && (d[16] == 8 || d[16] == 15 || d[16] == 16 || d[16] == 24 || d[16] == 32))
    return PictureKind::Tga;
  return PictureKind::Unknown;
}

}  // namespace plat::gdi
