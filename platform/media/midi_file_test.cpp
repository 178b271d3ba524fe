#include "media/midi_file.h"

#include <gtest/gtest.h>

#include <string>

#include "media/test_sounds.h"

namespace {

using plat::media::parse_midi;

std::string track(const std::string& events) {
  const auto n = static_cast<std::uint32_t>(events.size());
  return "MTrk" + std::string{char(n >> 24), char(n >> 16), char(n >> 8), char(n)} + events;
}
std::string head(int format, int tracks, std::uint16_t division) {
  return std::string("MThd\0\0\0\x06\0", 9) + char(format) + '\0' + char(tracks) + char(division >> 8) +
         char(division & 0xFF);
}
const std::string kEnd("\x00\xFF\x2F\x00", 4);

// Times through the tempo map: 96 ticks a quarter at 0.5 s, then a tempo of 0.25 s a
// quarter from tick 96; running status and a system exclusive message on the way.
TEST(MidiFile, TimesFollowTheTempoMapAndRunningStatus) {
  const std::string events = std::string("\x00\x90\x3C\x64", 4) +          // tick 0: note on
                             std::string("\x60\xF0\x02\x7E\x7F\xF7", 6) +  // tick 96: sysex, left out
                             std::string("\x00\xFF\x51\x03\x03\xD0\x90", 7) +  // tempo 250000
                             std::string("\x00\x3C\x00", 3) +  // running status after sysex: refused
                             kEnd;
  std::string why;
  EXPECT_FALSE(parse_midi((head(0, 1, 96) + track(events)).data(), head(0, 1, 96).size() + events.size() + 8, &why));
  const std::string good = std::string("\x00\x90\x3C\x64", 4) + std::string("\x60\xFF\x51\x03\x03\xD0\x90", 7) +
                           std::string("\x00\x3E\x64", 3) +  // running status: note on at tick 96
                           std::string("\x60\x80\x3C\x40", 4) + kEnd;  // tick 192
  const std::string file = head(0, 1, 96) + track(good);
  auto song = parse_midi(file.data(), file.size(), &why);
  ASSERT_TRUE(song) << why;
  ASSERT_EQ(song->events.size(), 3u);
  EXPECT_EQ(song->events[0].frame, 0u);
  EXPECT_EQ(song->events[1].frame, 22050u);  // 0.5 s
  EXPECT_EQ(song->events[1].a, 0x3E);
  EXPECT_EQ(song->events[2].frame, 22050u + 11025u);  // a quarter at 0.25 s more
  EXPECT_EQ(song->ms, 750u);
  // The same wrapped as a RIFF MIDI file.
  std::string rmi = "RIFF    RMIDdata    " + file;
  for (int i = 0; i < 4; ++i) {
    rmi[4 + i] = char((rmi.size() - 8) >> (8 * i));
    rmi[16 + i] = char(file.size() >> (8 * i));
  }
  auto wrapped = parse_midi(rmi.data(), rmi.size(), &why);
  ASSERT_TRUE(wrapped) << why;
  EXPECT_EQ(wrapped->ms, 750u);
  // SMPTE time: 25 frames of 40 ticks a second; 192 ticks are 0.192 s.
  const std::string smpte = head(0, 1, 0xE728) + track(good);
  auto s = parse_midi(smpte.data(), smpte.size(), &why);
  ASSERT_TRUE(s) << why;
  EXPECT_EQ(s->ms, 192u);
}

TEST(MidiFile, RefusesWhatIsNoSong) {
  const std::string good = plat::media::testing::midi_song(1, 500000, 2);
  std::string format2 = good;
  format2[9] = 2;
  std::string no_division = good;
  no_division[12] = no_division[13] = 0;
  std::string long_delta = head(0, 1, 96) + track(std::string("\xFF\xFF\xFF\xFF\x7F\x90\x3C\x64", 8) + kEnd);
  std::string too_long = head(0, 1, 1) + track(std::string("\x00\xFF\x51\x03\xFF\xFF\xFF\x8F\xFF\xFF\x7F\x90\x3C\x64", 14) + kEnd);
  std::string data_first = head(0, 1, 96) + track(std::string("\x00\x3C\x64", 3) + kEnd);
  std::string bad_data = head(0, 1, 96) + track(std::string("\x00\x90\x3C\xE4", 4) + kEnd);
  const std::string cases[] = {good.substr(0, good.size() - 3), format2, no_division, long_delta, too_long,
                               data_first, bad_data, "MThd", "RIFF\x04\0\0\0RMID", std::string(200, 'x')};
  for (const std::string& c : cases) {
    std::string why;
    EXPECT_FALSE(parse_midi(c.data(), c.size(), &why)) << &c - cases;
    EXPECT_FALSE(why.empty());
  }
  std::string why;
  EXPECT_TRUE(parse_midi(good.data(), good.size(), &why)) << why;
}

}  // namespace
