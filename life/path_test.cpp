// The traversal path: presets, the life.pth text read back exactly, bad files, walks.
#include <gtest/gtest.h>

#include "automaton.h"
#include "path.h"

namespace life {
namespace {

// Random nodes, then one at both extremes of the range, must come back unchanged. An empty path is
// valid too and differs from a refusal.
TEST(PathFile, ReadsBackExactly) {
  Random rnd(9);
  Path p;
  for (int i = 0; i < 57; ++i) p.push_back({rnd.Below(1000), rnd.Below(1000)});
  p.push_back({0, 999});
  auto back = ParsePath(FormatPath(p));
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, p);
  auto empty = ParsePath(FormatPath({}));
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
  EXPECT_EQ(ParsePath("Vozo path\n1\n5 6\n"), Path({{5, 6}}));  // plain line ends too
}

// The count must agree with the lines both ways, too few and too many. Coordinates stop at 999,
// exactly one blank separates them, and a count of 1001 is refused before any node is read.
TEST(PathFile, RefusesBadText) {
  for (const char* bad : {"", "Vozo path\n", "vozo\n0\n", "Vozo path\n2\n1 2\n", "Vozo path\n1\n1 2\n3 4\n",
                          "Vozo path\n1\n1000 2\n", "Vozo path\n1\n-1 2\n", "Vozo path\n1\n1  2\n",
                          "Vozo path\n1\n1 2x\n", "Vozo path\n1001\n", "Vozo path\nx\n"})
    EXPECT_FALSE(ParsePath(bad)) << bad;
}

TEST(PathPresets, CoverTheGridInTheirOrder) {
  Path v = PresetPath(Preset::Vertical), h = PresetPath(Preset::Horizontal);
  Path vw = PresetPath(Preset::VerticalWeave), hw = PresetPath(Preset::HorizontalWeave);
  ASSERT_EQ(v.size(), 48u);
  EXPECT_EQ(v[0], (Node{62, 83}));
  EXPECT_EQ(v[1].x, v[0].x);   // down the first column
  EXPECT_GT(v[1].y, v[0].y);
  EXPECT_EQ(h[1].y, h[0].y);   // along the first row
  // Columns have 6 nodes, so index 6 opens the second column, and woven it starts at the bottom,
  // where the plain order has index 11. Likewise 8 and 15 for rows.
  EXPECT_EQ(vw[6], v[11]);     // the second column goes up
  EXPECT_EQ(hw[8], h[15]);
  EXPECT_EQ(PresetPath(Preset::Custom), v);
}

TEST(PathWalk, Orders) {
  // Reversed walks wrap at the same steps as forward ones. Back-tracking wraps at each turn, a
  // single node on every call after the first, and an empty path gives 0 without wrapping.
  struct { size_t n; bool reversed, back; std::vector<size_t> expect; std::vector<int> wraps; } cases[] = {
      {3, false, false, {0, 1, 2, 0, 1}, {0, 0, 0, 1, 0}},
      {3, true, false, {2, 1, 0, 2, 1}, {0, 0, 0, 1, 0}},
      {3, false, true, {0, 1, 2, 1, 0, 1}, {0, 0, 0, 1, 0, 1}},
      {1, false, true, {0, 0}, {0, 1}},
      {0, false, false, {0, 0}, {0, 0}},
  };
  for (auto& c : cases) {
    PathWalk w(c.n, c.reversed, c.back);
    for (size_t i = 0; i < c.expect.size(); ++i) {
      bool wrapped = false;
      EXPECT_EQ(w.Next(&wrapped), c.expect[i]) << c.n << c.reversed << c.back << " step " << i;
      EXPECT_EQ(wrapped, c.wraps[i] != 0) << c.n << c.reversed << c.back << " step " << i;
    }
  }
}

}  // namespace
}  // namespace life
