/*
 * Samples a border colour, frames the screen with it and then makes one flood fill of a randomly
 * chosen type. The fill needs a device context and an owned brush, and is left out in safe mode or
 * when the desktop is kept; the section ends in either case.
 */
#include "designs/flood.h"

#include "designs/design_util.h"
#include "engine/layout.h"
#include "engine/paint_util.h"
#include "ftdc.h"
#include "ftglobals.h"
#include "fttrace.h"

FloodSaver::FloodSaver() { outline = false; }

void FloodSaver::draw() {
  fill = Fill::none;
  const int W = screen_width(), H = screen_height();
  at_point.x = trunc_i32(u() * W);
  at_point.y = trunc_i32(u() * H);
  const int sy = trunc_i32(u() * H);
  const int sx = trunc_i32(u() * W);
  HDC h = dc ? dc->handle : nullptr;
  // The sampled colour always carries the palette-relative mark.
  border = ((h ? GetPixel(h, sx, sy) : 0u) & 0xFFFFFFu) | 0x02000000u;
  const SaverHost& w = host();
  const bool hollow_brush = !brush || !brush->handle || !brush->owned;
  if (h && !w.keep_desktop && !hollow_brush && !w.safe_mode) {
    const int width = pen ? pen->width : 1;
    {
      // Sampling comes before this frame, so the frame can't influence the colour. The block ends
      // the pen guard before filling starts.
      paint::PenGuard outline_pen(h, ft_Color(border), width, PS_SOLID);
      dc->frame_rect(0, 0, W - 1, H - 1);
    }
    const double r = u();
    if (r < 0.25) {
      fill = Fill::surface;
      dc->flood_fill_same(at_point.x, at_point.y);
    } else if (r >= 0.75) {
      if (trace_on) trace_marker("flood2", 70);
      fill = Fill::border;
      dc->flood_fill(at_point.x, at_point.y, ft_Color(border));
    } else {
      ft_Brush black(paint::black().value);
      paint::BrushGuard keep(h, black.handle);
      if (trace_on) trace_marker("flood2", 63);
      fill = Fill::black;
      dc->flood_fill_same(at_point.x, at_point.y);
    }
  }
  end_section();
}

void FloodSaver::draw_spread4() { design::refuse(*this); }
void FloodSaver::draw_spread5() { design::refuse(*this); }
