// Registry hive files: any bytes parse, and what is written back settles after one
// rewrite (the second rewrite changes nothing).
#include "fuzz_root.h"
#include "registry/hive.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto once = plat::registry::format_hive(*plat::registry::parse_hive(fuzz::text(data, size)));
  auto twice = plat::registry::format_hive(*plat::registry::parse_hive(once));
  fuzz::require(once == twice, "a rewritten hive reads back the same");
  return 0;
}
