// Span painting: raster operations, brush patterns, pixels, rectangle fills and the
// fill helpers the text side uses.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <mutex>

#include "gdi/gdi_core.h"
#include "gdi/raster.h"
#include "gdi/syscolors.h"

namespace plat::gdi {

std::uint32_t apply_rop3(std::uint8_t code, std::uint32_t p, std::uint32_t s, std::uint32_t d) {
  switch (code) {
    case 0x00: return 0;
    case 0xFF: return 0xFFFFFFFFu;
    case 0xF0: return p;
    case 0xCC: return s;
    case 0xAA: return d;
    case 0x55: return ~d;
    case 0x0F: return ~p;
    case 0x33: return ~s;
    case 0x5A: return p ^ d;
    case 0x66: return s ^ d;
    case 0x3C: return p ^ s;
    case 0x88: return s & d;
    case 0xEE: return s | d;
    case 0xA0: return p & d;
    case 0xFA: return p | d;
    case 0xC0: return p & s;
    case 0xBB: return ~s | d;
    case 0x44: return s & ~d;
    case 0x11: return ~(s | d);
    case 0xFB: return p | ~s | d;
    case 0x0A: return ~p & d;
    case 0x50: return p & ~d;
    case 0x05: return ~(p | d);
    case 0xAF: return ~p | d;
    case 0xF5: return p | ~d;
    case 0x5F: return ~(p & d);
    case 0xA5: return ~(p ^ d);
    case 0x99: return ~(s ^ d);
    case 0x22: return ~s & d;
    default: break;
  }
  return Rop3(code)(p, s, d);
}

std::uint8_t rop2_to_rop3(int rop2) {
  if (rop2 < R2_BLACK || rop2 > R2_WHITE) rop2 = R2_COPYPEN;
  unsigned t = static_cast<unsigned>(rop2 - 1);
  std::uint8_t out = 0;
  for (int i = 0; i < 8; ++i) {
    int p = (i >> 2) & 1, d = i & 1;
    if ((t >> (p * 2 + d)) & 1) out |= static_cast<std::uint8_t>(1u << i);
  }
  return out;
}

Pattern solid_pattern(std::uint32_t raw) {
  Pattern p;
  p.solid = raw;
  return p;
}

namespace {

bool hatch_bit(int style, int x, int y) {
  switch (style) {
    case HS_HORIZONTAL: return y == 0;
    case HS_VERTICAL: return x == 0;
    case HS_FDIAGONAL: return x == y;
    case HS_BDIAGONAL: return x + y == 7;
    case HS_CROSS: return x == 0 || y == 0;
    case HS_DIAGCROSS: return x == y || x + y == 7;
  }
  return false;
}

}  // namespace

Pattern brush_pattern(Dc& dc, HBRUSH h) {
  Pattern pat;
  pat.ox = dc.origin.x + dc.st.brush_org.x;
  pat.oy = dc.origin.y + dc.st.brush_org.y;
  auto v = reinterpret_cast<std::uintptr_t>(h);
  if (v >= 1 && v <= static_cast<std::uintptr_t>(kSysColorCount)) {  // (HBRUSH)(COLOR_x + 1)
    pat.solid = dc.surf->from_rgb(sys_color(static_cast<int>(v) - 1));
    return pat;
  }
  auto* b = find<BrushObj>(h, OBJ_BRUSH);
  if (!b || b->style == BS_NULL) {
    pat.none = true;
    return pat;
  }
  switch (b->style) {
    case BS_SOLID:
      pat.solid = dc.device_color(b->color);
      break;
    case BS_HATCHED: {
      std::uint32_t fg = dc.device_color(b->color), bg = dc.device_color(dc.st.bk_color);
      bool transparent = dc.st.bk_mode == TRANSPARENT;
      pat.w = pat.h = 8;
      pat.px.resize(64);
      if (transparent) pat.skip.assign(64, 0);
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
          bool on = hatch_bit(b->hatch, x, y);
          pat.px[static_cast<std::size_t>(y * 8 + x)] = on ? fg : bg;
          if (transparent && !on) pat.skip[static_cast<std::size_t>(y * 8 + x)] = 1;
        }
      break;
    }
    default: {
      if (b->pw <= 0 || b->ph <= 0) {
        pat.none = true;
        break;
      }
      pat.w = b->pw;
      pat.h = b->ph;
      std::size_t n = static_cast<std::size_t>(pat.w) * static_cast<std::size_t>(pat.h);
      pat.px.resize(n);
      if (b->mono_pattern) {
        std::uint32_t fg = dc.device_color(dc.st.text_color), bg = dc.device_color(dc.st.bk_color);
        for (std::size_t i = 0; i < n; ++i) pat.px[i] = b->mono_bits[i] ? bg : fg;
      } else {
        for (std::size_t i = 0; i < n; ++i) pat.px[i] = dc.device_color(b->rgb[i]);
      }
      break;
    }
  }
  return pat;
}


