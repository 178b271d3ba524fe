// Bitmap objects: 8-bit packed bitmaps, binding to a palette, display, and the
// opaque, transparent and dissolving transfers the scenes are drawn with.
#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "objects.h"

namespace brx {

// The buffer goes back through free, so it must come from malloc or calloc unless it is borrowed.
// A section's pixels belong to its bitmap handle and go with DeleteObject, so sectionBits needs no
// release of its own.
Dib::~Dib() {
  if (!borrowed) std::free(buffer);
  if (sectionBitmap) DeleteObject(sectionBitmap);
}

bool rect_empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// The result is built in a local first, so `out` may be one of the inputs. Rectangles that only
// touch, as when one ends at x 10 and the other starts there, count as apart, and `out` becomes
// all zeros.
bool rect_intersect(const RECT& a, const RECT& b, RECT* out) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
         std::min(a.bottom, b.bottom)};
  if (rect_empty(r)) {
    *out = RECT{};
    return false;
  }
  *out = r;
  return true;
}

// An all-zero rectangle is taken as the point (0, 0): joined with {5, 5, 9, 9} it gives {0, 0, 9,
// 9}. Callers that mean "nothing" by it must test rect_unused first.
RECT rect_union(const RECT& a, const RECT& b) {
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
          std::max(a.bottom, b.bottom)};
}

// Narrower than rect_empty: {3, 3, 3, 3} is empty but not unused.
bool rect_unused(const RECT& r) {
  return r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0;
}

// The header must already hold the width, because the stride is worked out from it. The three
// pointers look into `packed` and last only as long as it does; ownership is not set here.
void point_at(Dib& d, std::uint8_t* packed) {
  d.header = reinterpret_cast<BITMAPINFOHEADER*>(packed);
  d.colorTable = reinterpret_cast<RGBQUAD*>(packed + 40);
  d.bits = packed + kPackedHeader;
  d.stride = stride_of(d.header->biWidth);
}

static void write_header(BITMAPINFOHEADER* h, int width, int height, int stride) {
  h->biSize = 40;
  h->biWidth = width;
  h->biHeight = height;
  h->biPlanes = 1;
  h->biBitCount = 8;
  h->biCompression = 0;
  // Counts the row padding too: 5 x 3 has a stride of 8 and so 24 bytes.
  h->biSizeImage = static_cast<DWORD>(stride) * static_cast<DWORD>(height);
  h->biXPelsPerMeter = 0;
  h->biYPelsPerMeter = 0;
  h->biClrUsed = 256;
  h->biClrImportant = 256;
}

std::unique_ptr<Dib> make_blank_dib(int width, int height) {
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return nullptr;
  const int stride = stride_of(width);
  // The product is taken in 64 bits and checked before the allocation, so a large width and height
  // cannot wrap to a small size.
  const std::int64_t bytes = static_cast<std::int64_t>(stride) * height;
  if (bytes > kMaxImageBytes) return nullptr;
  // Zeroed memory makes every pixel index 0 and every colour black.
  auto* packed = static_cast<std::uint8_t*>(std::calloc(1, kPackedHeader + bytes));
  if (!packed) return nullptr;
  write_header(reinterpret_cast<BITMAPINFOHEADER*>(packed), width, height, stride);
  auto d = std::make_unique<Dib>();
  d->buffer = packed;
  point_at(*d, packed);
  return d;
}

// Rewrites the pixels in place: each byte is looked up in the bitmap's own colours, then replaced
// by the nearest palette index. The colour table is overwritten only afterwards, since the map is
// built from the old colours. If entry 7 holds the palette's colour 150, every 7 becomes 150.
// Without a palette handle the pixels and colours stay as they are.
void bind_to_palette(Dib& d, const Pal* pal) {
  d.palette = pal->handle;
  if (!pal->handle) return;
  std::uint8_t map[256];
  for (int i = 0; i < 256; ++i) {
    const RGBQUAD& c = d.colorTable[i];
    UINT n = GetNearestPaletteIndex(pal->handle, RGB(c.rgbRed, c.rgbGreen, c.rgbBlue));
    map[i] = static_cast<std::uint8_t>(n == CLR_INVALID ? 0 : n);
  }
  // Every byte of the pixel area, row padding included.
  std::uint8_t* p = d.bits;
  for (std::size_t i = 0, n = d.image_bytes(); i < n; ++i) p[i] = map[p[i]];
  PALETTEENTRY e[256] = {};
  UINT got = GetPaletteEntries(pal->handle, 0, 256, e);
  // Entries the palette does not supply keep their old colours, and the reserved byte of each
  // entry is left alone.
  for (UINT i = 0; i < got && i < 256; ++i) {
    d.colorTable[i].rgbRed = e[i].peRed;
    d.colorTable[i].rgbGreen = e[i].peGreen;
    d.colorTable[i].rgbBlue = e[i].peBlue;
  }
}

