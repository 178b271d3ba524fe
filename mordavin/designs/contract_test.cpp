// What every design shares: built from a seed, run paint step by paint step until it
// ends, destroyed without leaving system objects behind, the same picture from the same
// seed, and the refusals of the spread types and run modes.
#include <memory>

#include "designs/design_test_util.h"
#include "designs/tilt_clock.h"
#include "gdi/gdi_internal.h"
#include "shell/factory.h"

using design_test::DesignFixture;

namespace {

class Contract : public DesignFixture {
 protected:
  struct Outcome {
    std::string dump;
    std::uint64_t picture = 0;
    int paints = 0;
  };
  Outcome run(int n, int seed) {
    start("320x240x32", seed);
    last_tilt = -15;  // design 25 draws only once in a while
    screen_colour.set_rgb(0, 0, 0);
    Outcome o;
    const auto live = plat::gdi::live_object_count();
    {
      std::unique_ptr<Saver> d(make_design(n));
      EXPECT_EQ(d->number(), n);
      o.paints = design_test::run_to_end(*d, 20000, &o.picture);
      EXPECT_LT(d->ic, 1) << "design " << n << " did not end";
      o.dump = dump(*d);
    }
    clear_areas();
    EXPECT_EQ(plat::gdi::live_object_count(), live) << "design " << n << " leaked";
    return o;
  }
  static std::vector<int> designs() {
    std::vector<int> out;
    for (int n = 1; n <= 29; ++n)
      if (design_exists(n)) out.push_back(n);
    return out;
  }
};

TEST_F(Contract, EveryDesignRunsToItsEndAndRepeatsFromItsSeed) {
  for (int n : designs()) {
    for (int seed : {11, 977}) {
      const Outcome a = run(n, seed);
      const Outcome b = run(n, seed);
      EXPECT_GE(a.paints, 1);
      EXPECT_EQ(a.dump, b.dump) << "design " << n << " seed " << seed;
      EXPECT_EQ(a.picture, b.picture) << "design " << n << " seed " << seed;
    }
  }
}

// The designs that draw under spread type 11 instead of refusing it.
bool accepts_eleven(int n) { return n == 2 || n == 7 || n == 14 || n == 19; }

TEST_F(Contract, SpreadElevenEndsEveryDesignAtOnceWithNewColoursAndLayout) {
  for (int n : designs()) {
    if (accepts_eleven(n)) continue;
    start("320x240x32", 5);
    std::unique_ptr<Saver> d(make_design(n));
    spread = 11;
    layout_budget = 1000;
    d->colour_countdown = 1000;
    EXPECT_EQ(design_test::run_to_end(*d, 5), 1) << "design " << n;
    EXPECT_LT(d->ic, 1);
    EXPECT_EQ(d->colour_countdown, 0) << "design " << n;
    EXPECT_EQ(layout_budget, 0) << "design " << n;
  }
}

TEST_F(Contract, DesignsOnlyForRunModeZeroEndAtOnceInOtherModes) {
  for (int n : designs()) {
    start("320x240x32", 6);
    std::unique_ptr<Saver> d(make_design(n));
    if (d->fits_mode1()) continue;
    w->run_mode = 1;
    EXPECT_EQ(design_test::run_to_end(*d, 5), 1) << "design " << n;
    EXPECT_LT(d->ic, 1);
  }
}

}  // namespace
