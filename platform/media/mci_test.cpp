/*
 * Drives the MCI command strings and the aux and MIDI volume calls through the public Windows
 * functions, with environment variables deciding which devices exist. The fixture gives each test
 * a notice window and clears devices and variables afterwards. Tests that wait for a play let time
 * pass with pump and then read notices(), while logged looks for an exact line in the event log.
 */
#include <cstdlib>
#include <string>
#include <vector>

#include "media/notice_window.h"
#include "testing/core/fixture.h"
#include "winapi.h"

namespace {

using media_test::notices;

class Mci : public plat::testing::TempRoot {
 protected:
  void SetUp() override {
    TempRoot::SetUp();
    window = media_test::notice_window(0, 0, 10, 10);
  }
  void TearDown() override {
    // Devices are closed while the window they may still notify exists, and before the base class
    // takes the file root away.
    mciSendString("close all", nullptr, 0, nullptr);
    DestroyWindow(window);
    // The environment belongs to the whole process, so a variable left set would change which
    // devices the next test finds.
    for (const char* v : {"SAVERS_CDAUDIO", "SAVERS_MCI_PLAY_MS", "SAVERS_AUXDEVS", "SAVERS_MIDIDEVS"})
      unsetenv(v);
    TempRoot::TearDown();
  }
  void pump(UINT ms) { media_test::pump(window, ms); }
  bool logged(const std::string& line) {
    for (const auto& l : events())
      if (l == line) return true;
    return false;
  }
  HWND window = nullptr;
};

TEST_F(Mci, CdDrivePresenceAndTracksComeFromTheEnvironment) {
  EXPECT_EQ(mciSendString("open cdaudio alias cd", nullptr, 0, nullptr), MCIERR_INVALID_DEVICE_NAME);
  // With "0" the drive opens but has no disc: asking for tracks and playing both fail, while
  // closing still works.
  setenv("SAVERS_CDAUDIO", "0", 1);
  ASSERT_EQ(mciSendString("open cdaudio alias cd", nullptr, 0, nullptr), 0u);
  char answer[16] = "x";
  EXPECT_NE(mciSendString("status cd number of tracks", answer, sizeof answer, nullptr), 0u);
  EXPECT_NE(mciSendString("play cd from 1 notify", nullptr, 0, window), 0u);
  EXPECT_EQ(mciSendString("close cd", nullptr, 0, nullptr), 0u);
  // Five tracks of 1000 ms each, so track 5 is the last valid start and track 6 is out of range.
  setenv("SAVERS_CDAUDIO", "5:1000", 1);
  ASSERT_EQ(mciSendString("open cdaudio alias cd wait", nullptr, 0, nullptr), 0u);
  EXPECT_EQ(mciSendString("open cdaudio alias cd", nullptr, 0, nullptr), MCIERR_DEVICE_OPEN);
  EXPECT_EQ(mciSendString("status cd number of tracks wait", answer, sizeof answer, nullptr), 0u);
  EXPECT_STREQ(answer, "5");
  EXPECT_EQ(mciSendString("play cd from 6", nullptr, 0, nullptr), MCIERR_OUTOFRANGE);
  EXPECT_TRUE(logged("mci open cdaudio alias cd wait -> 0"));
  // The log keeps the command as it was sent, followed by the numeric result; 282 is
  // MCIERR_OUTOFRANGE.
  EXPECT_TRUE(logged("mci play cd from 6 -> 282"));
}

TEST_F(Mci, APlayWithNotifyEndsOnTheClock) {
  setenv("SAVERS_CDAUDIO", "5:1000", 1);
  ASSERT_EQ(mciSendString("open cdaudio alias cd", nullptr, 0, nullptr), 0u);
  // The alias was given as "cd", so this also checks that the lookup ignores case.
  const MCIDEVICEID id = mciGetDeviceID("CD");
  ASSERT_NE(id, 0u);
  const DWORD start = GetTickCount();
  ASSERT_EQ(mciSendString("play cd from 2 to 4 notify", nullptr, 0, window), 0u);
  char mode[16];
  mciSendString("status cd mode", mode, sizeof mode, nullptr);
  EXPECT_STREQ(mode, "playing");
  // Pumping past the 2000 ms play would also bring out a second notice, which the count of one
  // rules out.
  pump(5000);
  ASSERT_EQ(notices().size(), 1u);
  EXPECT_EQ(notices()[0].code, MCI_NOTIFY_SUCCESSFUL);
  EXPECT_EQ(notices()[0].device, static_cast<LPARAM>(id));
  EXPECT_GE(notices()[0].at - start, 2000u);  // two tracks of a second
  EXPECT_LT(notices()[0].at - start, 2100u);
  mciSendString("status cd mode", mode, sizeof mode, nullptr);
  EXPECT_STREQ(mode, "stopped");
  // Stopping cancels the notification.
  notices().clear();
  mciSendString("play cd from 1 notify", nullptr, 0, window);
  mciSendString("stop cd wait", nullptr, 0, nullptr);
  // The cancelled play would have lasted 5000 ms from track 1, so 6000 ms is long enough for a
  // surviving notice to arrive.
  pump(6000);
  EXPECT_TRUE(notices().empty());
}

TEST_F(Mci, FileDevicesNeedTheirFile) {
  EXPECT_EQ(mciSendString("open \"C:\\music\\song.mid\" type sequencer alias m", nullptr, 0, nullptr),
            MCIERR_FILE_NOT_FOUND);
  // The space in the name checks that the quotes hold the path together as one word.
  write_win("C:\\music\\my song.mid", "MThd");
  setenv("SAVERS_MCI_PLAY_MS", "300", 1);
  ASSERT_EQ(mciSendString("open \"C:\\music\\my song.mid\" type sequencer alias m", nullptr, 0, nullptr), 0u);
  ASSERT_EQ(mciSendString("play m notify", nullptr, 0, window), 0u);
  EXPECT_EQ(mciSendString("pause m", nullptr, 0, nullptr), 0u);
  char mode[16];
  mciSendString("status m mode", mode, sizeof mode, nullptr);
  EXPECT_STREQ(mode, "paused");
  pump(1000);
  EXPECT_TRUE(notices().empty());  // a paused play does not end
  EXPECT_EQ(mciSendString("resume m", nullptr, 0, nullptr), 0u);
  pump(1000);
  EXPECT_EQ(notices().size(), 1u);
  EXPECT_EQ(mciSendString("close m", nullptr, 0, nullptr), 0u);
  EXPECT_EQ(mciSendString("play m", nullptr, 0, nullptr), MCIERR_INVALID_DEVICE_NAME);
  // An unknown verb on a closed alias reports the device name, not the command, as the error.
  EXPECT_EQ(mciSendString("fly m", nullptr, 0, nullptr), MCIERR_INVALID_DEVICE_NAME);
  EXPECT_EQ(mciSendString("", nullptr, 0, nullptr), MCIERR_UNRECOGNIZED_COMMAND);
  EXPECT_EQ(mciSendString(nullptr, nullptr, 0, nullptr), MCIERR_UNRECOGNIZED_COMMAND);
}

TEST_F(Mci, VolumeDevices) {
  EXPECT_EQ(auxGetNumDevs(), 1u);
  AUXCAPS caps{};
  EXPECT_EQ(auxGetDevCaps(0, &caps, sizeof caps), MMSYSERR_NOERROR);
  EXPECT_EQ(caps.dwSupport, AUXCAPS_VOLUME | AUXCAPS_LRVOLUME);
  // The low word is the left channel and the high word the right, so unequal halves would show a
  // swap or a loss.
  EXPECT_EQ(auxSetVolume(0, 0x12345678), MMSYSERR_NOERROR);
  DWORD v = 0;
  EXPECT_EQ(auxGetVolume(0, &v), MMSYSERR_NOERROR);
  EXPECT_EQ(v, 0x12345678u);
  EXPECT_TRUE(logged("aux volume 0 0x12345678"));
  EXPECT_EQ(auxGetVolume(1, &v), MMSYSERR_BADDEVICEID);
  MIDIOUTCAPS mc{};
  EXPECT_EQ(midiOutGetDevCaps(0, &mc, sizeof mc), MMSYSERR_NOERROR);
  EXPECT_EQ(mc.dwSupport, MIDICAPS_VOLUME);
  EXPECT_EQ(midiOutSetVolume(nullptr, 0xAAAA), MMSYSERR_NOERROR);
  EXPECT_EQ(midiOutGetVolume(nullptr, &v), MMSYSERR_NOERROR);
  EXPECT_EQ(v, 0xAAAAu);
  // The counts change within one running process, so the device functions must follow the
  // variables after earlier calls have already answered.
  setenv("SAVERS_AUXDEVS", "0", 1);
  setenv("SAVERS_MIDIDEVS", "0", 1);
  EXPECT_EQ(auxGetNumDevs(), 0u);
  EXPECT_EQ(auxGetDevCaps(0, &caps, sizeof caps), MMSYSERR_BADDEVICEID);
  EXPECT_EQ(midiOutGetNumDevs(), 0u);
  EXPECT_EQ(midiOutGetVolume(nullptr, &v), MMSYSERR_INVALHANDLE);
}

}  // namespace
