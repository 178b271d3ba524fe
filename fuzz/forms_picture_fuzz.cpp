// Picture bytes through the forms run time's LoadPicture readers (BMP, ICO, JPEG, GIF, PNG,
// and EPS up to its bounding box, never to Ghostscript): either a picture with a sane
// size or error 481, never a crash.
#include "frameworks/forms/forms.h"
#include "fuzz_root.h"
#include "gdi/pictures/pictures.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::ensure_root();
  static const bool no_renderer = (plat::gdi::set_eps_renderer(""), true);
  (void)no_renderer;
  try {
    forms::Picture p = forms::LoadPictureBytes(std::string(reinterpret_cast<const char*>(data), size));
    fuzz::require(!p.Empty() && p.WidthPixels() > 0 && p.HeightPixels() > 0, "a read picture has a size");
  } catch (const forms::RuntimeError& e) {
    fuzz::require(e.Number() == 481, "a bad picture raises error 481");
  }
  return 0;
}
