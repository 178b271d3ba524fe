// The audio path end to end, headless on the virtual clock: what PlaySound and the
// MCI devices play lands in the SAVERS_AUDIO_OUT file, sample for sample on the clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "kernel/clock.h"
#include "media/film_fixtures.h"
#include "media/mixer.h"
#include "media/test_notify.h"
#include "media/test_sounds.h"
#include "media/wave.h"
#include "testing/core/fixture.h"
#include "winapi.h"

namespace {

using namespace plat::media;
using namespace plat::media::testing;

class AudioOut : public plat::testing::TempRoot {
 protected:
  void SetUp() override {
    TempRoot::SetUp();
    out_ = root() / "out.wav";
    ::setenv("SAVERS_AUDIO_OUT", out_.c_str(), 1);
    notify = std::make_unique<NotifyWindow>();
    window = notify->hwnd;
  }
  void TearDown() override {
    mciSendString("close all", nullptr, 0, nullptr);
    notify.reset();
    for (const char* v : {"SAVERS_AUDIO_OUT", "SAVERS_AUDIO_IN"}) ::unsetenv(v);
    TempRoot::TearDown();
  }
  void pump(UINT ms) { notify->pump(ms); }
  // The output file as it is now: its samples (stereo) and frame count.
  std::vector<std::int16_t> output() {
    mixer_sync();
    int channels = 0;
    auto s = wave_file_samples(out_, &channels);
    EXPECT_EQ(channels, 2);
    return s;
  }
  static std::size_t frame_at(std::uint64_t ms) { return static_cast<std::size_t>(ms * 44100 / 1000); }
  // The tone's level in the output between two clock times (ms), left channel.
  double level(const std::vector<std::int16_t>& s, std::uint64_t from, std::uint64_t to, double freq) {
    EXPECT_LE(frame_at(to), s.size() / 2);
    if (frame_at(to) > s.size() / 2) return 0;
    return tone_level(s.data(), 2, frame_at(from), frame_at(to), freq, 44100);
  }
  std::filesystem::path out_;
  std::unique_ptr<NotifyWindow> notify;
  HWND window = nullptr;
  std::vector<Notice>& g_notices = NotifyWindow::notices();
};

TEST_F(AudioOut, TheFileHoldsExactlyTheClocksFramesAndPlaySoundsTone) {
  write_win("C:\\tone.wav", tone_wave(kWavePcm, 1, 22050, 440, 500));
  const std::uint64_t t0 = plat::clock::peek_ms();
  ASSERT_TRUE(PlaySound("C:\\tone.wav", nullptr, SND_FILENAME | SND_ASYNC));
  plat::clock::sleep_ms(1000);
  const std::uint64_t t1 = plat::clock::peek_ms();
  const auto s = output();
  EXPECT_EQ(s.size() / 2, frame_at(t1));  // the clock's frames since it started, exactly
  EXPECT_GT(level(s, t0 + 20, t0 + 480, 440), 8000);
  EXPECT_LT(level(s, t0 + 20, t0 + 480, 660), 300);
  EXPECT_LT(level(s, t0 + 520, t1, 440), 10);  // silence after the sound
}

// Every kind of WAVE the era wrote, and those of today (integer PCM of any width,
// floats, the extensible header), played by the waveaudio device: the tone comes out
// at its frequency, for its length, and notify arrives at the real end.
TEST_F(AudioOut, WaveaudioPlaysEveryEncoding) {
  struct Case {
    const char* name;
    std::string image;
  } cases[] = {
      {"pcm8", tone_wave(kWavePcm, 1, 11025, 440, 600, 8)},
      {"pcm16", tone_wave(kWavePcm, 2, 44100, 440, 600)},
      {"ima", tone_wave(kWaveImaAdpcm, 1, 22050, 440, 600)},
      {"ima2", tone_wave(kWaveImaAdpcm, 2, 11025, 440, 600)},
      {"msadpcm", tone_wave(kWaveMsAdpcm, 1, 22050, 440, 600)},
      {"mulaw", tone_wave(kWaveMulaw, 1, 8000, 440, 600)},
      {"alaw", tone_wave(kWaveAlaw, 1, 8000, 440, 600)},
      {"pcm12", tone_wave(kWavePcm, 1, 22050, 440, 600, 12)},
      {"pcm24", tone_wave(kWavePcm, 2, 48000, 440, 600, 24)},
      {"pcm32", tone_wave(kWavePcm, 1, 96000, 440, 600, 32)},
      {"float32", tone_wave(kWaveFloat, 2, 44100, 440, 600, 32)},
      {"float64", tone_wave(kWaveFloat, 1, 22050, 440, 600, 64)},
      {"ext8", extensible_wave(kWavePcm, 1, 11025, 440, 600, 8, 8)},
      {"ext16", extensible_wave(kWavePcm, 2, 44100, 440, 600, 16, 16)},
      {"ext20in24", extensible_wave(kWavePcm, 2, 96000, 440, 600, 24, 20)},
      {"ext24in32", extensible_wave(kWavePcm, 1, 48000, 440, 600, 32, 24)},
      {"ext64", extensible_wave(kWavePcm, 1, 44100, 440, 600, 64, 64)},
      {"extfloat", extensible_wave(kWaveFloat, 2, 48000, 440, 600, 32, 32)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string& image = c.image;
    ASSERT_FALSE(image.empty());
    write_win(std::string("C:\\") + c.name + ".wav", image);
    if (mciSendString((std::string("open C:\\") + c.name + ".wav alias w").c_str(), nullptr, 0, nullptr) != 0) {
      ADD_FAILURE() << "refused: " << (events().empty() ? "" : events().back());
      continue;
    }
    char answer[32];
    ASSERT_EQ(mciSendString("status w length", answer, sizeof answer, nullptr), 0u);
    const int length = std::atoi(answer);
    EXPECT_NEAR(length, 600, 50);  // ADPCM pads its last block
    g_notices.clear();
    const DWORD start = GetTickCount();
    ASSERT_EQ(mciSendString("play w notify", nullptr, 0, window), 0u);
    pump(length + 300);
    ASSERT_EQ(g_notices.size(), 1u);
    EXPECT_EQ(g_notices[0].code, MCI_NOTIFY_SUCCESSFUL);
    EXPECT_GE(g_notices[0].at - start, static_cast<DWORD>(length));
    EXPECT_LE(g_notices[0].at - start, static_cast<DWORD>(length) + 3);
    const auto s = output();
    EXPECT_GT(level(s, start + 50, start + 550, 440), 6000);
    EXPECT_LT(level(s, start + 50, start + 550, 880), 600);
    mciSendString("close w", nullptr, 0, nullptr);
  }
}

TEST_F(AudioOut, SoundsPlayTogetherAndVolumesSetTheirGain) {
  write_win("C:\\a.wav", tone_wave(kWavePcm, 1, 44100, 440, 1000));
  write_win("C:\\b.wav", tone_wave(kWavePcm, 1, 44100, 1000, 1000));
  const std::uint64_t t0 = plat::clock::peek_ms();
  ASSERT_TRUE(PlaySound("C:\\a.wav", nullptr, SND_FILENAME | SND_ASYNC));
  ASSERT_EQ(mciSendString("open C:\\b.wav alias b", nullptr, 0, nullptr), 0u);
  ASSERT_EQ(mciSendString("play b", nullptr, 0, nullptr), 0u);
  plat::clock::sleep_ms(300);
  waveOutSetVolume(nullptr, 0x40004000);  // a quarter
  plat::clock::sleep_ms(300);
  auxSetVolume(0, 0x80008000);  // and half of that
  plat::clock::sleep_ms(300);
  const std::uint64_t t = plat::clock::peek_ms();
  const auto s = output();
  const double a = level(s, t0 + 20, t0 + 280, 440), b = level(s, t0 + 20, t0 + 280, 1000);
  EXPECT_GT(a, 8000);
  EXPECT_GT(b, 8000);
  EXPECT_NEAR(level(s, t0 + 320, t0 + 580, 440) / a, 0.25, 0.02);
  EXPECT_NEAR(level(s, t0 + 320, t0 + 580, 1000) / b, 0.25, 0.02);
  EXPECT_NEAR(level(s, t0 + 620, t - 20, 440) / a, 0.125, 0.02);
  DWORD v = 0;
  EXPECT_EQ(waveOutGetVolume(nullptr, &v), MMSYSERR_NOERROR);
  EXPECT_EQ(v, 0x40004000u);
}

TEST_F(AudioOut, PauseSeekAndStatusFollowTheClock) {
  write_win("C:\\long.wav", tone_wave(kWavePcm, 1, 22050, 440, 2000));
  ASSERT_EQ(mciSendString("open C:\\long.wav type waveaudio alias w", nullptr, 0, nullptr), 0u);
  char answer[32];
  auto status = [&](const char* what) {
    mciSendString((std::string("status w ") + what).c_str(), answer, sizeof answer, nullptr);
    return std::string(answer);
  };
  EXPECT_EQ(status("length"), "2000");
  EXPECT_EQ(status("ready"), "true");
  EXPECT_EQ(status("number of tracks"), "1");
  mciSendString("play w from 500 notify", nullptr, 0, window);
  plat::clock::sleep_ms(300);
  EXPECT_EQ(status("position"), "800");
  EXPECT_EQ(status("mode"), "playing");
  mciSendString("pause w", nullptr, 0, nullptr);
  const std::uint64_t paused_at = plat::clock::peek_ms();
  pump(1000);
  EXPECT_EQ(status("mode"), "paused");
  EXPECT_EQ(status("position"), "800");
  EXPECT_TRUE(g_notices.empty());
  mciSendString("resume w", nullptr, 0, nullptr);
  const DWORD resumed = GetTickCount();
  pump(1500);
  ASSERT_EQ(g_notices.size(), 1u);
  EXPECT_NEAR(static_cast<double>(g_notices[0].at - resumed), 1200, 3);
  EXPECT_EQ(status("position"), "2000");
  EXPECT_EQ(status("mode"), "stopped");
  // Silence while paused.
  const auto s = output();
  EXPECT_LT(level(s, paused_at + 20, paused_at + 980, 440), 10);
  EXPECT_EQ(mciSendString("seek w to 100", nullptr, 0, nullptr), 0u);
  EXPECT_EQ(status("position"), "100");
  EXPECT_EQ(mciSendString("seek w to 2500", nullptr, 0, nullptr), MCIERR_OUTOFRANGE);
  EXPECT_EQ(mciSendString("play w from 1000 to 1500 wait", nullptr, 0, nullptr), 0u);
  EXPECT_EQ(status("position"), "1500");
  EXPECT_EQ(mciSendString("play w from 1500 to 1000", nullptr, 0, nullptr), MCIERR_OUTOFRANGE);
  EXPECT_EQ(mciSendString("set w time format frames", nullptr, 0, nullptr), MCIERR_BAD_TIME_FORMAT);
}

TEST_F(AudioOut, SetAudioOffSilencesADevice) {
  write_win("C:\\a.wav", tone_wave(kWavePcm, 1, 44100, 440, 600));
  mciSendString("open C:\\a.wav alias w", nullptr, 0, nullptr);
  mciSendString("set w audio all off", nullptr, 0, nullptr);
  const std::uint64_t t0 = plat::clock::peek_ms();
  mciSendString("play w", nullptr, 0, nullptr);
  plat::clock::sleep_ms(300);
  mciSendString("set w audio all on", nullptr, 0, nullptr);
  plat::clock::sleep_ms(200);
  const auto s = output();
  EXPECT_LT(level(s, t0 + 10, t0 + 290, 440), 10);
  EXPECT_GT(level(s, t0 + 310, t0 + 490, 440), 8000);
}

TEST_F(AudioOut, SequencerRendersMidiForItsLength) {
  for (int format : {0, 1}) {
    SCOPED_TRACE(format);
    // Two quarters at 0.4 s each.
    write_win("C:\\song.mid", midi_song(format, 400000, 2));
    ASSERT_EQ(mciSendString("open C:\\song.mid alias m", nullptr, 0, nullptr), 0u);
    char answer[32];
    mciSendString("status m length", answer, sizeof answer, nullptr);
    EXPECT_STREQ(answer, "800");
    mciSendString("status m number of tracks", answer, sizeof answer, nullptr);
    EXPECT_EQ(std::atoi(answer), format == 0 ? 1 : 2);
    g_notices.clear();
    const DWORD start = GetTickCount();
    ASSERT_EQ(mciSendString("play m notify", nullptr, 0, window), 0u);
    pump(1500);
    ASSERT_EQ(g_notices.size(), 1u);
    EXPECT_GE(g_notices[0].at - start, 800u);
    EXPECT_LE(g_notices[0].at - start, 803u);
    const auto s = output();
    // The note (A, 440 Hz) sounds while the song plays, and nothing after its end.
    EXPECT_GT(level(s, start + 100, start + 700, 440), 300);
    double rest = 0;
    for (std::size_t i = frame_at(start + 810) * 2; i < frame_at(start + 1400) * 2; ++i)
      rest = std::max(rest, std::abs(static_cast<double>(s[i])));
    EXPECT_EQ(rest, 0);
    mciSendString("close m", nullptr, 0, nullptr);
  }
  midiOutSetVolume(nullptr, 0);  // the MIDI volume governs the sequencer only
  mciSendString("open C:\\song.mid alias m", nullptr, 0, nullptr);
  const std::uint64_t t0 = plat::clock::peek_ms();
  mciSendString("play m wait", nullptr, 0, nullptr);
  EXPECT_GE(plat::clock::peek_ms() - t0, 800u);
  const auto s = output();
  EXPECT_LT(level(s, t0 + 100, t0 + 700, 440), 1);
}

TEST_F(AudioOut, RecordsFromTheStandInMicrophoneAndPlaysItBack) {
  const auto mic = root() / "mic.wav";
  {
    std::ofstream f(mic, std::ios::binary);
    f << tone_wave(kWavePcm, 1, 16000, 523, 3000, 24);  // as recorders of today write it
  }
  ::setenv("SAVERS_AUDIO_IN", mic.c_str(), 1);
  ASSERT_EQ(mciSendString("open new type waveaudio alias rec", nullptr, 0, nullptr), 0u);
  ASSERT_EQ(mciSendString("record rec", nullptr, 0, nullptr), 0u);
  char answer[32];
  plat::clock::sleep_ms(1200);
  mciSendString("status rec mode", answer, sizeof answer, nullptr);
  EXPECT_STREQ(answer, "recording");
  mciSendString("status rec position", answer, sizeof answer, nullptr);
  EXPECT_STREQ(answer, "1200");
  ASSERT_EQ(mciSendString("stop rec", nullptr, 0, nullptr), 0u);
  ASSERT_EQ(mciSendString("save rec C:\\msg.wav", nullptr, 0, nullptr), 0u);
  mciSendString("status rec length", answer, sizeof answer, nullptr);
  EXPECT_STREQ(answer, "1200");
  auto saved = read_win("C:\\msg.wav");
  ASSERT_TRUE(saved);
  auto w = parse_wave(saved->data(), saved->size());
  ASSERT_TRUE(w);
  EXPECT_EQ(w->duration_ms(), 1200u);
  EXPECT_GT(tone_level(reinterpret_cast<const std::int16_t*>(w->data), 1, 100, 50000, 523, w->rate), 8000);
  // The saved message plays back.
  const std::uint64_t t0 = plat::clock::peek_ms();
  ASSERT_TRUE(PlaySound("C:\\msg.wav", nullptr, SND_FILENAME));
  const auto s = output();
  EXPECT_GT(level(s, t0 + 50, t0 + 1150, 523), 8000);
  mciSendString("close rec", nullptr, 0, nullptr);
  // Without a microphone (no device here, no stand-in) recording fails.
  ::unsetenv("SAVERS_AUDIO_IN");
  mciSendString("open new type waveaudio alias rec2", nullptr, 0, nullptr);
  EXPECT_EQ(mciSendString("record rec2", nullptr, 0, nullptr), MCIERR_WAVE_INPUTSUNSUITABLE);
}

TEST_F(AudioOut, BadFilesGiveTheirErrorAndAnEvent) {
  std::string ima = tone_wave(kWaveImaAdpcm, 1, 22050, 440, 300);
  std::string cut = ima.substr(0, ima.size() / 2);
  std::string garbage(5000, '\x55');
  std::string bad_midi = midi_song(0, 500000, 1);
  bad_midi[bad_midi.size() - 6] = '\xF3';  // a system message inside a track
  write_win("C:\\cut.wav", cut);
  write_win("C:\\garbage.wav", garbage);
  write_win("C:\\garbage.mid", garbage);
  write_win("C:\\bad.mid", bad_midi);
  write_win("C:\\cut.mid", midi_song(0, 500000, 1).substr(0, 30));
  // WAVE files in encodings the decoder does not read: MPEG sound, floats of 16 bits,
  // 3 bytes of integer in containers of 2, a subformat outside the tags' family.
  write_win("C:\\mp3.wav", riff_wave(0x55, 2, 44100, 0, 1, std::string(12, '\0'), std::string(417, '\x55')));
  write_win("C:\\half.wav", tone_wave(kWaveFloat, 1, 22050, 440, 100, 16));
  write_win("C:\\short.wav", extensible_wave(kWavePcm, 1, 22050, 440, 100, 16, 24));
  write_win("C:\\other.wav", extensible_wave(kWavePcm, 1, 22050, 440, 100, 16, 16, std::string(14, '\x42')));
  for (const char* f : {"cut.wav", "garbage.wav", "garbage.mid", "bad.mid", "cut.mid", "mp3.wav", "half.wav",
                        "short.wav", "other.wav"})
    EXPECT_EQ(mciSendString((std::string("open C:\\") + f + " alias x").c_str(), nullptr, 0, nullptr),
              MCIERR_INVALID_FILE)
        << f;
  int explained = 0;
  for (const auto& e : events())
    if (e.rfind("mci waveaudio C:\\", 0) == 0 || e.rfind("mci sequencer C:\\", 0) == 0) ++explained;
  EXPECT_EQ(explained, 9);
  const auto lines = events();
  auto said = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
  EXPECT_TRUE(said("mci waveaudio C:\\garbage.wav: not a WAVE file"));
  EXPECT_TRUE(said("mci waveaudio C:\\mp3.wav: unsupported WAVE encoding 0x0055 (2 channels, 0 bits, 44100 Hz)"));
  EXPECT_TRUE(said("mci waveaudio C:\\half.wav: unsupported WAVE encoding 0x0003 (1 channel, 16 bits, 22050 Hz)"));
  EXPECT_TRUE(
      said("mci waveaudio C:\\short.wav: unsupported WAVE encoding 0x0001 (1 channel, 24 of 16 bits, 22050 Hz)"));
  EXPECT_TRUE(said("mci waveaudio C:\\other.wav: unsupported WAVE encoding {42420001-4242-4242-4242-424242424242} "
                   "(1 channel, 16 bits, 22050 Hz)"));
}

}  // namespace

// A film's sound goes through the same mixer as its pictures' clock: the fixture's
// 441 Hz square wave is heard for the film's second and not after it.
TEST_F(AudioOut, AFilmsSoundIsHeardWhileItPlays) {
  film_fixtures::Spec spec;
  spec.video = "mpeg4", spec.pix = AV_PIX_FMT_YUV420P, spec.audio = "pcm_s16le";
  write_win("C:\\FILMS\\TONE.AVI", "");
  ASSERT_TRUE(film_fixtures::write_film(host("C:\\FILMS\\TONE.AVI").string(), spec));
  ASSERT_EQ(mciSendString("open C:\\FILMS\\TONE.AVI type avivideo alias f", nullptr, 0, window), 0u);
  const std::uint64_t t0 = plat::clock::peek_ms();
  ASSERT_EQ(mciSendString("play f notify", nullptr, 0, window), 0u);
  pump(1500);
  const auto s = output();
  EXPECT_GT(level(s, t0 + 100, t0 + 900, 441), 2000);
  EXPECT_LT(level(s, t0 + 1200, t0 + 1500, 441), 10);
  ASSERT_EQ(g_notices.size(), 1u);
}

// A stall of the program's thread (a modal box, a slow paint) leaves no lasting lag
// between a film's sound and its frames: the sound that came due meanwhile is dropped,
// and after the stall each frame's own tone sounds while the frame shows.
TEST_F(AudioOut, AFilmsSoundStaysWithItsFramesAfterAStall) {
  film_fixtures::Spec spec;
  spec.video = "mpeg4", spec.pix = AV_PIX_FMT_YUV420P, spec.audio = "pcm_s16le", spec.tones = true;
  spec.frames = 30;  // 3 s, frame k from k × 100 ms
  write_win("C:\\FILMS\\TONES.AVI", "");
  ASSERT_TRUE(film_fixtures::write_film(host("C:\\FILMS\\TONES.AVI").string(), spec));
  ASSERT_EQ(mciSendString("open C:\\FILMS\\TONES.AVI alias f", nullptr, 0, window), 0u);
  const std::uint64_t t0 = plat::clock::peek_ms();
  ASSERT_EQ(mciSendString("play f notify", nullptr, 0, window), 0u);
  pump(1000);
  plat::clock::sleep_ms(1000);  // the thread stalls for frames 10 to 19
  pump(1500);
  ASSERT_EQ(g_notices.size(), 1u);
  const auto s = output();
  using film_fixtures::kTones;
  for (int k = 0; k < 30; ++k) {
    SCOPED_TRACE(k);
    const std::uint64_t from = t0 + 100 * static_cast<std::uint64_t>(k) + 15, to = from + 70;
    // Outside the stall the frame's tone sounds; within it that tone or silence.
    if (k < 10 || k >= 20) {
      EXPECT_GT(level(s, from, to, kTones[k % 8]), 4000);
    }
    for (int other = 1; other < 8; ++other) EXPECT_LT(level(s, from, to, kTones[(k + other) % 8]), 1000);
  }
}
