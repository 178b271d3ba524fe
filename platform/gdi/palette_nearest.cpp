// The nearest entry of a logical palette to an RGB colour: squared distance, the
// lowest index on ties, the same answer as a search of every entry, through cells of
// the colour cube (NearestCells) that each thread works out for the palettes it looks
// up.
#include <algorithm>

#include "gdi/gdi_core.h"
#include "gdi/nearest_cells.h"

namespace plat::gdi {

std::uint64_t new_palette_stamp() {
  static std::atomic<std::uint64_t> last{0};
  return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

namespace {

// The table works on the palette's distinct colours (the ids of NearestCells) and maps
// each answer to the lowest entry holding that colour, so entries that only change
// places (a palette rotated by animation) keep every cell worked out so far: ties go by
// that lowest entry, looked up at each search.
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
    const std::uint32_t at = NearestCells::cell_of(rgb);
    Cell& c = cells_[at];
    if (c.gen != gen_) [[unlikely]] fill(c, at);
    if (c.count == 0) return first_[c.colour];
    const std::uint16_t id = table_.search(NearestCells::List{c.first, c.count}, GetRValue(rgb), GetGValue(rgb),
                                           GetBValue(rgb), [this](std::uint16_t i) { return first_[i]; });
    return first_[id];
  }

 private:
  static constexpr std::uint16_t kNone = 0xFFFF;
  static constexpr std::size_t kIdSlots = 4096;  // colour -> id hash, twice the most colours
  static constexpr std::uint32_t kWarmUp = 8;

  struct Cell {
    std::uint32_t gen = 0;    // the start-over the cell was worked out for
    std::uint32_t first = 0;  // the first candidate
    std::uint16_t count = 0;  // candidates (at most the colours); 0: the colour alone
    std::uint16_t colour = 0;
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
    ids_.assign(kIdSlots, Slot{});
    for (std::size_t i = 0; i < es.size(); ++i) {
      const std::uint32_t rgb = RGB(es[i].peRed, es[i].peGreen, es[i].peBlue);
      std::size_t s = slot_of(rgb);
      while (ids_[s].key != 0 && ids_[s].key != rgb + 1) s = (s + 1) & (kIdSlots - 1);
      if (ids_[s].key != 0) continue;
      ids_[s] = Slot{rgb + 1, static_cast<std::uint16_t>(colours_.size())};
      colours_.push_back(rgb);
      first_.push_back(static_cast<std::uint16_t>(i));
    }
    table_.assign(colours_.data(), colours_.size(), false);
    if (cells_.empty()) cells_.resize(NearestCells::kCells);
    if (++gen_ == 0) {
      for (Cell& c : cells_) c.gen = 0;
      gen_ = 1;
    }
  }

  [[gnu::noinline]] void fill(Cell& cell, std::uint32_t at) {
    const NearestCells::Fill f = table_.fill(at);
    if (f.one) {
      cell = Cell{gen_, 0, 0, static_cast<std::uint16_t>(f.value)};
    } else {
      const NearestCells::List l = table_.list(f.value);
      cell = Cell{gen_, l.first, static_cast<std::uint16_t>(l.count), 0};
    }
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
  std::vector<Slot> ids_;
  std::vector<Cell> cells_;
  NearestCells table_;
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
