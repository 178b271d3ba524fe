/*
 * Checks bitmap objects through their handles and, where a handle shows too little, through the
 * Dib behind them. The tests cover creation and refusal, ownership of adopted buffers, clipping,
 * the transparent and dissolving copies, palette binding, and drawing by way of GDI. Most follow
 * one path: fill a source and a destination with known values, run one call, then count or read
 * pixels with px, whose y runs from the top. The dissolve tests share one random state with the
 * library, so they reset it before any step that depends on the sequence.
 */
#include <malloc.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "test_builders.h"

using namespace brx_test;

namespace {

class DibObjects : public Engine {};

TEST_F(DibObjects, BlankBitmapHeaderAndLayout) {
  KNHANDLE d = KN_CreateDibObject(5, 3);
  ASSERT_NE(d, 0u);
  brx::Dib* o = brx::find<brx::Dib>(d);
  const BITMAPINFOHEADER& h = *o->header;
  EXPECT_EQ(h.biSize, 40u);
  EXPECT_EQ(h.biWidth, 5);
  EXPECT_EQ(h.biHeight, 3);
  EXPECT_EQ(h.biPlanes, 1);
  EXPECT_EQ(h.biBitCount, 8);
  EXPECT_EQ(h.biSizeImage, 24u);  // stride 8
  EXPECT_EQ(h.biClrUsed, 256u);
  EXPECT_EQ(h.biClrImportant, 256u);
  EXPECT_EQ(o->stride, 8);
  // The 40-byte header and 256 colours of 4 bytes each come first: 40 + 1024 = 1064.
  EXPECT_EQ(o->bits, reinterpret_cast<std::uint8_t*>(o->header) + 1064);
  std::int32_t size[2] = {};
  KN_GetDibSize(d, size);
  EXPECT_EQ(size[0], 5);
  EXPECT_EQ(size[1], 3);
  EXPECT_EQ(KN_IsAlgoDib(d), 0);
  EXPECT_EQ(KN_GetAlgoDibDC(d), nullptr);
  KN_DeleteDibObject(d);
  // Refused sizes.
  EXPECT_EQ(KN_CreateDibObject(0, 3), 0u);
  EXPECT_EQ(KN_CreateDibObject(3, -1), 0u);
  // 100000 x 100000 would need ten thousand million bytes, more than 32 bits can count.
  EXPECT_EQ(KN_CreateDibObject(100000, 100000), 0u);
}

TEST_F(DibObjects, HandlesOfTheWrongKindOrDeletedAreRefused) {
  KNHANDLE d = KN_CreateDibObject(4, 4);
  KNHANDLE p = KN_CreatePalObject();
  EXPECT_EQ(KN_GetDibWidth(p), 0);             // a palette is not a bitmap
  EXPECT_EQ(KN_GetPaletteHandle(d), nullptr);  // nor a bitmap a palette
  KN_DeleteDibObject(d);
  EXPECT_EQ(KN_GetDibWidth(d), 0);             // stale
  KNHANDLE again = KN_CreateDibObject(7, 7);   // may reuse the slot, never the handle
  EXPECT_NE(again, d);
  EXPECT_EQ(KN_GetDibWidth(d), 0);
  EXPECT_EQ(KN_GetDibWidth(again), 7);
  KN_DeleteDibObject(d);                       // a second delete does nothing
  KN_DeleteDibObject(0);
  EXPECT_EQ(KN_GetDibWidth(again), 7);
  KN_DeleteDibObject(again);
  KN_DeletePalObject(p);
  EXPECT_EQ(KN_GetDibWidth(0xFFFFFFFFu), 0);
}

TEST_F(DibObjects, DataIsCheckedAgainstItsHeader) {
  // Builds a block whose header promises `h` rows while the memory may be short by some. calloc
  // leaves the compression field at 0, as an accepted bitmap needs.
  auto make = [](int w, int h, int bits, std::size_t extra_rows_missing) {
    const std::size_t stride = static_cast<std::size_t>(brx::stride_of(w));
    std::size_t bytes = 1064 + stride * static_cast<std::size_t>(h);
    bytes -= extra_rows_missing * stride;
    auto* p = static_cast<std::uint8_t*>(std::calloc(1, bytes));
    auto* hd = reinterpret_cast<BITMAPINFOHEADER*>(p);
    hd->biSize = 40;
    hd->biWidth = w;
    hd->biHeight = h;
    hd->biPlanes = 1;
    hd->biBitCount = static_cast<WORD>(bits);
    return p;
  };
  // The short buffer lacks 200 rows of 64 bytes, 12800 in all. The check goes by the allocator's
  // usable size, which can exceed the request, so a gap of a few bytes might go unnoticed.
  struct Case {
    int w, h, bits;
    std::size_t missing_rows;
    bool ok;
  } cases[] = {
      {16, 16, 8, 0, true},
      {16, 16, 24, 0, false},    // not 8 bits
      {16, 0, 8, 0, false},      // no rows
      {16, -16, 8, 0, false},    // top-down is not the packed layout
      {64, 400, 8, 200, false},  // rows missing from the buffer
  };
  for (const Case& c : cases) {
    std::uint8_t* p = make(c.w, c.h, c.bits, c.missing_rows);
    KNHANDLE d = KN_CreateDibObjectFromData(p);
    EXPECT_EQ(d != 0, c.ok) << c.w << "x" << c.h << " " << c.bits;
    if (d) {
      EXPECT_EQ(KN_GetDibWidth(d), c.w);
      KN_DeleteDibObject(d);  // frees the adopted buffer
    } else {
      // A refused buffer was not adopted and is still the test's to free.
      std::free(p);
    }
  }
  EXPECT_EQ(KN_CreateDibObjectFromData(nullptr), 0u);
}

// A 6 x 4 source whose pixel (x, y) is 10 * y + x + 1, and an 8 x 6 destination of 99.
struct TransferPair {
  KNHANDLE src = KN_CreateDibObject(6, 4);
  KNHANDLE dst = KN_CreateDibObject(8, 6);
  // Source values run from 1 to 36 and none repeats, so each copied pixel shows where it came from
  // and none can be mistaken for the 99 of the destination.
  TransferPair() {
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 6; ++x) px(src, x, y) = static_cast<std::uint8_t>(10 * y + x + 1);
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 8; ++x) px(dst, x, y) = 99;
  }
  ~TransferPair() {
    KN_DeleteDibObject(src);
    KN_DeleteDibObject(dst);
  }
  // Counts a pixel as changed when it is no longer 99, which works because the source has no 99.
  int changed() const {
    int n = 0;
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 8; ++x) n += px(dst, x, y) != 99;
    return n;
  }
};

