/*
 * Turns a password into a text record and later tells whether a password matches one. Both public
 * functions start libsodium first and then share one hash step: make draws the salt, while check
 * reads it back from the record. Fields are found by position, so a record has a fixed length of 1
 * + 2 * (16 + 32) = 97 characters.
 */
#include "kernel/digest.h"

#include <sodium.h>

namespace plat::digest {
namespace {

// Argon2id 1.3 with 4 passes over 9 MiB (a common recommendation for interactive
// logins that keeps each check near a tenth of a second), 16-byte salt, 32-byte digest.
constexpr char kMarker = 'A';
// The costs are not stored in the record, so changing them makes existing records stop matching.
constexpr unsigned long long kOps = 4;
constexpr std::size_t kMem = std::size_t(9) << 20;
constexpr std::size_t kSalt = crypto_pwhash_SALTBYTES;
constexpr std::size_t kHash = 32;
static_assert(kSalt >= 8);

bool ready() {
  // sodium_init returns 1 when it has already run, so just a negative result is a failure.
  static const bool ok = sodium_init() >= 0;
  return ok;
}

bool hash(std::string_view password, const unsigned char* salt, unsigned char* out) {
  return crypto_pwhash(out, kHash, password.data(), password.size(), salt,
                       kOps, kMem,
                       crypto_pwhash_ALG_ARGON2ID13) == 0;
}

std::string hex(const unsigned char* p, std::size_t n) {
  // sodium_bin2hex also writes a terminating zero, which needs the extra byte and is then popped
  // off.
  std::string s(n * 2 + 1, '\0');
  sodium_bin2hex(s.data(), s.size(), p, n);
  s.pop_back();
  return s;
}

bool unhex(std::string_view s, unsigned char* out, std::size_t n) {
  if (s.size() != n * 2) return false;
  std::size_t got = 0;
  return sodium_hex2bin(out, n, s.data(), s.size(), nullptr, &got, nullptr) == 0 && got == n;
}

}  // namespace

std::string make(std::string_view password) {
  if (!ready()) return "";
  unsigned char salt[kSalt];
  unsigned char out[kHash];
  randombytes_buf(salt, sizeof salt);
  // An empty result is not a usable record: check refuses it by its length.
  if (!hash(password, salt, out)) return "";
  std::string s(1, kMarker);
  s += hex(salt, kSalt);
  s += hex(out, kHash);
  sodium_memzero(out, sizeof out);
  return s;
}

bool check(std::string_view stored, std::string_view password) {
  // The length is tested first, which keeps the index and both substr calls in range.
  if (!ready() || stored.size() != 1 + 2 * (kSalt + kHash) || stored[0] != kMarker) return false;
  unsigned char salt[kSalt];
  unsigned char want[kHash];
  unsigned char got[kHash];
  if (!unhex(stored.substr(1, 2 * kSalt), salt, kSalt) ||
      !unhex(stored.substr(1 + 2 * kSalt), want, kHash))
    return false;
  if (!hash(password, salt, got)) return false;
  bool same = sodium_memcmp(got, want, kHash) == 0;
  sodium_memzero(got, sizeof got);
  return same;
}

}  // namespace plat::digest
