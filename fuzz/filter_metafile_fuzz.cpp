// Fuzz entry for what a graphics import filter hands back: any bytes as the metafile
// block must be walked, checked and turned into a picture (or refused) without a
// fault, and nothing taken may lie outside the block.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz_root.h"
#include "picture_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::ensure_root();
  // A block of exactly the input's size, as the filter's global block would be.
  std::vector<std::uint8_t> block(data, data + size);
  const std::size_t at = quarnix::FindMetafileDib(block.data(), block.size());
  if (!at) return 0;
  fuzz::require(at + sizeof(BITMAPINFOHEADER) <= block.size(), "DIB header outside the block");
  // The header may sit at any offset: copy it to an aligned place of the same size.
  std::vector<std::uint8_t> dib(block.begin() + static_cast<std::ptrdiff_t>(at), block.end());
  const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(dib.data());
  const std::size_t need = quarnix::PackedDibBytes(header, dib.size());
  fuzz::require(need <= dib.size(), "DIB larger than the block");
  if (HBITMAP b = quarnix::SectionFromPackedDib(header, dib.size())) DeleteObject(b);
  return 0;
}
