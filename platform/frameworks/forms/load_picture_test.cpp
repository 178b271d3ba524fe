// LoadPicture of GIF, JPEG and metafile files: their sizes, how they draw (a GIF's
// transparent pixels keep what lies under them) and refusal of damaged files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "frameworks/forms/forms.h"
#include "gdi/pictures/picture_fixtures.h"
#include "kernel/state.h"
#include "user/host.h"
#include "testing/core/fixture.h"

namespace {

using namespace forms;
using namespace picture_fixtures;

class LoadPictureKinds : public plat::testing::TempRoot {};

// Draws the picture at (1, 1) on a 20 x 20 grey canvas; returns the canvas's pixel.
struct Canvas {
  HDC dc;
  HBITMAP bmp;
  HGDIOBJ old;
  explicit Canvas(const Picture& p) {
    HDC screen = GetDC(nullptr);
    dc = CreateCompatibleDC(screen);
    bmp = CreateCompatibleBitmap(screen, 20, 20);
    ReleaseDC(nullptr, screen);
    old = SelectObject(dc, bmp);
    RECT r{0, 0, 20, 20};
    HBRUSH grey = CreateSolidBrush(RGB(128, 128, 128));
    FillRect(dc, &r, grey);
    DeleteObject(grey);
    // Colours a monochrome mask would take if drawn without care.
    SetTextColor(dc, RGB(0, 0, 255));
    SetBkColor(dc, RGB(255, 255, 0));
    p.Draw(dc, 1, 1);
  }
  ~Canvas() {
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
  }
  COLORREF at(int x, int y) const { return GetPixel(dc, x, y); }
};

int error_of(const std::string& path) {
  try {
    LoadPicture(path);
  } catch (const RuntimeError& e) {
    return e.Number();
  }
  return 0;
}

TEST_F(LoadPictureKinds, GifKeepsWhatLiesUnderItsTransparentPixels) {
  GifSpec s;
  s.w = 2, s.h = 2;
  s.palette = {0xFF0000, 0x0000FF};
  s.indices = {0, 1, 1, 0};
  s.transparent = 1;
  write_win("C:\\PICS\\two.gif", gif(s));
  // On both screen kinds: on a palette screen the mask works on palette indices.
  for (const char* screen : {"64x64x8", "64x64x32"}) {
    SCOPED_TRACE(screen);
    setenv("SAVERS_SCREEN", screen, 1);
    plat::reset_all();
    Picture p = LoadPicture("C:\\PICS\\two.gif");
    ASSERT_FALSE(p.Empty());
    EXPECT_EQ(p.WidthPixels(), 2);
    EXPECT_EQ(p.HeightPixels(), 2);
    Canvas c(p);
    EXPECT_EQ(c.at(1, 1), RGB(255, 0, 0));
    EXPECT_EQ(c.at(2, 1), RGB(128, 128, 128));
    EXPECT_EQ(c.at(1, 2), RGB(128, 128, 128));
    EXPECT_EQ(c.at(2, 2), RGB(255, 0, 0));
  }
  unsetenv("SAVERS_SCREEN");
  plat::reset_all();
}

TEST_F(LoadPictureKinds, JpegAndMetafileDrawAtTheirSize) {
  write_win("C:\\PICS\\photo.jpg", jpeg(12, 8, [](int x, int) { return x < 6 ? 0x00FF00u : 0xFFFFFFu; }));
  Picture photo = LoadPicture("C:\\PICS\\photo.jpg");
  EXPECT_EQ(photo.WidthPixels(), 12);
  EXPECT_EQ(photo.HeightPixels(), 8);
  ASSERT_TRUE(photo.Bitmap() != nullptr);
  {
    Canvas c(photo);
    EXPECT_LT(GetRValue(c.at(2, 2)), 40);
    EXPECT_GT(GetGValue(c.at(2, 2)), 215);
    EXPECT_EQ(c.at(14, 2), RGB(128, 128, 128));
  }

  Wmf w;
  w.record(0x02FC, {BS_SOLID, 0x00FF, 0x0000, 0});  // red brush
  w.record(0x012D, {0});
  w.record(0x0418, {1440, 1440, 0, 0});            // an ellipse over the whole frame
  write_win("C:\\PICS\\round.wmf", w.file(1, 1440, 0, 0, 1440, 1440));  // one inch square
  Picture drawing = LoadPicture("C:\\PICS\\round.wmf");
  EXPECT_EQ(drawing.WidthPixels(), 96);
  EXPECT_EQ(drawing.HeightPixels(), 96);
  EXPECT_TRUE(drawing.Bitmap() == nullptr);
  Canvas c(drawing);  // the canvas shows the ellipse's top-left quarter
  EXPECT_EQ(c.at(19, 19), RGB(255, 0, 0));
  EXPECT_EQ(c.at(2, 2), RGB(128, 128, 128));
}

TEST_F(LoadPictureKinds, DamagedFilesRaiseError481AndTheKindComesFromTheBytes) {
  GifSpec s;
  s.w = 4, s.h = 4;
  s.palette = {0, 0xFFFFFF};
  s.indices.assign(16, 1);
  std::string g = gif(s);
  std::string j = jpeg(16, 16, [](int x, int y) { return (x ^ y) & 1 ? 0xFFFFFFu : 0u; });
  Wmf w;
  w.record(0x041B, {10, 10, 0, 0});
  std::string m = w.file(0, 96, 0, 0, 10, 10);
  write_win("C:\\PICS\\cut.gif", g.substr(0, g.size() - 5));
  write_win("C:\\PICS\\cut.jpg", j.substr(0, j.size() / 2));
  write_win("C:\\PICS\\cut.wmf", m.substr(0, m.size() - 8));
  write_win("C:\\PICS\\text.gif", "GIF89a but nothing else");
  for (const char* f : {"C:\\PICS\\cut.gif", "C:\\PICS\\cut.jpg", "C:\\PICS\\cut.wmf", "C:\\PICS\\text.gif"})
    EXPECT_EQ(error_of(f), 481) << f;
  // A GIF named .jpg is still read, as the bytes say.
  write_win("C:\\PICS\\named.jpg", g);
  EXPECT_EQ(LoadPicture("C:\\PICS\\named.jpg").WidthPixels(), 4);
  EXPECT_EQ(LoadPictureBytes(m).WidthPixels(), 10);
}

// A picture decoded while input waits gives way to the input: the load is given up, so a
// program handles the key or click at once instead of after a long decode.
TEST_F(LoadPictureKinds, ALoadGivesWayToInputThatCameFirst) {
  write_win("C:\\PICS\\big.jpg", jpeg(40, 30, [](int, int) { return 0x336699u; }));
  HWND w = CreateWindowEx(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
  SetFocus(w);
  plat::backend::InputEvent key;
  key.kind = plat::backend::InputEvent::KeyDown;
  key.vk = 'A';
  plat::user::inject(key);
  EXPECT_FALSE(LoadPictureUnlessInput("C:\\PICS\\big.jpg").has_value());
  MSG m;
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
  // With nothing waiting, it loads as LoadPicture does, errors included.
  auto p = LoadPictureUnlessInput("C:\\PICS\\big.jpg");
  ASSERT_TRUE(p.has_value());
  EXPECT_EQ(p->WidthPixels(), 40);
  EXPECT_EQ(p->HeightPixels(), 30);
  EXPECT_THROW(LoadPictureUnlessInput("C:\\PICS\\none.jpg"), RuntimeError);
  // A true-colour BMP (decoded the same way): bottom-up rows, blue, green, red.
  std::string bmp = "BM";
  auto put32 = [&](std::uint32_t v) { for (int i = 0; i < 4; ++i) bmp += static_cast<char>(v >> (8 * i) & 0xFF); };
  put32(14 + 40 + 16), put32(0), put32(14 + 40);
  put32(40), put32(2), put32(2), put32(1 | 24 << 16), put32(BI_RGB), put32(16), put32(0), put32(0), put32(0), put32(0);
  bmp += std::string("\x00\x00\xFF\xFF\x00\x00\x00\x00", 8);  // bottom row: red, blue (+2 bytes padding)
  bmp += std::string("\x00\xFF\x00\xFF\xFF\xFF\x00\x00", 8);  // top row: green, white
  write_win("C:\\PICS\\four.bmp", bmp);
  auto b = LoadPictureUnlessInput("C:\\PICS\\four.bmp");
  ASSERT_TRUE(b.has_value());
  Canvas c(*b);
  EXPECT_EQ(c.at(1, 1), RGB(0, 255, 0));
  EXPECT_EQ(c.at(2, 1), RGB(255, 255, 255));
  EXPECT_EQ(c.at(1, 2), RGB(255, 0, 0));
  EXPECT_EQ(c.at(2, 2), RGB(0, 0, 255));
  write_win("C:\\PICS\\bad.jpg", "\xFF\xD8\xFF not a picture");
  EXPECT_THROW(LoadPictureUnlessInput("C:\\PICS\\bad.jpg"), RuntimeError);
  DestroyWindow(w);
}

}  // namespace
