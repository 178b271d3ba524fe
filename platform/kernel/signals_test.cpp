#include "kernel/signals.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "testing/core/children.h"
#include "testing/core/fixture.h"
#include "win_error.h"
#include "win_profile.h"
#include "win_registry.h"

namespace {

class EndingSignals : public plat::testing::TempRoot {};

// A desktop session ends its programs with SIGTERM or SIGHUP: the settings changes
// collected since the last flush point reach the files, and the process still ends by
// the signal.
TEST_F(EndingSignals, WriteTheCollectedSettingsAndEndTheProcessByTheSignal) {
  for (int sig : {SIGTERM, SIGHUP}) {
    const std::string file = "sig" + std::to_string(sig) + ".ini";
    const std::string key = "Software\\Sig" + std::to_string(sig);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::alarm(60);  // a child that never ends fails the test instead of hanging it
      ::close(ready[0]);
      for (int i = 0; i < 5; ++i)
        WritePrivateProfileString("S", ("k" + std::to_string(i)).c_str(), "v", file.c_str());
      HKEY k = nullptr;
      RegCreateKey(HKEY_CURRENT_USER, key.c_str(), &k);  // written at once
      RegSetValueEx(k, "v", 0, REG_SZ, reinterpret_cast<const BYTE*>("1"), 2);  // collected
      char b = 1;
      if (::write(ready[1], &b, 1) != 1) ::_exit(3);
      for (;;) ::pause();
    }
    ::close(ready[1]);
    char b = 0;
    ASSERT_EQ(::read(ready[0], &b, 1), 1);
    ::close(ready[0]);
    ::kill(pid, sig);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
    plat::reset_all();  // read as a new process would
    for (int i = 0; i < 5; ++i)
      EXPECT_EQ(profile(file, "S", "k" + std::to_string(i)), "v") << i << ", signal " << sig;
    EXPECT_EQ(plat::testing::registry_string(HKEY_CURRENT_USER, key, "v"), "1") << "signal " << sig;
  }
}

// The wait status of `pid` once it ends, or nullopt when it has not ended within
// `seconds` (it is then killed).
std::optional<int> wait_for_end(pid_t pid, int seconds) {
  for (int ms = 0; ms < seconds * 1000; ++ms) {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) return status;
    ::usleep(1000);
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  return std::nullopt;
}

// True once process `pid` waits for a flock another process holds (a blocked request
// in /proc/locks: "N: -> FLOCK  ADVISORY  WRITE <pid> ...").
bool waits_for_flock(pid_t pid) {
  std::ifstream locks("/proc/locks");
  std::string line;
  while (std::getline(locks, line)) {
    std::istringstream in(line);
    std::string id, arrow, kind, advisory, access;
    long owner = 0;
    if (in >> id >> arrow >> kind >> advisory >> access >> owner && arrow == "->" && kind == "FLOCK" && owner == pid)
      return true;
  }
  return false;
}

// The flush an ending signal starts waits for the settings file's lock. Another process
// holding it (stopped, under a debugger, on a hung network folder) does not keep the
// process alive: past the flush's time limit, or at a second ending signal, the
// process ends at once by the signal, the file left as the last whole write made it.
TEST_F(EndingSignals, AFlushThatCannotTakeTheLockDoesNotKeepTheProcessAlive) {
  struct Case {
    int first, second;  // second: 0 for none
    int limit_ms;       // 0: the real limit
  } cases[] = {
      {SIGTERM, 0, 0},
      {SIGHUP, 0, 50},
      {SIGTERM, SIGTERM, 3600 * 1000},  // only the second signal can end it in time
      {SIGHUP, SIGTERM, 3600 * 1000},
  };
  const auto folder = host("C:\\WINDOWS");
  for (const Case& c : cases) {
    const std::string what = "signals " + std::to_string(c.first) + " " + std::to_string(c.second);
    const std::string file = "held" + std::to_string(c.first) + "_" + std::to_string(c.second) + ".ini";
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::alarm(120);  // a child that never ends fails the test instead of hanging it
      ::close(ready[0]);
      if (c.limit_ms) plat::signals::set_flush_limit(c.limit_ms);
      WritePrivateProfileString("S", "a", "1", file.c_str());  // written at once
      WritePrivateProfileString("S", "b", "2", file.c_str());  // collected
      char b = 1;
      if (::write(ready[1], &b, 1) != 1) ::_exit(3);
      for (;;) ::pause();
    }
    ::close(ready[1]);
    char b = 0;
    ASSERT_EQ(::read(ready[0], &b, 1), 1);
    ::close(ready[0]);
    // Another process holds the lock profile files are written under.
    int lock = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);
    ::kill(pid, c.first);
    if (c.second) {
      bool waiting = false;
      for (int ms = 0; ms < 60000 && !(waiting = waits_for_flock(pid)); ++ms) ::usleep(1000);
      EXPECT_TRUE(waiting) << what;
      ::kill(pid, c.second);
    }
    auto status = wait_for_end(pid, 60);
    ::close(lock);
    if (!status) {
      ADD_FAILURE() << "still running, " << what;
      continue;
    }
    const int by = c.second ? c.second : c.first;
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == by) << *status << ", " << what;
    EXPECT_EQ(*read_win("C:\\WINDOWS\\" + file), "[S]\r\na=1\r\n") << what;
  }
}

// Beyond the process's file-size limit a settings write fails as on a full disk; the
// process goes on, and neither the file nor a temporary file is left changed.
TEST_F(EndingSignals, AFileSizeLimitFailsTheWriteInsteadOfEndingTheProcess) {
  write_win("C:\\WINDOWS\\big.ini", "[S]\r\nkeep=1\r\n");
  const std::string big(64 * 1024, 'x');
  auto status = plat::testing::run_child([&] {
    struct rlimit lim{16 * 1024, 16 * 1024};
    if (::setrlimit(RLIMIT_FSIZE, &lim) != 0) return 1;
    if (WritePrivateProfileString("S", "big", big.c_str(), "big.ini")) return 2;
    if (GetLastError() != ERROR_DISK_FULL) return 3;
    HKEY k = nullptr;
    if (RegCreateKey(HKEY_CURRENT_USER, "Software\\Big", &k) != ERROR_SUCCESS) return 4;
    // Collected, then written by the flush.
    if (RegSetValueEx(k, "big", 0, REG_SZ, reinterpret_cast<const BYTE*>(big.c_str()),
                      static_cast<DWORD>(big.size() + 1)) != ERROR_SUCCESS)
      return 5;
    if (RegFlushKey(k) != static_cast<LONG>(ERROR_DISK_FULL)) return 6;
    return 0;
  });
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
  EXPECT_EQ(*read_win("C:\\WINDOWS\\big.ini"), "[S]\r\nkeep=1\r\n");
  int temps = 0;
  for (const auto& dir : {root(), host("C:\\WINDOWS")})
    for (const auto& e : std::filesystem::directory_iterator(dir)) temps += e.path().extension() == ".tmp";
  EXPECT_EQ(temps, 0);
}

}  // namespace
