// dresmond.scr's pictures, drawn at build time (art/make_art.cc).
#pragma once
#include <cstdint>

#include "frameworks/vcl/vcl.h"

namespace dresmond {

struct ArtPicture {
  int width, height;
  const std::uint32_t* pixels;  // 0x00RRGGBB, rows top-down
};

extern const ArtPicture kHorizontalBanner, kVerticalBanner, kTitle, kLink;
extern const ArtPicture* const kPictures[12];

// Puts a picture into a bitmap; false when the bitmap could not be made.
bool LoadArt(const ArtPicture& art, vcl::TBitmap& into);

}  // namespace dresmond
