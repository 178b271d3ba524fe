/*
 * Exercises the bitmap design against real files written to C:\pics. The helpers build bitmap
 * files byte by byte, the fixture points the saver window at the folder, and the tests read the
 * design's outcome. Most tests call draw directly through once, which needs no window; those that
 * need a finished picture or a whole section use run_to_end. Since last_picture_time is global, a
 * test must reset it before it can expect another drawing within the same minute.
 */
#include "designs/bitmap.h"

#include <cstring>
#include <vector>

#include "designs/design_test_util.h"
#include "winapi.h"

using design_test::DesignFixture;

namespace {

// Stores the value lowest byte first, as bitmap headers require on any host; the caller makes sure
// that four bytes exist at that offset.
void put32(std::vector<BYTE>& v, std::size_t at, std::uint32_t x) {
  for (int i = 0; i < 4; ++i) v[at + i] = static_cast<BYTE>(x >> (8 * i));
}

// A 24-bit bitmap file of one colour.
std::vector<BYTE> bmp(int w, int h, BYTE r, BYTE g, BYTE b) {
  // Rows are padded to a multiple of four bytes: 4 pixels take 12 bytes, and 321 pixels take 963,
  // rounded up to 964.
  const int stride = (w * 3 + 3) & ~3;
  // The pixels follow a 14-byte file header and a 40-byte info header, hence the offset 54.
  const std::uint32_t size = 54 + static_cast<std::uint32_t>(stride * h);
  std::vector<BYTE> v(size, 0);
  v[0] = 'B', v[1] = 'M';
  put32(v, 2, size);
  put32(v, 10, 54);
  put32(v, 14, 40);
  put32(v, 18, static_cast<std::uint32_t>(w));
  put32(v, 22, static_cast<std::uint32_t>(h));
  v[26] = 1;
  v[28] = 24;
  put32(v, 34, static_cast<std::uint32_t>(stride * h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Pixels are stored blue, green, red. Bitmap rows run from the bottom up, which does not
      // matter here because all rows are alike.
      BYTE* p = &v[54 + y * stride + x * 3];
      p[0] = b, p[1] = g, p[2] = r;
    }
  return v;
}

void write_file(const std::string& path, const std::vector<BYTE>& bytes) {
  HANDLE f = CreateFile(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE) << path;
  DWORD put = 0;
  WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr);
  CloseHandle(f);
}

class Bitmap : public DesignFixture {
 protected:
  void SetUp() override {
    // The base set-up creates the saver window w, so it has to come before the folder is assigned.
    DesignFixture::SetUp();
    CreateDirectory("C:\\pics", nullptr);
    w->bitmaps_dir = "C:\\pics\\";
  }
  // One draw with the spacing forgotten.
  BitmapSaver::Outcome once(BitmapSaver& d) {
    // At -1 at least a minute appears to have passed, so the draw is never suppressed by an
    // earlier one.
    last_picture_time = -1;
    d.draw();
    return d.outcome;
  }
};

TEST_F(Bitmap, ListsOrdinaryBitmapFilesOnly) {
  write_file("C:\\pics\\a.bmp", bmp(4, 4, 255, 0, 0));
  write_file("C:\\pics\\B.BMP", bmp(4, 4, 255, 0, 0));
  write_file("C:\\pics\\notes.txt", {1, 2, 3});
  write_file("C:\\pics\\.hidden.bmp", bmp(4, 4, 255, 0, 0));  // a dot file is hidden
  CreateDirectory("C:\\pics\\dir.bmp", nullptr);
  std::vector<std::string> files = bitmap_files("C:\\pics\\");
  // The search promises no order, so the list is sorted by character code, which puts "B.BMP"
  // before "a.bmp".
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"C:\\pics\\B.BMP", "C:\\pics\\a.bmp"}));
  EXPECT_TRUE(bitmap_files("C:\\missing\\").empty());
}

