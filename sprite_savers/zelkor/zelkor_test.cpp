// zelkor32.scr: the flight table, the paths of the turning and rising flights, and
// whole runs with and without sounds, the settings form and ending on input.
#include <gtest/gtest.h>

#include <algorithm>

#include "scene.h"
#include "testing/core/fixture.h"
#include "testing/programs/runner.h"
#include "testing/programs/snapshot.h"

namespace {

using plat::testing::profile_value;
using plat::testing::run_child;
using plat::testing::set_profile_value;

constexpr const char* kIni = "C:\\WINDOWS\\SYSTEM\\hovrantss.ini";

// Kinds 1, 5, 6, 7 and 9 start on opposite sides as the flag flips; kind 3 always
// flies from the left and kind 4 from the right; kind 8 rises from the bottom edge.
TEST(ZelkorFlights, StartsByKindAndDirection) {
  const int W = 12000, H = 9000, w = 300, h = 200;
  struct { int kind; int left_true, speed_true, cell_true, left_false, speed_false, cell_false; bool planet; } cases[] = {
      {1, W, -100, 1, -w, 100, 0, true},      {2, -w, 100, 0, W - w, -100, 0, false},
      {3, -w, 200, 0, -w, 200, 0, true},      {4, W, -175, 0, W, -175, 0, true},
      {5, W, -85, 1, -w, 85, 0, true},        {6, W, -100, 2, -w, 100, 0, false},
      {7, W, -150, 2, -w, 150, 0, false},     {9, W, -100, 2, -w, 100, 0, false}};
  for (auto c : cases) {
    zelkor::FlightStart t = zelkor::StartOf(c.kind, true, W, H, w, h, 0.5);
    zelkor::FlightStart f = zelkor::StartOf(c.kind, false, W, H, w, h, 0.5);
    EXPECT_EQ(t.sheet, c.kind);
    EXPECT_EQ(t.left, c.left_true) << c.kind;
    EXPECT_EQ(t.speed, c.speed_true) << c.kind;
    EXPECT_EQ(t.cell, c.cell_true) << c.kind;
    EXPECT_EQ(f.left, c.left_false) << c.kind;
    EXPECT_EQ(f.speed, c.speed_false) << c.kind;
    EXPECT_EQ(f.cell, c.cell_false) << c.kind;
    EXPECT_EQ(t.planet, c.planet) << c.kind;
  }
  EXPECT_EQ(zelkor::StartOf(1, true, W, H, w, h, 0.5).top, (H - h + 1) / 2);
  EXPECT_EQ(zelkor::StartOf(7, true, W, H, w, h, 0.0).top, H * 3 / 10);
  zelkor::FlightStart up = zelkor::StartOf(8, false, W, H, w, h, 0.0);
  EXPECT_EQ(up.top, H);
  EXPECT_EQ(up.left, W * 3 / 10);
  EXPECT_EQ(up.speed, -50);
  EXPECT_EQ(up.cell, 2);
  EXPECT_EQ(zelkor::StartOf(8, true, W, H, w, h, 0.0).cell, 0);
  EXPECT_STREQ(zelkor::StartOf(9, true, W, H, w, h, 0.0).sound, "radar.wav");
}

class ZelkorScene : public plat::testing::TempRoot {
 protected:
  void SetUp() override {
    TempRoot::SetUp();
    zelkor::SetIdentity();
    sprite::G = sprite::ShellValues{};
  }
};

TEST_F(ZelkorScene, FirstFlightHasTheFlagSetAndFlightsAlternate) {
  zelkor::ZelkorForm f;
  f.BeginRun();
  EXPECT_TRUE(f.DirectionFlag);
  EXPECT_EQ(f.FlightsStarted, 1);
  EXPECT_EQ(f.Tick, 24);
  EXPECT_TRUE(f.Pic1.Visible());
  f.StartNextFlight();
  EXPECT_FALSE(f.DirectionFlag);
}

// A kind 6 flight turns in the centre band and leaves on the side it came from.
TEST_F(ZelkorScene, SatelliteTurnsBackInTheMiddle) {
  zelkor::ZelkorForm f;
  f.BeginRun();
  const int W = forms::ScreenWidth();
  f.FlightKind = 6, f.FlightSheet = 6, f.FlightCell = 0, f.FlightSpeed = 100, f.DirectionFlag = false;
  f.Pic1.SetPicture(f.pcl[6].GraphicCell(0));
  f.Pic1.Move(-f.Pic1.Width(), 3000);
  int started = f.FlightsStarted, steps = 0, max_left = -100000;
  bool turned = false;
  while (f.FlightsStarted == started && steps < 1000) {
    f.StepFlight();
    ++steps;
    if (f.FlightsStarted != started) break;
    max_left = std::max(max_left, f.Pic1.Left());
    if (f.FlightSpeed < 0 && !turned) {
      turned = true;
      EXPECT_GE(f.FlightCell, 2);
    }
  }
  EXPECT_TRUE(turned);
  EXPECT_LT(max_left, W / 2 + 200);
  EXPECT_LT(steps, 1000);  // it left (on the left) and the next flight started
}

// A kind 8 flight rises from the bottom, stops rising above the middle, then flies
// sideways at 100 twips a tick.
TEST_F(ZelkorScene, FlybyRisesThenFliesSideways) {
  zelkor::ZelkorForm f;
  f.BeginRun();
  const int H = forms::ScreenHeight();
  f.FlightKind = 8, f.FlightSheet = 8, f.FlightCell = 0, f.FlightSpeed = -50, f.DirectionFlag = true;
  f.Pic1.Move(4000, H);
  int left = f.Pic1.Left();
  f.StepFlight();
  EXPECT_EQ(f.Pic1.Top(), H - 50);
  EXPECT_EQ(f.Pic1.Left(), left + 50);
  EXPECT_EQ(f.FlightCell, 1);
  while (f.FlightSpeed != 0) f.StepFlight();
  EXPECT_LT(f.Pic1.Top(), H / 2);
  int top = f.Pic1.Top();
  left = f.Pic1.Left();
  f.StepFlight();
  EXPECT_EQ(f.Pic1.Top(), top);
  EXPECT_EQ(f.Pic1.Left(), left + 100);
}

class ZelkorRun : public plat::testing::TempRoot {};

std::vector<std::string> sound_lines(const std::vector<std::string>& ev) {
  std::vector<std::string> out;
  for (const auto& l : ev)
    if (l.rfind("sound", 0) == 0) out.push_back(l);
  return out;
}

// With sounds on, each flight loops its sound, the end of a flight plays it once more
// and the end of the saver plays end.wav; the sound files are written beside the
// program. With sounds off nothing plays.
TEST_F(ZelkorRun, SoundsFollowTheAudioSetting) {
  set_profile_value(kIni, "Zelkor", "Audio", "On");
  std::string a = (root() / "a.png").string(), b = (root() / "b.png").string();
  auto r = run_child("zelkor32.scr", {"/s"},
                     "at 500 snap " + a + "\nat 1500 snap " + b + "\nat 20000 key Space\nat 22000 expect-exit 0\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  auto pa = plat::testing::read_png(a), pb = plat::testing::read_png(b);
  EXPECT_FALSE(pa.rgb.empty());
  EXPECT_NE(pa.rgb, pb.rgb);
  auto sounds = sound_lines(events());
  ASSERT_GE(sounds.size(), 3u);
  EXPECT_NE(sounds.front().find("hovrantsnds\\space.wav"), std::string::npos) << sounds.front();
  EXPECT_NE(sounds.front().find("async"), std::string::npos);
  EXPECT_NE(sounds.back().find("hovrantsnds\\end.wav"), std::string::npos) << sounds.back();
  EXPECT_TRUE(read_win("C:\\WINDOWS\\SYSTEM\\hovrantsnds\\radar.wav").has_value());
  // Some flight ended on screen's edge and played its sound once more, waiting.
  EXPECT_TRUE(std::any_of(sounds.begin(), sounds.end() - 1,
                          [](const std::string& l) { return l.find("async") == std::string::npos; }));

  set_profile_value(kIni, "Zelkor", "Audio", "on");  // anything but "On" is off
  r = run_child("zelkor32.scr", {"/s"}, "at 1000 snap " + a + "\nat 5000 key Space\nat 6000 expect-exit 0\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  EXPECT_EQ(sound_lines(events()).size(), sounds.size());  // nothing more played
}

TEST_F(ZelkorRun, AnyMouseMoveEnds) {
  auto r = run_child("zelkor32.scr", {"/s"}, "at 500 move 401 300\nat 600 move 402 300\nat 1500 expect-exit 0\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
}

// The settings: "Audio Off?" is ticked while sounds are off; Exit writes both keys;
// closing the form otherwise writes nothing.
TEST_F(ZelkorRun, SettingsWriteAudioAndProtection) {
  std::string shot = (root() / "setup.png").string();
  auto r = run_child("zelkor32.scr", {"/c"},
                     "at 1200 snap " + shot + "\nat 1300 dlg check 301 1\nat 1400 dlg click 1\nat 2000 expect-exit 0\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  EXPECT_EQ(profile_value(kIni, "Zelkor", "Audio"), "Off");
  EXPECT_EQ(profile_value(kIni, "Zelkor", "PWProtected"), "True");
  r = run_child("zelkor32.scr", {"/c"}, "at 500 dlg check 304 0\nat 600 dlg click 1\nat 2000 expect-exit 0\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  EXPECT_EQ(profile_value(kIni, "Zelkor", "Audio"), "On");
  r = run_child("zelkor32.scr", {"/c"}, "at 500 dlg check 304 1\nat 600 key Alt+F4\nat 2000 expect-exit 0\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  EXPECT_EQ(profile_value(kIni, "Zelkor", "Audio"), "On");
}

// The prompt of zelkor32.scr stays open while the user types.
TEST_F(ZelkorRun, TypingKeepsThePromptOpen) {
  set_profile_value(kIni, "Zelkor", "PWProtected", "True");
  auto r = run_child("zelkor32.scr", {"/s"},
                     "at 500 key Space\nat 20000 text ab\nat 40000 text c\nat 55000 dlg set 101 \"\"\n"
                     "at 55100 dlg click 1\nat 56000 expect-exit 0\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
}

}  // namespace
