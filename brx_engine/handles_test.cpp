#include "handles.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using brx::Kind;

// An object that owns another through its handle, as a scene owns its bitmaps.
struct Owner : brx::Object {
  std::uint32_t first = 0, second = 0;
  ~Owner() override {
    brx::remove_object(first, Kind::Dib);
    brx::remove_object(second, Kind::Dib);
  }
};

TEST(HandleTable, StaleWrongKindAndNullHandlesFindNothing) {
  std::uint32_t h = brx::add_object(std::make_unique<brx::Object>(), Kind::Dib);
  ASSERT_NE(h, 0u);
  EXPECT_NE(brx::find_object(h, Kind::Dib), nullptr);
  EXPECT_EQ(brx::find_object(h, Kind::Pal), nullptr);
  EXPECT_EQ(brx::find_object(0, Kind::Dib), nullptr);
  brx::remove_object(h, Kind::Dib);
  EXPECT_EQ(brx::find_object(h, Kind::Dib), nullptr);
  // The slot is used again under a new generation: the old handle stays dead.
  std::uint32_t again = brx::add_object(std::make_unique<brx::Object>(), Kind::Dib);
  EXPECT_NE(again, h);
  EXPECT_EQ(brx::find_object(h, Kind::Dib), nullptr);
  brx::remove_object(again, Kind::Dib);
}

// A program that ends while an object owning others is alive: the table destroys it
// while the table is still whole, so its removals of the owned objects are safe.
TEST(HandleTableDeathTest, ObjectsAliveAtTheEndAreDestroyedCleanly) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        // A slot freed and taken again leaves the free list with storage of its own.
        brx::remove_object(brx::add_object(std::make_unique<brx::Object>(), Kind::Dib), Kind::Dib);
        auto owner = std::make_unique<Owner>();
        owner->first = brx::add_object(std::make_unique<brx::Object>(), Kind::Dib);
        owner->second = brx::add_object(std::make_unique<brx::Object>(), Kind::Dib);
        brx::add_object(std::move(owner), Kind::Scene);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
