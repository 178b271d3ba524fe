/*
 * Repaints each area of the layout from a snapshot of itself. The constructor draws the effect and
 * its parameters; draw() then walks the areas, copies each into a memory bitmap and hands it to
 * the method for the effect. Effects read the bitmap and write to the screen, so painted pixels do
 * not feed back into the source unless an effect copies them there. When a message waits, the area
 * index, the snapshot and the effect's own progress are kept, and the next draw() call continues
 * from them.
 */
#include "designs/screen_effect.h"

#include <algorithm>
#include <cmath>

#include "designs/design_util.h"
#include "engine/layout.h"
#include "engine/paint_util.h"
#include "ftdc.h"
#include "ftglobals.h"

namespace {

bool waits() { return paint::msg_waits(); }

void add_work(Saver& s) {
  // Widened to 64 bits before the 1 is added, so the largest decr cannot overflow.
  s.ic = design::add_sat(s.ic, static_cast<std::int64_t>(s.decr) + 1);
  layout_budget = design::add_sat(layout_budget, static_cast<std::int64_t>(s.decr) + 1);
}

}  // namespace

namespace effect {

// The even branch falls from 1 to -1 and the odd one climbs back: 0.25 gives 0.5, and 1.25 gives
// -0.5.
float tri(float t) {
  const float n = std::floor(t);
  const float f = t - n;
  const bool even = std::fmod(n, 2.0f) == 0;
  return even ? 1 - 2 * f : 2 * f - 1;
}

// The angle from straight up becomes the source column, and the distance from the centre the
// source row. The centre reads row 1 and a corner, at distance sqrt(2), row -1. The point (1, 0)
// has angle pi/2 and reads (0.5, -0.41).
void polar_source(float& su, float& sv, bool mirror, bool fold) {
  const float kPi = 3.14159265f;
  const float d = std::sqrt(su * su + sv * sv);
  float angle = su == 0 ? 0 : std::atan2(su, -sv);
  if (mirror) {
    // Reflects the lower half onto the upper: 3/4 pi becomes 1/4 pi.
    if (angle > kPi / 2 && angle <= kPi) angle = kPi - angle;
    else if (angle < -kPi / 2 && angle >= -kPi) angle = -angle - kPi;
  }
  if (fold && angle < 0) angle = -angle;
  su = angle / kPi;
  sv = 1 - 2 * 0.70710678f * d;
}

void swirl_source(float& su, float& sv, float x_adj) {
  const float d = std::sqrt(su * su + sv * sv);
  // The centre is not turned, while a corner turns by pi * x_adj.
  const float angle = 0.70710678f * d * 3.14159265f * x_adj;
  const float c = std::cos(angle), s = std::sin(angle);
  const float u = su * c - sv * s, v = su * s + sv * c;
  // Turning can push a point out of the square: (1, 1) turned by 45 degrees lands at (0, 1.41).
  su = clamp_unit(u);
  sv = clamp_unit(v);
}

// Relies on split + rest being 1, so s of 1 or -1 leaves the channel as it was and the change is
// strongest near 0. With c = 200 and split = 0.75, s = 0 gives 150, and s just below 0 gives 213.
int shade_channel(int c, float s, float split, float rest) {
  if (s >= 0) return trunc_i32(c * (s * rest + split));
  const float k = 1 - (split - s * rest);
  return trunc_i32(c + (255 - c) * k);
}

int settle_channel(int c, bool clamp, int shift, int q) {
  if (clamp) {
    c = std::clamp(c, 0, 255);
  } else if (c < 0) {
    // One shift may not be enough: -30 with shift 20 stays at -10. The caller masks the result to
    // 8 bits.
    c += shift;
  } else if (c > 255) {
    c -= shift;
  }
  // Keeps the division below from dividing by zero. With q = 64, a channel of 200 becomes 192.
  q = std::max(q, 1);
  return c / q * q;
}

std::vector<float> positions(const std::vector<float>& stops, int n) {
  std::vector<float> out(stops.size());
  for (std::size_t j = 0; j < stops.size(); ++j) {
    out[j] = std::min(static_cast<float>(n) * stops[j], static_cast<float>(n - 1));
    // Keeps the positions strictly rising, since two equal ones would leave an interpolator a
    // zero-width interval. It runs after the cap and wins over it. With n = 100, the stops 0,
    // 0.001 and 1 give 0, 1 and 99.
    if (j > 0) out[j] = std::max(out[j], out[j - 1] + 1);
  }
  return out;
}

}  // namespace effect

