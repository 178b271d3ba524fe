// Where the saver keeps its settings, and the small readers of the section.
#pragma once
#include <string>

inline constexpr char kSettingsFile[] = "control.ini";
inline constexpr char kSettingsSection[] = "Screen Saver.Mordavin";
// The section of the older saver of the family, copied on the first start.
inline constexpr char kOlderSection[] = "Screen Saver.Quillet";
inline constexpr char kVersionText[] = "4.0.8.1";
inline constexpr int IDS_VERSION = 2001;

// A key of the section ("" when missing), at most size - 1 characters.
std::string setting(const char* key, unsigned size = 1024);
// Writes a key; a null value deletes it.
void put_setting(const char* key, const char* value);
// A yes/no key: true only when its value is exactly "yes".
bool setting_yes(const char* key);
