// Blits: BitBlt, StretchBlt, the DIB transfers and ScrollDC, with all 256 ternary codes.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <type_traits>

#include "gdi/dib.h"
#include "gdi/raster.h"

namespace plat::gdi {

namespace {
using LL = long long;

std::atomic<bool> g_blit_rows{true};

bool same_table(const Surface& a, const Surface& b) {
  if (a.colors.size() != b.colors.size()) return false;
  for (std::size_t i = 0; i < a.colors.size(); ++i) {
    if (a.colors[i].rgbRed != b.colors[i].rgbRed || a.colors[i].rgbGreen != b.colors[i].rgbGreen ||
        a.colors[i].rgbBlue != b.colors[i].rgbBlue)
      return false;
  }
  return true;
}
}  // namespace

void set_blit_rows(bool on) { g_blit_rows.store(on, std::memory_order_relaxed); }

Converter make_converter(const Surface& src, const Surface& dst, Dc* src_dc, Dc* dst_dc) {
  Converter c;
  c.src = &src;
  c.dst = &dst;
  // Monochrome bitmaps into colour: 0 takes the text colour, 1 the background colour.
  if (src.mono && !dst.mono) {
    c.mode = Converter::kLut;
    if (dst_dc) {
      c.lut = {dst_dc->device_color(dst_dc->st.text_color), dst_dc->device_color(dst_dc->st.bk_color)};
    } else {
      c.lut = {dst.from_rgb(0), dst.from_rgb(0xFFFFFF)};
    }
    return c;
  }
  // Colour into monochrome: the source background colour becomes 1, the rest 0.
  if (dst.mono && !src.mono) {
    c.mode = Converter::kToMono;
    COLORREF bk = src_dc ? src_dc->st.bk_color : 0xFFFFFF;
    c.mono_bk = src_dc && src_dc->surf.get() == &src ? src_dc->device_color(bk) : src.from_rgb(bk & 0xFFFFFF);
    return c;
  }
  if (src.kind == dst.kind) {
    switch (src.kind) {
      case PixKind::Rgb32: case PixKind::Sys8: case PixKind::Rgb24:
        c.mode = Converter::kIdentity;
        return c;
      case PixKind::Indexed:
        if (src.bpp == dst.bpp && same_table(src, dst)) { c.mode = Converter::kIdentity; return c; }
        break;
      case PixKind::Mask16: case PixKind::Mask32:
        if (std::equal(src.masks, src.masks + 3, dst.masks)) { c.mode = Converter::kIdentity; return c; }
        break;
    }
  }
  if (src.bpp <= 8) {
    c.mode = Converter::kLut;
    std::size_t n = std::size_t{1} << src.bpp;
    c.lut.resize(n);
    // Between indexed formats, an entry whose colour equals the destination's entry
    // of the same index is copied index for index, never re-matched (which could
    // pick a duplicate entry, e.g. a second black).
    const bool indexed_dst = dst.kind == PixKind::Sys8 || dst.kind == PixKind::Indexed;
    const std::size_t dst_n = dst.kind == PixKind::Sys8 ? 256 : dst.colors.size();
    for (std::size_t i = 0; i < n; ++i) {
      COLORREF rgb = src.to_rgb(static_cast<std::uint32_t>(i));
      if (indexed_dst && i < dst_n && dst.to_rgb(static_cast<std::uint32_t>(i)) == rgb) {
        c.lut[i] = static_cast<std::uint32_t>(i);
      } else {
        c.lut[i] = dst.from_rgb(rgb);
      }
    }
    return c;
  }
  c.mode = Converter::kGeneric;
  if (dst.kind == PixKind::Indexed || dst.kind == PixKind::Sys8) c.cache.resize(4096);
  return c;
}

namespace {

// One destination pixel per source pixel, same format, SRCCOPY: plain row copies.
bool fast_copy(Dc& dst, RECT drect, Surface& src, int sx, int sy, const Converter& conv) {
  Surface& d = *dst.surf;
  if (conv.mode != Converter::kIdentity || d.bpp != src.bpp || (d.bpp % 8) != 0) return false;
  const int bytes = d.bpp / 8;
  const bool same = &d == &src;
  // A 32-bit RGB surface holds 0x00RRGGBB: the top byte a source may carry is cleared.
  const bool rgb32 = d.kind == PixKind::Rgb32 && d.bpp == 32;
  // Rows in an order that reads each source row before it is overwritten.
  const bool bottom_up = same && sy < drect.top;
  std::vector<RECT> pieces;
  dst.eff.clip_rect(drect, [&](const RECT& c) { pieces.push_back(c); });
  // Within one surface, one piece could overwrite the source of another: the general
  // path copies the source first.
  if (same && pieces.size() > 1) return false;
  if (bottom_up) std::reverse(pieces.begin(), pieces.end());
  auto copy = [&](std::uint8_t* to, const std::uint8_t* from, int n) {
    if (!rgb32) {
      std::memmove(to, from, static_cast<std::size_t>(n) * bytes);
    } else if (same) {
      std::memmove(to, from, static_cast<std::size_t>(n) * 4);
      copy_rgb32(to, to, static_cast<std::size_t>(n));
    } else {
      copy_rgb32(to, from, static_cast<std::size_t>(n));
    }
  };
  for (const RECT& c : pieces) {
    const int ox = sx + (c.left - drect.left), oy = sy + (c.top - drect.top);
    const int n = c.right - c.left;
    if (bottom_up) {
      for (LONG y = c.bottom - 1; y >= c.top; --y) copy(d.row(y) + c.left * bytes, src.row(oy + (y - c.top)) + ox * bytes, n);
    } else {
      for (LONG y = c.top; y < c.bottom; ++y) copy(d.row(y) + c.left * bytes, src.row(oy + (y - c.top)) + ox * bytes, n);
    }
  }
  return true;
}

// floor(num / den) for num changing by a fixed step, without a division per step.
struct FloorStepper {
  long long q = 0, r = 0, den = 1, dq = 0, dr = 0;
  FloorStepper(__int128 num, long long d, long long step) : den(d) {
    __int128 qq = num / d;
    if (num % d != 0 && num < 0) --qq;
    q = static_cast<long long>(qq);
    r = static_cast<long long>(num - qq * d);
    dq = step / d;
    dr = step % d;
    if (dr < 0) dr += d, --dq;
  }
  void next() {
    q += dq;
    r += dr;
    if (r >= den) r -= den, ++q;
  }
};

// ---- Source rows in the destination's format -------------------------------------------
// A blit onto an 8- or 32-bit surface maps a source row into the destination's raw
// values in one loop: out[x] for destination columns [x0, x1) is the value of source
// column col[x] (or x + off along a plain copy's row), converted as the per-pixel
// loop converts it. How the source is read and converted is chosen once per blit.

// The raw value of column c of a source row.
template <int Bpp>
inline std::uint32_t read_px(const std::uint8_t* row, int c) {
  if constexpr (Bpp == 1) {
    return (row[c >> 3] >> (7 - (c & 7))) & 1u;
  } else if constexpr (Bpp == 4) {
    return (c & 1) ? (row[c >> 1] & 0x0Fu) : static_cast<std::uint32_t>(row[c >> 1] >> 4);
  } else if constexpr (Bpp == 8) {
    return row[c];
  } else if constexpr (Bpp == 16) {
    std::uint16_t v;
    std::memcpy(&v, row + 2 * static_cast<std::ptrdiff_t>(c), 2);
    return v;
  } else if constexpr (Bpp == 24) {
    const std::uint8_t* p = row + 3 * static_cast<std::ptrdiff_t>(c);
    return p[0] | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16);
  } else {
    std::uint32_t v;
    std::memcpy(&v, row + 4 * static_cast<std::ptrdiff_t>(c), 4);
    return v;
  }
}

// Where destination column x reads: through the column map, or along the row.
struct Through {
  const int* col;
  int operator()(int x) const { return col[x]; }
};
struct Along {
  int off;
  int operator()(int x) const { return x + off; }
};

class RowMap {
 public:
  // How a raw source value becomes a destination value.
  enum Kind : std::uint8_t {
    kMasked,     // the value itself, masked (same format; 24-bit RGB into 32)
    kTable,      // a table of every value (sources of 8 bits or fewer)
    kMasksRgb,   // channel masks into 32-bit RGB
    kRgbSystem,  // RGB into the nearest system entry
    kMasksSystem,  // channel masks into the nearest system entry
    kConverter,  // anything else, through the blit's converter
  };

