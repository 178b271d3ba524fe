#include "kernel/paths.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "kernel/eventlog.h"
#include "testing/core/fixture.h"
#include "win_file.h"

namespace fs = std::filesystem;

namespace {

class Paths : public plat::testing::TempRoot {};

TEST_F(Paths, FullPathFoldsSeparatorsDotsAndDrives) {
  struct Case {
    const char* in;
    const char* out;  // nullptr: refused
  } cases[] = {
      {"C:\\WINDOWS\\win.ini", "C:\\WINDOWS\\win.ini"},
      {"c:/windows//system\\x.dll", "C:\\windows\\system\\x.dll"},
      {"x.ini", "C:\\WINDOWS\\SYSTEM\\x.ini"},  // the current folder starts at the program's
      {"..\\a.txt", "C:\\WINDOWS\\a.txt"},
      {"\\a.txt", "C:\\a.txt"},
      {"C:a.txt", "C:\\WINDOWS\\SYSTEM\\a.txt"},
      {"C:\\..\\..\\..\\etc\\passwd", "C:\\etc\\passwd"},  // ".." stops at the drive root
      {"C:\\WINDOWS\\.\\TEMP\\..\\..\\..", "C:\\"},
      {"Z:\\..\\etc", "Z:\\etc"},
      {"C:\\dir.\\name. ", "C:\\dir\\name"},
      {"\\\\server\\share\\x", nullptr},
      {"C:\\a*b", nullptr},
      {"Q:\\x", nullptr},  // no such drive
      {"", nullptr},
  };
  for (const auto& c : cases) {
    auto got = plat::paths::full_path(c.in);
    if (c.out)
      EXPECT_EQ(got.value_or("<refused>"), c.out) << c.in;
    else
      EXPECT_FALSE(got) << c.in << " -> " << *got;
  }
}

TEST_F(Paths, HostMappingStaysInsideTheRootAndZIsTheHostRoot) {
  fs::path r = root();
  EXPECT_EQ(host("C:\\WINDOWS"), r / "C" / "WINDOWS");
  EXPECT_EQ(host("c:\\windows\\system"), r / "C" / "WINDOWS" / "SYSTEM");
  EXPECT_EQ(host("C:\\..\\..\\x"), r / "C" / "x");
  EXPECT_EQ(host("Z:\\tmp"), fs::path("/tmp"));
  EXPECT_EQ(plat::paths::to_windows(r / "C" / "WINDOWS" / "x.ini"), "C:\\WINDOWS\\x.ini");
  EXPECT_EQ(plat::paths::to_windows("/usr/share"), "Z:\\usr\\share");
  EXPECT_TRUE(fs::is_directory(r / "C" / "WINDOWS" / "TEMP"));
}

TEST_F(Paths, LookupIgnoresCaseAndPrefersTheFirstNameInByteOrder) {
  fs::path sys = root() / "C" / "WINDOWS" / "SYSTEM";
  fs::create_directories(sys / "Pics");
  std::ofstream(sys / "Pics" / "photo.JPG") << "a";
  EXPECT_EQ(host("C:\\WINDOWS\\SYSTEM\\PICS\\PHOTO.jpg"), sys / "Pics" / "photo.JPG");
  // Missing components keep the spelling they were given.
  EXPECT_EQ(host("C:\\windows\\NewDir\\New.txt"), root() / "C" / "WINDOWS" / "NewDir" / "New.txt");
  // Names that differ only in case: the first in byte order wins.
  std::ofstream(sys / "readme.txt") << "lower";
  std::ofstream(sys / "README.txt") << "upper";
  std::ofstream(sys / "ReadMe.txt") << "mixed";
  EXPECT_EQ(host("C:\\WINDOWS\\SYSTEM\\readme.TXT").filename(), "README.txt");
}

// Sets a folder's modification time far in the past, a different time at each call, so
// the folder counts as settled and listings of it may be kept.
void age(const fs::path& dir) {
  static long step = 0;
  struct timespec t[2] = {{0, UTIME_OMIT}, {1000000000 + ++step, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, dir.c_str(), t, 0), 0) << dir;
}

void touch(const fs::path& f) {
  int fd = ::open(f.c_str(), O_CREAT | O_WRONLY, 0644);
  ASSERT_GE(fd, 0) << f;
  ::close(fd);
}

TEST_F(Paths, LookupSeesEveryChangeToASettledFolder) {
  fs::path win = root() / "C" / "WINDOWS";
  fs::path d = win / "Kept";
  fs::create_directories(d);
  touch(d / "control.ini");
  auto age_all = [&] {
    age(win);
    for (const auto& e : fs::recursive_directory_iterator(win))
      if (e.is_directory()) age(e.path());
  };
  struct Step {
    const char* what;
    std::function<void()> change;
    const char* query;
    std::string expect;  // relative to the WINDOWS folder
  } steps[] = {
      {"first look", [] {}, "KEPT\\CONTROL.INI", "Kept/control.ini"},
      {"case variant created", [&] { touch(d / "Control.INI"); }, "kept\\control.ini",
       "Kept/Control.INI"},
      {"renamed to another case",
       [&] { ASSERT_EQ(::rename((d / "Control.INI").c_str(), (d / "CONTROL.INI").c_str()), 0); },
       "kept\\Control.ini", "Kept/CONTROL.INI"},
      {"deleted", [&] { ASSERT_EQ(::unlink((d / "CONTROL.INI").c_str()), 0); },
       "kept\\Control.ini", "Kept/control.ini"},
      {"last one deleted", [&] { ASSERT_EQ(::unlink((d / "control.ini").c_str()), 0); },
       "kept\\Control.ini", "Kept/Control.ini"},
      {"created by another process",
       [&] {
         fs::path f = d / "CONTROL.ini";
         pid_t pid = ::fork();
         if (pid == 0) {
           int fd = ::open(f.c_str(), O_CREAT | O_WRONLY, 0644);
           ::_exit(fd >= 0 ? 0 : 1);
         }
         int status = 0;
         ASSERT_EQ(::waitpid(pid, &status, 0), pid);
         ASSERT_EQ(status, 0);
       },
       "kept\\control.INI", "Kept/CONTROL.ini"},
      {"after a reset", [] { plat::reset_all(); }, "kept\\control.INI", "Kept/CONTROL.ini"},
      {"folder replaced by one of another case",
       [&] {
         fs::rename(d, win / "old");
         fs::create_directories(win / "KEPT");
         touch(win / "KEPT" / "Control.ini");
       },
       "kept\\control.ini", "KEPT/Control.ini"},
      {"subfolder added", [&] { fs::create_directories(win / "KEPT" / "Sub"); },
       "kept\\SUB\\x.txt", "KEPT/Sub/x.txt"},
  };
  for (const auto& s : steps) {
    s.change();
    // Right after the change, and again once the folders are settled (the first look-up
    // lists them, the next may use what was kept) before the next step changes them.
    for (int i = 0; i < 4; ++i) {
      if (i == 2) age_all();
      EXPECT_EQ(host(std::string("C:\\WINDOWS\\") + s.query), win / s.expect) << s.what << " #" << i;
    }
  }
  // Changes in quick succession (most within one tick of the file system's clock, so
  // the folder's times do not move between them): each is seen.
  fs::path q = win / "Quick";
  fs::create_directories(q);
  for (int round = 0; round < 10; ++round) {
    touch(q / "x.txt");
    EXPECT_EQ(host("C:\\WINDOWS\\quick\\X.TXT"), q / "x.txt") << round;
    touch(q / "X.txt");
    EXPECT_EQ(host("C:\\WINDOWS\\quick\\X.TXT"), q / "X.txt") << round;
    ASSERT_EQ(::unlink((q / "X.txt").c_str()), 0);
    EXPECT_EQ(host("C:\\WINDOWS\\quick\\X.TXT"), q / "x.txt") << round;
    ASSERT_EQ(::unlink((q / "x.txt").c_str()), 0);
    EXPECT_EQ(host("C:\\WINDOWS\\quick\\X.TXT"), q / "X.TXT") << round;
  }
}

TEST_F(Paths, LookupsFromManyThreadsAndManyFoldersAgreeWithTheFolders) {
  fs::path win = root() / "C" / "WINDOWS";
  // More folders than any cache keeps: each is found under its own name.
  for (int i = 0; i < 300; ++i) {
    fs::path d = win / ("Dir" + std::to_string(i));
    fs::create_directories(d);
    touch(d / ("File" + std::to_string(i) + ".TXT"));
    age(d);
  }
  // And a folder larger than any listing kept.
  fs::path big = win / "Big";
  fs::create_directories(big);
  for (int i = 0; i < 5000; ++i) touch(big / ("n" + std::to_string(i)));
  age(big);
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(host("C:\\WINDOWS\\big\\N4999"), big / "n4999");
    EXPECT_EQ(host("C:\\WINDOWS\\big\\N5000"), big / "N5000");
  }
  touch(big / "N0");
  EXPECT_EQ(host("C:\\WINDOWS\\big\\n0"), big / "N0");
  age(win);
  for (int round = 0; round < 2; ++round)
    for (int i = 0; i < 300; ++i) {
      std::string n = std::to_string(i);
      ASSERT_EQ(host("C:\\WINDOWS\\dir" + n + "\\file" + n + ".txt"),
                win / ("Dir" + n) / ("File" + n + ".TXT"));
    }
  // One thread flips a name between two spellings while others look it up: each answer
  // is one of the two (or the name as asked, when a listing met the rename midway), and
  // the answer after each rename is right.
  fs::path d = win / "Dir0";
  std::atomic<bool> done{false};
  std::atomic<int> wrong{0};
  std::vector<std::thread> readers;
  for (int t = 0; t < 4; ++t)
    readers.emplace_back([&] {
      while (!done) {
        fs::path got = host("C:\\WINDOWS\\DIR0\\file0.txt");
        if (got != d / "File0.TXT" && got != d / "file0.TXT" && got != d / "file0.txt") ++wrong;
      }
    });
  for (int i = 0; i < 200; ++i) {
    const char* from = i % 2 ? "file0.TXT" : "File0.TXT";
    const char* to = i % 2 ? "File0.TXT" : "file0.TXT";
    ASSERT_EQ(::rename((d / from).c_str(), (d / to).c_str()), 0);
    EXPECT_EQ(host("C:\\WINDOWS\\dir0\\FILE0.txt"), d / to) << i;
    age(d);
  }
  done = true;
  for (auto& r : readers) r.join();
  EXPECT_EQ(wrong, 0);
}

