/*
 * Builds a design from each of 29 seeds, expecting positive `decr` and a nonempty layout.
 */
#include "engine/engine_test_util.h"

using engine_test::EngineFixture;

class SaverSmokeTest : public EngineFixture {};

TEST_F(SaverSmokeTest, Constructs) {
  for (int seed = 1; seed < 30; ++seed) {
    app.rand.reseed(seed);
    Saver s;
    EXPECT_GE(s.decr, 1);
    EXPECT_GE(areas.count, 1);
  }
}
