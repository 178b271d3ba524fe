/*
 * Tests WAVE parsing and PlaySound with images built in memory, so no sound files are needed. The
 * parser is first called directly on good and damaged images. The fixture tests then play images
 * from files, memory and resources, and compare the event log, which shows the order of plays,
 * refusals, stops and beeps. Lengths come from the frame count and rate, and the layer's clock
 * decides whether a sound is still playing.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "kernel/clock.h"
#include "media/wave.h"
#include "testing/core/fixture.h"
#include "win_media.h"
#include "win_resource.h"

namespace {

// A WAVE image: `frames` sample frames of silence, optionally with an odd-sized chunk
// before "fmt " (padded to even length).
std::string wave(int channels, int rate, int bits, int frames, int tag = 1, bool extra_chunk = false) {
  // Numbers are written byte by byte, lowest first, as RIFF stores them.
  auto u32 = [](std::uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
  auto u16 = [](std::uint16_t v) { return std::string{char(v), char(v >> 8)}; };
  std::string body = "WAVE";
  // The chunk's size says 3 although 4 bytes follow: a reader that doesn't skip the padding byte
  // misses "fmt ".
  if (extra_chunk) body += "LIST" + u32(3) + std::string("abc") + '\0';
  // Bits round up to whole bytes, so 12 bits take 2 bytes a sample, and 0 bits give an empty data
  // chunk.
  int align = channels * ((bits + 7) / 8);
  body += "fmt " + u32(16) + u16(std::uint16_t(tag)) + u16(std::uint16_t(channels)) + u32(std::uint32_t(rate)) +
          u32(std::uint32_t(rate * align)) + u16(std::uint16_t(align)) + u16(std::uint16_t(bits));
  body += "data" + u32(std::uint32_t(frames * align)) + std::string(size_t(frames * align), '\0');
  // The RIFF size counts from "WAVE" on, leaving out the 8 bytes of tag and size before it.
  return "RIFF" + u32(std::uint32_t(body.size())) + body;
}

TEST(Wave, ReadsPcmAndRefusesEverythingElse) {
  // 4000 frames at 8000 Hz last 500 ms; the extra chunk must not count towards the data size.
  std::string mono8 = wave(1, 8000, 8, 4000, 1, true);
  auto w = plat::media::parse_wave(mono8.data(), mono8.size());
  ASSERT_TRUE(w);
  EXPECT_EQ(w->channels, 1);
  EXPECT_EQ(w->bits, 8);
  EXPECT_EQ(w->size, 4000u);
  EXPECT_EQ(w->duration_ms(), 500u);
  std::string stereo16 = wave(2, 22050, 16, 22050);
  w = plat::media::parse_wave(stereo16.data(), stereo16.size());
  ASSERT_TRUE(w);
  EXPECT_EQ(w->duration_ms(), 1000u);
  // riff_length adds the 8 header bytes to the stored size, so it equals the whole image.
  EXPECT_EQ(plat::media::riff_length(stereo16.data()), stereo16.size());

  // Integer PCM of any width (in whole bytes, 12 bits in 2) and floats of 32 and 64.
  struct Width {
    int tag, bits, align;
  } widths[] = {{1, 12, 2}, {1, 24, 3}, {1, 32, 4}, {1, 64, 8}, {3, 32, 4}, {3, 64, 8}};
  for (const Width& c : widths) {
    std::string image = wave(2, 8000, c.bits, 800, c.tag);
    w = plat::media::parse_wave(image.data(), image.size());
    ASSERT_TRUE(w) << c.bits;
    // A block holds one sample for both channels: 12-bit stereo takes 4 bytes.
    EXPECT_EQ(w->block_align, 2 * c.align);
    EXPECT_EQ(w->duration_ms(), 100u);
  }

  // The RIFF and data sizes still claim the 10 bytes cut off.
  std::string truncated = stereo16.substr(0, stereo16.size() - 10);
  std::string bad_tag = wave(1, 8000, 8, 10, 2);
  // 72 bits is a whole number of bytes, but wider than the 64 accepted.
  std::string bad_bits = wave(1, 8000, 72, 10);
  std::string bad_channels = wave(3, 8000, 8, 10);
  // 36 bytes are the 12-byte RIFF header and the 24-byte "fmt " chunk.
  std::string no_data = stereo16.substr(0, 36);
  // 28 is 36 less the 8 header bytes, so the size agrees with the image and the absent data chunk
  // is the sole defect. The upper bytes need clearing too, as the old size was 88236.
  no_data[4] = 28;  // RIFF size without the data chunk
  no_data[5] = no_data[6] = no_data[7] = 0;
  std::string not_riff = "RIFX" + stereo16.substr(4);
  // Tag 3 is floating point, which is accepted at 32 and 64 bits but not at 16.
  std::string float16 = wave(1, 8000, 16, 10, 3);
  std::string mp3 = wave(1, 8000, 0, 10, 0x55);
  // The WAVE files whose encoding is refused say which it is; the rest are no WAVE file.
  struct Refused {
    const std::string* image;
    const char* why;
  } refused[] = {
      {&truncated, "not a WAVE file"},
      {&no_data, "not a WAVE file"},
      {&not_riff, "not a WAVE file"},
      {&bad_tag, "unsupported WAVE encoding 0x0002 (1 channel, 8 bits, 8000 Hz)"},
      {&bad_bits, "unsupported WAVE encoding 0x0001 (1 channel, 72 bits, 8000 Hz)"},
      {&bad_channels, "unsupported WAVE encoding 0x0001 (3 channels, 8 bits, 8000 Hz)"},
      {&float16, "unsupported WAVE encoding 0x0003 (1 channel, 16 bits, 8000 Hz)"},
      {&mp3, "unsupported WAVE encoding 0x0055 (1 channel, 0 bits, 8000 Hz)"},
  };
  for (const Refused& r : refused) {
    std::string why;
    EXPECT_FALSE(plat::media::parse_wave(r.image->data(), r.image->size(), &why)) << r.why;
    EXPECT_EQ(why, r.why);
  }
  // Four bytes end before the size field, and the caller asks for no reason.
  EXPECT_FALSE(plat::media::parse_wave("RIFF", 4));
}

class SoundTest : public plat::testing::TempRoot {
 protected:
  // Keeps the events that begin with "sound" or "beep", in order, so other entries in the log
  // can't upset the comparisons.
  std::vector<std::string> sound_events() {
    std::vector<std::string> out;
    for (auto& e : events())
      if (e.rfind("sound", 0) == 0 || e.rfind("beep", 0) == 0) out.push_back(e);
    return out;
  }
};

TEST_F(SoundTest, PlaysFilesAndMemoryAndKeepsTheirLengthOnTheClock) {
  write_win("C:\\sounds\\half.wav", wave(1, 8000, 8, 4000));
  std::string image = wave(1, 8000, 16, 800);  // 100 ms
  auto t0 = plat::clock::peek_ms();
  // The path's case differs from the file written; the event repeats the name as the caller gave
  // it.
  EXPECT_TRUE(PlaySound("C:\\SOUNDS\\HALF.WAV", nullptr, SND_FILENAME | SND_SYNC));
  EXPECT_GE(plat::clock::peek_ms() - t0, 500u);  // a synchronous play waits for the end
  // SND_NOSTOP succeeds here because the synchronous play has already waited until its end time.
  EXPECT_TRUE(PlaySound(image.data(), nullptr, SND_MEMORY | SND_ASYNC | SND_NOSTOP));
  // Still playing: SND_NOSTOP leaves it alone; without it the new sound replaces it.
  EXPECT_FALSE(PlaySound("C:\\sounds\\half.wav", nullptr, SND_FILENAME | SND_ASYNC | SND_NOSTOP));
  EXPECT_TRUE(PlaySound("C:\\sounds\\half.wav", nullptr, SND_FILENAME | SND_ASYNC));
  // A null sound stops the current one and returns TRUE, clearing the end time for the next call.
  EXPECT_TRUE(PlaySound(nullptr, nullptr, 0));
  EXPECT_TRUE(PlaySound(image.data(), nullptr, SND_MEMORY | SND_ASYNC | SND_NOSTOP));  // stopped: free again
  EXPECT_EQ(sound_events(), (std::vector<std::string>{
                                "sound play C:\\SOUNDS\\HALF.WAV 500 ms",
                                "sound play memory 100 ms async",
                                "sound busy C:\\sounds\\half.wav",
                                "sound play C:\\sounds\\half.wav 500 ms async",
                                "sound stop",
                                "sound play memory 100 ms async",
                            }));
}

// A looping sound keeps playing past its length until a null or empty sound stops it;
// stopping makes no default sound.
TEST_F(SoundTest, LoopsUntilStoppedByANullOrEmptySound) {
  write_win("C:\\sounds\\half.wav", wave(1, 8000, 8, 4000));
  std::string image = wave(1, 8000, 16, 800);
  // Both ways of stopping run the same steps, so the expected events below are one group of five,
  // twice.
  for (LPCSTR stop : {static_cast<LPCSTR>(nullptr), ""}) {
    auto t0 = plat::clock::peek_ms();
    // A loop never waits, with or without SND_ASYNC.
    EXPECT_TRUE(PlaySound("C:\\sounds\\half.wav", nullptr, SND_FILENAME | SND_LOOP));
    EXPECT_LT(plat::clock::peek_ms() - t0, 500u);
    // Ten times the sound's 500 ms: a loop's end time is the largest clock value, so it still
    // counts as busy.
    plat::clock::sleep_ms(5000);
    EXPECT_FALSE(PlaySound(image.data(), nullptr, SND_MEMORY | SND_ASYNC | SND_NOSTOP));  // still playing
    EXPECT_TRUE(PlaySound(stop, nullptr, SND_ASYNC));
    EXPECT_TRUE(PlaySound(image.data(), nullptr, SND_MEMORY | SND_ASYNC | SND_NOSTOP));
    // Ends the 100 ms sound so the next round starts with nothing playing; this is the second
    // "sound stop" of each round.
    PlaySound(nullptr, nullptr, 0);
  }
  EXPECT_EQ(sound_events(), (std::vector<std::string>{
                                "sound play C:\\sounds\\half.wav 500 ms async loop",
                                "sound busy memory",
                                "sound stop",
                                "sound play memory 100 ms async",
                                "sound stop",
                                "sound play C:\\sounds\\half.wav 500 ms async loop",
                                "sound busy memory",
                                "sound stop",
                                "sound play memory 100 ms async",
                                "sound stop",
                            }));
}

TEST_F(SoundTest, UnreadableSoundsFailWithTheDefaultSoundUnlessRefused) {
  // Three kinds of bad content: text that is no WAVE file, a WAVE file in a refused encoding, and
  // a resource of just the four tag bytes. The event gives a reason for the encoding alone.
  write_win("C:\\not-a-wave.wav", "MZ this is a program, not a sound");
  write_win("C:\\mp3.wav", wave(2, 44100, 0, 100, 0x55));
  plat::res::add_data("WAVE", 700, std::vector<std::uint8_t>{'R', 'I', 'F', 'F'});
  struct Case {
    LPCSTR sound;
    DWORD flags;
  } cases[] = {
      {"C:\\missing.wav", SND_FILENAME | SND_ASYNC | SND_NODEFAULT},
      {"C:\\not-a-wave.wav", SND_FILENAME | SND_ASYNC | SND_NODEFAULT},
      {"C:\\mp3.wav", SND_FILENAME | SND_ASYNC | SND_NODEFAULT},
      {"SystemStart", SND_ALIAS | SND_ASYNC | SND_NODEFAULT},
      {MAKEINTRESOURCE(700), SND_RESOURCE | SND_ASYNC | SND_NODEFAULT},
  };
  for (const Case& c : cases) EXPECT_FALSE(PlaySound(c.sound, nullptr, c.flags));
  // Without SND_NODEFAULT the same failure also beeps, after the failure has been logged.
  EXPECT_FALSE(PlaySound("C:\\missing.wav", nullptr, SND_FILENAME | SND_ASYNC));
  EXPECT_EQ(sound_events(), (std::vector<std::string>{
                                "sound failed C:\\missing.wav",
                                "sound failed C:\\not-a-wave.wav",
                                "sound failed C:\\mp3.wav: unsupported WAVE encoding 0x0055 "
                                "(2 channels, 0 bits, 44100 Hz)",
                                "sound failed SystemStart",
                                "sound failed resource #700",
                                "sound failed C:\\missing.wav",
                                "beep 0",
                            }));
}

// Sounds in the encodings of today play from files, memory and resources.
TEST_F(SoundTest, PlaysIntegerPcmOfAnyWidthAndFloats) {
  write_win("C:\\sounds\\deep.wav", wave(2, 8000, 24, 4000));
  std::string image = wave(1, 8000, 32, 800, 3);
  // The resource is stored as "WIDE" and played as "wide": the lookup ignores case, and the event
  // keeps the caller's spelling.
  plat::res::add_data("WAVE", "WIDE", std::vector<std::uint8_t>(image.begin(), image.end()));
  // These plays lack SND_NOSTOP, so each replaces the one before without waiting for it.
  EXPECT_TRUE(PlaySound("C:\\sounds\\deep.wav", nullptr, SND_FILENAME | SND_ASYNC));
  EXPECT_TRUE(PlaySound(image.data(), nullptr, SND_MEMORY | SND_ASYNC));
  EXPECT_TRUE(PlaySound("wide", nullptr, SND_RESOURCE | SND_ASYNC));
  EXPECT_EQ(sound_events(), (std::vector<std::string>{
                                "sound play C:\\sounds\\deep.wav 500 ms async",
                                "sound play memory 100 ms async",
                                "sound play resource wide 100 ms async",
                            }));
}

TEST_F(SoundTest, PlaysProgramResources) {
  // The division gives 2756 frames, or 249.98 ms, so the 250 ms expected below also shows that
  // lengths aren't simply cut to whole milliseconds.
  std::string w = wave(2, 11025, 8, 11025 / 4);
  plat::res::add_data("WAVE", "CHIME", std::vector<std::uint8_t>(w.begin(), w.end()));
  EXPECT_TRUE(PlaySound("chime", nullptr, SND_RESOURCE | SND_ASYNC));
  // Calling back() on an empty vector is undefined, so the test ends here if nothing was logged.
  ASSERT_FALSE(sound_events().empty());
  EXPECT_EQ(sound_events().back(), "sound play resource chime 250 ms async");
}

}  // namespace