  // Unusable (fn_ null) unless the destination holds 8- or 32-bit values.
  RowMap(const Surface& s, const Surface& d, const Converter& conv) : conv_(&conv) {
    if ((d.bpp != 8 && d.bpp != 32) || d.mono) return;
    smask_ = s.bpp == 32 && s.kind == PixKind::Rgb32 ? 0xFFFFFFu : 0xFFFFFFFFu;
    dmask_ = d.all_bits();
    Kind k = kConverter;
    if (conv.mode == Converter::kIdentity && s.bpp == d.bpp) {
      k = kMasked;
      mask_ = smask_ & dmask_;
    } else if (conv.mode == Converter::kLut && s.bpp <= 8) {
      k = kTable;
      const std::size_t n = std::size_t{1} << s.bpp;
      for (std::size_t i = 0; i < n; ++i) table_[i] = (i < conv.lut.size() ? conv.lut[i] : 0) & dmask_;
    } else if (conv.mode == Converter::kGeneric && s.bpp >= 16) {
      const bool rgb = s.kind == PixKind::Rgb32 || s.kind == PixKind::Rgb24;
      const bool with_masks = s.kind == PixKind::Mask16 || s.kind == PixKind::Mask32;
      if (d.kind == PixKind::Rgb32 && rgb) {
        k = kMasked;
        mask_ = 0xFFFFFFu;
      } else if (d.kind == PixKind::Rgb32 && with_masks) {
        k = kMasksRgb;
      } else if (d.kind == PixKind::Sys8 && rgb) {
        k = kRgbSystem;
      } else if (d.kind == PixKind::Sys8 && with_masks) {
        k = kMasksSystem;
      }
      if (with_masks && k != kConverter) make_byte_tables(s);
    }
    if (d.bpp == 8)
      fn_ = pick<std::uint8_t>(s.bpp, k);
    else
      fn_ = pick<std::uint32_t>(s.bpp, k);
  }
  bool usable() const { return fn_ != nullptr; }

  // Columns [x0, x1) of `out` (a row of the destination's format) from source row
  // `srow`: source column col[x], or x + off where col is null.
  void operator()(const std::uint8_t* srow, std::uint8_t* out, const int* col, int off, int x0, int x1) const {
    fn_(*this, srow, out, col, off, x0, x1);
  }

 private:
  using Fn = void (*)(const RowMap&, const std::uint8_t*, std::uint8_t*, const int*, int, int, int);

