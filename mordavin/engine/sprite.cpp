/*
 * Builds a matrix of random blend weights and mixes a colour into the screen through it, at one
 * point or repeatedly along a line. The constructor fixes size, pattern, number of copies and
 * ranges. draw_copies then picks fresh shifts and tints and has to run before press, which reads
 * them. press fetches the target area into a Buffer, blends the copies over one another there and
 * writes the area back. Along a line, the average colour found under one press can flow into the
 * next. Saver::sprite creates the stamp on first use and sets its owner.
 */
#include "engine/sprite.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>

#include "engine/arith.h"
#include "engine/saver.h"
#include "ftapp.h"
#include "ftdc.h"
#include "ftdisplay.h"

namespace {
double draw() { return app_draw(); }
}  // namespace

Sprite::Sprite(std::int32_t kind_, bool masked, float softness) {
  int r, c;
  // Step 1: size and copies.
  if (kind_ == 5) {
    r = static_cast<int>(12 * draw()) + 3;
    c = static_cast<int>(12 * draw()) + 3;
    // The integer quotient gives small stamps more copies: 8 by 8 cells give 512 / 64 = 8, so 2 to
    // 9 copies, while 14 by 14 give 512 / 196 = 2, so 2 or 3.
    copies = static_cast<int>(draw() * (512 / (r * c))) + 2;
  } else if (kind_ == 7) {
    r = c = copies = 1;
  } else {
    r = static_cast<int>(40 * draw()) + 3;
    c = draw() >= 0.5 ? static_cast<int>(40 * draw()) + 3 : r;
    // Above 128 cells the quotient is 0 and one copy remains; 5 by 5 cells give 128 / 25 = 5, so 1
    // to 5 copies.
    copies = static_cast<int>(draw() * (128 / (r * c))) + 1;
  }
  // Step 2.
  resize(static_cast<std::uint32_t>(r), static_cast<std::uint32_t>(c), false, true);
  // Kinds 3, 4, 6 and 7 write only some cells below, so the others must start at 0, the weight
  // that press skips.
  fill(0);
  half_rows = r / 2;
  half_cols = c / 2;
  for (auto* a : {&tint_r, &tint_g, &tint_b, &shift_x, &shift_y}) {
    a->resize(static_cast<std::uint32_t>(copies), false, true);
    a->fill(0);
  }
  // A single copy is never shifted: its shift and the extremes stay 0, and the given point is the
  // top left cell.
  shift_on = copies > 1;
  shift_range = static_cast<int>(8 * draw()) + 2;
  shift_half = shift_range / 2;
  // Step 3.
  kind = kind_;
  // The size was chosen from kind_ above, so a kind drawn here keeps the general size and number
  // of copies.
  if (kind > 8 || kind < 0) kind = static_cast<int>(9 * draw());
  tint_on = kind == 5 || static_cast<int>(draw() * 2) != 0;
  tint_red = app.rand.range(128, 2);
  tint_green = app.rand.range(128, 2);
  tint_blue = app.rand.range(128, 2);
  // Step 4.
  spacing = std::max(1, std::min(r, c) / (static_cast<int>(5 * draw()) + 1));
  // Step 5.
  blend_percent = kind == 7 ? 25 * (1 + host().pick_kind(4, 9601)) : 25 * host().pick_kind(5, 9601);
  avg_red = avg_green = avg_blue = 0;
  first_press = true;
  // Step 6: weights.
  const std::uint32_t v = static_cast<std::uint32_t>(255 * draw()) + 1;
  const float hr = r / 2.0f, hc = c / 2.0f;
  // Distance from the middle, measured in half sizes. With 10 rows, row 0 lies at -1, row 5 at 0
  // and row 9 at 0.8, so 1 marks the inscribed ellipse and cell (0, 0) gets about 1.41.
  auto rho = [&](int i, int j) {
    const float a = (i - hr) / hr, b = (j - hc) / hc;
    return std::sqrt(a * a + b * b);
  };
  bool soften = false, mask = false;
  switch (kind) {
    case 0:
      // The loop order decides which cell receives which draw, so swapping the loops changes the
      // pattern a seed produces.
      for (int j = 0; j < c; ++j)
        for (int i = 0; i < r; ++i) at(i, j) = static_cast<std::uint32_t>(draw() * v);
      mask = masked;
      soften = true;
      break;
    case 2:
      fill(v);
      mask = masked;
      break;
    case 3:
      for (int i = 0; i < r; ++i)
        for (int j = 0; j < c; ++j)
          if (i == 0 || i == r - 1 || j == 0 || j == c - 1) at(i, j) = v;
      break;
    case 4:
      // Keeps the cells with rho from 0.8 to 1.0, a ring just inside the edge.
      for (int i = 0; i < r; ++i)
        for (int j = 0; j < c; ++j)
          if (std::fabs(rho(i, j) - 0.9f) <= 0.1f) at(i, j) = v;
      break;
    case 6: {
      // The band is at least 2 wide and is clipped to the matrix. With r = c = 20 it is 5, and row
      // 10 fills columns 8 to 12.
      const int band = std::max(c / 4, 2);
      for (int i = 0; i < r; ++i) {
        const int l = trunc_i32(static_cast<double>(i) * r / c);
        for (int j = std::max(l - band / 2, 0); j <= std::min(l + band / 2, c - 1); ++j) at(i, j) = v;
      }
      break;
    }
    case 7: at(0, 0) = v; break;
    case 8:
      // Weights grow outward from 0 in the middle: with v = 200, rho 0.5 gives 100, and rho 1 or
      // more gives the full 200.
      for (int i = 0; i < r; ++i)
        for (int j = 0; j < c; ++j) at(i, j) = static_cast<std::uint32_t>(v * std::min(rho(i, j), 1.0f));
      mask = masked;
      break;
    default:
      fill(v);
      soften = true;
      break;
  }
  if (mask)
    for (int i = 0; i < r; ++i)
      for (int j = 0; j < c; ++j)
        if (rho(i, j) > 1) at(i, j) = 0;
  // Full weight holds up to softness, then falls linearly to 0 at rho 1: softness 0.5 and rho 0.75
  // halve the weight. The test on 1 - softness keeps the divisor above 0.
  if (soften && 1 - softness > 0)
    for (int i = 0; i < r; ++i)
      for (int j = 0; j < c; ++j) {
        const float p = rho(i, j);
        if (p > softness)
          at(i, j) = static_cast<std::uint32_t>(at(i, j) * std::max(1 - (p - softness) / (1 - softness), 0.0f));
      }
}

