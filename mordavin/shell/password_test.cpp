/*
 * Checks that stored passwords are salted digests which ignore letter case, that load_password
 * turns the older form into a digest and writes it back to the profile, and that unrecognised
 * values load as empty.
 */
#include "password.h"

#include <gtest/gtest.h>

#include "settings.h"
#include "shell_test_util.h"

class Password : public ShellTest {};

TEST_F(Password, DigestOfTheLowerCaseFormWithAFreshSalt) {
  const std::string a = make_stored_password("SeCrEt");
  const std::string b = make_stored_password("secret");
  ASSERT_TRUE(is_digest_form(a));
  // Both are the same word once lower-cased, so only the salt can make them differ.
  EXPECT_NE(a, b);
  EXPECT_EQ(a.find("secret"), std::string::npos);
  for (const char* entry : {"secret", "SECRET", "sEcReT"}) {
    EXPECT_TRUE(password_matches(entry, a)) << entry;
    EXPECT_TRUE(password_matches(entry, b)) << entry;
  }
  EXPECT_FALSE(password_matches("secret ", a));
  EXPECT_FALSE(password_matches("", a));
}

TEST_F(Password, OlderFormIsAcceptedOnceAndReplaced) {
  const std::string legacy = legacy_password_form("tiger");
  ASSERT_FALSE(is_digest_form(legacy));
  EXPECT_TRUE(password_matches("TIGER", legacy));
  plat::testing::set_profile_value(kSettingsFile, kSettingsSection, "password", legacy);
  const std::string held = load_password(legacy, kSettingsSection);
  ASSERT_TRUE(is_digest_form(held));
  // The profile must hold the very digest that was returned; a second one with its own salt would
  // differ.
  EXPECT_EQ(profile(kSettingsFile, kSettingsSection, "password"), held);
  EXPECT_TRUE(password_matches("Tiger", held));
}

TEST_F(Password, ValuesInNeitherFormMeanNoPassword) {
  for (const char* v : {"", "hello", "zz zz", "A12", "0a 0b", "Q0123456789abcdef0123456789abcdef0123456789abcdefX"})
    EXPECT_EQ(load_password(v, kSettingsSection), "") << v;
  EXPECT_FALSE(password_matches("", "garbage"));
}
