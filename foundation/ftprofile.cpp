// Readers of one profile value: win.ini when the file name is empty, otherwise the
// named private profile file.
#include <climits>
#include <cstdlib>

#include "ftstring.h"
#include "fttrace.h"
#include "winapi.h"

namespace {

// Reads the value (or `def`) into shared_text.
const char* read_text(const ft_String& file, const ft_String& section, const ft_String& key,
                      const char* def) {
  // Both branches fill the same shared buffer, so the returned text lasts only until the buffer is
  // next written. Callers convert or copy it at once.
  if (file.empty())
    GetProfileString(section.c_str(), key.c_str(), def, shared_text, shared_text_size);
  else
    GetPrivateProfileString(section.c_str(), key.c_str(), def, shared_text, shared_text_size,
                            file.c_str());
  // Guarantees a terminator in the last place, so a long value ends inside the buffer.
  shared_text[shared_text_size - 1] = '\0';
  return shared_text;
}

int read_profile_int(const ft_String& file, const ft_String& section, const ft_String& key, int def) {
  if (file.empty()) return static_cast<int>(GetProfileInt(section.c_str(), key.c_str(), def));
  return static_cast<int>(GetPrivateProfileInt(section.c_str(), key.c_str(), def, file.c_str()));
}

}  // namespace

int ft_Profile::read_int(const ft_String& file, const ft_String& section, const ft_String& key, int def) {
  return read_profile_int(file, section, key, def);
}

int ft_Profile::read_int_text(const ft_String& file, const ft_String& section, const ft_String& key,
                              int def) {
  const char* text = read_text(file, section, key, "");
  // Empty text gives the default, whether the key is missing or its value is empty.
  if (!*text) return def;
  // Parsing stops at the first character that does not fit: " -42x" gives -42. Text without a
  // number, such as "abc", gives 0 and not def.
  long v = std::strtol(text, nullptr, 10);
  // Where long is wider than int, large values are pinned to the int range instead of being cut by
  // the cast.
  if (v > INT_MAX) v = INT_MAX;
  if (v < INT_MIN) v = INT_MIN;
  return static_cast<int>(v);
}

float ft_Profile::read_float(const ft_String& file, const ft_String& section, const ft_String& key,
                             float def) {
  const char* text = read_text(file, section, key, "");
  if (!*text) return def;
  // Trailing text is ignored, so "2.5e1 rest" gives 25.
  return static_cast<float>(std::strtod(text, nullptr));
}

bool ft_Profile::read_bool(const ft_String& file, const ft_String& section, const ft_String& key,
                           bool def) {
  // Any nonzero number counts as true, including -42. The default travels as 1 or 0.
  return read_profile_int(file, section, key, static_cast<signed char>(def)) != 0;
}

ft_String ft_Profile::read_string(const ft_String& file, const ft_String& section,
                                  const ft_String& key, const ft_String& def) {
  // The string is built from the shared buffer before another read can replace its contents.
  return ft_String(read_text(file, section, key, def.c_str()));
}

// Delegates to read_string, so a string can be constructed straight from a profile entry.
ft_String::ft_String(const ft_String& file, const ft_String& section, const ft_String& key,
                     const ft_String& def)
    : ft_String(ft_Profile::read_string(file, section, key, def)) {}
