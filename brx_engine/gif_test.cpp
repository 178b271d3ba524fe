/*
 * Builds GIF files in memory with gif(), decodes them with KN_GIF2Dib and compares the bitmap with
 * the pixels given to the encoder. pattern() supplies most of the pixels and first_bad_row()
 * compares them, so a test that wants the whole picture expects -1. Files without a usable picture
 * must give handle 0, while files whose image data breaks off still give a bitmap, with the
 * undecoded pixels left at 0. Tests that patch or cut a file count on its layout: 13 header bytes,
 * three bytes per colour, then a 10-byte image descriptor.
 */
#include <random>

#include "test_builders.h"

using namespace brx_test;

namespace {

class GifDecoder : public Engine {};

// The modulus keeps each index below `colours`, so up to 256 colours fit a byte; with 16 colours,
// pixel (2, 1) is (14 + 3 + 2) % 16 = 3. The x * y term changes the step between neighbours from
// row to row.
std::vector<std::uint8_t> pattern(int w, int h, int colours) {
  std::vector<std::uint8_t> p(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      p[static_cast<std::size_t>(y) * w + x] = static_cast<std::uint8_t>((x * 7 + y * 3 + x * y) % colours);
  return p;
}

// Compares a decoded bitmap with the pixels given to the encoder; -1 when all match,
// else the first row that differs.
int first_bad_row(KNHANDLE d, int w, int h, const std::vector<std::uint8_t>& p) {
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (px(d, x, y) != p[static_cast<std::size_t>(y) * w + x]) return y;
  return -1;
}

TEST_F(GifDecoder, ColourTablesOfEverySizeBecomeAFullTable) {
  struct Case {
    int table_bits, colours_used;
  } cases[] = {{1, 2}, {2, 4}, {4, 16}, {8, 200}, {8, 256}};
  for (const Case& c : cases) {
    const int w = 13, h = 7;
    auto p = pattern(w, h, c.colours_used);
    GifOptions o;
    o.table_bits = c.table_bits;
    Bytes file = gif(w, h, p, o);
    KNHANDLE d = KN_GIF2Dib(file.data(), static_cast<std::uint32_t>(file.size()));
    ASSERT_NE(d, 0u) << c.colours_used;
    brx::Dib* o2 = brx::find<brx::Dib>(d);
    EXPECT_EQ(KN_GetDibWidth(d), w);
    EXPECT_EQ(KN_GetDibHeight(d), h);
    // Rows are padded to a multiple of 4 bytes: 13 pixels take 16.
    EXPECT_EQ(o2->stride, 16);
    EXPECT_EQ(o2->header->biClrUsed, 256u);
    // The pixels follow the header and the full table in one block: 40 + 256 * 4 = 1064 bytes.
    EXPECT_EQ(o2->bits, reinterpret_cast<std::uint8_t*>(o2->header) + 1064);
    EXPECT_EQ(KN_GetDibTransparencyIndex(d), 0);
    const int entries = 1 << c.table_bits;
    // Red in the last entry is 10 plus its index, kept to a byte: 13 for a table of 4, and 265 -
    // 256 = 9 for a table of 256.
    EXPECT_EQ(o2->colorTable[entries - 1].rgbRed, static_cast<std::uint8_t>(10 + entries - 1));
    EXPECT_EQ(o2->colorTable[0].rgbGreen, 20);
    EXPECT_EQ(o2->colorTable[0].rgbBlue, 30);
    // Entries beyond the file's own table must be 0. A table of 256 has no entry past its end to
    // look at.
    if (entries < 256) {
      EXPECT_EQ(o2->colorTable[entries].rgbRed, 0);
    }
    EXPECT_EQ(first_bad_row(d, w, h, p), -1) << c.colours_used;
    KN_DeleteDibObject(d);
  }
}

TEST_F(GifDecoder, FlagsAndExtensionsDoNotChangeThePicture) {
  const int w = 9, h = 6;
  auto p = pattern(w, h, 16);
  // The brace lists fill GifOptions by position, so reordering its fields would change what these
  // cases test.
  struct Case {
    const char* what;
    GifOptions o;
  } cases[] = {
      {"plain", {4}},
      {"sort flag", {4, true, false, false, true}},
      {"extensions first", {4, true, true}},
      {"interlaced: rows kept in stored order", {4, true, false, true}},
      {"no trailer", {4, true, false, false, false, 0, false}},
  };
  for (const Case& c : cases) {
    Bytes file = gif(w, h, p, c.o);
    KNHANDLE d = KN_GIF2Dib(file.data(), static_cast<std::uint32_t>(file.size()));
    ASSERT_NE(d, 0u) << c.what;
    EXPECT_EQ(first_bad_row(d, w, h, p), -1) << c.what;
    KN_DeleteDibObject(d);
  }
}

TEST_F(GifDecoder, LargeImagesFillTheCodeTableAndStartOver) {
  const int w = 300, h = 200;
  // A fixed seed gives the same picture on each run. Random bytes rarely repeat, so 60000 of them
  // need far more codes than the 4096 a GIF code table can hold.
  std::mt19937 rng(3);
  std::vector<std::uint8_t> p(static_cast<std::size_t>(w) * h);
  for (auto& v : p) v = static_cast<std::uint8_t>(rng() % 256);
  // Some runs, for long strings and the code equal to the next free code.
  std::fill(p.begin() + 1000, p.begin() + 3000, 7);
  Bytes file = gif(w, h, p);
  KNHANDLE d = KN_GIF2Dib(file.data(), static_cast<std::uint32_t>(file.size()));
  ASSERT_NE(d, 0u);
  EXPECT_EQ(first_bad_row(d, w, h, p), -1);
  KN_DeleteDibObject(d);
}

TEST_F(GifDecoder, NoPicture) {
  auto p = pattern(4, 4, 4);
  GifOptions none;
  none.global_table = false;
  Bytes no_table = gif(4, 4, p, none);
  // Two table bits make 4 colours, 12 bytes, so the image descriptor starts at offset 13 + 12.
  Bytes good = gif(4, 4, p, {2});
  Bytes short_table(good.begin(), good.begin() + 13 + 5);
  Bytes header_only(good.begin(), good.begin() + 10);
  Bytes trailer_only(good.begin(), good.begin() + 13 + 12);
  trailer_only.push_back(0x3B);
  Bytes cut_extension(good.begin(), good.begin() + 13 + 12);
  // A comment extension whose block announces 10 bytes but holds 2.
  cut_extension.insert(cut_extension.end(), {0x21, 0xFE, 10, 'a', 'b'});
  Bytes cut_descriptor(good.begin(), good.begin() + 13 + 12 + 5);
  // Width and height sit 5 and 7 bytes into the descriptor, low byte first: 32001 is stored as
  // 0x01, 0x7D.
  auto sized = [&](int w, int h) {
    Bytes b = good;
    b[13 + 12 + 5] = static_cast<std::uint8_t>(w);
    b[13 + 12 + 6] = static_cast<std::uint8_t>(w >> 8);
    b[13 + 12 + 7] = static_cast<std::uint8_t>(h);
    b[13 + 12 + 8] = static_cast<std::uint8_t>(h >> 8);
    return b;
  };
  struct Case {
    const char* what;
    Bytes data;
  } cases[] = {
      {"no global table", no_table},
      {"short colour table", short_table},
      {"short screen descriptor", header_only},
      {"trailer before any image", trailer_only},
      {"extension cut off", cut_extension},
      {"image descriptor cut off", cut_descriptor},
      {"zero width", sized(0, 4)},
      {"zero height", sized(4, 0)},
      {"wider than the row buffer", sized(32001, 1)},
      {"huge", sized(30000, 65535)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KN_GIF2Dib(c.data.data(), static_cast<std::uint32_t>(c.data.size())), 0u) << c.what;
  }
  EXPECT_EQ(KN_GIF2Dib(nullptr, 100), 0u);
}

TEST_F(GifDecoder, BrokenImageDataKeepsTheRowsDecodedSoFar) {
  const int w = 20, h = 10;
  auto p = pattern(w, h, 256);
  Bytes good = gif(w, h, p);
  const std::size_t data_at = 13 + 768 + 10;  // the code size byte
  // Cut inside the data: the first rows come out, the rest stay 0.
  Bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(data_at + 2 + 60));
  KNHANDLE d = KN_GIF2Dib(cut.data(), static_cast<std::uint32_t>(cut.size()));
  ASSERT_NE(d, 0u);
  const int bad = first_bad_row(d, w, h, p);
  EXPECT_GT(bad, 0);
  // The pattern has 331 % 256 = 75 in this corner, so a 0 shows that decoding stopped before it.
  EXPECT_EQ(px(d, w - 1, h - 1), 0);
  KN_DeleteDibObject(d);
  // Code sizes below 2 or above 9: no pixels at all.
  for (int size : {0, 1, 10, 255}) {
    Bytes b = good;
    b[data_at] = static_cast<std::uint8_t>(size);
    KNHANDLE e = KN_GIF2Dib(b.data(), static_cast<std::uint32_t>(b.size()));
    ASSERT_NE(e, 0u) << size;
    EXPECT_EQ(px(e, 0, 0), 0) << size;
    // The pattern holds 35 here, so a 0 means that no pixel was written.
    EXPECT_EQ(px(e, 5, 0), 0) << size;
    KN_DeleteDibObject(e);
  }
  // A code above the next free code decodes as the next free code would: the previous
  // string plus its first character. Clear (4), literal 1, then 7 while the next free
  // code is 6: 1, 1, 1.
  Bytes crafted(good.begin(), good.begin() + 13);
  crafted[10] = 0x81;  // a table of 4
  crafted.insert(crafted.end(), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
  crafted.insert(crafted.end(), {0x2C, 0, 0, 0, 0, 3, 0, 1, 0, 0});
  // Code size 2 gives 3-bit codes, packed from the low bit up: 204 is 11001100, which yields 4,
  // then 1, and its top two bits join the low bit of the next byte to make 7.
  crafted.insert(crafted.end(), {2, 2, 204, 1, 0, 0x3B});
  KNHANDLE f = KN_GIF2Dib(crafted.data(), static_cast<std::uint32_t>(crafted.size()));
  ASSERT_NE(f, 0u);
  EXPECT_EQ(px(f, 0, 0), 1);
  EXPECT_EQ(px(f, 1, 0), 1);
  EXPECT_EQ(px(f, 2, 0), 1);
  KN_DeleteDibObject(f);
}

TEST_F(GifDecoder, CorruptFilesNeverCrash) {
  std::mt19937 rng(11);
  const int w = 24, h = 16;
  const Bytes base = gif(w, h, pattern(w, h, 256));
  for (int round = 0; round < 2000; ++round) {
    Bytes b = base;
    const int flips = 1 + static_cast<int>(rng() % 8);
    for (int i = 0; i < flips; ++i) {
      // Mostly in the headers and the first codes, where a change matters most.
      const std::size_t at = rng() % 2 ? rng() % std::min<std::size_t>(b.size(), 830) : rng() % b.size();
      b[at] = static_cast<std::uint8_t>(rng());
    }
    // One round in five also cuts the file, possibly down to nothing.
    if (rng() % 5 == 0) b.resize(rng() % b.size());
    KNHANDLE d = KN_GIF2Dib(b.data(), static_cast<std::uint32_t>(b.size()));
    // A damaged file may decode or be refused; a bitmap that does come back must have a width from
    // 1 to 32000.
    if (d) {
      ASSERT_GT(KN_GetDibWidth(d), 0);
      ASSERT_LE(KN_GetDibWidth(d), 32000);
      KN_DeleteDibObject(d);
    }
  }
}

}  // namespace
