// The picture readers: JPEG and GIF decoding, transparency masks, metafile reading
// and playing, and refusal of damaged files.
#include <gtest/gtest.h>

#include <cstdlib>

#include "gdi/gdi_test_util.h"
#include "gdi/pictures/picture_fixtures.h"
#include "gdi/pictures/pictures.h"

using namespace gdi_test;
using namespace picture_fixtures;
using plat::gdi::RasterPicture;
using plat::gdi::WinMetafile;

namespace {

const std::uint8_t* u8(const std::string& s) { return reinterpret_cast<const std::uint8_t*>(s.data()); }

// Quadrants of four colours: far enough apart that JPEG loss never confuses them.
std::uint32_t quadrant(int x, int y, int w, int h) {
  static const std::uint32_t c[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
  return c[(x >= w / 2) + 2 * (y >= h / 2)];
}

bool near(std::uint32_t a, std::uint32_t b, int tol) {
  for (int s = 0; s < 24; s += 8)
    if (std::abs(static_cast<int>((a >> s) & 0xFF) - static_cast<int>((b >> s) & 0xFF)) > tol) return false;
  return true;
}

std::uint32_t pixel(HDC dc, int x, int y) {
  COLORREF c = GetPixel(dc, x, y);
  return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
}

GifSpec four_by_two() {
  GifSpec s;
  s.w = 4, s.h = 2;
  s.palette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
  s.indices = {0, 1, 2, 3, 3, 2, 1, 0};
  return s;
}

}  // namespace

TEST(JpegReader, DecodesSizeAndColours) {
  const int w = 48, h = 32;
  std::string file = jpeg(w, h, [&](int x, int y) { return quadrant(x, y, w, h); });
  RasterPicture pic;
  ASSERT_TRUE(plat::gdi::decode_jpeg(u8(file), file.size(), pic));
  EXPECT_EQ(pic.w, w);
  EXPECT_EQ(pic.h, h);
  EXPECT_TRUE(pic.transparent.empty());
  for (auto [x, y] : {std::pair{4, 4}, {40, 4}, {4, 28}, {40, 28}})
    EXPECT_TRUE(near(pic.pixels[y * w + x], quadrant(x, y, w, h), 24)) << x << "," << y;
}

TEST(JpegReader, RefusesDamagedTruncatedAndOversizedFiles) {
  std::string good = jpeg(32, 32, [](int x, int y) { return (x * 8) << 16 | (y * 8); });
  std::string oversized = good;
  // The frame header's height and width (big-endian, after the marker, length and precision).
  std::size_t sof = oversized.find("\xFF\xC0");
  ASSERT_NE(sof, std::string::npos);
  oversized[sof + 5] = '\x50', oversized[sof + 6] = '\x00';  // height 20480
  std::string damaged = good;
  for (std::size_t i = damaged.size() / 2; i < damaged.size() - 2; i += 7) damaged[i] = '\xFF';
  for (const std::string& bad : {good.substr(0, good.size() / 2), good.substr(0, 20), oversized, damaged,
                                 std::string("\xFF\xD8\xFF"), std::string("not a picture")}) {
    RasterPicture pic;
    EXPECT_FALSE(plat::gdi::decode_jpeg(u8(bad), bad.size(), pic)) << bad.size();
    EXPECT_TRUE(pic.pixels.empty());
  }
}

TEST(GifReader, DecodesExactColoursWithoutMask) {
  std::string file = gif(four_by_two());
  RasterPicture pic;
  ASSERT_TRUE(plat::gdi::decode_gif(u8(file), file.size(), pic));
  ASSERT_EQ(pic.w, 4);
  ASSERT_EQ(pic.h, 2);
  EXPECT_EQ(pic.pixels, (std::vector<std::uint32_t>{0, 0xFF0000, 0x00FF00, 0x0000FF, 0x0000FF, 0x00FF00, 0xFF0000, 0}));
  EXPECT_TRUE(pic.transparent.empty());
}

TEST(GifReader, TransparentIndexMakesAMaskAndBlackPixels) {
  GifSpec s = four_by_two();
  s.transparent = 2;
  std::string file = gif(s);
  RasterPicture pic;
  ASSERT_TRUE(plat::gdi::decode_gif(u8(file), file.size(), pic));
  EXPECT_EQ(pic.transparent, (std::vector<std::uint8_t>{0, 0, 1, 0, 0, 1, 0, 0}));
  EXPECT_EQ(pic.pixels[2], 0u);
  EXPECT_EQ(pic.pixels[3], 0x0000FFu);
}

TEST(GifReader, InterlacedRowsLandInPlace) {
  GifSpec s;
  s.w = 2, s.h = 11, s.interlace = true;
  s.palette.resize(16);
  for (int i = 0; i < 16; ++i) s.palette[i] = static_cast<std::uint32_t>(i * 0x10);
  for (int y = 0; y < s.h; ++y) s.indices.insert(s.indices.end(), 2, static_cast<std::uint8_t>(y));
  std::string file = gif(s);
  RasterPicture pic;
  ASSERT_TRUE(plat::gdi::decode_gif(u8(file), file.size(), pic));
  for (int y = 0; y < s.h; ++y) EXPECT_EQ(pic.pixels[y * 2 + 1], static_cast<std::uint32_t>(y * 0x10)) << y;
}

TEST(GifReader, ImageOnALargerScreenAndOnlyTheFirstFrame) {
  GifSpec s = four_by_two();
  s.screen_w = 6, s.screen_h = 4, s.left = 1, s.top = 2, s.background = 3, s.frames = 2;
  std::string file = gif(s);
  RasterPicture pic;
  ASSERT_TRUE(plat::gdi::decode_gif(u8(file), file.size(), pic));
  ASSERT_EQ(pic.w, 6);
  ASSERT_EQ(pic.h, 4);
  EXPECT_EQ(pic.pixels[0], 0x0000FFu);          // the screen's background colour
  EXPECT_EQ(pic.pixels[2 * 6 + 2], 0xFF0000u);  // image (1, 0) of the first frame, not the second
  EXPECT_EQ(pic.pixels[3 * 6 + 4], 0u);

  // With a transparent index the screen around the image is transparent too.
  s.transparent = 1;
  file = gif(s);
  ASSERT_TRUE(plat::gdi::decode_gif(u8(file), file.size(), pic));
  EXPECT_EQ(pic.transparent[0], 1);
  EXPECT_EQ(pic.transparent[2 * 6 + 1], 0);
}

TEST(GifReader, RefusesDamagedTruncatedAndOversizedFiles) {
  std::string good = gif(four_by_two());
  std::string huge = good;
  huge[6] = '\x00', huge[7] = '\x50';  // screen width 20480
  GifSpec wide = four_by_two();
  wide.screen_w = 20000;
  std::string no_image = good.substr(0, 13 + 12) + ";";
  for (const std::string& bad : {good.substr(0, good.size() - 6), good.substr(0, 13), huge, gif(wide), no_image,
                                 std::string("GIF89a")}) {
    RasterPicture pic;
    EXPECT_FALSE(plat::gdi::decode_gif(u8(bad), bad.size(), pic)) << bad.size();
  }
}

TEST(RasterBitmaps, BitmapAndMaskCarryThePicture) {
  use_screen("32x32x32");
  RasterPicture pic{3, 2, {0xFF0000, 0, 0x00FF00, 0, 0x0000FF, 0x123456}, {0, 1, 0, 1, 0, 0}};
  HBITMAP bmp = plat::gdi::bitmap_from_raster(pic);
  HBITMAP mask = plat::gdi::mask_from_raster(pic);
  ASSERT_TRUE(bmp && mask);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bmp);
  EXPECT_EQ(pixel(dc, 0, 0), 0xFF0000u);
  EXPECT_EQ(pixel(dc, 2, 1), 0x123456u);
  SelectObject(dc, mask);
  EXPECT_EQ(GetPixel(dc, 1, 0), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 0, 0));
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(bmp);
  DeleteObject(mask);
  pic.transparent.clear();
  EXPECT_EQ(plat::gdi::mask_from_raster(pic), nullptr);
}

