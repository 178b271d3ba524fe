// Picture files (BMP or PNG) read for the desktop.
#include <vector>

#include "fuzz_root.h"
#include "kernel/paths.h"

namespace plat::gdi {
bool load_image_file(const std::string& path, int& w, int& h, std::vector<std::uint32_t>& px);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (fuzz::large_allowed_picture(data, size)) return 0;
  fuzz::put_file("C:\\WINDOWS\\desktop.pic", data, size);
  int w = 0, h = 0;
  std::vector<std::uint32_t> px;
  std::string path = plat::paths::to_host("C:\\WINDOWS\\desktop.pic")->string();
  if (plat::gdi::load_image_file(path, w, h, px))
    fuzz::require(w > 0 && h > 0 && px.size() == static_cast<std::size_t>(w) * static_cast<std::size_t>(h),
                  "a read picture has all its pixels");
  return 0;
}