ScreenEffectSaver::ScreenEffectSaver() {
  SaverHost& w = host();
  const Array<float>& rc = w.regime_values;
  dla = 0;
  outline = false;
  pick_colours(false);
  // At speed 3 an effect of 4 or more minutes is drawn again, for at most 102 tries or until a
  // message waits. clear_first has to be set before run_minutes() is asked, because effect 8
  // answers 3 or 4 depending on it.
  for (int choices = 0; choices < 102; ++choices) {
    if (w.speed == 1)
      effect = design::pick_voted(2, 9) == 1 ? 6 : 2;
    else
      effect = design::pick_voted(14, 9);
    clear_first = w.speed != 1 && u() < rc[22] && effect != 1 && effect != 5 && effect != 9 && effect != 10;
    if (!(w.speed == 3 && run_minutes() >= 4) || waits()) break;
  }
  frame.reset();
  if (effect == 10) {
    dt = 11;
    element_count = 1;
    daw = dah = 3;
    pw = ph = 3;
  } else {
    dt = pick_kinds(-1);
  }
  use_map = coin();
  // Dots that copy without the point map try up to 12 kinds for one with pw * ph above 1.
  if ((effect == 7 || effect == 13) && !use_map) {
    for (int picks = 0; picks < 12; ++picks) {
      dt = pick_kinds(0);
      if (pw * ph > 1 || waits()) break;
    }
    setup_kind(dt);
  }
  design::remember_in(9, effect);
  // Effect 5 with both waves off would displace nothing, so the pair is redrawn until one is on,
  // with wave a as the fallback.
  for (int tries = 0; tries < 1000 && !(wave_a_on || wave_b_on); ++tries) {
    wave_a_on = coin();
    wave_b_on = coin();
  }
  if (!wave_a_on && !wave_b_on) wave_a_on = true;
  fold_a = u() < rc[44];
  fold_b = u() < rc[45];
  series_a = u() < rc[46];
  series_b = u() < rc[47];
  amp_a = static_cast<float>(range(64, 3) + 1);
  freq_a = static_cast<float>(range(64, 3) + 1);
  amp_b = static_cast<float>(range(64, 3) + 1);
  freq_b = static_cast<float>(range(64, 3) + 1);
  if (effect == 5) {
    // Effect 5 feeds these to a sine over -1..1, so the factor pi turns the number into whole
    // cycles: 4 gives 4 waves across the area.
    freq_a *= 3.14159265f;
    freq_b *= 3.14159265f;
  }
  cleared = false;
  shade_series = coin();
  // The cube root favours values near 1, which means mild shading: a draw of 0.875 gives 0.5. The
  // cap of 0.9 leaves some shading in every case.
  shade_split = static_cast<float>(std::min(0.9, std::cbrt(1 - u())));
  shade_rest = 1 - shade_split;
  tile_w = range(256, 3) + 8;
  tile_h = coin() ? tile_w : range(256, 3) + 8;
  clamp_channels = coin();
  palette_snap = !paint::pal().palette_mode ? coin() : false;
  zooms = clear_first ? 1 : range(32, 2) + 1;
  if (u() < 0.75) set_angle(0);
  dark_jitter = u() < rc[30];
  jitter = static_cast<float>(trunc_i32(u() * 16) + 1);
  // Looks for settings that have a visible result. Effect 9 needs a map that does not flatten
  // either axis point to 0, as its displacements come from mapped axis points; the others need at
  // least one active warp.
  for (int tries = 0; tries < 10 && !waits(); ++tries) {
    if (effect == 9) {
      float ax = -1, ay = 0, bx = 0, by = -1;
      map_point(ax, ay);
      map_point(bx, by);
      if (ax != 0 && by != 0) break;
      pick_colours(true);
      random_depth();
    } else {
      bool any = false;
      for (int i = 0; i < warp_count; ++i) any = any || warp_ops[i] > 0;
      if (any) break;
      random_depth();
    }
  }
  const bool shared = coin();
  quanta[0] = trunc_i32(u() * 128) + 1;
  quanta[1] = shared ? quanta[0] : trunc_i32(u() * 128) + 1;
  quanta[2] = shared ? quanta[0] : trunc_i32(u() * 128) + 1;
  same_grid = coin();
  channel_interp.fill(effect);
  if (effect == 2 || effect == 6) {
    for (int i = 0; i < 3; ++i) {
      channel_interp[static_cast<std::size_t>(i)] = same_grid ? effect : (coin() ? 2 : 6);
      // On a shared grid the other channels copy channel 0, which is why channel 0 has to take the
      // drawing branch first.
      if (same_grid && i > 0) {
        stops_x[static_cast<std::size_t>(i)] = stops_x[0];
        stops_y[static_cast<std::size_t>(i)] = stops_y[0];
      } else {
        draw_stops(stops_x[static_cast<std::size_t>(i)]);
        draw_stops(stops_y[static_cast<std::size_t>(i)]);
      }
    }
  } else {
    anim_mode = 0;
  }
  if (effect == 0 && !w.safe_mode) {
    random_shapes(clip_x, clip_y, true);
    // Sized from clip_x because zoom() uses one index for the points and both outline arrays.
    clip_points.assign(clip_x.count, POINT{0, 0});
  }
  col = 0;
  dots_left = 0;
}

