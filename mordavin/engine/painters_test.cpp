// The painters on a small screen: every element kind, strokes and dotted lines on
// golden pixels, ramps, backgrounds, interruption by a waiting message, and no GDI
// object left behind.
#include <vector>

#include "engine/engine_test_util.h"
#include "engine/paint_util.h"
#include "engine/sprite.h"
#include "ftdc.h"
#include "gdi/gdi_internal.h"

using engine_test::EngineFixture;

namespace {

class Plain : public Saver {};

class PainterTest : public EngineFixture, public ::testing::WithParamInterface<const char*> {
 protected:
  void open(const std::string& mode) {
    start(mode, 777);
    clear_areas();
    // Area A (group 0) on the left, area B (group 1) on the right: B is never painted.
    auto* a = new Area(8, 8, 71, 111);
    auto* b = new Area(88, 8, 151, 111);
    b->group = 1;
    areas.append(a);
    areas.append(b);
    layout_budget = 1 << 30;
    spread = 1;
    win = std::make_unique<ft_test::TestWindow>(159, 119);
    ASSERT_TRUE(win->create("painters"));
    InvalidateRect(win->hwnd, nullptr, FALSE);
    dc = std::make_unique<ft_Dc>(*win);
    dc->select_palette(app.display.pal());
    d = std::make_unique<Plain>();
    d->frame.reset();
    d->scale_areas();  // the areas as the whole square maps them
    d->group = 0;
    d->at = 0;
    d->variant = 1;
    d->outline = false;
    d->units_per_pixel_x = 2.0f / 64;
    d->units_per_pixel_y = 2.0f / 104;
    d->element_count = 1;
    d->choice_c = 0;
    d->dot_chance = 1;
    d->pdt = 1;
    d->daw = d->dah = 3;
    d->pen_up = 0;
    d->mlw = 4;
    d->min_width = 1;
    d->style_count = 2;
    d->sparse = false;
    d->half_flag = false;
    d->glow_fade = false;
    d->taper_dots = false;
    d->colour_mode = 0;
    d->lt = 0;
    d->dc = dc.get();
    d->pen = new ft_Pen(ft_Color(RGB(200, 200, 0)), 3, PS_SOLID);
    d->brush = new ft_Brush(RGB(0, 120, 200));
    dc->select_pen(*d->pen);
    dc->select_brush(*d->brush);
  }
  void TearDown() override {
    if (d) {
      dc->restore_pen();
      dc->restore_brush();
      delete d->pen;
      delete d->brush;
      d->pen = nullptr;
      d->brush = nullptr;
      d->dc = nullptr;
      d.reset();
    }
    dc.reset();
    win.reset();
    EngineFixture::TearDown();
  }
  HDC hdc() const { return dc->handle; }
  COLORREF px(int x, int y) const { return GetPixel(hdc(), x, y) & 0xFFFFFF; }
  std::vector<COLORREF> grab() const {
    std::vector<COLORREF> v;
    for (int y = 0; y < 120; ++y)
      for (int x = 0; x < 160; ++x) v.push_back(px(x, y));
    return v;
  }
  // A gradient under everything, so that copies, averages and blends change pixels.
  void backdrop() {
    for (int y = 0; y < 120; ++y)
      for (int x = 0; x < 160; ++x) SetPixel(hdc(), x, y, RGB((x * 5) & 0xFF, (y * 3) & 0xFF, 60));
  }
  void fill(COLORREF c) {
    RECT all{0, 0, 160, 120};
    HBRUSH b = CreateSolidBrush(c);
    FillRect(hdc(), &all, b);
    DeleteObject(b);
  }
  int changed(const std::vector<COLORREF>& before, int x0, int x1) const {
    int n = 0;
    for (int y = 0; y < 120; ++y)
      for (int x = x0; x <= x1; ++x)
        if (px(x, y) != before[static_cast<std::size_t>(y * 160 + x)]) ++n;
    return n;
  }
  std::unique_ptr<ft_test::TestWindow> win;
  std::unique_ptr<ft_Dc> dc;
  std::unique_ptr<Plain> d;
};

ft_Color plain(int r, int g, int b) { return paint::rgb(r, g, b); }

}  // namespace

