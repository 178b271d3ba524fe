/*
 * Links the designs to the shell: picks and history go to the saver window when there is one, and
 * otherwise picks come from the host and history is dropped.
 */
#include "designs/design_util.h"

#include "engine/host.h"
#include "engine/layout.h"
#include "ftapp.h"
#include "ftdisplay.h"
#include "ftglobals.h"
#include "shell/savewin.h"

bool background_done = false;
ft_Color screen_colour = [] {
  ft_Color c;
  c.set_rgb(0, 0, 0);
  return c;
}();

namespace design {

int pick_voted(int count, int slot) {
  if (count <= 1) return 0;
  int v = swin ? swin->pick_voted(count, slot) : host().pick_kind(count, slot);
  // Callers index tables with the result, so an answer outside the range becomes 0.
  return v < 0 || v >= count ? 0 : v;
}

void remember_in(int slot, int value) {
  if (swin) swin->remember_in(slot, value);
}

void remember_a(int value) {
  if (swin) swin->remember_a(value);
}

int regime_mode() { return host().mirror_mode; }

void paint_background(Saver& s) {
  s.paint_background();
  background_done = true;
}

void refuse(Saver& s) {
  s.end_section();
  s.colour_countdown = 0;
  layout_budget = 0;
}

MemoryBitmap::MemoryBitmap(HDC paint, int w, int h) {
  // An early return leaves the handles null, so callers must ask ok() before drawing.
  if (!paint || w <= 0 || h <= 0) return;
  dc = CreateCompatibleDC(paint);
  if (!dc) return;
  ft_Palette& p = app.display.pal();
  if (p.handle) {
    old_palette_ = SelectPalette(dc, p.handle, FALSE);
    RealizePalette(dc);
  }
  bitmap = CreateCompatibleBitmap(paint, w, h);
  if (bitmap) old_bitmap_ = SelectObject(dc, bitmap);
}

MemoryBitmap::~MemoryBitmap() {
  // The old bitmap goes back first, since GDI does not delete a bitmap that is still selected.
  if (dc && old_bitmap_) SelectObject(dc, old_bitmap_);
  if (bitmap) DeleteObject(bitmap);
  if (dc && old_palette_) SelectPalette(dc, old_palette_, FALSE);
  if (dc) DeleteDC(dc);
}

std::uint32_t read_pixel(HDC h, int x, int y) {
  const std::uint32_t c = GetPixel(h, x, y);
  // Pure red 0x0000FF reads as 0x020000FF in palette mode.
  return rgb_mode ? c : (c | 0x02000000u);
}

}  // namespace design