  // The source depths each kind is chosen for.
  static constexpr bool reads(Kind k, int bpp) {
    switch (k) {
      case kTable: return bpp <= 8;
      case kMasked: return bpp == 8 || bpp == 24 || bpp == 32;
      case kMasksRgb: case kMasksSystem: return bpp == 16 || bpp == 32;
      case kRgbSystem: return bpp == 24 || bpp == 32;
      case kConverter: return true;
    }
    return false;
  }
  template <class Out, Kind K, int Bpp>
  static Fn at_depth() {
    if constexpr (reads(K, Bpp))
      return &row<Out, Bpp, K>;
    else
      return nullptr;
  }
  template <class Out, Kind K>
  static Fn for_depth(int bpp) {
    switch (bpp) {
      case 1: return at_depth<Out, K, 1>();
      case 4: return at_depth<Out, K, 4>();
      case 8: return at_depth<Out, K, 8>();
      case 16: return at_depth<Out, K, 16>();
      case 24: return at_depth<Out, K, 24>();
      case 32: return at_depth<Out, K, 32>();
    }
    return nullptr;
  }
  template <class Out>
  static Fn pick(int bpp, Kind k) {
    switch (k) {
      case kTable: return for_depth<Out, kTable>(bpp);
      case kMasked: return for_depth<Out, kMasked>(bpp);
      case kMasksRgb: return for_depth<Out, kMasksRgb>(bpp);
      case kRgbSystem: return for_depth<Out, kRgbSystem>(bpp);
      case kMasksSystem: return for_depth<Out, kMasksSystem>(bpp);
      case kConverter: break;
    }
    return for_depth<Out, kConverter>(bpp);
  }

  template <Kind K>
  std::uint32_t convert(std::uint32_t v) const {
    if constexpr (K == kMasked) {
      return v & mask_;
    } else if constexpr (K == kTable) {
      return table_[v];
    } else if constexpr (K == kMasksRgb) {
      return bytes_rgb(v);
    } else if constexpr (K == kRgbSystem) {
      return nearest_system_inline(((v >> 16) & 0xFF) | (v & 0xFF00) | ((v & 0xFF) << 16));
    } else if constexpr (K == kMasksSystem) {
      const std::uint32_t c = bytes_rgb(v);
      return nearest_system_inline(((c >> 16) & 0xFF) | (c & 0xFF00) | ((c & 0xFF) << 16));
    } else {
      return (*conv_)(v & smask_) & dmask_;
    }
  }

  // Nearest-colour conversions look a run of equal values up once.
  template <Kind K, class Out, int Bpp, class Col>
  void loop(const std::uint8_t* srow, Out* out, int x0, int x1, Col col) const {
    if constexpr (K == kRgbSystem || K == kMasksSystem || K == kConverter) {
      // The answers of the blit so far, by a hash of the value: a picture of few
      // colours looks each up once. Every slot starts with the first value's answer,
      // so no slot ever holds a wrong one.
      Slot* const seen = seen_;
      if (!seen_used_) {
        const std::uint32_t v0 = read_px<Bpp>(srow, col(x0));
        const Slot first{v0, convert<K>(v0)};
        for (int i = 0; i < kSeen; ++i) seen[i] = first;
        seen_used_ = true;
      }
      std::uint32_t last_v = seen[0].v, last = seen[0].out;
      // No branch on whether a pixel repeats the last (in short runs it would guess
      // wrong at every change): the look-up in `seen` finds it as fast.
      auto step = [&](int x) {
        const std::uint32_t v = read_px<Bpp>(srow, col(x));
        Slot& e = seen[(v * 0x9E3779B1u) >> (32 - kSeenBits)];
        if (e.v != v) [[unlikely]] e = Slot{v, convert<K>(v)};
        last_v = v;
        last = e.out;
        out[x] = static_cast<Out>(last);
      };
      int x = x0;
      if constexpr (Bpp == 32 && std::is_same_v<Col, Along>) {
        // Along a row of 32-bit pixels, sixteen at a time while they repeat the last
        // one (a picture's plain areas), else one by one.
        using rop_vec::V;
        const std::uint8_t* from = srow + 4 * static_cast<std::ptrdiff_t>(col.off);
        const V m = rop_vec::splat(smask_);
        auto same = [&](const std::uint8_t* p, V sv) {
          const V diff =
              ((rop_vec::load(p) ^ sv) | (rop_vec::load(p + 16) ^ sv) | (rop_vec::load(p + 32) ^ sv) |
               (rop_vec::load(p + 48) ^ sv)) & m;
          std::uint64_t h[2];
          std::memcpy(h, &diff, 16);
          return (h[0] | h[1]) == 0;
        };
        for (; x + 16 <= x1; x += 16) {
          if (same(from + 4 * static_cast<std::ptrdiff_t>(x), rop_vec::splat(last_v))) {
            const Out o = static_cast<Out>(last);
            for (int k = 0; k < 16; ++k) out[x + k] = o;
          } else {
            for (int k = 0; k < 16; ++k) step(x + k);
          }
        }
      }
      for (; x < x1; ++x) step(x);
    } else if constexpr (K == kTable && Bpp == 8 && sizeof(Out) == 4 && std::is_same_v<Col, Along>) {
      indices_to_rgb(out + x0, srow + x0 + col.off, static_cast<std::size_t>(x1 - x0), table_);
    } else if constexpr (K == kTable && Bpp == 1 && std::is_same_v<Col, Along>) {
      // Along a row of bits: a whole source byte at a time once aligned.
      int x = x0;
      for (; x < x1 && ((x + col.off) & 7) != 0; ++x) out[x] = static_cast<Out>(table_[read_px<1>(srow, x + col.off)]);
      const Out t[2] = {static_cast<Out>(table_[0]), static_cast<Out>(table_[1])};
      for (; x + 8 <= x1; x += 8) {
        const unsigned b = srow[(x + col.off) >> 3];
        for (int k = 0; k < 8; ++k) out[x + k] = t[(b >> (7 - k)) & 1];
      }
      for (; x < x1; ++x) out[x] = static_cast<Out>(table_[read_px<1>(srow, x + col.off)]);
    } else {
      for (int x = x0; x < x1; ++x) out[x] = static_cast<Out>(convert<K>(read_px<Bpp>(srow, col(x))));
    }
  }

