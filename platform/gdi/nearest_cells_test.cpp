#include "gdi/nearest_cells.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

using plat::gdi::NearestCells;

struct Colours {
  std::string name;
  std::vector<std::uint32_t> rgb;  // 0x00BBGGRR, distinct where ranks are not fixed
};

std::uint32_t rgb_of(int r, int g, int b) {
  return static_cast<std::uint32_t>(r) | static_cast<std::uint32_t>(g) << 8 | static_cast<std::uint32_t>(b) << 16;
}

// Scattered colours, a lattice (many exact ties), a tight cluster, pairs whose halfway
// planes run through cells, one colour, and the most colours.
std::vector<Colours> colour_sets(std::mt19937& rng, bool distinct) {
  auto scattered = [&](std::size_t n) {
    std::vector<std::uint32_t> v;
    while (v.size() < n) {
      const std::uint32_t c = rng() & 0xFFFFFF;
      if (!distinct && v.size() % 7 == 6) v.push_back(v.back());  // duplicates: ties by id
      else if (std::find(v.begin(), v.end(), c) == v.end()) v.push_back(c);
    }
    return v;
  };
  std::vector<Colours> out = {{"scattered", scattered(236)}, {"most", scattered(NearestCells::kMaxColours)},
                              {"one", {rgb_of(9, 99, 199)}}};
  Colours lattice{"lattice", {}}, cluster{"cluster", {}}, split{"split", {}};
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b) lattice.rgb.push_back(rgb_of(r * 28, g * 28, b * 28));
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g) cluster.rgb.push_back(rgb_of(120 + r, 60 + g, 200 + (r * g) % 5));
  for (int v : {61, 67, 69, 75, 77, 83, 85, 91}) {
    split.rgb.push_back(rgb_of(v, 68, 68));
    split.rgb.push_back(rgb_of(172, v, 172));
  }
  // Their halfway plane is the face r = 64 of the cell holding the first: the second
  // ties there, so that cell has one answer only while ties go to the first.
  split.rgb.push_back(rgb_of(68, 200, 200));
  split.rgb.push_back(rgb_of(60, 200, 200));
  out.push_back(lattice);
  out.push_back(cluster);
  out.push_back(split);
  return out;
}

// Cells to check whole: the cube's corners, random ones and those holding colours.
std::vector<std::uint32_t> cells_to_check(const Colours& c, std::mt19937& rng) {
  std::vector<std::uint32_t> cells = {0, NearestCells::kCells - 1};
  for (int k = 0; k < 24; ++k) cells.push_back(rng() % NearestCells::kCells);
  for (std::size_t i = 0; i < c.rgb.size(); i += 1 + c.rgb.size() / 16) cells.push_back(NearestCells::cell_of(c.rgb[i]));
  return cells;
}

template <class Rank>
std::uint16_t plain_nearest(const std::vector<std::uint32_t>& rgb, std::uint32_t c, Rank rank) {
  int best = 0, bestd = 1 << 30;
  for (int i = 0; i < static_cast<int>(rgb.size()); ++i) {
    const int dr = static_cast<int>(c & 0xFF) - static_cast<int>(rgb[i] & 0xFF),
              dg = static_cast<int>((c >> 8) & 0xFF) - static_cast<int>((rgb[i] >> 8) & 0xFF),
              db = static_cast<int>(c >> 16) - static_cast<int>(rgb[i] >> 16);
    const int d = dr * dr + dg * dg + db * db;
    if (d < bestd || (d == bestd && rank(i) < rank(best))) bestd = d, best = i;
  }
  return static_cast<std::uint16_t>(best);
}

std::uint32_t colour_in(std::uint32_t cell, std::uint32_t k) {
  return rgb_of(static_cast<int>((cell >> 10) * 8 + (k >> 6)), static_cast<int>(((cell >> 5) & 31) * 8 + ((k >> 3) & 7)),
                static_cast<int>((cell & 31) * 8 + (k & 7)));
}

// Runs a check over tables of every colour set, each also with a store that fills up
// after a few cells (later cells search every colour).
template <class Check>
void for_each_table(std::mt19937& rng, bool fixed_ranks, Check check) {
  for (bool small : {false, true})
    for (const Colours& c : colour_sets(rng, !fixed_ranks)) {
      const std::size_t store = small ? c.rgb.size() + 40 : std::size_t{1} << 20;
      NearestCells t(store);
      t.assign(c.rgb.data(), c.rgb.size(), fixed_ranks);
      check(c, t, store);
    }
}

TEST(NearestCells, FixedRanksAnswerTheLowestIdInEveryCellSearchedOrSpread) {
  std::mt19937 rng(5);
  for_each_table(rng, true, [&](const Colours& c, NearestCells& t, std::size_t store) {
    const auto by_id = [](int i) { return i; };
    for (std::uint32_t cell : cells_to_check(c, rng)) {
      const NearestCells::Fill f = t.fill(cell);
      std::uint16_t spread[512];
      if (!f.one) t.spread(cell, f.value, spread);
      for (std::uint32_t k = 0; k < 512; ++k) {
        const std::uint32_t colour = colour_in(cell, k);
        const std::uint16_t want = plain_nearest(c.rgb, colour, by_id);
        ASSERT_EQ(NearestCells::local(colour), k);
        const std::uint16_t got = f.one ? static_cast<std::uint16_t>(f.value)
                                        : t.search_fixed(f.value, colour & 0xFF, (colour >> 8) & 0xFF, colour >> 16);
        ASSERT_EQ(got, want) << c.name << " store " << store << " colour " << std::hex << colour;
        if (!f.one) {
          ASSERT_EQ(spread[k], want) << c.name << " spread, colour " << std::hex << colour;
        }
      }
    }
  });
}

TEST(NearestCells, RanksGivenAtSearchMayChangeAfterTheCellsAreWorkedOut) {
  // Distinct colours whose tie order changes (a palette rotated) after its cells were
  // worked out: every answer is still the plain search's under the new order.
  std::mt19937 rng(6);
  for_each_table(rng, false, [&](const Colours& c, NearestCells& t, std::size_t store) {
    std::vector<int> rank(c.rgb.size());
    for (std::size_t i = 0; i < rank.size(); ++i) rank[i] = static_cast<int>(i);
    std::vector<std::pair<std::uint32_t, NearestCells::Fill>> filled;
    for (std::uint32_t cell : cells_to_check(c, rng)) filled.emplace_back(cell, t.fill(cell));
    for (int turn = 0; turn < 3; ++turn) {
      if (turn == 1) std::reverse(rank.begin(), rank.end());
      if (turn == 2) std::shuffle(rank.begin(), rank.end(), rng);
      const auto by_rank = [&](int i) { return rank[static_cast<std::size_t>(i)]; };
      for (const auto& [cell, f] : filled)
        for (std::uint32_t k = 0; k < 512; ++k) {
          const std::uint32_t colour = colour_in(cell, k);
          const std::uint16_t got =
              f.one ? static_cast<std::uint16_t>(f.value)
                    : t.search(t.list(f.value), colour & 0xFF, (colour >> 8) & 0xFF, colour >> 16, by_rank);
          ASSERT_EQ(got, plain_nearest(c.rgb, colour, by_rank))
              << c.name << " store " << store << " turn " << turn << " colour " << std::hex << colour;
        }
    }
  });
}

}  // namespace
