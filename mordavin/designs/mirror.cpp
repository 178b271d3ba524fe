/*
 * Copies a random block of the screen into memory and tiles it over the areas of the current
 * group, flipping tiles as the kind asks. MirrorSaver::draw takes the block, has its edges blended
 * for kind 2 and passes it to tile_areas. Waiting messages cut the work short, and resume_area
 * carries the place in the area list over to the next draw. That draw picks a fresh block, so a
 * resumed tiling continues with different content.
 */
#include "designs/mirror.h"

#include <algorithm>

#include "designs/design_util.h"
#include "engine/layout.h"
#include "engine/paint_util.h"
#include "ftdc.h"
#include "ftglobals.h"

namespace {

// The weight w belongs to a, and each of the three low bytes is mixed separately, so the order of
// the colours does not matter. The top byte comes out 0.
std::uint32_t mix_rgb(std::uint32_t a, std::uint32_t b, double w) {
  std::uint32_t out = 0;
  for (int k = 0; k < 3; ++k) {
    const int ca = static_cast<int>((a >> (8 * k)) & 0xFF), cb = static_cast<int>((b >> (8 * k)) & 0xFF);
    const int c = std::clamp(trunc_i32(w * ca + (1 - w) * cb), 0, 255);
    out |= static_cast<std::uint32_t>(c) << (8 * k);
  }
  return out;
}

}  // namespace

void blend_mirror_edges(std::vector<std::uint32_t>& px, int w, int h, const std::function<bool()>& stop) {
  if (w < 1 || h < 1 || px.size() < static_cast<std::size_t>(w) * h) return;
  // Mirror pixels come from this unchanged copy; reading px instead would mix the bottom rows with
  // top rows already blended.
  const std::vector<std::uint32_t> copy = px;
  const int qh = h / 4, qw = w / 4;
  auto at = [&](std::vector<std::uint32_t>& v, int x, int y) -> std::uint32_t& { return v[static_cast<std::size_t>(y) * w + x]; };
  auto src = [&](int x, int y) { return copy[static_cast<std::size_t>(y) * w + x]; };
  for (int i = 0; i < qh; ++i) {
    if (stop()) return;
    // The pixel's own share grows inwards from one half: with h = 40, qh is 10 and rows 0, 5 and 9
    // keep 0.5, 0.75 and 0.95. Below four rows qh is 0 and the loop, with its division, never
    // runs.
    const double wt = 0.5 + 0.5 * i / qh;
    for (int x = 0; x < w; ++x) at(px, x, i) = mix_rgb(at(px, x, i), src(x, h - 1 - i), wt);
  }
  for (int i = h - 1; i >= h - qh; --i) {
    if (stop()) return;
    const double wt = 0.5 + 0.5 * (h - 1 - i) / qh;
    for (int x = 0; x < w; ++x) at(px, x, i) = mix_rgb(at(px, x, i), src(x, h - 1 - i), wt);
  }
  // Columns start from the row-blended pixels, so corners are mixed twice.
  for (int i = 0; i < qw; ++i) {
    if (stop()) return;
    const double wt = 0.5 + 0.5 * i / qw;
    for (int y = 0; y < h; ++y) at(px, i, y) = mix_rgb(at(px, i, y), src(w - 1 - i, y), wt);
  }
  for (int i = w - 1; i >= w - qw; --i) {
    if (stop()) return;
    const double wt = 0.5 + 0.5 * (w - 1 - i) / qw;
    for (int y = 0; y < h; ++y) at(px, i, y) = mix_rgb(at(px, i, y), src(w - 1 - i, y), wt);
  }
}

MirrorSaver::MirrorSaver() {
  kind = host().pick_kind(3, 23);
  design::remember_in(23, kind);
  block_w = range(256, 2) + 8;
  block_h = trunc_i32(2 * u()) == 1 ? block_w : range(256, 2) + 4;
  if (host().speed != 1) dla = 0;
  outline = false;
}

void MirrorSaver::draw() {
  tiles = 0;
  if (!host().safe_mode && fade_total > 30u && dc && dc->handle) {
    ic = design::add_sat(ic, static_cast<std::int64_t>(decr) + 1);
    layout_budget = design::add_sat(layout_budget, static_cast<std::int64_t>(decr) + 1);
    dc->set_rop2(R2_COPYPEN);
    ic = design::add_sat(ic, static_cast<std::int64_t>(decr) + 1);
    layout_budget = design::add_sat(layout_budget, static_cast<std::int64_t>(decr) + 1);
    // The block shrinks to fit the first area, and the smaller size stays for later draws.
    if (Area** first = areas.at(0)) {
      block_w = std::min(block_w, (*first)->width());
      block_h = std::min(block_h, (*first)->height());
    }
    const int W = screen_width(), H = screen_height();
    block_at.x = trunc_i32(u() * (W - block_w - 3));
    block_at.y = trunc_i32(u() * (H - block_h - 3));
    // Tiles are painted from this memory copy because they may cover the block's own place on the
    // screen.
    design::MemoryBitmap mem(dc->handle, block_w, block_h);
    if (mem.ok() && BitBlt(mem.dc, 0, 0, block_w, block_h, dc->handle, block_at.x, block_at.y, SRCCOPY)) {
      if (kind == 2 && block_w >= 4 && block_h >= 4) blend_edges(mem.dc);
      tile_areas(mem.dc);
    }
  }
  // This runs even when nothing was painted, so the section can still end in safe mode.
  if (step()) end_section();
}

