/*
 * Checks the pickers on a SaveWin built without a window. Their results mix a deal fixed by
 * layout_seed with a draw from app.rand, so the tests either count favourites over many draws or
 * reseed app.rand to compare two calls exactly.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "shell_test_util.h"

class Pickers : public ShellTest {};

namespace {

// The candidate a picker gives most often over many draws.
template <class F>
int favourite(F pick) {
  std::map<int, int> counts;
  for (int i = 0; i < 3000; ++i) ++counts[pick()];
  // The map runs in rising order and the test is strict, so a tie goes to the smaller candidate.
  int best = -1, most = -1;
  for (auto [k, n] : counts)
    if (n > most) best = k, most = n;
  return best;
}

}  // namespace

TEST_F(Pickers, EdgeTables) {
  SaveWin w{SaveWin::NoWindow{}};
  Array<float> one(1u, 0);
  one[0] = 1;
  Array<float> none(0u, 0);
  EXPECT_EQ(w.pick_weighted(one, 5), 0);
  EXPECT_EQ(w.pick_weighted(none, 5), 0);
  EXPECT_EQ(w.pick_kind(1, 9), 0);
  EXPECT_EQ(w.pick_kind(0, 9), 0);
  EXPECT_EQ(w.pick_kind(-4, 9), 0);
  for (int i = 0; i < 200; ++i) {
    int k = w.pick_weighted(w.kind_probs, 1003);
    ASSERT_TRUE(k >= 0 && k < 43);
    ASSERT_NE(w.kind_b_votes[w.pick_kind_b()], 0);  // weight 0 is never picked
  }
}

TEST_F(Pickers, StableWithinARegimeAndDealtAnewByTheNext) {
  SaveWin w{SaveWin::NoWindow{}};
  Array<float> equal(12u, 0);
  equal.fill(1.0f / 12);
  w.layout_seed = 100;
  const int a = favourite([&] { return w.pick_weighted(equal, 1); });
  // Only the final draw depends on app.rand; the dealt order and limits do not, so the favourite
  // has to survive.
  app.rand.reseed(999);  // other per-choice draws, same regime
  EXPECT_EQ(favourite([&] { return w.pick_weighted(equal, 1); }), a);
  EXPECT_EQ(favourite([&] { return w.pick_kind(12, 7); }), favourite([&] { return w.pick_kind(12, 7); }));
  // Other salts and other regimes favour others, at least for some of them.
  std::set<int> favourites;
  for (int seed = 1; seed <= 6; ++seed) {
    w.layout_seed = seed * 1000;
    favourites.insert(favourite([&] { return w.pick_weighted(equal, 1); }));
  }
  // More than one is enough, as different seeds may happen to favour the same candidate.
  EXPECT_GT(favourites.size(), 1u);
}

TEST_F(Pickers, CycleModeStepsOneSharedKindCounter) {
  SaveWin w{SaveWin::NoWindow{}};
  w.cycle_mode = true;
  EXPECT_EQ(w.pick_kind_a(), 0);
  EXPECT_EQ(w.pick_kind_b(), 1);
  EXPECT_EQ(w.pick_kind_a(), 2);
  // 42 is the last kind, so the pick after it wraps to 0.
  w.kind_cycle = 42;
  EXPECT_EQ(w.pick_kind_b(), 42);
  EXPECT_EQ(w.pick_kind_a(), 0);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(w.pick_area_shape(), i);
  EXPECT_EQ(w.pick_area_shape(), 0);
}

TEST_F(Pickers, HistoriesKeepTheLastFive) {
  SaveWin w{SaveWin::NoWindow{}};
  // Six values go in, so 1 drops out and 6, 5, 4, 3, 2 remain.
  for (int v = 1; v <= 6; ++v) w.remember_style(v);
  EXPECT_EQ(w.style_history.count, 5);
  EXPECT_EQ(*w.style_history.at(0), 6);
  EXPECT_EQ(*w.style_history.at(4), 2);
  w.forget_newest();
  EXPECT_EQ(*w.style_history.at(0), 5);
  w.clear_history();
  EXPECT_EQ(w.style_history.count, 0);
}

TEST_F(Pickers, VotedPickIgnoresVotesWhenTheCountDiffers) {
  SaveWin w{SaveWin::NoWindow{}};
  w.layout_seed = 77;
  app.rand.reseed(5);
  const int voted = w.pick_voted(5, 1);  // slot 1 has 12 entries
  // Reseeding before each call gives both pickers the same draw, so equal results show that they
  // took the same path.
  app.rand.reseed(5);
  EXPECT_EQ(voted, w.pick_kind(5, 1));
  app.rand.reseed(5);
  const int by_votes = w.pick_voted(12, 1);
  app.rand.reseed(5);
  EXPECT_EQ(by_votes, w.pick_weighted(w.slot_probs[1], 1));
}
