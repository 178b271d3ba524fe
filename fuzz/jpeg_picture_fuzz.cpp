// JPEG files through the platform's reader: any input gives a picture of an allowed
// size whose pixels fill it, or none, and never ends the process.
#include "fuzz_root.h"
#include "gdi/pictures/pictures.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  plat::gdi::RasterPicture pic;
  if (!plat::gdi::decode_jpeg(data, size, pic)) {
    fuzz::require(pic.pixels.empty(), "a refused picture holds no pixels");
    return 0;
  }
  fuzz::require(plat::gdi::picture_size_ok(pic.w, pic.h), "a decoded picture has an allowed size");
  fuzz::require(pic.pixels.size() == static_cast<std::size_t>(pic.w) * pic.h && pic.transparent.empty(),
                "a decoded JPEG fills its pixels and has no mask");
  return 0;
}
