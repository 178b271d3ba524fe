/*
 * Tests the CD, MIDI and video players by what they return, the MCI commands they send and what
 * can be heard or seen afterwards. Environment variables choose the devices a test finds, so they
 * are set before the player is created. The fixture's owner window receives the notices of
 * finished plays, which arrive while pump runs. The command texts are read back from the event
 * log, and TearDown closes the MCI devices and clears the variables for the next test.
 */
#include <string>
#include <vector>

#include "media/test_sounds.h"
#include "media/film_fixtures.h"
#include "media/notice_window.h"
#include "test_builders.h"

using namespace brx_test;

namespace {

using media_test::notices;

class MediaPlayers : public Engine {
 protected:
  void SetUp() override {
    Engine::SetUp();
    owner = media_test::notice_window(0, 0, 10, 10);
  }
  void TearDown() override {
    // Devices are closed while the owner still exists, because an open play may still have a
    // notice to send to it.
    mciSendString("close all", nullptr, 0, nullptr);
    DestroyWindow(owner);
    for (const char* v : {"SAVERS_CDAUDIO", "SAVERS_AUXDEVS", "SAVERS_MIDIDEVS", "SAVERS_MCI_PLAY_MS", "SAVERS_AUDIO_OUT"})
      unsetenv(v);
    Engine::TearDown();
  }
  void pump(UINT ms) { media_test::pump(owner, ms); }
  // The MCI commands logged so far, without the "mci " and the result.
  std::vector<std::string> commands() {
    std::vector<std::string> out;
    for (const auto& l : events()) {
      // rfind with position 0 tests for a prefix. Notices are logged with the same "mci " start
      // but are not commands, so they are left out.
      if (l.rfind("mci ", 0) != 0 || l.rfind("mci notify", 0) == 0) continue;
      // Only the "mci " is cut off. The " -> 0" at the end stays, so the expected texts below
      // include it.
      out.push_back(l.substr(4));
    }
    return out;
  }
  bool has_command(const std::string& c) {
    for (const auto& x : commands())
      if (x == c) return true;
    return false;
  }
  HWND owner = nullptr;
};

TEST_F(MediaPlayers, CdTracksPlayToTheNextTrackOrTheEndOfTheDisc) {
  setenv("SAVERS_CDAUDIO", "4:500", 1);
  KNHANDLE cd = KN_CreateCDAudioObject(owner);
  ASSERT_NE(cd, 0u);
  EXPECT_EQ(KN_GetTotalCDAudioTracks(cd), 4);
  EXPECT_EQ(KN_PlayCDAudio(cd, 2), 1);
  EXPECT_EQ(KN_PlayCDAudio(cd, 3), 1);  // 3 + 1 is not below 4: to the end
  EXPECT_EQ(KN_PlayCDAudio(cd, 4), 1);
  // Track 5 passes the player's own check for 1 to 99. The 0 comes from MCI, which refuses a track
  // the disc does not have.
  EXPECT_EQ(KN_PlayCDAudio(cd, 5), 0);
  const auto c = commands();
  std::string alias = "kncd";
  std::string open_line;
  for (const auto& l : c)
    if (l.rfind("open cdaudio alias ", 0) == 0) open_line = l;
  ASSERT_FALSE(open_line.empty());
  // The alias number depends on how many players were made before, so it is taken from the log.
  // "open cdaudio alias " has 19 characters, and the alias runs to the next space.
  alias = open_line.substr(19, open_line.find(' ', 19) - 19);
  EXPECT_TRUE(has_command("set " + alias + " time format tmsf wait -> 0"));
  EXPECT_TRUE(has_command("play " + alias + " from 2 to 3 notify -> 0"));
  EXPECT_TRUE(has_command("play " + alias + " from 3 notify -> 0"));
  EXPECT_TRUE(has_command("play " + alias + " from 4 notify -> 0"));
  // The end of the play reaches the owner.
  pump(2000);
  // Three plays asked for a notice, but just one is expected, for the play that reached its end.
  ASSERT_EQ(notices().size(), 1u);
  EXPECT_EQ(notices()[0].code, MCI_NOTIFY_SUCCESSFUL);
  EXPECT_EQ(KN_StopCDAudio(cd), 1);
  EXPECT_EQ(KN_EjectCDAudio(cd), 1);
  KN_DeleteCDAudioObject(cd);
  EXPECT_TRUE(has_command("close " + alias + " wait -> 0"));
  EXPECT_EQ(KN_PlayCDAudio(cd, 1), 0);  // stale
}

TEST_F(MediaPlayers, CdWithoutDriveOrDiscOrAuxDevice) {
  KNHANDLE none = KN_CreateCDAudioObject(owner);  // no drive
  EXPECT_EQ(KN_PlayCDAudio(none, 1), 0);
  EXPECT_EQ(KN_GetTotalCDAudioTracks(none), 0);
  EXPECT_EQ(KN_StopCDAudio(none), 0);
  KN_DeleteCDAudioObject(none);
  // Here the drive opens but holds no tracks, unlike the first case, where there is no drive to
  // open.
  setenv("SAVERS_CDAUDIO", "0", 1);
  KNHANDLE empty = KN_CreateCDAudioObject(owner);
  EXPECT_EQ(KN_GetTotalCDAudioTracks(empty), 0);
  EXPECT_EQ(KN_PlayCDAudio(empty, 1), 0);
  KN_DeleteCDAudioObject(empty);
  setenv("SAVERS_CDAUDIO", "6", 1);
  setenv("SAVERS_AUXDEVS", "0", 1);
  KNHANDLE noaux = KN_CreateCDAudioObject(owner);
  EXPECT_EQ(KN_PlayCDAudio(noaux, 1), 0);  // no auxiliary device: no CD
  EXPECT_EQ(KN_GetTotalCDAudioTracks(noaux), 0);
  EXPECT_EQ(KN_GetVolumeCDAudio(noaux), 0);
  EXPECT_EQ(KN_SetVolumeCDAudio(noaux, 5), 0);
  KN_DeleteCDAudioObject(noaux);
}

TEST_F(MediaPlayers, DeletingACdPlayerPutsTheVolumeBack) {
  setenv("SAVERS_CDAUDIO", "3", 1);
  // The level is set before the player is made, because creation is when the player records what
  // it will put back.
  auxSetVolume(0, 0x40004000);
  KNHANDLE cd = KN_CreateCDAudioObject(owner);
  EXPECT_EQ(KN_GetVolumeCDAudio(cd), 0x40004000);
  EXPECT_EQ(KN_SetVolumeCDAudio(cd, 0x10002000), 0);
  EXPECT_EQ(KN_GetVolumeCDAudio(cd), 0x10002000);
  KN_DeleteCDAudioObject(cd);
  DWORD v = 0;
  auxGetVolume(0, &v);
  EXPECT_EQ(v, 0x40004000u);
  EXPECT_EQ(KN_GetVolumeCDAudio(cd), -1);  // stale handle
}

TEST_F(MediaPlayers, MidiPlaysStopsByClosingAndRestoresVolume) {
  write_win("C:\\music\\tune.mid", plat::media::testing::midi_song(0, 400000, 1));  // 400 ms of A
  const auto out = root() / "out.wav";
  ::setenv("SAVERS_AUDIO_OUT", out.c_str(), 1);
  // This is the level the player must record at creation and put back when it is deleted, after
  // the 0x1111 set further down.
  midiOutSetVolume(nullptr, 0x7777);
  KNHANDLE m = KN_CreateMIDIObject(owner);
  EXPECT_EQ(KN_GetVolumeMIDI(m), 0x7777);
  // This path is well formed, so the error comes from MCI's open. The path with quotes further
  // down gets the same code from the player itself, before anything is sent.
  EXPECT_EQ(KN_PlayMIDI(m, "C:\\music\\none.mid"), static_cast<int>(MCIERR_FILE_NOT_FOUND));
  EXPECT_EQ(KN_PlayMIDI(m, "C:\\music\\tune.mid"), 0);
  EXPECT_EQ(KN_PauseMIDI(m), 0);
  EXPECT_EQ(KN_ResumeMIDI(m), 0);
  const DWORD start = GetTickCount();
  pump(1000);
  EXPECT_EQ(notices().size(), 1u);
  // The song was heard through the sequencer.
  const auto heard = plat::media::testing::wave_file_samples(out);
  // At 44100 samples a second, one millisecond is 44.1 samples: a start at 100 ms gives 4410. The
  // sum takes tick 0 as the first sample of the file.
  const std::size_t at = start * 441 / 10;
  ASSERT_GT(heard.size() / 2, at + 13000);
  // The stretch measured runs from about 45 to 295 ms after the start, well inside the 400 ms
  // note. 440 Hz is the pitch of that A.
  EXPECT_GT(plat::media::testing::tone_level(heard.data(), 2, at + 2000, at + 13000, 440, 44100), 300);
  EXPECT_EQ(KN_StopMIDI(m), 0);
  EXPECT_NE(KN_ResumeMIDI(m), 0);  // closed: only a new play starts it again
  EXPECT_EQ(KN_PlayMIDI(m, "C:\\music\\say \"hi\".mid"), static_cast<int>(MCIERR_FILE_NOT_FOUND));
  EXPECT_EQ(KN_SetVolumeMIDI(m, 0x1111), 0);
  KN_DeleteMIDIObject(m);
  DWORD v = 0;
  midiOutGetVolume(nullptr, &v);
  EXPECT_EQ(v, 0x7777u);
  setenv("SAVERS_MIDIDEVS", "0", 1);
  KNHANDLE none = KN_CreateMIDIObject(owner);
  // With no device the call returns 0 before it looks at the path.
  EXPECT_EQ(KN_PlayMIDI(none, "C:\\music\\tune.mid"), 0);
  EXPECT_EQ(KN_GetVolumeMIDI(none), 0);
  KN_DeleteMIDIObject(none);
}

// The video plays in the player's window: "put … destination at" takes the rectangle's
// values as MCI reads them, a corner then a width and a height.
TEST_F(MediaPlayers, VideoPlaysInTheWindowAndUnsafePathsAreRefused) {
  write_win("C:\\clips\\intro.avi", "");
  film_fixtures::Spec spec;
  spec.audio = "pcm_s16le";
  ASSERT_TRUE(film_fixtures::write_film(host("C:\\clips\\intro.avi").string(), spec));
  MoveWindow(owner, 4, 4, 50, 40, FALSE);  // on the test's 64 × 48 screen
  ShowWindow(owner, SW_SHOWNA);
  auto screen = [](int x, int y) {
    HDC dc = GetDC(nullptr);
    COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(nullptr, dc);
    // GetPixel gives blue in the high byte and red in the low one. The bytes are swapped to
    // 0xRRGGBB, so pure red 0x0000FF becomes 0xFF0000.
    return static_cast<std::uint32_t>((c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF));
  };
  KNHANDLE v = KN_CreateAVIObject(owner);
  EXPECT_EQ(KN_LoadAVI(v, "C:\\clips\\intro.avi"), 0);
  EXPECT_EQ(KN_AVIAudioOff(v), 0);
  EXPECT_EQ(KN_AVIAudioOn(v), 0);
  EXPECT_EQ(KN_PlayAVI(v, RECT{1, 2, 3, 4}), 0);
  // The window stands at (4, 4), so this is its pixel (2, 4). It lies in the picture only if the
  // rectangle's 4 is a height, covering rows 2 to 5; as a bottom edge it would end the picture at
  // row 3.
  EXPECT_TRUE(film_fixtures::near(screen(4 + 2, 4 + 4), film_fixtures::kColours[0]));
  pump(350);
  EXPECT_TRUE(film_fixtures::near(screen(4 + 2, 4 + 4), film_fixtures::kColours[3]));
  EXPECT_FALSE(film_fixtures::near(screen(4 + 5, 4 + 4), film_fixtures::kColours[3]));  // three pixels wide
  EXPECT_EQ(KN_StopAVI(v), 0);
  pump(300);
  // Another 300 ms pass and the colour is still the same, so the stop really held the picture.
  EXPECT_TRUE(film_fixtures::near(screen(4 + 2, 4 + 4), film_fixtures::kColours[3]));  // stopped
  const std::string handle =
      std::to_string(static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(owner)));
  const std::vector<std::string> expected = {
      "open \"C:\\clips\\intro.avi\" alias vid -> 0",
      "realize vid normal -> 0",
      "set vid audio all off -> 0",
      "set vid audio all on -> 0",
      "window vid handle " + handle + " -> 0",
      "put vid destination at 1 2 3 4 -> 0",
      "play vid window -> 0",
      "realize vid normal -> 0",
      "stop vid -> 0",
  };
  // The whole log is compared, so an extra command, a missing one or a changed order fails the
  // test.
  EXPECT_EQ(commands(), expected);
  // A path that would change the command, or not fit it, is refused unsent.
  const std::size_t before = commands().size();
  EXPECT_NE(KN_LoadAVI(v, "C:\\a.avi\" alias x"), 0);
  // 300 characters are more than the 238 that fit the command buffer.
  EXPECT_NE(KN_LoadAVI(v, std::string(300, 'a').c_str()), 0);
  EXPECT_NE(KN_LoadAVI(v, nullptr), 0);
  EXPECT_EQ(commands().size(), before);
  KN_DeleteAVIObject(v);
  EXPECT_EQ(commands().back(), "close vid -> 0");
}

}  // namespace
