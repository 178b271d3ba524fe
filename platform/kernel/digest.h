// Password digests for programs that keep their own saver password: a slow, salted
// one-way hash (libsodium's Argon2id), a random salt from the system, and a
// constant-time compare. The stored form is text: a marker character for the method,
// the salt in hex, then the digest in hex.
#pragma once
#include <string>
#include <string_view>

namespace plat::digest {

// The stored form of a password (a new random salt each call); "" if the hash fails.
std::string make(std::string_view password);

// Whether `password` matches a stored form made by make(). A malformed stored form
// never matches.
bool check(std::string_view stored, std::string_view password);

}  // namespace plat::digest
