/*
 * Turns the bytes of a MIDI file into a MidiSong in two stages. read_track decodes each track
 * chunk into Timed entries that still count in ticks, and parse_midi merges them, sorts them by
 * tick and walks them once, turning ticks into microseconds and then mixer frames. Tempo changes
 * travel in the same list as the channel messages, so the sort must come before the walk. Damaged
 * input ends the parse with no song and a reason.
 */
#include "media/midi_file.h"

#include <algorithm>
#include <cstring>

#include "media/mixer.h"

namespace plat::media {
namespace {

// Each byte is widened before its shift, since a byte of 0x80 or more shifted by 24 would overflow
// a signed int.
std::uint32_t be32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}
std::uint16_t be16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] << 8 | p[1]); }
std::uint32_t le32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

// Either a tempo change or a channel message, told apart by tempo alone; read_track refuses a
// tempo of 0, so the two cannot be confused.
struct Timed {
  std::uint64_t tick;
  std::uint32_t tempo;  // 0 for a channel message
  std::uint8_t status, a, b;
};

// One track's events appended to `out`; false when it is damaged.
bool read_track(const std::uint8_t* p, std::size_t n, std::vector<Timed>& out, std::uint64_t* last_tick) {
  std::size_t at = 0;
  std::uint64_t tick = 0;
  std::uint8_t running = 0;
  // Reads a variable-length number, seven bits a byte with the high bit meaning more follows: 0x81
  // 0x48 gives 1 * 128 + 72 = 200.
  auto vlq = [&](std::uint32_t* v) {
    *v = 0;
    for (int i = 0; i < 4; ++i) {
      if (at >= n) return false;
      const std::uint8_t c = p[at++];
      *v = (*v << 7) | (c & 0x7F);
      if (!(c & 0x80)) return true;
    }
    return false;  // more than four bytes
  };
  while (at < n) {
    std::uint32_t delta;
    if (!vlq(&delta)) return false;
    tick += delta;
    if (at >= n) return false;
    std::uint8_t status = p[at];
    if (status == 0xFF) {  // meta event
      if (at + 2 > n) return false;
      const std::uint8_t type = p[at + 1];
      at += 2;
      std::uint32_t len;
      // Comparing with n - at cannot wrap, because at never passes n, and it keeps the reads and
      // the skip below inside the track.
      if (!vlq(&len) || len > n - at) return false;
      if (type == 0x51 && len == 3) {
        // Microseconds a quarter in three bytes, high byte first: 03 D0 90 is 250000.
        const std::uint32_t t = std::uint32_t(p[at]) << 16 | std::uint32_t(p[at + 1]) << 8 | p[at + 2];
        if (t == 0) return false;
        out.push_back({tick, t, 0, 0, 0});
      }
      at += len;
      // The delta before the end marker is already in tick, so closing silence counts towards the
      // length; bytes after the marker are ignored.
      if (type == 0x2F) break;  // end of track
      continue;
    }
    if (status == 0xF0 || status == 0xF7) {  // system exclusive: left out
      ++at;
      std::uint32_t len;
      if (!vlq(&len) || len > n - at) return false;
      at += len;
      // A data byte straight after a system exclusive message is therefore refused, whereas a meta
      // event leaves the running status in force.
      running = 0;
      continue;
    }
    // A byte below 0x80 is not consumed here: it is the first data byte of a message that reuses
    // the running status.
    if (status & 0x80) {
      if (status >= 0xF0) return false;  // no other system message belongs in a file
      running = status;
      ++at;
    } else if (!running) {
      return false;  // data without a status
    }
    // The mask joins 0xC0 and 0xD0 into one case; 0xE0 keeps its third bit and so takes two bytes.
    const int data = (running & 0xE0) == 0xC0 ? 1 : 2;  // program change, channel pressure: one
    if (at + static_cast<std::size_t>(data) > n) return false;
    const std::uint8_t a = p[at], b = data == 2 ? p[at + 1] : 0;
    if ((a | b) & 0x80) return false;
    at += static_cast<std::size_t>(data);
    out.push_back({tick, 0, running, a, b});
    if (out.size() > kMaxSongEvents) return false;
  }
  *last_tick = std::max(*last_tick, tick);
  return true;
}

}  // namespace

