// Icons on screen (DrawIcon, CreateIconIndirect, GetIconInfo) and bitmaps from
// resources or BMP files (LoadBitmap, LoadImage).
#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "gdi/dib.h"
#include "gdi/gdi_internal.h"
#include "user/dialogs/common.h"
#include "user/dialogs/resources.h"
#include "win_file.h"

namespace plat::res {

namespace {

// An icon image at another size (nearest pixel).
Image scaled(const Image& src, int w, int h) {
  // A size of zero or less, or the size the image already has, gives back an unchanged copy, so
  // the divisions below run with positive w and h.
  if (w <= 0 || h <= 0 || (w == src.width && h == src.height)) return src;
  Image out;
  out.width = w;
  out.height = h;
  // The hot spot keeps its relative place: 16 in a 32-wide image becomes 16 * 48 / 32 = 24 at 48
  // wide. A source width of 0 is divided as 1.
  out.hot_x = src.hot_x * w / std::max(1, src.width);
  out.hot_y = src.hot_y * h / std::max(1, src.height);
  out.argb.resize(static_cast<std::size_t>(w) * h);
  // Integer division picks the source pixel and stays below the source size because y < h and x <
  // w. From 32 rows to 16 it takes rows 0, 2, 4 and so on; from 16 to 32 it takes each row twice.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      out.argb[static_cast<std::size_t>(y) * w + x] =
          src.argb[static_cast<std::size_t>(y * src.height / h) * src.width + x * src.width / w];
  return out;
}

// Paints an image: one mask per colour, so the palette device maps each colour once.
void paint_image(HDC dc, int x, int y, const Image& img, bool mask_only) {
  // The masks hold one byte per pixel and are keyed by 0xRRGGBB. A pixel is set in at most one
  // mask, so the order in which the colours are drawn does not matter.
  std::map<std::uint32_t, std::vector<std::uint8_t>> by_color;
  std::size_t n = static_cast<std::size_t>(img.width) * img.height;
  for (std::size_t i = 0; i < n; ++i) {
    std::uint32_t p = img.argb[i];
    // Alpha works as a switch here: 0 leaves the background alone, and any other value is painted
    // solid without blending.
    if ((p >> 24) == 0) continue;
    // With mask_only all visible pixels fall under the key 0, which paints the shape in black with
    // a single mask.
    std::uint32_t rgb = mask_only ? 0 : (p & 0xFFFFFF);
    auto& m = by_color[rgb];
    if (m.empty()) m.assign(n, 0);
    m[i] = 1;
  }
  for (auto& [rgb, mask] : by_color) {
    // The key has red in its high byte while a COLORREF has it in the low one, so the parts are
    // taken out one by one.
    COLORREF c = RGB(static_cast<BYTE>(rgb >> 16), static_cast<BYTE>(rgb >> 8), static_cast<BYTE>(rgb));
    gdi::draw_mask(dc, x, y, mask.data(), img.width, img.height, img.width, c);
  }
}

// Reads a bitmap's pixels as 0x00RRGGBB, top row first.
bool read_pixels(HBITMAP bmp, int& w, int& h, std::vector<std::uint32_t>& out) {
  BITMAP bm{};
  if (!bmp || !GetObject(bmp, sizeof bm, &bm)) return false;
  w = bm.bmWidth;
  h = bm.bmHeight;
  if (w <= 0 || h <= 0) return false;
  out.assign(static_cast<std::size_t>(w) * h, 0);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = w;
  // A negative height asks for top-down rows, so out[0] is the top left pixel. Rows of 32-bit
  // pixels need no padding, so w * h values fill the buffer exactly.
  bi.bmiHeader.biHeight = -h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  HDC dc = GetDC(nullptr);
  int got = GetDIBits(dc, bmp, 0, static_cast<UINT>(h), out.data(), &bi, DIB_RGB_COLORS);
  ReleaseDC(nullptr, dc);
  // The fourth byte of a BI_RGB pixel has no defined meaning. It is cleared so that a caller can
  // test a mask pixel against 0.
  for (auto& p : out) p &= 0xFFFFFF;
  return got > 0;
}

// The format of a packed DIB of `size` bytes; false when it is malformed, too large,
// or its uncompressed pixels are not all there (RLE data is read up to `size`).
bool parse_packed(const std::uint8_t* dib, std::size_t size, gdi::DibFormat& f) {
  if (!gdi::parse_dib_header(dib, size, DIB_RGB_COLORS, f)) return false;
  if (f.compression == BI_RLE8 || f.compression == BI_RLE4) return true;
  // The subtraction relies on parse_dib_header accepting only data where header_bytes is no more
  // than size; otherwise it would wrap to a huge number.
  return size - f.header_bytes >= f.image_bytes();
}

// Makes a bitmap from a DIB whose pixels follow directly after header and colours. Plain data for
// a section is copied in; everything else is converted by SetDIBits. Returns null when the data is
// refused or a GDI call fails; otherwise the caller owns the bitmap.
HBITMAP bitmap_from_dib(const std::uint8_t* dib, std::size_t size, bool dib_section) {
  gdi::DibFormat f;
  if (!parse_packed(dib, size, f)) return nullptr;
  const std::size_t off = f.header_bytes;
  const bool rle = f.compression == BI_RLE8 || f.compression == BI_RLE4;
  // The header is copied so it is aligned for the GDI calls; RLE data is decoded from
  // the bytes present, whatever the header's image size says.
  std::vector<std::uint8_t> head(dib, dib + off);
  auto* info = reinterpret_cast<BITMAPINFO*>(head.data());
  // The decoder gets the real byte count: for 100 bytes with a 60-byte header and colour table
  // that is 40, even if the header said 0 or far more.
  if (rle) info->bmiHeader.biSizeImage = static_cast<DWORD>(size - off);
  HDC dc = GetDC(nullptr);
  HBITMAP bmp = nullptr;
  // The plain copy needs image_bytes() bytes behind the header, which parse_packed has already
  // checked for uncompressed data.
  if (dib_section && !rle) {
    void* bits = nullptr;
    bmp = CreateDIBSection(dc, info, DIB_RGB_COLORS, &bits, nullptr, 0);
    // Rows are copied as stored (bottom-up or top-down alike).
    if (bmp && bits) std::memcpy(bits, dib + off, f.image_bytes());
  } else {
    if (dib_section) {
      // A compressed picture becomes an uncompressed section of the same depth.
      std::vector<std::uint8_t> plain(head);
      // The change is made in a second copy because SetDIBits below still needs `info` to describe
      // the data as RLE.
      auto* ph = reinterpret_cast<BITMAPINFOHEADER*>(plain.data());
      ph->biCompression = BI_RGB;
      ph->biSizeImage = 0;
      void* bits = nullptr;
      bmp = CreateDIBSection(dc, reinterpret_cast<BITMAPINFO*>(plain.data()), DIB_RGB_COLORS, &bits, nullptr, 0);
    } else {
      // Without CBM_INIT and with null bits this creates the bitmap only; its pixels come from the
      // SetDIBits call below, which the section branch shares.
      bmp = CreateDIBitmap(dc, &info->bmiHeader, 0, nullptr, nullptr, DIB_RGB_COLORS);
    }
    // SetDIBits returns the number of rows set. On 0 the new bitmap is deleted, so the caller gets
    // null and not a blank picture.
    if (bmp && SetDIBits(dc, bmp, 0, static_cast<UINT>(f.h), dib + off, info, DIB_RGB_COLORS) == 0) {
      DeleteObject(bmp);
      bmp = nullptr;
    }
  }
  ReleaseDC(nullptr, dc);
  return bmp;
}

// Reads a whole file into `out`. False if it cannot be opened, is larger than 64 MB or yields
// fewer bytes than its size.
bool read_host_file(LPCSTR path, std::vector<std::uint8_t>& out) {
  HANDLE f = CreateFile(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE || !f) return false;
  DWORD hi = 0;
  DWORD size = GetFileSize(f, &hi);
  // 0xFFFFFFFF is how GetFileSize reports failure, and a nonzero high part means 4 GB or more. The
  // test comes before the resize, so an oversized file costs no memory.
  if (hi != 0 || size == 0xFFFFFFFFu || size > (64u << 20)) {
    CloseHandle(f);
    return false;
  }
  out.resize(size);
  DWORD got = 0;
  // An empty file counts as read; LoadImage then turns it down by its length.
  BOOL ok = size == 0 || ReadFile(f, out.data(), size, &got, nullptr);
  CloseHandle(f);
  return ok && got == size;
}

}  // namespace

}  // namespace plat::res

