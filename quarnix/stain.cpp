/*
 * Grows a random picture ring by ring in one tile and copies each ring to the others. Allocate
 * takes the tables and the strip buffer, Start picks generator and nodes and fills the tables, and
 * each Step draws up to four rings from them. When the tile is full, Step sets the holding time
 * and calls Start itself for the next picture. All of them share g_stain, and Start must follow
 * Allocate, because it needs the area size and the tables set there.
 */
#include "stain.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>

#include "dib.h"
#include "win_crt.h"

namespace quarnix {

StainState g_stain;

namespace {

using u32 = std::uint32_t;
using i32 = std::int32_t;

// Sums and products are formed in u32, where overflow wraps by definition, and then read back as
// signed; the same overflow in i32 would be undefined.
i32 wrap(u32 v) { return static_cast<i32>(v); }
// Truncating division that cannot trap on INT32_MIN / -1.
i32 divide(i32 a, i32 b) {
  // Negating in u32 leaves INT32_MIN as it is. A zero divisor must be ruled out by the caller, as
  // weighted() and field() do.
  if (b == -1) return wrap(0u - static_cast<u32>(a));
  return a / b;
}
i32 shr(i32 v, int n) { return v >> n; }  // arithmetic for negatives (C++20)

// Leaves target alone when the control has no usable source, so the value read by start_op stays
// in force. The mapped level is not limited here; step_op clamps it afterwards.
bool follow(EffectModule* m, int slot, int& target) {
  ModuleControl& c = m->controls[slot];
  if (!ModuleSourceUsable(c.source)) return false;
  target = static_cast<int>(MapLevelToRange(c.source, c.phase, static_cast<float>(c.Sense),
                                            static_cast<float>(c.RangeLo), static_cast<float>(c.RangeHi)));
  return true;
}

// The outline being drawn. All four edges belong to it, so its width is right - left + 1, and a
// ring with top == bottom is a plain line.
struct Ring {
  int left, top, right, bottom;
  void grow() { --left, --top, ++right, ++bottom; }
};

// The distances of one point to the nodes.
struct Dist {
  i32 d2[4];
};
// Adds one column entry and one row entry per node. The clamp keeps the lookup within the rows
// that FillStainTables writes, 0 to lastX + 1 and 0 to lastY + 1.
Dist distances(const StainState& s, int x, int y) {
  x = std::clamp(x, 0, s.lastX + 1);
  y = std::clamp(y, 0, s.lastY + 1);
  Dist d{};
  for (int j = 0; j < s.N; ++j)
    d.d2[j] = wrap(static_cast<u32>(s.dx2[x * kStainTableWidth + j]) + static_cast<u32>(s.dy2[y * kStainTableWidth + j]));
  return d;
}

// Scales a distance so that the area's diagonal counts as 236: 25 pixels with a diagonal of 50
// give 118. A squared distance that wrapped to a negative counts as 0.
i32 ring_dist(const StainState& s, i32 d2) {
  if (s.diag <= 0 || d2 < 0) return 0;
  return static_cast<i32>(std::sqrt(static_cast<double>(d2)) / s.diag * 236.0);
}

// Four times the mean node colour weighted by squared distance, so farther nodes weigh more.
// Squares 100 and 300 with colours 200 and 20 give W = 26000 and s2 = 400 >> 2 = 100, hence 260,
// which StainIndex turns into 24. Sums of 0 to 3 shift to 0 and would divide by zero.
i32 weighted(const StainState& s, const Dist& d) {
  u32 W = 0, S = 0;
  for (int j = 0; j < s.N; ++j) {
    W += static_cast<u32>(d.d2[j]) * static_cast<u32>(s.nodes[j].colour);
    S += static_cast<u32>(d.d2[j]);
  }
  const i32 s2 = shr(wrap(S), 2);
  return s2 == 0 ? 0 : divide(wrap(W), s2);
}

i32 field(const StainState& s, const Dist& d, int x, int y) {
  i32 sx = 0, sy = 0;
  for (int j = 0; j < s.N; ++j) {
    // A point on a node would divide by zero below. The whole field becomes 0 there, which also
    // discards what earlier nodes added.
    if (d.d2[j] == 0) {
      sx = sy = 0;
      break;
    }
    const u32 ex = static_cast<u32>(s.nodes[j].x - x), ey = static_cast<u32>(s.nodes[j].y - y);
    const u32 c = static_cast<u32>(s.nodes[j].colour);
    // The shift by 4 carries four bits of fraction through the division and the sum; the shifts
    // after the loop drop them again.
    sx = wrap(static_cast<u32>(sx) + static_cast<u32>(divide(wrap((ex * ex * ey * c) << 4), d.d2[j])));
    sy = wrap(static_cast<u32>(sy) + static_cast<u32>(divide(wrap((ey * ex * ey * c) << 4), d.d2[j])));
  }
  sx = shr(sx, 4);
  sy = shr(sy, 4);
  const i32 q = wrap(static_cast<u32>(sx) * static_cast<u32>(sx) + static_cast<u32>(sy) * static_cast<u32>(sy));
  return shr(FieldRoot(q), 7);
}

// Cuts generator 1's palette index into stretches of 20 numbered 0, 1, 2, 0 and so on: 45 is in
// band 2, 60 in band 0. StainIndex returns an unsigned byte, so the result is never negative and
// can index a table.
int band(const StainState& s, int x, int y) { return (StainIndex(StainValue(s, 1, x, y)) / 20) % 3; }

// A positive height means a bottom-up bitmap: the first buffer row appears at the bottom of the
// strip.
void set_header(StainState& s, int width, int height) {
  auto* h = reinterpret_cast<BITMAPINFOHEADER*>(s.info.get());
  h->biWidth = width;
  h->biHeight = height;
}

// With DIB_PAL_COLORS the colour table holds indices into the palette selected in the DC, so the
// strip follows that palette.
void draw_strip(EffectModule* m, StainState& s, int x, int y, int width, int height) {
  set_header(s, width, height);
  SetDIBitsToDevice(m->dc, x, y, static_cast<DWORD>(width), static_cast<DWORD>(height), 0, 0, 0,
                    static_cast<UINT>(height), s.rowBuffer.get(), reinterpret_cast<const BITMAPINFO*>(s.info.get()),
                    DIB_PAL_COLORS);
}

// Fills the row buffer with one value per pixel (row) or one per 4-byte row (column).
template <class Value>
bool fill(StainState& s, int count, bool column, Value value) {
  // Bitmap rows are padded to 4 bytes, so a column one pixel wide needs 4 bytes per pixel. A strip
  // that does not fit is refused and its edge is left undrawn.
  const std::size_t need = static_cast<std::size_t>(count) * (column ? 4 : 1);
  if (count <= 0 || need > s.rowBytes) return false;
  std::memset(s.rowBuffer.get(), 0, need);
  for (int k = 0; k < count; ++k) s.rowBuffer[static_cast<std::size_t>(k) * (column ? 4 : 1)] = value(k);
  return true;
}

// The picture is shown upside down within the tile: the values of the top row go to the bottom
// edge and the reverse. The columns agree with this because draw_strip puts their first value
// lowest.
void draw_plain(EffectModule* m, StainState& s, const Ring& r, int ringW, int ringH) {
  auto g = [&](int x, int y) { return StainIndex(StainValue(s, s.T, x, y)); };
  if (fill(s, ringW, false, [&](int k) { return g(r.left + k, r.top); })) draw_strip(m, s, r.left, r.bottom, ringW, 1);
  if (fill(s, ringW, false, [&](int k) { return g(r.left + k, r.bottom); })) draw_strip(m, s, r.left, r.top, ringW, 1);
  if (fill(s, ringH, true, [&](int k) { return g(r.left, r.top + k); })) draw_strip(m, s, r.left, r.top, 1, ringH);
  if (fill(s, ringH, true, [&](int k) { return g(r.right, r.top + k); })) draw_strip(m, s, r.right, r.top, 1, ringH);
}

// Needs F above 0. Takes samples along the top edge and on down the right edge, then lays them out
// forwards and backwards in stretches. A ring from 0 to 100 with F = 4 gives px = 26.
void draw_folded(EffectModule* m, StainState& s, const Ring& r, int ringW, int ringH) {
  const int px = (r.right - r.left) / s.F + 1, py = (r.bottom - r.top) / s.F + 1;
  // A backward stretch starts at sample px or py itself, one past the forward stretch, hence the
  // extra entry. Entries the two loops do not reach stay 0.
  const int count = std::max(px, py) + 1;
  std::unique_ptr<std::uint8_t[]> samples(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(count) + 10]());
  if (!samples) return;
  int n = 0;
  for (int x = r.left; x < r.right && n < count; ++x) samples[n++] = StainIndex(StainValue(s, s.T, x, r.top));
  for (int y = r.top; y < r.bottom && n < count; ++y) samples[n++] = StainIndex(StainValue(s, s.T, r.right, y));
  if (fill(s, ringW, false, [&](int k) { return samples[FoldedSample(k, px)]; })) {
    draw_strip(m, s, r.left, r.bottom, ringW, 1);
    // Only the bottom edge is drawn from the samples; the top edge is copied from it, starting one
    // pixel further left when px < py.
    BitBlt(m->dc, r.left, r.top, ringW, 1, m->dc, px < py ? r.left - 1 : r.left, r.bottom, SRCCOPY);
  }
  if (fill(s, ringH, true, [&](int k) { return samples[FoldedSample(k, py)]; })) {
    draw_strip(m, s, r.left, r.top, 1, ringH);
    BitBlt(m->dc, r.right, r.top, 1, ringH, m->dc, py < px ? r.left + 1 : r.left, r.top, SRCCOPY);
  }
}

// Returns 0 after a failure too; Step then finds no buffers and returns 42. Setting nextStart to
// the present lets the first picture begin without a wait.
std::int32_t allocate_op(EffectModule* m) {
  if (!AllocateStainTables(g_stain, m->width, m->height)) {
    OutputDebugString("Could not allocate buffers");
    return 0;
  }
  g_stain.nextStart = GetTickCount();
  return 0;
}

// Runs for the first picture and again from step_op after each finished one. The controls are
// randomized and their sources applied before any value is read.
std::int32_t start_op(EffectModule* m) {
  StainState& s = g_stain;
  RandomizeControls(m);
  ApplyControlSources(m);
  s.N = std::clamp(m->value(0), 2, 4);
  s.F = std::max(0, 2 * m->value(1));
  s.T = m->value(2);
  s.durationMs = static_cast<u32>(m->value(3)) * 1000u;
  s.tilesX = std::max(1, m->value(10));
  s.tilesY = std::max(1, m->value(11));
  s.tileType = m->value(12);
  // A type outside 0..9 asks for a random generator and also draws the node count anew, from 2 up
  // to the chosen number: 4 gives 2 to 4. The clamp to at least 2 keeps the divisor s.N - 1 above
  // 0.
  if (s.T > 9 || s.T < 0) {
    s.N = 2 + crt_rand() % (s.N - 1);
    s.T = crt_rand() % kStainGenerators;
  }
  s.growth = 0;
  if (m->dc) SetStretchBltMode(m->dc, COLORONCOLOR);
  // fx and fy are the steps per pixel of generator 3. With four nodes they stay within 0 to 0.32,
  // so a value lasts at least three pixels.
  s.fx = (4.0f * static_cast<float>(s.N) * 0.02f) * (static_cast<float>(crt_rand()) * (1.0f / 32767.0f));
  s.fy = (4.0f * static_cast<float>(s.N) * 0.02f) * (static_cast<float>(crt_rand()) * (1.0f / 32767.0f));
  // Nodes need an area of more than 8 pixels each way; a smaller one is never drawn.
  s.drawable = s.lastX > 8 && s.lastY > 8 && s.lastX == m->width - 1 && s.lastY == m->height - 1;
  // The comparison with m->width and m->height also stops drawing when the area has changed since
  // the tables were sized.
  if (!s.drawable) return 0;
  s.diag = static_cast<int>(std::sqrt(static_cast<double>(s.lastX) * s.lastX + static_cast<double>(s.lastY) * s.lastY));
  for (int i = 0; i < s.N; ++i) {
    // With lastX = 63 this gives columns 4 to 58. The test above guarantees that lastX - 8 is at
    // least 1.
    s.nodes[i].x = 4 + crt_rand() % (s.lastX - 8);
    s.nodes[i].y = 4 + crt_rand() % (s.lastY - 8);
    // Even nodes take colours 177..235 and odd ones 0..58, so neighbours in the list come from
    // opposite ends of the palette.
    s.nodes[i].colour = i % 2 == 0 ? 235 - crt_rand() % 59 : crt_rand() % 59;
  }
  // The tables belong to the present nodes and must be filled again whenever these move.
  if (s.allocated()) FillStainTables(s);
  return 0;
}

// Returns 42 when it draws nothing because buffers are missing, the area is too small or the last
// picture is still held; otherwise 0.
std::int32_t step_op(EffectModule* m) {
  StainState& s = g_stain;
  if (!s.allocated() || !s.drawable) return 42;
  // The signed difference stays right when the tick count wraps: now 0xFFFFFFF0 and nextStart 0x10
  // give -32, still waiting.
  if (static_cast<i32>(GetTickCount() - s.nextStart) < 0) return 42;
  follow(m, 10, s.tilesX);
  follow(m, 11, s.tilesY);
  follow(m, 1, s.F);
  // A source may deliver 0 or less, and the tile counts are divisors just below.
  s.tilesX = std::max(1, s.tilesX);
  s.tilesY = std::max(1, s.tilesY);
  s.F = std::max(0, s.F);
  const int tw = s.lastX / s.tilesX, th = s.lastY / s.tilesY;
  Ring ring;
  // The seed is a line on the tile's longer middle axis, so that equal growth reaches all four
  // edges together. For tw = 50 and th = 30, r is 15: the line spans x 15..35 at y 15, and 15
  // growths make it 0..50 by 0..30.
  if (th < tw) {
    const int r = th / 2;
    ring = Ring{r, r, tw - r, r};
  } else {
    const int r = tw / 2;
    ring = Ring{r, r, r, th - r};
  }
  ring.left -= s.growth, ring.top -= s.growth, ring.right += s.growth, ring.bottom += s.growth;
  // ring is where the pixels are drawn, ring0 the same outline in tile (0, 0). The end test uses
  // ring0, so it works alike when drawing moves to another tile.
  Ring ring0 = ring;
  // If the first tile is not admitted, drawing moves to its right or lower neighbour. With a
  // single tile there is none, and -1 ends the picture at once.
  if (!TileAdmitted(0, 0, s.tileType)) {
    if (s.tilesX >= 2) {
      ring.left += tw, ring.right += tw;
    } else if (s.tilesY >= 2) {
      ring.top += th, ring.bottom += th;
    } else {
      ring0.left = -1;
    }
  }
  for (int round = 0; round < 4; ++round) {
    if (ring0.left < 0 || ring0.top < 0) {
      // This must come before start_op, which replaces durationMs with the next picture's value;
      // the finished picture is held for its own time.
      s.nextStart = GetTickCount() + s.durationMs;
      start_op(m);
      return 0;
    }
    const int ringW = ring.right - ring.left + 1, ringH = ring.bottom - ring.top + 1;
    if (s.F == 0)
      draw_plain(m, s, ring, ringW, ringH);
    else
      draw_folded(m, s, ring, ringW, ringH);
    if (s.tilesX + s.tilesY > 1)
      CopyRingToTiles(m->dc, s.tilesX, s.tilesY, tw, th, s.tileType, ringW, ringH, ring.left, ring.top, ring.right,
                      ring.bottom, ring0.left, ring0.top, ring0.right, ring0.bottom);
    ring.grow();
    ring0.grow();
    s.growth += 1;
  }
  return 0;
}

// The empty pointers make allocated() false, so Step returns 42 until Allocate has run again.
std::int32_t release_op(EffectModule*) {
  StainState& s = g_stain;
  s.dx2.reset();
  s.dy2.reset();
  s.rowBuffer.reset();
  s.info.reset();
  s.rowBytes = 0;
  return 0;
}

}  // namespace

