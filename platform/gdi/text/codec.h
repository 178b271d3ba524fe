// Text decoding for the text functions: strings are UTF-8; a string that is not valid
// UTF-8 is read as Windows-1252 as a whole, so old 8-bit text files still show.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

namespace plat::text {

bool is_valid_utf8(std::string_view s);

// The Unicode character of a Windows-1252 byte (undefined codes map to U+0080..U+009F).
char32_t cp1252_to_unicode(unsigned char b);

// Decodes `s` into characters. `starts` (optional) receives, per character, the offset
// of its first byte. With `bytes_as_codes` every byte is one character (symbol fonts).
void decode(std::string_view s, bool bytes_as_codes, std::vector<char32_t>& out,
            std::vector<int>* starts = nullptr);

}  // namespace plat::text
