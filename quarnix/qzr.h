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

// Parses and checks a whole file. False (with a reason) on any fault; `out` is then
// left empty.
bool ParseSchemeFile(std::string_view bytes, std::vector<SchemeFileRecord>& out, std::string* why = nullptr);
// The bytes of one record.
std::string EncodeSchemeRecord(const SchemeFileRecord& r);

// Whether a value of that name, type and size belongs at that path of a scheme.
bool KnownSchemeValue(std::string_view path, std::string_view name, std::uint32_t type, std::size_t size);

}  // namespace quarnix
