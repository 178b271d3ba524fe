// Profile and registry read-back for tests, through the layer's own calls, so a test
// sees exactly what a program would.
#include <cstring>

#include "testing/core/fixture.h"
#include "win_profile.h"
#include "win_registry.h"

namespace plat::testing {

// The value is fetched with a marker as its default. Getting the marker back means the key is
// missing and gives nullopt, while an empty stored value gives an empty string.
std::optional<std::string> profile_value(std::string_view file, std::string_view section,
                                         std::string_view key) {
  std::string f(file), s(section), k(key);
  // A default no stored value can equal tells a missing key from an empty one.
  static const char* kMissing = "\x01missing\x01";
  // A longer value would come back cut to fit, so the buffer is large: 65535 characters and the
  // closing NUL.
  std::vector<char> buf(65536);
  GetPrivateProfileString(s.c_str(), k.c_str(), kMissing, buf.data(),
                          static_cast<DWORD>(buf.size()), f.c_str());
  std::string v(buf.data());
  if (v == kMissing) return std::nullopt;
  return v;
}

void set_profile_value(std::string_view file, std::string_view section, std::string_view key,
                       std::string_view value) {
  std::string f(file), s(section), k(key), v(value);
  WritePrivateProfileString(s.c_str(), k.c_str(), v.c_str(), f.c_str());
  // With section, key and value all null, the call asks for the file's cached changes to be
  // written out.
  WritePrivateProfileString(nullptr, nullptr, nullptr, f.c_str());
}

// Gives type and bytes unchanged, or nullopt when the key can't be opened or the value can't be
// read.
std::optional<std::pair<DWORD, std::string>> registry_raw(HKEY root, std::string_view subkey,
                                                          std::string_view value) {
  std::string sub(subkey), name(value);
  HKEY k = nullptr;
  if (RegOpenKeyEx(root, sub.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return std::nullopt;
  DWORD type = 0, size = 0;
  std::optional<std::pair<DWORD, std::string>> out;
  // The first query passes no buffer and only learns the size; the second fetches the data.
  if (RegQueryValueEx(k, name.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
    std::string data(size, '\0');
    if (RegQueryValueEx(k, name.c_str(), nullptr, &type, reinterpret_cast<LPBYTE>(data.data()),
                        &size) == ERROR_SUCCESS) {
      // The second query sets size to the bytes it delivered.
      data.resize(size);
      out.emplace(type, std::move(data));
    }
  }
  RegCloseKey(k);
  return out;
}

// Takes REG_SZ only and cuts at the first NUL, so the four stored bytes "abc\0" give "abc".
std::optional<std::string> registry_string(HKEY root, std::string_view subkey,
                                           std::string_view value) {
  auto raw = registry_raw(root, subkey, value);
  if (!raw || raw->first != REG_SZ) return std::nullopt;
  std::string s = raw->second;
  if (auto nul = s.find('\0'); nul != std::string::npos) s.resize(nul);
  return s;
}

// Goes by the size of four bytes, not by the stored type.
std::optional<std::uint32_t> registry_dword(HKEY root, std::string_view subkey,
                                            std::string_view value) {
  auto raw = registry_raw(root, subkey, value);
  if (!raw || raw->second.size() != 4) return std::nullopt;
  std::uint32_t n;
  std::memcpy(&n, raw->second.data(), 4);
  return n;
}

}  // namespace plat::testing