void MirrorSaver::blend_edges(HDC mem) {
  // The block is read once, blended in memory, and only the pixels that changed are
  // written back.
  std::vector<std::uint32_t> px(static_cast<std::size_t>(block_w) * block_h);
  for (int y = 0; y < block_h; ++y)
    for (int x = 0; x < block_w; ++x) px[static_cast<std::size_t>(y) * block_w + x] = GetPixel(mem, x, y) & 0xFFFFFFu;
  const std::vector<std::uint32_t> before = px;
  // A waiting message stops the blend early, and whatever was blended by then is still written
  // back.
  blend_mirror_edges(px, block_w, block_h, [] { return paint::msg_waits(); });
  for (std::size_t i = 0; i < px.size(); ++i) {
    if (px[i] == before[i]) continue;
    const std::uint32_t c = px[i];
    SetPixel(mem, static_cast<int>(i % block_w), static_cast<int>(i / block_w),
             paint::rgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF).value);
  }
}

void MirrorSaver::tile_areas(HDC mem) {
  HDC h = dc->handle;
  const int W = screen_width(), H = screen_height();
  ListIter<Area*> it(areas);
  int index = 0;
  for (Area** pa = it.first(); pa; pa = it.next(), ++index) {
    Area& a = **pa;
    // Areas before the remembered index are skipped. A message during the skipping leaves
    // resume_area as it is, so the next draw looks for the same place.
    if (resume_area >= 0 && index < resume_area) {
      if (paint::msg_waits()) break;
      continue;
    }
    resume_area = -1;
    ic = design::add_sat(ic, static_cast<std::int64_t>(decr) + 1);
    layout_budget = design::add_sat(layout_budget, static_cast<std::int64_t>(decr) + 1);
    if (a.group == group) {
      x_adj = block_w * a.scale_x;
      y_adj = block_h * a.scale_y;
      point_x = point_y = -1;
      // Tile positions run from -1 to 1, and these are the last that leave room for a whole tile:
      // x_adj = 0.5 gives columns at -1, -0.5, 0 and 0.5.
      const float last_x = 1 - x_adj, last_y = 1 - y_adj;
      int mx = 1, my = 1;
      if (kind == 1) {
        // A start of 0 stays 0 when negated, so that direction is never mirrored; 1 and -1
        // alternate.
        mx = trunc_i32(3 * u()) - 1;
        my = trunc_i32(3 * u()) - 1;
      } else if (kind == 2) {
        mx = my = 0;
      }
      while (point_y <= last_y && !paint::msg_waits()) {
        ic = design::add_sat(ic, static_cast<std::int64_t>(decr) + 1);
        layout_budget = design::add_sat(layout_budget, static_cast<std::int64_t>(decr) + 1);
        const float fx = point_x * frame.half_width + frame.centre_x;
        const float fy = point_y * frame.half_height + frame.centre_y;
        const int cx = trunc_i32(fx * a.half_width + a.centre_x), cy = trunc_i32(fy * a.half_height + a.centre_y);
        // This ends the whole area, not just the current row.
        if (cx + block_w >= W || cy + block_h >= H) break;
        const int sw = block_w * (mx == 0 ? 1 : mx), sh = block_h * (my == 0 ? 1 : my);
        // A negative source size makes StretchBlt mirror the block, so reading starts at the far
        // edge: a width of 30 starts at column 29 with -30.
        if (!StretchBlt(h, cx, cy, block_w, block_h, mem, mx == -1 ? block_w - 1 : 0, my == -1 ? block_h - 1 : 0, sw,
                        sh, SRCCOPY))
          break;
        ++tiles;
        // The flip carries over into the next row, so three tiles from mx = 1 leave the next row
        // starting at -1.
        mx = -mx;
        point_x += x_adj;
        if (point_x > last_x) {
          my = -my;
          point_y += y_adj;
          point_x = -1;
        }
        pace();
      }
    }
    if (paint::msg_waits()) {
      // The area is tiled again from its first tile next time, even if it had just been completed.
      resume_area = index;
      break;
    }
  }
}

void MirrorSaver::draw_spread8() { design::refuse(*this); }
void MirrorSaver::draw_spread10() { design::refuse(*this); }
void MirrorSaver::draw_spread9() { design::refuse(*this); }
void MirrorSaver::draw_spread12() { design::refuse(*this); }
