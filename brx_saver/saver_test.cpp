// The saver's rules as tables, its archive, and whole runs on a palette screen.
#include <gtest/gtest.h>

#include "artwork.h"
#include "media/test_sounds.h"
#include "saver.h"
#include "testing/core/fixture.h"
#include "testing/programs/runner.h"
#include "testing/programs/snapshot.h"


namespace {

// The program's entry; each run test makes its own application object.
int WINAPI WinMain(HINSTANCE i, HINSTANCE p, LPSTR c, int s) { return AfxWinMain(i, p, c, s); }

// The match must cover the entire string: a trailing number, a window handle after a colon or one
// leading blank gives None, while the slash or dash in front may be left out.
TEST(BrxRules, CommandLineIsComparedWhole) {
  const struct { const char* args; LaunchMode mode; } cases[] = {
      {"/s", LaunchMode::Saver},  {"/S", LaunchMode::Saver},   {"-s", LaunchMode::Saver},
      {"s", LaunchMode::Saver},   {"/c", LaunchMode::Config},  {"C", LaunchMode::Config},
      {"/s 123", LaunchMode::None}, {"/p 4711", LaunchMode::None}, {"", LaunchMode::None},
      {"/c:12", LaunchMode::None}, {" /s", LaunchMode::None},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseCommandLine(c.args), c.mode) << c.args;
}

// The distance is the sum of both absolute differences and 3 is still allowed. (98, 99) is 2 + 1 =
// 3 away and passes, (102, 102) is 2 + 2 = 4 away and ends, and 4 to the left counts like 4 to the
// right.
TEST(BrxRules, MouseEndsBeyondThreePixelsInTotal) {
  EXPECT_FALSE(MovedTooFar({100, 100}, {103, 100}));
  EXPECT_FALSE(MovedTooFar({100, 100}, {98, 99}));
  EXPECT_TRUE(MovedTooFar({100, 100}, {102, 102}));
  EXPECT_TRUE(MovedTooFar({100, 100}, {96, 100}));
}

// With the pointer at (10, 20) the press asks for (11, 21). A granted move ends at (11, 19), one
// right and one above the start.
TEST(BrxRules, ButtonNudgeEndsOneRightAndOneAbove) {
  EXPECT_EQ(NudgedCursor({11, 21}, {11, 21}).x, 11);  // the move was granted
  EXPECT_EQ(NudgedCursor({11, 21}, {11, 21}).y, 19);
  // Here the pointer already stands at (799, 599), so the request is cut back to that place. Both
  // coordinates then step back by one, which leaves a real movement even in the corner.
  const POINT clamped = NudgedCursor({800, 600}, {799, 599});  // at the screen's corner
  EXPECT_EQ(clamped.x, 798);
  EXPECT_EQ(clamped.y, 598);
}

TEST(BrxRules, FixedCycleAndCdWrap) {
  SceneChooser c;
  std::vector<int> seen;
  // The index advances before it is read, so the first result is entry 1 of the table; entry 0 is
  // the splash that already stands. The tenth call wraps to index 0 and the eleventh starts the
  // round again. The null generator shows that the fixed cycle draws no numbers.
  for (int i = 0; i < 11; ++i) seen.push_back(c.Next(false, true, nullptr));
  EXPECT_EQ(seen, (std::vector<int>{1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 1}));
  EXPECT_EQ(NextCdTrack(3, 4), 4);
  EXPECT_EQ(NextCdTrack(4, 4), 1);
  EXPECT_EQ(NextCdTrack(1, 0), 1);  // no CD
  EXPECT_EQ(SceneSteps(0), 125);
  EXPECT_EQ(SceneSteps(4), 200);
  EXPECT_EQ(SceneSteps(5), 200);
  EXPECT_EQ(SceneSteps(2), 1600);
}

int g_draws[16];
int g_drawAt = 0;
// SceneChooser takes a plain function pointer, which cannot carry state, so the script and its
// position are globals. The position has to be set back to 0 before each use.
int scripted() { return g_draws[g_drawAt++]; }

TEST(BrxRules, RandomPicksAlternateGroupsAndRefill) {
  // Draws give r = 2, 2, 2, 0, 1, 1, then the refill draw 1.
  const int draws[] = {2, 2, 2, 0, 1, 1, 4, 7, 7};
  // Six picks use seven of the nine draws, because the refill draws a second time. The last two
  // are spare.
  std::copy(std::begin(draws), std::end(draws), g_draws);
  g_drawAt = 0;
  SceneChooser c;
  std::vector<int> got;
  for (int i = 0; i < 6; ++i) got.push_back(c.Next(true, true, scripted));
  // animated 3; picture 5; animated taken 3 -> first free 1; picture 0 used -> 4;
  // animated r=1 used -> 2; picture r=1: used, all used -> refill with r = 4 % 3 = 1.
  EXPECT_EQ(got, (std::vector<int>{3, 5, 1, 4, 2, 4}));
  // Without the slide show only animated scenes follow.
  SceneChooser a;
  g_drawAt = 0;
  // The remainder by 4 is 0 for the picture scenes 0 and 4 and nonzero for the animated scenes 1,
  // 2 and 3.
  for (int i = 0; i < 3; ++i) EXPECT_NE(a.Next(true, false, scripted) % 4, 0);
}

TEST(BrxArchive, MembersSortWithoutCaseAndGifsDecode) {
  EXPECT_LT(brx_art::CompareMemberNames("BOSS1.img", "cab.img"), 0);
  // A plain byte comparison would put 'C' (67) before 'b' (98); the positive result shows that
  // case is folded. The underscore in the next check shows that the folding goes to lower case, as
  // it would sort after 'A' (65).
  EXPECT_GT(brx_art::CompareMemberNames("Cab.img", "boss1.img"), 0);
  EXPECT_LT(brx_art::CompareMemberNames("_x", "a"), 0);  // '_' (95) before 'a' (97)
  // The members are handed over out of order and must come out sorted. Their names start 17 bytes
  // apart, at 8, 25 and 42, and the end marker sorts behind letters because '~' is 126.
  const auto image = brx_art::WriteArchive({{"b.img", {1}}, {"A.pal", {2, 3}}});
  ASSERT_EQ(image[0], 3);  // two members and the end marker
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&image[8])), "A.pal");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&image[25])), "b.img");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&image[42])), "~~~~");

  // A width of 300 does not fit in one byte, so both bytes of the GIF's width field are needed.
  // Steps of 7, being odd, run through all 256 byte values before they repeat.
  brx_art::Canvas c(300, 3);
  for (std::size_t i = 0; i < c.px.size(); ++i) c.px[i] = static_cast<std::uint8_t>(i * 7);
  const auto gif = brx_art::EncodeGif(c, brx_art::ScenePalette());
  KNHANDLE dib = KN_GIF2Dib(gif.data(), static_cast<std::uint32_t>(gif.size()));
  ASSERT_NE(dib, 0u);
  EXPECT_EQ(KN_GetDibWidth(dib), 300);
  EXPECT_EQ(KN_GetDibHeight(dib), 3);
  KN_DeleteDibObject(dib);
}