  template <class Out, int Bpp, Kind K>
  static void row(const RowMap& m, const std::uint8_t* srow, std::uint8_t* out, const int* col, int off, int x0,
                  int x1) {
    Out* o = reinterpret_cast<Out*>(out);
    if (col)
      m.loop<K, Out, Bpp>(srow, o, x0, x1, Through{col});
    else
      m.loop<K, Out, Bpp>(srow, o, x0, x1, Along{off});
  }

  // A pixel with channel masks as 0x00RRGGBB: a channel's value is made of shifts and
  // ors of its bits, so the colour is the or of what each byte of the pixel gives.
  std::uint32_t bytes_rgb(std::uint32_t v) const {
    std::uint32_t c = by_byte_[0][v & 0xFF] | by_byte_[1][(v >> 8) & 0xFF];
    if (wide_) c |= by_byte_[2][(v >> 16) & 0xFF] | by_byte_[3][v >> 24];
    return c;
  }
  void make_byte_tables(const Surface& s) {
    const MaskChannels m(s.masks);
    wide_ = s.bpp == 32;
    for (int b = 0; b < (wide_ ? 4 : 2); ++b)
      for (std::uint32_t i = 0; i < 256; ++i) by_byte_[b][i] = m.to_rgb32(i << (8 * b));
  }

  struct Slot {
    std::uint32_t v, out;
  };
  static constexpr int kSeenBits = 8, kSeen = 1 << kSeenBits;
  mutable Slot seen_[kSeen];
  mutable bool seen_used_ = false;

  std::uint32_t smask_ = 0xFFFFFFFFu, dmask_ = 0xFFFFFFFFu, mask_ = 0xFFFFFFFFu;
  std::uint32_t table_[256] = {};
  bool wide_ = false;
  std::uint32_t by_byte_[4][256];
  const Converter* conv_;
  Fn fn_ = nullptr;
};

// One pixel of the per-pixel loops: source value sv through the code with the pattern
// (row py of it; a hole leaves the pixel alone) and the destination.
void blit_pixel(Surface& d, LONG x, LONG y, std::uint32_t sv, std::uint8_t rop, const Rop3& code, const Pattern& pat,
                int py, std::uint32_t mask) {
  std::uint32_t v = sv;
  if (rop != 0xCC) {
    std::uint32_t p = 0;
    if (rop_uses_pattern(rop)) {
      const std::size_t k = static_cast<std::size_t>(py) * pat.w + wrap(static_cast<long long>(x) - pat.ox, pat.w);
      if (!pat.skip.empty() && pat.skip[k]) return;
      p = pat.px.empty() ? pat.solid : pat.px[k];
    }
    v = code(p, sv, d.get(x, y));
  }
  d.put(x, y, v & mask);
}

// n destination pixels d = code(p, s, d) with a pattern value per pixel.
template <class T>
void rop3_row(T* d, const T* s, const std::uint32_t* p, std::size_t n, const Rop3& code, std::uint32_t mask) {
  for (std::size_t i = 0; i < n; ++i) d[i] = static_cast<T>(code(p[i], s[i], d[i]) & mask);
}

// Nearest-pixel stretching (every mode but the combining ones when shrinking): the
// source column of each destination column is found once per call, the source row
// once per row. Onto 8- and 32-bit surfaces every row is one loop mapping the source
// into the destination's format, then the code over the span; only patterns with
// holes go pixel by pixel (and every blit, when `rows` is false).
void nearest_blit(Dc& dst, const RECT& drect, bool mirror_x, bool mirror_y, const Surface& s, const RECT& sr,
                  long long sw, long long sh, const Converter& conv, std::uint8_t rop, const Pattern& pat,
                  bool rows) {
  Surface& d = *dst.surf;
  const long long dw = LL{drect.right} - drect.left, dh = LL{drect.bottom} - drect.top;
  const RECT cb = dst.eff.bounds();
  const LONG xa = std::max(drect.left, cb.left), xb = std::min(drect.right, cb.right);
  if (xa >= xb) return;
  // cols[x - xa]: the source column of destination column x; the columns that see the
  // source surface are one run, [va, vb).
  std::vector<int> cols(static_cast<std::size_t>(xb - xa));
  const long long i0 = xa - drect.left;
  const long long ii = mirror_x ? dw - 1 - i0 : i0;
  FloorStepper st(static_cast<__int128>(2 * ii + 1) * sw, 2 * dw, mirror_x ? -2 * sw : 2 * sw);
  LONG va = xb, vb = xa;
  for (LONG x = xa; x < xb; ++x, st.next()) {
    const long long c = sr.left + st.q;
    if (c >= 0 && c < s.w) {
      cols[static_cast<std::size_t>(x - xa)] = static_cast<int>(c);
      va = std::min(va, x);
      vb = std::max(vb, static_cast<LONG>(x + 1));
    } else {
      cols[static_cast<std::size_t>(x - xa)] = -1;
    }
  }
  if (va >= vb) return;
  const RECT in{va, drect.top, vb, drect.bottom};
  const int* col = cols.data() - xa;  // indexed by destination column
  const std::uint32_t dmask = d.all_bits();
  const Rop3 code(rop);
  const bool uses_p = rop_uses_pattern(rop);
  auto src_row = [&](LONG y) -> long long {
    long long j = y - drect.top;
    if (mirror_y) j = dh - 1 - j;
    return sr.top + static_cast<long long>((static_cast<__int128>(2 * j + 1) * sh) / (2 * dh));
  };
  const RowMap map(s, d, conv);
  const bool solid_p = !uses_p || (pat.w == 1 && pat.h == 1 && pat.skip.empty());
  const bool row_loops = rows && map.usable() && pat.skip.empty();
  // A plain copy along the row reads source column x + off.
  bool contiguous = true;
  for (LONG x = va + 1; contiguous && x < vb; ++x) contiguous = col[x] == col[x - 1] + 1;
  const int off = col[va] - va;
  const int* map_col = contiguous ? nullptr : col;
  RopTerms terms(code, uses_p ? (pat.px.empty() ? pat.solid : pat.px[0]) : 0);
  terms.k0 &= dmask, terms.ks &= dmask, terms.kd &= dmask, terms.ksd &= dmask;
  // The code can read the source in place where it already is in the destination's
  // format, one pixel per pixel.
  const bool in_place = contiguous && conv.mode == Converter::kIdentity && s.bpp == d.bpp;
  const std::size_t dpx = static_cast<std::size_t>(d.bpp / 8);
  const bool need_row = row_loops && rop != 0xCC && !(solid_p && in_place);
  std::vector<std::uint8_t> conv_row(need_row ? static_cast<std::size_t>(vb) * dpx : 0);
  std::vector<std::uint32_t> pat_row(row_loops && !solid_p ? static_cast<std::size_t>(vb) : 0);
  auto rop_row_of = [&](LONG y, const std::uint8_t* srow, std::uint8_t* drow, LONG x0, LONG x1) {
    const std::size_t n = static_cast<std::size_t>(x1 - x0);
    const std::uint8_t* from = srow + static_cast<std::size_t>(x0 + off) * dpx;
    if (!(solid_p && in_place)) {
      map(srow, conv_row.data(), map_col, off, x0, x1);
      from = conv_row.data() + static_cast<std::size_t>(x0) * dpx;
    }
    if (solid_p) {
      rop_row(drow + static_cast<std::size_t>(x0) * dpx, from, n, d.bpp, terms);
      return;
    }
    const std::uint32_t* prow = pat.px.data() + static_cast<std::size_t>(wrap(static_cast<long long>(y) - pat.oy, pat.h)) * pat.w;
    int px = wrap(static_cast<long long>(x0) - pat.ox, pat.w);
    for (LONG x = x0; x < x1; ++x) {
      pat_row[static_cast<std::size_t>(x)] = prow[px];
      if (++px == pat.w) px = 0;
    }
    if (d.bpp == 8)
      rop3_row(drow + x0, from, pat_row.data() + x0, n, code, dmask);
    else
      rop3_row(reinterpret_cast<std::uint32_t*>(drow) + x0, reinterpret_cast<const std::uint32_t*>(from),
               pat_row.data() + x0, n, code, dmask);
  };
  auto copy_rows = [&](const RECT& c) {
    for (LONG y = c.top; y < c.bottom; ++y) {
      const long long sy = src_row(y);
      if (sy < 0 || sy >= s.h) continue;
      const std::uint8_t* srow = s.row(static_cast<int>(sy));
      std::uint8_t* drow = d.row(y);
      if (row_loops) {
        if (rop == 0xCC)
          map(srow, drow, map_col, off, c.left, c.right);
        else
          rop_row_of(y, srow, drow, c.left, c.right);
        continue;
      }
      const int py = uses_p ? wrap(static_cast<long long>(y) - pat.oy, pat.h) : 0;
      for (LONG x = c.left; x < c.right; ++x)
        blit_pixel(d, x, y, conv(s.get(col[x], static_cast<int>(sy))), rop, code, pat, py, dmask);
    }
  };
  dst.eff.clip_rect(in, copy_rows);
}

}  // namespace