// Each kind paints something in its area, leaves the other group's area alone and
// frees every GDI object it made.
TEST_P(PainterTest, EveryKindPaintsInsideItsGroupAndFreesItsObjects) {
  open(GetParam());
  d->mfbw = 14, d->mfbh = 12;  // a sampled patch large enough to hold a pattern
  for (int kind = 0; kind <= 42; ++kind) {
    SCOPED_TRACE(kind);
    backdrop();
    const auto before = grab();
    const auto live = plat::gdi::live_object_count();
    d->dt = kind;
    d->prev_x = -0.5f, d->prev_y = -0.4f;
    d->pen_up = 0;
    d->paint_element(kind, 14, 12, 0.1f, 0.2f, -1, plain(250, 240, 30));
    EXPECT_EQ(plat::gdi::live_object_count(), live);
    EXPECT_GT(changed(before, 0, 87), 0);
    EXPECT_EQ(changed(before, 88, 159), 0);
    EXPECT_FLOAT_EQ(d->prev_x, 0.1f);
    EXPECT_FLOAT_EQ(d->prev_y, 0.2f);
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, PainterTest, ::testing::Values("160x120x32", "160x120x8"));

namespace {
class PainterTest32 : public PainterTest {};
}  // namespace

// The line colour by ramp mode and kind, with channels wrapped to 8 bits.
TEST_F(PainterTest32, RampsBetweenTwoColours) {
  open("160x120x32");
  d->colour_a = plain(0, 100, 200);
  d->colour_b = plain(100, 200, 250);
  d->pen_colour = plain(200, 100, 50);
  struct Case {
    int mode, kind;
    float x1, y1, x2, y2;
    int r, g, b;
  } cases[] = {
      {0, 1, 0, 0, 0.5f, 0.5f, 9, 9, 9},          // the caller's colour
      {2, 2, 0.2f, 0.2f, 0.2f, 0.2f, 0, 0, 0},    // equal points: t = 0, black
      {2, 1, 0, 0, 0, -0.5f, 50, 150, 225},       // straight up: t = 0.5
      {1, 1, -1, -1, 1, 1, 200, 44, 44},          // t = 2 wraps past 255
      {1, 2, 0, 0, 0, 0, 0, 0, 0},                // no length
  };
  for (const Case& c : cases) {
    d->colour_mode = c.mode;
    d->ramp_kind = c.kind;
    const ft_Color got = paint::line_colour(*d, c.x1, c.y1, c.x2, c.y2, plain(9, 9, 9));
    EXPECT_EQ(got.red(), c.r) << c.mode << " " << c.kind;
    EXPECT_EQ(got.green(), c.g);
    EXPECT_EQ(got.blue(), c.b);
  }
  d->colour_mode = 2;
  d->ramp_kind = 0;
  EXPECT_EQ(paint::line_colour(*d, 0, 0, 0, 0, plain(9, 9, 9)).value, paint::pal_colour(0).value);
}

// A dotted line walks every pixel of the longer axis; a horizontal one stays straight
// whatever its curvature values, and a line of one point paints nothing.
TEST_F(PainterTest32, DottedLinesOnGoldenPixels) {
  open("160x120x32");
  Area& a = **areas.at(0);
  d->element_count = 2;  // every walked pixel gets a mark
  d->dot_chance = 1;
  d->random_values[10] = 0.9f, d->random_values[12] = 0.9f;
  const COLORREF c = RGB(255, 0, 0);
  const float y = (60 - a.centre_y) / a.half_height;  // row 60
  const float x0 = (20.5f - a.centre_x) / a.half_width, x1 = (50.5f - a.centre_x) / a.half_width;
  d->element_count = 1;
  d->choice_c = 0;
  d->dot_chance = 1.5f;  // chance always met with one point per mark
  auto before = grab();
  d->scatter_area(a, x0, y, x1, y, plain(255, 0, 0), true);
  for (int x = 20; x <= 50; ++x) EXPECT_EQ(px(x, 60), c) << x;
  EXPECT_EQ(changed(before, 0, 159), 31);
  before = grab();
  d->scatter_area(a, x0, y, x0, y, plain(0, 255, 0), true);
  EXPECT_EQ(changed(before, 0, 159), 0);
}

// Strokes: one plain stroke in the caller's colour; the faded glow of width 1 draws
// two lines, the inner one black; the band of mode 9 is inverted even when vertical.
TEST_F(PainterTest32, StrokesOnGoldenPixels) {
  open("160x120x32");
  d->mlw = 2;
  d->min_width = 1;  // horizontal: width max(2 / 2, 1) = 1
  backdrop();
  d->stroke_line(0, -0.5f, 0, 0.5f, 0, plain(0, 0, 255), 1);
  Area& a = **areas.at(0);
  const int row = trunc_i32(a.centre_y);
  EXPECT_EQ(px(trunc_i32(a.centre_x), row), RGB(0, 0, 255));
  EXPECT_NE(px(trunc_i32(a.centre_x), row - 3), RGB(0, 0, 255));
  EXPECT_NE(px(trunc_i32(a.centre_x), row + 3), RGB(0, 0, 255));

  d->glow_fade = true;
  d->stroke_line(1, -0.5f, 0.5f, 0.5f, 0.5f, plain(200, 200, 200), 1);
  const int row2 = trunc_i32(a.centre_y + 0.5f * a.half_height);
  EXPECT_EQ(px(trunc_i32(a.centre_x), row2), 0u);             // innermost black
  EXPECT_EQ(px(trunc_i32(a.centre_x), row2 - 3), RGB(200, 200, 200));  // the outer line

  const auto before = grab();
  d->stroke_line(9, -0.2f, -0.8f, -0.2f, -0.6f, plain(0, 0, 0), 1);
  EXPECT_GT(changed(before, 0, 87), 0);
}

// A waiting message stops the walk before the first area: nothing is painted, the
// last point is set anyway.
TEST_F(PainterTest32, InterruptedPaintersReturnAtOnce) {
  open("160x120x32");
  for (int kind : {13, 7, 1, 2, 16, 37}) {
    const auto before = grab();
    h.messages_after = 1;
    d->pen_up = 0;
    d->paint_element(kind, 14, 12, 0.3f, -0.1f, -1, plain(255, 255, 255));
    EXPECT_EQ(changed(before, 0, 159), 0) << kind;
    EXPECT_FLOAT_EQ(d->prev_x, 0.3f);
    EXPECT_FLOAT_EQ(d->prev_y, -0.1f);
  }
  for (int style : {0, 4, 5, 8, 10}) {
    const auto before = grab();
    h.messages_after = 1;
    d->lt = style;
    d->paint_line(-0.5f, -0.5f, 0.4f, 0.6f, plain(255, 255, 255));
    EXPECT_EQ(changed(before, 0, 159), 0) << style;
    EXPECT_FLOAT_EQ(d->prev_x, 0.4f);
    EXPECT_FLOAT_EQ(d->prev_y, 0.6f);
  }
  h.messages_after = -1;
}

// Pen up: a connected kind only records its point; the next one strokes from it.
TEST_F(PainterTest32, PenUpRecordsThePointOnly) {
  open("160x120x32");
  const auto before = grab();
  d->pen_up = 1;
  d->paint_element(2, 1, 1, -0.5f, 0, -1, plain(255, 255, 255));
  EXPECT_EQ(changed(before, 0, 159), 0);
  EXPECT_EQ(d->pen_up, 0);
  d->paint_element(2, 1, 1, 0.5f, 0, -1, plain(255, 255, 255));
  EXPECT_GT(changed(before, 0, 87), 10);
}

// A curve whose halves are shorter than one element paints exactly one element, at
// the curve's middle.
TEST_F(PainterTest32, BezierHalvesShorterThanAnElementPaintOnce) {
  open("160x120x32");
  const float X[1] = {0}, Y[1] = {1};
  d->size2_w = d->size2_h = 1000;
  d->bzdt = 1;
  const auto before = grab();
  d->bezier_split(-1, 0, X, Y, 1, 1, 0, plain(255, 0, 0));
  EXPECT_FLOAT_EQ(d->prev_x, 0);
  EXPECT_FLOAT_EQ(d->prev_y, 0.5f);
  EXPECT_EQ(changed(before, 0, 159), 1);
}

// The four backgrounds paint in the design's group only; a second call, a dark base
// colour and the first request of the run paint nothing.
TEST_F(PainterTest32, BackgroundsOfTheFourKinds) {
  open("160x120x32");
  h.background_chance = 1.0f;
  d->pen_colour = plain(200, 200, 200);
  d->outline = true;
  reset_first_background();
  d->paint_background();  // the run's first request: marks only
  for (int kind = 0; kind < 4; ++kind) {
    SCOPED_TRACE(kind);
    backdrop();
    const auto before = grab();
    d->choice_e = kind;
    d->flag_i = false, d->flag_h = true;
    d->point_y = 0.25f;
    d->paint_background();
    EXPECT_GT(changed(before, 0, 87), 500);
    EXPECT_EQ(changed(before, 88, 159), 0);
    EXPECT_TRUE(d->outline);
    EXPECT_FLOAT_EQ(d->point_y, 0.25f);
    const auto after = grab();
    d->paint_background();  // done already
    EXPECT_EQ(changed(after, 0, 159), 0);
  }
  const auto before = grab();
  d->pen_colour = plain(64, 64, 64);
  d->flag_i = false, d->flag_h = true;
  d->paint_background();
  EXPECT_EQ(changed(before, 0, 159), 0);
}

// The index range of fill_at: the first index decides.
TEST_F(PainterTest32, FillAtFirstIndexDecides) {
  open("160x120x32");
  h.speed = 1;
  d->range_low = 10, d->range_high = 20;
  d->early_flag = false, d->flag_c = false;
  d->fill_at(0, 0, 15);
  EXPECT_TRUE(d->flag_c);
  EXPECT_FALSE(d->early_flag);
  const auto before = grab();
  d->fill_at(0.5f, 0.5f, 30);  // outside the range: nothing
  EXPECT_EQ(changed(before, 0, 159), 0);
  d->flag_c = false;
  d->fill_at(0.5f, 0.5f, 30);  // first index outside: everything from now on
  EXPECT_TRUE(d->early_flag);
  EXPECT_GT(changed(before, 0, 159), 0);
}

// The blank design's fills: each raster operation over the whole frame box of the
// painted area (mirrored or not), clipped to the outline when the area is small and
// safe mode is off; PATPAINT lays the brush over the picture.
TEST_F(PainterTest32, FillAreasCoversTheFrameBoxWithEachOperation) {
  open("160x120x32");
  h.safe_mode = true;
  const COLORREF brush = RGB(0, 120, 200), under = RGB(40, 0, 20);
  struct Case {
    DWORD rop;
    COLORREF inside;
  };
  const Case cases[] = {
      {PATPAINT, brush | under},
      {PATINVERT, (brush ^ under) & 0xFFFFFF},
      {DSTINVERT, ~under & 0xFFFFFF},
  };
  Area* a = *ListIter<Area*>(areas).first();
  for (const bool flipped : {false, true})
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "rop " << std::hex << c.rop << " flipped " << flipped);
      a->flip_x = a->flip_y = flipped;
      fill(under);
      const auto live = plat::gdi::live_object_count();
      d->fill_areas(c.rop);
      EXPECT_EQ(plat::gdi::live_object_count(), live);
      int wrong = 0;
      for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x) {
          const bool in_a = x >= 8 && x <= 71 && y >= 8 && y <= 111;
          if (px(x, y) != (in_a ? c.inside : under)) ++wrong;
        }
      EXPECT_EQ(wrong, 0);
    }
}