void InstallStainOps(EffectModule* m) {
  m->Allocate = allocate_op;
  m->Start = start_op;
  m->Step = step_op;
  m->Release = release_op;
  m->state = &g_stain;
}

// Builds everything in locals and moves it into the state only when all four allocations
// succeeded. After a failure the state holds no buffers, though lastX and lastY are already
// changed.
bool AllocateStainTables(StainState& s, int width, int height) {
  s.dx2.reset();
  s.dy2.reset();
  s.rowBuffer.reset();
  s.info.reset();
  s.rowBytes = 0;
  s.lastX = width - 1;
  s.lastY = height - 1;
  if (width <= 0 || height <= 0) return false;
  // Sized for the longest column at 4 bytes a row: a 31 x 41 area gets 40 * 4 + 16 = 176 bytes,
  // and 41 rows need 164.
  const std::size_t rowBytes = static_cast<std::size_t>(std::max(s.lastX, s.lastY)) * 4 + 16;
  std::unique_ptr<i32[]> dx2(new (std::nothrow) i32[static_cast<std::size_t>(width + 2) * kStainTableWidth]());
  std::unique_ptr<i32[]> dy2(new (std::nothrow) i32[static_cast<std::size_t>(height + 2) * kStainTableWidth]());
  std::unique_ptr<std::uint8_t[]> row(new (std::nothrow) std::uint8_t[rowBytes]());
  std::unique_ptr<std::uint8_t[]> info(new (std::nothrow) std::uint8_t[1064]());
  if (!dx2 || !dy2 || !row || !info) return false;
  auto* h = reinterpret_cast<BITMAPINFOHEADER*>(info.get());
  h->biSize = sizeof(BITMAPINFOHEADER);
  h->biWidth = width;
  h->biHeight = 1;
  h->biPlanes = 1;
  h->biBitCount = 8;
  h->biCompression = BI_RGB;
  h->biClrUsed = 236;
  // DIB_PAL_COLORS expects 16-bit palette indices here instead of RGB entries. The table maps each
  // value to itself.
  auto* table = reinterpret_cast<std::uint16_t*>(info.get() + sizeof(BITMAPINFOHEADER));
  for (int i = 0; i < 236; ++i) table[i] = static_cast<std::uint16_t>(i);
  s.dx2 = std::move(dx2);
  s.dy2 = std::move(dy2);
  s.rowBuffer = std::move(row);
  s.rowBytes = rowBytes;
  s.info = std::move(info);
  return true;
}