void stretch_blit(Dc& dst, RECT drect, bool mirror_x, bool mirror_y, Surface& src, RECT srect,
                  const Converter& conv, std::uint8_t rop, int stretch_mode) {
  using LL = long long;
  const LL dw = LL{drect.right} - drect.left, dh = LL{drect.bottom} - drect.top;
  LL sw = LL{srect.right} - srect.left, sh = LL{srect.bottom} - srect.top;
  if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
  Surface& d = *dst.surf;
  const bool uses_p = rop_uses_pattern(rop);
  Pattern pat;
  if (uses_p) {
    pat = brush_pattern(dst, dst.st.brush);
    if (pat.none) pat = solid_pattern(0);
  }
  LockTwo lock(&d, &src);
  dst.update_clip();
  const bool rows = g_blit_rows.load(std::memory_order_relaxed);
  // Destination rows/columns that see the source surface at all.
  const bool plain = dw == sw && dh == sh && !mirror_x && !mirror_y;
  if (plain) {
    // Clip the copy to the source surface.
    long long l = std::max<long long>(srect.left, 0), t = std::max<long long>(srect.top, 0);
    long long r = std::min<long long>(srect.right, src.w), b = std::min<long long>(srect.bottom, src.h);
    if (l >= r || t >= b) return;
    drect = RECT{static_cast<LONG>(drect.left + (l - srect.left)), static_cast<LONG>(drect.top + (t - srect.top)),
                 static_cast<LONG>(drect.left + (r - srect.left)), static_cast<LONG>(drect.top + (b - srect.top))};
    srect = RECT{static_cast<LONG>(l), static_cast<LONG>(t), static_cast<LONG>(r), static_cast<LONG>(b)};
    sw = r - l;
    sh = b - t;
    if (rop == 0xCC && rows && fast_copy(dst, drect, src, srect.left, srect.top, conv)) {
      if (d.is_screen) screen_touched(drect, dst.eff.bounds());
      return;
    }
  }
  // Same surface: work from a copy of the source rectangle.
  Surface copy;
  Surface* sp = &src;
  RECT sr = srect;
  if (&src == &d) {
    long long l = std::max<long long>(srect.left, 0), t = std::max<long long>(srect.top, 0);
    long long r = std::min<long long>(srect.right, src.w), b = std::min<long long>(srect.bottom, src.h);
    if (l < r && t < b) {
      copy.kind = src.kind;
      copy.colors = src.colors;
      std::copy(src.masks, src.masks + 3, copy.masks);
      copy.mono = src.mono;
      if (copy.allocate(static_cast<int>(r - l), static_cast<int>(b - t), src.bpp)) {
        for (long long y = t; y < b; ++y) {
          if (src.bpp % 8 == 0) {
            const std::size_t px = static_cast<std::size_t>(src.bpp / 8);
            std::memcpy(copy.row(static_cast<int>(y - t)), src.row(static_cast<int>(y)) + static_cast<std::size_t>(l) * px,
                        static_cast<std::size_t>(r - l) * px);
            continue;
          }
          for (long long x = l; x < r; ++x)
            copy.put(static_cast<int>(x - l), static_cast<int>(y - t), src.get(static_cast<int>(x), static_cast<int>(y)));
        }
        sp = &copy;
        sr = RECT{static_cast<LONG>(srect.left - l), static_cast<LONG>(srect.top - t),
                  static_cast<LONG>(srect.right - l), static_cast<LONG>(srect.bottom - t)};
      }
    }
  }
  const Surface& s = *sp;
  const std::uint32_t mask = d.all_bits();
  const bool shrink_x = sw > dw, shrink_y = sh > dh;
  const bool combine = (shrink_x || shrink_y) &&
                       (stretch_mode == BLACKONWHITE || stretch_mode == WHITEONBLACK || stretch_mode == HALFTONE);
  if (!combine) {
    nearest_blit(dst, drect, mirror_x, mirror_y, s, sr, sw, sh, conv, rop, pat, rows);
    if (d.is_screen) screen_touched(drect, dst.eff.bounds());
    return;
  }
  // Source column/row of each destination column/row (nearest, centre sampling).
  // 128-bit products: extents can reach 2^32 each.
  using Wide = __int128;
  auto scale = [](long long i, long long num, long long den) {
    return static_cast<long long>(static_cast<Wide>(i) * num / den);
  };
  auto src_col = [&](long long i) {
    if (mirror_x) i = dw - 1 - i;
    return sr.left + static_cast<long long>((static_cast<Wide>(2 * i + 1) * sw) / (2 * dw));
  };
  auto src_row = [&](long long j) {
    if (mirror_y) j = dh - 1 - j;
    return sr.top + static_cast<long long>((static_cast<Wide>(2 * j + 1) * sh) / (2 * dh));
  };
  auto read = [&](long long x, long long y, bool& ok) -> std::uint32_t {
    if (x < 0 || y < 0 || x >= s.w || y >= s.h) { ok = false; return 0; }
    ok = true;
    return conv(s.get(static_cast<int>(x), static_cast<int>(y)));
  };
  auto sample = [&](long long i, long long j, bool& ok) -> std::uint32_t {
    if (!combine) return read(src_col(i), src_row(j), ok);
    long long ii = mirror_x ? dw - 1 - i : i, jj = mirror_y ? dh - 1 - j : j;
    long long x0 = sr.left + scale(ii, sw, dw), x1 = std::max(x0 + 1, sr.left + scale(ii + 1, sw, dw));
    long long y0 = sr.top + scale(jj, sh, dh), y1 = std::max(y0 + 1, sr.top + scale(jj + 1, sh, dh));
    if (!shrink_x) { x0 = src_col(i); x1 = x0 + 1; }
    if (!shrink_y) { y0 = src_row(j); y1 = y0 + 1; }
    // Bound the work per pixel for extreme ratios.
    long long stepx = std::max(1LL, (x1 - x0) / 16), stepy = std::max(1LL, (y1 - y0) / 16);
    std::uint32_t acc = stretch_mode == BLACKONWHITE ? 0xFFFFFFFFu : 0;
    long long rs = 0, gs = 0, bs = 0, n = 0;
    ok = false;
    for (long long y = y0; y < y1; y += stepy)
      for (long long x = x0; x < x1; x += stepx) {
        bool in;
        std::uint32_t v = read(x, y, in);
        if (!in) continue;
        ok = true;
        if (stretch_mode == BLACKONWHITE) acc &= v;
        else if (stretch_mode == WHITEONBLACK) acc |= v;
        else {
          COLORREF c = d.to_rgb(v);
          rs += GetRValue(c); gs += GetGValue(c); bs += GetBValue(c); ++n;
        }
      }
    if (stretch_mode == HALFTONE && n) {
      return d.from_rgb(RGB(static_cast<BYTE>(rs / n), static_cast<BYTE>(gs / n), static_cast<BYTE>(bs / n)));
    }
    return acc & mask;
  };
  const Rop3 code(rop);
  dst.eff.clip_rect(drect, [&](const RECT& c) {
    for (LONG y = c.top; y < c.bottom; ++y) {
      const long long j = y - drect.top;
      const int py = uses_p ? wrap(static_cast<long long>(y) - pat.oy, pat.h) : 0;
      for (LONG x = c.left; x < c.right; ++x) {
        bool ok;
        const std::uint32_t sv = sample(x - drect.left, j, ok);
        if (ok) blit_pixel(d, x, y, sv, rop, code, pat, py, mask);
      }
    }
  });
  if (d.is_screen) screen_touched(drect, dst.eff.bounds());
}

