/*
 * Checks how a command line becomes a start action and how values are read after a switch. Tables
 * of cases run through start_action and integer, while integer_in and number are probed at their
 * limits. Together they pin the difference between a missing switch, which gives no value, and a
 * switch without a usable number, which gives 0.
 */
#include "cmdline.h"

#include <gtest/gtest.h>

using cmdline::Start;

// Either flag, prev or window, turns a run or a password request into Quit. Case matters for
// preview only: "/S" runs like "/s", but "/P" falls through to Configure.
TEST(CommandLine, StartRules) {
  struct Case {
    const char* line;
    bool prev, window;
    Start want;
  } cases[] = {
      {"/s", false, false, Start::Run},
      {"-s", false, false, Start::Run},
      {"/S", false, false, Start::Run},
      {"-S", false, false, Start::Run},
      {"/p 1234", false, false, Start::Quit},
      {"/P", false, false, Start::Configure},  // upper case is no preview
      {"/P /S", false, false, Start::Run},
      {"/p /s", false, false, Start::Quit},   // the preview rule comes first
      {"/a 55", false, false, Start::SetPassword},
      {"/a /s", false, false, Start::SetPassword},
      {"/c", false, false, Start::Configure},
      {"-c:1234", false, false, Start::Configure},
      {"", false, false, Start::Configure},
      {"/s", true, false, Start::Quit},
      {"/s", false, true, Start::Quit},
      {"/a", false, true, Start::Quit},
  };
  for (const auto& c : cases)
    EXPECT_EQ(cmdline::start_action(c.line, c.prev, c.window), c.want) << "'" << c.line << "'";
}

TEST(CommandLine, IntegersAfterSwitches) {
  struct Case {
    const char* line;
    const char* sw;
    bool present;
    long long value;
  } cases[] = {
      {"/s -r 7 -m 1", "-r", true, 7},
      {"/s -r7", "-r", true, 7},
      {"/s -r", "-r", true, 0},           // no digits: 0
      {"/s -rabc", "-r", true, 0},
      {"/s -r-12", "-r", true, -12},
      {"/s -v 12x", "-v", true, 12},
      {"/s", "-r", false, 0},
      {"/s -R 5", "-r", false, 0},        // switches are case-sensitive
      {"-g 99999999999999999999999", "-g", true, INT64_MAX},
      {"-g -99999999999999999999999", "-g", true, INT64_MIN},
  };
  for (const auto& c : cases) {
    auto v = cmdline::integer(c.line, c.sw);
    // ASSERT leaves the test here on a mismatch, so the dereference below cannot touch an empty
    // optional.
    ASSERT_EQ(v.has_value(), c.present) << c.line;
    if (c.present) { EXPECT_EQ(*v, c.value) << c.line; }
  }
}

TEST(CommandLine, RangesAndNumbers) {
  EXPECT_EQ(cmdline::integer_in("-b 999999999", "-b", 0, cmdline::kMaxRawValue), 999999999);
  // One above the limit is refused, not clamped, unlike integer, which saturates at the 64-bit
  // ends.
  EXPECT_FALSE(cmdline::integer_in("-b 1000000000", "-b", 0, cmdline::kMaxRawValue));
  EXPECT_FALSE(cmdline::integer_in("-t -1", "-t", 0, cmdline::kMaxRawValue));
  EXPECT_EQ(cmdline::integer_in("-t", "-t", 0, cmdline::kMaxRawValue), 0);

  EXPECT_DOUBLE_EQ(*cmdline::number("/s -m 2", "-m"), 2.0);
  EXPECT_DOUBLE_EQ(*cmdline::number("/s -m1.5", "-m"), 1.5);
  EXPECT_DOUBLE_EQ(*cmdline::number("/s -m", "-m"), 0.0);
  // Words, hexadecimal and overflowing input must read as 0, so no infinity or NaN reaches a
  // caller.
  EXPECT_DOUBLE_EQ(*cmdline::number("/s -m inf", "-m"), 0.0);
  EXPECT_DOUBLE_EQ(*cmdline::number("/s -m nan", "-m"), 0.0);
  EXPECT_DOUBLE_EQ(*cmdline::number("/s -m 0x10", "-m"), 0.0);
  EXPECT_DOUBLE_EQ(*cmdline::number("/s -m 1e999", "-m"), 0.0);
  EXPECT_FALSE(cmdline::number("/s", "-m"));
}