// Splitting the squared distance into a column part and a row part leaves one addition per node
// and pixel. Only the first N entries of a row are written.
void FillStainTables(StainState& s) {
  for (int y = 0; y <= s.lastY + 1; ++y)
    for (int j = 0; j < s.N; ++j) {
      const i32 e = y - s.nodes[j].y;
      s.dy2[y * kStainTableWidth + j] = e * e;
    }
  for (int x = 0; x <= s.lastX + 1; ++x)
    for (int j = 0; j < s.N; ++j) {
      const i32 e = x - s.nodes[j].x;
      s.dx2[x * kStainTableWidth + j] = e * e;
    }
}

std::int32_t FieldRoot(std::int32_t q) {
  // field() can pass a negative, since its sum of squares may wrap. The square root would then be
  // NaN, whose conversion to an integer is undefined.
  if (q < 0) return INT32_MIN;
  return static_cast<i32>(std::sqrt(static_cast<double>(q)));
}

// Needs tables filled for the current nodes. Generators 0, 2 and 4 join the ring distances by
// exclusive or, sum and or; 6 to 9 call lower generators, never each other, so the recursion ends
// quickly. Results may be negative or above 235 and need StainIndex before drawing.
std::int32_t StainValue(const StainState& s, int T, int x, int y) {
  const Dist d = distances(s, x, y);
  switch (T) {
    case 0: {
      i32 v = 0;
      for (int j = 0; j < s.N; ++j) v ^= ring_dist(s, d.d2[j]);
      return v;
    }
    case 1:
      return weighted(s, d);
    case 2: {
      u32 v = 0;
      for (int j = 0; j < s.N; ++j) v += static_cast<u32>(ring_dist(s, d.d2[j]));
      return wrap(v);
    }
    case 3: {
      const i32 a = static_cast<i32>(std::floor(static_cast<float>(x) * s.fx)) % 236;
      const i32 b = static_cast<i32>(std::floor(static_cast<float>(y) * s.fy)) % 236;
      // Both operands are below 236, but their exclusive or can reach 255: 128 ^ 127 = 255 becomes
      // index 19.
      return a ^ b;
    }
    case 4: {
      i32 v = 0;
      for (int j = 0; j < s.N; ++j) v |= ring_dist(s, d.d2[j]);
      return v;
    }
    case 5:
      return field(s, d, x, y);
    case 6:
      return StainValue(s, (x + y) % 2 == 0 ? 1 : 2, x, y);
    case 7: {
      static const int kBand[3] = {0, 1, 4};
      return StainValue(s, kBand[band(s, x, y)], x, y);
    }
    case 8:
      // The band is taken at (x, y) itself, the value possibly at the mirrored point: with lastX =
      // 100, column 10 in band 1 shows the value of column 90.
      switch (band(s, x, y)) {
        case 0: return StainValue(s, 0, x, y);
        case 1: return StainValue(s, 0, s.lastX - x, y);
        default: return StainValue(s, 0, x, s.lastY - y);
      }
    case 9:
      switch (band(s, x, y)) {
        case 0: return StainValue(s, 1, s.lastX - x, y);
        case 1: return StainValue(s, 1, x, s.lastY - y);
        default: return StainValue(s, 1, s.lastX - x, s.lastY - y);
      }
    default:
      return 0;
  }
}

}  // namespace quarnix