using namespace plat::res;

BOOL DrawIcon(HDC hDC, int X, int Y, HICON hIcon) {
  const IconObject* o = icon_object(hIcon);
  if (!o || !hDC) return FALSE;
  paint_image(hDC, X, Y, o->image, false);
  return TRUE;
}

BOOL DrawIconEx(HDC hdc, int x, int y, HICON hIcon, int cx, int cy, UINT, HBRUSH flicker, UINT flags) {
  const IconObject* o = icon_object(hIcon);
  if (!o || !hdc) return FALSE;
  // A zero cx or cy means 32 with DI_DEFAULTSIZE and the image's own size without it: a 48-wide
  // icon with cx 0 is drawn 48 wide.
  int w = cx ? cx : ((flags & DI_DEFAULTSIZE) ? 32 : o->image.width);
  int h = cy ? cy : ((flags & DI_DEFAULTSIZE) ? 32 : o->image.height);
  // The brush is painted straight onto the target first, so it shows through the transparent
  // pixels of the icon.
  if (flicker) {
    RECT r{x, y, x + w, y + h};
    FillRect(hdc, &r, flicker);
  }
  Image img = scaled(o->image, w, h);
  // DI_NORMAL combines the mask and image bits. The black shape is drawn only when the mask bit
  // stands alone; other combinations draw the colours.
  if ((flags & DI_NORMAL) == DI_MASK) paint_image(hdc, x, y, img, true);
  else paint_image(hdc, x, y, img, false);
  return TRUE;
}

