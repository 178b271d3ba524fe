// Program starts (ours started, others recorded), command-line words, modules,
// process exit, and password digests.
#include "kernel/process.h"

#include <dlfcn.h>
#include <sodium.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "kernel/digest.h"
#include "kernel/paths.h"
#include "testing/core/children.h"
#include "testing/core/fixture.h"
#include "win_file.h"
#include "win_module.h"
#include "win_thread.h"

namespace fs = std::filesystem;

namespace {

TEST(CommandLine, SplitsWordsAsTheRunTimeDoes) {
  struct {
    const char* line;
    std::vector<std::string> words;
  } cases[] = {
      {"", {}},
      {"  a  b\tc ", {"a", "b", "c"}},
      {"/s **TEST**", {"/s", "**TEST**"}},
      {"\"C:\\Program Files\\x.scr\" -s 5", {"C:\\Program Files\\x.scr", "-s", "5"}},
      {"a\"b c\"d e", {"ab cd", "e"}},
      {"\"\"", {""}},
      {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
      {"a\\\\\"b c\" d", {"a\\b c", "d"}},      // 2n backslashes: n, and the quote groups
      {"a\\\"b c", {"a\"b", "c"}},               // 2n+1: n and a literal quote
      {"C:\\dir\\ x", {"C:\\dir\\", "x"}},       // backslashes alone are literal
  };
  for (auto& c : cases) {
    EXPECT_EQ(plat::split_command_line(c.line), c.words) << c.line;
    EXPECT_EQ(plat::split_command_line(plat::join_words(c.words)), c.words) << c.line;
  }
}

class Processes : public plat::testing::TempRoot {
 protected:
  void SetUp() override {
    TempRoot::SetUp();
    bin_ = root() / "test-bin";
    fs::create_directories(bin_);
    saved_bin_ = std::getenv("SAVERS_BIN") ? std::getenv("SAVERS_BIN") : "";
    ::setenv("SAVERS_BIN", bin_.c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("SAVERS_START_FAILS");
    if (saved_bin_.empty()) ::unsetenv("SAVERS_BIN");
    else ::setenv("SAVERS_BIN", saved_bin_.c_str(), 1);
    plat::set_exit_hook(nullptr);
    TempRoot::TearDown();
  }
  // A program of ours: writes its arguments, one per line, to $ARGS_OUT; exits with 7.
  void make_program(const std::string& name) {
    auto p = bin_ / name;
    std::ofstream(p) << "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > \"$ARGS_OUT\"\nexit 7\n";
    fs::permissions(p, fs::perms::owner_all);
  }
  fs::path bin_;
  std::string saved_bin_;
};

TEST_F(Processes, OutsideProgramsAreRecorded) {
  EXPECT_GT(WinExec("C:\\Program Files\\Analyser\\analyse.exe /PPLAY", 1), 31u);
  STARTUPINFO si{};
  PROCESS_INFORMATION pi{};
  char cmd[] = "Kwentray.exe";
  ASSERT_TRUE(CreateProcess(nullptr, cmd, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, INFINITE), WAIT_OBJECT_0);
  DWORD code = 1;
  EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
  EXPECT_EQ(code, 0u);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  EXPECT_GT(reinterpret_cast<std::intptr_t>(ShellExecute(nullptr, "open", "http://example.com/", nullptr, nullptr, 1)), 32);
  EXPECT_EQ(events(), (std::vector<std::string>{
                          "start C:\\Program Files\\Analyser\\analyse.exe /PPLAY -> recorded",
                          "start Kwentray.exe -> recorded",
                          "start http://example.com/ -> recorded"}));
}

TEST_F(Processes, OutsideStartsFailWhenAsked) {
  ::setenv("SAVERS_START_FAILS", "1", 1);
  EXPECT_EQ(WinExec("control desktop", 1), ERROR_FILE_NOT_FOUND);
  char cmd[] = "Tormelo.EXE /install";
  PROCESS_INFORMATION pi{};
  EXPECT_FALSE(CreateProcess(nullptr, cmd, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(reinterpret_cast<std::intptr_t>(ShellExecute(nullptr, nullptr, "x.hlp", nullptr, nullptr, 1)),
            SE_ERR_FNF);
  EXPECT_EQ(events(), (std::vector<std::string>{"start control desktop -> failed",
                                                "start Tormelo.EXE /install -> failed",
                                                "start x.hlp -> failed"}));
}

TEST_F(Processes, OwnProgramsStartWithArgumentsAsAList) {
  make_program("my saver.scr");
  auto out = root() / "args.txt";
  ::setenv("ARGS_OUT", out.c_str(), 1);
  // Unquoted path with a space: the shortest prefix naming a program of ours wins;
  // the folder in the command line does not matter, and case is ignored.
  char cmd[] = "C:\\SOMEWHERE\\MY SAVER.SCR /s \"two words\" $(reboot);x";
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(CreateProcess(nullptr, cmd, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi));
  EXPECT_NE(pi.dwProcessId, 0u);
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, INFINITE), WAIT_OBJECT_0);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
  EXPECT_EQ(code, 7u);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  std::ifstream in(out);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  EXPECT_EQ(lines, (std::vector<std::string>{"/s", "two words", "$(reboot);x"}));
  ASSERT_FALSE(events().empty());
  EXPECT_EQ(events().back(),
            "start C:\\SOMEWHERE\\MY SAVER.SCR /s \"two words\" $(reboot);x -> started");
  ::unsetenv("ARGS_OUT");
}

// A program started with SIGCHLD ignored (left so by whoever started it) still learns
// how the programs it starts end: the system would otherwise reap them itself and their
// exit codes would be lost.
TEST_F(Processes, ExitCodesSurviveAnInheritedIgnoredChildSignal) {
  make_program("coder.exe");
  const auto out = root() / "coder.txt";
  ::setenv("ARGS_OUT", out.c_str(), 1);
  auto status = plat::testing::run_child([] {
    ::signal(SIGCHLD, SIG_IGN);
    char cmd[] = "coder.exe";
    PROCESS_INFORMATION pi{};
    if (!CreateProcess(nullptr, cmd, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi)) return 1;
    if (WaitForSingleObject(pi.hProcess, INFINITE) != WAIT_OBJECT_0) return 2;
    DWORD code = 0;
    if (!GetExitCodeProcess(pi.hProcess, &code)) return 3;
    return code == 7 ? 0 : 4;
  });
  ::unsetenv("ARGS_OUT");
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
}

TEST_F(Processes, CommandLineAndExitHook) {
  plat::set_command_line("\"C:\\SAVERS\\nevastra.scr\" /s **TEST**");
  EXPECT_STREQ(GetCommandLine(), "\"C:\\SAVERS\\nevastra.scr\" /s **TEST**");
  STARTUPINFO si;
  GetStartupInfo(&si);
  EXPECT_EQ(si.cb, sizeof si);
  plat::set_exit_hook([](UINT code) { throw std::runtime_error("exit " + std::to_string(code)); });
  EXPECT_THROW(ExitProcess(3), std::runtime_error);
  EXPECT_EQ(events(), std::vector<std::string>{"exit 3"});
}

fs::path sodium_library() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&sodium_init), &info) || !info.dli_fname) return {};
  return fs::canonical(info.dli_fname);
}

