/*
 * Works out cells on demand from bounds on squared distance. assign must come first: it loads the
 * colours, lays out list 0 and marks the distance rows as not yet computed. fill then adds three
 * cached channel rows into a smallest and a largest distance per colour, keeps the colours that
 * can still win, and asks one_answer whether the corners agree. It returns that id or a list
 * number, which spread turns into 512 ids. List numbers hold until the next assign.
 */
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
  // The store begins with every colour, keyed by id alone at distance 0, so list 0 is in id order
  // and a search over it never stops early.
  cands_ = colours_;
  rows_.resize(3 * 32 * 2 * row_size());
  channels_.assign(3 * row_size(), 0);
  for (std::size_t i = 0; i < n; ++i) {
    channels_[i] = colours_[i].r;
    channels_[row_size() + i] = colours_[i].g;
    channels_[2 * row_size() + i] = colours_[i].b;
  }
  std::fill(std::begin(row_ready_), std::end(row_ready_), false);
  lists_.assign(1, List{0, static_cast<std::uint32_t>(n)});
}

// Returns the smallest distances; the largest start padded entries later. Only assign resizes
// rows_, so the pointers fill takes for three channels stay valid together.
const std::uint16_t* NearestCells::row(int channel, int c) {
  const std::size_t n = colours_.size(), padded = row_size();
  std::uint16_t* near = rows_.data() + static_cast<std::size_t>(channel * 32 + c) * 2 * padded;
  if (row_ready_[channel * 32 + c]) return near;
  row_ready_[channel * 32 + c] = true;
  std::uint16_t* far = near + padded;
  const std::uint8_t* v = channels_.data() + static_cast<std::size_t>(channel) * padded;
  const int lo = c * 8, hi = lo + 7;
  // In blocks through local copies, which nothing else aliases: the loop runs in
  // vector lanes.
  for (std::size_t at = 0; at < padded; at += kBlock) {
    int block[kBlock];
    std::uint16_t nb[kBlock], fb[kBlock];
    std::copy(v + at, v + at + kBlock, block);
    for (std::size_t j = 0; j < kBlock; ++j) {
      // For span 8 (64 to 71), a value of 60 gives dn 4 and df 11, and 68 gives dn 0 and df 4. The
      // largest square, 255 * 255 = 65025, fits 16 bits.
      const int dn = std::max(0, std::max(lo - block[j], block[j] - hi)), df = std::max(block[j] - lo, hi - block[j]);
      nb[j] = static_cast<std::uint16_t>(dn * dn);
      fb[j] = static_cast<std::uint16_t>(df * df);
    }
    std::copy(std::begin(nb), std::end(nb), near + at);
    std::copy(std::begin(fb), std::end(fb), far + at);
  }
  // Three padding entries add up to 196605, above the 195075 a real colour can reach, so padding
  // can't lower the limit in fill.
  std::fill(near + n, near + padded, 0xFFFF);
  std::fill(far + n, far + padded, 0xFFFF);
  return near;
}

int NearestCells::one_answer(const Cand* begin, const Cand* end, const int (&lo)[3]) const {
  int found = -1;
  for (int c = 0; c < 8; ++c) {
    const int r = lo[0] + (c & 4 ? 7 : 0), g = lo[1] + (c & 2 ? 7 : 0), b = lo[2] + (c & 1 ? 7 : 0);
    int bestd = INT_MAX, best = -1;
    if (fixed_ranks_) {
      for (const Cand* k = begin; k < end && near(*k) <= bestd; ++k) {
        const int d = dist(*k, r, g, b), i = id(*k);
        if (d < bestd || (d == bestd && i < best)) bestd = d, best = i;
      }
    } else {
      // The runner-up is tracked too, because a tie at a corner leaves the answer to ranks known
      // only at the search.
      int second = INT_MAX;
      for (const Cand* k = begin; k < end && near(*k) <= second; ++k) {
        const int d = dist(*k, r, g, b);
        if (d < bestd) second = bestd, bestd = d, best = id(*k);
        else second = std::min(second, d);
      }
      if (second == bestd) return -1;
    }
    if (found >= 0 && best != found) return -1;
    found = best;
  }
  return found;
}

NearestCells::Fill NearestCells::fill(std::uint32_t cell) {
  const int lo[3] = {static_cast<int>(cell >> 10) * 8, static_cast<int>((cell >> 5) & 31) * 8,
                     static_cast<int>(cell & 31) * 8};
  const std::size_t n = colours_.size(), padded = row_size();
  const std::uint16_t* rn = row(0, lo[0] / 8);
  const std::uint16_t* gn = row(1, lo[1] / 8);
  const std::uint16_t* bn = row(2, lo[2] / 8);
  const std::uint16_t *rf = rn + padded, *gf = gn + padded, *bf = bn + padded;
  // Blocks of kBlock, so that the loop runs in vector lanes; the padding is never
  // farthest.
  int nears[kMaxColours];
  int limits[kBlock];
  std::fill(std::begin(limits), std::end(limits), INT_MAX);
  for (std::size_t at = 0; at < padded; at += kBlock)
    for (std::size_t j = 0; j < kBlock; ++j) {
      const std::size_t i = at + j;
      nears[i] = rn[i] + gn[i] + bn[i];
      limits[j] = std::min(limits[j], rf[i] + gf[i] + bf[i]);
    }
  // The smallest of the largest distances. In the cell at (64, 64, 64), colour (68, 68, 68) has
  // largest distance 3 * 16 = 48, so (60, 68, 68) with smallest distance 16 stays and (56, 68, 68)
  // with 64 goes.
  const int limit = *std::min_element(std::begin(limits), std::end(limits));
  // Ordered by smallest distance, then id: the key is both.
  std::uint32_t keys[kMaxColours];
  std::size_t count = 0;
  for (std::size_t i = 0; i < n; ++i) {
    // The key is written either way, but count moves on only if it is kept, so a dropped one is
    // overwritten. count never passes i, which keeps the write in bounds.
    keys[count] = static_cast<std::uint32_t>(nears[i]) << kIdBits | static_cast<std::uint32_t>(i);
    count += nears[i] <= limit;
  }
  std::sort(keys, keys + count);
  const std::size_t first = cands_.size();
  for (std::size_t k = 0; k < count; ++k) {
    Cand c = colours_[keys[k] & kIdMask];
    c.key = keys[k];
    cands_.push_back(c);
  }
  const int one = one_answer(cands_.data() + first, cands_.data() + cands_.size(), lo);
  // Neither outcome needs the new candidates, so they are taken off again. A single answer is used
  // even when the store is full; otherwise the cell falls back to list 0.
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
    // rg holds the red offset in its upper three bits and the green in its lower three, so rg * 8
    // + j is the local() index: offsets 1, 2, 3 give rg 10 and index 83.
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
