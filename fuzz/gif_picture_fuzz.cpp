// GIF files through the platform's reader, then into a bitmap and its mask: any input
// gives a picture of an allowed size or none, and never ends the process.
#include "fuzz_root.h"
#include "gdi/pictures/pictures.h"
#include "winapi.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::ensure_root();
  plat::gdi::RasterPicture pic;
  if (!plat::gdi::decode_gif(data, size, pic)) return 0;
  std::size_t n = static_cast<std::size_t>(pic.w) * pic.h;
  fuzz::require(plat::gdi::picture_size_ok(pic.w, pic.h), "a decoded picture has an allowed size");
  fuzz::require(pic.pixels.size() == n && (pic.transparent.empty() || pic.transparent.size() == n),
                "pixels and mask cover the picture");
  if (n > (std::size_t{1} << 20)) return 0;  // large but allowed: bitmaps are slow under the sanitizers
  HBITMAP bmp = plat::gdi::bitmap_from_raster(pic);
  HBITMAP mask = plat::gdi::mask_from_raster(pic);
  fuzz::require(bmp != nullptr, "a decoded picture becomes a bitmap");
  fuzz::require((mask != nullptr) == !pic.transparent.empty(), "a mask exactly when there is transparency");
  DeleteObject(bmp);
  if (mask) DeleteObject(mask);
  return 0;
}