namespace {

// A transfer's rectangle after the start check and clipping to both bitmaps: rows
// from image row `top` (in each bitmap) downward for `rows` rows, `cols` wide.
struct Span {
  int sx, sy, dx, dy, cols, rows;
};

// Looks at the left column and the bottom row only, so y itself may be negative. On a bitmap 6
// high, y = 5 with h = 2 has its bottom at row 6 and is refused, not clipped.
bool start_valid(const Dib& d, int x, int y, int h) {
  const int bottom = y + h - 1;
  return x >= 0 && x < d.width() && bottom >= 0 && bottom < d.height();
}

bool clip_transfer(const Dib& src, const Dib& dst, int dx, int dy, int w, int h, int sx, int sy,
                   Span* out) {
  if (w <= 0 || h <= 0) return false;
  if (!start_valid(src, sx, sy, h) || !start_valid(dst, dx, dy, h)) return false;
  // The bottom-left corner lies inside both; only the right edge and the top rows
  // can overrun.
  w = std::min({w, src.width() - sx, dst.width() - dx});
  // Both bitmaps lose the same number of top rows, which keeps the pixels paired. With dy = -2, sy
  // = 0 and h = 3 the trim is 2, and one row is left, from source row 2 to destination row 0.
  const int trim = std::max({0, -sy, -dy});
  *out = {sx, sy + trim, dx, dy + trim, w, h - trim};
  return out->cols > 0 && out->rows > 0;
}

// Memory row of image row r.
inline std::uint8_t* row_at(const Dib& d, int r) {
  // Rows are stored bottom first: with height 4 and stride 8, image row 3 is at byte 0 and row 0
  // at byte 24. The row must already be clipped.
  return d.bits + static_cast<std::ptrdiff_t>(d.height() - 1 - r) * d.stride;
}

std::uint32_t g_random_state = 1;

// Copies the bytes of `from` that differ from `key`: eight at a time, the bytes
// equal to the key found with word arithmetic and kept from `to`, then the rest.
void keyed_copy(std::uint8_t* to, const std::uint8_t* from, int n, std::uint8_t key) {
  constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
  const std::uint64_t keys = 0x0101010101010101ull * key;
  int c = 0;
  for (; c + 8 <= n; c += 8) {
    std::uint64_t src, dst;
    // The words go through memcpy because neither pointer need be aligned to eight bytes.
    std::memcpy(&src, from + c, 8);
    std::memcpy(&dst, to + c, 8);
    const std::uint64_t x = src ^ keys;  // zero where the byte is the key
    // Leaves 0x80 in each zero byte of x and 0 elsewhere. Byte 0x00 gives 0x7F, inverted 0x80;
    // 0x01 gives 0x80 | 0x7F = 0xFF, inverted 0; 0x80 is caught by the `| x`. Masking to seven
    // bits first holds each sum to 0xFE at most, so no carry reaches the next byte.
    const std::uint64_t high = ~(((x & kLow7) + kLow7) | x | kLow7);
    const std::uint64_t keep = (high >> 7) * 0xFF;  // 0xFF in every key byte
    const std::uint64_t out = (src & ~keep) | (dst & keep);
    std::memcpy(to + c, &out, 8);
  }
  for (; c < n; ++c) {
    if (from[c] != key) to[c] = from[c];
  }
}

}  // namespace

// Unsigned arithmetic lets the state wrap. From state 1 the next is 2745024, whose upper half is
// 41, the first value returned; the range is 0 to 32767.
int next_random() {
  g_random_state = g_random_state * 214013u + 2531011u;
  return static_cast<int>((g_random_state >> 16) & 0x7FFF);
}