// Gives every copy a new tint and shift around 0. A tint_red of 40 yields -20 to 19, and a
// shift_range of 5 yields -2 to 2. Parts switched off keep their zeros.
void Sprite::draw_copies() {
  if (tint_on)
    for (int k = 0; k < copies; ++k) {
      tint_r[k] = static_cast<int>(draw() * tint_red) - tint_red / 2;
      tint_g[k] = static_cast<int>(draw() * tint_green) - tint_green / 2;
      tint_b[k] = static_cast<int>(draw() * tint_blue) - tint_blue / 2;
    }
  if (shift_on) {
    for (int k = 0; k < copies; ++k) {
      shift_x[k] = static_cast<int>(draw() * shift_range) - shift_half;
      shift_y[k] = static_cast<int>(draw() * shift_range) - shift_half;
    }
    // The extremes restart from copy 0 at each call; keeping the old ones would mix in shifts of
    // an earlier press.
    min_shift_x = max_shift_x = shift_x[0];
    min_shift_y = max_shift_y = shift_y[0];
    for (int k = 1; k < copies; ++k) {
      min_shift_x = std::min(min_shift_x, shift_x[k]);
      max_shift_x = std::max(max_shift_x, shift_x[k]);
      min_shift_y = std::min(min_shift_y, shift_y[k]);
      max_shift_y = std::max(max_shift_y, shift_y[k]);
    }
  }
}

