/*
 * Decodes a PNG file into packed pixels with libpng's simplified interface; a file that can't be
 * read gives an empty Picture.
 */
#include "testing/programs/snapshot.h"

#include <png.h>

namespace plat::testing {

Picture read_png(const std::string& host_path) {
  Picture pic;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, host_path.c_str())) return pic;
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> bytes(PNG_IMAGE_SIZE(image));
  // The size is still unset here, so a failed decode returns 0 by 0.
  if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) {
    png_image_free(&image);
    return pic;
  }
  pic.width = static_cast<int>(image.width);
  pic.height = static_cast<int>(image.height);
  pic.rgb.resize(static_cast<size_t>(pic.width) * pic.height);
  // Packs three bytes into each pixel: 0x12, 0x34, 0x56 become 0x00123456.
  for (size_t i = 0; i < pic.rgb.size(); ++i)
    pic.rgb[i] = (std::uint32_t{bytes[3 * i]} << 16) | (std::uint32_t{bytes[3 * i + 1]} << 8) | bytes[3 * i + 2];
  return pic;
}

}  // namespace plat::testing