TEST(PictureSniffing, KindsByTheirFirstBytes) {
  Wmf plain;
  plain.record(0x020C, {10, 10});
  struct Case {
    std::string bytes;
    plat::gdi::PictureKind kind;
  } cases[] = {
      {"BM\0\0", plat::gdi::PictureKind::Bmp},
      {std::string("\0\0\1\0\1\0", 6), plat::gdi::PictureKind::Ico},
      {"GIF87a", plat::gdi::PictureKind::Gif},
      {"GIF89a", plat::gdi::PictureKind::Gif},
      {"\xFF\xD8\xFF\xE0", plat::gdi::PictureKind::Jpeg},
      {Wmf().file(0, 1440, 0, 0, 100, 100), plat::gdi::PictureKind::Wmf},
      {plain.file(0), plat::gdi::PictureKind::Wmf},
      {"GIF", plat::gdi::PictureKind::Unknown},
      {"hello world, not a picture", plat::gdi::PictureKind::Unknown},
  };
  for (const auto& c : cases) EXPECT_EQ(plat::gdi::sniff_picture(u8(c.bytes), c.bytes.size()), c.kind) << c.bytes;
}

// ---- Metafiles ----------------------------------------------------------------------------

TEST(Metafile, NaturalSizeFromPlaceableBoundsOrTheWindowExtent) {
  WinMetafile m;
  std::string placeable = Wmf().file(0, 1440, 100, 100, 1540, 820);  // 1 by 0.5 inch
  ASSERT_TRUE(m.read(u8(placeable), placeable.size()));
  EXPECT_EQ(m.width(), 96);
  EXPECT_EQ(m.height(), 48);

  Wmf plain;
  plain.record(0x020B, {5, 5});     // window origin
  plain.record(0x020C, {-60, 80});  // window extent, y first; flipped
  std::string file = plain.file(0);
  ASSERT_TRUE(m.read(u8(file), file.size()));
  EXPECT_EQ(m.width(), 80);
  EXPECT_EQ(m.height(), 60);

  // A plain metafile with no extent has no size to show it at.
  std::string sizeless = Wmf().file(0);
  EXPECT_FALSE(m.read(u8(sizeless), sizeless.size()));
}