TEST_F(DibObjects, TransfersCopyClipAndRefuseInvalidStarts) {
  // The last number is the count of pixels left after clipping. For "taller than both" the bottom
  // rows are 2 in the destination and 3 in the source, so both starts are valid; max(9, 10) = 10
  // rows are trimmed from 13, and 3 rows of 3 give 9.
  struct Case {
    const char* what;
    int dx, dy, w, h, sx, sy;
    int changed;
  } cases[] = {
      {"whole source", 1, 1, 6, 4, 0, 0, 24},
      {"inner part", 0, 0, 2, 2, 3, 1, 4},
      {"zero width", 0, 0, 0, 2, 0, 0, 0},
      {"zero height", 0, 0, 2, 0, 0, 0, 0},
      {"start left of the destination", -1, 0, 2, 2, 0, 0, 0},
      {"start right of the source", 0, 0, 2, 2, 6, 0, 0},
      {"bottom row below the destination", 0, 5, 2, 2, 0, 0, 0},
      {"right edge past the destination: clipped", 6, 0, 4, 2, 0, 0, 4},
      {"right edge past the source: clipped", 0, 0, 4, 2, 4, 0, 4},
      {"top rows above the source: clipped", 0, 2, 2, 3, 0, -2, 2},
      {"top rows above the destination: clipped", 0, -2, 2, 3, 0, 0, 2},
      {"taller than both: clipped to both", 0, -10, 3, 13, 0, -9, 9},
  };
  for (const Case& c : cases) {
    // A fresh pair for each case keeps the count from including earlier transfers.
    TransferPair t;
    KN_DibTransfer(t.src, t.dst, c.dx, c.dy, c.w, c.h, c.sx, c.sy, 0);
    EXPECT_EQ(t.changed(), c.changed) << c.what;
  }
  // Placement: the bottom-left corner lines up in both bitmaps.
  TransferPair t;
  // Source (1, 2) holds 10 * 2 + 1 + 1 = 22 and lands on (2, 3); source (3, 3) holds 34 and lands
  // on (4, 4), the last column of the three.
  KN_DibTransfer(t.src, t.dst, 2, 3, 3, 2, 1, 2, 0);
  EXPECT_EQ(px(t.dst, 2, 3), 22);
  EXPECT_EQ(px(t.dst, 4, 4), 34);
  EXPECT_EQ(px(t.dst, 5, 4), 99);
}