// The memory bitmap of a press, made once for a stamp or for all presses of a line:
// compatible with the target, the display palette selected and realised, large enough
// for every shift of the copies. On a true-colour target (plain RGB colours) it is a 32-bit DIB section
// whose rows the press reads and writes directly; on a palette target the pixels go
// through GetPixel and SetPixel, which resolve palette-relative colours.
struct Sprite::Buffer {
  Buffer(HDC target_, int w, int h) : target(target_) {
    mem = CreateCompatibleDC(target);
    if (!mem) return;
    // Direct access needs plain colours and more than 8 bits a pixel. If the section cannot be
    // made, bmp stays null and the compatible bitmap below takes over.
    if (rgb_mode && GetDeviceCaps(target, BITSPIXEL) > 8) {
      BITMAPINFO bi{};
      bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
      bi.bmiHeader.biWidth = w;
      bi.bmiHeader.biHeight = -h;  // top-down rows
      bi.bmiHeader.biPlanes = 1;
      bi.bmiHeader.biBitCount = 32;
      bi.bmiHeader.biCompression = BI_RGB;
      void* p = nullptr;
      bmp = CreateDIBSection(target, &bi, DIB_RGB_COLORS, &p, nullptr, 0);
      bits = bmp ? static_cast<std::uint32_t*>(p) : nullptr;
      if (!bits && bmp) {
        DeleteObject(bmp);
        bmp = nullptr;
      }
    }
    if (!bmp) bmp = CreateCompatibleBitmap(target, w, h);
    if (!bmp) return;
    stride = w;
    old_bmp = SelectObject(mem, bmp);
    ft_Palette& pal = app.display.pal();
    if (pal.handle) {
      old_pal = SelectPalette(mem, pal.handle, FALSE);
      RealizePalette(mem);
      // A palette-relative colour is the palette's nearest entry: found once a colour.
      if (!bits && !rgb_mode) palette = pal.handle;
    }
  }
  ~Buffer() {
    // Palette and bitmap are put back first, because GDI cannot delete a bitmap that is still
    // selected into a device context.
    if (old_pal) SelectPalette(mem, old_pal, FALSE);
    if (old_bmp) SelectObject(mem, old_bmp);
    if (bmp) DeleteObject(bmp);
    if (mem) DeleteDC(mem);
  }
  Buffer(const Buffer&) = delete;
  Buffer& operator=(const Buffer&) = delete;
  bool ok() const { return mem && bmp; }
  COLORREF get(int col, int row) const {
    if (!bits) return GetPixel(mem, col, row);
    // The section stores red in bits 16 to 23, while a COLORREF has red lowest, so the channels
    // are repacked here and in set.
    const std::uint32_t v = bits[static_cast<std::ptrdiff_t>(row) * stride + col];
    return RGB((v >> 16) & 255, (v >> 8) & 255, v & 255);
  }
  void set(int col, int row, int r, int g, int b, std::uint32_t rel) {
    if (!bits) {
      if (!palette) {
        SetPixel(mem, col, row, RGB(r, g, b) | rel);
        return;
      }
      const COLORREF c = RGB(r, g, b);
      // Neighbouring pixels often share a colour, so each one asks GDI for its nearest index once
      // per Buffer.
      auto it = nearest.find(c);
      if (it == nearest.end()) it = nearest.emplace(c, GetNearestPaletteIndex(palette, c)).first;
      SetPixel(mem, col, row, PALETTEINDEX(it->second));
      return;
    }
    bits[static_cast<std::ptrdiff_t>(row) * stride + col] =
        static_cast<std::uint32_t>(r) << 16 | static_cast<std::uint32_t>(g) << 8 | static_cast<std::uint32_t>(b);
  }

  HDC target;
  HDC mem = nullptr;
  HBITMAP bmp = nullptr;
  HGDIOBJ old_bmp = nullptr;
  HPALETTE old_pal = nullptr;
  std::uint32_t* bits = nullptr;
  int stride = 0;
  HPALETTE palette = nullptr;
  std::unordered_map<COLORREF, UINT> nearest;
};

