// What the settings dialogs show and store: the typed lines of the text messages in
// their stored ";"-separated form, the speed choice, and a group of setting writes
// that is stored completely or not at all.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The edit's lines as one stored value: line breaks (CR LF, CR or LF) become ";",
// empty lines are dropped. A profile value cannot hold a line break.
std::string join_message_lines(std::string_view text);
// The speed radio button to check for a stored "speed": its first character when that
// is 1, 2 or 3, else 0 (none checked, and OK leaves the value as it is).
int speed_choice(std::string_view stored);

// The folder edit of the bitmaps dialog takes this many characters; at most one fewer
// is saved.
inline constexpr int kBitmapsDirBox = 64;
inline constexpr int kMaxBitmapsDir = kBitmapsDirBox - 1;

// One key to write: a value, or nullopt to delete the key.
struct SettingChange {
  std::string key;
  std::optional<std::string> value;
};
// Current value of a key (nullopt: missing).
using SettingReader = std::function<std::optional<std::string>(const std::string& key)>;
// Writes (or with nullopt deletes) a key; false when the file could not be written.
using SettingWriter = std::function<bool(const std::string& key, const std::optional<std::string>& value)>;

// Writes the changes in order. When one fails, the keys already written are put back
// as they were and the result is false.
bool apply_settings(const std::vector<SettingChange>& changes, const SettingReader& read,
                    const SettingWriter& write);

// apply_settings on the saver's section of "control.ini".
bool store_settings(const std::vector<SettingChange>& changes);
