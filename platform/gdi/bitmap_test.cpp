// Bitmaps and DIBs: round trips at every depth, DIB sections, transfers to devices,
// malformed headers, PNG snapshots.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "gdi/gdi_test_util.h"

using namespace gdi_test;

namespace {

// A BITMAPINFO with room for 256 colours.
struct Info {
  // The colour table sits directly behind the header, which is the layout BITMAPINFO expects, so
  // get() can pass the whole struct off as one. A fixed 256 entries covers the largest table, that
  // of an 8-bit DIB.
  BITMAPINFOHEADER h{};
  RGBQUAD colors[256]{};
  BITMAPINFO* get() { return reinterpret_cast<BITMAPINFO*>(this); }
};

// A positive h describes a bottom-up DIB. The colour table stays zeroed, so at 8 bits or fewer
// each index means black until the caller fills entries in. biSizeImage stays 0 too, which BI_RGB
// permits but the RLE formats do not.
Info info_for(int w, int h, int bpp) {
  Info i;
  i.h.biSize = sizeof(BITMAPINFOHEADER);
  i.h.biWidth = w;
  i.h.biHeight = h;
  i.h.biPlanes = 1;
  i.h.biBitCount = static_cast<WORD>(bpp);
  i.h.biCompression = BI_RGB;
  return i;
}

// Bytes per DIB row, rounded up to a multiple of four. Five pixels at 24 bits are 120 bits: (120 +
// 31) / 32 = 4 words, so 16 bytes, of which 15 hold pixels.
std::size_t stride(int w, int bpp) { return ((static_cast<std::size_t>(w) * bpp + 31) / 32) * 4; }

}  // namespace

class DibDepth : public ::testing::TestWithParam<int> {};