class BrxRun : public plat::testing::TempRoot {
 protected:
  // The screen setting is made before the base class sets up and removed after it has torn down,
  // so it holds for the whole life of the temporary root. Eight bits per pixel make it a palette
  // screen.
  void SetUp() override {
    setenv("SAVERS_SCREEN", "800x600x8", 1);
    TempRoot::SetUp();
  }
  void TearDown() override {
    TempRoot::TearDown();
    unsetenv("SAVERS_SCREEN");
  }
  // The framework's entry looks up an existing application object, so one must be alive before
  // WinMain runs. A new fixture for each test gives each test a new one.
  CSaverApp app_;
  // The path is Software, kCompany, kAppName and kSection joined by backslashes; a change to one
  // of those constants has to be repeated here.
  static constexpr char kKey[] = "Software\\Vossmere Orlimar\\Brx Screen Saver\\Config";
};

TEST_F(BrxRun, OtherCommandLinesEndAtOnce) {
  for (const char* args : {"/s 123", "/p 77", ""}) {
    // The script sends no key, so the program has to end by itself.
    EXPECT_EQ(plat::testing::run_in_process(WinMain, {args}, "at 5000 expect-exit 0\n"), 0) << args;
  }
}

TEST_F(BrxRun, ScenesRunUntilAKeyAndNumPadDoesNotEnd) {
  // Numeric-pad 3 jumps to the surf scene; the letter key ends the run.
  const int code = plat::testing::run_in_process(
      WinMain, {"/s"},
      "at 2000 snap " + (root() / "splash.png").string() + "\n"
      "at 2100 key Numpad3\n"
      "at 3000 snap " + (root() / "surf.png").string() + "\n"
      "at 3100 key Numpad4\n"
      "at 4000 snap " + (root() / "cast.png").string() + "\n"
      "at 5000 key a\n"
      "at 6000 expect-exit 0\n");
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(std::filesystem::exists(root() / "surf.png"));
  // The archive was installed beside the system.
  EXPECT_TRUE(read_host(host("C:\\WINDOWS\\SYSTEM\\brx.dat")).has_value());
}

TEST_F(BrxRun, SplashStandsOnABlackScreen) {
  // The 640 x 480 splash in the middle of an 800 x 600 screen: all around it is black
  // from the start, not the desktop.
  const std::string shot = (root() / "splash.png").string();
  ASSERT_EQ(plat::testing::run_in_process(WinMain, {"/s"},
                                          "at 300 snap " + shot + "\nat 400 key a\nat 2000 expect-exit 0\n"),
            0);
  const plat::testing::Picture p = plat::testing::read_png(shot);
  ASSERT_EQ(p.width, 800);
  // The splash starts at (400 - 320, 300 - 240) = (80, 60). The point (50, 300) therefore lies
  // left of it and (400, 30) above it, and the other four are the screen's corners.
  for (auto [x, y] : {std::pair{0, 0}, {799, 0}, {0, 599}, {799, 599}, {50, 300}, {400, 30}})
    EXPECT_EQ(p.at(x, y), 0u) << x << "," << y;
}

