// Profile files: every reader over any file, then a write whose names and value come
// from the input's first line ("section|key|value"). A successful write reads back and
// hides no section.
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "fuzz_root.h"
#include "win_profile.h"

namespace {
const char kFile[] = "C:\\WINDOWS\\fuzz.ini";

std::vector<std::string> list(const std::vector<char>& buf, DWORD n) {
  std::vector<std::string> out;
  for (DWORD k = 0; k < n && buf[k];) {
    out.emplace_back(&buf[k]);
    k += static_cast<DWORD>(out.back().size()) + 1;
  }
  return out;
}

std::set<std::string> upper_set(const std::vector<std::string>& v) {
  std::set<std::string> out;
  for (std::string s : v) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    out.insert(s);
  }
  return out;
}

bool plain(const std::string& v) {
  for (char c : v)
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string all(fuzz::text(data, size));
  std::size_t nl = all.find('\n');
  std::string head = nl == std::string::npos ? all : all.substr(0, nl);
  std::string body = nl == std::string::npos ? std::string() : all.substr(nl + 1);
  fuzz::put_file(kFile, reinterpret_cast<const std::uint8_t*>(body.data()), body.size());

  std::vector<char> buf(4096), val(512);
  auto sections = list(buf, GetPrivateProfileString(nullptr, nullptr, "", buf.data(), 4096, kFile));
  for (const auto& s : sections) {
    std::vector<char> keys(4096);
    for (const auto& k : list(keys, GetPrivateProfileString(s.c_str(), nullptr, "", keys.data(), 4096, kFile))) {
      GetPrivateProfileString(s.c_str(), k.c_str(), "", val.data(), 512, kFile);
      GetPrivateProfileInt(s.c_str(), k.c_str(), 0, kFile);
    }
    GetPrivateProfileSection(s.c_str(), buf.data(), 4096, kFile);
  }

  std::vector<std::string> parts;
  std::size_t a = 0;
  for (int i = 0; i < 2; ++i) {
    std::size_t b = head.find('|', a);
    if (b == std::string::npos) return 0;
    parts.push_back(head.substr(a, b - a));
    a = b + 1;
  }
  parts.push_back(head.substr(a));
  if (parts[0].find('\0') != std::string::npos || parts[1].find('\0') != std::string::npos ||
      parts[2].find('\0') != std::string::npos)
    return 0;
  const std::set<std::string> before = upper_set(sections);
  if (!WritePrivateProfileString(parts[0].c_str(), parts[1].c_str(), parts[2].c_str(), kFile)) return 0;
  if (plain(parts[2])) {
    GetPrivateProfileString(parts[0].c_str(), parts[1].c_str(), "\x01", val.data(), 512, kFile);
    fuzz::require(parts[2].size() >= 511 || parts[2] == val.data(), "a written value reads back");
  }
  auto after = upper_set(list(buf, GetPrivateProfileString(nullptr, nullptr, "", buf.data(), 4096, kFile)));
  if (before.size() < 100)
    for (const auto& s : before) fuzz::require(after.count(s) == 1, "a write hides no section");
  return 0;
}
