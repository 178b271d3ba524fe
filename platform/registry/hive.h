// One registry hive in memory and its text file.
//
// File format (one file per hive, bytes; lines end in LF, a CR before it is ignored):
//
//   ; comment
//   [Control Panel\Desktop]               a key: its path below the hive, "\" between names
//   "SCRNSAVE.EXE"="C:\\WINDOWS\\X.SCR"   REG_SZ stored with its terminating NUL
//   "Delay"=dword:0000012c                REG_DWORD of 4 bytes, machine (little-endian) order
//   "Custom"=hex(3):01,02,ff              any type (decimal number) with its exact bytes
//   ""="..."                              the key's default (unnamed) value
//   []                                    the hive's root key, written only when it
//                                         holds values (before every other key)
//
// Quoted text escapes \\ \" and bytes below 32 or 127 as \n \r \t or \xHH; other bytes
// are written as they are. A header makes its key and every key on its path, so a key
// gets its own [header] when it holds values or has no sub-keys (empty keys too), and
// a path's header is written once, not once per level. Keys are written depth first
// with sub-keys in case-insensitive name order, values in creation order. Lines that
// do not parse are skipped; the rest is kept. A header deeper than kMaxKeyDepth names
// or with a name longer than kMaxKeyName characters is refused with its values, as
// the registry refuses such keys. Nothing in reading, writing or freeing a hive
// recurses per level.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "win_types.h"

namespace plat::registry {

// The registry's limits: names of keys on a path, characters of a key's name.
inline constexpr size_t kMaxKeyDepth = 512;
inline constexpr size_t kMaxKeyName = 255;

struct NameLess {
  bool operator()(const std::string& a, const std::string& b) const;
};

struct Value {
  std::string name;
  DWORD type = 0;
  std::string data;  // raw bytes
};

struct Key {
  Key() = default;
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  ~Key();  // frees sub-keys of any depth without recursion

  std::map<std::string, std::unique_ptr<Key>, NameLess> subs;
  std::vector<Value> values;  // creation order

  Key* find(const std::string& name) const;
  Value* find_value(std::string_view name);
  Key* create(const std::string& name);  // existing or new
  void set_value(std::string_view name, DWORD type, std::string data);
  bool erase_value(std::string_view name);
};

// Parses a hive file's text; never fails (bad lines are skipped).
std::unique_ptr<Key> parse_hive(std::string_view text);
// The file text of a hive.
std::string format_hive(const Key& root);

}  // namespace plat::registry
