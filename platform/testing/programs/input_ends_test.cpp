// The input that ends a program ends it at once: a saver run on its input, a settings
// form on Enter for its default button and Esc for its cancel button, as their run
// times do on Windows. On the virtual clock, which would let any wait of the
// program's own between the input and the exit show.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/core/fixture.h"
#include "testing/programs/runner.h"

namespace {

struct Case {
  const char* program;
  std::vector<std::string> args;
  const char* input;
};

class InputEnds : public plat::testing::TempRoot {
 protected:
  // Each case's input at each of the times; the program must be gone 300 ms later.
  static void expect_ends(const std::vector<Case>& cases, std::initializer_list<int> times) {
    for (const auto& c : cases)
      for (int at : times) {
        SCOPED_TRACE(std::string(c.program) + " " + c.input + " at " + std::to_string(at));
        const std::string script =
            "at " + std::to_string(at) + " " + c.input + "\nat " + std::to_string(at + 300) + " expect-exit 0\n";
        auto r = plat::testing::run_child(c.program, c.args, script, 60000);
        EXPECT_EQ(r.exit_code, 0) << r.output;
      }
  }
};

TEST_F(InputEnds, ProgramsExitWithinAFrameOfTheInput) {
  expect_ends({{"quarnix.scr", {"/s"}, "click left 10 10"},
               {"tazmerel.scr", {"/s"}, "key a"},
               {"OVRELLIX.SCR", {"/s"}, "key a"},
               {"Didudo.Scr", {"/s"}, "click left 10 10"},
               {"ovrellsetup", {}, "key Escape"},
               {"mordavin.scr", {"/a"}, "key Escape"}},
              {3000, 7000});
}

TEST_F(InputEnds, EnterAndEscCloseTheSettingsForms) {
  expect_ends({{"GLIMMORA.EXE", {"/c"}, "key Return"},
               {"GLIMMORA.EXE", {"/c"}, "key Escape"},
               {"zelkor32.scr", {"/c"}, "key Return"},
               {"zelkor32.scr", {"/c"}, "key Escape"},
               {"dresmond.scr", {"/c"}, "key Return"},
               {"dresmond.scr", {"/c"}, "key Escape"},
               {"OVRELLIX.SCR", {"/c"}, "key Return"},
               {"OVRELLIX.SCR", {"/c"}, "key Escape"},
               {"delvanor.scr", {"/c"}, "key Escape"},
               {"Didudo.Scr", {"/c"}, "key Escape"}},
              {1000});
}

}  // namespace