void write_span(Surface& s, int y, int x0, int x1, const Pattern& pat, std::uint8_t rop) {
  if (x0 >= x1 || rop == 0xAA || pat.none) return;
  const bool solid = pat.w == 1 && pat.h == 1 && pat.skip.empty();
  const std::uint32_t mask = s.all_bits();
  std::uint8_t* row = s.row(y);
  const Rop3 code(rop);
  if (solid || !rop_uses_pattern(rop)) {
    const RopTerms t(code, pat.px.empty() ? pat.solid : pat.px[0]);
    if ((t.kd & mask) == 0) {
      const std::uint32_t value = t.k0 & mask;
      if (s.bpp == 8) {
        std::memset(row + x0, static_cast<int>(value), static_cast<std::size_t>(x1 - x0));
      } else if (s.bpp == 32) {
        fill32(reinterpret_cast<std::uint32_t*>(row) + x0, static_cast<std::size_t>(x1 - x0), value);
      } else {
        for (int x = x0; x < x1; ++x) s.put(x, y, value);
      }
      return;
    }
    if (s.bpp == 8) {
      for (int x = x0; x < x1; ++x) row[x] = static_cast<std::uint8_t>(t.dst(row[x]));
    } else if (s.bpp == 32) {
      std::uint32_t* q = reinterpret_cast<std::uint32_t*>(row);
      for (int x = x0; x < x1; ++x) q[x] = t.dst(q[x]) & mask;
    } else {
      for (int x = x0; x < x1; ++x) s.put(x, y, t.dst(s.get(x, y)) & mask);
    }
    return;
  }
  const int py = wrap(static_cast<long long>(y) - pat.oy, pat.h);
  const std::uint32_t* prow = pat.px.data() + static_cast<std::size_t>(py) * pat.w;
  const std::uint8_t* srow = pat.skip.empty() ? nullptr : pat.skip.data() + static_cast<std::size_t>(py) * pat.w;
  int px = wrap(static_cast<long long>(x0) - pat.ox, pat.w);
  for (int x = x0; x < x1; ++x) {
    if (!srow || !srow[px]) {
      std::uint32_t p = prow[px];
      std::uint32_t v = rop == 0xF0 ? p : code(p, 0, s.get(x, y));
      s.put(x, y, v & mask);
    }
    if (++px == pat.w) px = 0;
  }
}

void fill_rect_dev(Dc& dc, RECT r, const Pattern& pat, std::uint8_t rop) {
  if (pat.none || rop == 0xAA) return;
  Surface& s = *dc.surf;
  std::lock_guard g(s.lock);
  dc.update_clip();
  const SpanPainter paint(s, dc.eff, pat, rop);
  dc.eff.clip_rect(r, [&](const RECT& c) {
    for (LONG y = c.top; y < c.bottom; ++y) paint.row(y, c.left, c.right);
  });
  if (s.is_screen) screen_touched(r, dc.eff.bounds());
}

