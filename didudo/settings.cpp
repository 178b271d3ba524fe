/*
 * Moves the show's options between an INI section and an Options value, and keeps the password in
 * digest form. Tables pair each key with the field it fills; ReadOptions and WriteOptions walk the
 * same tables, so one new row serves both directions. Reading starts from a default Options and
 * changes a field only for a value that passes its check. A caller that saves should change an
 * Options it has just read, because a write replaces every key.
 */
#include "settings.h"

#include <cctype>
#include <vector>

#include "kernel/digest.h"
#include "winapi.h"

namespace didudo {
namespace {

// A whole-number key and its field; min and max are themselves allowed. Bit sets take their full
// span: Calendar's four bits run from 0 to 15.
struct IntKey {
  const char* key;
  int Options::*field;
  int min, max;
};

const IntKey kIntKeys[] = {
    {"Movie Status", &Options::movie_status, 0, 7},   {"Movie Ops", &Options::movie_ops, 0, 3},
    {"Movie Size", &Options::movie_size, 10, 100},    {"Sound Status", &Options::sound_status, 0, 3},
    {"BackGround", &Options::background, -1, 4},      {"Text LineWidth", &Options::line_width, 1, 20},
    {"Clock Status", &Options::clock_status, 0, 1},   {"Clock Type", &Options::clock_type, 0, 1},
    {"Clock Place", &Options::clock_place, 0, 4},     {"Pic Status", &Options::pic_status, 0, 1},
    {"Pic Speed", &Options::pic_speed, 1, 50},        {"Logo Status", &Options::logo_status, -1, 6},
    {"Text Status", &Options::text_status, -1, 2},    {"TextSpeed", &Options::text_speed, 1, 50},
    {"Calendar", &Options::calendar, 0, 15},          {"Order of Display", &Options::order, 0, 1},
    {"Message Status", &Options::message_status, 0, 1}, {"Time Amount", &Options::time_amount, 1, 999},
    {"Voice Status", &Options::voice_status, 0, 1},
};

struct TextKey {
  const char* key;
  std::string Options::*field;
  std::vector<std::string> allowed;  // empty: any text
};

const std::vector<TextKey>& text_keys() {
  static const std::vector<TextKey> keys = {
      {"Movie Volume", &Options::movie_volume, {std::begin(kVolumes), std::end(kVolumes)}},
      {"Time Format", &Options::time_format, {std::begin(kTimeFormats), std::end(kTimeFormats)}},
      {"Logo Text", &Options::logo_text, {}},
      {"Logo Picture", &Options::logo_picture, {}},
      {"Text Text", &Options::text_text, {}},
      {"Message Text", &Options::message_text, {}},
      {"Time Style", &Options::time_style, {"Seconds", "Minutes"}},
      {"Password", &Options::password, {}},
  };
  return keys;
}

// The full key is prefix, blank, suffix: "Msg" and "FontSize" make "Msg FontSize".
struct FontKeys {
  const char* prefix;
  FontChoice Options::*font;
};
const FontKeys kFonts[] = {{"Msg", &Options::msg_font}, {"Logo", &Options::logo_font}, {"Text", &Options::text_font}};

struct FontIntKey {
  const char* suffix;
  int FontChoice::*field;
  int min, max;
};
const FontIntKey kFontInts[] = {{"FontSize", &FontChoice::size, 6, 96},   {"FontColor", &FontChoice::color, 0, 0xFFFFFF},
                                {"FontBold", &FontChoice::bold, 0, 1},    {"FontItalic", &FontChoice::italic, 0, 1},
                                {"FontStrike", &FontChoice::strike, 0, 1}, {"FontUnder", &FontChoice::under, 0, 1}};

bool read_key(const std::string& file, const std::string& key, std::string* out) {
  // A value longer than 1023 characters is cut to fit.
  char buf[1024] = {};
  // A sentinel default tells a missing key from an empty one.
  DWORD n = GetPrivateProfileString(kSection, key.c_str(), "\x01", buf, sizeof buf, file.c_str());
  // An empty value comes back with length 0, so it counts as present.
  if (n == 1 && buf[0] == '\x01') return false;
  *out = std::string(buf, n);
  return true;
}

void write_key(const std::string& file, const std::string& key, const std::string& value) {
  WritePrivateProfileString(kSection, key.c_str(), value.c_str(), file.c_str());
}

// A decimal integer, blanks around it allowed.
bool parse_int(const std::string& text, long long* out) {
  size_t i = 0, n = text.size();
  while (i < n && text[i] == ' ') ++i;
  while (n > i && text[n - 1] == ' ') --n;
  bool neg = i < n && text[i] == '-';
  if (i < n && (text[i] == '-' || text[i] == '+')) ++i;
  // Blanks alone, or a sign with no digit, are not a number.
  if (i == n) return false;
  long long v = 0;
  for (; i < n; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    // Growth stops once v reaches 100000000000, so a long row of digits cannot overflow.
    // "99999999999999" ends as 999999999999, still far outside the tables' ranges, and the
    // remaining characters are still checked to be digits.
    if (v < 100000000000LL) v = v * 10 + (text[i] - '0');
  }
  *out = neg ? -v : v;
  return true;
}

void read_int(const std::string& file, const std::string& key, int min, int max, int* field) {
  std::string text;
  long long v = 0;
  // The range test comes before the cast, so nothing is lost in narrowing. A value that fails
  // leaves the field as the caller set it.
  if (read_key(file, key, &text) && parse_int(text, &v) && v >= min && v <= max) *field = static_cast<int>(v);
}

bool is_digest_form(const std::string& v) {
  // The platform's digest: a method letter, then the salt and the digest in hex.
  if (v.size() < 33 || !std::isalpha(static_cast<unsigned char>(v[0]))) return false;
  for (size_t i = 1; i < v.size(); ++i)
    if (!std::isxdigit(static_cast<unsigned char>(v[i]))) return false;
  return true;
}

}  // namespace

Options ReadOptions(const std::string& file) {
  Options o;
  for (const auto& k : kIntKeys) read_int(file, k.key, k.min, k.max, &(o.*k.field));
  for (const auto& k : text_keys()) {
    std::string text;
    if (!read_key(file, k.key, &text)) continue;
    if (k.allowed.empty()) {
      // Free text is taken even when empty, so the logo's text can be blanked; only the password
      // is put back to "NONE" below.
      o.*k.field = text;
      continue;
    }
    // The match is exact and case counts: "high" leaves the volume at "Medium".
    for (const auto& a : k.allowed)
      if (a == text) o.*k.field = text;
  }
  if (o.password.empty()) o.password = "NONE";
  for (const auto& f : kFonts) {
    FontChoice& fc = o.*f.font;
    std::string name;
    if (read_key(file, std::string(f.prefix) + " FontName", &name) && !name.empty()) fc.name = name;
    for (const auto& k : kFontInts) read_int(file, std::string(f.prefix) + " " + k.suffix, k.min, k.max, &(fc.*k.field));
  }
  return o;
}

// Writes key by key, fields still at their defaults included. The password goes out just as it is
// held, so it must already be in its stored form.
void WriteOptions(const Options& o, const std::string& file) {
  for (const auto& k : kIntKeys) write_key(file, k.key, std::to_string(o.*k.field));
  for (const auto& k : text_keys()) write_key(file, k.key, o.*k.field);
  for (const auto& f : kFonts) {
    const FontChoice& fc = o.*f.font;
    write_key(file, std::string(f.prefix) + " FontName", fc.name);
    for (const auto& k : kFontInts) write_key(file, std::string(f.prefix) + " " + k.suffix, std::to_string(fc.*k.field));
  }
}

int OptionKeyCount() {
  // 19 numbers, 8 texts and 3 fonts of 1 + 6 keys each make 48.
  return static_cast<int>(std::size(kIntKeys) + text_keys().size() + std::size(kFonts) * (1 + std::size(kFontInts)));
}

bool PasswordIsSet(const Options& o) { return o.password != "NONE" && !o.password.empty(); }

std::string StoredPassword(const std::string& entry) {
  // Only an empty entry takes this path; the typed word NONE goes to the digest like other text.
  if (entry.empty()) return "NONE";
  return plat::digest::make(entry);
}

bool MigratePassword(Options& o, const std::string& file) {
  // A digest is left alone, which makes a repeated call harmless.
  if (!PasswordIsSet(o) || is_digest_form(o.password)) return false;
  std::string stored = plat::digest::make(o.password);
  if (stored.empty()) return false;  // keep the old value rather than lose it
  o.password = stored;
  // Just this key is written, so the other keys in the file stay as they are.
  write_key(file, "Password", stored);
  return true;
}

bool PasswordMatches(const Options& o, const std::string& entry) {
  // With no password set any entry passes, an empty one too.
  if (!PasswordIsSet(o)) return true;
  if (is_digest_form(o.password)) return plat::digest::check(o.password, entry);
  // A plain value that has not been migrated is compared as it stands, case included.
  return entry == o.password;
}

}  // namespace didudo
