// GLIMMORA.EXE: its command line, settings file place, speeds, colour table and
// fractal colours, and whole runs of the effects that end on input.
#include <gtest/gtest.h>

#include "command_line.h"
#include "effects.h"
#include "settings.h"
#include "testing/core/fixture.h"
#include "testing/programs/runner.h"

namespace {

using namespace glimmora;
using plat::testing::set_profile_value;

TEST(GlimmoraCommandLine, ModesAndParentWindows) {
  struct Case {
    std::vector<std::string> args;
    int mode;
    ULONG_PTR parent;
    bool foreground;
  } cases[] = {
      {{}, kSettings, 0, false},
      {{"/c"}, kSettingsOwned, 0, true},
      {{"-C"}, kSettingsOwned, 0, true},
      {{"/c:1234"}, kSettingsOwned, 0, true},
      {{"/s"}, kRun, 0, true},
      {{"/p", "1234"}, kPreview, 1234, false},
      {{"/p", "abc"}, kPreview, 0, false},
      {{"/p"}, kRun, 0, true},
      {{"/a", "77"}, kChangePassword, 77, false},
      {{"/A"}, kRun, 0, true},
      {{"/x"}, kRun, 0, true},
  };
  for (const auto& c : cases) {
    SaverCommand cmd = ParseSaverCommandLine(c.args);
    std::string what = c.args.empty() ? "(none)" : c.args[0];
    EXPECT_EQ(cmd.mode, c.mode) << what;
    EXPECT_EQ(cmd.parent, c.parent) << what;
    EXPECT_EQ(cmd.save_foreground, c.foreground) << what;
  }
  EXPECT_EQ(SplitArgs("  /p   1234 "), (std::vector<std::string>{"/p", "1234"}));
}

TEST(GlimmoraSettings, FilePlaceAndSpeeds) {
  EXPECT_EQ(IniPathFor("C:\\GLIMMORA.EXE"), "C:\\GLIMMORA.INI");
  EXPECT_EQ(IniPathFor("C:\\SAVERS\\GLIMMORA.EXE"), "C:\\SAVERS\\GLIMMORA.INI");
  struct { int speed, delay; } speeds[] = {{-3, 1000}, {0, 1000}, {1, 500}, {2, 100}, {3, 20}, {4, 5}, {5, 0}, {9, 0}};
  for (auto s : speeds) EXPECT_EQ(SpeedDelay(s.speed), s.delay) << s.speed;
  EXPECT_EQ(FaderPenMode(1), R2_COPYPEN);
  EXPECT_EQ(FaderPenMode(2), R2_MERGEPENNOT);
  EXPECT_EQ(FaderPenMode(3), R2_MERGEPEN);
  EXPECT_EQ(FaderPenMode(0), R2_BLACK);
}

TEST(GlimmoraBlend, TableRunsFromBlueToWhiteAndTurns) {
  BlendTable t;
  t.Prepare(0xFF0000, 0xFFFFFF);
  t.saved = t.entry;
  EXPECT_EQ(t.entry[0], 0xFF0000u);
  EXPECT_EQ(t.entry[150], 0xFFFFFFu);
  EXPECT_EQ(t.entry[75], 0xFF8080u);  // 127.5 rounds to the even 128
  for (int i = 0; i < 150; ++i) t.Turn();
  // After 150 turns the gradient has spread over every entry in reverse order.
  EXPECT_EQ(t.offset, 150);
  for (int i = 0; i < 150; ++i) EXPECT_EQ(t.entry[i], t.saved[149 - i]) << i;
  t.Turn();
  EXPECT_EQ(t.direction, -1);
  EXPECT_EQ(t.offset, 149);
}

TEST(GlimmoraFractal, ColoursByEscapeTime) {
  EXPECT_EQ(FractColour(400, 240, 640, 480), vcl::clBlack);  // inside the set
  EXPECT_EQ(FractColour(0, 0, 640, 480), 16u);               // escapes on the third round: red 16
  vcl::TColor c = FractColour(100, 100, 640, 480);
  EXPECT_TRUE(c == vcl::clBlack || c == vcl::clYellow || c == vcl::clLime || c <= 0xFF);
}

class GlimmoraRun : public plat::testing::TempRoot {};

// Each effect runs a while as a program of its own and ends on a key; an unknown
// mode shows nothing and ends the same way.
TEST_F(GlimmoraRun, EachEffectRunsAndEndsOnAKey) {
  for (int mode : {1, 2, 3, 4, 7}) {
    SCOPED_TRACE(mode);
    set_profile_value("C:\\WINDOWS\\SYSTEM\\GLIMMORA.INI", "Config", "Mode", std::to_string(mode));
    auto r = plat::testing::run_child("GLIMMORA.EXE", {"/s"}, "at 3000 key Escape\nat 5000 expect-exit 0\n");
    EXPECT_EQ(r.exit_code, 0) << r.output;
  }
}

TEST_F(GlimmoraRun, ThreeMovesAreToleratedAndAFourthEnds) {
  set_profile_value("C:\\WINDOWS\\SYSTEM\\GLIMMORA.INI", "Config", "Mode", "7");
  auto r = plat::testing::run_child(
      "GLIMMORA.EXE", {"/s"}, "at 500 move 10 10\nat 600 move 20 20\nat 700 move 30 30\nat 1000 expect-exit 0\n");
  EXPECT_EQ(r.exit_code, 99);  // still running
  r = plat::testing::run_child(
      "GLIMMORA.EXE", {"/s"},
      "at 500 move 10 10\nat 600 move 20 20\nat 700 move 30 30\nat 800 move 40 40\nat 1000 expect-exit 0\n");
  EXPECT_EQ(r.exit_code, 0);
}

}  // namespace