// Builds an icon or cursor from the caller's bitmaps, which are read here and not deleted. The
// mask is required even when there is a colour bitmap.
HICON CreateIconIndirect(PICONINFO ii) {
  if (!ii || !ii->hbmMask) return nullptr;
  int mw = 0, mh = 0;
  std::vector<std::uint32_t> mask;
  if (!read_pixels(ii->hbmMask, mw, mh, mask)) return nullptr;
  Image img;
  if (ii->hbmColor) {
    int cw = 0, ch = 0;
    std::vector<std::uint32_t> color;
    if (!read_pixels(ii->hbmColor, cw, ch, color)) return nullptr;
    img.width = cw;
    img.height = ch;
    img.argb.resize(color.size());
    for (int yy = 0; yy < ch; ++yy)
      for (int xx = 0; xx < cw; ++xx) {
        std::size_t i = static_cast<std::size_t>(yy) * cw + xx;
        // The two bitmaps may differ in size; colour pixels outside the mask count as opaque.
        bool transparent = yy < mh && xx < mw && mask[static_cast<std::size_t>(yy) * mw + xx] != 0;
        img.argb[i] = transparent ? 0 : (0xFF000000u | color[i]);
      }
  } else {
    // A monochrome icon: the mask bitmap holds the AND mask over the XOR mask.
    img.width = mw;
    // A 32 x 64 mask gives a 32 x 32 icon: row 5 takes its AND bits from row 5 and its XOR bits
    // from row 37.
    img.height = mh / 2;
    img.argb.resize(static_cast<std::size_t>(img.width) * img.height);
    for (int yy = 0; yy < img.height; ++yy)
      for (int xx = 0; xx < mw; ++xx) {
        bool and_bit = mask[static_cast<std::size_t>(yy) * mw + xx] != 0;
        bool xor_bit = mask[static_cast<std::size_t>(yy + img.height) * mw + xx] != 0;
        // A set AND bit makes the pixel transparent whatever the XOR bit says; otherwise XOR
        // chooses white or black.
        img.argb[static_cast<std::size_t>(yy) * mw + xx] = and_bit ? 0 : (xor_bit ? 0xFFFFFFFFu : 0xFF000000u);
      }
  }
  img.hot_x = static_cast<int>(ii->xHotspot);
  img.hot_y = static_cast<int>(ii->yHotspot);
  return make_icon(std::move(img), !ii->fIcon);
}

// Splits the stored image back into a mask and a 32-bit colour bitmap. Both are new, and the
// caller has to delete them.
BOOL GetIconInfo(HICON hIcon, PICONINFO ii) {
  const IconObject* o = icon_object(hIcon);
  if (!o || !ii) return FALSE;
  const Image& img = o->image;
  std::vector<std::uint32_t> color(img.argb.size());
  // CreateBitmap expects rows padded to 16 bits: a width of 16 takes 2 bytes, a width of 17 takes
  // 4.
  int mask_stride = ((img.width + 15) / 16) * 2;
  std::vector<std::uint8_t> mask(static_cast<std::size_t>(mask_stride) * img.height, 0);
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      std::uint32_t p = img.argb[static_cast<std::size_t>(y) * img.width + x];
      bool transparent = (p >> 24) == 0;
      color[static_cast<std::size_t>(y) * img.width + x] = transparent ? 0 : (p & 0xFFFFFF);
      // The leftmost pixel is the highest bit: x = 10 sets 0x80 >> 2 = 0x20 in byte 1 of its row.
      if (transparent) mask[static_cast<std::size_t>(y) * mask_stride + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    }
  ii->fIcon = o->is_cursor ? FALSE : TRUE;
  // A cursor reports its stored hot spot, an icon its centre, such as 16, 16 for 32 x 32.
  ii->xHotspot = static_cast<DWORD>(o->is_cursor ? img.hot_x : img.width / 2);
  ii->yHotspot = static_cast<DWORD>(o->is_cursor ? img.hot_y : img.height / 2);
  ii->hbmMask = CreateBitmap(img.width, img.height, 1, 1, mask.data());
  ii->hbmColor = CreateBitmap(img.width, img.height, 1, 32, color.data());
  return ii->hbmMask && ii->hbmColor ? TRUE : FALSE;
}