// A mirrored area orders its corners without growing the box: the square of fill_rect
// stays 8 x 8 and the frame's ellipse covers the same pixels as in a plain area.
TEST_F(PainterTest32, MirroredAreasKeepTheBoxSizes) {
  open("160x120x32");
  Area* a = *ListIter<Area*>(areas).first();
  const ft_Brush white(RGB(255, 255, 255));
  std::vector<COLORREF> plain_ellipse;
  for (const int flips : {0, 1, 2, 3}) {
    SCOPED_TRACE(flips);
    a->flip_x = (flips & 1) != 0;
    a->flip_y = (flips & 2) != 0;
    fill(0);
    d->fill_rect(0, 0, white);
    int lit = 0;
    for (int y = 0; y < 120; ++y)
      for (int x = 0; x < 160; ++x) lit += px(x, y) != 0;
    EXPECT_EQ(lit, 64);
    fill(0);
    d->draw_ellipses(0);
    if (flips == 0)
      plain_ellipse = grab();
    else
      EXPECT_EQ(grab(), plain_ellipse);
  }
}

// Outside safe mode a small area is clipped to the outline: the square of shape 0
// covers the area, the ellipse of shape 6 leaves its corners.
TEST_F(PainterTest32, FillAreasClipsSmallAreasToTheOutline) {
  open("160x120x32");
  layout_phase = 1;  // the outline follows the area shape
  for (const int shape : {0, 6}) {
    SCOPED_TRACE(shape);
    fill(0);
    d->at = shape;
    d->fill_areas(DSTINVERT);
    EXPECT_EQ(px(40, 60), 0xFFFFFFu);
    EXPECT_EQ(px(71, 111), shape == 0 ? 0xFFFFFFu : 0u);
    EXPECT_EQ(px(8, 8), shape == 0 ? 0xFFFFFFu : 0u);
    EXPECT_EQ(px(100, 60), 0u);
  }
}

// On a palette screen a press realises the display palette in its own memory DC: the
// target keeps its selection, and colours set or read there before and after agree.
TEST_F(PainterTest, SpritePressLeavesTheTargetsPaletteAlone) {
  open("160x120x8");
  backdrop();
  const auto before = grab();
  const COLORREF rel = RGB(200, 100, 60) | 0x02000000;
  SetPixel(hdc(), 31, 31, rel);
  const COLORREF set_before = GetPixel(hdc(), 31, 31);
  d->sprite().stamp(plain(1, 2, 3), *dc, 120, 60);
  EXPECT_EQ(GetCurrentObject(hdc(), OBJ_PAL), app.display.pal().handle);
  EXPECT_EQ(changed(before, 0, 30), 0);
  SetPixel(hdc(), 32, 32, rel);
  EXPECT_EQ(GetPixel(hdc(), 32, 32), set_before);
}
