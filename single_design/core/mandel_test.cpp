#include "mandel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "ftapp.h"
#include "palette.h"
#include "shell.h"
#include "testing/core/fixture.h"
#include "variant.h"

namespace {

class Fractal : public plat::testing::TempRoot {};

// A design with a plain window: pixel (px, py) is the plane point (px - 1, py - 1).
void plain_window(MandelSaver& m) {
  m.rotation_mode = 0;
  use_known = false;
  m.x_scale = m.y_scale = 1;
  m.half_width = m.half_height = 1;
  m.centre_x = m.centre_y = 0;
  m.julia = 0;
  m.extra_count = 0;
  m.palette_size = 256;
}

TEST_F(Fractal, PixelValues) {
  // z = (1, 1) steps once to (1, 3): out after 1 step whichever bailout test is used.
  // The origin stays 0 and runs to the palette limit; (-1, 0) has a zero imaginary
  // part, so the guard zeroes it and it never leaves either.
  struct Case {
    const char* what;
    int family;
    bool julia;
    bool norm;
    double bailout;
    int px, py;
    int extra_source, extra_op;  // -1: no extra term
    std::uint32_t want;
  } cases[] = {
      {"square, norm test", 0, false, true, 4, 2, 2, -1, 0, 1},
      {"square, box test", 0, false, false, 2, 2, 2, -1, 0, 1},
      {"origin runs to the limit", 0, false, true, 4, 1, 1, -1, 0, 255},
      {"zero part is guarded", 0, false, true, 4, 0, 1, -1, 0, 255},
      // z = c = (0.5, 0.5): (0.5, 1), (-0.25, 1.5), (-1.6875, -0.25), (3.285, 1.344): out after 4.
      {"square, c inside", 0, false, true, 4, 1, 1, -1, 0, 4},
      // Extra terms on count 1 and z = (1, 3).
      {"count times |z|", 0, false, true, 4, 2, 2, 3, 2, 3},
      {"count over |z| only when larger", 0, false, true, 4, 2, 2, 3, 3, 1},
      {"count minus |z| below 0 saturates", 0, false, true, 4, 2, 2, 3, 1, 0},
      {"count plus angle", 0, false, true, 4, 2, 2, 2, 0, 196},
      {"count plus Im z", 0, false, true, 4, 2, 2, 1, 0, 4},
      // Family 5 from (1, 1) with c = (1, 1): c cos z = (1.8226, -0.1552), out by the box test.
      {"c cos z", 5, false, false, 1.5, 2, 2, -1, 0, 1},
  };
  for (const Case& c : cases) {
    MandelSaver m;
    plain_window(m);
    m.family = c.family;
    m.julia = c.julia;
    m.norm_bailout = c.norm;
    m.bailout = c.bailout;
    if (std::string(c.what) == "square, c inside") {
      m.half_width = m.half_height = 0.5;  // pixel (1, 1) -> (0.5, 0.5)
      m.centre_x = m.centre_y = 0.5;
    }
    if (c.extra_source >= 0) {
      m.extra_count = 1;
      m.extra_sources = {c.extra_source};
      m.extra_ops = {c.extra_op};
    }
    ValueList list;
    EXPECT_EQ(m.pixel_value(list, c.px, c.py), c.want) << c.what;
  }
  use_known = true;
}

TEST_F(Fractal, JuliaKindStartsFromThePointWithTheFixedParameter) {
  MandelSaver m;
  plain_window(m);
  m.julia = 1;
  m.family = 0;
  m.norm_bailout = true;
  m.bailout = 4;
  m.julia_c = cplx(-1, 0.5);
  ValueList list;
  // z = (1, 1): z^2 + c = (-1, 2.5), out after one step; c stays the fixed one.
  EXPECT_EQ(m.pixel_value(list, 2, 2), 1u);
  EXPECT_EQ(m.c, cplx(-1, 0.5));
  EXPECT_EQ(m.z, cplx(-1, 2.5));
  use_known = true;
}

TEST_F(Fractal, CentreOutRingsVisitEveryPixelOnceFromTheMiddle) {
  MandelSaver m;
  m.rotation_mode = 0;
  m.palette_size = 256;
  m.width = 8;
  m.height = 6;
  known.assign(8 * 6, 1);  // every pixel known: nothing is computed
  m.ring_left = m.inner_left = 3;
  m.inner_right = m.ring_right = 4;
  m.ring_top = 2;
  m.ring_bottom = 3;
  m.x = 3;
  m.y = 2;
  std::vector<std::pair<int, int>> order;
  while (m.y < m.height && order.size() < 100) {
    order.emplace_back(m.x, m.y);
    m.ring_step();
  }
  std::vector<std::pair<int, int>> want{{3, 2}, {4, 2}, {3, 3}, {4, 3}};  // the centre
  // Second ring: rows 1 and 4 whole from 1 to 6, rows 2 and 3 only outside the centre.
  for (int x = 1; x <= 6; ++x) want.emplace_back(x, 1);
  for (int y : {2, 3})
    for (int x : {1, 2, 5, 6}) want.emplace_back(x, y);
  for (int x = 1; x <= 6; ++x) want.emplace_back(x, 4);
  // Third ring reaches the screen's edges.
  for (int x = 0; x <= 7; ++x) want.emplace_back(x, 0);
  for (int y = 1; y <= 4; ++y)
    for (int x : {0, 7}) want.emplace_back(x, y);
  for (int x = 0; x <= 7; ++x) want.emplace_back(x, 5);
  EXPECT_EQ(order, want);
  const std::set<std::pair<int, int>> visited(order.begin(), order.end());
  EXPECT_EQ(visited.size(), 48u);
  EXPECT_TRUE(m.finish);
  known.clear();
}

TEST_F(Fractal, TriesSurviveADrawCutShortByInput) {
  // A one-entry palette rejects every try (every pixel reaches the limit at once).
  MandelSaver m;
  m.palette_size = 1;
  m.rotation_mode = 0;
  m.tries = 150;  // as left by earlier draws that input interrupted
  ASSERT_TRUE(PostThreadMessage(GetCurrentThreadId(), WM_USER, 0, 0));
  m.set_up();
  EXPECT_EQ(m.tries, 150);
  EXPECT_FALSE(m.ready);
  EXPECT_FALSE(m.finish);
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
  }
  m.set_up();
  EXPECT_EQ(m.tries, 201);
  EXPECT_TRUE(m.ready);
  EXPECT_TRUE(m.finish);
  // A new picture counts its own tries from 0.
  MandelSaver next;
  EXPECT_EQ(next.tries, 0);
}