namespace {

// Normalises a signed extent: -w at origin x covers x-w+1 .. x, mirrored.
void norm_extent(long long org, long long ext, long long& lo, long long& hi, bool& mirror) {
  if (ext >= 0) {
    lo = org;
    hi = org + ext;
    mirror = false;
  } else {
    lo = org + ext + 1;
    hi = org + 1;
    mirror = true;
  }
}

LONG clampl(long long v) { return static_cast<LONG>(std::clamp<long long>(v, -(1LL << 30) - (1LL << 29), (1LL << 30) + (1LL << 29))); }

// Blit from a DC (or a plain surface) with logical coordinates on both sides.
BOOL do_blit(Dc* d, int x, int y, int w, int h, Surface* src_surf, Dc* s, long long sx, long long sy, int sw, int sh,
             DWORD rop, bool stretch) {
  std::uint8_t code = static_cast<std::uint8_t>((rop >> 16) & 0xFF);
  long long dl, dr, dt, db, sl, sr, st, sb;
  bool mx1, my1, mx2, my2;
  norm_extent(d->dxl(x), w, dl, dr, mx1);
  norm_extent(d->dyl(y), h, dt, db, my1);
  norm_extent(s ? s->dxl(sx) : sx, stretch ? sw : w, sl, sr, mx2);
  norm_extent(s ? s->dyl(sy) : sy, stretch ? sh : h, st, sb, my2);
  if (!stretch) { mx1 = my1 = mx2 = my2 = false; }
  RECT drect{clampl(dl), clampl(dt), clampl(dr), clampl(db)};
  RECT srect{clampl(sl), clampl(st), clampl(sr), clampl(sb)};
  Converter conv = make_converter(*src_surf, *d->surf, s, d);
  stretch_blit(*d, drect, mx1 != mx2, my1 != my2, *src_surf, srect, conv, code, d->st.stretch_mode);
  return TRUE;
}

// The ternary code of a raster operation.
std::uint8_t rop_code(DWORD rop) { return static_cast<std::uint8_t>((rop >> 16) & 0xFF); }

}  // namespace
}  // namespace plat::gdi

