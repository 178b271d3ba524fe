// Fuzz entry for the .QZR reader: any bytes must parse or be refused without a fault,
// and the records read must encode back to the bytes the file starts with.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "qzr.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::vector<quarnix::SchemeFileRecord> records;
  if (!quarnix::ParseSchemeFile(bytes, records)) return 0;
  std::string again(reinterpret_cast<const char*>(quarnix::kQzrMagic), 4);
  for (const auto& r : records) again += quarnix::EncodeSchemeRecord(r);
  if (bytes.substr(0, again.size()) != again) std::abort();
  return 0;
}
