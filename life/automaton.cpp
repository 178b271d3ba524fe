/*
 * Steps a field of aged cells by a rule compiled into a lookup table, and converts rules, patterns
 * and colours to and from text. The ages in age_ are the real state; bits_ is a copy derived from
 * them for the neighbour lookup, so code that changes ages outside Generation must mark it dirty
 * and correct the population. Step runs Generation, then the scheduled events, then the answers to
 * an empty or crowded field. Start has to come before restarts and atavism, which read what it
 * saved.
 */
#include "automaton.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstdlib>

namespace life {

int CountedNeighbours(std::uint8_t neighbours) { return std::popcount(neighbours); }

// The cell's own state is not in the pattern, so a count that keeps a cell alive also brings a
// dead one to life. With the default counts (binary 1100) and all neighbours, pattern 7 has three
// live cells and bit 3 is set, giving 1; pattern 15 has four and gives 0.
std::array<std::uint8_t, 256> RuleTable(const Rule& r) {
  std::array<std::uint8_t, 256> t{};
  if (r.logical) {
    for (std::uint8_t p : r.patterns) t[p] = 1;
  } else {
    for (int p = 0; p < 256; ++p) t[p] = (r.counts >> std::popcount(static_cast<unsigned>(p & r.neighbours))) & 1;
  }
  return t;
}

void MutateRule(Rule& r, Random& rnd) {
  if (!r.logical) {
    // With n counted neighbours the possible counts are 0 to n, hence the + 1.
    r.counts ^= static_cast<std::uint16_t>(1u << rnd.Below(CountedNeighbours(r.neighbours) + 1));
    return;
  }
  // An empty list must grow, as there is nothing to drop; this also keeps the erase below within
  // range.
  if (r.patterns.empty() || rnd.Below(2) == 0) {
    // The limit on tries ends the search when the list is full; the rule then stays unchanged.
    for (int tries = 0; tries < 256; ++tries) {
      auto p = static_cast<std::uint8_t>(rnd.Below(256));
      if (std::find(r.patterns.begin(), r.patterns.end(), p) == r.patterns.end()) {
        r.patterns.push_back(p);
        return;
      }
    }
    return;  // every pattern is in the list already
  }
  r.patterns.erase(r.patterns.begin() + rnd.Below(static_cast<int>(r.patterns.size())));
}

void RandomizeCounts(Rule& r, Random& rnd) {
  int n = CountedNeighbours(r.neighbours);
  // The mask keeps bits 0 to n: with three counted neighbours it is binary 1111, counts 0 to 3.
  r.counts = static_cast<std::uint16_t>(rnd.Next() & ((1 << (n + 1)) - 1));
}

Pattern MakePattern(int size) {
  Pattern p;
  p.size = std::clamp(size, 1, Pattern::kMaxSize);
  p.cells.assign(static_cast<size_t>(p.size) * p.size, 0);
  return p;
}

Pattern ResizePattern(const Pattern& from, int size) {
  Pattern p = MakePattern(size);
  const int keep = std::min(p.size, from.size);
  for (int y = 0; y < keep; ++y)
    for (int x = 0; x < keep; ++x) p.set(x, y, from.at(x, y));
  return p;
}

Pattern DefaultPattern() {
  Pattern p = MakePattern(5);
  p.set(2, 1, true), p.set(3, 1, true), p.set(1, 2, true), p.set(2, 2, true), p.set(2, 3, true);
  return p;
}

// ---- The field ------------------------------------------------------------------------

Field::Field(int width, int height)
    : w_(std::max(width, 1)), h_(std::max(height, 1)),
      age_(static_cast<size_t>(w_) * h_), next_(age_.size()),
      bits_(static_cast<size_t>(w_ + 2) * (h_ + 2)), ancestor_(age_.size()), start_(age_.size()) {}

void Field::Set(int x, int y, bool alive) {
  if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
  std::uint8_t& a = age_[idx(x, y)];
  // Setting a live cell alive again must neither reset its age nor count it twice in the
  // population.
  if ((a != 0) == alive) return;
  a = alive ? 1 : 0;
  population_ += alive ? 1 : -1;
  bits_dirty_ = true;
}

void Field::Clear() {
  std::fill(age_.begin(), age_.end(), 0);
  population_ = 0;
  bits_dirty_ = true;
}

void Field::recount() {
  bits_dirty_ = true;
  population_ = static_cast<long>(std::count_if(age_.begin(), age_.end(), [](std::uint8_t a) { return a != 0; }));
}

void Field::Stamp(const Pattern& p, int x0, int y0) {
  for (int y = 0; y < p.size; ++y)
    for (int x = 0; x < p.size; ++x) {
      // Dead pattern cells are skipped, so stamping adds to the field and erases nothing.
      if (!p.at(x, y)) continue;
      int fx = x0 + x, fy = y0 + y;
      // % keeps the sign of a negative number, so the width is added before a second %: at width
      // 10, -1 becomes 9. Without wrapping, Set drops cells that fall outside.
      if (options.toroidal) fx = ((fx % w_) + w_) % w_, fy = ((fy % h_) + h_) % h_;
      Set(fx, fy, true);
    }
}

void Field::Start() {
  start_ = age_;
  for (size_t i = 0; i < age_.size(); ++i) ancestor_[i] = age_[i] != 0;
  initial_rule = rule;
  cycle_ = 0;
}

void Field::Generation() {
  // rule is public and may be assigned at any time, so the whole rule is compared instead of
  // relying on a change flag.
  if (!table_valid_ || !(table_rule_ == rule)) {
    // The 512-entry form: bits 6-8 the left column (north-west, west, south-west), 3-5
    // the middle one (north, the cell, south), 0-2 the right one (north-east, east,
    // south-east); each column's bits run from top to bottom.
    auto t = RuleTable(rule);
    for (int i = 0; i < 512; ++i) {
      int l = i >> 6, m = (i >> 3) & 7, r = i & 7;
      // Reorders the column bits into the pattern order of RuleTable. The middle bit of m, the
      // cell itself, is left out: i = 64 (north-west alone) gives p = 1, and i = 16 (the cell
      // alone) gives p = 0.
      int p = (l & 1) | (m & 1) << 1 | (r & 1) << 2 | ((l >> 1) & 1) << 3 | ((r >> 1) & 1) << 4 |
              ((l >> 2) & 1) << 5 | ((m >> 2) & 1) << 6 | ((r >> 2) & 1) << 7;
      table_[i] = t[p];
    }
    table_rule_ = rule;
    table_valid_ = true;
  }
  const int W2 = w_ + 2;
  // The alive bits with a border: the opposite edge when toroidal, else dead cells.
  if (bits_dirty_) {
    for (int y = 0; y < h_; ++y) {
      std::uint8_t* b = &bits_[static_cast<size_t>(y + 1) * W2];
      const std::uint8_t* a = &age_[idx(0, y)];
      for (int x = 0; x < w_; ++x) b[x + 1] = a[x] != 0;
    }
  }
  // The side columns must be filled before the top and bottom rows are copied: those copies take
  // the full width, and so carry the wrapped corners with them.
  for (int y = 0; y < h_; ++y) {
    std::uint8_t* b = &bits_[static_cast<size_t>(y + 1) * W2];
    b[0] = options.toroidal ? b[w_] : 0;
    b[w_ + 1] = options.toroidal ? b[1] : 0;
  }
  if (options.toroidal) {
    std::copy_n(&bits_[static_cast<size_t>(h_) * W2], W2, &bits_[0]);
    std::copy_n(&bits_[static_cast<size_t>(W2)], W2, &bits_[static_cast<size_t>(h_ + 1) * W2]);
  } else {
    std::fill_n(&bits_[0], W2, 0);
    std::fill_n(&bits_[static_cast<size_t>(h_ + 1) * W2], W2, 0);
  }
  // The border of nbits_ is not written below; the next call refills it after the swap, before any
  // lookup.
  nbits_.resize(bits_.size());
  // Ages: a survivor one older, a birth 1, a death 0; with mortality older than the
  // limit is dead, else ages stop at 255. No branch on the cell's state.
  const unsigned limit = static_cast<unsigned>(options.mortality ? std::clamp(options.max_age, 1, 255) : 255);
  const unsigned dead_over = options.mortality ? 0u : 255u;
  long pop = 0;
  std::vector<std::uint8_t>& col = cols_;
  col.resize(static_cast<size_t>(W2));
  // Byte stores may alias anything: the loop works on local copies and restrict pointers.
  const int w = w_;
  const std::uint8_t* __restrict table = table_.data();
  std::uint8_t* __restrict c = col.data();
  for (int y = 0; y < h_; ++y) {
    const std::uint8_t* __restrict up = &bits_[static_cast<size_t>(y) * W2];
    const std::uint8_t* __restrict cur = up + W2;
    const std::uint8_t* __restrict down = cur + W2;
    // Each column's three cells as three bits, then each cell's nine from three columns.
    for (int x = 0; x < W2; ++x) c[x] = static_cast<std::uint8_t>(up[x] | cur[x] << 1 | down[x] << 2);
    const std::uint8_t* __restrict a = &age_[idx(0, y)];
    std::uint8_t* __restrict n = &next_[idx(0, y)];
    std::uint8_t* __restrict nb = &nbits_[static_cast<size_t>(y + 1) * W2 + 1];
    long row_pop = 0;
    // The index slides one column a cell: the oldest column leaves at the top.
    unsigned i = static_cast<unsigned>(c[0]) << 3 | c[1];
    for (int x = 0; x < w; ++x) {
      // For x = 0 this makes c[0], c[1], c[2] the left, middle and right columns; the mask drops
      // the column that has moved past bit 8.
      i = ((i << 3) | c[x + 2]) & 0x1FF;
      unsigned live = table[i];
      // 0 - live is all ones for 1 and zero for 0, so the mask keeps or clears the new age. A dead
      // cell's 0 + 1 is the age of a birth.
      unsigned age = (a[x] + 1u) & (0u - live);
      age = age > limit ? dead_over : age;
      unsigned alive = age != 0;
      n[x] = static_cast<std::uint8_t>(age);
      nb[x] = static_cast<std::uint8_t>(alive);
      row_pop += alive;
    }
    pop += row_pop;
  }
  bits_.swap(nbits_);
  // The new bits were written along with the ages, so the next generation need not rebuild them.
  bits_dirty_ = false;
  age_.swap(next_);
  population_ = pop;
}

void Field::Mutate(Random& rnd) { MutateRule(rule, rnd); }

void Field::Infect(Epidemic kind, int percent, Random& rnd) {
  // Drawn once per call, so the whole field gets one shape; Below(5) cannot return Choose itself.
  if (kind == Epidemic::Choose) kind = static_cast<Epidemic>(rnd.Below(5));
  percent = std::clamp(percent, 0, 100);
  const double cx = (w_ - 1) / 2.0, cy = (h_ - 1) / 2.0;
  for (int y = 0; y < h_; ++y) {
    double dy = (y - cy) / h_;  // -0.5 to 0.5
    for (int x = 0; x < w_; ++x) {
      std::uint8_t& a = age_[idx(x, y)];
      if (!a) continue;
      double dx = (x - cx) / w_;
      bool inner = std::abs(dx) < 0.25 && std::abs(dy) < 0.25;
      bool hit = false;
      switch (kind) {
        case Epidemic::Middle: hit = inner; break;
        case Epidemic::Outer: hit = !inner; break;
        // The arms reach 0.0625 of the size either side of the centre: at width 64 the upright one
        // covers columns 28 to 35.
        case Epidemic::Cross: hit = std::abs(dx) < 0.0625 || std::abs(dy) < 0.0625; break;
        case Epidemic::CrossDiagonal: hit = std::abs(dx - dy) < 0.0625 || std::abs(dx + dy) < 0.0625; break;
        default: hit = true; break;
      }
      // A number is drawn only for live cells inside the shape. At 0 percent none die, at 100 all
      // of these do, since Below(100) ends at 99.
      if (hit && rnd.Below(100) < percent) a = 0;
    }
  }
  recount();
}

void Field::Atavise() {
  const Atavism kind = options.atavism;
  if (kind == Atavism::Never) return;
  const bool invert = options.atavism_invert;
  std::vector<std::uint8_t> now(age_.size());
  for (size_t i = 0; i < age_.size(); ++i) {
    bool a = age_[i] != 0, b = ancestor_[i] != 0, r = false;
    now[i] = a;
    switch (kind) {
      case Atavism::And: r = a && b; break;
      case Atavism::Or: r = a || b; break;
      case Atavism::Xor: r = a != b; break;
      default: r = a == b; break;
    }
    if (invert) r = !r;
    // A cell that was alive keeps its age; one brought back starts at 1.
    age_[i] = r ? (a ? age_[i] : 1) : 0;
  }
  // Progressive atavism next combines with the field as it was before this merge; otherwise the
  // ancestor stays as it was.
  if (options.atavism_progressive) ancestor_.swap(now);
  recount();
}

unsigned Field::answer(Action a, Random& rnd) {
  switch (a) {
    case Action::Restart:
    case Action::RestartMutated:
      age_ = start_;
      recount();
      // Progressive atavism may have replaced the ancestor, so it is rebuilt from the start too.
      // cycle_ runs on, and the schedule with it.
      for (size_t i = 0; i < age_.size(); ++i) ancestor_[i] = age_[i] != 0;
      // The first rule returns before any mutation, so a mutated restart is one change away from
      // it and changes do not pile up.
      rule = initial_rule;
      if (a == Action::RestartMutated) MutateRule(rule, rnd);
      return kRestarted | (a == Action::RestartMutated ? unsigned{kMutated} : 0u);
    case Action::MutateCarryOn:
      Mutate(rnd);
      return kMutated;
    default:
      return kNone;
  }
}

unsigned Field::Step(Random& rnd) {
  Generation();
  // Counted before the schedule is tested, so an interval of 70 first fires in the 70th cycle. A
  // mutation made here affects the next generation, not this one.
  ++cycle_;
  unsigned ev = kNone;
  if (options.mutate_every > 0 && cycle_ % options.mutate_every == 0) Mutate(rnd), ev |= kMutated;
  if (options.epidemic_every > 0 && cycle_ % options.epidemic_every == 0)
    Infect(options.epidemic, options.epidemic_percent, rnd), ev |= kEpidemic;
  if (options.atavism != Atavism::Never && options.atavism_every > 0 && cycle_ % options.atavism_every == 0)
    Atavise(), ev |= kAtavism;
  // Tested after the epidemic and atavism, so their deaths and births count. At 75 percent a 100
  // by 100 field is overpopulated from 7501 live cells.
  if (population_ == 0) {
    ev |= kExtinct | answer(options.on_extinction, rnd);
  } else if (population_ * 100.0 > static_cast<double>(options.overpopulation_percent) * w_ * h_) {
    ev |= kOverpopulated | answer(options.on_overpopulation, rnd);
  }
  return ev;
}

// ---- Stored forms ---------------------------------------------------------------------

namespace {

bool parse_long(const std::string& text, long* out) {
  size_t i = 0, n = text.size();
  while (i < n && text[i] == ' ') ++i;
  while (n > i && text[n - 1] == ' ') --n;
  if (i == n) return false;
  bool neg = false;
  if (text[i] == '+' || text[i] == '-') neg = text[i++] == '-';
  if (i == n) return false;
  long v = 0;
  for (; i < n; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    // Capping keeps long digit strings from overflowing, and the loop still reads on to reject a
    // later non-digit. The cap lies above the largest colour value, so a capped number fails that
    // range check.
    v = std::min(v * 10 + (text[i] - '0'), 100000000L);
  }
  *out = neg ? -v : v;
  return true;
}

std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    size_t p = s.find(sep, start);
    // Without a further separator the count is huge and substr takes the rest. Empty parts are
    // kept, so "" gives one empty part.
    out.push_back(s.substr(start, p - start));
    if (p == std::string::npos) return out;
    start = p + 1;
  }
}

}  // namespace