using namespace plat::gdi;

BOOL BitBlt(HDC hd, int x, int y, int w, int h, HDC hs, int sx, int sy, DWORD rop) {
  Dc* d = drawable_dc(hd);
  if (!d) return FALSE;
  if (!rop_uses_source(rop_code(rop))) return PatBlt(hd, x, y, w, h, rop);
  Dc* s = drawable_dc(hs);
  if (!s) return FALSE;
  if (w < 0) { x += w; sx += w; w = -w; }
  if (h < 0) { y += h; sy += h; h = -h; }
  std::shared_ptr<Surface> keep = s->surf;
  return do_blit(d, x, y, w, h, keep.get(), s, sx, sy, w, h, rop, false);
}

BOOL StretchBlt(HDC hd, int x, int y, int w, int h, HDC hs, int sx, int sy, int sw, int sh, DWORD rop) {
  Dc* d = drawable_dc(hd);
  if (!d) return FALSE;
  if (!rop_uses_source(rop_code(rop))) return PatBlt(hd, x, y, w, h, rop);
  Dc* s = drawable_dc(hs);
  if (!s) return FALSE;
  if (w == 0 || h == 0 || sw == 0 || sh == 0) return TRUE;
  std::shared_ptr<Surface> keep = s->surf;
  return do_blit(d, x, y, w, h, keep.get(), s, sx, sy, sw, sh, rop, true);
}

int StretchDIBits(HDC hd, int x, int y, int w, int h, int sx, int sy, int sw, int sh, const void* bits,
                  const BITMAPINFO* info, UINT usage, DWORD rop) {
  Dc* d = drawable_dc(hd);
  if (!d) return 0;
  if (!rop_uses_source(rop_code(rop))) return PatBlt(hd, x, y, w, h, rop) ? 1 : 0;
  DibFormat f;
  if (!bits || !parse_dib_header(info, 0, usage, f)) return 0;
  std::vector<std::uint8_t> decoded;
  if (f.compression == BI_RLE8 || f.compression == BI_RLE4) {
    DWORD size = info->bmiHeader.biSizeImage;
    if (!size || !decode_rle(f, static_cast<const std::uint8_t*>(bits), size, decoded)) return 0;
    bits = decoded.data();
  }
  if (w == 0 || h == 0 || sw == 0 || sh == 0) return 0;
  Surface src;
  surface_format_from_dib(f, src, d);
  view_dib_bits(f, bits, f.h, src);
  Converter conv = make_converter(src, *d->surf, nullptr, d);
  if (usage == DIB_PAL_COLORS && d->surf->kind == PixKind::Sys8) {
    // Palette-relative tables map straight to the selected palette's system indices.
    conv.mode = Converter::kLut;
    conv.lut.assign(std::size_t{1} << f.bpp, 0);
    PaletteObj* pal = d->palette();
    for (std::size_t i = 0; i < f.pal_indices.size() && i < conv.lut.size(); ++i)
      conv.lut[i] = pal ? pal->system_index(f.pal_indices[i]) : 0;
  }
  // Source coordinates: bottom-up DIBs count y from their lower-left corner.
  long long sl, sr, st, sb;
  bool mx2, my2, mx1, my1;
  norm_extent(sx, sw, sl, sr, mx2);
  norm_extent(sy, sh, st, sb, my2);
  if (!f.top_down) {
    long long t = f.h - sb, b = f.h - st;
    st = t;
    sb = b;
  }
  long long dl, dr, dt, db;
  norm_extent(d->dxl(x), w, dl, dr, mx1);
  norm_extent(d->dyl(y), h, dt, db, my1);
  RECT drect{clampl(dl), clampl(dt), clampl(dr), clampl(db)};
  RECT srect{clampl(sl), clampl(st), clampl(sr), clampl(sb)};
  stretch_blit(*d, drect, mx1 != mx2, my1 != my2, src, srect, conv, static_cast<std::uint8_t>((rop >> 16) & 0xFF),
               d->st.stretch_mode);
  return std::abs(sh);
}