TEST_F(BrxRun, WaveTrackLoopsAndStopsQuietlyAtTheEnd) {
  HKEY k = nullptr;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr), ERROR_SUCCESS);
  const DWORD on = 1, off = 0;
  // Wave music is off by default and has to be switched on. The two CD values are written as 0 so
  // that the CD plays no part in the run.
  RegSetValueEx(k, "WaveMusic", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&on), sizeof on);
  for (const char* name : {"EntireCD", "CDAudio"})
    RegSetValueEx(k, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&off), sizeof off);
  RegCloseKey(k);
  const auto out = root() / "out.wav";
  ::setenv("SAVERS_AUDIO_OUT", out.c_str(), 1);
  const int code = plat::testing::run_in_process(WinMain, {"/s"}, "at 500 key a\nat 2000 expect-exit 0\n");
  ::unsetenv("SAVERS_AUDIO_OUT");
  ASSERT_EQ(code, 0);
  // The music was heard: the output holds its samples.
  const auto heard = plat::media::testing::wave_file_samples(out);
  int loudest = 0;
  // Widening to int first lets the lowest sample, -32768, have a positive magnitude.
  for (std::int16_t v : heard) loudest = std::max(loudest, std::abs(static_cast<int>(v)));
  EXPECT_GT(loudest, 1000);
  std::vector<std::string> sounds;
  for (const std::string& e : events())
    if (e.rfind("sound", 0) == 0 || e.rfind("beep", 0) == 0) sounds.push_back(e);
  // Exactly one start and one stop are expected: a second start, or a beep at the end, would make
  // the list longer.
  ASSERT_EQ(sounds.size(), 2u) << ::testing::PrintToString(events());
  EXPECT_EQ(sounds[0].substr(0, 16), "sound play brx.w");
  EXPECT_NE(sounds[0].find(" async loop"), std::string::npos) << sounds[0];
  EXPECT_EQ(sounds[1], "sound stop");
}

TEST_F(BrxRun, SkateAndFighterScenesRunOnAPaletteScreen) {
  // Numeric-pad 1 and 2 choose the skate and fighter scenes. Each gets more than two seconds to
  // load and move before its picture is taken.
  const int code = plat::testing::run_in_process(
      WinMain, {"/s"},
      "at 500 key Numpad1\n"
      "at 3000 snap " + (root() / "skate.png").string() + "\n"
      "at 3100 key Numpad2\n"
      "at 6000 snap " + (root() / "fighter.png").string() + "\n"
      "at 6100 key Escape\n"
      "at 8000 expect-exit 0\n");
  EXPECT_EQ(code, 0);
  for (const char* shot : {"skate.png", "fighter.png"})
    EXPECT_GT(std::filesystem::file_size(root() / shot), 1000u) << shot;  // more than a black screen
}

TEST_F(BrxRun, MissingArchiveMemberLeavesBlackScenesNotACrash) {
  // A corrupt archive: only garbage bytes.
  plat::testing::write_win_file("C:\\WINDOWS\\SYSTEM\\brx.dat", "not an archive at all");
  // The splash meets the bad archive at the start, then the keys load surf, skate, fighter and a
  // picture show in turn.
  const int code = plat::testing::run_in_process(
      WinMain, {"/s"}, "at 500 key Numpad3\nat 1000 key Numpad1\nat 1200 key Numpad2\nat 1500 key Numpad5\nat 2500 key Escape\nat 4000 expect-exit 0\n");
  EXPECT_EQ(code, 0);
}

TEST_F(BrxRun, ConfigDialogStoresTheSixValues) {
  // Control 1010 is IDC_ENTIRECD, 1015 is IDC_RANDOM and 1 is the standard OK button. The other
  // four expected values are the dialog's defaults.
  const int code = plat::testing::run_in_process(
      WinMain, {"/c"}, "at 500 dlg click 1010\nat 600 dlg click 1015\nat 700 dlg click 1\nat 3000 expect-exit 0\n");
  EXPECT_EQ(code, 0);
  const struct { const char* name; std::uint32_t value; } expected[] = {
      {"CDAudio", 0}, {"CDTrack", 1}, {"EntireCD", 1}, {"Random", 1}, {"WaveMusic", 0}, {"SlideShow", 1}};
  for (const auto& e : expected)
    EXPECT_EQ(plat::testing::registry_dword(HKEY_CURRENT_USER, kKey, e.name), e.value) << e.name;
}

}  // namespace
