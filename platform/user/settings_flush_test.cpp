// Settings written in a row reach the disk when the program's message loop goes idle
// and when the program ends, not only at an explicit flush.
#include <gtest/gtest.h>

#include <string>

#include "kernel/paths.h"
#include "testing/core/fixture.h"
#include "testing/programs/runner.h"
#include "winapi.h"

namespace {

class SettingsFlush : public plat::testing::TempRoot {};

// What the hive file and the profile held at the program's first timer tick.
std::string hive_at_tick, ini_at_tick;

void write_settings(const char* tag) {
  HKEY k = nullptr;
  RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Flush", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr);
  for (int i = 0; i < 20; ++i) {
    std::string n = std::string(tag) + std::to_string(i);
    RegSetValueEx(k, n.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>("v"), 2);
    WritePrivateProfileString("S", n.c_str(), "v", "flush.ini");
  }
  RegCloseKey(k);
}

int WINAPI program(HINSTANCE, HINSTANCE, LPSTR, int) {
  write_settings("idle");
  SetTimer(nullptr, 1, 50, nullptr);
  MSG msg;
  while (GetMessage(&msg, nullptr, 0, 0) > 0) {
    if (msg.message != WM_TIMER) continue;
    KillTimer(nullptr, 1);
    hive_at_tick = plat::testing::read_host_file(plat::paths::root() / "HKEY_CURRENT_USER.txt").value_or("");
    ini_at_tick = plat::testing::read_host_file(plat::testing::host_path("C:\\WINDOWS\\flush.ini")).value_or("");
    write_settings("end");  // the end of the program writes these
    PostQuitMessage(0);
  }
  return 0;
}

TEST_F(SettingsFlush, AnIdleLoopAndTheProgramsEndWriteWhatWasCollected) {
  ASSERT_EQ(plat::testing::run_in_process(program, {}), 0);
  EXPECT_NE(hive_at_tick.find("\"idle19\"=\"v\""), std::string::npos) << hive_at_tick;
  EXPECT_NE(ini_at_tick.find("idle19=v"), std::string::npos) << ini_at_tick;
  EXPECT_EQ(ini_at_tick.find("end0"), std::string::npos);
  EXPECT_NE(read_host(root() / "HKEY_CURRENT_USER.txt")->find("\"end19\"=\"v\""), std::string::npos);
  EXPECT_NE(read_win("C:\\WINDOWS\\flush.ini")->find("end19=v"), std::string::npos);
}

}  // namespace
