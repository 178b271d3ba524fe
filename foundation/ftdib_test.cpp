/*
 * Builds small .bmp files in memory, writes them to the test disk and checks what ft_Dib makes of
 * them. BmpShape describes one file, make_bmp() turns it into bytes, and DibTest::write() stores
 * it under a fixed path that goes straight to the constructor. The tests cover accepted layouts,
 * refused files with mostly one defect each, and the pixels that paint() leaves in a window.
 */
#include "ftdib.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "ft_gui_test_util.h"
#include "ftdc.h"

namespace {

// Low byte first, as .bmp fields are stored; put32 relies on this by writing its low half first.
void put16(std::string& s, unsigned v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void put32(std::string& s, std::uint32_t v) {
  put16(s, v & 0xFFFF);
  put16(s, v >> 16);
}

// The tests fill this by position, as in {false, 4, 3, 8, 16} for 16 colours used, so the order of
// the fields must stay.
struct BmpShape {
  bool core = false;
  int w = 4, h = 3, bpp = 8;
  std::uint32_t used = 0;        // colours-used field (information header)
  int table = -1;                // colour table entries written (-1: what the header implies)
  int stated_extra = 0;          // added to the stated file size
  int header_size = 0;           // 0: 12 or 40
  std::uint32_t compression = 0;
};

// A tiny .bmp writer: every pixel byte is 0x01 (colour 1; a dark blue-ish value in 24 bits).
std::string make_bmp(const BmpShape& b) {
  std::string body;
  const int hs = b.header_size ? b.header_size : (b.core ? 12 : 40);
  put32(body, static_cast<std::uint32_t>(hs));
  if (b.core) {
    put16(body, static_cast<unsigned>(b.w));
    put16(body, static_cast<unsigned>(b.h));
    put16(body, 1);
    put16(body, static_cast<unsigned>(b.bpp));
  } else {
    put32(body, static_cast<std::uint32_t>(b.w));
    put32(body, static_cast<std::uint32_t>(b.h));
    put16(body, 1);
    put16(body, static_cast<unsigned>(b.bpp));
    put32(body, b.compression);
    // The image size may be zero in an uncompressed bitmap; the two resolutions and, further down,
    // the important-colours count are left at zero too.
    put32(body, 0);
    put32(body, 0);
    put32(body, 0);
    put32(body, b.used);
    put32(body, 0);
  }
  while (static_cast<int>(body.size()) < hs) body.push_back('\0');
  int entries = b.table;
  // The colours-used field exists only in the longer header, so a core file gets the full table: 1
  // << 4 = 16 entries at 4 bits.
  if (entries < 0) entries = b.bpp == 24 ? 0 : (b.used && !b.core ? static_cast<int>(b.used) : 1 << b.bpp);
  for (int i = 0; i < entries; ++i) {
    // Table entries are stored blue first, so 255 in the first byte gives blue. Core entries end
    // after three bytes, the others add a fourth.
    const char c = static_cast<char>(i == 1 ? 255 : 0);  // entry 1 is pure blue
    body.push_back(c);
    body.push_back(0);
    body.push_back(0);
    if (!b.core) body.push_back(0);
  }
  const int stride = ((b.w * b.bpp + 31) / 32) * 4;
  std::string row(static_cast<std::size_t>(stride), '\0');
  for (int x = 0; x < b.w; ++x) {
    if (b.bpp == 8) row[static_cast<std::size_t>(x)] = 1;
    // Blue is the first of the three bytes, so this pixel matches table entry 1 of the lower
    // depths.
    if (b.bpp == 24) row[static_cast<std::size_t>(x * 3)] = static_cast<char>(255);
    // Two pixels share a byte, and 0x11 gives both of them index 1. At 1 bit, 0xFF does the same
    // for eight pixels.
    if (b.bpp == 4) row[static_cast<std::size_t>(x / 2)] = 0x11;
    if (b.bpp == 1) row[static_cast<std::size_t>(x / 8)] = static_cast<char>(0xFF);
  }
  for (int y = 0; y < b.h; ++y) body += row;
  std::string file = "BM";
  // stated_extra changes only the number in the header; no bytes are added for it, so the file can
  // claim more than it holds.
  put32(file, static_cast<std::uint32_t>(14 + body.size() + b.stated_extra));
  put32(file, 0);
  put32(file, 14 + static_cast<std::uint32_t>(hs));
  return file + body;
}

class DibTest : public ft_test::ScreenFixture {
 protected:
  // Returns the path so that the call can stand inside the constructor's argument; each case
  // replaces the file of the one before.
  std::string write(const std::string& content) {
    write_win("C:\\pics\\a.bmp", content);
    return "C:\\pics\\a.bmp";
  }
};

TEST_F(DibTest, ValidFilesAtEveryDepthAndHeaderKind) {
  struct Case {
    BmpShape shape;
    std::size_t offset;
  };
  // The offset is header plus table, with 4 bytes an entry after the 40-byte header and 3 after
  // the 12-byte one. Widths 5 and 7 also need row padding: 7 pixels of 24 bits are 21 bytes,
  // stored as 24.
  const Case cases[] = {
      {{false, 4, 3, 1}, 40 + 2 * 4},     {{false, 4, 3, 4}, 40 + 16 * 4},
      {{false, 4, 3, 8}, 40 + 256 * 4},   {{false, 4, 3, 24}, 40},
      {{false, 4, 3, 8, 16}, 40 + 16 * 4}, {{true, 4, 3, 1}, 12 + 2 * 3},
      {{true, 4, 3, 4}, 12 + 16 * 3},      {{true, 5, 3, 8}, 12 + 256 * 3},
      {{true, 7, 2, 24}, 12},
  };
  for (const Case& c : cases) {
    // The temporary path string lives until the end of this statement, which is long enough for
    // the constructor to open the file.
    ft_Dib dib(write(make_bmp(c.shape)).c_str());
    ASSERT_TRUE(dib.loaded()) << c.shape.bpp << " core " << c.shape.core;
    EXPECT_EQ(dib.header_size(), c.shape.core ? 12u : 40u);
    EXPECT_EQ(dib.width(), c.shape.w);
    EXPECT_EQ(dib.height(), c.shape.h);
    EXPECT_EQ(dib.bits_offset(), c.offset) << c.shape.bpp << " core " << c.shape.core;
  }
}

TEST_F(DibTest, CorruptFilesAreRefused) {
  struct Case {
    const char* name;
    std::string content;
  };
  std::string not_bm = make_bmp(BmpShape{});
  not_bm[0] = 'X';
  BmpShape bad_header;
  bad_header.header_size = 13;
  BmpShape few_rows;
  few_rows.h = 3;
  std::string cut_rows = make_bmp(few_rows);
  // Takes away one row of 4 bytes. The data then holds 1072 bytes, while header, table and three
  // rows need 40 + 1024 + 12 = 1076.
  cut_rows.resize(cut_rows.size() - 4);
  // Keep the stated size equal to the real one, so only the rows are missing.
  const std::uint32_t n = static_cast<std::uint32_t>(cut_rows.size());
  for (int k = 0; k < 4; ++k) cut_rows[static_cast<std::size_t>(2 + k)] = static_cast<char>((n >> (8 * k)) & 0xFF);
  BmpShape short_table;
  short_table.table = 10;
  short_table.h = 1;
  BmpShape huge;
  // The row is written in full, 12500 bytes at 1 bit, so it is the width limit of 32768 that
  // refuses the file.
  huge.w = 100000;
  huge.h = 1;
  huge.bpp = 1;
  huge.table = 2;
  BmpShape too_many;
  too_many.bpp = 4;
  // One more than the 16 colours that 4 bits can name; the table really has 17 entries, so only
  // the count is at fault.
  too_many.used = 17;
  too_many.table = 17;
  BmpShape rle;
  rle.compression = 1;
  BmpShape sixteen;
  sixteen.bpp = 16;
  const Case cases[] = {
      {"not BM", not_bm},
      {"stated size beyond the file", make_bmp(BmpShape{0, 4, 3, 8, 0, -1, 100})},
      {"header size 13", make_bmp(bad_header)},
      {"rows cut", cut_rows},
      {"colour table cut", make_bmp(short_table).substr(0, 14 + 40 + 40)},
      {"huge width", make_bmp(huge)},
      {"colours used above the depth", make_bmp(too_many)},
      {"compressed", make_bmp(rle)},
      {"16 bits", make_bmp(sixteen)},
      {"empty", ""},
      {"file header only", make_bmp(BmpShape{}).substr(0, 14)},
  };
  for (const Case& c : cases) {
    ft_Dib dib(write(c.content).c_str());
    EXPECT_FALSE(dib.loaded()) << c.name;
    // A refused file must also leave the getters empty, not just clear loaded().
    EXPECT_EQ(dib.bits(), nullptr) << c.name;
    EXPECT_EQ(dib.width(), 0) << c.name;
  }
  ft_Dib missing("C:\\pics\\none.bmp");
  EXPECT_FALSE(missing.loaded());
}

TEST_F(DibTest, PaintSetsThePixels) {
  ft_test::TestWindow win(99, 99);
  ASSERT_TRUE(win.create());
  InvalidateRect(win.hwnd, nullptr, FALSE);
  for (bool core : {false, true}) {
    for (int bpp : {1, 4, 8, 24}) {
      ft_Dib dib(write(make_bmp(BmpShape{core, 4, 3, bpp})).c_str());
      ASSERT_TRUE(dib.loaded());
      // Each pass opens a new ft_Dc, so the window is made invalid again first to let it draw
      // anywhere.
      InvalidateRect(win.hwnd, nullptr, FALSE);
      ft_Dc dc(win);
      PatBlt(dc.handle, 0, 0, 100, 100, WHITENESS);
      dib.paint(dc, 10, 20);
      // The image covers x 10 to 13 and y 20 to 22. This point lies inside it, and x = 14 is the
      // first column to its right, which must keep the white background.
      EXPECT_EQ(GetPixel(dc.handle, 11, 21) & 0xFFFFFF, RGB(0, 0, 255)) << bpp << " core " << core;
      EXPECT_EQ(GetPixel(dc.handle, 14, 21) & 0xFFFFFF, RGB(255, 255, 255)) << bpp;
    }
  }
}

}  // namespace