int SetDIBitsToDevice(HDC hd, int x, int y, DWORD w, DWORD h, int sx, int sy, UINT start, UINT lines,
                      const void* bits, const BITMAPINFO* info, UINT usage) {
  Dc* d = drawable_dc(hd);
  if (!d) return 0;
  DibFormat f;
  if (!bits || !parse_dib_header(info, 0, usage, f)) return 0;
  std::vector<std::uint8_t> decoded;
  if (f.compression == BI_RLE8 || f.compression == BI_RLE4) {
    DWORD size = info->bmiHeader.biSizeImage;
    if (!size || !decode_rle(f, static_cast<const std::uint8_t*>(bits), size, decoded)) return 0;
    bits = decoded.data();
    start = 0;
    lines = static_cast<UINT>(f.h);
  }
  if (start >= static_cast<UINT>(f.h) || lines == 0) return 0;
  lines = std::min<UINT>(lines, static_cast<UINT>(f.h) - start);
  if (w == 0 || h == 0 || w > (1u << 30) || h > (1u << 30)) return 0;
  Surface src;
  surface_format_from_dib(f, src, d);
  view_dib_bits(f, bits, static_cast<int>(lines), src);
  Converter conv = make_converter(src, *d->surf, nullptr, d);
  if (usage == DIB_PAL_COLORS && d->surf->kind == PixKind::Sys8) {
    conv.mode = Converter::kLut;
    conv.lut.assign(std::size_t{1} << f.bpp, 0);
    PaletteObj* pal = d->palette();
    for (std::size_t i = 0; i < f.pal_indices.size() && i < conv.lut.size(); ++i)
      conv.lut[i] = pal ? pal->system_index(f.pal_indices[i]) : 0;
  }
  // The band of rows in the buffer; ySrc counts from the lower-left corner for
  // bottom-up DIBs.
  long long top_v = f.top_down ? static_cast<long long>(sy) - start
                               : static_cast<long long>(start) + lines - sy - static_cast<long long>(h);
  RECT drect{clampl(d->dxl(x)), clampl(d->dyl(y)), clampl(d->dxl(x) + w), clampl(d->dyl(y) + h)};
  RECT srect{clampl(sx), clampl(top_v), clampl(static_cast<long long>(sx) + w), clampl(top_v + h)};
  stretch_blit(*d, drect, false, false, src, srect, conv, 0xCC, COLORONCOLOR);
  return static_cast<int>(lines);
}

BOOL ScrollDC(HDC hd, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update, LPRECT update_rect) {
  Dc* d = drawable_dc(hd);
  if (!d) return FALSE;
  Surface& s = *d->surf;
  const int ox = d->dx(0), oy = d->dy(0);  // logical (0,0) in surface coordinates
  RECT area;
  if (scroll) {
    area = RECT{std::min(scroll->left, scroll->right), std::min(scroll->top, scroll->bottom),
                std::max(scroll->left, scroll->right), std::max(scroll->top, scroll->bottom)};
  } else {
    RECT b;
    GetClipBox(hd, &b);
    area = b;
  }
  if (clip) {
    RECT c{std::min(clip->left, clip->right), std::min(clip->top, clip->bottom),
           std::max(clip->left, clip->right), std::max(clip->top, clip->bottom)};
    area = RECT{std::max(area.left, c.left), std::max(area.top, c.top), std::min(area.right, c.right),
                std::min(area.bottom, c.bottom)};
  }
  // Offsets beyond the area move nothing; bounding them keeps the sums in range.
  dx = static_cast<int>(std::clamp<long long>(dx, -raster::kCoordLimit, raster::kCoordLimit));
  dy = static_cast<int>(std::clamp<long long>(dy, -raster::kCoordLimit, raster::kCoordLimit));
  auto lim = [](LONG v) { return std::clamp<LONG>(v, -(1 << 29), 1 << 29); };
  area = RECT{lim(area.left), lim(area.top), lim(area.right), lim(area.bottom)};
  Region uncovered;
  if (area.right > area.left && area.bottom > area.top) {
    // Pixels move inside `area`: the destination is the area shifted, kept inside it.
    RECT moved{area.left + dx, area.top + dy, area.right + dx, area.bottom + dy};
    RECT dst{std::max(area.left, moved.left), std::max(area.top, moved.top), std::min(area.right, moved.right),
             std::min(area.bottom, moved.bottom)};
    if (dst.right > dst.left && dst.bottom > dst.top) {
      RECT drect{dst.left + ox, dst.top + oy, dst.right + ox, dst.bottom + oy};
      RECT srect{drect.left - dx, drect.top - dy, drect.right - dx, drect.bottom - dy};
      Converter conv;
      conv.mode = Converter::kIdentity;
      stretch_blit(*d, drect, false, false, s, srect, conv, 0xCC, COLORONCOLOR);
    }
    uncovered = Region(area);
    if (dst.right > dst.left && dst.bottom > dst.top) uncovered.subtract_rect(dst);
  }
  if (update) {
    if (Region* r = region_from_handle(update)) *r = uncovered;
  }
  if (update_rect) *update_rect = uncovered.bounds();
  return TRUE;
}