ScreenEffectSaver::~ScreenEffectSaver() {
  // The bitmap has to leave the memory DC before that DC is deleted, and so does the palette.
  drop_snapshot();
  if (mem_dc) {
    if (old_palette) SelectPalette(mem_dc, old_palette, FALSE);
    DeleteDC(mem_dc);
  }
}

void ScreenEffectSaver::draw_stops(std::vector<float>& out) {
  out.assign(1, 0.0f);
  double sum = 0;
  // Each step is above 0, so the sum passes 1 after finitely many draws.
  for (int k = 0; k < 1 << 20; ++k) {
    sum += 1 - u();
    if (sum > 1) break;
    out.push_back(static_cast<float>(sum));
  }
  out.push_back(1.0f);
}

void ScreenEffectSaver::print(std::ostream& os) const {
  os << effect << " " << same_grid << " " << shade_split;
  Saver::print(os);
}

bool ScreenEffectSaver::fits_mode1() const {
  switch (effect) {
    case 1: case 2: case 3: case 4: case 6: case 7: case 13: return true;
    default: return false;
  }
}

std::int32_t ScreenEffectSaver::run_minutes() const {
  switch (effect) {
    case 0: return 1;
    case 1: case 5: case 9: case 10: case 11: return 15;
    case 8: return clear_first ? 3 : 4;
    // Larger pw or ph shorten the run: 4 gives 15 / 4 = 3 minutes, and above 15 the result stays
    // at 1.
    default: return std::max(1, 15 / std::max(std::max(pw, ph), 1));
  }
}

bool ScreenEffectSaver::take_snapshot(const Box& b) {
  // A resumed area keeps its first snapshot; a fresh copy would pick up the half-painted screen.
  if (snapshot_held) return true;
  // Made from the screen DC, since a new memory DC holds a monochrome bitmap and would yield
  // another one.
  snapshot = CreateCompatibleBitmap(dc->handle, b.w + 1, b.h + 1);
  if (!snapshot) return false;
  old_bitmap = SelectObject(mem_dc, snapshot);
  if (!BitBlt(mem_dc, 0, 0, b.w, b.h, dc->handle, b.x0, b.y0, SRCCOPY)) {
    SelectObject(mem_dc, old_bitmap);
    DeleteObject(snapshot);
    snapshot = nullptr;
    return false;
  }
  snapshot_held = true;
  return true;
}

void ScreenEffectSaver::drop_snapshot() {
  if (!snapshot_held) return;
  // GDI does not delete a bitmap that is still selected, so the old one goes back first. Repeated
  // calls do nothing.
  SelectObject(mem_dc, old_bitmap);
  DeleteObject(snapshot);
  snapshot = nullptr;
  snapshot_held = false;
}

std::uint32_t ScreenEffectSaver::snap(int x, int y) const { return design::read_pixel(mem_dc, x, y); }

void ScreenEffectSaver::clear_box(const Box&, int left, int top, int w, int h) {
  if (brush) dc->fill_rect(ft_Rect{left, top, left + w, top + h}, *brush);
  // Set even without a brush, so clearing is tried once per area; draw() resets it for each new
  // area.
  cleared = true;
}