TEST_F(DibObjects, TransparentTransferSkipsTheIndexByItsLowByte) {
  TransferPair t;
  KN_SetDibTransparencyIndex(t.src, 0x100 + 12);  // only the low 8 bits count
  EXPECT_EQ(KN_GetDibTransparencyIndex(t.src), 0x10C);
  KN_DibTransfer(t.src, t.dst, 0, 0, 6, 4, 0, 0, 1);
  EXPECT_EQ(px(t.dst, 1, 1), 99);  // source 12 skipped
  EXPECT_EQ(px(t.dst, 0, 1), 11);
  // The value 12 occurs once among the 24 source pixels, so exactly one is skipped.
  EXPECT_EQ(t.changed(), 23);
  TransferPair opaque;
  // An opaque transfer ignores the index, so the 12 is copied this time.
  KN_SetDibTransparencyIndex(opaque.src, 12);
  KN_DibTransfer(opaque.src, opaque.dst, 0, 0, 6, 4, 0, 0, 0);
  EXPECT_EQ(px(opaque.dst, 1, 1), 12);
}

TEST_F(DibObjects, TransparentTransferOfWideRowsMatchesAPlainLoop) {
  // Rows of every width up to 40 with the key, its neighbours (key +- 1, key ^ 0x80)
  // and random bytes, for the word-at-a-time path and its remainder.
  std::mt19937 rng(5);
  // The keys sit at the ends of the byte range and on both sides of its high bit, where the word
  // arithmetic could carry or mistake a neighbour.
  for (int key : {0, 1, 0x7F, 0x80, 0xFF}) {
    // Widths 1 to 40 give from no full word to five, with every remainder from 0 to 7.
    for (int w = 1; w <= 40; ++w) {
      KNHANDLE src = KN_CreateDibObject(w, 2), dst = KN_CreateDibObject(w, 2);
      KN_SetDibTransparencyIndex(src, key);
      std::vector<std::uint8_t> expect(static_cast<std::size_t>(w) * 2);
      for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < w; ++x) {
          // The casts wrap at the ends, so for key 0 the lower neighbour is 0xFF. Drawing from
          // five picks makes key bytes frequent, often several in one word.
          const std::uint8_t picks[] = {static_cast<std::uint8_t>(key), static_cast<std::uint8_t>(key + 1),
                                        static_cast<std::uint8_t>(key - 1), static_cast<std::uint8_t>(key ^ 0x80),
                                        static_cast<std::uint8_t>(rng())};
          const std::uint8_t v = picks[rng() % 5];
          const std::uint8_t under = static_cast<std::uint8_t>(rng());
          px(src, x, y) = v;
          px(dst, x, y) = under;
          // The expected byte comes from the plain rule, one pixel at a time: the key keeps what
          // lay under it, any other value replaces it.
          expect[static_cast<std::size_t>(y * w + x)] = v == key ? under : v;
        }
      }
      KN_DibTransfer(src, dst, 0, 0, w, 2, 0, 0, 1);
      for (int y = 0; y < 2; ++y)
        for (int x = 0; x < w; ++x)
          ASSERT_EQ(px(dst, x, y), expect[static_cast<std::size_t>(y * w + x)]) << key << " " << w << " " << x;
      KN_DeleteDibObject(src);
      KN_DeleteDibObject(dst);
    }
  }
}

