// The per-pixel effects of design 9: the remaps (1, 3, 4, 5, 9, 10, 12), the shade (11)
// and the channel resynthesis (2, 6).
#include <algorithm>
#include <cmath>
#include <memory>

#include "designs/design_util.h"
#include "designs/screen_effect.h"
#include "engine/layout.h"
#include "engine/paint_util.h"
#include "ftdc.h"
#include "ftinterp.h"

namespace {

bool waits() { return paint::msg_waits(); }

ft_Color rebuilt(std::uint32_t c) { return paint::rgb(color_channel(c, 0), color_channel(c, 1), color_channel(c, 2)); }

// Scales the step with p by 0.75 up to 2 for factors from 0 to 1: p = 8 steps by 6 to 16 pixels. A
// p of 1 keeps every pixel.
int block_step(int p, float a, float b) {
  return p == 1 ? 1 : std::max(1, trunc_i32((a * b * 1.25 + 0.75) * p));
}

}  // namespace

// Works backwards: for each target pixel it computes the source point in -1..1 coordinates and
// copies that snapshot colour. No target is visited twice for one source, and a source may serve
// many targets.
void ScreenEffectSaver::remap(const Box& b) {
  Area& a = *b.area;
  HDC h = dc->handle;
  clear_once(b);
  const float hx = b.w * 0.5f, hy = b.h * 0.5f;
  // One less than the half size used for targets, so a source coordinate of 1 stays inside the
  // snapshot: a width of 100 gives 2 * 49 = 98.
  const float sx = b.w * 0.5f - 1, sy = b.h * 0.5f - 1;
  int step_x = 1, step_y = 1;
  if (effect == 10) {
    step_x = trunc_i32(u() * 3) + 1;
    step_y = trunc_i32(u() * 3) + 1;
  } else if (effect == 3 || effect == 4 || effect == 12) {
    step_x = block_step(pw, random_values[13], random_values[14]);
    step_y = block_step(ph, random_values[15], random_values[16]);
  }
  SaverHost& w = host();
  const bool mirror = w.pick_kind(2, 9011) == 1;
  const bool fold = w.pick_kind(2, 9010) == 1;
  const float pixel_w = a.scale_x, pixel_h = a.scale_y;
  const bool per_pixel = effect == 1 || effect == 5 || effect == 9;
  // y0 follows point_y, which each row stores, so a resumed pass starts again near the interrupted
  // row. Repainting it reads the same snapshot.
  for (int y = b.y0; y < b.ybot && !waits(); y += step_y) {
    const float v = static_cast<float>(y - b.ytop) / hy - 1;
    point_y = v;
    const float vy = v * frame.half_height + frame.centre_y;
    float dxs = 0;
    // The sideways shift depends on the row alone, so it is worked out once here and not for each
    // pixel.
    if (effect == 9) {
      float mx = 0, my = effect::tri(std::fabs(v) * freq_b);
      map_point(mx, my);
      dxs = my * amp_a * pixel_w;
    } else if (effect == 5 && wave_a_on) {
      float g = series_a ? wave1.eval(v) : std::sin(v * freq_a);
      if (fold_a) g = std::fabs(g);
      dxs = g * amp_a * pixel_w;
    }
    const int xa = trunc_i32((lower_edge(v, &a) + 1) * hx + b.x0);
    const int xb = trunc_i32((upper_edge(v, &a) + 1) * hx + b.x0);
    for (int x = xa; x <= xb && !waits(); x += step_x) {
      const float u0 = static_cast<float>(x - b.x0) / hx - 1;
      float su = u0, sv = v;
      switch (effect) {
        case 1:
        case 10: {
          float amount = jitter;
          if (dark_jitter) {
            const COLORREF here = GetPixel(h, x, y);
            const int grey = (GetRValue(here) + GetGValue(here) + GetBValue(here)) / 3;
            // Dark pixels move furthest: grey 0 gives the full jitter, grey 255 only 1/256 of it.
            // The grey is read from the screen, not from the snapshot.
            amount = static_cast<float>(256 - grey) * jitter / 256;
          }
          su += pixel_w * amount * static_cast<float>(2 * this->u() - 1);
          sv += pixel_h * amount * static_cast<float>(2 * this->u() - 1);
          break;
        }
        case 3: map_point(su, sv); break;
        case 4: effect::polar_source(su, sv, mirror, fold); break;
        case 5:
          if (wave_a_on) su = clamp_unit(su - dxs);
          if (wave_b_on) {
            float g = series_b ? wave2.eval(u0) : std::sin(u0 * freq_b);
            if (fold_b) g = std::fabs(g);
            sv = clamp_unit(sv - g * amp_b * pixel_h);
          }
          break;
        case 9: {
          // Uses su before the row shift below changes it, so the column wave depends on the
          // target column only.
          float mx = effect::tri(std::fabs(su) * freq_a), my = 0;
          map_point(mx, my);
          su = clamp_unit(su + dxs);
          sv = clamp_unit(sv + mx * amp_b * pixel_h);
          break;
        }
        case 12: effect::swirl_source(su, sv, x_adj); break;
        default: break;
      }
      const int spx = trunc_i32((su + 1) * sx), spy = trunc_i32((sv + 1) * sy);
      // A source outside the snapshot leaves the target pixel as it is on the screen; jitter near
      // an edge can cause this.
      if (spx < 0 || spy < 0 || spx > b.w - 1 || spy > b.h - 1) continue;
      const ft_Color c = rebuilt(snap(spx, spy));
      // Effects 1, 5 and 9 move by pixels and write single ones; the others fill a region per
      // step.
      if (per_pixel)
        SetPixel(h, x, y, c.value);
      else
        fill_region(a, u0 * frame.half_width + frame.centre_x, vy, c, false);
    }
  }
}

