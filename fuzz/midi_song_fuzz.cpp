// MIDI files (and RIFF MIDI) through the sequencer's reader: any input gives a song of
// channel messages in time order within its length, or none, and never ends the process.
#include "fuzz_root.h"
#include "media/midi_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string why;
  auto song = plat::media::parse_midi(data, size, &why);
  if (!song) {
    fuzz::require(!why.empty(), "a refused file says why");
    return 0;
  }
  fuzz::require(song->ms <= plat::media::kMaxSongMs, "a song within the length limit");
  std::uint64_t last = 0;
  for (const auto& e : song->events) {
    fuzz::require(e.status >= 0x80 && e.status < 0xF0 && e.a < 0x80 && e.b < 0x80, "channel messages only");
    fuzz::require(e.frame >= last && e.frame <= song->frames, "events in order within the song");
    last = e.frame;
  }
  return 0;
}
