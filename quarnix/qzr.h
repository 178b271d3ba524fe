// .QZR scheme files: the four bytes 00 42 00 42, then records of (path, value name,
// type, data) that dump one scheme's registry keys. The reader checks a whole file
// before anything is imported: every record complete, lengths within their limits,
// paths and value names that a scheme has, and types and sizes that fit the value.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quarnix {

inline constexpr unsigned char kQzrMagic[4] = {0x00, 0x42, 0x00, 0x42};
inline constexpr std::size_t kQzrMaxName = 260;   // path and value name, with the zero
inline constexpr std::size_t kQzrMaxData = 1024;

struct SchemeFileRecord {
  std::string path;  // "", "Modules", "Palette" or "Modules\<module>"
  std::string name;
  std::uint32_t type = 0;
  std::string data;
  bool operator==(const SchemeFileRecord&) const = default;
};

// The complete records of a file, in order. False (and none) when the file does not
// start with the four bytes of a scheme file.
bool ParseSchemeFile(std::string_view bytes, std::vector<SchemeFileRecord>& out);
// The bytes of one record.
std::string EncodeSchemeRecord(const SchemeFileRecord& r);

}  // namespace quarnix
