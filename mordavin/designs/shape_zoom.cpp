/*
 * Copies one random screen rectangle into the frame box of each area, stretching it to fit. Each
 * draw() picks a new source and outline, also when it continues a pass that a message interrupted,
 * and resume_area tells it how many list entries to skip. In safe mode nothing is copied, but the
 * step is still counted so that the design can end.
 */
#include "designs/shape_zoom.h"

#include <vector>

#include "designs/design_util.h"
#include "engine/layout.h"
#include "engine/paint_util.h"
#include "ftdc.h"

ShapeZoomSaver::ShapeZoomSaver() {
  rop = static_cast<std::uint32_t>(trunc_i64(u() * 2147483648.0));
  rop_period = range(16, 3) + 1;
  copies = 0;
  outline = false;
}

void ShapeZoomSaver::draw() {
  const SaverHost& w = host();
  if (!w.safe_mode && dc && dc->handle) {
    const int W = screen_width(), H = screen_height();
    const int sx = trunc_i32(u() * W), sy = trunc_i32(u() * H);
    // Width and height are at least 1 and stay on the screen: from sx = 300 on a 320 wide screen,
    // sw is 1 to 20.
    const int sw = trunc_i32(u() * (W - sx)) + 1;
    const int sh = trunc_i32(u() * (H - sy)) + 1;
    // The last two fields hold width and height, not the right and bottom edges.
    source = RECT{sx, sy, sw, sh};
    const float left = frame.centre_x - frame.half_width, top = frame.centre_y - frame.half_height;
    const float right = frame.centre_x + frame.half_width, bottom = frame.centre_y + frame.half_height;
    ic = design::add_sat(ic, static_cast<std::int64_t>(decr) + 1);
    layout_budget = design::add_sat(layout_budget, static_cast<std::int64_t>(decr) + 1);
    Array<float> xs(0u, 0), ys(0u, 0);
    random_shapes(xs, ys, true);
    std::vector<POINT> pts(xs.count);
    HDC h = dc->handle;
    ListIter<Area*> it(areas);
    int index = 0;
    for (Area** pa = it.first(); pa; pa = it.next(), ++index) {
      Area& a = **pa;
      if (resume_area >= 0 && index < resume_area) {
        if (paint::msg_waits()) {
          resume_area = index;
          break;
        }
        continue;
      }
      resume_area = -1;
      ic = design::add_sat(ic, static_cast<std::int64_t>(decr) + 1);
      layout_budget = design::add_sat(layout_budget, static_cast<std::int64_t>(decr) + 1);
      {
        paint::ClipGuard clip(h);
        // Areas of 65536 pixels or more get no clip: 320 by 240 is 76800 and is filled as a plain
        // box.
        if (static_cast<long long>(a.width()) * a.height() < 65536) {
          if (xs.count > 0) {
            for (std::uint32_t k = 0; k < xs.count; ++k) pts[k] = paint::area_px(a, xs.data[k], ys.data[k]);
            clip.polygon(pts.data(), static_cast<int>(pts.size()));
          } else {
            const POINT p0 = paint::area_px(a, left, top), p1 = paint::area_px(a, right, bottom);
            clip.ellipse(p0.x, p0.y, p1.x, p1.y);
          }
        }
        // The first copy is plain, and with a period of 4 so are those at counts 4 and 8.
        const DWORD op = copies % rop_period == 0 ? SRCCOPY : rop;
        // The destination box ignores the area's mirror flags; the clip outline keeps them.
        const POINT d0 = paint::area_px(a, left, top, false), d1 = paint::area_px(a, right, bottom, false);
        dc->stretch_blt(d0.x, d0.y, d1.x - d0.x, d1.y - d0.y, sx, sy, sw, sh, op);
        ++copies;
      }
      if (paint::msg_waits()) {
        resume_area = index;
        break;
      }
    }
  }
  if (step()) end_section();
}

void ShapeZoomSaver::draw_spread8() { design::refuse(*this); }
void ShapeZoomSaver::draw_spread10() { design::refuse(*this); }
void ShapeZoomSaver::draw_spread9() { design::refuse(*this); }
void ShapeZoomSaver::draw_spread12() { design::refuse(*this); }
