#include "gdi/nearest_cells.h"

#include <algorithm>
#include <climits>

namespace plat::gdi {

void NearestCells::assign(const std::uint32_t* rgb, std::size_t n, bool fixed_ranks) {
  fixed_ranks_ = fixed_ranks;
  n = std::min(n, kMaxColours);
  colours_.clear();
  for (std::size_t i = 0; i < n; ++i)
    colours_.push_back(Cand{static_cast<std::uint32_t>(i), static_cast<std::uint8_t>(rgb[i]),
                            static_cast<std::uint8_t>(rgb[i] >> 8), static_cast<std::uint8_t>(rgb[i] >> 16), 0});
  cands_ = colours_;
  lists_.assign(1, List{0, static_cast<std::uint32_t>(n)});
}

int NearestCells::one_answer(const Cand* begin, const Cand* end, const int (&lo)[3]) const {
  int found = -1;
  for (int c = 0; c < 8; ++c) {
    const int r = lo[0] + (c & 4 ? 7 : 0), g = lo[1] + (c & 2 ? 7 : 0), b = lo[2] + (c & 1 ? 7 : 0);
    int bestd = INT_MAX, second = INT_MAX, best = -1;
    for (const Cand* k = begin; k < end && near(*k) <= (fixed_ranks_ ? bestd : second); ++k) {
      const int d = dist(*k, r, g, b), i = id(*k);
      if (d < bestd || (d == bestd && i < best)) second = bestd, bestd = d, best = i;
      else second = std::min(second, d);
    }
    if ((!fixed_ranks_ && second == bestd) || (found >= 0 && best != found)) return -1;
    found = best;
  }
  return found;
}

NearestCells::Fill NearestCells::fill(std::uint32_t cell) {
  const int lo[3] = {static_cast<int>(cell >> 10) * 8, static_cast<int>((cell >> 5) & 31) * 8,
                     static_cast<int>(cell & 31) * 8};
  int nears[kMaxColours];
  int limit = INT_MAX;
  for (std::size_t i = 0; i < colours_.size(); ++i) {
    const int v[3] = {colours_[i].r, colours_[i].g, colours_[i].b};
    int n = 0, f = 0;
    for (int ch = 0; ch < 3; ++ch) {
      const int l = lo[ch], h = l + 7;
      const int dn = v[ch] < l ? l - v[ch] : v[ch] > h ? v[ch] - h : 0;
      const int df = std::max(v[ch] - l, h - v[ch]);
      n += dn * dn;
      f += df * df;
    }
    nears[i] = n;
    limit = std::min(limit, f);
  }
  const std::size_t first = cands_.size();
  for (std::size_t i = 0; i < colours_.size(); ++i)
    if (nears[i] <= limit) {
      Cand c = colours_[i];
      c.key |= static_cast<std::uint32_t>(nears[i]) << kIdBits;
      cands_.push_back(c);
    }
  const auto from = cands_.begin() + static_cast<std::ptrdiff_t>(first);
  std::sort(from, cands_.end(), [](const Cand& a, const Cand& b) { return a.key < b.key; });
  const int one = one_answer(cands_.data() + first, cands_.data() + cands_.size(), lo);
  const std::size_t count = cands_.size() - first;
  if (one >= 0 || cands_.size() > max_cands_) {
    cands_.resize(first);
    return one >= 0 ? Fill{true, static_cast<std::uint32_t>(one)} : Fill{false, kEveryColour};
  }
  lists_.push_back(List{static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(count)});
  return Fill{false, static_cast<std::uint32_t>(lists_.size() - 1)};
}

// Candidate by candidate in id order (a strict comparison keeps the lowest id), over
// rows of 8 blues.
void NearestCells::spread(std::uint32_t cell, std::uint32_t list, std::uint16_t* out) const {
  const int r0 = static_cast<int>(cell >> 10) * 8, g0 = static_cast<int>((cell >> 5) & 31) * 8,
            b0 = static_cast<int>(cell & 31) * 8;
  const List& l = lists_[list];
  std::uint16_t order[kMaxColours];
  for (std::uint32_t k = 0; k < l.count; ++k) order[k] = id(cands_[l.first + k]);
  std::sort(order, order + l.count);
  std::int32_t bestd[512], best[512];
  std::fill(std::begin(bestd), std::end(bestd), INT_MAX);
  std::fill(std::begin(best), std::end(best), 0);
  for (std::uint32_t k = 0; k < l.count; ++k) {
    const Cand& c = colours_[order[k]];
    const int i = order[k];
    std::int32_t dr[8], dg[8], db[8];
    for (int j = 0; j < 8; ++j) {
      dr[j] = (r0 + j - c.r) * (r0 + j - c.r);
      dg[j] = (g0 + j - c.g) * (g0 + j - c.g);
      db[j] = (b0 + j - c.b) * (b0 + j - c.b);
    }
    for (int rg = 0; rg < 64; ++rg) {
      const std::int32_t base = dr[rg >> 3] + dg[rg & 7];
      std::int32_t* bd = bestd + rg * 8;
      std::int32_t* bi = best + rg * 8;
      for (int j = 0; j < 8; ++j) {
        const std::int32_t d = base + db[j];
        const bool nearer = d < bd[j];
        bd[j] = nearer ? d : bd[j];
        bi[j] = nearer ? i : bi[j];
      }
    }
  }
  for (int k = 0; k < 512; ++k) out[k] = static_cast<std::uint16_t>(best[k]);
}

}  // namespace plat::gdi