// Darkens or lightens each pixel by a pattern of two triangle waves, one across and one down. It
// runs column by column, because its progress is kept in col and not in point_y.
void ScreenEffectSaver::shade(const Box& b) {
  Area& a = *b.area;
  HDC h = dc->handle;
  int x = col;
  for (; x < b.w && !waits(); ++x) {
    const float u0 = static_cast<float>(x) * (2.0f / static_cast<float>(b.w)) - 1;
    point_x = u0;
    const int ya = trunc_i32((left_edge(u0, &a) + 1) * 0.5f * b.h);
    const int yb = trunc_i32((right_edge(u0, &a) + 1) * 0.5f * b.h);
    float wa = effect::tri(std::fabs(u0) * freq_a);
    if (flag_f) wa = std::fabs(wa);
    for (int y = ya; y < yb && !waits(); ++y) {
      const float v = static_cast<float>(y) * (2.0f / static_cast<float>(b.h)) - 1;
      point_y = v;
      // The second wave's argument is never negative, so folding it would change nothing.
      const float c = effect::tri(std::fabs(v) * freq_b);
      // The series takes the root mean square of both waves, which stays within 0..1: waves of 1
      // and 1 give 1.
      const float s = shade_series ? wave1.eval(std::sqrt((wa * wa + c * c) * 0.5f)) : colour_at(0, wa, c);
      const std::uint32_t p = snap(x, y);
      int ch[3];
      for (int k = 0; k < 3; ++k) ch[k] = effect::shade_channel(color_channel(p, k), s, shade_split, shade_rest);
      // Rows count from ytop, since y0 moves with the point_y set in this loop.
      SetPixel(h, b.x0 + x, b.ytop + y, paint::rgb(ch[0], ch[1], ch[2]).value);
    }
    if (waits()) break;
  }
  // The loop may stop inside column x or just after finishing the one before, so the next call
  // goes back one column. Repeating a column is harmless to the picture, as its colours come from
  // the snapshot. A finished area resets col to 0.
  col = waits() ? std::max(0, x - 1) : 0;
}

