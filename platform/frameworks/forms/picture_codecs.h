// The run time's own picture readers: PNG files for LoadPicture (the platform's picture
// readers take JPEG, GIF and WMF), decoded into a device-dependent bitmap of the
// screen's format (null for anything that is not a whole PNG), and true-colour BMP
// files decoded off the caller's thread.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "gdi/pictures/pictures.h"
#include "winapi.h"

namespace forms::detail {

// A PNG, its transparent parts on black.
HBITMAP bitmap_from_png(const std::string& bytes);
// The same in two steps: the decoding into top-down 0x00RRGGBB pixels (memory only, so
// any thread may run it; false for anything that is not a whole PNG), then the bitmap.
bool decode_png(const std::string& bytes, int& w, int& h, std::vector<std::uint32_t>& px);
HBITMAP bitmap_from_pixels(int w, int h, const std::vector<std::uint32_t>& px);

// A BMP of 24 or 32 bits a pixel without compression (the kind that is big) into
// top-down pixels; false for any other BMP, and for one beyond the size rule for
// outside pictures (checked before anything is allocated).
bool decode_true_colour_bmp(const std::string& bytes, plat::gdi::RasterPicture& out);

// For tests: runs at the start of every decoding of a slow kind, on the thread that
// decodes, with the file's bytes (it may wait, to make a decoding slow, or throw). An
// empty function removes it.
void set_decode_hook(std::function<void(const std::string& bytes)> hook);

}  // namespace forms::detail
