// Operations of the custom palette editor and its .PAL files.
#include "custom_palette.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "win_crt.h"

namespace quarnix {

// One pass finds both ends; gaps between them aren't reported. GradientEntries and ReverseEntries
// do nothing when given the -1.
void SelectionBounds(const bool* sel, int* first, int* last) {
  *first = *last = -1;
  for (int e = 0; e < kRampSize; ++e)
    if (sel[e]) {
      if (*first < 0) *first = e;
      *last = e;
    }
}

// Each channel walks from a random start by a random step of 0..7. All six numbers are drawn up
// front, steps for channels 2, 1, 0 and then the starts, so the masks don't change what the other
// channels get. Reordering the draws changes the palette a seed gives.
void RandomEntries(PalEntries pal, const bool* sel, Masks m) {
  int step[3];
  step[2] = crt_rand() % 8;
  step[1] = crt_rand() % 8;
  step[0] = crt_rand() % 8;
  int v[3];
  for (int& c : v) c = crt_rand() % 256;
  for (int e = 0; e < kRampSize; ++e) {
    // The walk pauses at unselected entries and resumes at the next selected one.
    if (!sel[e]) continue;
    for (int c = 0; c < 3; ++c) {
      int next = v[c] + step[c];
      // At a limit the value holds for one entry and the step turns round: 253 with step 5 stays
      // 253, then goes to 248.
      if (next < 0 || next > 255) step[c] = -step[c];
      else v[c] = next;
      if (!m[c]) pal[e][c] = static_cast<std::uint8_t>(v[c]);
    }
  }
}

// Interpolates between the two end entries, rounding down; the last one is never written. From 0
// to 255 over n = 10, k = 5 gives 1275 / 10 = 127.
void GradientEntries(PalEntries pal, int first, int last, Masks m) {
  int n = last - first;
  if (first < 0 || n < 2) return;
  for (int c = 0; c < 3; ++c) {
    if (m[c]) continue;
    int a = pal[first][c], b = pal[last][c];
    for (int k = 0; k < n; ++k) pal[first + k][c] = static_cast<std::uint8_t>((a * (n - k) + b * k) / n);
  }
}

// Works in place, so an entry blends with a lower neighbour that may already be smoothed. Entries
// 0 and 235 lack a neighbour and are skipped.
void SmoothEntries(PalEntries pal, const bool* sel, Masks m) {
  for (int e = 1; e < kRampSize - 1; ++e) {
    if (!sel[e]) continue;
    for (int c = 0; c < 3; ++c)
      if (!m[c]) pal[e][c] = static_cast<std::uint8_t>((pal[e - 1][c] + pal[e + 1][c] + 3 * pal[e][c]) / 5);
  }
}

void RoughenEntries(PalEntries pal, const bool* sel, Masks m) {
  for (int e = 1; e < kRampSize - 1; ++e) {
    if (!sel[e]) continue;
    for (int c = 0; c < 3; ++c) {
      // A masked channel makes no draw, so unlike in RandomEntries the masks shift the numbers
      // that later channels receive.
      int d = m[c] ? 0 : crt_rand() % 21 - 10;
      int v = pal[e][c] + d;
      // A result outside 0..255 is dropped, not clamped: 250 + 8 leaves 250.
      if (v >= 0 && v <= 255) pal[e][c] = static_cast<std::uint8_t>(v);
    }
  }
}

void ReverseEntries(PalEntries pal, int first, int last, Masks m) {
  if (first < 0 || last - first < 2) return;
  for (int lo = first, hi = last; lo < hi; ++lo, --hi)
    for (int c = 0; c < 3; ++c)
      if (!m[c]) std::swap(pal[lo][c], pal[hi][c]);
}

void ShiftEntries(PalEntries pal, const bool* sel, Masks m) {
  for (int e = 0; e < kRampSize; ++e) {
    if (!sel[e]) continue;
    // Red is overwritten first but needed last, for blue. A masked channel keeps its value and
    // still feeds its neighbour.
    std::uint8_t red = pal[e][0];
    if (!m.red) pal[e][0] = pal[e][1];
    if (!m.green) pal[e][1] = pal[e][2];
    if (!m.blue) pal[e][2] = red;
  }
}

void NegativeEntries(PalEntries pal, const bool* sel, Masks m) {
  for (int e = 0; e < kRampSize; ++e) {
    if (!sel[e]) continue;
    for (int c = 0; c < 3; ++c)
      if (!m[c]) pal[e][c] = static_cast<std::uint8_t>(255 - pal[e][c]);
  }
}

namespace {

// Calls f with each destination entry and the source entry that falls on it. Four sources over
// eight destinations step by 0.5 and give 0, 0, 1, 1, 2, 2, 3, 3; a shorter destination skips
// sources. The clamp keeps the index inside the palette.
template <class F>
void Walk(int src_first, int src_last, int dst_first, int dst_last, F f) {
  if (src_first < 0 || dst_first < 0) return;
  float step = static_cast<float>(src_last - src_first + 1) / static_cast<float>(dst_last - dst_first + 1);
  float pos = static_cast<float>(src_first);
  for (int d = dst_first; d <= dst_last; ++d) {
    int s = std::clamp(static_cast<int>(pos), 0, kRampSize - 1);
    pos += step;
    f(d, s);
  }
}

}  // namespace

// Reads and writes alternate, so if `from` were `pal` itself, overlapping ranges would read
// entries already replaced.
void CopyEntriesTo(PalEntries pal, const PalEntries from, int sf, int sl, int df, int dl, Masks m) {
  Walk(sf, sl, df, dl, [&](int d, int s) {
    for (int c = 0; c < 3; ++c)
      if (!m[c]) pal[d][c] = from[s][c];
  });
}

void MergeEntriesTo(PalEntries pal, const PalEntries from, int sf, int sl, int df, int dl, Masks m) {
  Walk(sf, sl, df, dl, [&](int d, int s) {
    for (int c = 0; c < 3; ++c)
      if (!m[c]) pal[d][c] = static_cast<std::uint8_t>((pal[d][c] + from[s][c]) / 2);
  });
}

void ScaleEntries(PalEntries pal, const PalEntries from, int first, int last, const int now[3], const int start[3]) {
  if (first < 0) return;
  for (int e = first; e <= last; ++e)
    for (int c = 0; c < 3; ++c) {
      // Scaling starts from `from` and not from `pal`, so repeated calls with new values don't
      // compound. 100 * 100 / 50 gives 200.
      int v = start[c] == 0 ? now[c] : from[e][c] * now[c] / start[c];
      pal[e][c] = static_cast<std::uint8_t>(std::clamp(v, 0, 255));
    }
}

namespace {

struct Grid {
  int left, top;
  float w, h;
};

// Sixteen columns by fifteen rows. The sizes stay fractional: a client 243 wide gives (240 - 3) /
// 16 = 14.8125.
Grid GridOf(RECT r) {
  Grid g;
  g.left = r.left + 2;
  g.top = r.top + 2;
  int right = r.right - 3, bottom = r.bottom - 3;
  g.w = static_cast<float>(right - 3) / 16.0f;
  g.h = static_cast<float>(bottom - 3) / 15.0f;
  return g;
}

}  // namespace

// Each edge is computed from its own column or row number, so neighbours share an edge exactly and
// rounding doesn't build up.
RECT GridCell(RECT client, int e) {
  Grid g = GridOf(client);
  int row = e / 16, col = e % 16;
  return RECT{g.left + static_cast<int>(static_cast<float>(col) * g.w), g.top + static_cast<int>(static_cast<float>(row) * g.h),
              g.left + static_cast<int>(static_cast<float>(col + 1) * g.w),
              g.top + static_cast<int>(static_cast<float>(row + 1) * g.h)};
}

int GridEntryAt(RECT client, POINT p) {
  for (int e = 0; e < kRampSize; ++e) {
    RECT c = GridCell(client, e);
    if (p.x >= c.left && p.x < c.right && p.y >= c.top && p.y < c.bottom) return e;
  }
  return kRampSize - 1;
}

std::string EncodePalFile(const PalEntries pal) {
  // The length is explicit because the tag starts with a zero byte.
  std::string out("\x00\x42\x00\x42", 4);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((kPalBytes >> (8 * i)) & 0xFF));
  out.append(reinterpret_cast<const char*>(&pal[0][0]), kPalBytes);
  return out;
}

bool ParsePalFile(std::string_view bytes, PalEntries pal) {
  if (bytes.size() < 8 || bytes.substr(0, 4) != std::string_view("\x00\x42\x00\x42", 4)) return false;
  std::uint32_t count = 0;
  // The cast to unsigned char stops bytes from 0x80 up, such as the 0xB0 of a full count, from
  // sign-extending over the higher bits.
  for (int i = 0; i < 4; ++i) count |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[4 + i])) << (8 * i);
  // The size check above keeps the subtraction from wrapping. Bytes beyond the count are ignored.
  if (count > kPalBytes || bytes.size() - 8 < count) return false;
  std::memcpy(&pal[0][0], bytes.data() + 8, count);
  return true;
}

}  // namespace quarnix
