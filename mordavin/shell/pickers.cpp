// The vote-weighted pickers and the short histories of the last choices.
#include <vector>

#include "ftapp.h"
#include "savewin.h"

namespace {

// Puts v first in a history that keeps the last five values, newest first.
void remember(List<int>& history, int v) {
  if (history.count > kHistoryLength - 1) history.remove_last();
  history.prepend(v);
}

}  // namespace

// Turns votes into shares of their sum: 3, 1, 0 become 0.75, 0.25, 0. When the votes sum to zero,
// every candidate gets an equal share instead of a division by zero.
void SaveWin::normalise_votes(const Array<int>& votes, Array<float>& probs) {
  if (probs.count == 0) return;
  float s = 0;
  for (std::uint32_t i = 0; i < votes.count; ++i) s += static_cast<float>(votes.data[i]);
  if (s == 0) {
    probs.fill(1.0f / static_cast<float>(probs.count));
    return;
  }
  for (std::uint32_t i = 0; i < votes.count && i < probs.count; ++i)
    probs.data[i] = static_cast<float>(votes.data[i]) / s;
}

// Walks the running sum and returns the first index where it passes u. With 0.2, 0.5, 0.3 and u =
// 0.6 the sums are 0.2 and 0.7, so the answer is 1.
int SaveWin::pick_index(const Array<float>& probs) {
  const float u = static_cast<float>(app.rand.next() * 1e-9);
  float sum = 0;
  for (std::uint32_t i = 0; i < probs.count; ++i) {
    sum += probs.data[i];
    if (sum > u) return static_cast<int>(i);
  }
  // Reached for an empty table, or when rounding leaves the total at or below u.
  return 0;
}

// Works in two stages. The generator g, seeded from salt and layout_seed, deals an order of
// candidates and random limits, which come out the same on each call while probs, salt and
// layout_seed stay the same. One draw from app.rand then chooses a place in that order, so some
// candidates stay favoured until layout_seed changes.
int SaveWin::pick_weighted(const Array<float>& probs, int salt) {
  const int n = static_cast<int>(probs.count);
  if (n <= 0) return 0;
  Array<int> order(static_cast<std::uint32_t>(n), 0);
  probs.sort_index(order, false);  // positions, largest probability first
  ft_Random g(salt + layout_seed);
  std::vector<int> dealt(static_cast<std::size_t>(n));
  std::vector<float> limit(static_cast<std::size_t>(n));
  std::vector<bool> taken(static_cast<std::size_t>(n), false);
  float remaining = 1, sum = 0;
  for (int k = 0; k < n; ++k) {
    const float u = static_cast<float>(g.next() * 1e-9);
    float acc = 0;
    int pick = -1;
    for (int j = 0; j < n; ++j) {
      const int idx = order.data[j];
      acc += probs.data[idx];
      // A draw that lands on a taken candidate slides on to the next free one. With weights 0.6
      // and 0.4, the first taken and u = 0.3, the sum goes on to 1.0 and the second is dealt.
      if (u < acc && !taken[static_cast<std::size_t>(idx)]) {
        pick = idx;
        break;
      }
    }
    // Keeps the index valid when the draw finds no free candidate.
    if (pick < 0) pick = 0;
    taken[static_cast<std::size_t>(pick)] = true;
    dealt[static_cast<std::size_t>(k)] = pick;
    // Each place takes a random part of what is left. Draws of 0.6 and 0.5 give the limits 0.6 and
    // 0.8; a later u of 0.7 then returns the second candidate dealt.
    const float v = static_cast<float>(g.next() * 1e-9) * remaining;
    sum += v;
    limit[static_cast<std::size_t>(k)] = sum;
    remaining -= v;
  }
  limit[static_cast<std::size_t>(n - 1)] = 1;
  const float u = static_cast<float>(app.rand.next() * 1e-9);
  for (int k = 0; k < n; ++k)
    if (u < limit[static_cast<std::size_t>(k)]) return dealt[static_cast<std::size_t>(k)];
  return dealt[static_cast<std::size_t>(n - 1)];
}

