// TPicture of metafile, GIF and JPEG files: the kind by the file's ending, drawing at
// the picture's size and stretched, transparency, and damaged files refused.
#include <gtest/gtest.h>

#include "frameworks/vcl/vcl.h"
#include "gdi/pictures/picture_fixtures.h"
#include "testing/core/fixture.h"

namespace {

using namespace picture_fixtures;

// Writes small picture files into a temporary root, loads them through TPicture and checks single
// pixels after drawing on a grey memory canvas. Each drawing test probes inside the picture, where
// it should leave the grey, and beyond the target rectangle. The last test feeds files that must
// fail to load.
class PictureKinds : public plat::testing::TempRoot {};

// A 40 x 40 grey memory canvas.
struct Canvas {
  HDC dc;
  HBITMAP bmp;
  HGDIOBJ old;
  Canvas() {
    HDC screen = GetDC(nullptr);
    dc = CreateCompatibleDC(screen);
    // Made from the screen's DC: a fresh memory DC holds a monochrome bitmap, and a bitmap
    // compatible with that would have no colours.
    bmp = CreateCompatibleBitmap(screen, 40, 40);
    ReleaseDC(nullptr, screen);
    old = SelectObject(dc, bmp);
    RECT r{0, 0, 40, 40};
    HBRUSH grey = CreateSolidBrush(RGB(128, 128, 128));
    FillRect(dc, &r, grey);
    DeleteObject(grey);
    // Colours a monochrome mask would take if drawn without care.
    SetTextColor(dc, RGB(0, 0, 255));
    SetBkColor(dc, RGB(255, 255, 0));
  }
  ~Canvas() {
    // The first bitmap goes back in before the deletions, because a bitmap still selected into a
    // DC cannot be deleted.
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
  }
};

TEST_F(PictureKinds, GifStretchesAndKeepsTheCanvasUnderTransparentPixels) {
  GifSpec s;
  s.w = 2, s.h = 1;
  s.palette = {0x0000FF, 0xFFFFFF};
  s.indices = {0, 1};
  s.transparent = 1;
  // The upper-case ending also checks that the kind is found regardless of case.
  write_win("C:\\PICS\\half.GIF", gif(s));
  vcl::TPicture pic;
  ASSERT_TRUE(pic.LoadFromFile("C:\\PICS\\half.GIF"));
  EXPECT_EQ(pic.Width(), 2);
  EXPECT_EQ(pic.Height(), 1);
  Canvas c;
  // Two pixels stretched to 20 x 10: the blue one covers x 0 to 9, the transparent one x 10 to 19.
  // The probe at y 15 lies below the rectangle.
  pic.Graphic()->DrawOn(c.dc, vcl::TRect{0, 0, 20, 10});
  EXPECT_EQ(GetPixel(c.dc, 5, 5), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(c.dc, 15, 5), RGB(128, 128, 128));
  EXPECT_EQ(GetPixel(c.dc, 5, 15), RGB(128, 128, 128));
}

TEST_F(PictureKinds, MetafilePlaysIntoTheRectangleAndJpegLoads) {
  Wmf w;
  w.record(0x02FC, {BS_SOLID, 0xFF00, 0x0000, 0});  // green brush
  w.record(0x02FA, {PS_NULL, 0, 0, 0, 0});
  // Objects are selected by order of creation, brush 0 and then pen 1; the null pen keeps an
  // outline from being drawn.
  w.record(0x012D, {0});
  w.record(0x012D, {1});
  w.record(0x041B, {100, 50, 0, 0});                // the left half of a 100-unit frame
  write_win("C:\\PICS\\half.wmf", w.file(2, 100, 0, 0, 100, 100));
  vcl::TPicture pic;
  ASSERT_TRUE(pic.LoadFromFile("C:\\PICS\\half.wmf"));
  // 100 units at 100 to the inch make one inch, which is 96 pixels at 96 dots per inch.
  EXPECT_EQ(pic.Width(), 96);
  Canvas c;
  // The green half of the frame lands on x 0 to 9 of the 20-pixel rectangle.
  pic.Graphic()->DrawOn(c.dc, vcl::TRect{0, 0, 20, 20});
  EXPECT_EQ(GetPixel(c.dc, 4, 10), RGB(0, 255, 0));
  EXPECT_EQ(GetPixel(c.dc, 15, 10), RGB(128, 128, 128));
  EXPECT_EQ(GetPixel(c.dc, 4, 25), RGB(128, 128, 128));

  write_win("C:\\PICS\\photo.jpeg", jpeg(10, 6, [](int, int) { return 0xFF0000u; }));
  // The same object loads again, so the JPEG has to replace the metafile and its size.
  ASSERT_TRUE(pic.LoadFromFile("C:\\PICS\\photo.jpeg"));
  EXPECT_EQ(pic.Width(), 10);
  EXPECT_EQ(pic.Height(), 6);
}

TEST_F(PictureKinds, DamagedOrMisnamedFilesLeaveThePictureEmpty) {
  GifSpec s;
  s.w = 2, s.h = 2;
  s.palette = {0, 0xFFFFFF};
  s.indices = {0, 1, 1, 0};
  std::string g = gif(s);
  // One file is cut short, one holds GIF data under a metafile's ending, one has only the first
  // bytes of a JPEG, and none.gif is never written.
  write_win("C:\\PICS\\cut.gif", g.substr(0, g.size() - 4));
  write_win("C:\\PICS\\gif.wmf", g);
  write_win("C:\\PICS\\bad.jpg", "\xFF\xD8\xFF\xE0 nothing more");
  vcl::TPicture pic;
  for (const char* f : {"C:\\PICS\\cut.gif", "C:\\PICS\\gif.wmf", "C:\\PICS\\bad.jpg", "C:\\PICS\\none.gif"}) {
    EXPECT_FALSE(pic.LoadFromFile(f)) << f;
    EXPECT_EQ(pic.Graphic(), nullptr);
  }
}

}  // namespace
