/*
 * Converts between the bytes of a scheme file and its records. ParseSchemeFile checks the four
 * leading bytes, then lets a Reader walk the rest, its position moving on with each successful
 * read until a field fails. EncodeSchemeRecord writes one record in the same layout but without
 * the four bytes, so whoever builds a file puts them in front.
 */
#include "qzr.h"

#include <cstring>

namespace quarnix {
namespace {

// pos never passes the end of b, so the size checks subtract without wrapping; comparing n with
// what is left also avoids overflow in pos + n.
struct Reader {
  std::string_view b;
  std::size_t pos = 0;
  bool u32(std::uint32_t& v) {
    if (b.size() - pos < 4) return false;
    v = static_cast<std::uint32_t>(static_cast<unsigned char>(b[pos])) |
        static_cast<std::uint32_t>(static_cast<unsigned char>(b[pos + 1])) << 8 |
        static_cast<std::uint32_t>(static_cast<unsigned char>(b[pos + 2])) << 16 |
        static_cast<std::uint32_t>(static_cast<unsigned char>(b[pos + 3])) << 24;
    pos += 4;
    return true;
  }
  bool bytes(std::size_t n, std::string_view& out) {
    if (b.size() - pos < n) return false;
    out = b.substr(pos, n);
    pos += n;
    return true;
  }
  // A zero-terminated text of 1..limit bytes with no zero inside.
  bool text(std::size_t limit, std::string& out) {
    std::uint32_t n;
    std::string_view raw;
    if (!u32(n) || n == 0 || n > limit || !bytes(n, raw)) return false;
    // n counts the zero: "Palette" is stored with length 8 and its first zero must be at index 7.
    if (raw.back() != '\0' || raw.find('\0') != n - 1) return false;
    out.assign(raw.data(), n - 1);
    return true;
  }
};

void put32(std::string& s, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

}  // namespace

bool ParseSchemeFile(std::string_view bytes, std::vector<SchemeFileRecord>& out) {
  out.clear();
  if (bytes.size() < 4 || std::memcmp(bytes.data(), kQzrMagic, 4) != 0) return false;
  Reader r{bytes, 4};
  for (;;) {
    SchemeFileRecord rec;
    std::uint32_t len;
    std::string_view data;
    // The smallest record takes 18 bytes, so the loop ends with the input. The first incomplete or
    // oversized field stops it, and the records already read stay in out.
    if (!r.text(kQzrMaxName, rec.path) || !r.text(kQzrMaxName, rec.name) || !r.u32(rec.type) || !r.u32(len) ||
        len > kQzrMaxData || !r.bytes(len, data))
      return true;
    rec.data.assign(data);
    out.push_back(std::move(rec));
  }
}

std::string EncodeSchemeRecord(const SchemeFileRecord& r) {
  std::string s;
  put32(s, static_cast<std::uint32_t>(r.path.size() + 1));
  s.append(r.path);
  s.push_back('\0');
  put32(s, static_cast<std::uint32_t>(r.name.size() + 1));
  s.append(r.name);
  s.push_back('\0');
  put32(s, r.type);
  // Unlike the two texts, the data is counted without an added zero.
  put32(s, static_cast<std::uint32_t>(r.data.size()));
  s.append(r.data);
  return s;
}

}  // namespace quarnix
