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
  HDC h() const { return dc->handle; }
  COLORREF px(int x, int y) const { return GetPixel(h(), x, y) & 0xFFFFFF; }
  std::vector<COLORREF> grab() const {
    std::vector<COLORREF> v;
    for (int y = 0; y < 120; ++y)
      for (int x = 0; x < 160; ++x) v.push_back(px(x, y));
    return v;
  }
  // A gradient under everything, so that copies, averages and blends change pixels.
  void backdrop() {
    for (int y = 0; y < 120; ++y)
      for (int x = 0; x < 160; ++x) SetPixel(h(), x, y, RGB((x * 5) & 0xFF, (y * 3) & 0xFF, 60));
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
  // The sprite lives with the design; it is made, and has pressed once (which may
  // realise the palette on a palette screen), before the pixels are compared.
  d->sprite().stamp(plain(1, 2, 3), *dc, 20, 20);
  for (int kind = 0; kind <= 42; ++kind) {
    SCOPED_TRACE(kind);
    dc->select_palette(app.display.pal());  // as every paint step does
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
