/*
 * Upper-cases typed passwords, hashes that text for storage and checks an entry against a stored
 * value. The stored value picks the path: empty, digest or plain text, and a plain match also
 * yields the digest to store.
 */
#include "password.h"

#include <cctype>

#include "kernel/digest.h"

namespace sprite {

std::string UpperText(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

bool IsDigestForm(std::string_view value) {
  // "A", 16 bytes of salt and 32 of digest, in hex.
  if (value.size() != 1 + 2 * (16 + 32) || value[0] != 'A') return false;
  for (char c : value.substr(1))
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

std::string StoredFormOf(std::string_view password) {
  if (password.empty()) return "";
  return plat::digest::make(UpperText(password));
}

bool PasswordMatches(std::string_view entry, const std::string& stored, std::string* replacement) {
  if (replacement) replacement->clear();
  if (stored.empty()) return entry.empty();
  std::string upper = UpperText(entry);
  // A well-formed digest is settled here, so an entry that repeats the digest is hashed, not
  // compared as text.
  if (IsDigestForm(stored)) return plat::digest::check(stored, upper);
  if (upper != UpperText(stored)) return false;
  if (replacement) *replacement = StoredFormOf(upper);
  return true;
}

}  // namespace sprite