TEST_F(DibObjects, DissolveDrawsFromTheLibrarysOwnSequence) {
  // The sequence is the classic 15-bit generator from 1, whatever srand says.
  brx::reset_random_for_tests();
  // Seeds the C library's generator with something else, so the values below match only if
  // next_random keeps its own state.
  std::srand(1234);
  const int expected[] = {41, 18467, 6334, 26500, 19169};
  for (int e : expected) EXPECT_EQ(brx::next_random(), e);

  brx::reset_random_for_tests();
  TransferPair t;
  // Index 1 is found only at pixel (0, 0), which makes the count 23 at fade 0.
  KN_SetDibTransparencyIndex(t.src, 1);
  KNHANDLE a = KN_CreateAnimObject();
  brx::Anim* o = brx::find<brx::Anim>(a);
  // Fade 0 copies every pixel but the transparent one, fade 100 none.
  brx::dissolve(*brx::find<brx::Dib>(t.src), *brx::find<brx::Dib>(t.dst), 0, 0, 6, 4, 0, 0, 0);
  EXPECT_EQ(t.changed(), 23);
  TransferPair none;
  brx::dissolve(*brx::find<brx::Dib>(none.src), *brx::find<brx::Dib>(none.dst), 0, 0, 6, 4, 0, 0,
                100);
  EXPECT_EQ(none.changed(), 0);
  // Fade 50: a pixel is written when its draw, modulo 100, is at least 50; pixels are
  // taken from the bottom row up, left to right.
  brx::reset_random_for_tests();
  std::vector<int> draws;
  for (int i = 0; i < 6; ++i) draws.push_back(brx::next_random() % 100);
  // Collecting the draws moved the state on; going back to the start lets dissolve meet the same
  // six. The first five are 41, 67, 34, 0 and 69 modulo 100, so of those pixels only 1 and 4 are
  // written.
  brx::reset_random_for_tests();
  TransferPair half;
  // A single row makes the order plain left to right. The match of draw to column needs one draw
  // for each pixel, so none of the source values 31 to 36 may be the transparent index.
  brx::dissolve(*brx::find<brx::Dib>(half.src), *brx::find<brx::Dib>(half.dst), 0, 3, 6, 1, 0, 3,
                50);
  for (int x = 0; x < 6; ++x) EXPECT_EQ(px(half.dst, x, 3) != 99, draws[x] >= 50) << x;
  (void)o;
  KN_DeleteAnimObject(a);
}

TEST_F(DibObjects, BindingTranslatesPixelsAndPaddingAndTakesThePaletteColours) {
  KNHANDLE pal = KN_CreatePalObject();
  Bytes file = palette_file();
  KN_LoadPalFromData(pal, nullptr, file.data());
  KNHANDLE d = KN_CreateDibObject(3, 2);  // stride 4: one padding byte a row
  brx::Dib* o = brx::find<brx::Dib>(d);
  // Colour entry 7 is the palette's colour 150; every pixel byte is 7.
  PALETTEENTRY c = test_colour(150);
  // RGBQUAD is ordered blue, green, red, reserved. The odd reserved value is there to show later
  // that binding leaves it alone.
  o->colorTable[7] = RGBQUAD{c.peBlue, c.peGreen, c.peRed, 0x5A};
  // Fills whole rows, so the padding byte holds 7 as well and must come out as 150 with the rest.
  std::memset(o->bits, 7, o->image_bytes());
  KN_BindDibToPalette(d, pal);
  for (std::size_t i = 0; i < o->image_bytes(); ++i) EXPECT_EQ(o->bits[i], 150) << i;
  EXPECT_EQ(o->palette, KN_GetPaletteHandle(pal));
  EXPECT_EQ(o->colorTable[200].rgbRed, 200);
  EXPECT_EQ(o->colorTable[200].rgbGreen, 55);
  EXPECT_EQ(o->colorTable[7].rgbReserved, 0x5A);  // reserved bytes are kept
  KN_DeleteDibObject(d);
  KN_DeletePalObject(pal);
}