std::optional<MidiSong> parse_midi(const void* bytes, std::size_t n, std::string* why) {
  auto fail = [&](const char* text) {
    if (why) *why = text;
    return std::nullopt;
  };
  auto* p = static_cast<const std::uint8_t*>(bytes);
  if (!p) return fail("no data");
  // A RIFF MIDI file (.rmi) holds the standard file in its "data" chunk.
  if (n >= 12 && std::memcmp(p, "RIFF", 4) == 0 && std::memcmp(p + 8, "RMID", 4) == 0) {
    std::size_t at = 12;
    const std::uint8_t* inner = nullptr;
    std::size_t inner_n = 0;
    while (at + 8 <= n) {
      const std::size_t len = le32(p + at + 4);
      if (len > n - at - 8) break;
      if (std::memcmp(p + at, "data", 4) == 0) {
        inner = p + at + 8;
        inner_n = len;
        break;
      }
      // RIFF chunks are padded to an even size, so a chunk of 5 bytes moves on by 8 + 5 + 1 = 14.
      at += 8 + len + (len & 1);
    }
    if (!inner) return fail("RIFF MIDI file without data");
    p = inner;
    n = inner_n;
  }
  if (n < 14 || std::memcmp(p, "MThd", 4) != 0) return fail("not a MIDI file");
  const std::uint32_t head = be32(p + 4);
  // A header longer than six bytes is accepted, and the tracks are looked for after its stated
  // length.
  if (head < 6 || head > n - 8) return fail("damaged MIDI header");
  const int format = be16(p + 8);
  const int tracks = be16(p + 10);
  const std::uint16_t division = be16(p + 12);
  if (format > 1) return fail("MIDI format 2 is not played");
  // Ticks a second for SMPTE time (frames a second x ticks a frame), else ticks a quarter.
  std::uint64_t smpte = 0;
  if (division & 0x8000) {
    // The high byte is a negative frame rate: 0xE728 gives 25 frames of 40 ticks, or 1000 ticks a
    // second.
    const int fps = -static_cast<std::int8_t>(division >> 8);
    const int per_frame = division & 0xFF;
    if ((fps != 24 && fps != 25 && fps != 29 && fps != 30) || per_frame == 0) return fail("bad time division");
    smpte = static_cast<std::uint64_t>(fps == 29 ? 30 : fps) * static_cast<std::uint64_t>(per_frame);
  } else if (division == 0) {
    return fail("bad time division");
  }
  std::vector<Timed> all;
  std::uint64_t last_tick = 0;
  std::size_t at = 8 + head;
  int read = 0;
  while (read < tracks && at + 8 <= n) {
    const std::size_t len = be32(p + at + 4);
    if (len > n - at - 8) return fail("cut-off MIDI track");
    // Chunks of another type are stepped over without counting as tracks.
    if (std::memcmp(p + at, "MTrk", 4) == 0) {
      std::vector<Timed> track;
      if (!read_track(p + at + 8, len, track, &last_tick)) return fail("damaged MIDI track");
      all.insert(all.end(), track.begin(), track.end());
      if (all.size() > kMaxSongEvents) return fail("too many MIDI events");
      ++read;
    }
    at += 8 + len;
  }
  if (read == 0) return fail("MIDI file without tracks");
  // Stability keeps file order within a tick, so a track's own messages are not reordered and a
  // tempo in an earlier track precedes later tracks' notes.
  std::stable_sort(all.begin(), all.end(), [](const Timed& x, const Timed& y) { return x.tick < y.tick; });

  // Ticks to frames along the tempo map (500000 us a quarter until the first tempo).
  MidiSong song;
  song.tracks = read;
  std::uint64_t base_tick = 0;
  unsigned __int128 base_us = 0;  // exact: ticks and tempos are bounded, their product is not small
  std::uint32_t tempo = 500000;
  // Measures from the last tempo change, so tick must not lie before base_tick. At 96 ticks a
  // quarter, tick 96 is 500000 us; with a tempo of 250000 from there, tick 192 is 750000 us.
  auto us_at = [&](std::uint64_t tick) -> unsigned __int128 {
    const unsigned __int128 d = tick - base_tick;
    if (smpte) return base_us + d * 1000000 / smpte;
    return base_us + d * tempo / division;
  };
  constexpr unsigned __int128 kMostUs = static_cast<unsigned __int128>(kMaxSongMs) * 1000;
  auto frame_of = [](unsigned __int128 us) { return static_cast<std::uint64_t>(us * kMixRate / 1000000); };
  song.events.reserve(all.size());
  for (const Timed& t : all) {
    const unsigned __int128 us = us_at(t.tick);
    // Checked before the conversion, so the narrower frame and millisecond values cannot overflow.
    if (us > kMostUs) return fail("MIDI song too long");
    if (t.tempo) {
      // The change itself is timed at the old tempo, then becomes the new base; it produces no
      // event in the song.
      base_us = us;
      base_tick = t.tick;
      tempo = t.tempo;
      continue;
    }
    song.events.push_back({frame_of(us), t.status, t.a, t.b});
  }
  // last_tick is the furthest end among the tracks read, so it is never before base_tick.
  const unsigned __int128 end_us = us_at(last_tick);
  if (end_us > kMostUs) return fail("MIDI song too long");
  song.frames = frame_of(end_us);
  // Rounded up, so the length in milliseconds does not fall short of the end: 750001 us gives 751.
  song.ms = static_cast<std::uint32_t>((end_us + 999) / 1000);
  return song;
}

}  // namespace plat::media
