/*
 * Turns dialog input into stored form and writes groups of settings as a unit. apply_settings
 * holds the rollback logic and knows the storage only through its reader and writer;
 * store_settings supplies the pair that works on the profile file.
 */
#include "dialog_values.h"

#include "settings.h"
#include "winapi.h"

std::string join_message_lines(std::string_view text) {
  std::string out;
  std::size_t i = 0;
  while (i <= text.size()) {
    std::size_t end = text.find_first_of("\r\n", i);
    if (end == std::string_view::npos) end = text.size();
    if (end > i) {
      if (!out.empty()) out += ';';
      out.append(text.substr(i, end - i));
    }
    // CR LF counts as one break: in "a\r\nb" end moves from 1 to 2, and the next line starts at 3.
    if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ++end;
    i = end + 1;
  }
  return out;
}

int speed_choice(std::string_view stored) {
  if (stored.empty() || stored[0] < '1' || stored[0] > '3') return 0;
  return stored[0] - '0';
}

bool apply_settings(const std::vector<SettingChange>& changes, const SettingReader& read,
                    const SettingWriter& write) {
  std::vector<SettingChange> undo;
  for (const SettingChange& c : changes) {
    std::optional<std::string> before = read(c.key);
    if (!write(c.key, c.value)) {
      // Undone newest first, so a key changed twice ends with its earliest value. Results of these
      // writes are ignored.
      for (auto it = undo.rbegin(); it != undo.rend(); ++it) write(it->key, it->value);
      return false;
    }
    undo.push_back({c.key, std::move(before)});
  }
  return true;
}

namespace {

bool key_exists(const std::string& key) {
  std::vector<char> names(32768);
  // A null key name asks for all key names, each ended by a NUL.
  const DWORD n = GetPrivateProfileString(kSettingsSection, nullptr, "", names.data(),
                                          static_cast<DWORD>(names.size()), kSettingsFile);
  for (DWORD i = 0; i < n && names[i];) {
    const std::string name(names.data() + i);
    if (lstrcmpi(name.c_str(), key.c_str()) == 0) return true;
    i += static_cast<DWORD>(name.size()) + 1;
  }
  return false;
}

}  // namespace

bool store_settings(const std::vector<SettingChange>& changes) {
  const SettingReader read = [](const std::string& key) -> std::optional<std::string> {
    // Tested separately so that a key stored with an empty value is not taken for a missing one.
    if (!key_exists(key)) return std::nullopt;
    return setting(key.c_str(), 65536);
  };
  const SettingWriter write = [](const std::string& key, const std::optional<std::string>& value) {
    // A null value deletes the key.
    return WritePrivateProfileString(kSettingsSection, key.c_str(), value ? value->c_str() : nullptr,
                                     kSettingsFile) != FALSE;
  };
  return apply_settings(changes, read, write);
}