namespace {
// A logical rectangle in surface coordinates, normalised, without overflow.
RECT dev_rect(const Dc& dc, long long l, long long t, long long r, long long b) {
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  auto clamp = [](long long v) {
    // Inside the rasterizer's limit, so right - left never overflows.
    return static_cast<LONG>(std::clamp<long long>(v, -raster::kCoordLimit + 1, raster::kCoordLimit - 1));
  };
  return RECT{clamp(dc.dxl(l)), clamp(dc.dyl(t)), clamp(dc.dxl(r)), clamp(dc.dyl(b))};
}
}  // namespace

}  // namespace plat::gdi

using namespace plat::gdi;

namespace plat::gdi {

bool draw_mask(HDC h, int x, int y, const std::uint8_t* mask, int w, int hgt, int stride, COLORREF color) {
  Dc* dc = drawable_dc(h);
  if (!dc || !mask || w <= 0 || hgt <= 0) return false;
  Surface& s = *dc->surf;
  std::uint32_t v = dc->device_color(color);
  Pattern pat = solid_pattern(v);
  std::lock_guard g(s.lock);
  dc->update_clip();
  const SpanPainter paint(s, dc->eff, pat, 0xF0);
  const long long ox = dc->dxl(x), oy = dc->dyl(y);
  if (paint.single()) {
    // One clip rectangle: crop the mask to it once, then set pixel by pixel.
    const RECT& b = paint.box();
    const long long r0 = std::max<long long>(0, b.top - oy), r1 = std::min<long long>(hgt, b.bottom - oy);
    const long long c0 = std::max<long long>(0, b.left - ox), c1 = std::min<long long>(w, b.right - ox);
    if (r0 < r1 && c0 < c1) {
      paint.with_mask_row([&](auto row) {
        for (long long r = r0; r < r1; ++r)
          row(static_cast<int>(oy + r), static_cast<int>(ox + c0),
              mask + static_cast<std::ptrdiff_t>(r) * stride + c0, static_cast<int>(c1 - c0));
      });
    }
  } else {
    for (int r = 0; r < hgt; ++r) {
      long long yy = oy + r;
      if (yy < 0 || yy >= s.h) continue;
      const std::uint8_t* m = mask + static_cast<std::ptrdiff_t>(r) * stride;
      int c = 0;
      while (c < w) {
        while (c < w && !m[c]) ++c;
        int start = c;
        while (c < w && m[c]) ++c;
        if (c > start) {
          long long a = std::max<long long>(ox + start, 0), b = std::min<long long>(ox + c, s.w);
          if (a < b) paint(static_cast<int>(yy), static_cast<int>(a), static_cast<int>(b));
        }
      }
    }
  }
  if (s.is_screen) screen_touched(ox, oy, ox + w, oy + hgt);
  return true;
}

bool fill_solid(HDC h, const RECT& r, COLORREF color) {
  Dc* dc = drawable_dc(h);
  if (!dc) return false;
  fill_rect_dev(*dc, dev_rect(*dc, r.left, r.top, r.right, r.bottom), solid_pattern(dc->device_color(color)), 0xF0);
  return true;
}

}  // namespace plat::gdi