TEST_F(Paths, CurrentDirectoryAndFixedFolders) {
  char buf[MAX_PATH];
  EXPECT_EQ(GetWindowsDirectory(buf, sizeof buf), 10u);
  EXPECT_STREQ(buf, "C:\\WINDOWS");
  EXPECT_EQ(GetSystemDirectory(buf, 5), 18u);  // too small: the size needed, NUL included
  GetSystemDirectory(buf, sizeof buf);
  EXPECT_STREQ(buf, "C:\\WINDOWS\\SYSTEM");
  GetTempPath(sizeof buf, buf);
  EXPECT_STREQ(buf, "C:\\WINDOWS\\TEMP\\");
  GetCurrentDirectory(sizeof buf, buf);
  EXPECT_STREQ(buf, "C:\\WINDOWS\\SYSTEM");

  ASSERT_TRUE(SetCurrentDirectory("..\\temp"));
  GetCurrentDirectory(sizeof buf, buf);
  EXPECT_STREQ(buf, "C:\\WINDOWS\\temp");
  EXPECT_EQ(host("x.txt"), root() / "C" / "WINDOWS" / "TEMP" / "x.txt");

  EXPECT_FALSE(SetCurrentDirectory("C:\\nowhere"));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(SetCurrentDirectory("C:\\no\\where"));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);

  DWORD n = GetModuleFileName(nullptr, buf, sizeof buf);
  std::string module(buf, n);
  EXPECT_EQ(module.rfind("C:\\WINDOWS\\SYSTEM\\", 0), 0u) << module;
  EXPECT_EQ(module.substr(module.find_last_of('\\') + 1), "plat_kernel_tests");
  EXPECT_EQ(GetModuleFileName(nullptr, buf, 8), 8u);  // cut to the buffer
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_STREQ(buf, "C:\\WIND");

  LPSTR part = nullptr;
  GetFullPathName("..\\Win.ini", sizeof buf, buf, &part);
  EXPECT_STREQ(buf, "C:\\WINDOWS\\Win.ini");
  EXPECT_STREQ(part, "Win.ini");
  EXPECT_EQ(GetLogicalDrives(), (1u << 2) | (1u << 25));
}

