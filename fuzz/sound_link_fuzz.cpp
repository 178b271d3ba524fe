// Fuzz entry for the shared sound-link block: whatever another program wrote into the
// 786 bytes, reading levels and texts stays in bounds and gives finite levels (without
// automatic gain a level has no limit; a broken value reads as silence).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "controls.h"
#include "sound_link.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  alignas(8) unsigned char block[quarnix::kLinkSize] = {};
  std::memcpy(block, data, size < sizeof block ? size : sizeof block);
  quarnix::SoundLinkView v(block);
  for (std::int32_t s = quarnix::kSet; s <= quarnix::kLastBand + 1; ++s) {
    float level = quarnix::SoundLevel(&v, s);
    if (!std::isfinite(level)) std::abort();
  }
  for (std::size_t off : {quarnix::kInfoLine1, quarnix::kInfoLine2, quarnix::kInfoLine3})
    if (v.text(off, quarnix::kInfoLineSize).size() > quarnix::kInfoLineSize) std::abort();
  if (v.text(quarnix::kSchemeName, quarnix::kSchemeNameSize).size() > quarnix::kSchemeNameSize) std::abort();
  quarnix::LinkBlockValid(v);
  return 0;
}