void ScreenEffectSaver::clear_once(const Box& b) {
  if (clear_first && !cleared && dt != 9 && at == 0) {
    const POINT p = paint::area_px(*b.area, frame.centre_x - frame.half_width, frame.centre_y - frame.half_height, false);
    clear_box(b, p.x, p.y, b.w, b.h);
  }
}

void ScreenEffectSaver::draw() {
  // Long effects are skipped when run_total is below 30; the section then ends unpainted.
  const bool gated = run_minutes() > 3 && run_total < 30;
  if (!gated && dc && dc->handle) {
    add_work(*this);
    dc->set_rop2(R2_COPYPEN);
    if (!mem_dc) {
      mem_dc = CreateCompatibleDC(dc->handle);
      ft_Palette& p = paint::pal();
      if (mem_dc && p.handle) {
        old_palette = SelectPalette(mem_dc, p.handle, FALSE);
        RealizePalette(mem_dc);
      }
    }
    ListIter<Area*> it(areas);
    int index = 0;
    for (Area** pa = it.first(); pa && mem_dc && !time_up(); pa = it.next(), ++index) {
      // With resume_area at 2, areas 0 and 1 are passed over. Area 2 clears the marker but skips
      // the reset below, so its snapshot, column and dot count survive.
      if (resume_area >= 0 && index < resume_area) continue;
      if (resume_area >= 0) {
        resume_area = -1;
      } else {
        drop_snapshot();
        cleared = false;
        col = 0;
        point_y = -1;
        const long long area_px = static_cast<long long>((*pa)->width()) * (*pa)->height();
        // About four times as many dots as would cover the area: 320x240 with pw * ph = 4 gives
        // 76800. The product is formed in 64 bits and capped at 2^30 before narrowing.
        dots_left = static_cast<std::int32_t>(std::min<long long>(4 * area_px / std::max(1, pw * ph), 1 << 30));
      }
      add_work(*this);
      Area& a = **pa;
      if (a.group != group || a.width() <= 0 || a.height() <= 0) continue;
      Box b{&a, a.width(), a.height(), 0, 0, 0, 0};
      auto row_px = [&](float fy) { return trunc_i32(fy * a.half_height + a.centre_y); };
      b.x0 = trunc_i32((frame.centre_x - frame.half_width) * a.half_width + a.centre_x);
      // point_y is -1 for a new area, which gives the top row. After an interruption it gives the
      // row last reached, while ytop stays fixed.
      b.y0 = row_px(frame.centre_y + frame.half_height * point_y);
      b.ybot = row_px(frame.centre_y + frame.half_height);
      b.ytop = row_px(frame.centre_y - frame.half_height);
      if (!take_snapshot(b)) continue;
      switch (effect) {
        case 0: zoom(b); break;
        case 2:
        case 6: resynthesise(b); break;
        case 7:
        case 13: dots(b); break;
        case 8: tiles(b); break;
        case 11: shade(b); break;
        default: remap(b); break;
      }
      if (waits()) {
        // Returns without dropping the snapshot or ending the section, as the next call needs
        // both.
        resume_area = index;
        return;
      }
      drop_snapshot();
    }
  }
  if (!waits()) {
    end_section();
    if (effect == 2 || effect == 6) background_done = false;
  }
}

void ScreenEffectSaver::zoom(const Box& b) {
  HDC h = dc->handle;
  const int W = screen_width(), H = screen_height();
  // The target rectangle is drawn once, before the loop, so repeated zooms land on the same spot.
  const int x = b.x0 + 2 + range(b.w - 2, 3), y = b.y0 + 2 + range(b.h - 2, 3);
  const int width = range(b.w - (x - b.x0), -3) - 2, height = range(b.h - (y - b.y0), -3) - 2;
  for (int z = 0; z < zooms && !waits(); ++z) {
    if (width > 2 && height > 2 && x < W - width && y < H - height) {
      if (clear_first) clear_box(b, b.x0, b.y0, b.w, b.h);
      {
        paint::ClipGuard clip(h);
        if (!clip_points.empty()) {
          for (std::size_t k = 0; k < clip_points.size(); ++k) {
            // Maps outline values from -1..1 to 0..width - 1: with width 101, the value 0 falls 50
            // pixels from x.
            clip_points[k].x = trunc_i32((clip_x.data[k] + 1) * (width - 1) * 0.5 + x);
            clip_points[k].y = trunc_i32((clip_y.data[k] + 1) * (height - 1) * 0.5 + y);
          }
          clip.polygon(clip_points.data(), static_cast<int>(clip_points.size()));
        } else if (!host().safe_mode) {
          clip.ellipse(x, y, x + width - 1, y + height - 1);
        }
        StretchBlt(h, x, y, width, height, mem_dc, 0, 0, b.w, b.h, SRCCOPY);
      }
      // Copies the result back as the next source, so each further zoom shows the earlier one
      // inside it.
      if (z + 1 < zooms) BitBlt(mem_dc, 0, 0, b.w, b.h, h, b.x0, b.y0, SRCCOPY);
    }
    pace();
  }
}