// Runs once per depth. The width of 5 is deliberate: at each depth except 32 bits it leaves
// padding in the row, and at 1 and 4 bits it also ends in the middle of a byte.
TEST_P(DibDepth, SetThenGetDIBitsRoundTripsAndDrawingLandsInTheBits) {
  use_screen("32x32x32");
  const int bpp = GetParam(), w = 5, h = 3;
  Info in = info_for(w, h, bpp);
  const int ncol = bpp <= 8 ? (1 << bpp) : 0;
  // Colour table: entry k = (k*3, 255-k, k) so every entry is distinct.
  for (int k = 0; k < ncol; ++k) in.colors[k] = RGBQUAD{static_cast<BYTE>(k), static_cast<BYTE>(255 - k), static_cast<BYTE>(k * 3 % 256), 0};
  void* bits = nullptr;
  HDC screen = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  HBITMAP dib = CreateDIBSection(screen, in.get(), DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(dib, nullptr);
  ASSERT_NE(bits, nullptr);

  // Fill the DIB's memory with a byte pattern whose values are valid pixels.
  const std::size_t st = stride(w, bpp);
  std::vector<BYTE> pattern(st * h);
  // 37 is odd, so the sequence does not repeat within 256 bytes. The largest picture here is 60
  // bytes, so swapped rows or shifted bytes show up in the comparison.
  for (std::size_t i = 0; i < pattern.size(); ++i) pattern[i] = static_cast<BYTE>((i * 37 + 11) & 0xFF);
  if (bpp == 16) for (std::size_t i = 1; i < pattern.size(); i += 2) pattern[i] &= 0x7F;  // 555
  // 32-bit surfaces hold 0x00RRGGBB, so a non-zero fourth byte would not survive the round trip.
  if (bpp == 32) for (std::size_t i = 3; i < pattern.size(); i += 4) pattern[i] = 0;
  for (int y = 0; y < h; ++y)  // zero the row padding
    for (std::size_t b = (static_cast<std::size_t>(w) * bpp + 7) / 8; b < st; ++b) pattern[y * st + b] = 0;
  if (bpp < 8) {  // and the unused bits of the last byte
    // At 1 bit, five bits of byte 0 are used and the mask is 0xF8. At 4 bits, 20 bits end in byte
    // 2 with four used, so the mask is 0xF0.
    int used = (w * bpp) % 8;
    if (used)
      for (int y = 0; y < h; ++y) pattern[y * st + (w * bpp) / 8] &= static_cast<BYTE>(0xFF << (8 - used));
  }
  ASSERT_EQ(SetDIBits(screen, dib, 0, h, pattern.data(), in.get(), DIB_RGB_COLORS), h);
  EXPECT_EQ(std::memcmp(bits, pattern.data(), pattern.size()), 0);
  // The 0xEE filler exposes bytes that GetDIBits leaves unwritten. Since the whole buffer is
  // compared, the row padding has to come back as zero as well.
  std::vector<BYTE> back(st * h, 0xEE);
  Info out = info_for(w, h, bpp);
  ASSERT_EQ(GetDIBits(screen, dib, 0, h, back.data(), out.get(), DIB_RGB_COLORS), h);
  EXPECT_EQ(back, pattern);
  // The output table started out zeroed, so these values come from GetDIBits. Red is k * 3 modulo
  // 256, which differs for each k, so comparing red alone is enough to tell the entries apart.
  for (int k = 0; k < ncol; ++k) EXPECT_EQ(out.colors[k].rgbRed, in.colors[k].rgbRed) << k;

  // GDI drawing lands in the program-visible bits: bottom-up, so row 0 is the last.
  HDC mem = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(mem, dib);
  // On indexed depths the colour must be an exact table entry, so that the pixel's stored index is
  // known to be 1. Entry 1 is RGB(3, 254, 1).
  COLORREF c = bpp <= 8 ? RGB(in.colors[1].rgbRed, in.colors[1].rgbGreen, in.colors[1].rgbBlue) : RGB(255, 0, 0);
  SetPixel(mem, 0, 0, c);
  EXPECT_EQ(GetPixel(mem, 0, 0), c);
  const BYTE* top_row = static_cast<BYTE*>(bits) + st * (h - 1);
  // The leftmost pixel occupies the highest bits of its byte at 1 and 4 bits. At 16 bits, full red
  // in 5-5-5 is 31 << 10 = 0x7C00, low byte first. At 24 and 32 bits the bytes run blue, green,
  // red, so red is byte 2.
  switch (bpp) {
    case 1: EXPECT_EQ(top_row[0] >> 7, 1); break;
    case 4: EXPECT_EQ(top_row[0] >> 4, 1); break;
    case 8: EXPECT_EQ(top_row[0], 1); break;
    case 16: EXPECT_EQ(top_row[0] | (top_row[1] << 8), 0x7C00); break;
    case 24: EXPECT_EQ(top_row[2], 255); EXPECT_EQ(top_row[0], 0); break;
    case 32: EXPECT_EQ(top_row[2], 255); EXPECT_EQ(top_row[0], 0); break;
  }
  DIBSECTION ds{};
  ASSERT_EQ(GetObject(dib, sizeof ds, &ds), static_cast<int>(sizeof ds));
  EXPECT_EQ(ds.dsBm.bmBits, bits);
  EXPECT_EQ(ds.dsBmih.biBitCount, bpp);
  EXPECT_EQ(ds.dsBmih.biHeight, h);
  if (bpp == 16) {
    EXPECT_EQ(ds.dsBitfields[0], 0x7C00u);
  }
  // The DIB must be out of the DC before DeleteObject, because GDI does not delete a bitmap that
  // is still selected.
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteDC(screen);
  DeleteObject(dib);
}

INSTANTIATE_TEST_SUITE_P(Gdi, DibDepth, ::testing::Values(1, 4, 8, 16, 24, 32),
                         [](const ::testing::TestParamInfo<int>& i) { return "bpp" + std::to_string(i.param); });

TEST(Dib, ColourTableOfADibSection) {
  use_screen("32x32x32");
  Info in = info_for(2, 1, 8);
  HDC screen = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(screen, in.get(), DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC mem = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(mem, dib);
  // The pixel is written as a raw index through the section's memory. Its colour therefore depends
  // entirely on what entry 7 holds when it is read.
  static_cast<BYTE*>(bits)[1] = 7;
  // RGBQUAD lists blue first, so this is red 30, green 20, blue 10.
  RGBQUAD q{10, 20, 30, 0};
  EXPECT_EQ(SetDIBColorTable(mem, 7, 1, &q), 1u);
  EXPECT_EQ(GetPixel(mem, 1, 0), RGB(30, 20, 10));  // recoloured without redrawing
  RGBQUAD got[2];
  // A request running past the table is cut short: from 255 only one of the two entries exists.
  // Starting at 256 leaves none.
  EXPECT_EQ(GetDIBColorTable(mem, 255, 2, got), 1u);
  EXPECT_EQ(GetDIBColorTable(mem, 256, 1, got), 0u);
  SelectObject(mem, old);
  EXPECT_EQ(GetDIBColorTable(mem, 0, 1, got), 0u);  // no DIB selected
  DeleteDC(mem);
  DeleteDC(screen);
  DeleteObject(dib);
}

TEST(Dib, TransfersToTheDeviceBottomUpAndPaletteRelative) {
  use_screen("32x32x8");
  HDC screen = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  // An 8-bit DIB whose table equals the system palette is copied index for index,
  // even where the table holds duplicate colours.
  std::vector<PALETTEENTRY> sys(256);
  GetSystemPaletteEntries(screen, 0, 256, sys.data());
  Info in = info_for(4, 2, 8);
  // PALETTEENTRY and RGBQUAD order their channels differently, so the fields are copied by name.
  for (int k = 0; k < 256; ++k) in.colors[k] = RGBQUAD{sys[k].peBlue, sys[k].peGreen, sys[k].peRed, 0};
  BYTE px[8] = {10, 11, 12, 13,   // bottom row
                246, 0, 255, 9};  // top row
  ASSERT_EQ(SetDIBitsToDevice(screen, 0, 0, 4, 2, 0, 0, 0, 2, px, in.get(), DIB_RGB_COLORS), 2);
  // Rows are 4 bytes wide and need no padding. The second group of four is the top row, so index
  // 246 lands at (0, 0), and index 13, last of the first group, lands at (3, 1). make_converter
  // keeps an index whose colour matches the same entry of the destination, which is what makes
  // duplicates harmless.
  EXPECT_EQ(GetPixel(screen, 0, 0), RGB(sys[246].peRed, sys[246].peGreen, sys[246].peBlue));
  EXPECT_EQ(GetPixel(screen, 3, 1), RGB(sys[13].peRed, sys[13].peGreen, sys[13].peBlue));
  std::vector<std::uint32_t> rgb;
  plat::gdi::screen_rgb(rgb);
  // screen_rgb gives pixels as 0x00RRGGBB from the top left, whereas a COLORREF has red in the low
  // byte.
  EXPECT_EQ(rgb[0], (static_cast<std::uint32_t>(sys[246].peRed) << 16) | (sys[246].peGreen << 8) | sys[246].peBlue);

  // DIB_PAL_COLORS: one column, bottom-up, 4-byte stride, indices into the selected palette.
  std::vector<BYTE> buf(sizeof(LOGPALETTE) + 3 * sizeof(PALETTEENTRY));
  auto* lp = reinterpret_cast<LOGPALETTE*>(buf.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = 3;
  lp->palPalEntry[0] = {255, 0, 0, 0};
  lp->palPalEntry[1] = {0, 255, 0, 0};
  lp->palPalEntry[2] = {0, 0, 255, 0};
  HPALETTE pal = CreatePalette(lp);
  SelectPalette(screen, pal, FALSE);
  // The palette is selected and realized before the blit because StretchDIBits turns each table
  // entry into a system index through the DC's current palette.
  RealizePalette(screen);
  // With DIB_PAL_COLORS the table after the header holds 16-bit palette indices in place of
  // RGBQUADs, hence a separate struct from Info.
  struct { BITMAPINFOHEADER h; WORD idx[256]; } pinfo{};
  pinfo.h = info_for(1, 2, 8).h;
  pinfo.idx[0] = 2;
  pinfo.idx[1] = 1;
  BYTE col[8] = {0, 0, 0, 0, 1, 0, 0, 0};  // bottom row index 0 -> entry 2, top index 1 -> entry 1
  ASSERT_EQ(StretchDIBits(screen, 10, 10, 1, 2, 0, 0, 1, 2, col, reinterpret_cast<BITMAPINFO*>(&pinfo), DIB_PAL_COLORS, SRCCOPY), 2);
  EXPECT_EQ(GetPixel(screen, 10, 10), RGB(0, 255, 0));
  EXPECT_EQ(GetPixel(screen, 10, 11), RGB(0, 0, 255));
  // Scaled and mirrored.
  ASSERT_NE(StretchDIBits(screen, 20, 11, 2, -4, 0, 0, 1, 2, col, reinterpret_cast<BITMAPINFO*>(&pinfo), DIB_PAL_COLORS, SRCCOPY), 0);
  // -4 rows at y = 11 cover 8..11 with the picture's top row at the origin row.
  EXPECT_EQ(GetPixel(screen, 21, 11), RGB(0, 255, 0));
  EXPECT_EQ(GetPixel(screen, 20, 10), RGB(0, 255, 0));
  EXPECT_EQ(GetPixel(screen, 20, 8), RGB(0, 0, 255));
  // The stock palette goes back in first so that pal is no longer selected when it is deleted.
  SelectPalette(screen, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
  DeleteObject(pal);
  DeleteDC(screen);
  use_screen("32x32x32");
}

TEST(Dib, MalformedHeadersAreRefused) {
  use_screen("32x32x32");
  HDC screen = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  // A non-null start value means the first refusal has to clear the pointer itself for the check
  // below to pass.
  void* bits = reinterpret_cast<void*>(1);
  // Each case spoils one aspect of a header: a zero or negative width, a zero height, an unknown
  // depth, a compression that does not fit the depth, or a short header size. INT32_MIN has no
  // positive counterpart to serve as a top-down height, and 100000 x 100000 at 32 bits would need
  // 40,000,000,000 bytes.
  struct Bad { LONG w, h; WORD bpp; DWORD comp; DWORD size; } cases[] = {
      {0, 4, 8, BI_RGB, 40}, {4, 0, 8, BI_RGB, 40}, {4, 4, 7, BI_RGB, 40},
      {4, 4, 8, BI_BITFIELDS, 40}, {4, 4, 24, BI_RLE8, 40}, {4, 4, 8, BI_RGB, 20},
      {-4, 4, 8, BI_RGB, 40}, {4, INT32_MIN, 8, BI_RGB, 40}, {100000, 100000, 32, BI_RGB, 40},
  };
  for (const Bad& b : cases) {
    Info in = info_for(b.w, b.h, b.bpp);
    in.h.biCompression = b.comp;
    in.h.biSize = b.size;
    EXPECT_EQ(CreateDIBSection(screen, in.get(), DIB_RGB_COLORS, &bits, nullptr, 0), nullptr) << b.w << "x" << b.h;
    EXPECT_EQ(bits, nullptr);
  }
  BYTE px[4] = {};
  Info ok = info_for(1, 1, 8);
  EXPECT_EQ(SetDIBitsToDevice(screen, 0, 0, 1, 1, 0, 0, 0, 1, nullptr, ok.get(), DIB_RGB_COLORS), 0);
  EXPECT_EQ(StretchDIBits(screen, 0, 0, 1, 1, 0, 0, 1, 1, px, nullptr, DIB_RGB_COLORS, SRCCOPY), 0);
  // The picture has one row, so a first scan line of 5 lies beyond it and no lines are
  // transferred.
  EXPECT_EQ(SetDIBitsToDevice(screen, 0, 0, 1, 1, 0, 0, 5, 1, px, ok.get(), DIB_RGB_COLORS), 0);  // start past the end
  DeleteDC(screen);
}

TEST(Bitmaps, BitmapBitsRoundTripAndCompatibleBitmapsStartBlack) {
  for (int bpp : {8, 32}) {
    use_screen("32x32x" + std::to_string(bpp));
    MemDc m(3, 2);
    // Filled with 0xAB so that the zeros checked below must have been written by GetBitmapBits.
    std::vector<BYTE> zero(64, 0xAB);
    LONG n = GetBitmapBits(m.bmp, 64, zero.data());
    // Three 8-bit pixels take 3 bytes, rounded up to 4, times two rows is 8. At 32 bits a row is
    // 12 bytes, giving 24.
    EXPECT_EQ(n, bpp == 8 ? 8 : 24);  // word-aligned rows
    for (LONG i = 0; i < n; ++i) EXPECT_EQ(zero[static_cast<std::size_t>(i)], 0) << i;
    SetPixel(m.dc, 2, 1, RGB(255, 0, 0));
    std::vector<BYTE> got(static_cast<std::size_t>(n));
    GetBitmapBits(m.bmp, n, got.data());
    HBITMAP copy = CreateCompatibleBitmap(m.dc, 3, 2);
    // The bits travel in the device's own format, so the copy has to share the depth of the bitmap
    // they were read from.
    EXPECT_EQ(SetBitmapBits(copy, static_cast<DWORD>(n), got.data()), n);
    HDC d2 = CreateCompatibleDC(m.dc);
    HGDIOBJ old = SelectObject(d2, copy);
    EXPECT_EQ(GetPixel(d2, 2, 1), RGB(255, 0, 0));
    SelectObject(d2, old);
    DeleteDC(d2);
    DeleteObject(copy);
  }
  // CreateBitmap with 8x8 monochrome rows (word-aligned).
  const WORD rows[8] = {0x80, 0, 0, 0, 0, 0, 0, 0x01};
  HBITMAP mono = CreateBitmap(8, 8, 1, 1, rows);
  BITMAP bm{};
  GetObject(mono, sizeof bm, &bm);
  // Eight monochrome pixels fit in one byte, but rows are padded to 16 bits. Pixels sit in the low
  // byte of each WORD, so the last row's 0x01 is found at byte 7 * 2 = 14.
  EXPECT_EQ(bm.bmWidthBytes, 2);
  EXPECT_EQ(bm.bmBitsPixel, 1);
  BYTE back[16] = {};
  EXPECT_EQ(GetBitmapBits(mono, 16, back), 16);
  EXPECT_EQ(back[0], 0x80);
  EXPECT_EQ(back[14], 0x01);
  DeleteObject(mono);
  EXPECT_EQ(CreateBitmap(-1, 2, 1, 1, nullptr), nullptr);
  use_screen("32x32x32");
}

TEST(Snapshots, ScreenAndBitmapPngFilesAreWrittenWhole) {
  use_screen("16x8x8");
  // The process id keeps test runs going on at the same time out of each other's files.
  auto dir = std::filesystem::temp_directory_path() / ("gdi_png_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  EXPECT_TRUE(plat::gdi::save_screen_png((dir / "s.png").string()));
  EXPECT_GT(std::filesystem::file_size(dir / "s.png"), 40u);
  EXPECT_FALSE(std::filesystem::exists(dir / "s.png.tmp"));
  MemDc m(4, 4);
  EXPECT_TRUE(plat::gdi::save_bitmap_png(m.bmp, (dir / "b.png").string()));
  EXPECT_FALSE(plat::gdi::save_bitmap_png(nullptr, (dir / "x.png").string()));
  // The parent directory does not exist, so the save must report failure.
  EXPECT_FALSE(plat::gdi::save_screen_png((dir / "missing" / "s.png").string()));
  // The desktop picture can come from a PNG file.
  setenv("SAVERS_DESKTOP", (dir / "b.png").string().c_str(), 1);
  // The reset comes after the variable is set, so that the desktop is built again from the named
  // file.
  plat::reset_all();
  HDC screen = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  // This is the bottom-right corner of a 16 x 8 screen, outside the picture's own 4 x 4 pixels, so
  // it shows the picture only if it was stretched.
  EXPECT_EQ(GetPixel(screen, 15, 7), 0u);  // the black bitmap, stretched
  DeleteDC(screen);
  std::filesystem::remove_all(dir);
  use_screen("32x32x32");
}

TEST(Dib, Rle8DecodesAndTruncatedStreamsAreSafe) {
  use_screen("32x32x32");
  MemDc m(4, 2);
  Info in = info_for(4, 2, 8);
  in.h.biCompression = BI_RLE8;
  in.colors[1] = RGBQUAD{0, 0, 255, 0};    // red
  in.colors[2] = RGBQUAD{255, 0, 0, 0};    // blue
  // Bottom row: 4 x red; end of line; top row: absolute run 1,2,1 then 1 x blue; end.
  const BYTE rle[] = {4, 1, 0, 0, 0, 3, 1, 2, 1, 0, 1, 2, 0, 1};
  // The decoder takes the length of the compressed stream from this field.
  in.h.biSizeImage = sizeof rle;
  // The 0 after 1, 2, 1 pads the absolute run to an even length and is not a pixel. The top row
  // decodes to red, blue, red, blue. RLE input is decoded whole, so the result is the picture's
  // full height, 2.
  ASSERT_EQ(SetDIBitsToDevice(m.dc, 0, 0, 4, 2, 0, 0, 0, 2, rle, in.get(), DIB_RGB_COLORS), 2);
  EXPECT_EQ(GetPixel(m.dc, 0, 1), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(m.dc, 3, 1), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(m.dc, 0, 0), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(m.dc, 1, 0), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(m.dc, 3, 0), RGB(0, 0, 255));
  // Runs and deltas that point outside the picture, and a stream cut short.
  const BYTE bad[] = {255, 1, 0, 2, 200, 200, 7, 1, 0, 200, 1};
  in.h.biSizeImage = sizeof bad;
  // The result is left unchecked: what matters is that the call returns. The stream has a run of
  // 255 in a row of 4, a jump by (200, 200), and an absolute run claiming 200 pixels with one byte
  // left.
  SetDIBitsToDevice(m.dc, 0, 0, 4, 2, 0, 0, 0, 2, bad, in.get(), DIB_RGB_COLORS);
  in.h.biSizeImage = 0;  // compressed bits need their size
  EXPECT_EQ(SetDIBitsToDevice(m.dc, 0, 0, 4, 2, 0, 0, 0, 2, rle, in.get(), DIB_RGB_COLORS), 0);
}

TEST(Snapshots, BmpDesktopAndTruncatedFilesFallBack) {
  auto dir = std::filesystem::temp_directory_path() / ("gdi_bmp_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // A 2 x 1 24-bit BMP: blue then red, its pixels 4 bytes after the header (the
  // file header's offset says where).
  std::vector<BYTE> f(14 + 40 + 4 + 8, 0);
  // 58 is the file header's 14 bytes, the info header's 40 and the gap of 4. The file is 66 bytes
  // long, ending in one row of 6 pixel bytes padded to 8.
  BITMAPFILEHEADER fh{0x4D42, static_cast<DWORD>(f.size()), 0, 0, 58};
  std::memcpy(f.data(), &fh, 14);
  BITMAPINFOHEADER ih = info_for(2, 1, 24).h;
  std::memcpy(f.data() + 14, &ih, 40);
  const BYTE px[6] = {255, 0, 0, 0, 0, 255};
  std::memcpy(f.data() + 58, px, 6);
  auto write = [&](const std::string& name, std::size_t n) {
    FILE* fp = std::fopen((dir / name).string().c_str(), "wb");
    std::fwrite(f.data(), 1, n, fp);
    std::fclose(fp);
    return (dir / name).string();
  };
  // Cut at 62 bytes, the file keeps both headers intact but has only 4 of the 8 bytes of its pixel
  // row.
  std::string good = write("good.bmp", f.size()), cut = write("cut.bmp", 62);
  use_screen("4x2x32");
  setenv("SAVERS_DESKTOP", good.c_str(), 1);
  plat::reset_all();
  HDC screen = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  // Stretching 2 x 1 to 4 x 2 doubles each pixel both ways: columns 0 and 1 are blue, 2 and 3 red.
  EXPECT_EQ(GetPixel(screen, 0, 1), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(screen, 3, 0), RGB(255, 0, 0));
  setenv("SAVERS_DESKTOP", cut.c_str(), 1);
  plat::reset_all();
  EXPECT_EQ(GetPixel(screen, 1, 0), RGB(0, 128, 128));  // the generated teal
  DeleteDC(screen);
  std::filesystem::remove_all(dir);
  use_screen("32x32x32");
}

TEST(Snapshots, TheDisplaysPictureIsTheDesktopUnlessAFileIsNamed) {
  // A 2 x 1 picture of the display, red then a dark blue, stretched to the screen; on
  // a palette screen each pixel the nearest colour of the system palette.
  for (const char* mode : {"4x2x8", "4x2x32"}) {
    SCOPED_TRACE(mode);
    use_screen(mode);
    // A file named here would take the place of the display's picture, so the variable is removed
    // before the reset.
    unsetenv("SAVERS_DESKTOP");
    plat::reset_all();
    // The picture's pixels are 0xRRGGBB, the reverse channel order of the COLORREFs compared
    // below.
    plat::gdi::set_desktop_picture(2, 1, {0xFF0000u, 0x000070u});
    HDC screen = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    // mode[4] is the first digit of the depth, as "4x2x" fills positions 0 to 3.
    ASSERT_TRUE(plat::gdi::set_screen_mode(4, 2, mode[4] == '8' ? 8 : 32));  // repaints the desktop
    EXPECT_EQ(GetPixel(screen, 1, 1), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(screen, 3, 0), GetNearestColor(screen, RGB(0, 0, 0x70)));
    // A reset forgets it: the generated teal.
    plat::reset_all();
    EXPECT_EQ(GetPixel(screen, 1, 0), RGB(0, 128, 128));
    DeleteDC(screen);
  }
  use_screen("32x32x32");
}

TEST(Snapshots, DesktopPicturesOfSizesNoScreenNeedsFallBack) {
  auto dir = std::filesystem::temp_directory_path() / ("gdi_huge_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // Tiny RLE files that claim huge pictures: refused before anything is allocated.
  struct Case { LONG w, h; WORD bpp; DWORD comp; } cases[] = {
      {12036, 60416, 4, BI_RLE4}, {65536, 8192, 8, BI_RLE8}, {16385, 1, 8, BI_RLE8}, {2, INT32_MIN, 24, BI_RGB},
  };
  use_screen("4x2x32");
  for (const Case& c : cases) {
    Info in = info_for(c.w, c.h, c.bpp);
    in.h.biCompression = c.comp;
    // Four bytes per entry: 64 for 4 bits, 1024 for 8 bits, and no table at 24 bits.
    std::size_t table = c.bpp <= 8 ? (std::size_t{4} << c.bpp) : 0;
    std::vector<BYTE> f(14 + 40 + table, 0);
    // The size counts the two stream bytes appended further down, while the pixel offset is the
    // length so far, just past the table.
    BITMAPFILEHEADER fh{0x4D42, static_cast<DWORD>(f.size() + 2), 0, 0, static_cast<DWORD>(f.size())};
    std::memcpy(f.data(), &fh, 14);
    std::memcpy(f.data() + 14, &in.h, 40);
    // Should such a picture be accepted, pixels left at index 0 would come out white, which cannot
    // be mistaken for the teal expected below.
    std::memset(f.data() + 54, 0xFF, table);  // a white table
    f.push_back(0);
    f.push_back(1);  // end of picture
    std::string path = (dir / "huge.bmp").string();
    FILE* fp = std::fopen(path.c_str(), "wb");
    std::fwrite(f.data(), 1, f.size(), fp);
    std::fclose(fp);
    setenv("SAVERS_DESKTOP", path.c_str(), 1);
    plat::reset_all();
    HDC screen = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    EXPECT_EQ(GetPixel(screen, 1, 0), RGB(0, 128, 128)) << c.w << "x" << c.h;  // the generated teal
    DeleteDC(screen);
  }
  // Removed before the file is deleted, so later resets do not look for a path that is gone.
  unsetenv("SAVERS_DESKTOP");
  std::filesystem::remove_all(dir);
  use_screen("32x32x32");
}
