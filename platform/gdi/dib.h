// Device-independent bitmaps as the GDI core reads them: headers, colour tables,
// and surfaces that view a program's DIB bits in place.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "gdi/gdi_core.h"

namespace plat::gdi {

// Pictures from outside (files, resources, program memory) are refused beyond a size
// no screen needs, before anything is allocated: a side of more than 16384 pixels or
// more than 256 MB of pixels at 32 bits.
inline constexpr std::int64_t kMaxPictureSide = 16384;
inline constexpr std::int64_t kMaxPictureBytes = std::int64_t{256} << 20;
inline bool picture_size_ok(std::int64_t w, std::int64_t h) {
  return w > 0 && h > 0 && w <= kMaxPictureSide && h <= kMaxPictureSide && w * h * 4 <= kMaxPictureBytes;
}

struct DibFormat {
  int w = 0, h = 0;       // h > 0
  bool top_down = false;
  int bpp = 0;
  DWORD compression = BI_RGB;
  std::size_t header_bytes = 0;   // header plus masks plus colour table
  std::vector<RGBQUAD> colors;    // DIB_RGB_COLORS tables
  std::vector<WORD> pal_indices;  // DIB_PAL_COLORS tables
  std::uint32_t masks[3] = {0, 0, 0};
  std::size_t stride() const { return static_cast<std::size_t>(dib_stride(w, bpp)); }
  std::size_t image_bytes() const { return stride() * static_cast<std::size_t>(h); }
};

// Reads a BITMAPINFO (or BITMAPCOREINFO). `limit` bounds the bytes readable from
// `info` (0: unknown, trusted). False for anything malformed or unsupported, and for
// pictures beyond picture_size_ok. Bit fields masks follow a header shorter than 52
// bytes (and lie inside a longer one).
bool parse_dib_header(const void* info, std::size_t limit, UINT usage, DibFormat& out);

// Fills a surface's format (kind, bpp, colours, masks) from a DIB format; colour
// tables of DIB_PAL_COLORS resolve through `dc`'s palette (when given).
void surface_format_from_dib(const DibFormat& f, Surface& s, Dc* dc);

// A surface viewing `rows` rows of uncompressed DIB bits in place (no copy). Row 0 of
// the view is the top of those rows.
void view_dib_bits(const DibFormat& f, const void* bits, int rows, Surface& s);

// Decodes RLE4/RLE8 bits (`size` bytes, never read past) into an uncompressed buffer
// of f's size (bottom-up rows); false when a run or delta is cut off by the end.
bool decode_rle(const DibFormat& f, const std::uint8_t* src, std::size_t size,
                std::vector<std::uint8_t>& out);

// Reads a packed DIB (header, colour table, bits) into a surface; `limit` bounds the
// bytes readable (0: unknown, trusted). False when malformed.
bool read_packed_dib(const void* packed, std::size_t limit, UINT usage, Surface& out,
                     std::vector<WORD>* pal_indices);

}  // namespace plat::gdi
