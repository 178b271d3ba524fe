/*
 * Writes profile entries through the platform calls and reads them back through ft_Profile. The
 * tests cover a named file, win.ini for an empty file name, and a value longer than the read
 * buffer. Both present and missing keys are read, so conversion and defaults are checked side by
 * side.
 */
#include <gtest/gtest.h>

#include <string>

#include "ftstring.h"
#include "fttrace.h"
#include "testing/core/fixture.h"
#include "winapi.h"

namespace {

class Profile : public plat::testing::TempRoot {};

TEST_F(Profile, ReadersOfAPrivateFile) {
  const ft_String file("test.ini");
  const ft_String sec("Screen Saver.Mordavin");
  // The leading blank and the trailing letter test how much of the text each integer reader
  // accepts.
  ASSERT_TRUE(WritePrivateProfileString(sec.c_str(), "int", " -42x", file.c_str()));
  ASSERT_TRUE(WritePrivateProfileString(sec.c_str(), "float", "2.5e1 rest", file.c_str()));
  ASSERT_TRUE(WritePrivateProfileString(sec.c_str(), "text", "hello world", file.c_str()));
  ASSERT_TRUE(WritePrivateProfileString(sec.c_str(), "zero", "0", file.c_str()));
  ASSERT_TRUE(WritePrivateProfileString(sec.c_str(), "word", "abc", file.c_str()));

  EXPECT_EQ(ft_Profile::read_int(file, sec, "int", 7), -42);
  EXPECT_EQ(ft_Profile::read_int(file, sec, "missing", 7), 7);
  EXPECT_EQ(ft_Profile::read_int_text(file, sec, "int", 7), -42);
  // The key exists but holds no number, so the result is 0; the default 7 is only for a missing
  // key or an empty value.
  EXPECT_EQ(ft_Profile::read_int_text(file, sec, "word", 7), 0);
  EXPECT_EQ(ft_Profile::read_int_text(file, sec, "missing", 7), 7);
  EXPECT_FLOAT_EQ(ft_Profile::read_float(file, sec, "float", 1.5f), 25.0f);
  EXPECT_FLOAT_EQ(ft_Profile::read_float(file, sec, "missing", 1.5f), 1.5f);
  // The entry " -42x" reads as -42, which is not zero and therefore true.
  EXPECT_TRUE(ft_Profile::read_bool(file, sec, "int", false));
  EXPECT_FALSE(ft_Profile::read_bool(file, sec, "zero", true));
  EXPECT_TRUE(ft_Profile::read_bool(file, sec, "missing", true));
  EXPECT_FALSE(ft_Profile::read_bool(file, sec, "missing", false));
  EXPECT_STREQ(ft_Profile::read_string(file, sec, "text", "dflt").c_str(), "hello world");
  EXPECT_STREQ(ft_Profile::read_string(file, sec, "missing", "dflt").c_str(), "dflt");
  // The four-argument string constructor must give the same text as read_string.
  EXPECT_STREQ(ft_String(file, sec, "text", "").c_str(), "hello world");
}

TEST_F(Profile, EmptyFileNameReadsWinIni) {
  ASSERT_TRUE(WriteProfileString("Sec", "n", "12"));
  ASSERT_TRUE(WriteProfileString("Sec", "s", "from win.ini"));
  // The same section and key in another file hold 99, so reading 12 proves that the value came
  // from win.ini.
  ASSERT_TRUE(WritePrivateProfileString("Sec", "n", "99", "other.ini"));
  const ft_String none("");
  EXPECT_EQ(ft_Profile::read_int(none, "Sec", "n", 0), 12);
  EXPECT_EQ(ft_Profile::read_int_text(none, "Sec", "n", 0), 12);
  EXPECT_FLOAT_EQ(ft_Profile::read_float(none, "Sec", "n", 0), 12.0f);
  EXPECT_TRUE(ft_Profile::read_bool(none, "Sec", "n", false));
  EXPECT_STREQ(ft_Profile::read_string(none, "Sec", "s", "").c_str(), "from win.ini");
}

TEST_F(Profile, LongValuesAreCutTo2047Characters) {
  std::string big(3000, 'v');
  ASSERT_TRUE(WritePrivateProfileString("S", "k", big.c_str(), "big.ini"));
  // The 3000 characters are cut so that the text and its terminator fit the shared buffer.
  EXPECT_EQ(ft_Profile::read_string("big.ini", "S", "k", "").length(), 2047u);
}

}  // namespace
