/*
 * Tests the parser directly with a table of lines, then the built program as a child process. The
 * first half checks how a line is split and which library names are refused. The second checks
 * what a user sees on failure: the message, the exit code and the absence of side effects in the
 * test root.
 */
#include "rundll32.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/core/fixture.h"
#include "testing/programs/runner.h"

namespace {

TEST(RundllLine, SplitsLibraryEntryAndArguments) {
  // One line and the parts expected from it. Entry and arguments are not looked at when library is
  // null.
  struct Case {
    const char* line;
    const char* library;  // null: refused
    const char* entry;
    const char* arguments;
  } cases[] = {
      {"kwdll_95.dll,Install", "kwdll_95.dll", "Install", ""},
      {"  KWDLL_95.DLL,Install   one \"two three\"", "KWDLL_95.DLL", "Install", "one \"two three\""},
      {"\"brx.dll\",Entry x", "brx.dll", "Entry", "x"},
      {"", nullptr, nullptr, nullptr},
      {"kwdll_95.dll", nullptr, nullptr, nullptr},           // no entry
      {"kwdll_95.dll,", nullptr, nullptr, nullptr},
      {",Install", nullptr, nullptr, nullptr},
      {"kwdll_95.dll Install", nullptr, nullptr, nullptr},   // the comma is what separates
      {"kwss.exe,WinMain", nullptr, nullptr, nullptr},       // a program, not a library
      {"libplat_user.so,LoadLibrary", nullptr, nullptr, nullptr},
      {"C:\\WINDOWS\\SYSTEM\\kwdll_95.dll,Install", nullptr, nullptr, nullptr},  // no folders
      {"../bin/kwdll_95.dll,Install", nullptr, nullptr, nullptr},
      {"Z:kwdll_95.dll,Install", nullptr, nullptr, nullptr},
      {".dll,Install", nullptr, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::string error;
    auto call = ParseRundllLine(c.line, &error);
    // A refusal must also fill in the error text, because WinMain prints it as the only
    // explanation.
    if (!c.library) {
      EXPECT_FALSE(call);
      EXPECT_FALSE(error.empty());
      continue;
    }
    // ASSERT stops the test here, since the checks below dereference the result.
    ASSERT_TRUE(call) << error;
    EXPECT_EQ(call->library, c.library);
    EXPECT_EQ(call->entry, c.entry);
    EXPECT_EQ(call->arguments, c.arguments);
  }
}

class RundllRun : public plat::testing::TempRoot {};

// Whatever cannot be run ends the program with a message and exit code 1; nothing is
// started and nothing lands in the root.
TEST_F(RundllRun, WhatCannotBeRunEndsWithAMessage) {
  // The arguments for the child and a part of the message it must print. The first four cases fail
  // in the parser, the fifth at LoadLibrary and the last at GetProcAddress, so each exit with code
  // 1 is reached.
  struct Case {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{}, "usage: rundll32 <library>,<entry>"},
      {{"kwdll_95.dll"}, "usage: rundll32 <library>,<entry>"},
      {{"kwss.exe,Install"}, "kwss.exe: not a library built with the programs"},
      {{"/usr/lib/x.dll,Install"}, "/usr/lib/x.dll: not a library built with the programs"},
      {{"nosuch.dll,Install"}, "nosuch.dll: no such library in "},
      {{"kwdll_95.dll,NoSuchEntry"}, "kwdll_95.dll has no entry NoSuchEntry"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // The child has 30000 ms to finish. Its output is attached to both checks, so a failure shows
    // what it really printed.
    auto r = plat::testing::run_child("rundll32", c.args, {}, 30000);
    EXPECT_EQ(r.exit_code, 1) << r.output;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
  }
  // Looks for the prefix at position 0 only, so an event that merely contains the word further on
  // does not count.
  for (const auto& e : events()) EXPECT_EQ(e.rfind("start ", 0), std::string::npos) << e;
  EXPECT_FALSE(std::filesystem::exists(host("C:\\WINDOWS\\Kwentray.exe")));
}

}  // namespace
