/*
 * Tests the text and speed conversions with tables, then the grouped writes at two levels.
 * apply_settings first runs against a section in memory where each write in turn can fail;
 * store_settings then runs against a real profile file with a simulated disk failure. Both levels
 * demand that a failed group leaves the stored state exactly as it was.
 */
#include "dialog_values.h"

#include <gtest/gtest.h>

#include <map>

#include "kernel/file_io.h"
#include "settings.h"
#include "shell_test_util.h"

TEST(MessageLines, JoinedBySemicolonsWithoutEmptyLines) {
  const struct {
    const char* text;
    const char* stored;
  } cases[] = {
      {"", ""},
      {"hello", "hello"},
      {"first\r\nsecond", "first;second"},
      {"a\nb\rc", "a;b;c"},                    // any kind of line break
      {"\r\n\r\nonly\r\n\r\n", "only"},        // empty lines make no empty messages
      {"one;two\r\nthree", "one;two;three"},   // typed separators stay
      {"hello;;world;", "hello;;world;"},     // so do empty messages between them
      {" spaced \r\n\tx", " spaced ;\tx"},
  };
  for (const auto& c : cases) EXPECT_EQ(join_message_lines(c.text), c.stored) << c.text;
}

// Signs, blanks and words give 0, while trailing characters are ignored, so "12" selects 1.
TEST(SpeedChoice, OnlyTheFirstCharacterCounts) {
  const struct {
    const char* stored;
    int choice;
  } cases[] = {
      {"1", 1}, {"2", 2}, {"3", 3}, {"2x", 2}, {"12", 1}, {"3.5", 3},
      {"5", 0}, {"0", 0}, {"-1", 0}, {" 2", 0}, {"+2", 0}, {"", 0}, {"fast", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(speed_choice(c.stored), c.choice) << '"' << c.stored << '"';
}

namespace {

// A profile section in memory whose writer fails from a given call on.
struct FakeSection {
  std::map<std::string, std::string> keys;
  int writes = 0;
  int fail_at = -1;  // 0-based write that fails; -1 never
  SettingReader reader() {
    // The lambdas capture this, so the section must outlive the reader and writer taken from it.
    return [this](const std::string& k) -> std::optional<std::string> {
      auto it = keys.find(k);
      if (it == keys.end()) return std::nullopt;
      return it->second;
    };
  }
  SettingWriter writer() {
    return [this](const std::string& k, const std::optional<std::string>& v) {
      // The counter moves on every call, so exactly one write fails. With fail_at 1 the first
      // write succeeds, the second fails, and the rollback write that follows is number 2 and goes
      // through.
      if (writes++ == fail_at) return false;
      if (v) keys[k] = *v;
      else keys.erase(k);
      return true;
    };
  }
};

}  // namespace

TEST(ApplySettings, AllOrNothing) {
  const std::map<std::string, std::string> before = {{"a", "1"}, {"b", "2"}};
  // Covers an overwrite, a deletion and two new keys, so the rollback has to restore values, bring
  // back a deleted key and remove an added one.
  const std::vector<SettingChange> changes = {{"a", "x"}, {"b", std::nullopt}, {"c", "new"}, {"d", "y"}};
  // Rounds 0 to 3 fail at that write; round 4 sets -1, which the counter never equals, and so
  // checks the success path.
  for (int fail_at = 0; fail_at <= 4; ++fail_at) {
    FakeSection s{before};
    s.fail_at = fail_at < 4 ? fail_at : -1;
    const bool ok = apply_settings(changes, s.reader(), s.writer());
    if (fail_at < 4) {
      EXPECT_FALSE(ok) << fail_at;
      EXPECT_EQ(s.keys, before) << "failing write " << fail_at << " leaves the section as it was";
    } else {
      EXPECT_TRUE(ok);
      EXPECT_EQ(s.keys, (std::map<std::string, std::string>{{"a", "x"}, {"c", "new"}, {"d", "y"}}));
    }
  }
}

class StoreSettings : public ShellTest {};

TEST_F(StoreSettings, WritesTheSectionOrReportsAFullDisk) {
  plat::testing::set_profile_value(kSettingsFile, kSettingsSection, "speed", "2");
  plat::testing::set_profile_value(kSettingsFile, kSettingsSection, "Text", "old");
  // The raw file is compared, which would also show changes in layout or key order.
  const auto file_before = read_win("C:\\WINDOWS\\control.ini");
  plat::files::fail_next_writes(1);
  EXPECT_FALSE(store_settings({{"speed", "1"}, {"text", std::nullopt}}));
  EXPECT_EQ(read_win("C:\\WINDOWS\\control.ini"), file_before);

  EXPECT_TRUE(store_settings({{"speed", "1"}, {"text", std::nullopt}, {"bitmaps often", "yes"}}));
  EXPECT_EQ(profile(kSettingsFile, kSettingsSection, "speed"), "1");
  EXPECT_FALSE(profile(kSettingsFile, kSettingsSection, "text")) << "keys match without regard to case";
  EXPECT_EQ(profile(kSettingsFile, kSettingsSection, "bitmaps often"), "yes");
}