TEST_F(Bitmap, EmptyFolderCorruptFileOversizedPictureAndFifoGiveTheShape) {
  BitmapSaver d;
  EXPECT_EQ(once(d), BitmapSaver::Outcome::shape);  // empty folder
  // Without this a random miss could also give a shape and hide a bad file that had been accepted.
  w->bitmaps_often = true;                            // no random misses
  std::vector<BYTE> corrupt = bmp(8, 8, 0, 255, 0);
  put32(corrupt, 2, 1u << 30);  // a stated size beyond the file
  write_file("C:\\pics\\bad.bmp", corrupt);
  EXPECT_EQ(once(d), BitmapSaver::Outcome::shape);
  write_file("C:\\pics\\bad.bmp", {'B', 'M', 0, 0});
  EXPECT_EQ(once(d), BitmapSaver::Outcome::shape);
  write_file("C:\\pics\\bad.bmp", bmp(321, 240, 0, 0, 255));  // one pixel wider than the screen
  EXPECT_EQ(once(d), BitmapSaver::Outcome::shape);
  // A FIFO is refused at once, never waited on.
  DeleteFile("C:\\pics\\bad.bmp");
  plat::testing::make_win_fifo("C:\\pics\\pipe.bmp");
  EXPECT_EQ(once(d), BitmapSaver::Outcome::shape);
  w->bitmaps_dir = "";
  EXPECT_EQ(once(d), BitmapSaver::Outcome::shape);
}

TEST_F(Bitmap, ScreenSizedPictureIsPaintedAtTheOrigin) {
  w->bitmaps_often = true;
  write_file("C:\\pics\\full.bmp", bmp(320, 240, 0, 0, 255));
  BitmapSaver d;
  std::uint64_t picture = 0;
  design_test::run_to_end(d, 100, &picture);
  EXPECT_EQ(d.outcome, BitmapSaver::Outcome::picture);
  EXPECT_EQ(d.picture_path, "C:\\pics\\full.bmp");
  // The whole window is the picture's blue.
  std::uint64_t blue = 1469598103934665603ull;
  for (int i = 0; i < 320 * 240; ++i) blue = (blue ^ RGB(0, 0, 255)) * 1099511628211ull;
  // The window's hash has its lowest bit set so that it is never 0, its mark for not yet taken;
  // the expected value needs the same bit.
  EXPECT_EQ(picture, blue | 1);
}

TEST_F(Bitmap, OneFileMissesAQuarterOfTheTimeUnlessBitmapsOften) {
  write_file("C:\\pics\\one.bmp", bmp(16, 16, 10, 20, 30));
  BitmapSaver d;
  int shapes = 0;
  for (int i = 0; i < 800; ++i) shapes += once(d) == BitmapSaver::Outcome::shape;
  // One file misses with chance 1/4, so about 200 of 800 draws are shapes. The spread is about 12,
  // which puts the limits roughly four deviations away.
  EXPECT_GT(shapes, 150);
  EXPECT_LT(shapes, 250);
  w->bitmaps_often = true;
  for (int i = 0; i < 100; ++i) EXPECT_EQ(once(d), BitmapSaver::Outcome::picture);
}

TEST_F(Bitmap, AtMostOnceAMinuteExceptAtSpeedThree) {
  BitmapSaver d;
  last_picture_time = -1;
  d.draw();
  EXPECT_EQ(d.outcome, BitmapSaver::Outcome::shape);
  // Follows at once, well inside the minute, so the design ends its section without drawing.
  d.draw();
  EXPECT_EQ(d.outcome, BitmapSaver::Outcome::nothing);
  w->speed_setting = 3;
  d.draw();
  EXPECT_EQ(d.outcome, BitmapSaver::Outcome::shape);
}

TEST_F(Bitmap, ShapesByRegimeMode) {
  w->bitmaps_dir = "";
  for (int mode : {0, 1, 2, 3}) {
    w->mirror_mode = mode;
    BitmapSaver d;
    design_test::run_to_end(d);
    EXPECT_EQ(d.outcome, BitmapSaver::Outcome::shape) << mode;
    // Each mode builds a new design, but the spacing is shared; without the reset the next mode
    // would draw nothing.
    last_picture_time = -1;
  }
  // One past the last known mode, which takes the default branch: no shape, although the spacing
  // allowed one.
  w->mirror_mode = 4;
  BitmapSaver d;
  EXPECT_EQ(once(d), BitmapSaver::Outcome::nothing);
}

}  // namespace