namespace {
// Single pixels go through the DC's pixel view without the surface lock; other pixel
// formats take the general path under the lock.

#define PIXEL_INLINE [[gnu::always_inline]] inline

// The pixel view of a DC among the first objects of the table (nearly always), from
// the handle alone: the view at its slot answers to it. Only a quick, current view
// holds points (quick_holds: a stale or unused view's box is empty), so the caller's
// test of the point also tests that. Any other DC takes the general path.
PIXEL_INLINE Dc::PixelView* quick_view(HDC h) {
  const auto v = reinterpret_cast<std::uintptr_t>(h);
  // A handle of a later slot differs from this slot's in its index bits.
  Dc::PixelView& pv = first_views[v % table_detail::kChunk];
  return pv.handle.load(std::memory_order_acquire) == v ? &pv : nullptr;
}

// Refreshes the pixel view of a DC that can draw; true when the view covers its format.
bool refresh_view(Dc* dc) {
  std::lock_guard g(dc->surf->lock);
  dc->refresh_pixel_view();
  return dc->pv().fast;
}

// Whether the view's clip holds logical (x, y): its box, then, for a clip of several
// rectangles, the region.
bool view_holds(const Dc* dc, int x, int y) {
  const Dc::PixelView& v = dc->pv();
  if (!v.holds(x, y)) return false;
  return v.single || dc->eff.contains(static_cast<LONG>(x + v.ox), static_cast<LONG>(y + v.oy));
}

// 0x??BBGGRR to 0x00RRGGBB and back.
PIXEL_INLINE std::uint32_t swap_rb(std::uint32_t c) { return __builtin_bswap32(c) >> 8; }

// The colour of a system palette entry: its red, green and blue bytes lie in
// COLORREF order, so one load does.
PIXEL_INLINE COLORREF entry_rgb(const PALETTEENTRY& e) {
  static_assert(sizeof(PALETTEENTRY) == 4 && offsetof(PALETTEENTRY, peRed) == 0 &&
                offsetof(PALETTEENTRY, peGreen) == 1 && offsetof(PALETTEENTRY, peBlue) == 2);
  std::uint32_t v;
  std::memcpy(&v, &e, 4);
  if constexpr (std::endian::native == std::endian::little) return v & 0xFFFFFF;
  return RGB(e.peRed, e.peGreen, e.peBlue);
}

PIXEL_INLINE COLORREF view_rgb(const Dc::PixelView& v, std::uint32_t raw) {
  if (v.rgb32()) return swap_rb(raw);
  return entry_rgb(syspal().e[raw & 0xFF]);
}

// The surface position of logical (x, y) inside a quick view (on the screen, its screen
// position), worked out once for both the pixel's address and its tile; and the address
// of its row.
struct ScreenPoint {
  std::uint32_t x, y;
};
PIXEL_INLINE ScreenPoint view_screen_point(const Dc::PixelView& v, int x, int y) {
  return {v.surface_x(x), v.surface_y(y)};
}
PIXEL_INLINE std::uint8_t* point_row(const Dc::PixelView& v, ScreenPoint p) {
  const auto offset = static_cast<std::ptrdiff_t>(p.y) * v.stride;
  return reinterpret_cast<std::uint8_t*>(v.bits + static_cast<std::uintptr_t>(offset));
}

// Whether a screen pixel at `p` (inside a quick view) needs no mark: its tile is marked
// and its row flagged (see ScreenTiles). `shift` is the view's tile shift.
PIXEL_INLINE bool view_mark_done(ScreenPoint p, unsigned shift) {
  // On the screen, so the tile column and row are on the grid.
  const std::uint64_t row = screen_tiles.rows[p.y >> shift].load(std::memory_order_relaxed);
  if (static_cast<std::int64_t>(row) >= 0) [[unlikely]] return false;
  return (row >> (p.x >> shift)) & 1;
}

// The answer (see RecentColours) for plain RGB colour `c` (0x00BBGGRR) among the recent
// colours of an 8-bit view's thread, when it is there.
PIXEL_INLINE bool recent_find(const Dc::PixelView& v, COLORREF c, std::uint32_t& answer) {
  const RecentColours::Entry& e = v.recent[RecentColours::slot(c)];
  if (e.key != c) return false;
  answer = e.answer;
  return true;
}

// The answer for plain RGB colour `c` (0x00BBGGRR) not among the thread's recent
// colours: from the thread's cells, else searched; then kept among them.
PIXEL_INLINE std::uint32_t new_colour_answer(COLORREF c) {
  const SysPalette& p = syspal();
  const NearestSystemAnswers& t = t_nearest_system;
  std::uint8_t i;
  if (t.serial != p.serial || !t.find(c, i)) i = nearest_system_search(p, c);
  const std::uint32_t a = i | (entry_rgb(p.e[i]) << 8);
  // The search may have made the thread's cells anew.
  if (const std::uint64_t serial = t_nearest_system.serial) remember_recent_colour(serial, c, a);
  return a;
}

// The answer for plain RGB colour `c` (0x00BBGGRR) on a view of an 8-bit target.
PIXEL_INLINE std::uint32_t view_answer(const Dc::PixelView& v, COLORREF c) {
  std::uint32_t a;
  if (!recent_find(v, c, a)) a = new_colour_answer(c);
  return a;
}

// The raw value of a colour for the view's target: PALETTEINDEX and PALETTERGB through
// the selected palette, plain RGB as is or as the nearest system entry (kept among the
// thread's recent colours).
std::uint32_t view_raw(Dc* dc, COLORREF c) {
  Dc::PixelView& v = dc->pv();
  const DWORD top = c >> 24;
  if (top == 1) return dc->palette_index_raw(v.rgb32() ? PixKind::Rgb32 : PixKind::Sys8, c);
  if (top == 2) return dc->device_color(c);
  if (v.rgb32()) return swap_rb(c);
  return view_answer(v, c & 0xFFFFFF) & 0xFF;
}

// Writes one pixel through a current view (any colour, any clip); the raw value
// written, or CLR_INVALID outside the clip.
std::uint32_t view_set(Dc* dc, int x, int y, COLORREF c) {
  if (!view_holds(dc, x, y)) return CLR_INVALID;
  const Dc::PixelView& v = dc->pv();
  const std::uint32_t raw = view_raw(dc, c);
  std::uint8_t* p = v.at(x, y);
  if (v.rgb32()) std::memcpy(p, &raw, 4);
  else *p = static_cast<std::uint8_t>(raw);
  if (v.is_screen()) screen_touched_pixel(x + v.ox, y + v.oy);
  return raw;
}

// The colour of logical (x, y), inside the view's clip.
PIXEL_INLINE COLORREF view_read(const Dc::PixelView& v, int x, int y) {
  if (v.kind & Dc::PixelView::kRgb32) {
    std::uint32_t raw;
    std::memcpy(&raw, v.at32(x, y), 4);
    return swap_rb(raw);
  }
  return entry_rgb(syspal().e[*v.at8(x, y)]);
}

COLORREF view_get(const Dc* dc, int x, int y) {
  return view_holds(dc, x, y) ? view_read(dc->pv(), x, y) : CLR_INVALID;
}

// Whether surface point (X, Y) is inside a clip region (any 64-bit position).
bool clip_has(const Region& r, long long X, long long Y) {
  const RECT b = r.bounds();
  if (X < b.left || X >= b.right || Y < b.top || Y >= b.bottom) return false;
  return r.contains(static_cast<LONG>(X), static_cast<LONG>(Y));
}

// Everything but the fast paths below: a view to refresh, another pixel format, a
// clip of several rectangles, a colour to look up. Out of line, so the fast paths
// save no registers and set up no frame.
[[gnu::noinline]] std::uint32_t set_pixel_other(HDC h, int x, int y, COLORREF c, bool want_rgb) {
  Dc* dc = drawable_dc(h);
  if (!dc) return CLR_INVALID;
  std::uint32_t v;
  if ((dc->pv().fast && dc->pv().epoch == view_epoch.load(std::memory_order_acquire)) || refresh_view(dc)) {
    v = view_set(dc, x, y, c);
  } else {
    Surface& s = *dc->surf;
    const long long X = dc->dxl(x), Y = dc->dyl(y);
    v = dc->device_color(c);
    {
      std::lock_guard g(s.lock);
      dc->update_clip();
      if (!clip_has(dc->eff, X, Y)) return CLR_INVALID;
      s.put(static_cast<int>(X), static_cast<int>(Y), v);
    }
    if (s.is_screen) screen_touched(X, Y, X + 1, Y + 1);
    if (v == CLR_INVALID || !want_rgb) return v;
    return s.to_rgb(v);
  }
  if (v == CLR_INVALID || !want_rgb) return v;
  return view_rgb(dc->pv(), v);
}

[[gnu::noinline]] COLORREF get_pixel_other(HDC h, int x, int y) {
  Dc* dc = drawable_dc(h);
  if (!dc) return CLR_INVALID;
  if ((dc->pv().fast && dc->pv().epoch == view_epoch.load(std::memory_order_acquire)) || refresh_view(dc))
    return view_get(dc, x, y);
  Surface& s = *dc->surf;
  const long long X = dc->dxl(x), Y = dc->dyl(y);
  std::uint32_t v;
  {
    std::lock_guard g(s.lock);
    dc->update_clip();
    if (!clip_has(dc->eff, X, Y)) return CLR_INVALID;
    v = s.get(static_cast<int>(X), static_cast<int>(Y));
  }
  return s.to_rgb(v);
}

// What SetPixel (the colour set) or SetPixelV (TRUE) returns for a pixel written
// through a quick view.
template <bool kRgb>
PIXEL_INLINE COLORREF set_result(COLORREF rgb) {
  return kRgb ? rgb : static_cast<COLORREF>(TRUE);
}
// The same for an answer on an 8-bit target (see RecentColours): SetPixel takes the
// entry's colour from it.
template <bool kRgb>
PIXEL_INLINE COLORREF set_answer_result(std::uint32_t answer) {
  return kRgb ? answer >> 8 : static_cast<COLORREF>(TRUE);
}

// Marks a screen pixel written by the fast path; each caller's last step.
[[gnu::noinline]] COLORREF mark_pixel(std::uint32_t x, std::uint32_t y, COLORREF result) {
  screen_touched_pixel(x, y);
  return result;
}

// The last step of a pixel written through a quick view: on the screen its tile is
// marked unless it is already. Written first, then marked: a present that takes the
// tile in between sees the pixel. A screen pixel whose tile needs no mark runs straight
// through to its return, taking no branch.
PIXEL_INLINE COLORREF mark_written(std::uint8_t kind, unsigned shift, ScreenPoint p, COLORREF result) {
  if (kind & Dc::PixelView::kScreen) [[likely]] {
    if (view_mark_done(p, shift)) [[likely]] return result;
    return mark_pixel(p.x, p.y, result);
  }
  return result;
}

// Writes the index of an answer (see RecentColours) at a point inside a quick palette
// view's clip and marks the pixel. Each caller's last step.
template <bool kRgb>
PIXEL_INLINE COLORREF set_answer(Dc::PixelView& v, int x, int y, std::uint32_t answer) {
  const ScreenPoint p = view_screen_point(v, x, y);
  // Read before the pixel is written: the compiler must take the byte for one of them.
  const std::uint8_t kind = v.kind, shift = v.tile_shift;
  point_row(v, p)[p.x] = static_cast<std::uint8_t>(answer);
  return mark_written(kind, shift, p, set_answer_result<kRgb>(answer));
}

// SetPixel's or SetPixelV's answer from the general path, a tail call of the fast path.
template <bool kRgb>
[[gnu::noinline]] COLORREF set_pixel_slow(HDC h, int x, int y, COLORREF c) {
  const std::uint32_t r = set_pixel_other(h, x, y, c, kRgb);
  if (kRgb) return r;
  return r != CLR_INVALID ? TRUE : FALSE;
}

// A plain RGB colour not among the thread's recent colours on a quick palette view, at
// a point inside its clip: looked up. A tail call of the fast path.
template <bool kRgb>
[[gnu::noinline]] COLORREF set_new_colour(Dc::PixelView& v, int x, int y, COLORREF c) {
  return set_answer<kRgb>(v, x, y, new_colour_answer(c));
}

// A plain RGB colour on a quick 32-bit view, at a point inside its clip. A tail call of
// the fast path, with a mark of its own (one mark for both kinds costs each a jump).
template <bool kRgb>
[[gnu::noinline]] COLORREF set_pixel_rgb32(Dc::PixelView& v, int x, int y, COLORREF c) {
  const std::uint32_t raw = swap_rb(c);
  const ScreenPoint p = view_screen_point(v, x, y);
  const std::uint8_t kind = v.kind, shift = v.tile_shift;
  std::memcpy(point_row(v, p) + (std::size_t{p.x} << 2), &raw, 4);
  return mark_written(kind, shift, p, set_result<kRgb>(c));
}

// SetPixel (kRgb) and SetPixelV. The fast path: a current quick view, a point inside
// its clip and a plain RGB colour (on a palette target, one of the thread's recent
// colours). Everything else goes to set_pixel_slow, another colour on a palette
// target to set_new_colour, a screen tile still to mark to mark_pixel.
template <bool kRgb>
PIXEL_INLINE COLORREF set_pixel(HDC h, int x, int y, COLORREF c) {
  Dc::PixelView* q = quick_view(h);
  if (q && q->quick_holds(x, y) && c <= 0xFFFFFF) [[likely]] {
    Dc::PixelView& v = *q;
    if (v.kind & Dc::PixelView::kRgb32) return set_pixel_rgb32<kRgb>(v, x, y, c);
    std::uint32_t a;
    if (recent_find(v, c, a)) [[likely]] return set_answer<kRgb>(v, x, y, a);
    return set_new_colour<kRgb>(v, x, y, c);
  }
  return set_pixel_slow<kRgb>(h, x, y, c);
}

}  // namespace

