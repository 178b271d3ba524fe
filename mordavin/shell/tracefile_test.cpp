/*
 * Checks what start_trace_file does with the trace left by an earlier run: false moves it to a
 * numbered old file, true deletes it and keeps no copy.
 */
#include "tracefile.h"

#include <gtest/gtest.h>

#include <string>

#include "fttrace.h"
#include "shell_test_util.h"

class TraceFile : public ShellTest {
 protected:
  std::string old(int n) const { return "C:\\WINDOWS\\TEMP\\tr" + std::to_string(n) + ".txt"; }
};

TEST_F(TraceFile, KeptUnderTheFirstFreeNumber) {
  write_win(trace_file_path(), "run 1");
  write_win(old(0), "older");
  start_trace_file(false);
  EXPECT_FALSE(read_win(trace_file_path()));
  EXPECT_EQ(read_win(old(1)), "run 1");
  EXPECT_EQ(read_win(old(0)), "older");
}

TEST_F(TraceFile, AtMostTenOldFilesTheOldestGoes) {
  for (int n = 0; n < kOldTraces; ++n) write_win(old(n), "trace " + std::to_string(n));
  write_win(trace_file_path(), "newest");
  start_trace_file(false);
  // The text of number 0 is dropped and the others move down by one, which frees number 9 for the
  // newest.
  EXPECT_EQ(read_win(old(0)), "trace 1");
  EXPECT_EQ(read_win(old(8)), "trace 9");
  EXPECT_EQ(read_win(old(9)), "newest");
  EXPECT_FALSE(read_win(old(10)));
}

TEST_F(TraceFile, DeveloperStartDeletesIt) {
  write_win(trace_file_path(), "run 1");
  start_trace_file(true);
  EXPECT_FALSE(read_win(trace_file_path()));
  EXPECT_FALSE(read_win(old(0)));
}
