// The nearest of a set of colours to an RGB colour (squared distance), through cells
// of the colour cube. No palettes, no threads: the callers keep the cells' answers in
// their own form and decide when to start over.
//
// Each 8 x 8 x 8 cell is worked out on demand (fill). A colour whose smallest squared
// distance to the cell exceeds the largest distance of another colour never wins or
// ties there; the others are the cell's candidates, kept in order of that smallest
// distance, so a search stops at the first one farther than the best so far. Where one
// colour answers at all eight corners of the cell it answers at every colour inside
// (the difference of two squared distances is linear in the colour, and the cell is the
// corners' hull), and the cell keeps that one answer.
//
// Ties go to the lowest rank. With fixed ranks the rank is the colour's id, and a cell
// whose corners all answer one id keeps it. Otherwise the caller gives the ranks at
// each search (they may change without the cells being worked out again), and a cell
// keeps one colour only where it is strictly nearer than every other at each corner.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace plat::gdi {

class NearestCells {
 public:
  static constexpr std::size_t kCells = 32768;
  static constexpr std::size_t kMaxColours = 1024;
  // The list of every colour: where the candidate store is full, a cell searches it.
  static constexpr std::uint32_t kEveryColour = 0;

  // A worked-out cell: one colour's id, or the number of a candidate list.
  struct Fill {
    bool one;
    std::uint32_t value;
  };

  // max_cands: candidates kept at most, over all lists.
  explicit NearestCells(std::size_t max_cands = std::size_t{1} << 20) : max_cands_(max_cands) {}

  // The cell of a colour (0x00BBGGRR) and the colour's place in it (low bits of red,
  // green and blue).
  static std::uint32_t cell_of(std::uint32_t rgb) {
    return ((rgb & 0xF8) << 7) | ((rgb & 0xF800) >> 6) | ((rgb & 0xF80000) >> 19);
  }
  // One multiply gathers the three low-bit fields: red lands at bits 22-24, green at
  // 19-21, blue at 16-18, and no other copy reaches those bits.
  static std::uint32_t local(std::uint32_t rgb) { return (((rgb & 0x070707) * 0x400801u) >> 16) & 0x1FF; }

  // Starts over with colours (0x00BBGGRR; a colour's id is its place, at most
  // kMaxColours); every earlier list is gone.
  void assign(const std::uint32_t* rgb, std::size_t n, bool fixed_ranks);
  std::size_t size() const { return colours_.size(); }
  std::size_t lists() const { return lists_.size(); }

  Fill fill(std::uint32_t cell);

  // A candidate list: where its candidates are.
  struct List {
    std::uint32_t first, count;
  };
  List list(std::uint32_t n) const { return lists_[n]; }

  // The id of the nearest colour among a list's candidates; rank(id) orders ties.
  template <class Rank>
  std::uint16_t search(List l, int r, int g, int b, Rank rank) const {
    const Cand* k = cands_.data() + l.first;
    const Cand* const end = k + l.count;
    std::uint16_t best = id(*k);
    int bestd = dist(*k, r, g, b);
    for (++k; k < end && near(*k) <= bestd; ++k) {
      const int d = dist(*k, r, g, b);
      if (d < bestd || (d == bestd && rank(id(*k)) < rank(best))) bestd = d, best = id(*k);
    }
    return best;
  }
  std::uint16_t search_fixed(std::uint32_t list, int r, int g, int b) const {
    return search(lists_[list], r, g, b, [](std::uint16_t i) { return i; });
  }

  // The ids answering all 512 colours of a cell, in local() order, from one of its
  // lists; lowest id on ties.
  void spread(std::uint32_t cell, std::uint32_t list, std::uint16_t* out) const;

 private:
  static constexpr int kIdBits = 10;
  static constexpr std::uint32_t kIdMask = (1u << kIdBits) - 1;

  struct Cand {
    std::uint32_t key;  // smallest squared distance to the cell << kIdBits | id
    std::uint8_t r, g, b, unused;
  };
  static std::uint16_t id(const Cand& c) { return static_cast<std::uint16_t>(c.key & kIdMask); }
  static int near(const Cand& c) { return static_cast<int>(c.key >> kIdBits); }
  static int dist(const Cand& c, int r, int g, int b) {
    const int dr = r - c.r, dg = g - c.g, db = b - c.b;
    return dr * dr + dg * dg + db * db;
  }
  // The squared distances along one channel from each colour to the c-th 8-wide span:
  // row_size() smallest, then as many largest (past the colours: 0xFFFF); worked out
  // on first use after assign.
  const std::uint16_t* row(int channel, int c);
  static constexpr std::size_t kBlock = 16;
  std::size_t row_size() const { return (colours_.size() + kBlock - 1) / kBlock * kBlock; }
  // The id answering every corner of the cell whose candidates these are, or -1.
  int one_answer(const Cand* begin, const Cand* end, const int (&lo)[3]) const;

  std::size_t max_cands_;
  bool fixed_ranks_ = true;
  std::vector<Cand> colours_;  // by id, smallest distance 0
  std::vector<Cand> cands_;
  std::vector<List> lists_;
  std::vector<std::uint8_t> channels_;  // red, green, blue of each colour, row_size() each
  std::vector<std::uint16_t> rows_;
  bool row_ready_[3 * 32] = {};
};

}  // namespace plat::gdi