COLORREF SetPixel(HDC h, int x, int y, COLORREF c) { return set_pixel<true>(h, x, y, c); }

BOOL SetPixelV(HDC h, int x, int y, COLORREF c) { return static_cast<BOOL>(set_pixel<false>(h, x, y, c)); }

COLORREF GetPixel(HDC h, int x, int y) {
  if (const Dc::PixelView* v = quick_view(h)) {
    if (v->quick_holds(x, y)) return view_read(*v, x, y);
  }
  return get_pixel_other(h, x, y);
}

#undef PIXEL_INLINE

int FillRect(HDC h, const RECT* r, HBRUSH brush) {
  Dc* dc = drawable_dc(h);
  if (!dc || !r) return 0;
  if (r->right <= r->left || r->bottom <= r->top) return 1;
  Pattern pat = brush_pattern(*dc, brush);
  fill_rect_dev(*dc, dev_rect(*dc, r->left, r->top, r->right, r->bottom), pat, 0xF0);
  return 1;
}

BOOL PatBlt(HDC h, int x, int y, int w, int hgt, DWORD rop) {
  Dc* dc = drawable_dc(h);
  if (!dc) return FALSE;
  std::uint8_t code = static_cast<std::uint8_t>((rop >> 16) & 0xFF);
  long long x1 = static_cast<long long>(x) + w, y1 = static_cast<long long>(y) + hgt;
  Pattern pat = brush_pattern(*dc, dc->st.brush);
  if (pat.none) {
    if (rop_uses_pattern(code)) return TRUE;  // a hollow brush paints nothing
    pat = solid_pattern(0);
  }
  // A code that reads a source sees all-zero bits (black): fold S = 0 into the code.
  std::uint8_t folded = 0;
  for (int i = 0; i < 8; ++i) {
    int src0 = (i & ~2);  // the same (P, D) with S = 0
    if ((code >> src0) & 1) folded |= static_cast<std::uint8_t>(1u << i);
  }
  fill_rect_dev(*dc, dev_rect(*dc, x, y, x1, y1), pat, folded);
  return TRUE;
}