// A bitmap resource has no file header, so its bytes already have the packed form bitmap_from_dib
// takes.
HBITMAP LoadBitmap(HINSTANCE hInstance, LPCSTR name) {
  HRSRC r = FindResource(hInstance, name, RT_BITMAP);
  if (!r) return nullptr;
  auto* p = static_cast<const std::uint8_t*>(LockResource(LoadResource(hInstance, r)));
  return p ? bitmap_from_dib(p, SizeofResource(hInstance, r), false) : nullptr;
}

HANDLE LoadImage(HINSTANCE hInst, LPCSTR name, UINT type, int cx, int cy, UINT fuLoad) {
  if (type == IMAGE_BITMAP) {
    if (fuLoad & LR_LOADFROMFILE) {
      std::vector<std::uint8_t> file;
      // A name that is really a resource number must be refused before it is used as a pointer to
      // a path.
      if (!name || IS_INTRESOURCE(name) || !read_host_file(name, file)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
      }
      // The file must hold at least the 14-byte file header and the smallest DIB header, 12 bytes,
      // before either is read.
      if (file.size() < 14 + sizeof(BITMAPCOREHEADER) || file[0] != 'B' || file[1] != 'M') {
        SetLastError(ERROR_BAD_FORMAT);
        return nullptr;
      }
      BITMAPFILEHEADER fh;
      std::memcpy(&fh, file.data(), sizeof fh);
      const std::uint8_t* dib = file.data() + 14;
      std::size_t size = file.size() - 14;
      // The pixels start where the file header says, which may leave a gap after the
      // colour table: the DIB is rebuilt as header, colours, pixels.
      plat::gdi::DibFormat f;
      // The pixel offset must lie between the end of the colours and the end of the file. With a
      // 40-byte header and no colours the lowest value is 54. The upper test keeps the copy below
      // inside the buffer.
      if (!plat::gdi::parse_dib_header(dib, size, DIB_RGB_COLORS, f) || fh.bfOffBits < 14 + f.header_bytes ||
          fh.bfOffBits > file.size()) {
        SetLastError(ERROR_BAD_FORMAT);
        return nullptr;
      }
      std::vector<std::uint8_t> packed(dib, dib + f.header_bytes);
      packed.insert(packed.end(), file.begin() + fh.bfOffBits, file.end());
      HBITMAP b = bitmap_from_dib(packed.data(), packed.size(), (fuLoad & LR_CREATEDIBSECTION) != 0);
      if (!b) SetLastError(ERROR_BAD_FORMAT);
      return b;
    }
    HRSRC r = FindResource(hInst, name, RT_BITMAP);
    if (!r) return nullptr;
    auto* p = static_cast<const std::uint8_t*>(LockResource(LoadResource(hInst, r)));
    return p ? bitmap_from_dib(p, SizeofResource(hInst, r), (fuLoad & LR_CREATEDIBSECTION) != 0) : nullptr;
  }
  if (type == IMAGE_ICON || type == IMAGE_CURSOR) {
    if (fuLoad & LR_LOADFROMFILE) {
      SetLastError(ERROR_NOT_SUPPORTED);
      return nullptr;
    }
    HICON shared = type == IMAGE_ICON ? LoadIcon(hInst, name) : LoadCursor(hInst, name);
    const IconObject* o = icon_object(shared);
    // A handle without an icon object, null included, goes back to the caller as it came.
    if (!o) return shared;
    int w = cx ? cx : ((fuLoad & LR_DEFAULTSIZE) ? 32 : o->image.width);
    int h = cy ? cy : ((fuLoad & LR_DEFAULTSIZE) ? 32 : o->image.height);
    // The loaded handle itself is returned only with LR_SHARED and an unchanged size. LR_SHARED at
    // 16 x 16 for a 32 x 32 icon still makes a new icon.
    if ((fuLoad & LR_SHARED) && w == o->image.width && h == o->image.height) return shared;
    return make_icon(scaled(o->image, w, h), type == IMAGE_CURSOR);
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return nullptr;
}
