#include "designs/mirror.h"

#include "designs/screen_test_util.h"

namespace {

using screen_test::kH;
using screen_test::kW;

std::uint32_t half_mix(std::uint32_t a, std::uint32_t b) {
  std::uint32_t out = 0;
  for (int k = 0; k < 3; ++k) out |= ((((a >> (8 * k)) & 0xFF) + ((b >> (8 * k)) & 0xFF)) / 2) << (8 * k);
  return out;
}

TEST(MirrorEdges, SevenBySevenBlendsOnlyTheOutermostRowsAndColumnsHalfAndHalf) {
  const int n = 7;
  std::vector<std::uint32_t> px(n * n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) px[y * n + x] = RGB(x * 30, y * 30, (x * y) % 200);
  const std::vector<std::uint32_t> v = px;
  auto at = [&](const std::vector<std::uint32_t>& p, int x, int y) { return p[y * n + x]; };
  blend_mirror_edges(px, n, n, [] { return false; });
  EXPECT_EQ(at(px, 3, 0), half_mix(at(v, 3, 0), at(v, 3, 6)));
  EXPECT_EQ(at(px, 3, 6), half_mix(at(v, 3, 6), at(v, 3, 0)));
  EXPECT_EQ(at(px, 0, 3), half_mix(at(v, 0, 3), at(v, 6, 3)));
  EXPECT_EQ(at(px, 6, 3), half_mix(at(v, 6, 3), at(v, 0, 3)));
  // A corner: its row's blend first, then its column's with the unchanged copy.
  EXPECT_EQ(at(px, 0, 0), half_mix(half_mix(at(v, 0, 0), at(v, 0, 6)), at(v, 6, 0)));
  for (int y = 1; y < n - 1; ++y)
    for (int x = 1; x < n - 1; ++x) EXPECT_EQ(at(px, x, y), at(v, x, y));
  // A waiting message before the first row leaves the block alone.
  std::vector<std::uint32_t> kept = v;
  blend_mirror_edges(kept, n, n, [] { return true; });
  EXPECT_EQ(kept, v);
}

TEST(MirrorEdges, WeightRisesTowardsTheInnerQuarter) {
  const int w = 1, h = 16;  // qh = 4: weights 0.5, 0.625, 0.75, 0.875 on rows 0..3
  std::vector<std::uint32_t> px(h, 0);
  px[12] = px[13] = px[14] = px[15] = 0x0000C8;  // bottom rows red 200, mirrors of rows 3..0
  blend_mirror_edges(px, w, h, [] { return false; });
  EXPECT_EQ(px[0], 100u);
  EXPECT_EQ(px[1], 75u);
  EXPECT_EQ(px[2], 50u);
  EXPECT_EQ(px[3], 25u);
}

class Mirror : public screen_test::ScreenDesign {};

TEST_F(Mirror, KindZeroTilesTheBlockWithNeighboursMirrored) {
  open("320x240x32", 8);
  fade_total = 31;
  MirrorSaver d;
  one_area(d);
  d.kind = 0;
  d.block_w = 30;  // ten tiles a row; an eleventh would reach the right edge
  d.block_h = 30;
  backdrop();
  const auto before = grab();
  run(d);
  EXPECT_LT(d.ic, 1);
  EXPECT_GT(d.tiles, 8) << d.tiles;
  // The first tile is the block, the second its mirror image left to right.
  for (int j = 0; j < 30; j += 7)
    for (int i = 0; i < 30; i += 3) {
      const COLORREF b = before[(d.block_at.y + j) * kW + d.block_at.x + i];
      ASSERT_EQ(px(i, j), b) << i << "," << j;
      EXPECT_EQ(px(59 - i, j), b) << i << "," << j;
    }
  // Ten tiles a row: the second row starts unmirrored left to right again.
  for (int j = 0; j < 30; j += 7)
    for (int i = 0; i < 30; i += 3)
      EXPECT_EQ(px(i, 30 + j), before[(d.block_at.y + 29 - j) * kW + d.block_at.x + i]) << i << "," << j;
}

TEST_F(Mirror, NothingBeforeThirtyMinutesOrWithoutStretching) {
  for (bool safe : {false, true}) {
    open("320x240x32", 8);
    fade_total = safe ? 100 : 30;
    w->safe_mode = safe;
    MirrorSaver d;
    one_area(d);
    backdrop();
    const auto before = grab();
    run(d);
    EXPECT_LT(d.ic, 1);
    EXPECT_EQ(d.tiles, 0);
    EXPECT_EQ(changed(before, grab()), 0);
  }
}

}  // namespace
