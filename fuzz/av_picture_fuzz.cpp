// TGA, PCX, TIFF, PSD and Photo CD pictures through FFmpeg's decoders: the first input
// byte picks the kind, the rest is the file. Any input gives a picture of an allowed
// size whose pixels fill it, or none, and never ends the process.
#include "fuzz_root.h"
#include "gdi/pictures/av_link.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  using plat::gdi::PictureKind;
  static constexpr PictureKind kKinds[] = {PictureKind::Tga, PictureKind::Pcx, PictureKind::Tiff, PictureKind::Psd,
                                           PictureKind::Pcd};
  PictureKind kind = kKinds[data[0] % std::size(kKinds)];
  plat::gdi::sniff_picture(data + 1, size - 1);
  plat::gdi::RasterPicture pic;
  // The decoder itself: the static fuzz build has no library to open.
  if (!plat_av_decode_picture(data + 1, size - 1, kind, &pic)) {
    fuzz::require(pic.pixels.empty(), "a refused picture holds no pixels");
    return 0;
  }
  fuzz::require(plat::gdi::picture_size_ok(pic.w, pic.h), "a decoded picture has an allowed size");
  fuzz::require(pic.pixels.size() == static_cast<std::size_t>(pic.w) * pic.h, "pixels fill the picture");
  return 0;
}