void ScreenEffectSaver::dots(const Box& b) {
  Area& a = *b.area;
  if (!cleared && at == 0 && (clear_first || pw == 1 || ph == 1)) {
    const POINT p = paint::area_px(a, frame.centre_x - frame.half_width, frame.centre_y - frame.half_height, false);
    clear_box(b, p.x, p.y, b.w, b.h);
  }
  const float sx = 2.0f / static_cast<float>(std::max(1, b.w - 1)), sy = 2.0f / static_cast<float>(std::max(1, b.h - 1));
  while (dots_left >= 0 && !waits()) {
    // The clock is read only at every 1000th dot.
    if (dots_left % 1000 == 0 && time_up()) {
      dots_left = 0;
      break;
    }
    const int x = trunc_i32(u() * b.w), y = trunc_i32(u() * b.h);
    std::uint32_t c;
    if (use_map) {
      float mx = x * sx - 1, my = y * sy - 1;
      map_point(mx, my);
      c = snap(trunc_i32((mx + 1) / sx), trunc_i32((my + 1) / sy));
    } else {
      c = snap(x, y);
    }
    int ch[3];
    for (int k = 0; k < 3; ++k) {
      // Adds noise from -8 to 8 to each channel; effect 13 then inverts it.
      ch[k] = std::clamp(color_channel(c, k) + trunc_i32(u() * 17) - 8, 0, 255);
      if (effect == 13) ch[k] = 255 - ch[k];
    }
    point_x = static_cast<float>(x) * 2 / static_cast<float>(b.w) - 1;
    point_y = static_cast<float>(y) * 2 / static_cast<float>(b.h) - 1;
    fill_region(a, frame.centre_x + frame.half_width * point_x, frame.centre_y + frame.half_height * point_y,
                paint::rgb(ch[0], ch[1], ch[2]), false);
    pace();
    --dots_left;
  }
}

void ScreenEffectSaver::tiles(const Box& b) {
  HDC h = dc->handle;
  Area& a = *b.area;
  if (clear_first && !cleared) clear_box(b, b.x0, b.y0, b.w - 1, b.h - 1);
  // Starts at y0, so a resumed pass repeats the interrupted row of tiles. Source rows are counted
  // from ytop, which does not move.
  for (int y = b.y0; y < b.ybot && !waits(); y += tile_h) {
    const float v = static_cast<float>(y - b.ytop) / (static_cast<float>(b.h) / 2) - 1;
    point_y = v;
    const int th = std::min(tile_h, b.h - (y - b.ytop));
    if (th <= 0) break;
    const int xa = trunc_i32((lower_edge(v, &a) + 1) * b.w / 2 + b.x0);
    const int xb = trunc_i32((upper_edge(v, &a) + 1) * b.w / 2 + b.x0);
    for (int x = xa; x < xb && !waits(); x += tile_w) {
      const int tw = std::min(tile_w, b.w - (x - b.x0));
      if (tw <= 0) continue;
      // Shrinks the tile with a random gap on every side: a width of 40 leaves 1 to 10 pixels left
      // and right, so 20 to 38 are drawn.
      const int dx = trunc_i32(u() * (tw / 4)) + 1, dy = trunc_i32(u() * (th / 4)) + 1;
      const int dw = tw - dx - 1 - trunc_i32(u() * (tw / 4)), dh = th - dy - 1 - trunc_i32(u() * (th / 4));
      if (dw > 1 && dh > 1) StretchBlt(h, x + dx, y + dy, dw, dh, mem_dc, x - b.x0, y - b.ytop, tw, th, SRCCOPY);
    }
  }
}
