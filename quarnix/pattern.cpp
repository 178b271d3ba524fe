/*
 * Paints a pattern as nested one-pixel rectangles working inward from the edge, up to three in a
 * step, and copies them to the other tiles. Most pattern types look a pixel's palette index up in
 * per-column and per-row averages of a wave table, which the start builds from control and random
 * settings. Allocation must come first, since it sizes the buffers and sets the flag that the
 * start and the step test. When the rectangles close up, the step sets a hold time and runs the
 * start again for the next pattern. All of this shares the one g_pattern.
 */
#include "pattern.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "dib.h"
#include "module_table.h"
#include "palette.h"
#include "win_crt.h"

namespace quarnix {

PatternState g_pattern;

namespace {

float unit_rand() { return static_cast<float>(crt_rand()) / 32767.0f; }

bool usable_level(EffectModule* m, int slot, float& level) {
  ModuleControl& c = m->controls[slot];
  if (!ModuleSourceUsable(c.source)) return false;
  level = MapLevelToRange(c.source, c.phase, static_cast<float>(c.Sense), static_cast<float>(c.RangeLo),
                          static_cast<float>(c.RangeHi));
  return true;
}

// Takes 64 bits so that a sum of two samples or the lowest int can be negated, and holds the
// result to the largest int: -2147483648 gives 2147483647.
int iabs(std::int64_t v) { return static_cast<int>(std::min<std::int64_t>(v < 0 ? -v : v, 0x7FFFFFFF)); }

// The generators' view of the state: sums, waves and the small formulas they share.
struct Gen {
  const PatternState& s;
  int C(int x) const { return s.colSums[x]; }
  int R(int y) const { return s.rowSums[y]; }
  int Q(int S) const { return (S / s.bandSize) & 3; }
  // Needs S of zero or more, since a negative remainder would become a byte outside the 236
  // palette entries. With shift 6, 16383 gives 255 and so entry 19.
  std::uint8_t out(int S) const { return static_cast<std::uint8_t>((S >> s.shift) % 236); }
  int W(int k, int x, int y) const {
    const int a = crt::to_int(static_cast<float>(x) / s.freqX[k]) & 2047;
    const int b = crt::to_int(static_cast<float>(y) / s.freqY[k]) & 2047;
    return iabs(static_cast<std::int64_t>(s.waveTable[a]) + s.waveTable[b]);
  }
  // The XOR of two values under 236 can reach 255 (235 ^ 20), so the callers take a remainder
  // again. y0 is the row before turbulence, while x is the column after it.
  int tex(int x, int y0) const {
    return (crt::to_int(static_cast<float>(x) * s.texX) % 236) ^ (crt::to_int(static_cast<float>(y0) * s.texY) % 236);
  }
  int sum_w(int x, int y) const {
    std::int64_t t = 0;
    for (int k = 0; k < s.waves; ++k) t += W(k, x, y);
    return static_cast<int>(t / s.waves);
  }
  void T(int& x, int& y) const {
    if (s.turbulenceOn) PatternTurbulence(s, x, y);
  }
  // The three alternatives chosen by a band or parity code 1..3 (absolute sums).
  int alt_abs(int code, int S, int x, int y, int xb, int yb) const {
    switch (code) {
      case 1: return std::abs(C(xb) + R(yb));
      case 2: return std::abs(R(yb) + C(x));
      case 3: return std::abs(C(xb) + R(y));
      default: return S;
    }
  }
  int alt(int code, int S, int x, int y, int xb, int yb) const {
    switch (code) {
      case 1: return R(yb) + C(xb);
      case 2: return R(yb) + C(x);
      case 3: return R(y) + C(xb);
      default: return S;
    }
  }
};

// A v equal to turbulenceScale is one full turn of 2048 table entries, so a quarter of it reads
// index 512; the mask wraps larger values.
float sine_factor(const PatternState& s, float v) {
  return static_cast<float>(SineTable[crt::to_int(v / s.turbulenceScale * 2048.0f) & 2047]) / 32766.0f;
}

void displace(int& x, int& y, float f) {
  x = iabs(crt::to_int(static_cast<float>(x) * f));
  y = iabs(crt::to_int(static_cast<float>(y) * f));
}

void rule1(const PatternState& s, int& x, int& y) {
  displace(x, y, sine_factor(s, static_cast<float>(s.rowSums[y] + s.colSums[x])));
}

void free_buffers(PatternState& s) {
  s.colSums.reset();
  s.rowSums.reset();
  s.waveTable.reset();
  s.lineBuffer.reset();
  s.stripHeader.reset();
  s.allocated = false;
}

// Rewrites the size in the one shared header, so an earlier pointer sees the new size too. The
// positive height makes the first line in the buffer the bottom one on screen.
BITMAPINFO* header(PatternState& s, int width, int height) {
  auto* bi = reinterpret_cast<BITMAPINFO*>(s.stripHeader.get());
  bi->bmiHeader.biWidth = width;
  bi->bmiHeader.biHeight = height;
  return bi;
}

void draw_ring(EffectModule* m, PatternState& s, const RECT& r) {
  HDC dc = m->dc;
  const int w = r.right - r.left + 1, h = r.bottom - r.top + 1;
  std::uint8_t* line = s.lineBuffer.get();
  if (s.folding <= 0) {
    BITMAPINFO* bi = header(s, s.width, 1);
    // The pattern is painted upside down: row r.top goes to r.bottom and the other way round. The
    // columns agree with this at the corners because their first byte is the bottom pixel.
    for (int i = 0; i < w; ++i) line[i] = PatternPixel(s, r.left + i, r.top);
    StretchDIBits(dc, r.left, r.bottom, w, 1, 0, 0, w, 1, line, bi, DIB_PAL_COLORS, SRCCOPY);
    for (int i = 0; i < w; ++i) line[i] = PatternPixel(s, r.left + i, r.bottom);
    StretchDIBits(dc, r.left, r.top, w, 1, 0, 0, w, 1, line, bi, DIB_PAL_COLORS, SRCCOPY);
    bi = header(s, 1, s.height);
    for (int i = 0; i < h; ++i) line[4 * i] = PatternPixel(s, r.left, r.top + i);
    StretchDIBits(dc, r.left, r.top, 1, h, 0, 0, 1, h, line, bi, DIB_PAL_COLORS, SRCCOPY);
    for (int i = 0; i < h; ++i) line[4 * i] = PatternPixel(s, r.right, r.top + i);
    StretchDIBits(dc, r.right, r.top, 1, h, 0, 0, 1, h, line, bi, DIB_PAL_COLORS, SRCCOPY);
    return;
  }
  const int f = s.folding;
  const int fw = (r.right - r.left) / f + 1, fh = (r.bottom - r.top) / f + 1;
  const int most = std::max(fw, fh);
  std::vector<std::uint8_t> fold(static_cast<std::size_t>(most) + 10);
  int n = 0;
  // FoldLine also reads index fw, so up to most + 1 samples are taken, along the top edge and then
  // down the right one; entries not reached stay 0.
  for (int x = r.left; x < r.right && n <= most; ++x) fold[n++] = PatternPixel(s, x, r.top);
  for (int y = r.top; y < r.bottom && n <= most; ++y) fold[n++] = PatternPixel(s, r.right, y);
  std::vector<std::uint8_t> folded(static_cast<std::size_t>(std::max(w, h)));
  FoldLine(fold.data(), fw, w, folded.data());
  BITMAPINFO* bi = header(s, w, 1);
  std::memcpy(line, folded.data(), static_cast<std::size_t>(w));
  // Row and column both begin with fold[0] at the bottom left corner, so they join there; BitBlt
  // then copies each to the opposite side.
  SetDIBitsToDevice(dc, r.left, r.bottom, w, 1, 0, 0, 0, 1, line, bi, DIB_PAL_COLORS);
  BitBlt(dc, r.left, r.top, w, 1, dc, r.left, r.bottom, SRCCOPY);
  FoldLine(fold.data(), fh, h, folded.data());
  bi = header(s, 1, h);
  for (int i = 0; i < h; ++i) line[4 * i] = folded[i];
  SetDIBitsToDevice(dc, r.left, r.top, 1, h, 0, 0, 0, h, line, bi, DIB_PAL_COLORS);
  BitBlt(dc, r.right, r.top, 1, h, dc, r.left, r.top, SRCCOPY);
}

}  // namespace

// Modules installed here share the one g_pattern, so allocating for a second one replaces the
// buffers and size of the first.
void InstallPatternOps(EffectModule* m) {
  m->Allocate = PatternAllocate;
  m->Start = PatternStart;
  m->Step = PatternStep;
  m->Release = PatternRelease;
  m->state = &g_pattern;
}

void PatternTurbulence(const PatternState& s, int& x, int& y) {
  const int dx = x - (s.lastX >> 1), dy = y - (s.lastY >> 1);
  const int rho2 = dx * dx + dy * dy;
  switch (s.turbulenceType) {
    case 0: displace(x, y, sine_factor(s, static_cast<float>(rho2))); break;
    case 1: rule1(s, x, y); break;
    case 2:
      displace(x, y,
               sine_factor(s, static_cast<float>(s.colSums[x])) + sine_factor(s, static_cast<float>(s.rowSums[y])));
      break;
    case 3:
      // The factor can exceed 1 here, so the remainders below bring the point back inside the
      // area; displace has already made both coordinates non-negative.
      displace(x, y, static_cast<float>(rho2) / s.turbulenceScale);
      x %= s.width;
      y %= s.height;
      break;
    case 4:
      rule1(s, x, y);
      rule1(s, x, y);
      break;
    default: break;
  }
}

std::uint8_t PatternPixel(const PatternState& s, int x, int y) {
  const Gen g{s};
  // Taken before turbulence moves x and y, so that the texture rows and the checkerboard stay
  // fixed to the real pixels.
  const int y0 = y;
  const bool odd = ((x + y) & 1) != 0;
  const int sh = s.shift;
  auto bar = [&](int& bx, int& by) { bx = s.lastX - x, by = s.lastY - y; };
  int xb, yb, S;
  switch (s.patternType) {
    case 0:
      g.T(x, y);
      return g.out(g.C(x) + g.R(y));
    case 1:
      g.T(x, y), bar(xb, yb);
      S = g.C(x) + g.R(y);
      return g.out(g.alt(g.Q(S), S, x, y, xb, yb));
    case 2:
      g.T(x, y);
      return static_cast<std::uint8_t>(((((g.C(x) + g.R(y)) >> sh) & 31) + g.tex(x, y0) / s.texDivisor) % 236);
    case 3:
      g.T(x, y);
      return g.out(std::abs(g.C(x) + g.R(y)));
    case 4:
      g.T(x, y), bar(xb, yb);
      S = std::abs(g.C(x) + g.R(y));
      return g.out(g.alt_abs(g.Q(S), S, x, y, xb, yb));
    case 5:
      g.T(x, y);
      return static_cast<std::uint8_t>((((std::abs(g.C(x) + g.R(y)) >> sh) & 31) + g.tex(x, y0) / s.texDivisor) % 236);
    case 6:
      g.T(x, y);
      return g.out(g.sum_w(x, y));
    case 7:
      g.T(x, y), bar(xb, yb);
      S = g.sum_w(x, y);
      return g.out(g.alt_abs(g.Q(S), S, x, y, xb, yb));
    case 8:
      g.T(x, y), bar(xb, yb);
      S = g.sum_w(x, y);
      switch ((S / s.bandSize) % 3) {
        case 1: S = std::abs(g.C(xb) + g.R(yb)); break;
        case 2: S = std::abs(g.R((2 * y) % s.lastY) + g.C((2 * x) % s.lastX)); break;
        default: break;
      }
      return g.out(S);
    case 9:
      g.T(x, y), bar(xb, yb);
      S = g.C(x) + g.R(y);
      return g.out(g.alt((x + y) & 3, S, x, y, xb, yb));
    case 10:
      g.T(x, y), bar(xb, yb);
      return odd ? g.out(std::abs(g.C(x) + g.R(y))) : g.out(std::abs(g.C(xb) + g.R(yb)));
    case 11:
    case 12:
    case 13: {
      g.T(x, y), bar(xb, yb);
      const int A = std::abs(g.C(x) + g.R(y)), B = std::abs(g.C(xb) + g.R(yb));
      if (s.patternType == 11) return g.out(A & B);
      if (s.patternType == 12) return static_cast<std::uint8_t>(((A >> sh) + ((B >> sh) & 15)) % 236);
      return static_cast<std::uint8_t>(((A + B) >> (sh + 1)) % 236);
    }
    case 14: {
      g.T(x, y);
      // Bands of the sum move the point in steps of 100 pixels: with shift 6, a sum of 10000 gives
      // 2, a move of 200.
      const int gg = (g.C(x) + g.R(y)) >> (sh + 6);
      const int x2 = (100 * gg + x) % s.lastX, y2 = (100 * gg + y) % s.lastY;
      return g.out(std::abs(g.C(x2) + g.R(y2)));
    }
    case 15:
      bar(xb, yb);
      // S comes from the undisplaced pixel and picks the band, while the alternatives use the
      // displaced one, so this must precede the turbulence.
      S = odd ? std::abs(g.R(y) + g.C(x)) : std::abs(g.R(yb) + g.C(xb));
      g.T(x, y), bar(xb, yb);
      return g.out(g.alt_abs(g.Q(S), S, x, y, xb, yb));
    case 16:
      g.T(x, y);
      S = odd ? g.W(0, x, y) : g.W(1, x, y);
      return static_cast<std::uint8_t>((S >> (sh + 1)) % 236);
    case 17:
      g.T(x, y);
      return odd ? g.out(g.C(x) + g.R(y)) : static_cast<std::uint8_t>(g.tex(x, y0) % 236);
    case 18:
      g.T(x, y), bar(xb, yb);
      return odd ? static_cast<std::uint8_t>((std::abs(g.C(x) + g.R(y)) >> 7) % 236)
                 : static_cast<std::uint8_t>((std::abs(g.C(xb) + g.R(yb)) >> 5) % 236);
    case 19:
      g.T(x, y), bar(xb, yb);
      if (odd)
        S = (std::abs(g.R(y) + g.C(x)) >> sh) + ((std::abs(g.C(xb) + g.R(yb)) >> sh) & 7) +
            ((std::abs(g.C(x) + g.R(yb)) >> sh) & 7);
      else
        S = (std::abs(g.C(xb) + g.R(yb)) >> sh) + ((std::abs(g.C(xb) + g.R(y)) >> sh) & 7) +
            ((std::abs(g.C(x) + g.R(y)) >> sh) & 7);
      return static_cast<std::uint8_t>(S % 236);
    case 20:
      if (odd) g.T(x, y);
      return static_cast<std::uint8_t>((g.W(0, x, y) >> (sh + 1)) % 236);
    default:
      return 0;
  }
}

// Runs forward and backward in turn: fw 3 and w 7 read indexes 0 1 2 3 2 1 0. So values needs fw +
// 1 entries, and fw must be at least 1.
void FoldLine(const std::uint8_t* values, int fw, int w, std::uint8_t* out) {
  for (int i = 0; i < w; ++i) out[i] = (i / fw) % 2 == 0 ? values[i % fw] : values[fw - (i % fw)];
}

// Averages the waves for each row and column; it must run again after a change of the table, the
// periods or the wave count. Position 1100 with a period of 0.5 reads index 2200 % 2048 = 152.
void ComputePatternSums(PatternState& s, int offX, int offY) {
  const bool signed_sums = s.patternType >= 3 && s.patternType <= 8;
  auto sum = [&](int v, const float* freq) {
    std::int64_t t = 0;
    for (int w = 0; w < s.waves; ++w) {
      int sample = s.waveTable[crt::to_int(static_cast<float>(v) / freq[w]) % 2048];
      t += signed_sums ? sample : std::abs(sample);
    }
    return static_cast<std::int32_t>(t / s.waves);
  };
  for (int y = 0; y <= s.lastY; ++y) s.rowSums[y] = sum(y + offY, s.freqY);
  for (int x = 0; x <= s.lastX; ++x) s.colSums[x] = sum(x + offX, s.freqX);
}

// Returns 0 on success and failure alike; s.allocated alone tells them apart, and a failure leaves
// no buffer behind.
std::int32_t PatternAllocate(EffectModule* m) {
  PatternState& s = g_pattern;
  free_buffers(s);
  s.nextDraw = GetTickCount();
  s.width = m->width;
  s.height = m->height;
  s.lastX = m->width - 1;
  s.lastY = m->height - 1;
  // An area under two pixels either way has no rings to paint (and its last column
  // or row would be divided by).
  if (s.lastX < 1 || s.lastY < 1) {
    OutputDebugStringA("Could not allocate buffers");
    return 0;
  }
  const std::size_t cols = static_cast<std::size_t>(s.lastX) + 2, rows = static_cast<std::size_t>(s.lastY) + 2;
  // Lines of a one-pixel-wide bitmap are padded to four bytes, so a column strip needs four bytes
  // for each pixel.
  s.lineBytes = 4 * std::max(cols, rows);
  s.colSums.reset(new (std::nothrow) std::int32_t[cols]());
  s.rowSums.reset(new (std::nothrow) std::int32_t[rows]());
  s.lineBuffer.reset(new (std::nothrow) std::uint8_t[s.lineBytes]());
  s.stripHeader.reset(new (std::nothrow) std::uint8_t[kStripHeaderBytes]());
  s.waveTable.reset(new (std::nothrow) std::int32_t[kWaveSize]());
  if (!s.colSums || !s.rowSums || !s.lineBuffer || !s.stripHeader || !s.waveTable) {
    OutputDebugStringA("Could not allocate buffers");
    free_buffers(s);
    return 0;
  }
  auto* bi = reinterpret_cast<BITMAPINFO*>(s.stripHeader.get());
  bi->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi->bmiHeader.biWidth = s.width;
  bi->bmiHeader.biHeight = 1;
  bi->bmiHeader.biPlanes = 1;
  bi->bmiHeader.biBitCount = 8;
  bi->bmiHeader.biCompression = BI_RGB;
  bi->bmiHeader.biClrUsed = 236;
  auto* entries = reinterpret_cast<std::uint16_t*>(s.stripHeader.get() + sizeof(BITMAPINFOHEADER));
  // DIB_PAL_COLORS takes 16-bit indexes into the palette of the DC instead of colours; this
  // identity table makes a pixel byte the palette entry itself.
  for (std::uint16_t i = 0; i < 236; ++i) entries[i] = i;
  s.allocated = true;
  return 0;
}

std::int32_t PatternStart(EffectModule* m) {
  PatternState& s = g_pattern;
  RandomizeControls(m);
  ApplyControlSources(m);
  s.waves = std::max(1, m->value(0));
  float t = static_cast<float>(m->value(1)) * 0.01f;
  s.patternType = m->value(2);
  s.holdMs = static_cast<std::uint32_t>(m->value(3)) * 1000u;
  s.turbulenceType = m->value(4);
  s.density = m->value(5);
  s.waveType = m->value(6);
  s.folding = m->value(7) * 2;
  s.tilesX = std::max(1, m->value(10));
  s.tilesY = std::max(1, m->value(11));
  s.tileType = m->value(12);
  if (s.patternType > 20 || s.patternType < 0) {
    s.waves = 1 + crt_rand() % s.waves;
    s.patternType = crt_rand() % 21;
  }
  s.ring = RECT{0, 0, s.lastX, s.lastY};
  SetStretchBltMode(m->dc, COLORONCOLOR);
  const int offX = crt_rand() % 236, offY = crt_rand() % 236;
  s.texX = unit_rand() + 0.05f;
  s.texY = unit_rand() + 0.05f;
  s.turbulenceOn = t > 0.009f;
  // A control value of 100 gives 1.0 and stands for a random choice: turbulence one time in three,
  // at a random strength.
  if (t > 0.99f) {
    s.turbulenceOn = crt_rand() % 3 == 0;
    t = unit_rand();
  }
  if (s.turbulenceType > 4 || s.turbulenceType < 0) s.turbulenceType = crt_rand() % 5;
  t = 1.0f - t;
  static const float kFactor[5] = {1100000.125f, 30000.0f, 50000.0f, 1100000.0f, 30000.0f};
  // More turbulence means a smaller divisor: 25 leaves 0.75, which is 22500 for type 1. Types 0
  // and 3 divide squared distances, hence their large factors.
  s.turbulenceScale = t * kFactor[s.turbulenceType];
  s.bandSize = 2049 + crt_rand() % 12000;
  s.texDivisor = 1 + crt_rand() % 12;
  s.shift = 6 + crt_rand() % 2;
  if (s.waveType <= 0 || s.waveType > 6) s.waveType = 1 + crt_rand() % 6;
  if (!s.allocated) return 0;
  std::int32_t* table = s.waveTable.get();
  float base = 0.02f;
  switch (s.waveType) {
    case 1: case 4: FillTriangleWave(table); break;
    case 2: case 5: FillSineWave(table); break;
    default: FillNoisyTriangleWave(table); base = 0.2f; break;
  }
  if (s.waveType >= 4) {
    RoughenWave(table);
    base += 0.2f;
  }
  // Fills all pairs, not just the first s.waves, since type 16 reads pair 1 even with a single
  // wave. Randomizing before each read lets each axis get its own value of control 5: 50 with a
  // base of 0.02 gives freqX from 0.52 to 0.62.
  for (int k = 0; k < kPatternPeriods; ++k) {
    RandomizeControls(m);
    s.freqX[k] = static_cast<float>(m->value(5)) * 0.01f + unit_rand() * 0.1f + base;
    RandomizeControls(m);
    s.freqY[k] = static_cast<float>(m->value(5)) * 0.01f * 0.8f + unit_rand() * 0.8f + base;
  }
  ComputePatternSums(s, offX, offY);
  return 0;
}

std::int32_t PatternStep(EffectModule* m) {
  PatternState& s = g_pattern;
  if (!s.allocated) return 0;
  // The signed difference keeps working when the 32-bit tick count wraps: at 0xFFFFFFFE with
  // nextDraw 5 it is -7, so the hold goes on.
  if (static_cast<std::int32_t>(GetTickCount() - s.nextDraw) < 0) return 42;
  float level = 0.0f;
  if (usable_level(m, 10, level)) s.tilesX = std::max(1, crt::to_int(level));
  if (usable_level(m, 11, level)) s.tilesY = std::max(1, crt::to_int(level));
  if (usable_level(m, 7, level)) s.folding = crt::to_int(level);
  const int tileW = s.width / s.tilesX, tileH = s.height / s.tilesY;
  RECT r{s.ring.left / s.tilesX, s.ring.top / s.tilesY, s.ring.right / s.tilesX, s.ring.bottom / s.tilesY};
  RECT src = r;
  // If the first tile is to stay empty, the ring is drawn in its right or lower neighbour instead.
  // With a single tile the rectangle is made empty, which ends the pattern at once.
  if (!TileAdmitted(0, 0, s.tileType)) {
    if (s.tilesX >= 2)
      r.left += tileW, r.right += tileW;
    else if (s.tilesY >= 2)
      r.top += tileH, r.bottom += tileH;
    else
      r.left = r.right + 1;
  }
  // The ring is kept in whole-area coordinates, so three tile pixels are 3 * tilesX here: with 4
  // tiles, left goes 0, 12, 24 and the tile's edge 0, 3, 6.
  s.ring.left += 3 * s.tilesX;
  s.ring.right -= 3 * s.tilesX;
  s.ring.top += 3 * s.tilesY;
  s.ring.bottom -= 3 * s.tilesY;
  for (int i = 0; i < 3; ++i) {
    if (r.right < r.left || r.bottom < r.top) {
      // Must come before PatternStart, which replaces holdMs with the next pattern's value. The
      // finished picture stays on screen until nextDraw, although the settings are already new.
      s.nextDraw = GetTickCount() + s.holdMs;
      PatternStart(m);
      return 0;
    }
    draw_ring(m, s, r);
    if (s.tilesX + s.tilesY > 1)
      CopyRingToTiles(m->dc, s.tilesX, s.tilesY, tileW, tileH, s.tileType, r.right - r.left + 1, r.bottom - r.top + 1,
                      r.left, r.top, r.right, r.bottom, src.left, src.top, src.right, src.bottom);
    r = RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    src = RECT{src.left + 1, src.top + 1, src.right - 1, src.bottom - 1};
  }
  return 0;
}

// Clears the allocated flag with the buffers, so a later step returns at once until allocation
// runs again.
std::int32_t PatternRelease(EffectModule*) {
  free_buffers(g_pattern);
  return 0;
}

}  // namespace quarnix
