// Every toolbar button of the settings form has a picture of its own.
#include "tool_pictures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace life {
namespace {

TEST(ToolPictures, EveryButtonHasItsOwnPicture) {
  // This list is kept by hand: a key added to the art table is not tested until it is added here
  // too.
  const char* keys[] = {"middle", "outer", "cross", "crossd", "random", "choose",   "point",    "fill",
                        "line",   "new",   "sync",  "retrieve", "open",  "animate", "showlast"};
  std::set<std::string> seen;
  for (const char* key : keys) {
    const char* const* rows = ToolArt(key);
    // Stops the test at once, since the loop below would dereference null.
    ASSERT_NE(rows, nullptr) << key;
    std::string all;
    for (int y = 0; y < 16; ++y) {
      // Checks the width that ToolPicture relies on when it indexes a row.
      ASSERT_EQ(std::strlen(rows[y]), 16u) << key << " row " << y;
      all += rows[y];
    }
    EXPECT_EQ(all.find_first_not_of(".kwgrbyn"), std::string::npos) << key;
    // A map of nothing but dots would look like a key without a picture.
    EXPECT_NE(all.find_first_not_of('.'), std::string::npos) << key;
    // Compares all 256 letters joined, so one differing pixel is enough to pass.
    EXPECT_TRUE(seen.insert(all).second) << key << " looks like another button";
  }
  EXPECT_EQ(ToolArt("nothing"), nullptr);
}

}  // namespace
}  // namespace life
