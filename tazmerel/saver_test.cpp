/*
 * Checks the saver at two levels. The tick cycle, the random placement and the settings reader are
 * called directly, with expected values worked out by hand. Whole runs go through WinMain inside
 * the test process, driven by a script of timed keys and snapshots, and are judged by the logged
 * events, the pixels of the snapshots and the counters left in faceRun. Timings in the scripts
 * rest on the 60 ms tick, so changing the tick length or the cycle means reworking them.
 */
#include "saver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "artwork.h"
#include "testing/core/fixture.h"
#include "testing/programs/runner.h"
#include "testing/programs/snapshot.h"

namespace {

using plat::testing::set_profile_value;

// The actions of `n` ticks from the start of a run.
std::string cycle(int wait, int show, int n) {
  std::string out;
  int phase = 1;
  for (int i = 0; i < n; ++i) {
    TickStep s = NextTick(phase, wait, show);
    switch (s.action) {
      case TickAction::Wait: out += 'w'; break;
      case TickAction::Face: out += 'F'; break;
      case TickAction::Show: out += 's'; break;
      case TickAction::Transition: out += char('0' + s.frame); break;
    }
    phase = s.nextPhase;
  }
  return out;
}

// The face tick counts as the first of the show ticks, so show 10 gives one F and nine s. Each
// string runs past the end of a cycle to prove that the phase returns to the start of the wait.
TEST(NextTick, WaitsShowsAFaceAndWipesItInSevenFrames) {
  struct Case {
    int wait, show;
    std::string ticks;
  } cases[] = {
      // The first face comes on the first tick.
      {1, 10, "Fsssssssss0123456Fsssssssss0123456F"},
      {3, 10, "wwFsssssssss0123456wwFsssssssss0123456wwF"},
      {10, 12, "wwwwwwwwwFsssssssssss0123456wwwwwwwwwF"},
  };
  for (const Case& c : cases) EXPECT_EQ(cycle(c.wait, c.show, int(c.ticks.size())), c.ticks) << c.wait;
}

int fixed_draw() { return 1000; }

// A draw of 1000 gives 360 in a room of 640 and 260 in a room of 370. With 161 against 160 the
// room is 1, and any draw modulo 1 is 0; the last three cases have no room at all.
TEST(FaceOrigin, DrawsInTheRoomLeftOrStaysAtZero) {
  struct Case {
    int screen, face, origin;
  } cases[] = {
      {800, 160, 1000 % 640}, {600, 230, 1000 % 370}, {161, 160, 0}, {160, 160, 0}, {100, 160, 0}, {0, 230, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(FaceOrigin(c.screen, c.face, fixed_draw), c.origin) << c.screen;
}

class FaceSaverTest : public plat::testing::TempRoot {
 protected:
  void SetUp() override {
    ::setenv("SAVERS_SCREEN", "640x480x32", 1);
    TempRoot::SetUp();
  }
  void TearDown() override {
    TempRoot::TearDown();
    ::unsetenv("SAVERS_SCREEN");
  }
  void set(const char* key, const std::string& value) { set_profile_value(kIniFile, kSection, key, value); }
  // Because the saver runs in this process, faceRun can be read afterwards: finish clears the
  // handles and the sound pointer but leaves the counters and the last face rectangle.
  int run(const std::string& script) {
    return plat::testing::run_in_process(WinMain, {"/s"}, script, "tazmerel.scr");
  }
  std::string shot(const char* name) { return (root() / name).string(); }
  // Message boxes are collected too, so an unexpected error box shows up as an extra line and
  // fails the comparison.
  std::vector<std::string> sound_lines() {
    std::vector<std::string> out;
    for (auto& e : events())
      if (e.rfind("sound play", 0) == 0 || e.rfind("sound failed", 0) == 0 || e.rfind("messagebox", 0) == 0)
        out.push_back(e);
    return out;
  }
  // Non-black pixels of a snapshot inside a rectangle.
  static int lit(const plat::testing::Picture& pic, const RECT& r) {
    // The rectangle is clipped to the picture, so one that reaches past an edge reads no pixels
    // outside it.
    int n = 0;
    for (int y = std::max(0, int(r.top)); y < std::min(pic.height, int(r.bottom)); ++y)
      for (int x = std::max(0, int(r.left)); x < std::min(pic.width, int(r.right)); ++x) n += pic.at(x, y) != 0;
    return n;
  }
};

// "x" reads as 0 and is raised to the minimum wait of 1, while "-3" is raised to the minimum show
// of 10.
TEST_F(FaceSaverTest, SettingsAreKeptInTheDialogRangesWhenRead) {
  struct Case {
    const char *visage, *attente;
    int show, wait;
  } cases[] = {
      {"0", "0", 10, 1}, {"500", "500", 100, 100}, {"-3", "x", 10, 1}, {"42", "7", 42, 7},
  };
  for (const Case& c : cases) {
    set("TimerVisage", c.visage);
    set("TimerAttente", c.attente);
    FaceSettings s = ReadFaceSettings();
    EXPECT_EQ(s.showTicks, c.show) << c.visage;
    EXPECT_EQ(s.waitTicks, c.wait) << c.attente;
  }
  set("Son", "0");
  set("TypeFichierSon", "autre");
  set("NomFichierSon", "C:\\a.wav");
  FaceSettings s = ReadFaceSettings();
  EXPECT_FALSE(s.soundOn);
  // "Transition" was not stored, so this is its default.
  EXPECT_TRUE(s.transitionOn);
  EXPECT_EQ(s.soundSource, IDC_OTHER);
  EXPECT_EQ(s.soundFile, "C:\\a.wav");
}

TEST_F(FaceSaverTest, DefaultsWhenNothingIsStored) {
  FaceSettings s = ReadFaceSettings();
  EXPECT_EQ(s.showTicks, 10);
  EXPECT_EQ(s.waitTicks, 10);
  EXPECT_TRUE(s.soundOn);
  EXPECT_TRUE(s.transitionOn);
  EXPECT_EQ(s.soundSource, IDC_BUILTIN);
  EXPECT_EQ(ReadFaceSettings("1").waitTicks, 1);  // what the dialog shows
}

TEST_F(FaceSaverTest, FacesAndChimesComeAtTheirTicks) {
  for (int wait : {1, 10}) {
    plat::testing::ScopedRoot fresh;  // each run starts its clock at 0
    set("TimerAttente", std::to_string(wait));
    set("TimerVisage", "10");
    EXPECT_EQ(run("at 6000 key Space\nat 6500 expect-exit 0\n"), 0);
    // One face at each tick where the cycle of wait + show + 6 ticks reaches `wait`.
    int ticks = faceRun.ticks, period = wait + 10 + 6, expected = 0;
    // Ticks count from 1. For wait 1 the period is 17 and faces fall on ticks 1, 18, 35 and so on;
    // for wait 10 it is 26 and they fall on 10, 36, 62 and 88.
    for (int t = 1; t <= ticks; ++t) expected += (t - 1) % period == wait - 1;
    // The tick count may vary a little, which is why the expected faces are computed from the
    // ticks really handled.
    EXPECT_NEAR(ticks, 6000 / 60, 5) << wait;
    EXPECT_EQ(faceRun.facesShown, expected) << wait;
    EXPECT_GE(expected, 3);
    std::vector<std::string> lines = sound_lines();
    // One chime per face holds because the shortest period, 17 ticks or 1020 ms, outlasts the 700
    // ms sound; otherwise SND_NOSTOP would drop some.
    ASSERT_EQ(int(lines.size()), expected) << wait;
    for (const std::string& l : lines) EXPECT_EQ(l, "sound play memory 700 ms async");
  }
}

TEST_F(FaceSaverTest, FirstFaceOnTheFirstTickAndTransitionOrBlackOut) {
  // The face appears at tick 1 (60 ms), its transition runs over ticks 11 to 17
  // (about 660 to 1020 ms).
  for (const char* transition : {"1", "0"}) {
    plat::testing::ScopedRoot fresh;
    set("TimerAttente", "1");
    set("Son", "0");
    set("Transition", transition);
    // The snaps fall after tick 1 (60 ms), after tick 14 (840 ms, frame 3) and after tick 17 (1020
    // ms). The key at 1070 ms ends the run before tick 18 would draw a second face at 1080 ms.
    EXPECT_EQ(run("at 100 snap " + shot("face.png") + "\nat 850 snap " + shot("mid.png") + "\nat 1050 snap " +
                  shot("gone.png") + "\nat 1070 key Space\n"),
              0);
    RECT face = faceRun.face;
    ASSERT_EQ(faceRun.facesShown, 1);
    ASSERT_EQ(face.right - face.left, kFaceWidth);
    ASSERT_EQ(face.bottom - face.top, kFaceHeight);
    auto shown = plat::testing::read_png(shot("face.png"));
    auto mid = plat::testing::read_png(shot("mid.png"));
    auto gone = plat::testing::read_png(shot("gone.png"));
    RECT whole{0, 0, 640, 480};
    // The whole face, and nothing else on the black screen.
    EXPECT_EQ(lit(shown, face), kFaceWidth * kFaceHeight) << transition;
    EXPECT_EQ(lit(shown, whole), kFaceWidth * kFaceHeight) << transition;
    // A 20 by 20 square in the middle of the face, against one of the same size in its top left
    // corner: the wipe closes in from the outside, so the corner goes first.
    RECT centre{face.left + 70, face.top + 105, face.left + 90, face.top + 125};
    RECT corner{face.left, face.top, face.left + 20, face.top + 20};
    if (transition[0] == '1') {
      // Wiped part of the way: an oval in the middle is left.
      EXPECT_EQ(lit(mid, centre), 20 * 20);
      EXPECT_EQ(lit(mid, corner), 0);
      EXPECT_GT(lit(mid, face), 0);
    } else {
      // Without the strip the face is already gone at tick 11, well before this snap.
      EXPECT_EQ(lit(mid, whole), 0);
    }
    EXPECT_EQ(lit(gone, whole), 0) << transition;
  }
}

TEST_F(FaceSaverTest, SoundSourcesAndTheirFailuresAreQuiet) {
  const std::vector<std::uint8_t> chime = MakeChime();
  struct Case {
    const char *son, *type, *file;
    std::string line;  // what each face logs ("" nothing)
  } cases[] = {
      {"1", "defaut", "", "sound play memory 700 ms async"},
      {"0", "defaut", "", ""},
      {"1", "autre", "C:\\Sons\\gong.wav", "sound play C:\\Sons\\gong.wav 700 ms async"},
      // An empty name plays nothing; a bad file fails without a word to the user.
      {"1", "autre", "", ""},
      {"1", "autre", "C:\\Sons\\faux.wav", "sound failed C:\\Sons\\faux.wav"},
  };
  for (const Case& c : cases) {
    plat::testing::ScopedRoot fresh;
    // Written inside the loop, since each case works in a fresh root.
    write_win("C:\\Sons\\gong.wav", std::string(chime.begin(), chime.end()));
    write_win("C:\\Sons\\faux.wav", "not a sound");
    set("TimerAttente", "1");
    set("Son", c.son);
    set("TypeFichierSon", c.type);
    set("NomFichierSon", c.file);
    // 2000 ms covers 33 ticks; the third face would need tick 35, at 2100 ms.
    EXPECT_EQ(run("at 2000 key Space\n"), 0);
    EXPECT_EQ(faceRun.facesShown, 2);  // at ticks 1 and 18
    std::vector<std::string> lines = sound_lines();
    std::vector<std::string> expected;
    if (!c.line.empty()) expected.assign(size_t(faceRun.facesShown), c.line);
    EXPECT_EQ(lines, expected) << c.son << c.type << c.file;
  }
}

}  // namespace

namespace {

class SmallScreenTest : public plat::testing::TempRoot {
 protected:
  void SetUp() override {
    ::setenv("SAVERS_SCREEN", "150x200x32", 1);
    TempRoot::SetUp();
  }
  void TearDown() override {
    TempRoot::TearDown();
    ::unsetenv("SAVERS_SCREEN");
  }
};

TEST_F(SmallScreenTest, FacesStartAtZeroWhereThereIsNoRoom) {
  set_profile_value(kIniFile, kSection, "TimerAttente", "1");
  EXPECT_EQ(plat::testing::run_in_process(WinMain, {"/s"}, "at 500 key Space\n", "tazmerel.scr"), 0);
  EXPECT_EQ(faceRun.facesShown, 1);
  EXPECT_EQ(faceRun.face.left, 0);
  EXPECT_EQ(faceRun.face.top, 0);
}

LRESULT CALLBACK parent_proc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); }
// Destroying the parent takes the preview window with it. The script has no key, so this timer at
// 3000 ms is what ends the run, after the snap at 2000 ms.
void CALLBACK close_parent(HWND h, UINT, UINT_PTR, DWORD) { DestroyWindow(h); }

class PreviewTest : public plat::testing::TempRoot {};

TEST_F(PreviewTest, DrawsOnlyTheCentredTextAndRunsNoTimer) {
  WNDCLASS wc{};
  wc.lpfnWndProc = parent_proc;
  wc.hInstance = GetModuleHandle(nullptr);
  // White like the text, so any part of the parent left uncovered by the preview would widen the
  // box measured below and break its limits.
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  wc.lpszClassName = "PreviewParent";
  RegisterClass(&wc);
  const int left = 100, top = 100, width = 152, height = 112;
  HWND parent = CreateWindowEx(0, "PreviewParent", "Display", WS_POPUP | WS_VISIBLE, left, top, width, height,
                               nullptr, nullptr, wc.hInstance, nullptr);
  ASSERT_TRUE(parent);
  SetTimer(parent, 1, 3000, close_parent);
  auto png = (root() / "preview.png").string();
  EXPECT_EQ(plat::testing::run_in_process(WinMain, {"/p", std::to_string(reinterpret_cast<ULONG_PTR>(parent))},
                                          "at 2000 snap " + png + "\n", "tazmerel.scr"),
            0);
  EXPECT_TRUE(faceRun.previewMode);
  EXPECT_EQ(faceRun.ticks, 0);
  for (auto& e : events()) EXPECT_NE(e.rfind("sound play", 0), 0u) << e;
  // One line of text around the middle of the preview, centred.
  auto pic = plat::testing::read_png(png);
  ASSERT_FALSE(pic.rgb.empty());
  // The box starts inside out; if no white pixel is found, x1 stays -1 and the assertion below
  // stops the test.
  int x0 = width, x1 = -1, y0 = height, y1 = -1;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (pic.at(left + x, top + y) == 0xFFFFFF) {
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
      }
  ASSERT_GE(x1, 0);
  // The sum of the two edges is twice the centre, which avoids halves: text from 40 to 111 gives
  // 151, exactly width - 1. A tolerance of 4 therefore allows 2 pixels off centre, and 8 allows 4
  // vertically.
  EXPECT_LE(std::abs((x0 + x1) - (width - 1)), 4) << x0 << ".." << x1;
  EXPECT_LE(std::abs((y0 + y1) - (height - 1)), 8) << y0 << ".." << y1;
  // Low enough to rule out a second line of text.
  EXPECT_LT(y1 - y0, 20);
}

}  // namespace