int ParseNumber(const std::string& text, int def, int lo, int hi) {
  long v = 0;
  if (!parse_long(text, &v) || v < lo || v > hi) return def;
  return static_cast<int>(v);
}

std::string FormatPatterns(const std::vector<std::uint8_t>& patterns) {
  std::string s;
  for (std::uint8_t p : patterns) s += (s.empty() ? "" : ",") + std::to_string(p);
  return s;
}

std::vector<std::uint8_t> ParsePatterns(const std::string& text) {
  std::vector<std::uint8_t> out;
  if (text.empty()) return out;
  for (const std::string& part : split(text, ',')) {
    long v = 0;
    // A bad entry is skipped: the user's other rules are kept.
    if (!parse_long(part, &v) || v < 0 || v > 255) continue;
    auto p = static_cast<std::uint8_t>(v);
    // Duplicates are dropped because MutateRule removes one entry, and a second copy would keep
    // the pattern alive. "3, 300,3,7" gives 3 and 7.
    if (std::find(out.begin(), out.end(), p) == out.end()) out.push_back(p);
  }
  return out;
}

std::string FormatPattern(const Pattern& p) {
  std::string s;
  for (int y = 0; y < p.size; ++y) {
    if (y) s += '/';
    for (int x = 0; x < p.size; ++x) s += p.at(x, y) ? '1' : '0';
  }
  return s;
}

