/*
 * Checks typed passwords against a stored value and moves older values to digests. load_password
 * turns the stored text into the form to hold, and password_matches compares an entry with it;
 * both try the digest form first and then the older one. Entries are lower-cased on storing and on
 * comparing, so case does not count.
 */
#include "password.h"

#include <cctype>

#include "ftstring.h"
#include "kernel/digest.h"
#include "winapi.h"

namespace {

// Key word of the older keyed-hex form.
constexpr char kLegacyKeyWord[] = "Lanternfish";
static_assert(sizeof kLegacyKeyWord - 1 == 11);

bool is_lower_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

// The decoded text of a value in the older form, or false.
bool decode_legacy(const std::string& value, std::string* out) {
  // Without this an empty stored value could decode to an empty password.
  if (value.empty()) return false;
  for (char c : value)
    if (!is_lower_hex(c) && c != ' ') return false;
  ft_String s(value.c_str());
  if (!s.decode_hex_key(kLegacyKeyWord)) return false;
  *out = s.c_str();
  return true;
}

}  // namespace

std::string lower_text(std::string_view s) {
  std::string out(s);
  // The cast matters because tolower is undefined for negative char values.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool is_digest_form(std::string_view value) {
  // The shortest accepted value has 49 characters: the marker and 48 digits, which must be even in
  // number.
  if (value.size() < 1 + 48 || (value.size() - 1) % 2 != 0) return false;
  // The upper-case marker keeps the two forms apart, as decode_legacy refuses capitals.
  if (!(value[0] >= 'A' && value[0] <= 'Z')) return false;
  for (char c : value.substr(1))
    if (!is_lower_hex(c)) return false;
  return true;
}

std::string make_stored_password(std::string_view entry) {
  return plat::digest::make(lower_text(entry));
}

bool password_matches(std::string_view entry, const std::string& stored) {
  const std::string lowered = lower_text(entry);
  if (is_digest_form(stored)) return plat::digest::check(stored, lowered);
  std::string decoded;
  // The decoded text may hold capitals, since legacy_password_form encodes without lowering.
  if (decode_legacy(stored, &decoded)) return lower_text(decoded) == lowered;
  return false;
}

std::string load_password(const std::string& value, const char* section) {
  if (is_digest_form(value)) return value;
  std::string decoded;
  if (!decode_legacy(value, &decoded)) return "";
  std::string digest = make_stored_password(decoded);
  // Should hashing fail, the older value stays and is still checked as it is.
  if (digest.empty()) return value;
  WritePrivateProfileString(section, "password", digest.c_str(), "control.ini");
  return digest;
}

std::string legacy_password_form(std::string_view password) {
  ft_String s(std::string(password).c_str());
  s.encode_hex_key(kLegacyKeyWord);
  return s.c_str();
}
