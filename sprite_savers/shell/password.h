// The sprite savers' password values: compared without regard to case, stored as a
// salted one-way digest of the upper-cased password (the platform's digest service).
// A value that is not a well-formed digest is an old plain password.
#pragma once
#include <string>
#include <string_view>

namespace sprite {

std::string UpperText(std::string_view s);

// The digest form: the method letter "A", then the salt and the digest in lowercase hex.
bool IsDigestForm(std::string_view value);

// The stored form of a password: "" for an empty one, else the digest of its
// upper-cased text ("" when hashing fails).
std::string StoredFormOf(std::string_view password);

// Whether the entry matches the stored value. An empty value matches only an empty
// entry. When an old plain value matches, *replacement gets the digest to store in its
// place (else it is left empty).
bool PasswordMatches(std::string_view entry, const std::string& stored, std::string* replacement);

}  // namespace sprite
