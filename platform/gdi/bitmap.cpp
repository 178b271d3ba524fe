// Bitmaps: device-dependent, monochrome and DIB sections; DIB headers and transfers
// between DIB bits and bitmaps.
#include <algorithm>
#include <cstring>
#include <mutex>

#include "gdi/dib.h"

namespace plat::gdi {

namespace {
const RGBQUAD kMono[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
const RGBQUAD kVga[16] = {
    {0, 0, 0, 0},       {0, 0, 128, 0},   {0, 128, 0, 0},   {0, 128, 128, 0},
    {128, 0, 0, 0},     {128, 0, 128, 0}, {128, 128, 0, 0}, {128, 128, 128, 0},
    {192, 192, 192, 0}, {0, 0, 255, 0},   {0, 255, 0, 0},   {0, 255, 255, 0},
    {255, 0, 0, 0},     {255, 0, 255, 0}, {255, 255, 0, 0}, {255, 255, 255, 0},
};

template <class T>
T rd(const std::uint8_t* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

bool standard_rgb32(const std::uint32_t* m) { return m[0] == 0xFF0000 && m[1] == 0xFF00 && m[2] == 0xFF; }
}  // namespace

bool parse_dib_header(const void* info, std::size_t limit, UINT usage, DibFormat& f) {
  if (!info || usage > DIB_PAL_COLORS) return false;
  const auto* p = static_cast<const std::uint8_t*>(info);
  auto have = [&](std::size_t n) { return limit == 0 || n <= limit; };
  if (!have(4)) return false;
  DWORD size = rd<DWORD>(p);
  f = DibFormat{};
  std::size_t color_entry = usage == DIB_PAL_COLORS ? 2 : 4;
  DWORD clr_used = 0;
  if (size == sizeof(BITMAPCOREHEADER)) {
    if (!have(12)) return false;
    BITMAPCOREHEADER h = rd<BITMAPCOREHEADER>(p);
    f.w = h.bcWidth;
    f.h = h.bcHeight;
    f.bpp = h.bcBitCount;
    if (usage == DIB_RGB_COLORS) color_entry = 3;
  } else if (size >= 40 && size <= 1024) {
    if (!have(size)) return false;
    BITMAPINFOHEADER h = rd<BITMAPINFOHEADER>(p);
    f.w = h.biWidth;
    if (h.biHeight < 0) {
      if (h.biHeight == INT32_MIN) return false;
      f.top_down = true;
      f.h = -h.biHeight;
    } else {
      f.h = h.biHeight;
    }
    f.bpp = h.biBitCount;
    f.compression = h.biCompression;
    clr_used = h.biClrUsed;
  } else {
    return false;
  }
  if (!picture_size_ok(f.w, f.h)) return false;
  switch (f.bpp) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: return false;
  }
  switch (f.compression) {
    case BI_RGB: break;
    case BI_RLE8: if (f.bpp != 8 || f.top_down) return false; break;
    case BI_RLE4: if (f.bpp != 4 || f.top_down) return false; break;
    case BI_BITFIELDS: if (f.bpp != 16 && f.bpp != 32) return false; break;
    default: return false;
  }
  std::size_t off = size;
  if (f.compression == BI_BITFIELDS) {
    if (size >= 52) {
      for (int i = 0; i < 3; ++i) f.masks[i] = rd<DWORD>(p + 40 + 4 * i);
    } else {
      if (!have(off + 12)) return false;
      for (int i = 0; i < 3; ++i) f.masks[i] = rd<DWORD>(p + off + 4 * i);
      off += 12;
    }
    if (!f.masks[0] && !f.masks[1] && !f.masks[2]) return false;
  } else if (f.bpp == 16) {
    f.masks[0] = 0x7C00; f.masks[1] = 0x03E0; f.masks[2] = 0x001F;
  } else if (f.bpp == 32) {
    f.masks[0] = 0xFF0000; f.masks[1] = 0xFF00; f.masks[2] = 0xFF;
  }
  std::size_t ncolors = 0;
  if (f.bpp <= 8) {
    std::size_t maxc = std::size_t{1} << f.bpp;
    ncolors = clr_used ? std::min<std::size_t>(clr_used, maxc) : maxc;
  } else {
    ncolors = std::min<std::size_t>(clr_used, 256);  // optional table: skipped
  }
  if (!have(off + ncolors * color_entry)) return false;
  if (f.bpp <= 8) {
    if (usage == DIB_PAL_COLORS) {
      f.pal_indices.resize(ncolors);
      for (std::size_t i = 0; i < ncolors; ++i) f.pal_indices[i] = rd<WORD>(p + off + 2 * i);
    } else {
      f.colors.resize(ncolors);
      for (std::size_t i = 0; i < ncolors; ++i) {
        const std::uint8_t* q = p + off + i * color_entry;
        f.colors[i] = RGBQUAD{q[0], q[1], q[2], 0};
      }
    }
  }
  off += ncolors * color_entry;
  f.header_bytes = off;
  return true;
}

void surface_format_from_dib(const DibFormat& f, Surface& s, Dc* dc) {
  s.bpp = f.bpp;
  s.mono = false;
  std::copy(f.masks, f.masks + 3, s.masks);
  switch (f.bpp) {
    case 1: case 4: case 8: {
      s.kind = PixKind::Indexed;
      s.colors.assign(std::size_t{1} << f.bpp, RGBQUAD{0, 0, 0, 0});
      if (!f.pal_indices.empty()) {
        for (std::size_t i = 0; i < f.pal_indices.size() && i < s.colors.size(); ++i) {
          COLORREF c = dc ? dc->resolve_rgb(PALETTEINDEX(f.pal_indices[i])) : 0;
          s.colors[i] = RGBQUAD{GetBValue(c), GetGValue(c), GetRValue(c), 0};
        }
      } else {
        std::copy(f.colors.begin(), f.colors.begin() + static_cast<std::ptrdiff_t>(std::min(f.colors.size(), s.colors.size())), s.colors.begin());
      }
      ++s.table_serial;
      break;
    }
    case 16: s.kind = PixKind::Mask16; break;
    case 24: s.kind = PixKind::Rgb24; break;
    case 32: s.kind = standard_rgb32(f.masks) ? PixKind::Rgb32 : PixKind::Mask32; break;
  }
}

void view_dib_bits(const DibFormat& f, const void* bits, int rows, Surface& s) {
  auto* base = static_cast<std::uint8_t*>(const_cast<void*>(bits));
  s.w = f.w;
  s.h = rows;
  std::ptrdiff_t st = dib_stride(f.w, f.bpp);
  if (f.top_down) {
    s.bits = base;
    s.stride = st;
  } else {
    s.bits = base + st * (rows - 1);
    s.stride = -st;
  }
  s.geometry_changed();
}

bool decode_rle(const DibFormat& f, const std::uint8_t* src, std::size_t size, std::vector<std::uint8_t>& out) {
  const std::size_t stride = f.stride();
  out.assign(f.image_bytes(), 0);
  // x stays at most the width (pixels past it are dropped until the next line), and
  // rows only move up, so decoding ends once y passes the top.
  int x = 0, y = 0;  // y counts rows from the bottom (memory order)
  std::size_t i = 0;
  auto put = [&](int px, std::uint8_t v) {
    std::uint8_t* row = out.data() + static_cast<std::size_t>(y) * stride;
    if (f.bpp == 8) row[px] = v;
    else if (px & 1) row[px >> 1] = static_cast<std::uint8_t>((row[px >> 1] & 0xF0) | (v & 0x0F));
    else row[px >> 1] = static_cast<std::uint8_t>((row[px >> 1] & 0x0F) | (v << 4));
  };
  while (i + 1 < size && y < f.h) {
    std::uint8_t n = src[i], v = src[i + 1];
    i += 2;
    if (n > 0) {
      int end = std::min(f.w, x + n);
      for (int k = 0; x + k < end; ++k) {
        std::uint8_t c = f.bpp == 8 ? v : static_cast<std::uint8_t>((k & 1) ? (v & 0x0F) : (v >> 4));
        put(x + k, c);
      }
      x = end;
      continue;
    }
    if (v == 0) { x = 0; ++y; continue; }     // end of line
    if (v == 1) return true;                    // end of bitmap
    if (v == 2) {                               // delta
      if (i + 1 >= size) return false;
      x = std::min(f.w, x + src[i]);
      y += src[i + 1];
      i += 2;
      continue;
    }
    // Absolute run of v pixels, padded to a 16-bit boundary.
    std::size_t bytes = f.bpp == 8 ? v : (static_cast<std::size_t>(v) + 1) / 2;
    if (bytes > size - i) return false;
    int end = std::min(f.w, x + v);
    for (int k = 0; x + k < end; ++k) {
      std::size_t at = i + static_cast<std::size_t>(f.bpp == 8 ? k : k / 2);
      std::uint8_t c = f.bpp == 8 ? src[at] : static_cast<std::uint8_t>((k & 1) ? (src[at] & 0x0F) : (src[at] >> 4));
      put(x + k, c);
    }
    x = end;
    i += (bytes + 1) & ~std::size_t{1};
  }
  return true;
}

// Reads a packed DIB into an owned surface of the DIB's format.
bool read_packed_dib(const void* packed, std::size_t limit, UINT usage, Surface& out, std::vector<WORD>* pal_indices) {
  DibFormat f;
  if (!parse_dib_header(packed, limit, usage, f)) return false;
  const auto* bits = static_cast<const std::uint8_t*>(packed) + f.header_bytes;
  std::size_t avail = limit ? limit - f.header_bytes : f.image_bytes();
  std::vector<std::uint8_t> decoded;
  if (f.compression == BI_RLE8 || f.compression == BI_RLE4) {
    if (!decode_rle(f, bits, limit ? avail : f.image_bytes() * 2, decoded)) return false;
    bits = decoded.data();
    avail = decoded.size();
  }
  if (avail < f.image_bytes()) return false;
  surface_format_from_dib(f, out, nullptr);
  if (!out.allocate(f.w, f.h, f.bpp)) return false;
  const std::size_t st = f.stride();
  for (int y = 0; y < f.h; ++y) {
    int mem_row = f.top_down ? y : f.h - 1 - y;
    std::memcpy(out.row(y), bits + st * static_cast<std::size_t>(mem_row), st);
  }
  if (pal_indices) *pal_indices = f.pal_indices;
  return true;
}

namespace {

HBITMAP add_bitmap(std::shared_ptr<Surface> s, bool dib, const BITMAPINFOHEADER* bih) {
  auto b = std::make_unique<BitmapObj>();
  b->type = OBJ_BITMAP;
  b->surf = std::move(s);
  b->dib = dib;
  if (bih) b->bih = *bih;
  return static_cast<HBITMAP>(add_object(std::move(b)));
}

// A device-dependent bitmap's format for a bit depth.
bool ddb_format(Surface& s, int bpp) {
  s.mono = false;
  switch (bpp) {
    case 1:
      s.kind = PixKind::Indexed;
      s.mono = true;
      s.colors.assign(kMono, kMono + 2);
      return true;
    case 4:
      s.kind = PixKind::Indexed;
      s.colors.assign(kVga, kVga + 16);
      return true;
    case 8: s.kind = PixKind::Sys8; return true;
    case 16:
      s.kind = PixKind::Mask16;
      s.masks[0] = 0x7C00; s.masks[1] = 0x03E0; s.masks[2] = 0x001F;
      return true;
    case 24: s.kind = PixKind::Rgb24; return true;
    case 32: s.kind = PixKind::Rgb32; return true;
  }
  return false;
}

std::size_t ddb_stride(int w, int bpp) { return ((static_cast<std::size_t>(w) * bpp + 15) / 16) * 2; }

// The DDB format of the screen.
int screen_storage_bpp() { return screen_surface()->bpp; }

}  // namespace
}  // namespace plat::gdi

using namespace plat::gdi;

HBITMAP CreateBitmap(int w, int h, UINT planes, UINT bpp, const void* bits) {
  if (w < 0 || h < 0 || planes != 1 || bpp > 32) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (w == 0 || h == 0) return static_cast<HBITMAP>(default_bitmap());
  if (bpp == 0) bpp = 1;
  int b = bpp == 1 ? 1 : bpp <= 4 ? 4 : bpp <= 8 ? 8 : bpp <= 16 ? 16 : bpp <= 24 ? 24 : 32;
  auto s = std::make_shared<Surface>();
  if (!ddb_format(*s, b) || !s->allocate(w, h, b)) return nullptr;
  if (bits) {
    std::size_t src_stride = ddb_stride(w, b);
    const auto* p = static_cast<const std::uint8_t*>(bits);
    std::size_t row_bytes = (static_cast<std::size_t>(w) * b + 7) / 8;
    for (int y = 0; y < h; ++y) std::memcpy(s->row(y), p + src_stride * static_cast<std::size_t>(y), row_bytes);
  }
  return add_bitmap(std::move(s), false, nullptr);
}

HBITMAP CreateBitmapIndirect(const BITMAP* bm) {
  if (!bm) return nullptr;
  return CreateBitmap(bm->bmWidth, bm->bmHeight, bm->bmPlanes, bm->bmBitsPixel, bm->bmBits);
}

HBITMAP CreateCompatibleBitmap(HDC h, int w, int hgt) {
  Dc* dc = find_dc(h);
  if (!dc || w < 0 || hgt < 0) {
    SetLastError(dc ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (w == 0 || hgt == 0) return static_cast<HBITMAP>(default_bitmap());
  // A memory DC holding a monochrome bitmap makes monochrome bitmaps, as on Windows.
  int bpp = (dc->memory && dc->surf && dc->surf->mono) ? 1 : screen_storage_bpp();
  auto s = std::make_shared<Surface>();
  if (!ddb_format(*s, bpp) || !s->allocate(w, hgt, bpp)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  return add_bitmap(std::move(s), false, nullptr);
}

HBITMAP CreateDiscardableBitmap(HDC h, int w, int hgt) { return CreateCompatibleBitmap(h, w, hgt); }

HBITMAP CreateDIBSection(HDC h, const BITMAPINFO* info, UINT usage, void** bits, HANDLE, DWORD) {
  if (bits) *bits = nullptr;
  DibFormat f;
  if (!parse_dib_header(info, 0, usage, f) || (f.compression != BI_RGB && f.compression != BI_BITFIELDS)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  Dc* dc = find_dc(h);
  if (usage == DIB_PAL_COLORS && !dc) return nullptr;
  auto s = std::make_shared<Surface>();
  surface_format_from_dib(f, *s, dc);
  if (!s->allocate(f.w, f.h, f.bpp)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if (!f.top_down) {
    s->bits = s->store.data() + s->stride * (f.h - 1);
    s->stride = -s->stride;
  }
  BITMAPINFOHEADER bih{};
  bih.biSize = sizeof(BITMAPINFOHEADER);
  bih.biWidth = f.w;
  bih.biHeight = f.top_down ? -f.h : f.h;
  bih.biPlanes = 1;
  bih.biBitCount = static_cast<WORD>(f.bpp);
  bih.biCompression = f.compression;
  bih.biSizeImage = static_cast<DWORD>(f.image_bytes());
  bih.biClrUsed = f.bpp <= 8 ? static_cast<DWORD>(std::max(f.colors.size(), f.pal_indices.size())) : 0;
  void* p = s->store.data();
  HBITMAP hb = add_bitmap(std::move(s), true, &bih);
  if (hb && bits) *bits = p;
  return hb;
}

namespace {
// Copies DIB rows into a bitmap's surface: `rows` rows of `f` starting at scan line
// `start` (counted from the bottom for bottom-up DIBs, from the top otherwise).
int dib_to_surface(Dc* dc, Surface& dst, UINT start, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage) {
  DibFormat f;
  if (!bits || !parse_dib_header(info, 0, usage, f)) return 0;
  std::vector<std::uint8_t> decoded;
  if (f.compression == BI_RLE8 || f.compression == BI_RLE4) {
    DWORD size = reinterpret_cast<const BITMAPINFOHEADER*>(info)->biSizeImage;
    if (!size) return 0;
    if (!decode_rle(f, static_cast<const std::uint8_t*>(bits), size, decoded)) return 0;
    bits = decoded.data();
    start = 0;
    lines = static_cast<UINT>(f.h);
  }
  if (start >= static_cast<UINT>(f.h)) return 0;
  lines = std::min<UINT>(lines, static_cast<UINT>(f.h) - start);
  if (lines == 0) return 0;
  Surface src;
  surface_format_from_dib(f, src, dc);
  view_dib_bits(f, bits, static_cast<int>(lines), src);
  // Top row of the band in the full image, from the top.
  int band_top = f.top_down ? static_cast<int>(start) : f.h - static_cast<int>(start + lines);
  Converter conv = make_converter(src, dst, nullptr, dc);
  std::lock_guard g(dst.lock);
  for (int r = 0; r < static_cast<int>(lines); ++r) {
    int y = band_top + r;
    if (y < 0 || y >= dst.h) continue;
    int w = std::min(dst.w, f.w);
    for (int x = 0; x < w; ++x) dst.put(x, y, conv(src.get(x, r)));
  }
  if (dst.is_screen) screen_touched();
  return static_cast<int>(lines);
}
}  // namespace

HBITMAP CreateDIBitmap(HDC h, const BITMAPINFOHEADER* header, DWORD init, const void* bits, const BITMAPINFO* info, UINT usage) {
  if (!header) return nullptr;
  // Sizes in 64 bits: a height of INT32_MIN has no 32-bit magnitude.
  std::int64_t w = header->biWidth, hh = header->biHeight;
  if (header->biSize == sizeof(BITMAPCOREHEADER)) {
    auto* core = reinterpret_cast<const BITMAPCOREHEADER*>(header);
    w = core->bcWidth;
    hh = core->bcHeight;
  }
  if (hh < 0) hh = -hh;
  if ((w != 0 && hh != 0 && !picture_size_ok(w, hh)) || w < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  int iw = static_cast<int>(w), ih = static_cast<int>(hh);
  HBITMAP hb = CreateCompatibleBitmap(h ? h : nullptr, iw, ih);
  if (!hb && !h) {
    HDC screen = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    hb = CreateCompatibleBitmap(screen, iw, ih);
    DeleteDC(screen);
  }
  if (!hb) return nullptr;
  if ((init & CBM_INIT) && bits && info) {
    auto* bm = find<BitmapObj>(hb, OBJ_BITMAP);
    if (bm && !bm->stock) dib_to_surface(find_dc(h), *bm->surf, 0, static_cast<UINT>(ih), bits, info, usage);
  }
  return hb;
}

LONG GetBitmapBits(HBITMAP hb, LONG cb, LPVOID out) {
  auto* bm = find<BitmapObj>(hb, OBJ_BITMAP);
  if (!bm || cb < 0) return 0;
  Surface& s = *bm->surf;
  std::lock_guard g(s.lock);
  std::size_t st = ddb_stride(s.w, s.bpp);
  std::size_t total = st * static_cast<std::size_t>(s.h);
  if (!out) return static_cast<LONG>(total);
  std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(cb), total);
  auto* o = static_cast<std::uint8_t*>(out);
  std::size_t row_bytes = (static_cast<std::size_t>(s.w) * s.bpp + 7) / 8;
  for (int y = 0; y < s.h; ++y) {
    std::size_t at = st * static_cast<std::size_t>(y);
    if (at >= n) break;
    std::size_t k = std::min(st, n - at);
    std::memset(o + at, 0, k);
    std::memcpy(o + at, s.row(y), std::min(k, row_bytes));
  }
  return static_cast<LONG>(n);
}

LONG SetBitmapBits(HBITMAP hb, DWORD cb, const void* bits) {
  auto* bm = find<BitmapObj>(hb, OBJ_BITMAP);
  if (!bm || !bits || bm->stock) return 0;
  Surface& s = *bm->surf;
  std::lock_guard g(s.lock);
  std::size_t st = ddb_stride(s.w, s.bpp);
  std::size_t total = std::min<std::size_t>(cb, st * static_cast<std::size_t>(s.h));
  const auto* p = static_cast<const std::uint8_t*>(bits);
  std::size_t row_bytes = (static_cast<std::size_t>(s.w) * s.bpp + 7) / 8;
  for (int y = 0; y < s.h; ++y) {
    std::size_t at = st * static_cast<std::size_t>(y);
    if (at >= total) break;
    std::memcpy(s.row(y), p + at, std::min(row_bytes, total - at));
  }
  if (s.is_screen) screen_touched();
  return static_cast<LONG>(total);
}

int SetDIBits(HDC h, HBITMAP hb, UINT start, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage) {
  auto* bm = find<BitmapObj>(hb, OBJ_BITMAP);
  if (!bm || bm->stock) return 0;
  return dib_to_surface(find_dc(h), *bm->surf, start, lines, bits, info, usage);
}

int GetDIBits(HDC h, HBITMAP hb, UINT start, UINT lines, LPVOID bits, LPBITMAPINFO info, UINT usage) {
  auto* bm = find<BitmapObj>(hb, OBJ_BITMAP);
  Dc* dc = find_dc(h);
  if (!bm || !info || !dc) return 0;
  Surface& s = *bm->surf;
  BITMAPINFOHEADER& bih = info->bmiHeader;
  if (bih.biSize < sizeof(BITMAPINFOHEADER)) return 0;
  if (bih.biBitCount == 0) {
    // Describe the bitmap.
    bih.biWidth = s.w;
    bih.biHeight = s.h;
    bih.biPlanes = 1;
    bih.biBitCount = static_cast<WORD>(s.bpp);
    bih.biCompression = (s.bpp == 16 || (s.bpp == 32 && s.kind == PixKind::Mask32)) ? BI_BITFIELDS : BI_RGB;
    bih.biSizeImage = static_cast<DWORD>(dib_stride(s.w, s.bpp) * s.h);
    bih.biClrUsed = 0;
    bih.biClrImportant = 0;
    if (bih.biCompression == BI_BITFIELDS) {
      auto* m = reinterpret_cast<DWORD*>(info->bmiColors);
      for (int i = 0; i < 3; ++i) m[i] = s.masks[i];
    }
    return s.h;
  }
  int bpp = bih.biBitCount;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return 0;
  if (bih.biCompression != BI_RGB && bih.biCompression != BI_BITFIELDS) return 0;
  bool top_down = bih.biHeight < 0;
  int w = s.w, hh = s.h;
  bih.biWidth = w;
  bih.biHeight = top_down ? -hh : hh;
  bih.biPlanes = 1;
  bih.biSizeImage = static_cast<DWORD>(dib_stride(w, bpp) * hh);
  // The destination format and its colour table.
  Surface dst;
  DibFormat f;
  f.w = w; f.h = hh; f.bpp = bpp; f.top_down = top_down;
  if (bpp == 16) { f.masks[0] = 0x7C00; f.masks[1] = 0x03E0; f.masks[2] = 0x001F; }
  if (bpp == 32) { f.masks[0] = 0xFF0000; f.masks[1] = 0xFF00; f.masks[2] = 0xFF; }
  if (bih.biCompression == BI_BITFIELDS) {
    auto* m = reinterpret_cast<DWORD*>(info->bmiColors);
    for (int i = 0; i < 3; ++i) f.masks[i] = m[i];
  }
  if (bpp <= 8) {
    std::size_t n = std::size_t{1} << bpp;
    std::vector<RGBQUAD> table(n, RGBQUAD{0, 0, 0, 0});
    if (s.kind == PixKind::Indexed && s.bpp == bpp) {
      std::copy(s.colors.begin(), s.colors.begin() + static_cast<std::ptrdiff_t>(std::min(n, s.colors.size())), table.begin());
    } else if (bpp == 8) {
      SysPalette& sp = syspal();
      for (std::size_t i = 0; i < 256; ++i) table[i] = RGBQUAD{sp.e[i].peBlue, sp.e[i].peGreen, sp.e[i].peRed, 0};
    } else if (bpp == 4) {
      std::copy(kVga, kVga + 16, table.begin());
    } else {
      std::copy(kMono, kMono + 2, table.begin());
    }
    f.colors = table;
    bih.biClrUsed = 0;
    if (usage == DIB_PAL_COLORS) {
      auto* idx = reinterpret_cast<WORD*>(info->bmiColors);
      for (std::size_t i = 0; i < n; ++i) idx[i] = static_cast<WORD>(i);
    } else {
      std::memcpy(info->bmiColors, table.data(), n * sizeof(RGBQUAD));
    }
  }
  if (!bits) return hh;
  surface_format_from_dib(f, dst, nullptr);
  if (start >= static_cast<UINT>(hh)) return 0;
  lines = std::min<UINT>(lines, static_cast<UINT>(hh) - start);
  view_dib_bits(f, bits, static_cast<int>(lines), dst);
  int band_top = top_down ? static_cast<int>(start) : hh - static_cast<int>(start + lines);
  Converter conv = make_converter(s, dst, dc, nullptr);
  std::lock_guard g(s.lock);
  std::size_t st = f.stride();
  for (int r = 0; r < static_cast<int>(lines); ++r) {
    std::memset(dst.row(r), 0, st);
    for (int x = 0; x < w; ++x) dst.put(x, r, conv(s.get(x, band_top + r)));
  }
  return static_cast<int>(lines);
}

UINT GetDIBColorTable(HDC h, UINT start, UINT n, RGBQUAD* out) {
  Dc* dc = find_dc(h);
  if (!dc || !dc->surf || !out) return 0;
  auto* bm = find<BitmapObj>(dc->st.bitmap, OBJ_BITMAP);
  if (!bm || !bm->dib || dc->surf->kind != PixKind::Indexed) return 0;
  Surface& s = *dc->surf;
  std::lock_guard g(s.lock);
  if (start >= s.colors.size()) return 0;
  n = std::min<UINT>(n, static_cast<UINT>(s.colors.size()) - start);
  std::copy(s.colors.begin() + start, s.colors.begin() + start + n, out);
  return n;
}

UINT SetDIBColorTable(HDC h, UINT start, UINT n, const RGBQUAD* in) {
  Dc* dc = find_dc(h);
  if (!dc || !dc->surf || !in) return 0;
  auto* bm = find<BitmapObj>(dc->st.bitmap, OBJ_BITMAP);
  if (!bm || !bm->dib || dc->surf->kind != PixKind::Indexed) return 0;
  Surface& s = *dc->surf;
  std::lock_guard g(s.lock);
  if (start >= s.colors.size()) return 0;
  n = std::min<UINT>(n, static_cast<UINT>(s.colors.size()) - start);
  for (UINT i = 0; i < n; ++i) s.colors[start + i] = RGBQUAD{in[i].rgbBlue, in[i].rgbGreen, in[i].rgbRed, 0};
  ++s.table_serial;
  return n;
}

BOOL GetBitmapDimensionEx(HBITMAP hb, LPSIZE out) {
  if (!find<BitmapObj>(hb, OBJ_BITMAP) || !out) return FALSE;
  *out = SIZE{0, 0};
  return TRUE;
}
