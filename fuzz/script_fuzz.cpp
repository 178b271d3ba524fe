// Scripts (SAVERS_SCRIPT): any text parses; every kept action came from a numbered line.
#include <string>
#include <vector>

#include "fuzz_root.h"
#include "user/script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  plat::script::Script s;
  std::vector<std::string> errors;
  plat::script::parse(fuzz::text(data, size), s, errors);
  for (const auto& a : s.actions) fuzz::require(a.line > 0 && !a.verb.empty(), "actions come from lines");
  for (const auto& e : errors) fuzz::require(e.rfind("line ", 0) == 0, "errors name their line");
  return 0;
}
