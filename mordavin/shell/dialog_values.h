// What the settings dialogs show and store: the text messages between the stored
// ";"-separated form and the lines of the edit, the speed choice, and a group of
// setting writes that is stored completely or not at all.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The edit's lines as one stored value: line breaks (CR LF, CR or LF) become ";",
// empty lines are dropped. A profile value cannot hold a line break.
std::string join_message_lines(std::string_view text);
// The stored value as the edit shows it: one message a line.
std::string split_message_lines(std::string_view stored);

// The speed radio button to check for a stored "speed": 1 to 3, a number outside that
// range clamped into it, 0 (none) when the value holds no number.
int speed_choice(std::string_view stored);

// The folder edit of the bitmaps dialog takes at most this many typed characters.
inline constexpr int kMaxBitmapsDir = 63;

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