BOOL InvertRect(HDC h, const RECT* r) {
  Dc* dc = drawable_dc(h);
  if (!dc || !r) return FALSE;
  fill_rect_dev(*dc, dev_rect(*dc, r->left, r->top, r->right, r->bottom), solid_pattern(0), 0x55);
  return TRUE;
}

int FrameRect(HDC h, const RECT* r, HBRUSH brush) {
  Dc* dc = drawable_dc(h);
  if (!dc || !r) return 0;
  if (r->right <= r->left || r->bottom <= r->top) return 1;
  Pattern pat = brush_pattern(*dc, brush);
  RECT d = dev_rect(*dc, r->left, r->top, r->right, r->bottom);
  fill_rect_dev(*dc, RECT{d.left, d.top, d.right, d.top + 1}, pat, 0xF0);
  if (d.bottom - d.top > 1) fill_rect_dev(*dc, RECT{d.left, d.bottom - 1, d.right, d.bottom}, pat, 0xF0);
  fill_rect_dev(*dc, RECT{d.left, d.top + 1, d.left + 1, d.bottom - 1}, pat, 0xF0);
  if (d.right - d.left > 1) fill_rect_dev(*dc, RECT{d.right - 1, d.top + 1, d.right, d.bottom - 1}, pat, 0xF0);
  return 1;
}