TEST(Metafile, RefusesRecordsThatRunPastTheDataAndBadHeaders) {
  Wmf w;
  w.record(0x041B, {10, 10, 0, 0});
  std::string good = w.file(1, 96, 0, 0, 10, 10);
  WinMetafile m;
  ASSERT_TRUE(m.read(u8(good), good.size()));

  std::string long_record = good;
  long_record[22 + 18] = '\x40';  // the first record claims 64 words
  std::string short_record = good;
  short_record[22 + 18] = '\x02';  // fewer words than a record's own header
  std::string bad_version = good;
  bad_version[22 + 5] = '\x07';
  std::string no_inch = Wmf().file(0, 96, 0, 0, 10, 10);
  no_inch[14] = no_inch[15] = '\0';
  std::string oversized = Wmf().file(0, 1, 0, 0, 30000, 10);  // 30000 inches at 96 pixels
  for (const std::string& bad : {good.substr(0, good.size() - 3), good.substr(0, 30), long_record, short_record,
                                 bad_version, no_inch, oversized, std::string("\xD7\xCD\xC6\x9A", 4)}) {
    EXPECT_FALSE(m.read(u8(bad), bad.size())) << bad.size();
    EXPECT_TRUE(m.empty());
  }
  // A file whose last record ends exactly at the end needs no end record.
  std::string unterminated = w.file(1, 96, 0, 0, 10, 10, false);
  EXPECT_TRUE(m.read(u8(unterminated), unterminated.size()));
}

TEST(Metafile, PlaysShapesMappedOntoTheDestination) {
  use_screen("64x64x32");
  Wmf w;
  w.record(0x02FC, {BS_SOLID, 0x00FF, 0x0000, 0});  // red brush (COLORREF words: 0x00FF, 0x0000)
  w.record(0x02FA, {PS_NULL, 0, 0, 0, 0});          // no outline
  w.record(0x012D, {0});
  w.record(0x012D, {1});
  w.record(0x041B, {50, 50, 0, 0});                  // bottom, right, top, left: the left half of the frame
  w.record(0x02FC, {BS_SOLID, 0xFF00, 0x0000, 0});   // green brush into slot 2
  w.record(0x012D, {2});
  w.record(0x0324, {3, 50, 0, 100, 0, 100, 50});     // triangle in the right half's top
  w.record(0x01F0, {0});                             // deleting the selected red brush is harmless
  std::string file = w.file(3, 100, 0, 0, 100, 100);
  WinMetafile m;
  ASSERT_TRUE(m.read(u8(file), file.size()));
  MemDc mem(64, 64);
  HGDIOBJ pen_before = GetCurrentObject(mem.dc, OBJ_PEN);
  ASSERT_TRUE(m.play(mem.dc, RECT{10, 10, 50, 50}));   // 100 logical units onto 40 pixels
  EXPECT_EQ(pixel(mem.dc, 12, 12), 0xFF0000u);
  EXPECT_EQ(pixel(mem.dc, 28, 28), 0xFF0000u);
  EXPECT_EQ(pixel(mem.dc, 31, 31), 0u);                 // beyond the rectangle's mapped corner (30, 30)
  EXPECT_EQ(pixel(mem.dc, 48, 12), 0x00FF00u);
  EXPECT_EQ(pixel(mem.dc, 32, 28), 0u);                 // under the triangle's diagonal
  EXPECT_EQ(pixel(mem.dc, 5, 5), 0u);                   // nothing outside the destination
  EXPECT_EQ(GetCurrentObject(mem.dc, OBJ_PEN), pen_before);
}

