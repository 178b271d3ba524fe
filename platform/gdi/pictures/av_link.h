// plat_av, the library of what uses FFmpeg (the picture kinds it decodes and the film
// device), is opened on first use, so programs that never meet such a file do not pay
// for loading FFmpeg. Its entry points are plain C functions.
#pragma once
#include <cstddef>
#include <cstdint>

#include "gdi/pictures/pictures.h"

namespace plat::gdi {

// The address of one of plat_av's entry points; when the library is not open yet it is
// opened from beside this one if `load`, else null. A library that cannot be opened
// gives one event line and null.
void* av_function(const char* name, bool load);

}  // namespace plat::gdi

extern "C" {
bool plat_av_decode_picture(const std::uint8_t* data, std::size_t size, plat::gdi::PictureKind kind,
                            plat::gdi::RasterPicture* out);
}