BOOL DrawFocusRect(HDC h, const RECT* r) {
  Dc* dc = drawable_dc(h);
  if (!dc || !r) return FALSE;
  RECT d = dev_rect(*dc, r->left, r->top, r->right, r->bottom);
  if (d.right <= d.left || d.bottom <= d.top) return TRUE;
  Surface& s = *dc->surf;
  std::lock_guard g(s.lock);
  dc->update_clip();
  const std::uint32_t mask = s.all_bits();
  auto inv = [&](LONG x, LONG y) {
    if (x < 0 || y < 0 || x >= s.w || y >= s.h || !dc->eff.contains(x, y)) return;
    if (((x + y) & 1) == 0) s.put(x, y, ~s.get(x, y) & mask);
  };
  // Walk only the part of each edge that lies on the surface.
  for (LONG x = std::max<LONG>(d.left, 0); x < std::min<LONG>(d.right, s.w); ++x) {
    inv(x, d.top);
    if (d.bottom - 1 > d.top) inv(x, d.bottom - 1);
  }
  for (LONG y = std::max<LONG>(d.top + 1, 0); y < std::min<LONG>(d.bottom - 1, s.h); ++y) {
    inv(d.left, y);
    if (d.right - 1 > d.left) inv(d.right - 1, y);
  }
  if (s.is_screen) screen_touched(d);
  return TRUE;
}