TEST(Metafile, WindowRecordsSaveRestoreAndClipToTheDestination) {
  use_screen("64x64x32");
  Wmf w;
  w.record(0x02FC, {BS_SOLID, 0xFFFF, 0x0000, 0});  // yellow
  w.record(0x012D, {0});
  w.record(0x001E, {});                            // save
  w.record(0x020B, {0, 0});
  w.record(0x020C, {10, 10});                      // a 10-unit window: everything four times larger
  w.record(0x0127, {-1});                          // restore: back to the placeable frame of 40 units
  w.record(0x061D, {0x0021, 0x00F0, 20, 20, 0, 0}); // PATCOPY of 20 x 20 units at (0, 0)
  w.record(0x061D, {0x0021, 0x00F0, 100, 100, 30, 30});  // runs far past the frame: clipped
  std::string file = w.file(1, 96, 0, 0, 40, 40);
  WinMetafile m;
  ASSERT_TRUE(m.read(u8(file), file.size()));
  MemDc mem(64, 64);
  ASSERT_TRUE(m.play(mem.dc, RECT{0, 0, 40, 40}));
  EXPECT_EQ(pixel(mem.dc, 19, 19), 0xFFFF00u);
  EXPECT_EQ(pixel(mem.dc, 21, 21), 0u);
  EXPECT_EQ(pixel(mem.dc, 39, 39), 0xFFFF00u);
  EXPECT_EQ(pixel(mem.dc, 41, 41), 0u);
}

TEST(Metafile, StretchedDibAndTextRecords) {
  use_screen("64x64x32");
  Wmf w;
  // 2 x 2 DIB stretched over the top half of the frame, through a stretch-DIB record.
  std::string dib = packed_dib24(2, 2, [](int x, int y) { return y == 0 ? (x ? 0x0000FFu : 0xFF0000u) : 0x00FF00u; });
  std::string params;
  auto p16 = [&](int v) { put_word(params, v); };
  p16(0x0020), p16(0x00CC);  // SRCCOPY
  p16(DIB_RGB_COLORS), p16(2), p16(2), p16(0), p16(0), p16(20), p16(40), p16(0), p16(0);
  w.record_bytes(0x0F43, params + dib);
  // The same DIB with its bits cut short is passed over.
  std::string cut = params + dib.substr(0, 44);
  w.record_bytes(0x0F43, cut);
  // White text in the bottom half.
  w.record(0x0209, Wmf::colour(0xFFFFFF));
  w.record(0x0102, {TRANSPARENT});
  std::string text("\x02\x00WW", 4);
  text += std::string("\x1A\x00\x02\x00", 4);  // y = 26, x = 2
  w.record_bytes(0x0521, text);
  std::string file = w.file(0, 96, 0, 0, 40, 40);
  WinMetafile m;
  ASSERT_TRUE(m.read(u8(file), file.size()));
  MemDc mem(64, 64);
  ASSERT_TRUE(m.play(mem.dc, RECT{0, 0, 40, 40}));
  EXPECT_EQ(pixel(mem.dc, 5, 4), 0xFF0000u);
  EXPECT_EQ(pixel(mem.dc, 35, 4), 0x0000FFu);
  EXPECT_EQ(pixel(mem.dc, 20, 15), 0x00FF00u);
  int white = 0;
  for (int y = 20; y < 40; ++y)
    for (int x = 0; x < 40; ++x) white += pixel(mem.dc, x, y) == 0xFFFFFFu;
  EXPECT_GT(white, 10);
}
