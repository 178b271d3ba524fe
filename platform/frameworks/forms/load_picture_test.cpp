// LoadPicture of GIF, JPEG and metafile files: their sizes, how they draw (a GIF's
// transparent pixels keep what lies under them) and refusal of damaged files.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "frameworks/forms/forms.h"
#include "frameworks/forms/held_decodes.h"
#include "frameworks/forms/picture_codecs.h"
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

// A true-colour BMP of w × h pixels at 24 bits, every byte 0x40, bottom-up.
std::string true_colour_bmp(int w, int h) {
  const std::uint32_t stride = (static_cast<std::uint32_t>(w) * 3 + 3) / 4 * 4, size = stride * static_cast<std::uint32_t>(h);
  std::string b = "BM";
  auto put = [&](std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b += static_cast<char>(v >> (8 * i) & 0xFF);
  };
  put(14 + 40 + size, 4), put(0, 4), put(14 + 40, 4);
  put(40, 4), put(static_cast<std::uint32_t>(w), 4), put(static_cast<std::uint32_t>(h), 4), put(1, 2), put(24, 2);
  put(BI_RGB, 4), put(size, 4), put(0, 4), put(0, 4), put(0, 4), put(0, 4);
  return b + std::string(size, '\x40');
}

// The size rule for outside pictures (16384 pixels a side) comes before the pixels are
// allocated, as in every other reader.
TEST(LoadPictureSizes, TrueColourBmpBeyondTheRuleIsRefusedBeforeItsPixelsAreMade) {
  struct { int w, h; bool read; } cases[] = {{16385, 1, false}, {1, 16385, false}, {16384, 1, true}};
  for (auto c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
    plat::gdi::RasterPicture out;
    EXPECT_EQ(detail::decode_true_colour_bmp(true_colour_bmp(c.w, c.h), out), c.read);
    if (!c.read) EXPECT_EQ(out.pixels.capacity(), 0u);
  }
}

class SlowDecodes : public LoadPictureKinds {
 protected:
  void SetUp() override {
    LoadPictureKinds::SetUp();
    write_win("C:\\PICS\\big.jpg", jpeg(40, 30, [](int, int) { return 0x336699u; }));
    window = CreateWindowEx(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
    SetFocus(window);
  }
  void TearDown() override {
    detail::set_decode_hook({});
    DestroyWindow(window);
    LoadPictureKinds::TearDown();
  }
  // A key waiting in the queue, as the user's input during a decode.
  static void key_waits() {
    plat::backend::InputEvent key;
    key.kind = plat::backend::InputEvent::KeyDown;
    key.vk = 'A';
    plat::user::inject(key);
  }
  static void drain() {
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
  }
  HWND window = nullptr;
};

// Input gives a load up but not its decode: the next load of the file takes up the
// decode under way instead of reading and decoding the file again.
TEST_F(SlowDecodes, AGivenUpDecodeIsTakenUpByTheNextLoadOfItsFile) {
  forms::testing::HeldDecodes held;
  for (int i = 0; i < 2; ++i) {
    key_waits();
    EXPECT_FALSE(LoadPictureUnlessInput("C:\\PICS\\big.jpg").has_value());
    drain();
  }
  held.release();
  auto p = LoadPictureUnlessInput("c:\\pics\\BIG.JPG");  // the same file
  ASSERT_TRUE(p.has_value());
  EXPECT_EQ(p->WidthPixels(), 40);
  EXPECT_EQ(held.started(), 1);
  // Taken: the next load decodes afresh.
  EXPECT_TRUE(LoadPictureUnlessInput("C:\\PICS\\big.jpg").has_value());
  EXPECT_EQ(held.started(), 2);
}

// A decode that throws (out of memory) ends its load with an error instead of leaving
// the caller waiting for input; decoded on the caller's thread, the same error.
TEST_F(SlowDecodes, ADecodeThatThrowsEndsItsLoadWithAnError) {
  detail::set_decode_hook([](const std::string&) { throw std::bad_alloc(); });
  static int error;
  error = 0;
  HANDLE loader = CreateThread(
      nullptr, 0,
      [](LPVOID) -> DWORD {
        try {
          LoadPictureUnlessInput("C:\\PICS\\big.jpg");
        } catch (const RuntimeError& e) {
          error = e.Number();
        }
        return 0;
      },
      nullptr, 0, nullptr);
  ASSERT_EQ(WaitForSingleObject(loader, 60000), WAIT_OBJECT_0);
  CloseHandle(loader);
  EXPECT_EQ(error, 7);
  EXPECT_EQ(error_of("C:\\PICS\\big.jpg"), 7);
}

// A load in the background leaves its caller free: what is known at once (a missing
// file, a fast kind) comes before Start returns, a slow kind's picture later from the
// message loop. A load given up never reports; its decoding serves the next load of
// the file.
TEST_F(SlowDecodes, ABackgroundLoadReportsFromTheMessageLoop) {
  forms::testing::HeldDecodes held;
  int calls = 0, error = -1;
  Picture got;
  auto ready = [&](const Picture& p, int e) { ++calls, got = p, error = e; };
  auto pump = [&](int until) { forms::testing::run_events_until([&] { return calls >= until; }); };
  PictureLoad load;
  load.Start("C:\\PICS\\none.jpg", ready);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(error, 53);
  EXPECT_FALSE(load.Pending());
  load.Start("C:\\PICS\\big.jpg", ready);
  EXPECT_TRUE(load.Pending());
  load.Cancel();
  load.Start("C:\\PICS\\big.jpg", ready);  // the same decoding
  EXPECT_EQ(calls, 1);
  held.release();
  pump(2);
  ASSERT_EQ(calls, 2);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(got.WidthPixels(), 40);
  EXPECT_FALSE(load.Pending());
  EXPECT_EQ(held.started(), 1);
  {
    PictureLoad gone;
    gone.Start("C:\\PICS\\big.jpg", ready);
  }
  pump(3);
  EXPECT_EQ(calls, 2);
  EXPECT_TRUE(LoadPictureUnlessInput("C:\\PICS\\big.jpg").has_value());
  EXPECT_EQ(held.started(), 2);
}

}  // namespace
