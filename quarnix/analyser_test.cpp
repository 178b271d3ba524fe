// The saver beside a stand-in of the outside sound analyser: the stand-in holds the
// shared block open, publishes levels and track information, and reads what the saver
// leaves there.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "module_table.h"
#include "overlays.h"
#include "qzr.h"
#include "schemes.h"
#include "sound_link.h"
#include "testing/core/fixture.h"
#include "testing/programs/runner.h"
#include "testing/programs/snapshot.h"
#include "threads.h"

namespace quarnix {
namespace {

// Creates the named block before the saver runs and keeps the handle and the mapping until the
// test ends, so what the saver wrote can still be read after run returns. A view from view()
// refers to this mapping and must not outlive the object.
class AnalyserStandIn {
 public:
  explicit AnalyserStandIn(bool running) {
    h_ = CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kLinkSize, kLinkName);
    p_ = static_cast<unsigned char*>(MapViewOfFile(h_, FILE_MAP_ALL_ACCESS, 0, 0, kLinkSize));
    SoundLinkView v = view();
    InitLinkBlock(v);
    v.set_u32(kAnalyserRunning, running ? 1 : 0);
    // While kAutoGain is zero, these three make SoundLevel give (0.5 + 0.5) / (2 * 1.0) = 0.5 for
    // kVolume, and 0.5 for kLeft and kRight too.
    v.set_f32(kLevelScale, 1.0f);
    v.set_f32(kLeftLevel, 0.5f);
    v.set_f32(kRightLevel, 0.5f);
    v.set_text(kInfoLine1, kInfoLineSize, "Track 7");
    v.set_text(kInfoLine2, kInfoLineSize, "Some Artist");
    v.set_text(kInfoLine3, kInfoLineSize, "3:21");
    v.set_u32(kTrackCounter, 1);
  }
  ~AnalyserStandIn() {
    UnmapViewOfFile(p_);
    CloseHandle(h_);
  }
  SoundLinkView view() const { return SoundLinkView(p_); }

