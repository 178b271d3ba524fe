// WAVE sounds through the reader and the decoder (PCM, ADPCM, the laws): any input
// gives a sound within the length limit in the mixer's format, or none, and never ends
// the process.
#include "fuzz_root.h"
#include "media/decode.h"
#include "media/wave.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto w = plat::media::parse_wave(data, size);
  if (!w) return 0;
  fuzz::require(w->data >= data && w->data + w->size <= data + size, "the samples lie inside the input");
  fuzz::require(w->extra_size == 0 || (w->extra >= data && w->extra + w->extra_size <= data + size),
                "the format's extra bytes lie inside the input");
  // The decoder itself: the static fuzz build has no library to open.
  auto pcm = plat::media::ffmpeg_decode_wave(*w, nullptr);
  if (!pcm) return 0;
  fuzz::require(pcm->samples.size() % 2 == 0, "whole stereo frames");
  fuzz::require(pcm->ms <= plat::media::kMaxSoundMs, "a sound within the length limit");
  return 0;
}
