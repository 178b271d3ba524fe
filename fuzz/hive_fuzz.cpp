// Registry hive files: any bytes parse, what is written back settles after one rewrite
// (the second rewrite changes nothing), and it grows at most linearly (a deep path's
// header is written once, not once per level; quoted bytes at most quadruple).
#include "fuzz_root.h"
#include "registry/hive.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto once = plat::registry::format_hive(*plat::registry::parse_hive(fuzz::text(data, size)));
  auto twice = plat::registry::format_hive(*plat::registry::parse_hive(once));
  fuzz::require(once == twice, "a rewritten hive reads back the same");
  fuzz::require(once.size() <= 4 * size + 64, "a rewritten hive grows at most linearly");
  return 0;
}