BOOL FillRgn(HDC h, HRGN rgn, HBRUSH brush) {
  Dc* dc = drawable_dc(h);
  Region* r = region_from_handle(rgn);
  if (!dc || !r) return FALSE;
  Pattern pat = brush_pattern(*dc, brush);
  for (const RECT& q : r->rects()) fill_rect_dev(*dc, dev_rect(*dc, q.left, q.top, q.right, q.bottom), pat, 0xF0);
  return TRUE;
}

BOOL PaintRgn(HDC h, HRGN rgn) {
  Dc* dc = drawable_dc(h);
  Region* r = region_from_handle(rgn);
  if (!dc || !r) return FALSE;
  Pattern pat = brush_pattern(*dc, dc->st.brush);
  std::uint8_t rop = rop2_to_rop3(dc->st.rop2);
  for (const RECT& q : r->rects()) fill_rect_dev(*dc, dev_rect(*dc, q.left, q.top, q.right, q.bottom), pat, rop);
  return TRUE;
}

BOOL InvertRgn(HDC h, HRGN rgn) {
  Dc* dc = drawable_dc(h);
  Region* r = region_from_handle(rgn);
  if (!dc || !r) return FALSE;
  for (const RECT& q : r->rects()) fill_rect_dev(*dc, dev_rect(*dc, q.left, q.top, q.right, q.bottom), solid_pattern(0), 0x55);
  return TRUE;
}

BOOL FrameRgn(HDC h, HRGN rgn, HBRUSH brush, int w, int hgt) {
  Dc* dc = drawable_dc(h);
  Region* r = region_from_handle(rgn);
  if (!dc || !r || w < 0 || hgt < 0) return FALSE;
  w = std::min(w, 4096);
  hgt = std::min(hgt, 4096);
  // The frame is the region minus its erosion by w horizontally and hgt vertically.
  Region inner = *r;
  for (int i = 1; i <= w; ++i) {
    Region a = *r; a.offset(i, 0);
    Region b = *r; b.offset(-i, 0);
    inner &= a;
    inner &= b;
  }
  for (int j = 1; j <= hgt; ++j) {
    Region a = *r; a.offset(0, j);
    Region b = *r; b.offset(0, -j);
    inner &= a;
    inner &= b;
  }
  Region frame = *r;
  frame -= inner;
  Pattern pat = brush_pattern(*dc, brush);
  for (const RECT& q : frame.rects()) fill_rect_dev(*dc, dev_rect(*dc, q.left, q.top, q.right, q.bottom), pat, 0xF0);
  return TRUE;
}
