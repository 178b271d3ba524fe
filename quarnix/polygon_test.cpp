/*
 * Checks the polygon module's colour walk and corner movement, and the drawing helpers for tiles,
 * rotation, blur, mirroring, colour tables and grey conversion. Each test calls the functions
 * directly on small local data with results worked out by hand, so no window, device context or
 * shared g_polygon state is involved.
 */
#include "polygon.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "dib.h"

namespace quarnix {
namespace {

TEST(PolygonModule, ColourWalksUpAndDownThePalette) {
  PolygonState s;
  s.colour = 1;
  s.colourStep = 1;
  std::vector<int> seen;
  // Starting at 1, entry i holds i + 2 until the walk reaches 235 at entry 233. The remaining
  // steps cover the turn.
  for (int i = 0; i < 240; ++i) {
    NextPolygonColour(s);
    seen.push_back(s.colour);
  }
  EXPECT_EQ(seen[0], 2);
  EXPECT_EQ(seen[232], 234 + 0);  // 2 + 232
  EXPECT_EQ(seen[233], 235);
  EXPECT_EQ(seen[234], 234);
  // Down to 0, then up again: the outline index there is 236.
  PolygonState d;
  // One step before the lower end, so the first call lands on 0 and reverses the step, and the
  // second moves up again.
  d.colour = 1;
  d.colourStep = -1;
  NextPolygonColour(d);
  EXPECT_EQ(d.colour, 0);
  EXPECT_EQ(236 - d.colour, 236);
  NextPolygonColour(d);
  EXPECT_EQ(d.colour, 1);
}

TEST(PolygonModule, VerticesTurnBackAtTheEdgesWithoutMoving) {
  PolygonState s;
  s.V = 2;
  s.speed = 4;
  // Corner 0 would reach x 643, beyond 640, so only its dx flips while y moves on to 6. Corner 1
  // would reach x -2 and y 482, so both of its directions flip.
  s.x[0] = 639; s.dx[0] = 1; s.y[0] = 10; s.dy[0] = -1;
  s.x[1] = 2;   s.dx[1] = -1; s.y[1] = 478; s.dy[1] = 1;
  BounceVertices(s, 640, 480);
  EXPECT_EQ(s.x[0], 639);
  EXPECT_EQ(s.dx[0], -1);
  EXPECT_EQ(s.y[0], 6);
  EXPECT_EQ(s.x[1], 2);
  EXPECT_EQ(s.dx[1], 1);
  EXPECT_EQ(s.y[1], 478);
  EXPECT_EQ(s.dy[1], -1);
  // With the directions reversed, the next call moves the corners inward: 639 to 635 and 478 to
  // 474.
  BounceVertices(s, 640, 480);
  EXPECT_EQ(s.x[0], 635);
  EXPECT_EQ(s.y[1], 474);
}

TEST(DrawingHelpers, TilesAndRotation) {
  struct Case {
    int col, row, type;
    bool admitted;
  } cases[] = {{0, 0, 1, false}, {0, 0, 2, true}, {1, 0, 1, true}, {1, 1, 2, true},
               {2, 1, 2, false}, {0, 0, 0, true}, {3, 0, 3, true}, {1, 0, 7, true}};
  for (const Case& c : cases) EXPECT_EQ(TileAdmitted(c.col, c.row, c.type), c.admitted) << c.col << c.row << c.type;
  POINT p{100, 0};
  // Screen y grows downward, so the negative result means a positive angle turns the point
  // counterclockwise as seen.
  RotatePoint(p, 0.5f);
  EXPECT_EQ(p.x, 87);   // 87.76
  EXPECT_EQ(p.y, -47);  // -47.94, truncated toward zero
  POINT q{-7, 3};
  // A zero angle must return the exact point, because the first symmetric copy of the polygon is
  // drawn with it.
  RotatePoint(q, 0.0f);
  EXPECT_EQ(q.x, -7);
  EXPECT_EQ(q.y, 3);
}

TEST(DrawingHelpers, BoxBlurTouchesOnlyTheInnerPixels) {
  std::vector<std::uint8_t> narrow(8 * 3, 90);
  // One dark pixel in column 1 of row 2 would spread into its neighbours if a 3-pixel-wide picture
  // were blurred.
  narrow[9] = 0;
  auto before = narrow;
  BoxBlur(narrow.data(), 4, 3, 6);
  EXPECT_EQ(narrow, before);
  const int S = DibStride8(5);
  ASSERT_EQ(S, 8);
  std::vector<std::uint8_t> px(static_cast<std::size_t>(S) * 5);
  // Uneven values make a blurred pixel likely to differ from its original, unlike a flat or evenly
  // rising fill.
  for (std::size_t i = 0; i < px.size(); ++i) px[i] = static_cast<std::uint8_t>(i * i * 7 + 3);
  auto orig = px;
  BoxBlur(px.data(), S, 5, 5);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x) {
      // The first row and column and the last two of each must stay as they were, which leaves a 2
      // by 2 block in a 5 by 5 picture.
      bool inner = x >= 1 && x <= 2 && y >= 1 && y <= 2;
      if (!inner) { EXPECT_EQ(px[y * S + x], orig[y * S + x]) << x << "," << y; }
    }
  // Guards against a blur that passes the border check by doing nothing.
  EXPECT_NE(px[1 * S + 1], orig[1 * S + 1]);
}

TEST(DrawingHelpers, TransformsMirrorInACheckeredPattern) {
  // 4 x 3 pixels: lastX 3, lastY 2, stride 4.
  std::uint8_t px[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  TransformPixels(px, 3, 2, 2);  // left-right, rows 0..1, pixels 0..1
  // Row 0: f flips to set at the row, then before each pixel: x=0 clear, x=1 set.
  EXPECT_EQ(px[0], 1);
  // Pixels 1 and 2 of row 0 trade places, turning 1, 2, 3, 4 into 1, 3, 2, 4.
  EXPECT_EQ(px[1], 3);
  EXPECT_EQ(px[2], 2);
  // Row 1: x=0 set.
  EXPECT_EQ(px[4], 8);
  EXPECT_EQ(px[7], 5);
  EXPECT_EQ(px[8], 9);  // the last row is left alone
  std::uint8_t same[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  std::uint8_t copy[12];
  std::memcpy(copy, same, 12);
  TransformPixels(same, 3, 2, 15);  // blur (too small: nothing) then mode 5 (no pixel above 127)
  EXPECT_EQ(0, std::memcmp(same, copy, 12));
  TransformPixels(same, 3, 2, 42);  // out of range: nothing
  EXPECT_EQ(0, std::memcmp(same, copy, 12));
}

TEST(DrawingHelpers, ColourTableSizes) {
  BITMAPINFOHEADER h{};
  h.biSize = 40;
  h.biBitCount = 8;
  // A zero biClrUsed means the full table: 256 entries of 4 bytes. With 16 used, it is 64 bytes.
  EXPECT_EQ(ColourTableSize(&h), 1024);
  h.biClrUsed = 16;
  EXPECT_EQ(ColourTableSize(&h), 64);
  h.biClrUsed = 0;
  h.biBitCount = 16;
  h.biCompression = BI_BITFIELDS;
  // Three 4-byte channel masks stand where a colour table would be.
  EXPECT_EQ(ColourTableSize(&h), 12);
  h.biCompression = BI_RGB;
  h.biBitCount = 24;
  EXPECT_EQ(ColourTableSize(&h), 0);
  BITMAPCOREHEADER c{};
  c.bcSize = 12;
  c.bcBitCount = 4;
  // Core headers use 3-byte entries, so 16 colours take 48 bytes.
  EXPECT_EQ(ColourTableSize(&c), 48);
}

}  // namespace
}  // namespace quarnix

namespace quarnix {
namespace {

// Grey is the truncated mean of the three channels: 30, 60 and 91 sum to 181 and give 60. Five-bit
// red 31 widens to 248 first, hence 82.
TEST(DrawingHelpers, GreyLevelsOfEveryDepth) {
  struct Case {
    int bpp;
    DWORD compression;
    std::vector<std::uint8_t> pixel;  // one pixel, little-endian
    std::uint8_t grey;
  } cases[] = {
      {32, BI_RGB, {0xFF, 0xFF, 0xFF, 0x00}, 255},
      {16, BI_RGB, {0x00, 0x7C}, 82},  // pure red 0x7C00: 248 / 3
      {24, BI_RGB, {30, 60, 91}, 60},
      {16, BI_BITFIELDS, {0x00, 0xF8}, 82},  // 5-6-5 red 0xF800
      {8, BI_RGB, {200}, 7},  // not converted: the target keeps its 7
  };
  for (const Case& c : cases) {
    // Four bytes hold one pixel of the deepest format. The target starts at 7, so a pixel that was
    // not written shows up.
    std::vector<std::uint8_t> src(4, 0), dst(4, 7);
    std::copy(c.pixel.begin(), c.pixel.end(), src.begin());
    DibSectionInfo s;
    s.width = s.height = 1;
    s.bpp = c.bpp;
    s.compression = c.compression;
    if (c.compression == BI_BITFIELDS) s.masks[0] = 0xF800, s.masks[1] = 0x07E0, s.masks[2] = 0x001F;
    s.bits = src.data();
    DibSectionInfo d = s;
    d.bpp = 8;
    d.bits = dst.data();
    ConvertToGrey8(s, d);
    EXPECT_EQ(dst[0], c.grey) << c.bpp;
  }
}

}  // namespace
}  // namespace quarnix
