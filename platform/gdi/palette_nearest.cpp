// The nearest entry of a logical palette to an RGB colour: squared distance, the
// lowest index on ties, the same answer as a search of every entry, through a table of
// cells of the colour cube that each thread builds for the palettes it looks up.
#include <algorithm>
#include <climits>

#include "gdi/gdi_core.h"

namespace plat::gdi {

std::uint64_t new_palette_stamp() {
  static std::atomic<std::uint64_t> last{0};
  return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

namespace {

// The table works on the palette's distinct colours and maps each answer to the lowest
// entry holding that colour, so entries that only change places (a palette rotated by
// animation) keep every cell worked out so far.
//
// Each 8 x 8 x 8 cell of the colour cube is worked out on its first look-up. A colour
// whose smallest squared distance to the cell exceeds the largest distance of another
// colour never wins or ties there; the others are the cell's candidates, kept in order
// of that smallest distance, so a search stops at the first one farther than the best
// so far. Where one colour is strictly nearer than every other at all eight corners, it
// is so at every colour of the cell (the difference of two squared distances is linear
// in the colour, and the cell is the corners' hull): the cell keeps that colour alone.
class NearestTable {
 public:
  std::uint64_t key() const { return key_; }
  std::uint64_t version() const { return version_; }

  // Starts over for another palette.
  void take(std::uint64_t key) {
    key_ = key;
    version_ = pending_ = 0;
    uses_ = 0;
    colours_.clear();
  }

  // Follows the palette's entries as they are now, at `version`; false while the
  // caller is to search the entries itself. A palette whose colours served fewer than
  // kWarmUp look-ups of the table before they changed is searched plainly for that
  // many look-ups first, so colours that keep changing cost no more than the search.
  bool follow(const std::vector<PALETTEENTRY>& es, std::uint64_t version) {
    if (pending_ != version) {
      pending_ = version;
      plain_ = uses_ >= kWarmUp ? kWarmUp : 0;
      uses_ = 0;
    }
    if (plain_ < kWarmUp) {
      ++plain_;
      return false;
    }
    version_ = version;
    // The cells stay when the entries hold the same colours, in any order and number.
    if (!same_colours(es)) start_over(es);
    return true;
  }

  std::size_t nearest(COLORREF rgb) {
    ++uses_;
    const std::size_t at = ((rgb & 0xF8) << 7) | ((rgb & 0xF800) >> 6) | ((rgb & 0xF80000) >> 19);
    Cell& c = cells_[at];
    if (c.gen != gen_) [[unlikely]] fill(c, at);
    const int r = GetRValue(rgb), g = GetGValue(rgb), b = GetBValue(rgb);
    if (c.count == 0) return first_[c.colour];
    if (c.count == kAll) [[unlikely]] return first_[search(all_.data(), all_.data() + all_.size(), r, g, b)];
    const Cand* k = cands_.data() + c.start;
    return first_[search(k, k + c.count, r, g, b)];
  }

 private:
  static constexpr std::size_t kCells = 32768;
  // Candidates kept at most, over all cells; past it a cell searches every colour.
  static constexpr std::size_t kMaxCands = std::size_t{1} << 20;
  static constexpr std::uint16_t kAll = 0xFFFF;  // a count: search every colour
  static constexpr std::uint16_t kNone = 0xFFFF;
  static constexpr std::size_t kIdSlots = 4096;  // colour -> id hash, twice the most colours
  static constexpr std::uint32_t kWarmUp = 8;

  struct Cell {
    std::uint32_t gen = 0;    // the start-over the cell was worked out for
    std::uint32_t start = 0;  // the first candidate
    std::uint16_t count = 0;  // candidates; 0: the colour alone, kAll: no candidates kept
    std::uint16_t colour = 0;
  };
  struct Cand {
    std::uint32_t near;  // smallest squared distance from the colour to the cell
    std::uint16_t id;
    std::uint8_t r, g, b;
  };

  static std::size_t slot_of(std::uint32_t rgb) { return (rgb * 0x9E3779B1u) >> 20; }  // 12 bits
  // The id of a colour, or kNone.
  std::uint16_t id_of(std::uint32_t rgb) const {
    for (std::size_t s = slot_of(rgb);; s = (s + 1) & (kIdSlots - 1)) {
      if (ids_[s].key == rgb + 1) return ids_[s].id;
      if (ids_[s].key == 0) return kNone;
    }
  }

  bool same_colours(const std::vector<PALETTEENTRY>& es) {
    if (colours_.empty() || es.empty()) return false;
    std::fill(first_.begin(), first_.end(), kNone);
    for (std::size_t i = 0; i < es.size(); ++i) {
      const std::uint16_t id = id_of(RGB(es[i].peRed, es[i].peGreen, es[i].peBlue));
      if (id == kNone) return false;
      if (first_[id] == kNone) first_[id] = static_cast<std::uint16_t>(i);
    }
    return std::find(first_.begin(), first_.end(), kNone) == first_.end();
  }

  void start_over(const std::vector<PALETTEENTRY>& es) {
    colours_.clear();
    first_.clear();
    all_.clear();
    cands_.clear();
    ids_.assign(kIdSlots, Slot{});
    for (std::size_t i = 0; i < es.size(); ++i) {
      const std::uint32_t rgb = RGB(es[i].peRed, es[i].peGreen, es[i].peBlue);
      std::size_t s = slot_of(rgb);
      while (ids_[s].key != 0 && ids_[s].key != rgb + 1) s = (s + 1) & (kIdSlots - 1);
      if (ids_[s].key != 0) continue;
      const auto id = static_cast<std::uint16_t>(colours_.size());
      ids_[s] = Slot{rgb + 1, id};
      colours_.push_back(rgb);
      first_.push_back(static_cast<std::uint16_t>(i));
      all_.push_back(Cand{0, id, es[i].peRed, es[i].peGreen, es[i].peBlue});
    }
    if (cells_.empty()) cells_.resize(kCells);
    if (++gen_ == 0) {
      for (Cell& c : cells_) c.gen = 0;
      gen_ = 1;
    }
  }

  // The id of the nearest colour among the candidates, ties to the lowest first entry.
  std::uint16_t search(const Cand* k, const Cand* end, int r, int g, int b) const {
    std::uint16_t best = k->id;
    int bestd = dist(*k, r, g, b);
    for (++k; k < end && static_cast<int>(k->near) <= bestd; ++k) {
      const int d = dist(*k, r, g, b);
      if (d < bestd || (d == bestd && first_[k->id] < first_[best])) bestd = d, best = k->id;
    }
    return best;
  }
  // The id of the colour strictly nearest to all the colours given, or kNone.
  static std::uint16_t strictly_nearest(const Cand* begin, const Cand* end, const int (&corners)[8][3]) {
    std::uint16_t found = kNone;
    for (const auto& c : corners) {
      int bestd = INT_MAX, second = INT_MAX;
      std::uint16_t best = kNone;
      for (const Cand* k = begin; k < end && static_cast<int>(k->near) <= second; ++k) {
        const int d = dist(*k, c[0], c[1], c[2]);
        if (d < bestd) second = bestd, bestd = d, best = k->id;
        else second = std::min(second, d);
      }
      if (bestd == second || (found != kNone && best != found)) return kNone;
      found = best;
    }
    return found;
  }
  static int dist(const Cand& c, int r, int g, int b) {
    const int dr = r - c.r, dg = g - c.g, db = b - c.b;
    return dr * dr + dg * dg + db * db;
  }

  [[gnu::noinline]] void fill(Cell& cell, std::size_t at) {
    cell = Cell{gen_, 0, 0, 0};
    const int lo[3] = {static_cast<int>(at >> 10) * 8, static_cast<int>((at >> 5) & 31) * 8,
                       static_cast<int>(at & 31) * 8};
    near_.resize(all_.size());
    int limit = INT_MAX;
    for (std::size_t i = 0; i < all_.size(); ++i) {
      const int v[3] = {all_[i].r, all_[i].g, all_[i].b};
      int near = 0, far = 0;
      for (int ch = 0; ch < 3; ++ch) {
        const int l = lo[ch], h = l + 7;
        const int n = v[ch] < l ? l - v[ch] : v[ch] > h ? v[ch] - h : 0;
        const int f = std::max(v[ch] - l, h - v[ch]);
        near += n * n;
        far += f * f;
      }
      near_[i] = near;
      limit = std::min(limit, far);
    }
    const std::size_t start = cands_.size();
    for (std::size_t i = 0; i < all_.size(); ++i)
      if (near_[i] <= limit) {
        cands_.push_back(all_[i]);
        cands_.back().near = static_cast<std::uint32_t>(near_[i]);
      }
    const std::size_t count = cands_.size() - start;  // 1 .. 1024
    if (start + count > kMaxCands) {
      cands_.resize(start);
      cell.count = kAll;
      return;
    }
    const Cand* k = cands_.data() + start;
    std::sort(cands_.begin() + static_cast<std::ptrdiff_t>(start), cands_.end(),
              [](const Cand& a, const Cand& b) { return a.near < b.near; });
    int corners[8][3];
    for (int c = 0; c < 8; ++c)
      for (int ch = 0; ch < 3; ++ch) corners[c][ch] = lo[ch] + ((c >> (2 - ch)) & 1) * 7;
    const std::uint16_t only = strictly_nearest(k, k + count, corners);
    if (only != kNone) {
      cands_.resize(start);
      cell.colour = only;
      return;
    }
    cell.start = static_cast<std::uint32_t>(start);
    cell.count = static_cast<std::uint16_t>(count);
  }

  struct Slot {
    std::uint32_t key = 0;  // colour + 1; 0: empty
    std::uint16_t id = 0;
  };

  std::uint64_t key_ = 0;  // the palette; 0: none
  std::uint64_t version_ = 0;  // the palette's colours the cells are for
  std::uint64_t pending_ = 0;  // the palette's colours seen last
  std::uint32_t plain_ = 0;    // plain searches of the pending colours
  std::uint32_t uses_ = 0;     // look-ups of the table since it followed the palette
  std::uint32_t gen_ = 0;
  std::vector<std::uint32_t> colours_;  // the distinct colours, by id
  std::vector<std::uint16_t> first_;    // the lowest entry of each colour
  std::vector<Cand> all_;               // every colour, as a candidate (near 0: never passed over)
  std::vector<Slot> ids_;
  std::vector<Cell> cells_;
  std::vector<Cand> cands_;
  std::vector<int> near_;
};

// The tables of one thread: the palettes it looked up last.
class ThreadTables {
 public:
  // The table of the palette; null while the palette is to be searched plainly.
  NearestTable* table(PaletteObj& p) {
    NearestTable* t = last_;
    if (t->key() != p.key) t = find(p.key);
    const std::uint64_t v = p.version.load(std::memory_order_acquire);
    if (t->version() != v && !t->follow(p.entries, v)) [[unlikely]] return nullptr;
    return t;
  }

 private:
  [[gnu::noinline]] NearestTable* find(std::uint64_t key) {
    for (NearestTable& t : slots_)
      if (t.key() == key) return last_ = &t;
    last_ = &slots_[next_];
    next_ = (next_ + 1) % kSlots;
    last_->take(key);
    return last_;
  }

  static constexpr int kSlots = 4;
  NearestTable slots_[kSlots];
  NearestTable* last_ = &slots_[0];
  int next_ = 0;
};

// Initial-exec: this library is loaded with the program, and the default model would
// call into the dynamic linker on every look-up.
[[gnu::tls_model("initial-exec")]] thread_local ThreadTables* t_tables = nullptr;

[[gnu::noinline, gnu::cold]] ThreadTables* make_thread_tables() {
  [[gnu::tls_model("initial-exec")]] thread_local std::unique_ptr<ThreadTables> owner;
  owner = std::make_unique<ThreadTables>();
  return t_tables = owner.get();
}

}  // namespace

std::size_t PaletteObj::nearest(COLORREF rgb) {
  if (entries.empty()) return 0;
  ThreadTables* t = t_tables;
  if (!t) [[unlikely]] t = make_thread_tables();
  NearestTable* table = t->table(*this);
  if (!table) return nearest_entry(entries, rgb & 0xFFFFFF);
  return table->nearest(rgb & 0xFFFFFF);
}

}  // namespace plat::gdi