TEST_F(DibObjects, DrawableBitmapSharesItsPixelsWithTheSection) {
  KNHANDLE pal = KN_CreatePalObject();
  Bytes file = palette_file();
  HDC screen = GetDC(nullptr);
  KN_LoadPalFromData(pal, screen, file.data());
  KNHANDLE d = KN_CreateAlgoDibObject(screen, pal, 10, 6);
  ASSERT_NE(d, 0u);
  EXPECT_EQ(KN_IsAlgoDib(d), 1);
  ASSERT_NE(KN_GetAlgoDibHandle(d), nullptr);
  EXPECT_EQ(brx::find<brx::Dib>(d)->header->biClrUsed, 0u);
  EXPECT_EQ(px(d, 4, 4), 0);  // black is the nearest to black
  HDC dc = KN_GetAlgoDibDC(d);
  ASSERT_NE(dc, nullptr);
  // PALETTEINDEX names the entry itself instead of a colour to match, so the byte expected in the
  // pixel is exactly 120. It relies on the palette that KN_GetAlgoDibDC selected.
  SetPixel(dc, 4, 4, PALETTEINDEX(120));
  // The release flushes GDI's pending drawing, so it has to come before px reads the memory.
  EXPECT_EQ(KN_ReleaseAlgoDibDC(d, dc), 1);
  EXPECT_EQ(px(d, 4, 4), 120);
  // A library transfer lands where the platform reads.
  KNHANDLE src = filled_dib(2, 2, 33);
  KN_DibTransfer(src, d, 0, 0, 2, 2, 0, 0, 0);
  HDC again = KN_GetAlgoDibDC(d);
  PALETTEENTRY e = test_colour(33);
  // Index 33 written by the transfer is read back as the palette's colour 33, which shows that GDI
  // reads the same pixels.
  EXPECT_EQ(GetPixel(again, 1, 1), RGB(e.peRed, e.peGreen, e.peBlue));
  KN_ReleaseAlgoDibDC(d, again);
  KN_DeleteDibObject(src);
  KN_DeleteDibObject(d);
  KN_DeletePalObject(pal);
  ReleaseDC(nullptr, screen);
}

TEST_F(DibObjects, DisplayDrawsThroughTheBoundPalette) {
  KNHANDLE pal = KN_CreatePalObject();
  Bytes file = palette_file();
  HDC screen = GetDC(nullptr);
  ASSERT_EQ(KN_LoadPalFromData(pal, screen, file.data()), 1);
  KNHANDLE d = filled_dib(4, 4, 90);
  // One odd pixel in the top-left corner shows which way up the bitmap is drawn: it must appear at
  // (10, 20), the corner given to KN_DisplayDib.
  px(d, 0, 0) = 91;
  KN_BindDibToPalette(d, pal);
  KN_DisplayDib(d, screen, 10, 20);
  PALETTEENTRY a = test_colour(90), b = test_colour(91);
  EXPECT_EQ(GetPixel(screen, 13, 23), RGB(a.peRed, a.peGreen, a.peBlue));
  EXPECT_EQ(GetPixel(screen, 10, 20), RGB(b.peRed, b.peGreen, b.peBlue));
  // The rectangle form stretches 2 x 2 to 4 x 4 (source y counts from the bottom).
  KN_DisplayDibRect(d, screen, 0, 2, 2, 2, 30, 30, 4, 4);
  EXPECT_EQ(GetPixel(screen, 30, 30), RGB(b.peRed, b.peGreen, b.peBlue));
  EXPECT_EQ(GetPixel(screen, 33, 33), RGB(a.peRed, a.peGreen, a.peBlue));
  KN_DeleteDibObject(d);
  KN_DeletePalObject(pal);
  ReleaseDC(nullptr, screen);
}

}  // namespace
