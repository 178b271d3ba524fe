// NVIEWLIB.DLL: pictures written here through libjpeg-turbo come back pixel for pixel
// (within JPEG's loss), and damaged, truncated, oversized or foreign files give no
// bitmap and never end the process.
#include "nviewlib.h"

#include <gtest/gtest.h>

#include "test_jpeg.h"
#include "testing/core/fixture.h"

namespace {

using nview::testing::MakeJpeg;
using nview::testing::Near;
using nview::testing::SolidJpeg;

// Four flat quadrants, so that the loss stays small away from the edges.
std::uint32_t quadrant(int x, int y, int w, int h) {
  static const std::uint32_t colours[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00};
  return colours[(x >= w / 2) + 2 * (y >= h / 2)];
}

std::uint32_t at(const nview::Picture& p, int x, int y) { return p.pixels[static_cast<std::size_t>(y) * p.width + x]; }

TEST(NviewDecode, BaselineProgressiveAndGray) {
  const int w = 64, h = 48;
  auto q = [&](int x, int y) { return quadrant(x, y, w, h); };
  for (bool progressive : {false, true}) {
    SCOPED_TRACE(progressive);
    std::string jpg = MakeJpeg(w, h, q, {.quality = 95, .progressive = progressive});
    nview::Picture p;
    ASSERT_TRUE(nview::DecodeJpeg(reinterpret_cast<const std::uint8_t*>(jpg.data()), jpg.size(), p));
    EXPECT_EQ(p.width, w);
    EXPECT_EQ(p.height, h);
    for (auto [x, y] : {std::pair{8, 8}, {56, 8}, {8, 40}, {56, 40}})
      EXPECT_TRUE(Near(at(p, x, y), q(x, y), 12)) << x << "," << y << " " << std::hex << at(p, x, y);
  }
  std::string gray = MakeJpeg(16, 16, [](int, int) { return 0x80u; }, {.gray = true});
  nview::Picture p;
  ASSERT_TRUE(nview::DecodeJpeg(reinterpret_cast<const std::uint8_t*>(gray.data()), gray.size(), p));
  EXPECT_TRUE(Near(at(p, 5, 5), 0x808080, 3)) << std::hex << at(p, 5, 5);
}

// Offset of the frame header's height field (two bytes, then the width).
std::size_t frame_size_at(const std::string& jpg) {
  for (std::size_t i = 2; i + 9 < jpg.size(); ++i)
    if (static_cast<unsigned char>(jpg[i]) == 0xFF &&
        (static_cast<unsigned char>(jpg[i + 1]) == 0xC0 || static_cast<unsigned char>(jpg[i + 1]) == 0xC2))
      return i + 5;
  return 0;
}

TEST(NviewDecode, DamagedInputIsRefused) {
  std::string good = MakeJpeg(40, 30, [](int x, int y) { return static_cast<std::uint32_t>(x * 6 << 8 | y * 8); });
  auto refused = [](const std::string& b) {
    nview::Picture p;
    bool ok = nview::DecodeJpeg(reinterpret_cast<const std::uint8_t*>(b.data()), b.size(), p);
    return !ok && p.pixels.empty() && p.width == 0;
  };
  // Cut anywhere: in the markers, the tables, the scan, just before the end marker.
  for (std::size_t n : {std::size_t{0}, std::size_t{1}, std::size_t{3}, std::size_t{20}, good.size() / 2, good.size() - 3})
    EXPECT_TRUE(refused(good.substr(0, n))) << n;
  EXPECT_TRUE(refused("BM this is no JPEG at all"));
  EXPECT_TRUE(refused(std::string("\xFF\xD8\xFF\xE0garbage", 11)));

  // A header that claims more than the library takes, and a zero size.
  std::size_t sof = frame_size_at(good);
  ASSERT_NE(sof, 0u);
  struct { int w, h; } sizes[] = {{60000, 10}, {10, 60000}, {10000, 5000}, {0, 10}};
  for (auto s : sizes) {
    std::string big = good;
    big[sof] = static_cast<char>(s.h >> 8), big[sof + 1] = static_cast<char>(s.h);
    big[sof + 2] = static_cast<char>(s.w >> 8), big[sof + 3] = static_cast<char>(s.w);
    EXPECT_TRUE(refused(big)) << s.w << "x" << s.h;
  }

  // Damaged scan data: every outcome is allowed but a crash or a half-filled picture.
  std::size_t scan = good.size() / 2;
  for (int i = 0; i < 64; ++i) {
    std::string bad = good;
    bad[scan + static_cast<std::size_t>(i) % 40] = static_cast<char>(i * 37);
    nview::Picture p;
    bool ok = nview::DecodeJpeg(reinterpret_cast<const std::uint8_t*>(bad.data()), bad.size(), p);
    EXPECT_EQ(p.pixels.size(), ok ? std::size_t{40 * 30} : 0u);
  }
}

class NviewLoad : public plat::testing::TempRoot {};

TEST_F(NviewLoad, FileBecomesABitmapOfItsSize) {
  write_win("C:\\PICS\\A.JPG", MakeJpeg(30, 20, [](int x, int) { return x < 15 ? 0xFF0000u : 0x0000FFu; }));
  HBITMAP bmp = Load_JPG("c:\\pics\\a.jpg");
  ASSERT_NE(bmp, nullptr);
  BITMAP bm{};
  ASSERT_NE(GetObject(bmp, sizeof bm, &bm), 0);
  EXPECT_EQ(bm.bmWidth, 30);
  EXPECT_EQ(bm.bmHeight, 20);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bmp);
  EXPECT_TRUE(Near(GetPixel(dc, 3, 10) & 0xFFFFFF, RGB(255, 0, 0), 12));
  EXPECT_TRUE(Near(GetPixel(dc, 27, 10) & 0xFFFFFF, RGB(0, 0, 255), 12));
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(bmp);
}

TEST_F(NviewLoad, MissingEmptyOrDamagedFilesGiveNoBitmap) {
  std::string good = SolidJpeg(20, 20, 0x336699);
  write_win("C:\\PICS\\EMPTY.JPG", "");
  write_win("C:\\PICS\\CUT.JPG", good.substr(0, good.size() / 2));
  write_win("C:\\PICS\\TEXT.JPG", "not a picture");
  for (const char* path : {"C:\\PICS\\NONE.JPG", "C:\\PICS\\EMPTY.JPG", "C:\\PICS\\CUT.JPG", "C:\\PICS\\TEXT.JPG", "C:\\PICS", ""})
    EXPECT_EQ(Load_JPG(path), nullptr) << path;
  EXPECT_EQ(Load_JPG(nullptr), nullptr);
}

}  // namespace
