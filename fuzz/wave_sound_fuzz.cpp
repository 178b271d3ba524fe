// WAVE sounds through the reader and the decoder (integer PCM of any width, floats,
// ADPCM, the laws, each also in the extensible header): any input gives a sound within
// the length limit in the mixer's format, or none with a reason, and never ends the
// process.
#include "fuzz_root.h"
#include "media/decode.h"
#include "media/wave.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string why;
  auto w = plat::media::parse_wave(data, size, &why);
  if (!w) {
    fuzz::require(!why.empty(), "a refused sound says why");
    return 0;
  }
  fuzz::require(w->block_align > 0 && w->size % static_cast<std::size_t>(w->block_align) == 0, "whole blocks");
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
