/*
 * Checks that events reach the file in order, and that nothing is added once the variable is gone.
 * The path is cached, so each change of the variable needs a reset_all before it counts.
 */
#include "kernel/eventlog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <sstream>

#include "kernel/state.h"

TEST(EventLog, AppendsOneLinePerActionAndFlattensLineEnds) {
  // The process id keeps parallel runs apart.
  auto file = std::filesystem::temp_directory_path() / ("events_" + std::to_string(::getpid()) + ".log");
  std::filesystem::remove(file);
  ::setenv("SAVERS_EVENTS", file.c_str(), 1);
  plat::reset_all();
  plat::event("beep 0");
  plat::event("messagebox A | two\nlines -> 1");
  std::ifstream in(file);
  std::stringstream ss;
  ss << in.rdbuf();
  EXPECT_EQ(ss.str(), "beep 0\nmessagebox A | two lines -> 1\n");
  ::unsetenv("SAVERS_EVENTS");
  plat::reset_all();
  plat::event("dropped");
  EXPECT_EQ(std::filesystem::file_size(file), ss.str().size());
  std::filesystem::remove(file);
}
