/*
 * Turns bitmaps of changed tiles into pixel rectangles and maps positions between the screen and a
 * window that shows it. The damage half works on the tile grid and clips to the screen's pixel
 * size only when a rectangle is finished. The view half starts with fit_view(), which picks the
 * window area; the View methods then scale by pixel centres, so to_window() and
 * screen_x()/screen_y() agree pixel for pixel. Nothing is kept between calls.
 */
#include "backend/damage.h"

#include <algorithm>
#include <bit>

#include "gdi/gdi_internal.h"

namespace plat::backend {

bool settle_after(const gdi::ScreenDamage& taken, gdi::ScreenDamage& settle) {
  // Copying the whole struct carries over the tile size and grid, which damage_boxes() needs
  // later; the bits and the palette flag are then replaced.
  settle = taken;
  bool any = false;
  for (int r = 0; r < 64; ++r) {
    settle.bits[r] = taken.drawn[r];
    any = any || taken.drawn[r] != 0;
  }
  settle.palette = false;
  return any;
}

void damage_boxes(const gdi::ScreenDamage& d, int width, int height, std::vector<Box>& out, int gap) {
  out.clear();
  struct Run {
    int c0, c1, r0, r1;  // tile columns [c0, c1), tile rows [r0, r1)
  };
  // `open` holds the rectangles that reach down to the previous row, `still` those that reach the
  // current one.
  std::vector<Run> open, still;
  auto emit = [&](const Run& u) {
    const int x0 = u.c0 * d.tile_w, y0 = u.r0 * d.tile_h;
    const int x1 = std::min(width, u.c1 * d.tile_w), y1 = std::min(height, u.r1 * d.tile_h);
    if (x0 < x1 && y0 < y1) out.push_back(Box{x0, y0, x1 - x0, y1 - y0});
  };
  const int cols = std::min(d.cols, 64), rows = std::min(d.rows, 64);
  // Shifting a 64-bit value by 64 is undefined, so a full-width grid gets its mask without a
  // shift.
  const std::uint64_t in_screen = cols >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << cols) - 1;
  // The extra pass at r == rows sees no bits, so it emits the rectangles still open at the bottom.
  for (int r = 0; r <= rows; ++r) {
    still.clear();
    std::uint64_t bits = r < rows ? d.bits[r] & in_screen : 0;
    int c = 0;
    while (c < 64 && (bits >> c) != 0) {
      // The next run of set bits, joined with the following ones across short gaps.
      c += std::countr_zero(bits >> c);
      const int c0 = c;
      for (;;) {
        c += std::countr_one(bits >> c);
        const std::uint64_t rest = c >= 64 ? 0 : bits >> c;
        // With gap 2, 0b10011 stops at column 2 with two clear tiles ahead, so the run goes on and
        // ends as columns [0, 5).
        if (!rest || std::countr_zero(rest) > gap) break;
        c += std::countr_zero(rest);
      }
      auto same = std::find_if(open.begin(), open.end(), [&](const Run& u) { return u.c0 == c0 && u.c1 == c; });
      if (same != open.end()) {
        same->r1 = r + 1;
        still.push_back(*same);
        open.erase(same);
      } else {
        still.push_back(Run{c0, c, r, r + 1});
      }
    }
    for (const Run& u : open) emit(u);
    open.swap(still);
  }
}

namespace {
using LL = long long;
// The first of `n` window pixels (of `m` screen pixels) that shows screen pixel `a` or a
// later one: the smallest d with floor((2d + 1) m / 2n) >= a.
int first_showing(LL a, LL m, LL n) {
  // Solving (2d + 1)m >= 2an for d gives num / 2m, rounded up below. For a = 1, m = 20, n = 40:
  // num = 60 and the result is 2, as window pixels 0 and 1 show screen pixel 0.
  const LL num = 2 * a * n - m;
  if (num <= 0) return 0;
  return static_cast<int>(std::min(n, (num + 2 * m - 1) / (2 * m)));
}
}  // namespace

Box View::to_window(const Box& s) const {
  const int a = std::max(s.x, src.x) - src.x, b = std::min(s.x + s.w, src.x + src.w) - src.x;
  const int c = std::max(s.y, src.y) - src.y, e = std::min(s.y + s.h, src.y + src.h) - src.y;
  if (a >= b || c >= e || dst.w <= 0 || dst.h <= 0) return Box{};
  if (one_to_one()) return Box{dst.x + a, dst.y + c, b - a, e - c};
  // Both ends are mapped as starts, b being exclusive, so neighbouring boxes meet without gap or
  // overlap. In a reduced view a thin box may come out with no width.
  const int x0 = first_showing(a, src.w, dst.w), x1 = first_showing(b, src.w, dst.w);
  const int y0 = first_showing(c, src.h, dst.h), y1 = first_showing(e, src.h, dst.h);
  return Box{dst.x + x0, dst.y + y0, x1 - x0, y1 - y0};
}

int View::screen_x(int wx) const {
  if (src.w <= 0 || dst.w <= 0) return src.x;
  // The clamp keeps d at or below dst.w - 1, so the scaled result stays below src.w.
  const LL d = std::clamp<LL>(LL{wx} - dst.x, 0, dst.w - 1);
  return src.x + static_cast<int>((2 * d + 1) * src.w / (2 * LL{dst.w}));
}
int View::screen_y(int wy) const {
  if (src.h <= 0 || dst.h <= 0) return src.y;
  const LL d = std::clamp<LL>(LL{wy} - dst.y, 0, dst.h - 1);
  return src.y + static_cast<int>((2 * d + 1) * src.h / (2 * LL{dst.h}));
}
int View::window_x(int sx) const {
  if (src.w <= 0) return dst.x;
  const LL a = std::clamp<LL>(LL{sx} - src.x, 0, src.w - 1);
  return dst.x + static_cast<int>((2 * a + 1) * dst.w / (2 * LL{src.w}));
}
int View::window_y(int sy) const {
  if (src.h <= 0) return dst.y;
  const LL a = std::clamp<LL>(LL{sy} - src.y, 0, src.h - 1);
  return dst.y + static_cast<int>((2 * a + 1) * dst.h / (2 * LL{src.h}));
}

View fit_view(int sw, int sh, int ww, int wh) {
  View v;
  v.src = Box{0, 0, sw, sh};
  if (sw <= 0 || sh <= 0 || ww <= 0 || wh <= 0) return v;
  if (sw == ww && sh == wh) {
    v.dst = Box{0, 0, ww, wh};
    return v;
  }
  int dw, dh;
  // Compares the two shapes by cross-multiplying, in 64 bits. 640x480 in 1920x1080: 921600 >
  // 691200, so the height decides, dw = 1440 and each side bar is 240.
  if (LL{ww} * sh <= LL{wh} * sw) {  // the width decides
    dw = ww;
    dh = static_cast<int>(std::max<LL>(1, (LL{sh} * ww + sw / 2) / sw));
  } else {
    dh = wh;
    dw = static_cast<int>(std::max<LL>(1, (LL{sw} * wh + sh / 2) / sh));
  }
  v.dst = Box{(ww - dw) / 2, (wh - dh) / 2, dw, dh};
  return v;
}

}  // namespace plat::backend
