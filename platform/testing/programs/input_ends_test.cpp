// The input that ends a program ends it at once: no wait of its own between the input
// and the exit (on the virtual clock, which would let any such wait show).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/core/fixture.h"
#include "testing/programs/runner.h"

namespace {

class InputEnds : public plat::testing::TempRoot {};

TEST_F(InputEnds, ProgramsExitWithinAFrameOfTheInput) {
  struct Case {
    const char* program;
    std::vector<std::string> args;
    const char* input;
  } cases[] = {
      {"quarnix.scr", {"/s"}, "click left 10 10"}, {"tazmerel.scr", {"/s"}, "key a"},
      {"OVRELLIX.SCR", {"/s"}, "key a"},           {"Didudo.Scr", {"/s"}, "click left 10 10"},
      {"ovrellsetup", {}, "key Escape"},           {"mordavin.scr", {"/a"}, "key Escape"},
  };
  for (const auto& c : cases)
    for (int at : {3000, 7000}) {
      SCOPED_TRACE(std::string(c.program) + " " + c.input + " at " + std::to_string(at));
      const std::string script = "at " + std::to_string(at) + " " + c.input + "\nat " + std::to_string(at + 300) +
                                 " expect-exit 0\n";
      auto r = plat::testing::run_child(c.program, c.args, script, 60000);
      EXPECT_EQ(r.exit_code, 0) << r.output;
    }
}

}  // namespace