// Rebuilds the picture from a coarse grid of samples, separately for each colour channel. The
// snapshot is read where column and row positions cross. One interpolator per row position then
// runs across, and for every painted column their values feed a second one that runs down. Random
// stops and differing channel grids shift the colours against each other.
void ScreenEffectSaver::resynthesise(const Box& b) {
  Area& a = *b.area;
  HDC h = dc->handle;
  clear_once(b);
  if ((b.w <= 3 && b.h <= 3) || waits()) return;
  const bool direct = pw * ph == 1 && dt != 9;
  ft_Palette& pal = paint::pal();
  // The mask drops the top byte, leaving the 24 colour bits for the palette search.
  auto snapped = [&](std::uint32_t c) { return palette_snap ? pal.color(pal.nearest(c & 0xFFFFFFu)) : c; };
  using Interp = std::unique_ptr<LinearInterp>;
  auto make = [](int kind, const Array<float>& xs, const Array<float>& ys) -> Interp {
    if (kind == 2) return std::make_unique<LinearInterp>(xs, ys);
    return std::make_unique<CubicSpline>(xs, ys);
  };
  auto to_array = [](const std::vector<float>& v) {
    Array<float> out(static_cast<std::uint32_t>(v.size()), 0);
    for (std::size_t i = 0; i < v.size(); ++i) out[static_cast<int>(i)] = v[i];
    return out;
  };
  std::array<Array<float>, 3> xs_a, ys_a;
  std::array<std::vector<Interp>, 3> across;
  for (int i = 0; i < 3; ++i) {
    const auto si = static_cast<std::size_t>(i);
    const std::vector<float> xs = effect::positions(stops_x[si], b.w), ys = effect::positions(stops_y[si], b.h);
    xs_a[si] = to_array(xs);
    ys_a[si] = to_array(ys);
    // Samples: one row per column position, one column per row position.
    std::vector<std::vector<float>> sample(xs.size(), std::vector<float>(ys.size(), 0));
    for (std::size_t j = 0; j < xs.size(); ++j)
      for (std::size_t k = 0; k < ys.size(); ++k) {
        // Leaving here keeps col unchanged; the next call samples the held snapshot again from the
        // start.
        if (waits()) return;
        const std::uint32_t c = snapped(snap(trunc_i32(xs[j]), trunc_i32(ys[k])));
        sample[j][k] = static_cast<float>(color_channel(c, i));
      }
    for (std::size_t k = 0; k < ys.size(); ++k) {
      std::vector<float> column(xs.size());
      for (std::size_t j = 0; j < xs.size(); ++j) column[j] = sample[j][k];
      // Entry k belongs to row position k; the loop below depends on this order when it pairs the
      // values with ys_a.
      across[si].push_back(make(channel_interp[si], xs_a[si], to_array(column)));
    }
  }
  if (waits()) return;
  // With pw = 10 and a random value of 0.5 the step is 1.3 * 10 = 13 pixels.
  const int step_x = pw == 1 ? 1 : std::max(1, trunc_i32((0.8 + random_values[13]) * pw));
  const int step_y = ph == 1 ? 1 : std::max(1, trunc_i32((0.8 + random_values[14]) * ph));
  const int shifts[3] = {random_red, random_green, random_blue};
  int x = col;
  for (; x <= b.w && !waits(); x += step_x) {
    std::array<Interp, 3> down;
    for (int i = 0; i < 3; ++i) {
      const auto si = static_cast<std::size_t>(i);
      Array<float> values(static_cast<std::uint32_t>(across[si].size()), 0);
      // Evaluates every row interpolator at this x. With 4 column and 3 row positions, values gets
      // 3 entries, one for each row position.
      for (std::size_t k = 0; k < across[si].size(); ++k)
        values[static_cast<int>(k)] = static_cast<float>(across[si][k]->eval(static_cast<float>(x)));
      down[si] = make(channel_interp[si], ys_a[si], values);
    }
    const float u0 = static_cast<float>(x) / static_cast<float>(b.w) * 2 - 1;
    const int ya = trunc_i32((left_edge(u0, &a) + 1) * 0.5f * b.h);
    const int yb = trunc_i32((right_edge(u0, &a) + 1) * 0.5f * b.h);
    for (int y = ya; y <= yb && !waits(); y += step_y) {
      int c[3];
      for (int i = 0; i < 3; ++i)
        c[i] = effect::settle_channel(trunc_i32(down[static_cast<std::size_t>(i)]->eval(static_cast<float>(y))),
                                      clamp_channels, shifts[i], quanta[static_cast<std::size_t>(i)]);
      // The mask wraps what a single shift left out of range: -10 becomes 246.
      const ft_Color colour(snapped(paint::rgb(c[0] & 255, c[1] & 255, c[2] & 255).value));
      if (direct) {
        SetPixel(h, b.x0 + x, b.y0 + y, colour.value);
      } else {
        point_x = static_cast<float>(x) * 2 / static_cast<float>(b.w) - 1;
        point_y = static_cast<float>(y) * 2 / static_cast<float>(b.h) - 1;
        fill_region(a, frame.centre_x + frame.half_width * point_x, frame.centre_y + frame.half_height * point_y,
                    colour, false);
      }
      if (anim_mode != 0) pace();
    }
  }
  // Goes back one pixel, not one step, so a resumed pass with wide steps continues on slightly
  // different columns.
  col = waits() ? std::max(0, x - 1) : 0;
}
