/*
 * Writes a WAVE file in two steps and reads it back while the writer is still open, then checks
 * that opening a file in a missing folder fails.
 */
#include "media/wave_file.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <vector>

#include "media/test_sounds.h"

namespace {

// Without a close (a killed program), the file reads as every frame written so far.
TEST(WaveFile, ReadsWhateverHasBeenWrittenAtAnyMoment) {
  const auto path = std::filesystem::temp_directory_path() / ("wave_file_test_" + std::to_string(::getpid()) + ".wav");
  plat::media::WaveFileWriter w;
  ASSERT_TRUE(w.open(path, 2, 44100));
  int channels = 0;
  EXPECT_TRUE(plat::media::testing::wave_file_samples(path, &channels).empty());
  // Interleaved stereo: 200 samples make 100 frames, with values from -9000 to 10900, so both
  // signs are compared.
  std::vector<std::int16_t> frames(200);
  for (std::size_t i = 0; i < frames.size(); ++i) frames[i] = static_cast<std::int16_t>(i * 100 - 9000);
  ASSERT_TRUE(w.write(frames.data(), 100));
  EXPECT_EQ(plat::media::testing::wave_file_samples(path, &channels), frames);
  EXPECT_EQ(channels, 2);
  ASSERT_TRUE(w.write(frames.data(), 50));
  // 50 more frames add 100 samples to the 200 already there.
  EXPECT_EQ(plat::media::testing::wave_file_samples(path).size(), 300u);
  w.close();
  EXPECT_FALSE(w.open("/nonexistent-folder/x.wav", 2, 44100));
  std::filesystem::remove(path);
}

}  // namespace
