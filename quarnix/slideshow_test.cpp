#include "slideshow.h"

#include <gtest/gtest.h>

#include <cstring>

#include "picture_files.h"
#include "picture_test_files.h"
#include "module_canvas_test.h"
#include "testing/core/fixture.h"
#include "win_crt.h"

namespace quarnix {
namespace {

TEST(SlideShowTiles, CopiesCoverTheAreaMirroredOrWithOverlap) {
  struct Case {
    int type, w, h, W, H;
    std::vector<TileCopy> want;
  } cases[] = {
      {3, 10, 5, 25, 12, {{9, 0, 10, 5, 0, 0, 10, 5}, {19, 0, 10, 5, 0, 0, 10, 5}, {0, 4, 25, 5, 0, 0, 25, 5},
                          {0, 9, 25, 5, 0, 0, 25, 5}}},
      {2, 10, 5, 25, 12, {{20, 0, -11, 5, 0, 0, 10, 5}, {19, 0, 11, 5, 0, 0, 10, 5}, {0, 10, 25, -6, 0, 0, 25, 5},
                          {0, 9, 25, 6, 0, 0, 25, 5}}},
      {2, 30, 20, 25, 12, {}},
      {3, 0, 5, 25, 12, {}},
      {1, 10, 5, 25, 12, {}},
  };
  for (const Case& c : cases) {
    auto got = SlideTileCopies(c.type, c.w, c.h, c.W, c.H);
    ASSERT_EQ(got.size(), c.want.size()) << c.type << " " << c.w;
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(std::memcmp(&got[i], &c.want[i], sizeof(TileCopy)), 0) << c.type << " copy " << i;
    }
  }
}

class SlideShowTest : public plat::testing::TempRoot {
 protected:
  static constexpr int W = 64, H = 48;
  void SetUp() override {
    TempRoot::SetUp();
    ResetPictureIndex();
    canvas = std::make_unique<ModuleCanvas>(W, H);
    canvas->attach(m);
    InstallSlideShowOps(&m);
    g_slideshow.nextChange = 0;
  }
  void TearDown() override {
    m.Release(&m);
    EXPECT_EQ(g_slideshow.running.load(), 0);
    canvas.reset();
    TempRoot::TearDown();
  }
  // Display Type, Force Gradient, Duration, Smoothing, Random Order, File or Screen
  void controls(std::initializer_list<int> v, const char* path) {
    ModuleCanvas::SetValues(m, v);
    std::strncpy(m.Path, path, sizeof m.Path - 1);
  }
  // Steps (the drawing thread's frames) until `done` holds or `ms` pass.
  template <class Done>
  bool step_until(Done done, int ms = 20000) {
    for (int t = 0; t < ms; t += 10) {
      m.Step(&m);
      if (done()) return true;
      Sleep(10);
    }
    return false;
  }
  int green(int x, int y) const { return static_cast<int>((canvas->at(x, y) >> 8) & 0xFF); }
  EffectModule m;
  std::unique_ptr<ModuleCanvas> canvas;
};

TEST_F(SlideShowTest, ShowsFilesCentredByTheirOwnIndicesOrBrightness) {
  // An 8-bit picture keeps its colour numbers; a 24-bit one is shown by brightness.
  write_win("C:\\PICS\\a.bmp", testing::MakeBmp(20, 10, 8, false, [](int x, int) { return 10 + x; }));
  write_win("C:\\PICS\\b.bmp", testing::MakeBmp(20, 10, 24, false, [](int, int) { return 0x30A060; }));
  controls({0, 0, 1, 0, 0, 0}, "C:\\PICS\\*.bmp");
  m.Allocate(&m);
  m.Start(&m);
  // The first loader takes the second file of the folder: b.bmp.
  ASSERT_TRUE(step_until([&] { return canvas->at(W / 2, H / 2) != 0; }));
  EXPECT_EQ(green(W / 2, H / 2), (0x30 + 0xA0 + 0x60) / 3);
  EXPECT_EQ(canvas->at(W / 2 - 11, H / 2), 0u);  // centred: 20 x 10 at (22, 19)
  EXPECT_NE(canvas->at(22, 19), 0u);
  ASSERT_TRUE(step_until([&] { return green(22, 19) == 10; }));
  EXPECT_EQ(green(22 + 7, 19 + 3), 17);
}

// Unreadable files (a damaged one, FIFOs read by the system reader and by an import
// filter) end the loader at once, without a picture.
TEST_F(SlideShowTest, EmptyPathUsesTheWindowsFolderAndUnreadableFilesDrawNothing) {
  write_win("C:\\WINDOWS\\only.bmp", testing::MakeBmp(8, 8, 8, false, [](int, int) { return 77; }));
  controls({1, 0, 0, 0, 1, 0}, "");
  m.Allocate(&m);
  m.Start(&m);
  ASSERT_TRUE(step_until([&] { return green(0, 0) == 77 && green(W - 1, H - 1) == 77; }));  // stretched
  m.Release(&m);
  canvas->clear();
  write_win("C:\\BAD\\x.bmp", "BM not a picture");
  plat::testing::make_win_fifo("C:\\PIPE\\y.bmp");
  plat::testing::make_win_fifo("C:\\PIPE\\z.qxp");
  ASSERT_TRUE(testing::InstallTestFilter("C:\\FILTERS\\qxpimp.flt"));
  testing::RegisterFilter("QXP", "Test pictures", "QXP", "C:\\FILTERS\\qxpimp.flt");
  for (const char* path : {"C:\\BAD\\*.bmp", "C:\\PIPE\\y.bmp", "C:\\PIPE\\z.qxp"}) {
    SCOPED_TRACE(path);
    controls({1, 0, 0, 0, 0, 0}, path);
    m.Allocate(&m);
    m.Start(&m);
    ASSERT_EQ(WaitForSingleObject(g_slideshow.loader, 5000), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeThread(g_slideshow.loader, &code);
    EXPECT_EQ(code, kLoaderNoPicture);
    for (int i = 0; i < 20; ++i) m.Step(&m);  // a new loader at every due step
    EXPECT_EQ(canvas->lit(), 0);
    m.Release(&m);
  }
}

TEST_F(SlideShowTest, ScreenCopyAtHalfSizeInTheMiddle) {
  HBRUSH b = CreateSolidBrush(PALETTEINDEX(0));
  RECT all{0, 0, W, H};
  FillRect(canvas->dc, &all, b);
  DeleteObject(b);
  const std::uint32_t before = canvas->at(0, 0);
  controls({0, 0, 0, 0, 0, 1}, "");
  m.Allocate(&m);
  m.Start(&m);
  ASSERT_TRUE(step_until([&] { return canvas->at(W / 2, H / 2) != before; }));
  // The copy of 32 x 24 lies at (16, 12); around it the screen is as it was.
  const std::uint32_t copy = canvas->at(W / 2, H / 2);
  for (int y = 12; y < 36; y += 5)
    for (int x = 16; x < 48; x += 5) EXPECT_EQ(canvas->at(x, y), copy) << x << "," << y;
  EXPECT_EQ(canvas->at(15, 12), before);
  EXPECT_EQ(canvas->at(16, 11), before);
  EXPECT_EQ(canvas->at(48, 36), before);
}

TEST_F(SlideShowTest, StartAndReleaseStopTheLoaderWithoutKillingIt) {
  // A screen loader waits half of a long duration before it copies anything.
  controls({0, 0, 1000, 0, 0, 1}, "");
  crt_srand(5);
  const int first = crt_rand();
  crt_srand(5);
  m.Allocate(&m);
  m.Start(&m);
  Sleep(50);
  EXPECT_EQ(g_slideshow.running.load(), 1);
  m.Start(&m);  // the old loader is stopped and waited for first
  Sleep(50);
  EXPECT_EQ(g_slideshow.running.load(), 1);
  const DWORD from = GetTickCount();
  m.Release(&m);
  EXPECT_LT(GetTickCount() - from, 2000u);
  EXPECT_EQ(g_slideshow.running.load(), 0);
  EXPECT_EQ(canvas->lit(), 0);
  // A file loader in random order picks with its own generator: the shared one is untouched.
  write_win("C:\\PICS\\a.bmp", testing::MakeBmp(4, 4, 8, false, [](int, int) { return 5; }));
  write_win("C:\\PICS\\b.bmp", testing::MakeBmp(4, 4, 8, false, [](int, int) { return 6; }));
  controls({1, 0, 0, 0, 1, 0}, "C:\\PICS\\*.bmp");
  m.Allocate(&m);
  m.Start(&m);
  ASSERT_TRUE(step_until([&] { return canvas->lit() > 0; }));
  EXPECT_EQ(crt_rand(), first);
  for (const auto& e : events()) EXPECT_EQ(e.find("left running"), std::string::npos) << e;
}

// A picture that takes long to import: Release waits 2 seconds, then leaves the loader
// to end by its stop flag (the event says so); it draws nothing when it gets its picture.
TEST_F(SlideShowTest, ReleaseDuringALongLoadWaitsTwoSecondsAndTheLoaderEndsByItself) {
  write_win("C:\\PICS\\slow.qxp", testing::MakeQxp(8, 8, 'W', [](int, int) { return 90; }));
  ASSERT_TRUE(testing::InstallTestFilter("C:\\FILTERS\\qxpimp.flt"));
  testing::RegisterFilter("QXP", "Test pictures", "QXP", "C:\\FILTERS\\qxpimp.flt");
  controls({1, 0, 0, 0, 0, 0}, "C:\\PICS\\slow.qxp");
  m.Allocate(&m);
  m.Start(&m);
  for (int i = 0; i < 5; ++i) m.Step(&m);
  m.Release(&m);
  int left = 0;
  for (const auto& e : events()) left += e.find("left running picture loader") != std::string::npos;
  EXPECT_EQ(left, 1);
  EXPECT_EQ(g_slideshow.running.load(), 1);
  write_win("C:\\PICS\\slow.qxp.go", "");
  for (int i = 0; i < 3000 && g_slideshow.running.load() != 0; ++i) Sleep(10);
  EXPECT_EQ(g_slideshow.running.load(), 0);
  EXPECT_EQ(canvas->lit(), 0);
}

}  // namespace
}  // namespace quarnix