 private:
  HANDLE h_ = nullptr;
  unsigned char* p_ = nullptr;
};

// The raw four bytes of v in the machine's byte order, as the data of a record. The length is
// passed because a zero byte, as in the number 1, would otherwise end the string.
std::string num(std::int32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }

class AnalyserTest : public plat::testing::TempRoot {
 protected:
  void SetUp() override {
    ::setenv("SAVERS_SCREEN", "640x480x32", 1);
    TempRoot::SetUp();
    ResetOverlays();
  }
  void TearDown() override {
    TempRoot::TearDown();
    ::unsetenv("SAVERS_SCREEN");
  }
  // Writes the magic and three records to the file that run names on the command line. Check1
  // decides the source of the Polygon module's control 1, which the tests read back to see whether
  // a sound source was kept.
  void scheme_file(bool autorun) {
    std::string f(reinterpret_cast<const char*>(kQzrMagic), 4);
    f += EncodeSchemeRecord({"", "ShowInfo", 3, num(1)});
    f += EncodeSchemeRecord({"", "AutoRun", 3, num(autorun ? 1 : 0)});
    f += EncodeSchemeRecord({"Modules\\Polygon", "Check1", 3, num(kVolume)});
    write_win("C:\\sound.qzr", f);
  }
  // WinMain runs inside the test process, so globals such as g_modules can be inspected after it
  // returns; the result is its exit code.
  int run(const std::string& script) {
    return plat::testing::run_in_process(WinMain, {"/s", "C:\\sound.qzr"}, script, "quarnix.scr");
  }
  std::string shot(const char* name) { return (root() / name).string(); }
};

TEST_F(AnalyserTest, LevelsAndTrackBoxFromARunningAnalyser) {
  AnalyserStandIn analyser(true);
  // A start value other than zero tells a balanced count, 3 + 1 - 1 = 3, from one that was simply
  // reset.
  analyser.view().set_u32(kSaverRunCount, 3);
  scheme_file(true);
  EXPECT_EQ(run("at 1500 snap " + shot("a.png") + "\nat 1600 key Left\nat 1700 key 5\nat 2000 key Escape\n"
                "at 600000 expect-exit 0\n"),
            0);
  SoundLinkView v = analyser.view();
  // The scheme's sound source was kept, since the analyser publishes levels.
  EXPECT_EQ(g_modules[kPolygon].controls[1].source, kVolume);
  EXPECT_EQ(v.u32(kSaverRunCount), 3u);  // +1 for the run, -1 at its end
  EXPECT_EQ(v.u32(kSaverAttachCount), 0u);
  EXPECT_EQ(v.u16(kSaverMajor), 3);
  EXPECT_EQ(v.u16(kSaverBuild), 450);
  EXPECT_EQ(v.i32(kHorizontalCommand), -1);
  EXPECT_EQ(v.u16(kDigitCommand), 5);
  EXPECT_EQ(v.u32(kSoundDemand), 0u);  // cleared at the end
  EXPECT_EQ(v.u32(kQuitAnalyser), 0u);  // it was running already: AutoRun did nothing
  EXPECT_EQ(v.text(kSchemeName, kSchemeNameSize), kTestScheme);
  for (auto& e : events()) EXPECT_EQ(e.find("PPLAY"), std::string::npos) << e;
  // The track box at the bottom left.
  auto a = plat::testing::read_png(shot("a.png"));
  ASSERT_EQ(a.width, 640);
  // Gathers the colours of the 100 leftmost pixels in row 460 of 480 and asks only that light grey
  // is among them, so the exact layout of the text does not matter.
  std::set<std::uint32_t> colours;
  for (int x = 0; x < 100; ++x) colours.insert(a.at(x, 460));
  EXPECT_TRUE(colours.count(0xC0C0C0));
}

TEST_F(AnalyserTest, AutoRunStartsTheAnalyserByItsQuotedPathAndAsksItToQuit) {
  AnalyserStandIn analyser(false);
  scheme_file(true);
  HKEY h;
  RegCreateKeyEx(HKEY_LOCAL_MACHINE, "Software\\Tormeline", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr);
  const char path[] = "C:\\Program Files\\Tormeline\\tormeline.exe";
  // The null name writes the key's default value, and sizeof path counts the terminating zero that
  // REG_SZ data carries.
  RegSetValueEx(h, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(path), sizeof path);
  RegCloseKey(h);
  EXPECT_EQ(run("at 2000 key Escape\nat 600000 expect-exit 0\n"), 0);
  int starts = 0;
  for (auto& e : events())
    if (e.find("PPLAY") != std::string::npos) {
      ++starts;
      EXPECT_NE(e.find("tormeline.exe"), std::string::npos) << e;
    }
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(analyser.view().u32(kQuitAnalyser), 1u);
  // Without an analyser the sound source became an oscillator.
  EXPECT_EQ(g_modules[kPolygon].controls[1].source, kOscillate);
}

TEST_F(AnalyserTest, AnIncompatibleBlockStopsTheStartAndUndoesTheSchemeFile) {
  AnalyserStandIn analyser(true);
  analyser.view().set_u32(kLayout, 4);
  scheme_file(false);
  HKEY h;
  RegCreateKeyEx(HKEY_CURRENT_USER, (std::string("Control Panel\\") + kSection).c_str(), 0, nullptr, 0,
                 KEY_ALL_ACCESS, nullptr, &h, nullptr);
  // This value is there before the run, so undoing the scheme must bring back its text and not
  // merely delete it. The 5 counts the four letters and the terminating zero.
  RegSetValueEx(h, "Active", 0, REG_SZ, reinterpret_cast<const BYTE*>("mine"), 5);
  RegCloseKey(h);
  EXPECT_NE(run("at 3000 expect-exit 0\n"), 0);
  EXPECT_EQ(plat::testing::registry_string(HKEY_CURRENT_USER, std::string("Control Panel\\") + kSection, "Active"),
            "mine");
  EXPECT_FALSE(SettingKeyExists(SchemeKey(kTestScheme).c_str()));
  EXPECT_EQ(analyser.view().u32(kSaverRunCount), 0u);
}

}  // namespace
}  // namespace quarnix
