// The audio path seen from outside a process: what it writes to stderr, and the
// output file of a whole run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "media/test_sounds.h"
#include "testing/core/fixture.h"
#include "testing/programs/runner.h"

namespace {

using namespace plat::media;
using namespace plat::media::testing;

class AudioProcess : public plat::testing::TempRoot {
 protected:
  void TearDown() override {
    ::unsetenv("SAVERS_AUDIO_OUT");
    TempRoot::TearDown();
  }
};

// Without a sound card the audio libraries say nothing on stderr; the layer says once
// in the event log that there is no device.
TEST_F(AudioProcess, NoDeviceIsOneEventAndNoNoise) {
  const auto r = plat::testing::run_child("audio_probe", {"devices"});
  if (r.exit_code == 3) GTEST_SKIP() << "this machine has a sound device";
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.output, "");
  int out = 0, in = 0;
  for (const auto& e : events()) {
    out += e.rfind("sound device unavailable", 0) == 0;
    in += e.rfind("sound capture unavailable", 0) == 0;
  }
  EXPECT_EQ(out, 1);
  EXPECT_EQ(in, 1);
}

// A run on the virtual clock gives the same output file every time, and a file that
// holds the run's whole length, written by the time the process has exited.
TEST_F(AudioProcess, ARunGivesTheSameFileEveryTime) {
  write_win("C:\\a.wav", tone_wave(kWaveMsAdpcm, 2, 22050, 300, 700));
  write_win("C:\\s.mid", midi_song(1, 300000, 3));
  std::string first;
  for (int run = 0; run < 2; ++run) {
    const auto out = root() / ("out" + std::to_string(run) + ".wav");
    ::setenv("SAVERS_AUDIO_OUT", out.c_str(), 1);
    const auto r = plat::testing::run_child("audio_probe", {"play", "C:\\a.wav", "C:\\s.mid"});
    ASSERT_EQ(r.exit_code, 0) << r.output;
    EXPECT_EQ(r.output, "");  // the decoder and the synthesizer say nothing either
    auto bytes = read_host(out);
    ASSERT_TRUE(bytes);
    auto w = parse_wave(bytes->data(), bytes->size());
    ASSERT_TRUE(w);
    EXPECT_GE(w->duration_ms(), 2000u);
    EXPECT_LT(w->duration_ms(), 2100u);
    if (run == 0) first = *bytes;
    else EXPECT_TRUE(*bytes == first);
  }
}

// The audio library's threads end with the layer's end-of-process work, before the
// process goes: its device-watching thread runs at the lowest priority, and were it the
// last thread left, the process's teardown would wait for it on a busy machine.
TEST_F(AudioProcess, AudioThreadsEndBeforeTheProcessDoes) {
  write_win("C:\\a.wav", tone_wave(kWavePcm, 2, 44100, 440, 200));
  const auto r = plat::testing::run_child("audio_probe", {"end", "C:\\a.wav"});
  EXPECT_EQ(r.exit_code, 0) << r.output;
}

}  // namespace