// The program goes by the name and folder it was started as: in the root its path
// there, in a folder of the user's its Z: path, in the folder of built programs (or by a
// bare name) it stands in the system folder.
TEST_F(Paths, ModulePathFollowsTheFileTheProgramWasStartedAs) {
  const char* bin = std::getenv("SAVERS_BIN");
  ASSERT_NE(bin, nullptr);
  fs::path outside = fs::temp_directory_path() / ("savers-own-" + std::to_string(::getpid()));
  struct Case {
    std::string argv0, module;
    bool stands_in_system;
  } cases[] = {
      {"SETUP.EXE", "C:\\WINDOWS\\SYSTEM\\plat_kernel_tests", true},  // bare: the running file
      {(root() / "C" / "DISK1" / "SETUP.EXE").string(), "C:\\DISK1\\SETUP.EXE", false},
      {(outside / "sub" / ".." / "SETUP.EXE").string(), plat::paths::to_windows(outside) + "\\SETUP.EXE", false},
      {(fs::path(bin) / "SETUP.EXE").string(), "C:\\WINDOWS\\SYSTEM\\SETUP.EXE", true},
  };
  char buf[MAX_PATH];
  for (const auto& c : cases) {
    plat::paths::set_launch_file(c.argv0);
    DWORD n = GetModuleFileName(nullptr, buf, sizeof buf);
    EXPECT_EQ(std::string(buf, n), c.module) << c.argv0;
    EXPECT_EQ(plat::paths::stands_in_system_folder(), c.stands_in_system) << c.argv0;
  }
  plat::paths::set_launch_file((outside / "SETUP.EXE").string());
  EXPECT_EQ(plat::paths::own_host_folder(), outside);
  plat::paths::set_launch_file("");
  EXPECT_FALSE(plat::paths::own_host_folder());
}