// Lays all copies at one place. Without an owner, or once its time is up, nothing changes, not
// even first_press.
void Sprite::press(const ft_Color& colour, Buffer& buf, int x, int y, int blend) {
  if (!owner || owner->time_up()) return;
  int base[3] = {colour.red(), colour.green(), colour.blue()};
  // The first press has no average yet. Later ones mix by percent: base 200, average 100 and blend
  // 25 give (200 * 75 + 25 * 100) / 100 = 175.
  if (blend != 0 && !first_press) {
    const int avg[3] = {avg_red, avg_green, avg_blue};
    for (int i = 0; i < 3; ++i) base[i] = (base[i] * (100 - blend) + blend * avg[i]) / 100;
  }
  first_press = false;
  const int W = screen_width(), H = screen_height();
  const int left = std::max(x + min_shift_x, 0);
  const int top = std::max(y + min_shift_y, 0);
  const int right = std::min(W, max_shift_x + left + cols());
  const int bottom = std::min(H, max_shift_y + top + rows());
  const int rw = right - left, rh = bottom - top;
  if (rw <= 0 || rh <= 0 || !buf.ok()) return;
  const std::uint32_t rel = rgb_mode ? 0u : 0x02000000u;
  // Blending reads the present picture from memory; if it cannot be fetched, the press ends before
  // anything is written to the target.
  if (!BitBlt(buf.mem, 0, 0, rw, rh, buf.target, left, top, SRCCOPY)) return;
  SaverHost& w = host();
  int ch[3] = {base[0], base[1], base[2]};
  bool stop = false;
  for (int k = 0; k < copies && !stop; ++k) {
    if (tint_on) {
      const int t[3] = {tint_r[k], tint_g[k], tint_b[k]};
      for (int i = 0; i < 3; ++i) {
        // Tints start from base each time, so they do not add up over the copies. A sum of 0 or
        // less leaves ch as the copy before set it.
        const int sum = std::min(base[i] + t[i], 255);
        if (sum > 0) ch[i] = sum;
      }
    }
    // Subtracting the smallest shift turns shifts into offsets from 0 inside the buffer: -2 to 1
    // become 0 to 3.
    const int c0 = shift_on ? shift_x[k] - min_shift_x : 0;
    const int r0 = shift_on ? shift_y[k] - min_shift_y : 0;
    // The ends are cut to the fetched area, so no access falls outside the bitmap rows.
    const int c1 = std::min(c0 + cols(), rw), r1 = std::min(r0 + rows(), rh);
    std::int64_t sums[3] = {0, 0, 0};
    std::int64_t counted = 0;
    for (int col = c0; col < c1; ++col) {
      if (!w.no_msg()) {
        stop = true;
        break;
      }
      for (int row = r0; row < r1; ++row) {
        const std::uint32_t wt = at(row - r0, col - c0);
        if (wt == 0) continue;
        const COLORREF old = buf.get(col, row);
        const int o[3] = {color_channel(old | rel, 0), color_channel(old | rel, 1), color_channel(old | rel, 2)};
        int nv[3];
        // Weights reach at most 255, so 256 - wt stays positive. Old 100, new 200 and weight 128
        // give 150; weight 255 gives 199.
        for (int i = 0; i < 3; ++i)
          nv[i] = static_cast<int>((static_cast<std::int64_t>(o[i]) * (256 - wt) + static_cast<std::int64_t>(wt) * ch[i]) / 256);
        buf.set(col, row, nv[0] & 255, nv[1] & 255, nv[2] & 255, rel);
        if (blend != 0) {
          for (int i = 0; i < 3; ++i) sums[i] += o[i];
          ++counted;
        }
      }
      // The averages hold the colours found before this copy was laid, and are refreshed after
      // each column so that an interrupted press leaves usable values.
      if (blend != 0 && counted > 0) {
        avg_red = static_cast<int>(sums[0] / counted);
        avg_green = static_cast<int>(sums[1] / counted);
        avg_blue = static_cast<int>(sums[2] / counted);
      }
    }
  }
  // Runs after an interruption too, so the columns blended so far become visible.
  BitBlt(buf.target, left, top, rw, rh, buf.mem, 0, 0, SRCCOPY);
}

// A single stamp passes blend 0, so it neither uses nor updates the averages.
void Sprite::stamp(const ft_Color& colour, ft_Dc& dc, int x, int y) {
  draw_copies();
  if (!owner || !dc.handle) return;
  Buffer buf(dc.handle, cols() + shift_range, rows() + shift_range);
  press(colour, buf, x, y, 0);
}

void Sprite::stamp_line(const ft_Color& colour, ft_Dc& dc, int x0, int y0, int x1, int y1) {
  if (x0 == x1 && y0 == y1) return;
  if (!owner || !dc.handle) return;
  SaverHost& w = host();
  // One memory bitmap serves every press of the line.
  std::unique_ptr<Buffer> buf;
  auto press_at = [&](double px, double py) {
    draw_copies();
    if (!buf) buf = std::make_unique<Buffer>(dc.handle, cols() + shift_range, rows() + shift_range);
    press(colour, *buf, trunc_i32(px + 0.5), trunc_i32(py + 0.5), blend_percent);
  };
  const int dx = x1 - x0, dy = y1 - y0;
  if (std::abs(dy) < std::abs(dx)) {
    const double slope = static_cast<double>(dy) / dx;
    // Steps along the longer axis. From (0, 0) to (10, 5) with spacing 4 the presses fall at x 0,
    // 4 and 8 with y 0, 2 and 4; the end point is pressed only when the steps meet it.
    const int sx = dx > 0 ? spacing : -spacing;
    double y = y0;
    for (int x = x0; dx > 0 ? x <= x1 : x >= x1; x += sx, y += sx * slope) {
      if (!w.no_msg()) break;
      press_at(x, y);
    }
  } else if (y0 != y1) {
    const double inv = static_cast<double>(dx) / dy;
    const int sy = dy > 0 ? spacing : -spacing;
    double x = x0;
    for (int y = y0; dy > 0 ? y <= y1 : y >= y1; y += sy, x += sy * inv) {
      if (!w.no_msg()) break;
      press_at(x, y);
    }
  }
}

Sprite& Saver::sprite() {
  if (!sprite_ptr) {
    // The clamp keeps prdt - 28 within kinds 0 to 8, so the constructor never has to draw a kind
    // for this stamp.
    prdt = std::clamp(prdt, 28, 36);
    const int m = host().mirror_mode;
    const auto softness = static_cast<float>(u());
    sprite_ptr = new Sprite(prdt - 28, m == 0 || m == 1, softness);
    sprite_ptr->owner = this;
    if (sprite_ptr->blend_percent == 0) flag_h = false;
  }
  return *sprite_ptr;
}