Pattern ParsePattern(const std::string& text, bool* clipped) {
  if (clipped) *clipped = false;
  std::vector<std::string> rows = split(text, '/');
  size_t size = rows.size();
  for (const std::string& r : rows) {
    // Each row must be as long as there are rows. The whole text is checked before any cutting, so
    // a bad cell past the 32nd column still gives the default.
    if (r.size() != rows.size()) return DefaultPattern();  // not square
    for (char c : r)
      if (c != '0' && c != '1') return DefaultPattern();
  }
  if (text.empty()) return DefaultPattern();
  if (size > Pattern::kMaxSize) {
    size = Pattern::kMaxSize;
    if (clipped) *clipped = true;
  }
  Pattern p = MakePattern(static_cast<int>(size));
  for (size_t y = 0; y < size; ++y)
    for (size_t x = 0; x < size; ++x) p.set(static_cast<int>(x), static_cast<int>(y), rows[y][x] == '1');
  return p;
}

Colors DefaultColors() {
  // Dead cells black; the young bright green, ageing through yellow and orange to red.
  return {0x000000, 0x00FF00, 0x40FF80, 0x00FFC0, 0x00FFFF, 0x00C0FF, 0x0080FF, 0x0040FF, 0x0000FF};
}

std::string FormatColors(const Colors& c) {
  std::string s;
  for (size_t i = 0; i < c.size(); ++i) s += (i ? "," : "") + std::to_string(c[i]);
  return s;
}

Colors ParseColors(const std::string& text) {
  std::vector<std::string> parts = split(text, ',');
  // A colour's place decides which age it paints, so one bad entry rejects the whole list instead
  // of being skipped as in ParsePatterns.
  if (parts.size() != 9) return DefaultColors();
  Colors c{};
  for (size_t i = 0; i < 9; ++i) {
    long v = 0;
    if (!parse_long(parts[i], &v) || v < 0 || v > 0xFFFFFF) return DefaultColors();
    c[i] = static_cast<std::uint32_t>(v);
  }
  return c;
}

}  // namespace life
