// Bevels: the rings of each edge kind in the system colours, corners, sides and the
// soft, flat and mono variants.
#include <gtest/gtest.h>

#include "gdi/bevel.h"
#include "gdi/gdi_test_util.h"
#include "gdi/syscolors.h"

using gdi_test::MemDc;
using gdi_test::use_screen;
using plat::gdi::sys_color;

namespace {

TEST(Bevel, EachEdgeKindPaintsItsTwoRingsInTheSystemColours) {
  use_screen("32x32x32");
  const COLORREF hi = sys_color(COLOR_BTNHIGHLIGHT), light = sys_color(COLOR_3DLIGHT),
                 shadow = sys_color(COLOR_BTNSHADOW), dark = sys_color(COLOR_3DDKSHADOW),
                 face = sys_color(COLOR_BTNFACE), frame = sys_color(COLOR_WINDOWFRAME);
  struct Case {
    const char* name;
    UINT edge, flags;
    COLORREF outer_tl, outer_br, inner_tl, inner_br;
  } cases[] = {
      {"raised", EDGE_RAISED, 0, light, dark, hi, shadow},
      {"raised soft (buttons)", EDGE_RAISED, BF_SOFT, hi, dark, light, shadow},
      {"sunken", EDGE_SUNKEN, 0, shadow, hi, dark, light},
      {"sunken soft", EDGE_SUNKEN, BF_SOFT, dark, hi, shadow, light},
      {"etched", EDGE_ETCHED, 0, shadow, hi, hi, shadow},
      {"bump", EDGE_BUMP, 0, light, dark, dark, light},
      {"flat", EDGE_SUNKEN, BF_FLAT, shadow, shadow, face, face},
      {"mono", EDGE_RAISED, BF_MONO, frame, frame, face, face},
  };
  const int w = 8, h = 6;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemDc m(w, h);
    RECT r{0, 0, w, h};
    ASSERT_TRUE(DrawEdge(m.dc, &r, c.edge, c.flags | BF_RECT | BF_ADJUST));
    EXPECT_EQ(r.left, 2);
    EXPECT_EQ(r.bottom, h - 2);
    EXPECT_EQ(GetPixel(m.dc, 0, 0), c.outer_tl);
    EXPECT_EQ(GetPixel(m.dc, w - 1, h - 1), c.outer_br);
    // The top-right and bottom-left corners belong to the bottom-right colour.
    EXPECT_EQ(GetPixel(m.dc, w - 1, 0), c.outer_br);
    EXPECT_EQ(GetPixel(m.dc, 0, h - 1), c.outer_br);
    EXPECT_EQ(GetPixel(m.dc, 1, 1), c.inner_tl);
    EXPECT_EQ(GetPixel(m.dc, w - 2, h - 2), c.inner_br);
    EXPECT_EQ(GetPixel(m.dc, w - 2, 1), c.inner_br);
    EXPECT_EQ(GetPixel(m.dc, 3, 3), 0u);  // no BF_MIDDLE: the inside stays
  }
}

TEST(Bevel, OnlyTheGivenSidesAreDrawnAndAdjusted) {
  use_screen("32x32x32");
  MemDc m(6, 6);
  RECT r{0, 0, 6, 6};
  ASSERT_TRUE(DrawEdge(m.dc, &r, EDGE_SUNKEN, BF_TOP | BF_LEFT | BF_ADJUST | BF_MIDDLE));
  EXPECT_EQ(r.left, 2);
  EXPECT_EQ(r.top, 2);
  EXPECT_EQ(r.right, 6);
  EXPECT_EQ(r.bottom, 6);
  EXPECT_EQ(GetPixel(m.dc, 5, 0), sys_color(COLOR_BTNSHADOW));  // the top runs to the end
  EXPECT_EQ(GetPixel(m.dc, 5, 5), sys_color(COLOR_BTNFACE));    // middle, no bottom edge
  // Rings of an empty rectangle draw nothing and leave it alone.
  RECT empty{4, 4, 4, 9};
  ASSERT_TRUE(DrawEdge(m.dc, &empty, EDGE_RAISED, BF_RECT | BF_ADJUST));
  EXPECT_EQ(empty.left, 4);
  EXPECT_EQ(empty.right, 4);
}

}  // namespace