void reset_random_for_tests() { g_random_state = 1; }

void transfer(const Dib& src, Dib& dst, int dx, int dy, int w, int h, int sx, int sy,
              bool transparent) {
  Span s;
  if (!clip_transfer(src, dst, dx, dy, w, h, sx, sy, &s)) return;
  const std::uint8_t key = static_cast<std::uint8_t>(src.transparentIndex);
  // From the bottom row upward, as the rows lie in memory.
  for (int r = s.rows - 1; r >= 0; --r) {
    const std::uint8_t* from = row_at(src, s.sy + r) + s.sx;
    std::uint8_t* to = row_at(dst, s.dy + r) + s.dx;
    if (!transparent) {
      // With one bitmap as both source and destination a row can overlap itself, which memcpy does
      // not allow.
      std::memmove(to, from, static_cast<std::size_t>(s.cols));
    } else {
      keyed_copy(to, from, s.cols, key);
    }
  }
}

void dissolve(const Dib& src, Dib& dst, int dx, int dy, int w, int h, int sx, int sy, int fade) {
  Span s;
  if (!clip_transfer(src, dst, dx, dy, w, h, sx, sy, &s)) return;
  const std::uint8_t key = static_cast<std::uint8_t>(src.transparentIndex);
  for (int r = s.rows - 1; r >= 0; --r) {
    const std::uint8_t* from = row_at(src, s.sy + r) + s.sx;
    std::uint8_t* to = row_at(dst, s.dy + r) + s.dx;
    for (int c = 0; c < s.cols; ++c) {
      const std::uint8_t v = from[c];
      if (v == key) continue;
      // `fade` is the percentage left out: the draw lies in 0 to 99, so 0 writes every pixel and
      // 100 none. Pixels equal to the key take no draw, so their number and the loop order both
      // shape the pattern.
      if (next_random() % 100 >= fade) to[c] = v;
    }
  }
}

}  // namespace brx

using namespace brx;

