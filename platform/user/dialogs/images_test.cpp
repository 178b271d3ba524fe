// Bitmaps from BMP files (LoadImage): pictures whose bytes do not add up, compressed
// pictures, bit-field masks after short headers, and sizes no screen needs.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "testing/core/fixture.h"
#include "winapi.h"

namespace {

// A BMP file put together field by field, so each test can get one part wrong.
struct Bmp {
  DWORD header_size = 40;
  LONG w = 1, h = 1;
  WORD bpp = 24;
  DWORD compression = BI_RGB;
  DWORD size_image = 0;
  std::vector<DWORD> masks;     // bit fields: inside a header of 52 bytes or more, else after it
  std::vector<RGBQUAD> colors;  // the colour table (biClrUsed entries)
  std::string pixels;

  std::string file() const {
    std::string head;
    auto u32 = [&](std::uint32_t v) {
      for (int i = 0; i < 4; ++i) head.push_back(static_cast<char>(v >> (8 * i)));
    };
    auto u16 = [&](std::uint16_t v) {
      head.push_back(static_cast<char>(v));
      head.push_back(static_cast<char>(v >> 8));
    };
    u32(header_size);
    u32(static_cast<std::uint32_t>(w));
    u32(static_cast<std::uint32_t>(h));
    u16(1);
    u16(bpp);
    u32(compression);
    u32(size_image);
    u32(0);
    u32(0);
    u32(static_cast<std::uint32_t>(colors.size()));
    u32(0);
    if (header_size >= 52)
      for (DWORD m : masks) u32(m);
    head.resize(header_size, '\0');
    if (header_size < 52)
      for (DWORD m : masks) u32(m);
    for (const RGBQUAD& c : colors) u32(c.rgbBlue | (c.rgbGreen << 8) | (c.rgbRed << 16));
    std::string f = "BM";
    std::uint32_t off = static_cast<std::uint32_t>(14 + head.size());
    std::uint32_t total = static_cast<std::uint32_t>(off + pixels.size());
    for (std::uint32_t v : {total, 0u, off})
      for (int i = 0; i < 4; ++i) f.push_back(static_cast<char>(v >> (8 * i)));
    return f + head + pixels;
  }
};

std::string bytes(std::initializer_list<int> b) {
  std::string s;
  for (int v : b) s.push_back(static_cast<char>(v));
  return s;
}

class Images : public plat::testing::TempRoot {
 protected:
  // Loads `bmp` from a file with `flags` (LR_LOADFROMFILE added).
  HBITMAP load(const Bmp& bmp, UINT flags = 0) {
    write_win("C:\\WINDOWS\\pic.bmp", bmp.file());
    SetLastError(0);
    return static_cast<HBITMAP>(LoadImage(nullptr, "C:\\WINDOWS\\pic.bmp", IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | flags));
  }
  // The pixels of a bitmap, top row first.
  static std::vector<COLORREF> pixels(HBITMAP b) {
    BITMAP bm{};
    GetObject(b, sizeof bm, &bm);
    HDC mem = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(mem, b);
    std::vector<COLORREF> out;
    for (int y = 0; y < bm.bmHeight; ++y)
      for (int x = 0; x < bm.bmWidth; ++x) out.push_back(GetPixel(mem, x, y));
    SelectObject(mem, old);
    DeleteDC(mem);
    return out;
  }
  static constexpr UINT kBoth[2] = {0, LR_CREATEDIBSECTION};
};

TEST_F(Images, PixelDataShorterThanItsRowsIsRefused) {
  struct Case {
    LONG w, h;
    WORD bpp;
    std::size_t have, need;
  } cases[] = {
      {250, 2, 16, 15, 1000},  // 500 bytes a row
      {8, 8, 24, 5, 192},
      {8, 1, 1, 0, 4},
      {3, 2, 8, 7, 8},         // only the last row's padding missing
  };
  for (const Case& c : cases) {
    Bmp b;
    b.w = c.w;
    b.h = c.h;
    b.bpp = c.bpp;
    if (c.bpp <= 8) b.colors.assign(std::size_t{1} << c.bpp, RGBQUAD{0, 0, 0, 0});
    for (UINT flags : kBoth) {
      b.pixels.assign(c.have, '\x55');
      EXPECT_EQ(load(b, flags), nullptr) << c.w << "x" << c.h << "x" << c.bpp << " flags " << flags;
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_FORMAT));
      b.pixels.assign(c.need, '\x55');
      HBITMAP whole = load(b, flags);
      EXPECT_TRUE(whole) << c.w << "x" << c.h << "x" << c.bpp << " flags " << flags;
      DeleteObject(whole);
    }
  }
}