// make_palette in palette mode on a 256-entry palette, for a table of seeds, both
// programs and both device kinds: the runs tile the palette sharing their borders, the
// last one closes on the first colour, stripes end every odd run black.
class PaletteRuns : public plat::testing::TempRoot {};

TEST_F(PaletteRuns, RunsTileThePaletteAndCloseOnTheFirstColour) {
  app.cmd_line = "";
  palette_building = true;  // no fade-in waits
  int stripes_seen = 0, hard_seen = 0, long_seen = 0;
  for (const Variant* v : {&kTindrel, &kVeruvi})
    for (bool device : {true, false})
      for (int seed : {1, 2, 3, 5, 8, 13, 21, 34, 55, 89, 144, 233, 377, 610, 987, 1597}) {
        SCOPED_TRACE(std::string(v->veruvi ? "veruvi" : "tindrel") + (device ? " device " : " rgb ") +
                     std::to_string(seed));
        variant = v;
        ft_Palette p(palette_rules());
        p.size = 256;
        p.resize_entries(256);
        p.palette_mode = true;
        p.palette_device = device;
        app.rand.reseed(seed);
        make_palette(p);
        const PaletteLayout& l = palette_layout();
        const int n = 256;
        ASSERT_FALSE(l.runs.empty());
        EXPECT_EQ(p.ramp_count, static_cast<int>(l.runs.size()));
        if (device) {
          EXPECT_TRUE(l.smooth);
        }
        if (l.stripes) {
          ++stripes_seen;
          EXPECT_TRUE(l.smooth);
          EXPECT_EQ(l.first, 0u);
        }
        if (!l.smooth) ++hard_seen;
        EXPECT_GE(l.max_run, l.min_run);
        EXPECT_EQ(l.runs.front().start, 0);
        const PaletteRun& last = l.runs.back();
        EXPECT_EQ(last.start + last.length, n);
        EXPECT_EQ(last.to, l.first);
        if (l.runs.size() > 3) ++long_seen;
        for (std::size_t k = 0; k < l.runs.size(); ++k) {
          const PaletteRun& r = l.runs[k];
          const bool is_last = k + 1 == l.runs.size();
          if (k > 0) {
            EXPECT_EQ(r.start, l.runs[k - 1].start + l.runs[k - 1].length - 1) << "run " << k;
            if (l.smooth) {
              EXPECT_EQ(r.from, l.runs[k - 1].to) << "run " << k;
            }
          }
          if (!is_last) {
            EXPECT_GE(r.length, l.min_run) << "run " << k;
            // From the fourth run on, a run that would leave less than a whole run
            // behind takes the rest and is the last.
            if (k >= 3) {
              EXPECT_LE(r.start + r.length, n - l.min_run) << "run " << k;
            }
            if (l.stripes && k % 2 == 0) {
              EXPECT_EQ(r.to, 0u) << "run " << k;
            }
          }
          // The run's first entry holds its start colour (blue may be pulled toward
          // green in tindrel).
          const PALETTEENTRY e = p.entries()[r.start];
          const std::uint32_t mask = v->blue_rule ? 0xFFFFu : 0xFFFFFFu;
          EXPECT_EQ((e.peRed | e.peGreen << 8 | e.peBlue << 16) & mask, r.from & mask) << "run " << k;
          EXPECT_EQ(e.peFlags, PC_RESERVED);
        }
        const PALETTEENTRY e = p.entries()[n - 1];
        EXPECT_EQ(e.peRed | e.peGreen << 8, l.first & 0xFFFFu) << "the palette closes on itself";
        const auto& colours = palette_colours();
        ASSERT_EQ(colours.size(), 256u);
        for (int i = 0; i < n; i += 51) {
          const PALETTEENTRY c = p.entries()[i];
          EXPECT_EQ(colours[static_cast<std::size_t>(i)],
                    (c.peRed | c.peGreen << 8 | c.peBlue << 16 | (*rgb_flag() ? 0u : 0x02000000u)));
        }
      }
  EXPECT_GT(stripes_seen, 0);
  EXPECT_GT(hard_seen, 0);
  EXPECT_GT(long_seen, 0);
  variant = &kTindrel;
  palette_building = false;
}

TEST_F(PaletteRuns, OffPaletteModeCopiesSystemEntriesAndKeepsTheRunCount) {
  app.cmd_line = "";
  ft_Palette p(palette_rules());
  p.size = 256;
  p.resize_entries(256);
  p.palette_mode = false;
  p.ramp_count = 17;
  app.rand.reseed(4);
  make_palette(p);
  EXPECT_EQ(p.ramp_count, 17);
}

}  // namespace
