// The picture kinds FFmpeg decodes: each kind is recognised by its bytes and read with
// its colours in place; damaged, cut-off and oversized files are refused.
#include <gtest/gtest.h>

#include "gdi/pictures/av_fixtures.h"
#include "gdi/pictures/pictures.h"

using plat::gdi::PictureKind;
using plat::gdi::RasterPicture;

namespace {

const std::uint8_t* u8(const std::string& s) { return reinterpret_cast<const std::uint8_t*>(s.data()); }

// Four flat colours meeting at (12, 8), the middle of a 24 × 16 picture: (12, 7) gives index 1,
// green, and (11, 8) gives index 2, blue. Swapped red and blue or flipped rows therefore change
// the corners.
std::uint32_t quadrant(int x, int y) {
  static const std::uint32_t c[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
  return c[(x >= 12) + 2 * (y >= 8)];
}

struct Case {
  const char* name;
  PictureKind kind;
  std::string bytes;
};

// Photo CD is left out because its base picture has a fixed size and one grey level, so it has a
// test of its own.
std::vector<Case> cases() {
  using av_fixtures::encode_picture;
  return {
      {"tga", PictureKind::Tga, encode_picture("targa", AV_PIX_FMT_BGR24, 24, 16, quadrant)},
      {"tga rle", PictureKind::Tga, encode_picture("targa", AV_PIX_FMT_BGRA, 24, 16, quadrant)},
      {"pcx", PictureKind::Pcx, encode_picture("pcx", AV_PIX_FMT_RGB24, 24, 16, quadrant)},
      {"tiff", PictureKind::Tiff, encode_picture("tiff", AV_PIX_FMT_RGB24, 24, 16, quadrant)},
      {"psd", PictureKind::Psd, av_fixtures::make_psd(24, 16, quadrant)},
  };
}

TEST(AvPictures, EachKindIsKnownByItsBytesAndReadInPlace) {
  for (const Case& c : cases()) {
    // Empty bytes mean the encoder failed, so the test stops before blaming the decoder.
    ASSERT_FALSE(c.bytes.empty()) << c.name;
    EXPECT_EQ(plat::gdi::sniff_picture(u8(c.bytes), c.bytes.size()), c.kind) << c.name;
    RasterPicture p;
    ASSERT_TRUE(plat::gdi::decode_av_picture(u8(c.bytes), c.bytes.size(), c.kind, p)) << c.name;
    ASSERT_EQ(p.w, 24) << c.name;
    ASSERT_EQ(p.h, 16) << c.name;
    // The corners and the pixels on both sides of each colour border, so a shift by one row or
    // column shows.
    for (int y : {0, 7, 8, 15})
      for (int x : {0, 11, 12, 23}) EXPECT_EQ(p.pixels[y * 24 + x], quadrant(x, y)) << c.name << " " << x << "," << y;
  }
}

TEST(AvPictures, PhotoCdGivesItsBasePicture) {
  std::string pcd = av_fixtures::make_pcd(200);
  ASSERT_EQ(plat::gdi::sniff_picture(u8(pcd), pcd.size()), PictureKind::Pcd);
  RasterPicture p;
  ASSERT_TRUE(plat::gdi::decode_av_picture(u8(pcd), pcd.size(), PictureKind::Pcd, p));
  EXPECT_EQ(p.w, 768);
  EXPECT_EQ(p.h, 512);
  // Row 256, column 384: the centre of the picture.
  std::uint32_t c = p.pixels[256 * 768 + 384];
  EXPECT_GT(c & 0xFF, 150u);  // a light grey, the same everywhere
  EXPECT_EQ(p.pixels[0], c);
  EXPECT_EQ(p.pixels.back(), c);
  // Cuts the file 1000 bytes into the pixel data, before even the first pair of rows (1536 + 768 =
  // 2304 bytes) is complete.
  EXPECT_FALSE(plat::gdi::decode_av_picture(u8(pcd), 0x30000 + 1000, PictureKind::Pcd, p));
}

TEST(AvPictures, DamagedCutOffAndHugePicturesAreRefused) {
  for (const Case& c : cases()) {
    RasterPicture p;
    for (std::size_t keep : {std::size_t{0}, std::size_t{10}, c.bytes.size() / 3})
      EXPECT_FALSE(plat::gdi::decode_av_picture(u8(c.bytes), keep, c.kind, p)) << c.name << " " << keep;
    // A refused decode must leave no pixels behind, whichever length was tried last.
    EXPECT_TRUE(p.pixels.empty());
  }
  // 40000 × 16: beyond the side limit, though small in bytes.
  std::string tga = av_fixtures::encode_picture("targa", AV_PIX_FMT_BGR24, 24, 16, quadrant);
  // The TGA header holds the width in bytes 12 and 13, low byte first: 40000 is 0x9C40, so 0x40
  // and then 0x9C.
  tga[12] = static_cast<char>(40000 & 0xFF), tga[13] = static_cast<char>(40000 >> 8);
  RasterPicture p;
  EXPECT_FALSE(plat::gdi::decode_av_picture(u8(tga), tga.size(), PictureKind::Tga, p));
  // 16000 × 16000 claimed by a small PSD: over the size in bytes; refused before its buffer.
  std::string psd = av_fixtures::make_psd(24, 16, quadrant);
  // Height starts at byte 14 and width at byte 18, both high byte first: 0x3E80 is 16000. At four
  // bytes a pixel the picture would need 1,024,000,000 bytes.
  for (int at : {14, 18}) psd[at] = 0, psd[at + 1] = 0, psd[at + 2] = 0x3E, psd[at + 3] = static_cast<char>(0x80);
  EXPECT_FALSE(plat::gdi::decode_av_picture(u8(psd), psd.size(), PictureKind::Psd, p));
  // Not a picture of the kind asked for.
  EXPECT_FALSE(plat::gdi::decode_av_picture(u8(psd), psd.size(), PictureKind::Tiff, p));
  // JPEG has no decoder name in the FFmpeg reader, so this is refused before the bytes are looked
  // at.
  EXPECT_FALSE(plat::gdi::decode_av_picture(u8(psd), psd.size(), PictureKind::Jpeg, p));
}

}  // namespace