TEST_F(Paths, EnvironmentPointsIntoTheRootAndIgnoresCase) {
  char buf[64];
  EXPECT_EQ(GetEnvironmentVariable("temp", buf, sizeof buf), 15u);
  EXPECT_STREQ(buf, "C:\\WINDOWS\\TEMP");
  EXPECT_STREQ(plat_getenv("WINDIR"), "C:\\WINDOWS");
  EXPECT_EQ(GetEnvironmentVariable("TEMP", buf, 4), 16u);  // needed size, NUL included

  EXPECT_EQ(GetEnvironmentVariable("SAVERS_TEST_NOPE", buf, sizeof buf), 0u);
  EXPECT_EQ(GetLastError(), ERROR_ENVVAR_NOT_FOUND);
  ASSERT_TRUE(SetEnvironmentVariable("Veld", "1"));
  EXPECT_STREQ(plat_getenv("VELD"), "1");
  ASSERT_TRUE(SetEnvironmentVariable("VELD", nullptr));
  EXPECT_EQ(plat_getenv("veld"), nullptr);
  EXPECT_EQ(std::getenv("Veld"), nullptr);  // the host's environment is untouched

  // The host's variables show through; OS appears only when NT is reported.
  ::setenv("SAVERS_TEST_HOSTVAR", "yes", 1);
  ::setenv("SAVERS_WINVER", "nt", 1);
  plat::reset_all();
  EXPECT_STREQ(plat_getenv("SAVERS_TEST_HOSTVAR"), "yes");
  EXPECT_STREQ(plat_getenv("OS"), "Windows_NT");
  ::unsetenv("SAVERS_TEST_HOSTVAR");
  ::unsetenv("SAVERS_WINVER");
  plat::reset_all();
  EXPECT_EQ(plat_getenv("OS"), nullptr);
}

TEST(ScopedRoot, SetsUpAFreshRootAndRestoresEverything) {
  ::setenv("SAVERS_ROOT", "/nonexistent/previous", 1);
  ::unsetenv("SAVERS_EVENTS");
  fs::path made;
  {
    plat::testing::ScopedRoot scope;
    made = scope.root();
    EXPECT_EQ(plat::paths::root(), made);
    EXPECT_STREQ(std::getenv("SAVERS_CLOCK"), "virtual");
    EXPECT_STREQ(std::getenv("SAVERS_BACKEND"), "headless");
    plat::testing::write_win_file("C:\\WINDOWS\\SYSTEM\\Sub\\x.txt", "data");
    EXPECT_EQ(plat::testing::read_host_file(made / "C/WINDOWS/SYSTEM/Sub/x.txt"), "data");
    plat::event("one");
    EXPECT_EQ(plat::testing::event_lines(), std::vector<std::string>{"one"});
    ASSERT_TRUE(SetCurrentDirectory("C:\\WINDOWS\\SYSTEM\\Sub"));
    fs::permissions(made / "C/WINDOWS/SYSTEM/Sub", fs::perms::owner_read | fs::perms::owner_exec);
  }
  EXPECT_FALSE(fs::exists(made));
  EXPECT_STREQ(std::getenv("SAVERS_ROOT"), "/nonexistent/previous");
  EXPECT_EQ(std::getenv("SAVERS_EVENTS"), nullptr);
  ::unsetenv("SAVERS_ROOT");
  plat::testing::ScopedRoot again;
  char buf[MAX_PATH];
  GetCurrentDirectory(sizeof buf, buf);
  EXPECT_STREQ(buf, "C:\\WINDOWS\\SYSTEM");  // the current directory was reset too
}

}  // namespace
