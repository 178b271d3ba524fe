// The saver's own password. Entries are lower-cased before they are compared or
// stored; the stored value is a salted slow digest made by the platform's digest
// service. A value in the older keyed-hex form is accepted once and replaced by a digest.
#pragma once
#include <string>
#include <string_view>

// The prompt and the setup dialog take at most this many characters.
inline constexpr int kMaxPassword = 19;

std::string lower_text(std::string_view s);

// A stored value in the digest form (marker letter, then lowercase hexadecimal salt and
// digest); the older form holds only lowercase hexadecimal digits and blanks.
bool is_digest_form(std::string_view value);

// The digest form of the lower-cased entry, with a fresh salt; "" when hashing fails.
std::string make_stored_password(std::string_view entry);

// Whether the entry, lower-cased, matches the stored value (digest form, or the
// decoded text of a value still in the older form).
bool password_matches(std::string_view entry, const std::string& stored);

// The held form of a stored value: a digest as it is; a value in the older form is
// decoded, written back to "password" as its digest and that digest returned; any
// other value gives "" (no password). `section` is the saver's section of control.ini.
std::string load_password(const std::string& value, const char* section);

// The older form of a password, as earlier versions stored it (for migration tests).
std::string legacy_password_form(std::string_view password);
