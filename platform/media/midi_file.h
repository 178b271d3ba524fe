// The Standard MIDI File reader behind the sequencer: formats 0 and 1 (and the RIFF
// RMID wrapping of .rmi files), every track merged into one list of channel messages
// timed in mixer frames through the file's tempo map.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace plat::media {

struct MidiEvent {
  std::uint64_t frame;  // when, at the mixer's rate, from the song's start
  std::uint8_t status;  // a channel message: 0x80..0xEF
  std::uint8_t a, b;    // its data bytes (b is 0 for the one-byte messages)
};

struct MidiSong {
  std::vector<MidiEvent> events;  // in time order
  std::uint64_t frames = 0;       // the song's length: its last event, end of track included
  std::uint32_t ms = 0;
  int tracks = 0;
};

// Songs longer than this, or with more events, are refused.
inline constexpr std::uint32_t kMaxSongMs = 60 * 60 * 1000;
inline constexpr std::size_t kMaxSongEvents = 4'000'000;

// nullopt with `why` set for anything else: not MIDI, format 2, cut-off or damaged
// tracks, a bad time division, a song too long.
std::optional<MidiSong> parse_midi(const void* bytes, std::size_t n, std::string* why);

}  // namespace plat::media
