#include "gdi/flood.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace plat::gdi {
namespace {

// A character picture as a surface; fills write `paint`. Every span written is logged.
struct Picture : FloodTarget {
  std::vector<std::string> rows;
  char paint = '*';
  std::vector<std::pair<int, int>> clip_out;  // pixels outside the clip
  int writes = 0;
  int spans = 0;

  explicit Picture(std::vector<std::string> r) : rows(std::move(r)) {}
  int width() const override { return static_cast<int>(rows[0].size()); }
  int height() const override { return static_cast<int>(rows.size()); }
  std::uint32_t pixel(int x, int y) const override {
    return static_cast<unsigned char>(rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)]);
  }
  bool in_clip(int x, int y) const override {
    for (auto [cx, cy] : clip_out)
      if (cx == x && cy == y) return false;
    return true;
  }
  void fill_span(int y, int x0, int x1) override {
    ++spans;
    for (int x = x0; x < x1; ++x) {
      char& c = rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
      EXPECT_NE(c, paint) << "pixel written twice at " << x << "," << y;
      c = paint;
      ++writes;
    }
  }
};

TEST(FloodFill, BorderAndSurfaceModes) {
  const std::vector<std::string> start{
      "..........",
      ".####.....",
      ".#..#..o..",
      ".#..####..",
      ".#.......#",
      ".#######.#",
      "........##",
  };
  {
    // Border: everything 4-connected to (2,2) that is not '#', 'o' included; the
    // gap at (8,5) lets the fill out of the box.
    Picture p(start);
    ASSERT_TRUE(flood_fill(p, 2, 2, '#', kFloodBorder));
    EXPECT_EQ(p.rows, (std::vector<std::string>{
                          "**********",
                          "*####*****",
                          "*#**#*****",
                          "*#**####**",
                          "*#*******#",
                          "*#######*#",
                          "********##",
                      }));
  }
  {
    // Surface: only the '.' area connected to (2,2); 'o' stays.
    Picture p(start);
    ASSERT_TRUE(flood_fill(p, 2, 2, '.', kFloodSurface));
    EXPECT_EQ(p.rows[2], "*#**#**o**");
    EXPECT_EQ(p.rows[6], "********##");
  }
  {
    // Inside a closed area the fill stays there.
    Picture p({"#####", "#...#", "#####", "....."});
    ASSERT_TRUE(flood_fill(p, 1, 1, '#', kFloodBorder));
    EXPECT_EQ(p.rows, (std::vector<std::string>{"#####", "#***#", "#####", "....."}));
  }
}

TEST(FloodFill, NothingMatchesOrStartRejected) {
  const std::vector<std::string> pic{"..##", ".#..", "...."};
  const struct {
    int x, y;
    char color;
    UINT mode;
  } rejected[] = {
      {0, 0, 'z', kFloodSurface},  // surface colour matches nothing: no change
      {2, 0, '#', kFloodBorder},   // starting on the border
      {-1, 0, '#', kFloodBorder},  // outside the surface
      {0, 3, '#', kFloodBorder},
      {0, 0, '#', 7},              // unknown mode
  };
  for (const auto& c : rejected) {
    Picture p(pic);
    EXPECT_FALSE(flood_fill(p, c.x, c.y, c.color, c.mode));
    EXPECT_EQ(p.rows, pic);
    EXPECT_EQ(p.spans, 0);
  }
  // Outside the clip: rejected; the clip also bounds the fill.
  Picture p({".....", ".....", "....."});
  p.clip_out = {{2, 0}, {2, 1}, {2, 2}, {4, 4}};
  EXPECT_FALSE(flood_fill(p, 2, 1, '#', kFloodBorder));
  ASSERT_TRUE(flood_fill(p, 0, 0, '#', kFloodBorder));
  EXPECT_EQ(p.rows, (std::vector<std::string>{"**...", "**...", "**..."}));
}

TEST(FloodFill, WholeLargeSurfaceWithoutRecursion) {
  // A serpentine maze: one long corridor, the worst case for a recursive fill.
  const int w = 1200, h = 900;
  std::vector<std::string> rows(static_cast<std::size_t>(h), std::string(static_cast<std::size_t>(w), '.'));
  for (int y = 1; y < h; y += 2) {
    auto& r = rows[static_cast<std::size_t>(y)];
    for (int x = 0; x < w; ++x) r[static_cast<std::size_t>(x)] = '#';
    r[static_cast<std::size_t>(((y / 2) % 2) ? 0 : w - 1)] = '.';
  }
  Picture p(rows);
  p.paint = '+';
  ASSERT_TRUE(flood_fill(p, 0, 0, '#', kFloodBorder));
  int dots = 0;
  for (const auto& r : p.rows)
    for (char c : r) dots += c == '.';
  EXPECT_EQ(dots, 0);
  // A paint equal to the surface colour must not make the fill run forever.
  struct Same : Picture {
    using Picture::Picture;
    void fill_span(int, int, int) override { ++spans; }
  } s({"....", "....", "...."});
  ASSERT_TRUE(flood_fill(s, 1, 1, '.', kFloodSurface));
  EXPECT_EQ(s.spans, 3);
}

}  // namespace
}  // namespace plat::gdi
