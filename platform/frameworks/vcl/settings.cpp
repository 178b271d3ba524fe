// Numbers, random numbers and the settings wrappers of the forms library.
#include <cctype>
#include <cstdlib>
#include <vector>

#include "frameworks/vcl/vcl.h"

namespace vcl {

// Produces repeatable random numbers, turns text into integers, and reads and writes ini files and
// the registry. All random calls advance this one seed, so setting it to a known value replays the
// same sequence. The ini readers build on ReadString and TryStrToInt, which makes bad numbers fall
// back to the caller's default. The registry wrapper holds at most one open key: values are read
// and written through it, and its methods report failure by false, an empty optional or REG_NONE.
std::uint32_t RandSeed = 0;

int Random(int n) {
  // The unsigned product wraps at 32 bits, which is part of the generator. The seed moves on even
  // when n is zero or negative.
  RandSeed = RandSeed * 134775813u + 1u;
  if (n <= 0) return 0;
  // Scales the seed to 0 to n - 1 by taking the upper half of a 64-bit product. From seed 0,
  // Random(100) gives 0 and then 3: 134775814 * 100 / 2^32 is about 3.1.
  return static_cast<int>((static_cast<std::uint64_t>(RandSeed) * static_cast<std::uint32_t>(n)) >> 32);
}

double RandomFloat() {
  RandSeed = RandSeed * 134775813u + 1u;
  // Dividing by 2^32 gives a value from 0 up to but not including 1.
  return RandSeed / 4294967296.0;
}

void Randomize() {
  SYSTEMTIME t{};
  GetSystemTime(&t);
  // Milliseconds since midnight UTC, at most 86,399,999 on an ordinary day and so within 32 bits,
  // mixed with the system's uptime.
  RandSeed = static_cast<std::uint32_t>(((t.wHour * 60u + t.wMinute) * 60u + t.wSecond) * 1000u +
                                        t.wMilliseconds) ^
             GetTickCount();
}

// Accepts leading spaces, one sign, and decimal digits or hexadecimal after $ or 0x. Anything
// else, trailing spaces included, gives nullopt.
std::optional<int> TryStrToInt(const std::string& s) {
  std::size_t i = 0, n = s.size();
  while (i < n && s[i] == ' ') ++i;
  bool neg = false;
  if (i < n && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
  bool hex = false;
  if (i < n && s[i] == '$') {
    hex = true;
    ++i;
  } else if (i + 1 < n && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }
  // Nothing is left after the spaces, sign or prefix, as in "", "-" or "$".
  if (i >= n) return std::nullopt;
  long long v = 0;
  for (; i < n; ++i) {
    int d;
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (std::isdigit(c)) d = c - '0';
    else if (hex && std::isxdigit(c)) d = std::toupper(c) - 'A' + 10;
    else return std::nullopt;
    // The limit is checked after each digit, so v cannot overflow however long the text is.
    // Decimal text may reach 0x80000000 here because -2147483648 is valid; the same number without
    // the minus fails the last check.
    v = v * (hex ? 16 : 10) + d;
    // Hexadecimal text may name the full 32 bits (colours such as $FFFFFF, or -1).
    if (v > (hex ? 0xFFFFFFFFLL : 0x80000000LL)) return std::nullopt;
  }
  // Unsigned bits are taken over as they are: $FFFFFFFF becomes -1.
  if (hex && !neg) return static_cast<int>(static_cast<std::uint32_t>(v));
  if (neg) v = -v;
  if (v > 0x7FFFFFFFLL || v < -0x80000000LL) return std::nullopt;
  return static_cast<int>(v);
}

int StrToIntDef(const std::string& s, int def) { return TryStrToInt(s).value_or(def); }

std::string IntToStr(long long v) { return std::to_string(v); }

std::string InvalidIntegerMessage(const std::string& s) {
  return "'" + s + "' is not a valid integer value";
}

// ---- TIniFile -----------------------------------------------------------------------------

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& def) const {
  // Room for 2047 characters and the terminator; a longer value comes back cut.
  std::vector<char> buf(2048);
  GetPrivateProfileString(section.c_str(), key.c_str(), def.c_str(), buf.data(),
                          static_cast<DWORD>(buf.size()), file_.c_str());
  return buf.data();
}

int TIniFile::ReadInteger(const std::string& section, const std::string& key, int def) const {
  // An empty value counts like a missing one, and so does text that is no number.
  std::string s = ReadString(section, key, "");
  if (s.empty()) return def;
  return StrToIntDef(s, def);
}

// Any number other than 0 is true; words such as "yes" are not numbers and give the default.
bool TIniFile::ReadBool(const std::string& section, const std::string& key, bool def) const {
  return ReadInteger(section, key, def ? 1 : 0) != 0;
}

bool TIniFile::ValueExists(const std::string& section, const std::string& key) const {
  // Serves as a default that no ordinary value equals, so a key that is present but empty still
  // counts as existing.
  const char* marker = "\x01missing\x01";
  return ReadString(section, key, marker) != marker;
}

bool TIniFile::WriteString(const std::string& section, const std::string& key, const std::string& v) {
  return WritePrivateProfileString(section.c_str(), key.c_str(), v.c_str(), file_.c_str()) != FALSE;
}

bool TIniFile::WriteInteger(const std::string& section, const std::string& key, int v) {
  return WriteString(section, key, IntToStr(v));
}

bool TIniFile::WriteBool(const std::string& section, const std::string& key, bool v) {
  return WriteString(section, key, v ? "1" : "0");
}

// ---- TRegistry ----------------------------------------------------------------------------

bool TRegistry::OpenKey(const std::string& key, bool create) {
  // The old key is closed first, so after a failed open no key is open. Without create, a key that
  // the user may only read fails here, as full access is asked for; OpenKeyReadOnly is for those.
  CloseKey();
  HKEY k = nullptr;
  LONG r = create ? RegCreateKeyEx(root_, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr)
                  : RegOpenKeyEx(root_, key.c_str(), 0, KEY_ALL_ACCESS, &k);
  if (r != ERROR_SUCCESS) return false;
  key_ = k;
  return true;
}

bool TRegistry::OpenKeyReadOnly(const std::string& key) {
  CloseKey();
  HKEY k = nullptr;
  if (RegOpenKeyEx(root_, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
  key_ = k;
  return true;
}

void TRegistry::CloseKey() {
  if (key_) RegCloseKey(key_);
  key_ = nullptr;
}

// REG_NONE stands for no open key and for a missing value as well as for the type itself.
DWORD TRegistry::GetDataType(const std::string& name) const {
  if (!key_) return REG_NONE;
  DWORD type = REG_NONE;
  if (RegQueryValueEx(key_, name.c_str(), nullptr, &type, nullptr, nullptr) != ERROR_SUCCESS)
    return REG_NONE;
  return type;
}

bool TRegistry::ValueExists(const std::string& name) const {
  if (!key_) return false;
  return RegQueryValueEx(key_, name.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

std::optional<int> TRegistry::ReadInteger(const std::string& name) const {
  if (!key_) return std::nullopt;
  DWORD type = 0, v = 0, size = sizeof v;
  // Data longer than four bytes makes the query fail, and shorter data is caught by the size
  // check, so v is used only when fully filled.
  if (RegQueryValueEx(key_, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&v), &size) !=
          ERROR_SUCCESS ||
      type != REG_DWORD || size != sizeof v)
    return std::nullopt;
  return static_cast<int>(v);
}

std::optional<std::string> TRegistry::ReadString(const std::string& name) const {
  if (!key_) return std::nullopt;
  DWORD type = 0, size = 0;
  // The first query asks only for type and size, the second fetches the data. Types other than
  // REG_SZ are refused, REG_EXPAND_SZ among them.
  if (RegQueryValueEx(key_, name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
      type != REG_SZ)
    return std::nullopt;
  std::string v(size, '\0');
  if (RegQueryValueEx(key_, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(v.data()), &size) !=
      ERROR_SUCCESS)
    return std::nullopt;
  // The stored size usually counts the terminator: "ab" arrives as three bytes and is trimmed back
  // to two.
  v.resize(size);
  while (!v.empty() && v.back() == '\0') v.pop_back();
  return v;
}

bool TRegistry::WriteInteger(const std::string& name, int v) {
  if (!key_) return false;
  DWORD d = static_cast<DWORD>(v);
  return RegSetValueEx(key_, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&d), sizeof d) ==
         ERROR_SUCCESS;
}

bool TRegistry::WriteString(const std::string& name, const std::string& v) {
  if (!key_) return false;
  // The size includes the terminating zero, as REG_SZ data should.
  return RegSetValueEx(key_, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(v.c_str()),
                       static_cast<DWORD>(v.size() + 1)) == ERROR_SUCCESS;
}

namespace {

// Deletes `sub` under `parent` with everything below it; a missing key is no error.
LONG delete_tree(HKEY parent, const std::string& sub) {
  HKEY k = nullptr;
  LONG r = RegOpenKeyEx(parent, sub.c_str(), 0, KEY_ALL_ACCESS, &k);
  if (r == ERROR_FILE_NOT_FOUND) return ERROR_SUCCESS;
  if (r != ERROR_SUCCESS) return r;
  // Key names have at most 255 characters, so this holds the longest with its terminator.
  char name[256];
  // Always the first sub-key: each one goes before the next is asked for.
  while (RegEnumKey(k, 0, name, sizeof name) == ERROR_SUCCESS) {
    r = delete_tree(k, name);
    // Going on after a failure would find the same first sub-key again and never end.
    if (r != ERROR_SUCCESS) break;
  }
  RegCloseKey(k);
  if (r != ERROR_SUCCESS) return r;
  // RegDeleteKey refuses a key that still has sub-keys, hence the emptying first.
  r = RegDeleteKey(parent, sub.c_str());
  return r == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : r;
}

}  // namespace

bool TRegistry::DeleteKey(const std::string& key) {
  // An empty name would open the parent itself, and everything below it would be deleted.
  if (key.empty()) return false;
  // The name is relative to the open key, or to root_ when none is open; KeyExists looks in the
  // same place.
  return delete_tree(key_ ? key_ : root_, key) == ERROR_SUCCESS;
}

bool TRegistry::KeyExists(const std::string& key) const {
  HKEY k = nullptr;
  // A key that exists but may not be read also gives false.
  if (RegOpenKeyEx(key_ ? key_ : root_, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
  RegCloseKey(k);
  return true;
}

}  // namespace vcl