TEST_F(Processes, LibrariesLoadFromTheProgramFolderOnly) {
  // Any real shared object serves as "our" library: a copy of libsodium.
  fs::path so = sodium_library();
  ASSERT_FALSE(so.empty());
  fs::copy_file(so, bin_ / "brx.dll");

  HMODULE h = LoadLibrary("BRX.DLL");
  ASSERT_NE(h, nullptr);
  EXPECT_NE(GetProcAddress(h, "sodium_init"), nullptr);
  EXPECT_NE(GetProcAddress(h, "_sodium_init@0"), nullptr);  // decorated name
  EXPECT_EQ(GetProcAddress(h, "no_such_export"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
  EXPECT_EQ(GetModuleHandle("brx"), h);
  char name[MAX_PATH];
  ASSERT_GT(GetModuleFileName(h, name, sizeof name), 0u);
  EXPECT_STREQ(name, "C:\\WINDOWS\\SYSTEM\\brx.dll");  // in the program's folder
  EXPECT_EQ(LoadLibrary("C:\\WINDOWS\\SYSTEM\\brx.dll"), h);  // the system folder: ours
  EXPECT_TRUE(FreeLibrary(h));
  EXPECT_TRUE(FreeLibrary(h));
  EXPECT_FALSE(FreeLibrary(h));

  struct {
    std::string name;
    DWORD error;
  } refused[] = {
      {"missing.dll", ERROR_MOD_NOT_FOUND},
      {"../brx.dll", ERROR_MOD_NOT_FOUND},                  // a bare name, never a path
      {"..", ERROR_MOD_NOT_FOUND},
      {"Z:" + so.string(), ERROR_ACCESS_DENIED},            // outside the root and the program folder
      {"C:\\WINDOWS\\..\\..\\brx.dll", ERROR_MOD_NOT_FOUND},  // ".." stays in the root
  };
  for (auto& r : refused) {
    SetLastError(0);
    EXPECT_EQ(LoadLibrary(r.name.c_str()), nullptr) << r.name;
    EXPECT_EQ(GetLastError(), r.error) << r.name;
  }
  EXPECT_NE(GetModuleHandle(nullptr), nullptr);
  EXPECT_EQ(GetModuleHandle("USER.EXE"), plat::user_module());
  EXPECT_EQ(GetModuleHandle("brx.dll"), nullptr);  // unloaded
}

// A program started from a folder of the user's finds the libraries beside it there,
// and the system folder's libraries only where they are: the ones built beside the
// programs stand in the system folder only for a program that does too.
TEST_F(Processes, LibrariesBesideAProgramStartedFromAFolderOfTheUsers) {
  fs::path so = sodium_library();
  ASSERT_FALSE(so.empty());
  fs::copy_file(so, bin_ / "brx.dll");
  fs::path own = fs::temp_directory_path() / ("savers-own-lib-" + std::to_string(::getpid()));
  fs::create_directories(own);
  fs::copy_file(so, own / "NVIEW.DLL", fs::copy_options::overwrite_existing);
  plat::paths::set_launch_file((own / "PROG.EXE").string());
  std::string beside = plat::paths::to_windows(own / "NVIEW.DLL");
  HMODULE h = LoadLibrary(beside.c_str());
  EXPECT_NE(h, nullptr) << beside;
  if (h) FreeLibrary(h);
  SetLastError(0);
  EXPECT_EQ(LoadLibrary("C:\\WINDOWS\\SYSTEM\\brx.dll"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);

  plat::paths::set_launch_file("");  // started by name: the system folder's stand-in
  h = LoadLibrary("C:\\WINDOWS\\SYSTEM\\brx.dll");
  EXPECT_NE(h, nullptr);
  if (h) FreeLibrary(h);
  SetLastError(0);
  EXPECT_EQ(LoadLibrary(beside.c_str()), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  std::error_code ec;
  fs::remove_all(own, ec);
}

TEST(Digest, RoundTripAndRefusals) {
  std::string a = plat::digest::make("s3cret");
  std::string b = plat::digest::make("s3cret");
  ASSERT_FALSE(a.empty());
  EXPECT_NE(a, b);  // a fresh salt each time
  EXPECT_GE(a.size(), 1 + 16 + 2);
  EXPECT_TRUE(plat::digest::check(a, "s3cret"));
  EXPECT_TRUE(plat::digest::check(b, "s3cret"));
  EXPECT_FALSE(plat::digest::check(a, "s3cres"));
  EXPECT_FALSE(plat::digest::check(a, ""));
  EXPECT_TRUE(plat::digest::check(plat::digest::make(""), ""));
  std::string wrong_marker = a;
  wrong_marker[0] = 'B';
  std::string not_hex = a;
  not_hex[5] = 'g';
  for (const std::string& bad : {std::string(), std::string("A"), a.substr(0, a.size() - 1),
                                 a + "0", wrong_marker, not_hex})
    EXPECT_FALSE(plat::digest::check(bad, "s3cret")) << bad;
}

}  // namespace