TEST_F(Images, CompressedPicturesDecodeFromTheBytesInTheFile) {
  // 4 x 2 RLE8: bottom row 4 x colour 1; top row 2 x colour 2, then the data ends
  // without an end-of-picture mark. The header's image size is missing or too large.
  Bmp b;
  b.w = 4;
  b.h = 2;
  b.bpp = 8;
  b.compression = BI_RLE8;
  b.colors = {{0, 0, 0, 0}, {0, 0, 255, 0}, {255, 0, 0, 0}};
  b.pixels = bytes({4, 1, 0, 0, 2, 2});
  const COLORREF red = RGB(255, 0, 0), blue = RGB(0, 0, 255), black = 0;
  const std::vector<COLORREF> want = {blue, blue, black, black, red, red, red, red};
  for (DWORD size_image : {0u, 6u, 0x7FFFFFF0u}) {
    b.size_image = size_image;
    for (UINT flags : kBoth) {
      HBITMAP bmp = load(b, flags);
      ASSERT_TRUE(bmp) << size_image << " flags " << flags;
      EXPECT_EQ(pixels(bmp), want) << size_image << " flags " << flags;
      DeleteObject(bmp);
    }
  }
  // RLE4 the same way; an absolute run cut off by the end of the file fails.
  b.bpp = 4;
  b.compression = BI_RLE4;
  b.pixels = bytes({4, 0x11, 0, 0, 2, 0x22});
  for (UINT flags : kBoth) {
    HBITMAP bmp = load(b, flags);
    ASSERT_TRUE(bmp);
    EXPECT_EQ(pixels(bmp), want);
    DeleteObject(bmp);
  }
  b.pixels = bytes({0, 8, 0x12});
  for (UINT flags : kBoth) EXPECT_EQ(load(b, flags), nullptr) << flags;
}

TEST_F(Images, BitFieldMasksFollowAHeaderShorterThan52Bytes) {
  // 2 x 1 at 16 bits, 5-6-5: red, then blue.
  for (DWORD header : {40u, 44u, 51u, 52u, 56u, 108u}) {
    Bmp b;
    b.header_size = header;
    b.w = 2;
    b.bpp = 16;
    b.compression = BI_BITFIELDS;
    b.masks = {0xF800, 0x07E0, 0x001F};
    b.pixels = bytes({0x00, 0xF8, 0x1F, 0x00});
    for (UINT flags : kBoth) {
      HBITMAP bmp = load(b, flags);
      ASSERT_TRUE(bmp) << header << " flags " << flags;
      EXPECT_EQ(pixels(bmp), (std::vector<COLORREF>{RGB(255, 0, 0), RGB(0, 0, 255)})) << header << " flags " << flags;
      DeleteObject(bmp);
    }
    // Masks cut off by the end of the file.
    if (header < 52) {
      std::string f = b.file().substr(0, 14 + header + 8);
      write_win("C:\\WINDOWS\\cut.bmp", f);
      EXPECT_EQ(LoadImage(nullptr, "C:\\WINDOWS\\cut.bmp", IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr) << header;
    }
  }
}

TEST_F(Images, SizesNoScreenNeedsAreRefusedBeforeAnythingIsAllocated) {
  struct Case {
    LONG w, h;
    WORD bpp;
    DWORD compression;
    bool loads;
  } cases[] = {
      {2, INT32_MIN, 24, BI_RGB, false},
      {INT32_MIN, 2, 24, BI_RGB, false},
      {65536, 8192, 8, BI_RLE8, false},
      {12036, 60416, 4, BI_RLE4, false},
      {16385, 1, 8, BI_RLE8, false},
      {1, 16385, 8, BI_RLE8, false},
      {8192, 8193, 8, BI_RLE8, false},  // just over 256 MB at 32 bits
      {16384, 1, 8, BI_RLE8, true},
      {1, 16384, 8, BI_RLE8, true},
  };
  for (const Case& c : cases) {
    Bmp b;
    b.w = c.w;
    b.h = c.h;
    b.bpp = c.bpp;
    b.compression = c.compression;
    if (c.bpp <= 8) b.colors.assign(std::size_t{1} << c.bpp, RGBQUAD{0, 0, 0, 0});
    b.pixels = c.compression == BI_RGB ? std::string(64, '\0') : bytes({0, 1});
    for (UINT flags : kBoth) {
      HBITMAP bmp = load(b, flags);
      EXPECT_EQ(bmp != nullptr, c.loads) << c.w << "x" << c.h << " flags " << flags;
      DeleteObject(bmp);
    }
  }
  // The same header handed to CreateDIBitmap directly.
  BITMAPINFOHEADER h{};
  h.biSize = sizeof h;
  h.biWidth = 2;
  h.biHeight = INT32_MIN;
  h.biPlanes = 1;
  h.biBitCount = 24;
  HDC screen = GetDC(nullptr);
  EXPECT_EQ(CreateDIBitmap(screen, &h, 0, nullptr, nullptr, DIB_RGB_COLORS), nullptr);
  h.biHeight = -3;
  HBITMAP ok = CreateDIBitmap(screen, &h, 0, nullptr, nullptr, DIB_RGB_COLORS);
  BITMAP bm{};
  ASSERT_TRUE(ok && GetObject(ok, sizeof bm, &bm));
  EXPECT_EQ(bm.bmHeight, 3);
  DeleteObject(ok);
  ReleaseDC(nullptr, screen);
}

}  // namespace
