// Windows paths: every path that maps to the host stays inside the root, except on
// drive Z: (the host's "/").
#include <filesystem>

#include "fuzz_root.h"
#include "kernel/paths.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::ensure_root();
  std::string_view in = fuzz::text(data, size);
  auto full = plat::paths::full_path(in);
  auto host = plat::paths::to_host(in);
  plat::paths::is_bare_name(in);
  if (!host || !full || (*full)[0] == 'Z') return 0;
  const std::filesystem::path root = plat::paths::root();
  auto r = root.begin();
  auto h = host->begin();
  for (; r != root.end(); ++r, ++h) fuzz::require(h != host->end() && *h == *r, "a path stays inside the root");
  for (; h != host->end(); ++h) fuzz::require(*h != ".." && *h != ".", "a path stays inside the root");
  return 0;
}
