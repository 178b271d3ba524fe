#include "kernel/signals.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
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
