// The settings forms of the programs take Enter for their default button and Esc for
// their cancel button, as their run times do on Windows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/core/fixture.h"
#include "testing/programs/runner.h"

namespace {

class SettingsKeys : public plat::testing::TempRoot {};

TEST_F(SettingsKeys, EnterAndEscCloseTheForms) {
  struct Case {
    const char* program;
    std::vector<std::string> args;
    const char* key;
  } cases[] = {
      {"GLIMMORA.EXE", {"/c"}, "Return"}, {"GLIMMORA.EXE", {"/c"}, "Escape"},
      {"zelkor32.scr", {"/c"}, "Return"}, {"zelkor32.scr", {"/c"}, "Escape"},
      {"dresmond.scr", {"/c"}, "Return"}, {"dresmond.scr", {"/c"}, "Escape"},
      {"OVRELLIX.SCR", {"/c"}, "Return"}, {"OVRELLIX.SCR", {"/c"}, "Escape"},
      {"delvanor.scr", {"/c"}, "Escape"}, {"Didudo.Scr", {"/c"}, "Escape"},
      {"ovrellsetup", {}, "Escape"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + c.key);
    auto r = plat::testing::run_child(c.program, c.args,
                                      std::string("at 1000 key ") + c.key + "\nat 5000 expect-exit 0\n", 30000);
    EXPECT_EQ(r.exit_code, 0) << r.output;
  }
}

}  // namespace