extern "C" {

KNHANDLE KN_CreateDibObject(int width, int height) {
  return add(make_blank_dib(width, height));
}

KNHANDLE KN_CreateDibObjectFromData(void* packed) {
  if (!packed) return 0;
  // The header must describe an 8-bit bitmap whose rows all lie in the buffer.
  const std::size_t have = malloc_usable_size(packed);
  if (have < kPackedHeader) return 0;
  const auto* h = static_cast<const BITMAPINFOHEADER*>(packed);
  if (h->biSize != 40 || h->biPlanes != 1 || h->biBitCount != 8 || h->biCompression != 0)
    return 0;
  if (h->biWidth <= 0 || h->biHeight <= 0 || h->biWidth > kMaxSide || h->biHeight > kMaxSide)
    return 0;
  const std::int64_t need =
      kPackedHeader + static_cast<std::int64_t>(stride_of(h->biWidth)) * h->biHeight;
  if (need > static_cast<std::int64_t>(have)) return 0;
  auto d = std::make_unique<Dib>();
  d->buffer = static_cast<std::uint8_t*>(packed);
  point_at(*d, d->buffer);
  return add(std::move(d));
}

KNHANDLE KN_CreateAlgoDibObject(HDC dc, KNHANDLE palette, int width, int height) {
  auto d = make_blank_dib(width, height);
  if (!d) return 0;
  // For an 8-bit bitmap zero means the full 256 colours.
  d->header->biClrUsed = 0;
  if (Pal* p = find<Pal>(palette)) {
    // Every pixel becomes the palette's index nearest to black.
    bind_to_palette(*d, p);
  }
  void* section_bits = nullptr;
  HBITMAP section = CreateDIBSection(dc, reinterpret_cast<const BITMAPINFO*>(d->header),
                                     DIB_RGB_COLORS, &section_bits, nullptr, 0);
  if (section && section_bits) {
    // The pixels are copied while `bits` still points into the buffer, then `bits` moves to the
    // section, so transfers and GDI share one memory. The buffer stays for the header and colour
    // table. If no section can be made, the object is still returned as a plain bitmap.
    std::memcpy(section_bits, d->bits, d->image_bytes());
    d->sectionBitmap = section;
    d->sectionBits = section_bits;
    d->bits = static_cast<std::uint8_t*>(section_bits);
  } else if (section) {
    DeleteObject(section);
  }
  return add(std::move(d));
}

void KN_DeleteDibObject(KNHANDLE bitmap) { remove_object(bitmap, Kind::Dib); }

int KN_GetDibWidth(KNHANDLE bitmap) {
  Dib* d = find<Dib>(bitmap);
  return d ? d->width() : 0;
}

int KN_GetDibHeight(KNHANDLE bitmap) {
  Dib* d = find<Dib>(bitmap);
  return d ? d->height() : 0;
}

void KN_GetDibSize(KNHANDLE bitmap, std::int32_t* size) {
  Dib* d = find<Dib>(bitmap);
  if (!d || !size) return;
  size[0] = d->width();
  size[1] = d->height();
}

void KN_BindDibToPalette(KNHANDLE bitmap, KNHANDLE palette) {
  Dib* d = find<Dib>(bitmap);
  Pal* p = find<Pal>(palette);
  if (d && p) bind_to_palette(*d, p);
}

void KN_DisplayDibRect(KNHANDLE bitmap, HDC dc, int sx, int sy, int sw, int sh, int dx, int dy,
                       int dw, int dh) {
  Dib* d = find<Dib>(bitmap);
  if (!d || !dc) return;
  HPALETTE old = nullptr;
  if (d->palette) {
    old = SelectPalette(dc, d->palette, FALSE);
    RealizePalette(dc);
  }
  StretchDIBits(dc, dx, dy, dw, dh, sx, sy, sw, sh, d->bits,
                reinterpret_cast<const BITMAPINFO*>(d->header), DIB_RGB_COLORS, SRCCOPY);
  // Puts the caller's palette back, so the bitmap's palette is not left selected in a context that
  // may outlive it.
  if (old) SelectPalette(dc, old, FALSE);
}

void KN_DisplayDib(KNHANDLE bitmap, HDC dc, int x, int y) {
  Dib* d = find<Dib>(bitmap);
  if (!d) return;
  KN_DisplayDibRect(bitmap, dc, 0, 0, d->width(), d->height(), x, y, d->width(), d->height());
}

int KN_IsAlgoDib(KNHANDLE bitmap) {
  Dib* d = find<Dib>(bitmap);
  return d && d->sectionBitmap ? 1 : 0;
}

HBITMAP KN_GetAlgoDibHandle(KNHANDLE bitmap) {
  Dib* d = find<Dib>(bitmap);
  return d ? d->sectionBitmap : nullptr;
}

// Each call makes a new context that the caller must give to KN_ReleaseAlgoDibDC, before deleting
// the bitmap: GDI does not delete a bitmap while it is selected into a context.
HDC KN_GetAlgoDibDC(KNHANDLE bitmap) {
  Dib* d = find<Dib>(bitmap);
  if (!d || !d->sectionBitmap) return nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  if (!dc) return nullptr;
  SelectObject(dc, d->sectionBitmap);
  if (d->palette) SelectPalette(dc, d->palette, FALSE);
  return dc;
}

int KN_ReleaseAlgoDibDC(KNHANDLE bitmap, HDC dc) {
  if (!find<Dib>(bitmap) || !dc) return 0;
  // GDI may hold drawing calls back in a batch; they must reach the section's memory before code
  // reads its pixels directly.
  GdiFlush();
  return DeleteDC(dc) ? 1 : 0;
}

void KN_DibTransfer(KNHANDLE source, KNHANDLE destination, int dx, int dy, int width, int height,
                    int sx, int sy, int transparent) {
  Dib* s = find<Dib>(source);
  Dib* d = find<Dib>(destination);
  if (s && d) transfer(*s, *d, dx, dy, width, height, sx, sy, transparent != 0);
}

int KN_GetDibTransparencyIndex(KNHANDLE bitmap) {
  Dib* d = find<Dib>(bitmap);
  return d ? d->transparentIndex : 0;
}

void KN_SetDibTransparencyIndex(KNHANDLE bitmap, int index) {
  if (Dib* d = find<Dib>(bitmap)) d->transparentIndex = index;
}

}  // extern "C"
