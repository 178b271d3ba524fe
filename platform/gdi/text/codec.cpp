/*
 * Turns a byte string into code points, reading it as raw codes, UTF-8 or Windows-1252. The choice
 * covers the whole string: one malformed sequence makes every byte a Windows-1252 character.
 */
#include "gdi/text/codec.h"

namespace plat::text {
namespace {

// Length of the UTF-8 sequence at s[i] and its code point; 0 when invalid.
int utf8_next(std::string_view s, size_t i, char32_t& cp) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) {
    cp = b0;
    return 1;
  }
  int len;
  char32_t min;
  if ((b0 & 0xE0) == 0xC0) {
    len = 2, cp = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3, cp = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4, cp = b0 & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  // Rejects a sequence cut off by the end of the string, which also keeps the loop below inside s.
  if (i + len > s.size()) return 0;
  for (int k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b & 0x3F);
  }
  // Overlong forms fail against min: C0 80 gives 0, below 0x80.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

bool is_valid_utf8(std::string_view s) {
  char32_t cp;
  for (size_t i = 0; i < s.size();) {
    const int n = utf8_next(s, i, cp);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

char32_t cp1252_to_unicode(unsigned char b) {
  // Only 0x80 to 0x9F need the table; 0xE9 stays 0xE9.
  if (b >= 0x80 && b < 0xA0) return kCp1252High[b - 0x80];
  return b;
}

void decode(std::string_view s, bool bytes_as_codes, std::vector<char32_t>& out,
            std::vector<int>* starts) {
  out.clear();
  if (starts) starts->clear();
  const bool utf8 = !bytes_as_codes && is_valid_utf8(s);
  for (size_t i = 0; i < s.size();) {
    char32_t cp;
    int n = 1;
    const auto b = static_cast<unsigned char>(s[i]);
    if (bytes_as_codes) {
      cp = b;
    } else if (utf8) {
      // n is at least 1 here because the whole string passed validation; a 0 would stall the loop.
      n = utf8_next(s, i, cp);
    } else {
      cp = cp1252_to_unicode(b);
    }
    out.push_back(cp);
    // Byte offsets run parallel to out: C3 A9 41 gives 0, 2.
    if (starts) starts->push_back(static_cast<int>(i));
    i += n;
  }
}

}  // namespace plat::text