// The same two stages without weights: order becomes a permutation of 0 to count - 1.
int SaveWin::pick_kind(int count, int salt) {
  if (count <= 0) return 0;
  ft_Random g(salt + layout_seed);
  std::vector<int> order;
  std::vector<bool> used(static_cast<std::size_t>(count), false);
  std::vector<float> limit(static_cast<std::size_t>(count));
  float remaining = 1, sum = 0;
  for (int i = 0; i < count; ++i) {
    int c = -1;
    // Drawing until an unused candidate comes; bounded, then the first unused one.
    for (int tries = 0; tries < 64 * count + 64; ++tries) {
      int d = static_cast<int>(g.next() * 1e-9 * count);
      if (d >= count) d = count - 1;
      if (!used[static_cast<std::size_t>(d)]) {
        c = d;
        break;
      }
    }
    // Finds one for certain, since only i candidates are used so far and i is below count.
    if (c < 0)
      for (int d = 0; d < count; ++d)
        if (!used[static_cast<std::size_t>(d)]) {
          c = d;
          break;
        }
    used[static_cast<std::size_t>(c)] = true;
    order.push_back(c);
    const float share = static_cast<float>(g.next() * 1e-9) * remaining;
    sum += share;
    limit[static_cast<std::size_t>(i)] = sum;
    remaining -= share;
  }
  limit[static_cast<std::size_t>(count - 1)] = 1;
  const float u = static_cast<float>(app.rand.next() * 1e-9);
  for (int i = 0; i < count; ++i)
    if (u < limit[static_cast<std::size_t>(i)]) return order[static_cast<std::size_t>(i)];
  return order.back();
}

// Shares kind_cycle with pick_kind_b, so in cycle mode the two take turns on one counter.
int SaveWin::pick_kind_a() {
  if (cycle_mode) {
    int k = kind_cycle;
    kind_cycle = (kind_cycle + 1) % kKindCount;
    return k;
  }
  return pick_weighted(kind_probs, 1003);
}

int SaveWin::pick_kind_b() {
  if (cycle_mode) {
    int k = kind_cycle;
    kind_cycle = (kind_cycle + 1) % kKindCount;
    return k;
  }
  return pick_weighted(kind_b_probs, 1006);
}

int SaveWin::pick_style() {
  if (cycle_mode) {
    int k = style_cycle;
    style_cycle = (style_cycle + 1) % kStyleCount;
    return k;
  }
  return pick_weighted(style_probs, 1004);
}

int SaveWin::pick_area_shape() {
  if (cycle_mode) {
    int k = shape_cycle;
    shape_cycle = (shape_cycle + 1) % kShapeCount;
    return k;
  }
  return pick_weighted(shape_probs, 1005);
}

// The slot number doubles as the salt. Its range is tested before it indexes slot_probs.
int SaveWin::pick_voted(int count, int slot) {
  if (slot >= 0 && slot < kSlotCount && static_cast<int>(slot_probs[slot].count) == count)
    return pick_weighted(slot_probs[slot], slot);
  return pick_kind(count, slot);
}

// The names do not pair up: remember_kind feeds kind_b_history, and kind_history is fed by
// remember_a.
void SaveWin::remember_a(int v) { remember(kind_history, v); }
void SaveWin::remember_kind(int v) { remember(kind_b_history, v); }
void SaveWin::remember_style(int v) { remember(style_history, v); }
void SaveWin::remember_b(int v) { remember(shape_history, v); }
void SaveWin::remember_palette(int v) { remember(design_history, v); }

void SaveWin::remember_in(int slot, int v) {
  if (slot >= 0 && slot < kSlotCount) remember(slot_histories[slot], v);
}

void SaveWin::clear_history() {
  for (int s = 0; s < kSlotCount; ++s) slot_histories[s].clear();
  design_history.clear();
  kind_history.clear();
  kind_b_history.clear();
  style_history.clear();
  shape_history.clear();
}

bool SaveWin::is_tired() const { return less_activity && minutes_running() > 60; }

// Undoes the latest remember in these five lists; slot_histories stay as they are.
void SaveWin::forget_newest() {
  for (List<int>* h : {&design_history, &kind_history, &kind_b_history, &style_history, &shape_history})
    if (h->count > 0) h->remove_first();
}
