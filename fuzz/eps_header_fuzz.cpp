// EPS headers: the DOS EPS binary header and the %%BoundingBox lines. Any input gives a
// PostScript section inside the data with a non-empty box of bounded coordinates, or
// nothing, and never ends the process. Ghostscript is never run here.
#include "fuzz_root.h"
#include "gdi/pictures/pictures.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  plat::gdi::sniff_picture(data, size);
  plat::gdi::EpsHeader h;
  if (!plat::gdi::parse_eps_header(data, size, h)) return 0;
  fuzz::require(h.ps_size >= 4 && h.ps_offset <= size && h.ps_size <= size - h.ps_offset,
                "the PostScript section lies inside the data");
  fuzz::require(std::memcmp(data + h.ps_offset, "%!PS", 4) == 0, "the section is PostScript");
  fuzz::require(h.width() > 0 && h.height() > 0, "the box is not empty");
  constexpr std::int64_t kBound = 1000000001;
  for (std::int64_t v : {h.llx, h.lly, h.urx, h.ury})
    fuzz::require(v >= -kBound && v <= kBound, "the box's coordinates are bounded");
  return 0;
}
