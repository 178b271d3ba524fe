#include "kwdll.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <string>

#include "power_library.h"
#include "shell/display_power.h"
#include "testing/core/fixture.h"

namespace {

class KwdllTest : public plat::testing::TempRoot {
 protected:
  void TearDown() override {
    ::unsetenv("SAVERS_DPMS");
    TempRoot::TearDown();
  }
  // Loaded by name, as the programs do.
  void load() {
    module = LoadLibrary(kwenlo::kLibraryName);
    ASSERT_NE(module, nullptr);
    set_state = proc_cast<kwenlo::SetStateProc>(GetProcAddress(module, "DPMS_SetState"));
    get_caps = proc_cast<kwenlo::GetCapabilitiesProc>(GetProcAddress(module, "DPMS_GetCapabilities"));
    get_version = proc_cast<kwenlo::GetVersionProc>(GetProcAddress(module, "KW_GetVersion"));
    ASSERT_TRUE(set_state && get_caps && get_version && GetProcAddress(module, "Install"));
  }
  std::vector<std::string> power_events() const {
    std::vector<std::string> v;
    for (const auto& e : events())
      if (e.rfind("power ", 0) == 0) v.push_back(e);
    return v;
  }
  HMODULE module = nullptr;
  kwenlo::SetStateProc set_state = nullptr;
  kwenlo::GetCapabilitiesProc get_caps = nullptr;
  kwenlo::GetVersionProc get_version = nullptr;
};

TEST_F(KwdllTest, CapabilitiesFollowTheSimulatedDisplay) {
  load();
  EXPECT_GE(get_version(), 256);
  struct Case {
    const char* dpms;  // null: unset
    LONG caps;
  } cases[] = {
      {nullptr, 0x0710}, {"standby,suspend,off", 0x0710}, {"off", 0x0410},
      {"standby+suspend", 0x0310}, {"none", 0}, {"", 0}, {"bogus,off", 0x0410},
  };
  for (const Case& c : cases) {
    if (c.dpms) ::setenv("SAVERS_DPMS", c.dpms, 1);
    else ::unsetenv("SAVERS_DPMS");
    EXPECT_EQ(get_caps(), c.caps) << (c.dpms ? c.dpms : "(unset)");
  }
  FreeLibrary(module);
}

// The library and the program share one platform: a state the library sets is the
// state the program's platform reports, and the library's events go into the
// program's event log.
TEST_F(KwdllTest, SetsStatesOnTheProgramsPlatform) {
  ::setenv("SAVERS_DPMS", "standby,off", 1);
  load();
  EXPECT_EQ(set_state(kwenlo::kStateOff), 0);
  EXPECT_EQ(plat::power::state(), plat::power::kOff);
  EXPECT_EQ(set_state(kwenlo::kStateSuspend), -1);  // not supported: refused, state kept
  EXPECT_EQ(set_state(3), -1);                      // no such state
  EXPECT_EQ(set_state(0x10000 | kwenlo::kStateStandby), 0);  // taken as a 16-bit word
  EXPECT_EQ(plat::power::state(), plat::power::kStandby);
  EXPECT_EQ(set_state(kwenlo::kStateOn), 0);
  EXPECT_EQ(power_events(), (std::vector<std::string>{"power off", "power suspend -> refused",
                                                      "power 3 -> refused", "power standby", "power on"}));
  FreeLibrary(module);
}

// The tray utility that Install starts finds this window of its class and ends at
// once (one instance at a time); the test waits for its end.
class InstallTest : public KwdllTest {
 protected:
  void install() {
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "KWENTRAY_CLASS";
    RegisterClass(&wc);
    HWND running = CreateWindowEx(0, "KWENTRAY_CLASS", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    Install(nullptr, nullptr, nullptr, 1);
    for (int i = 0; i < 1000 && children(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(children());
    DestroyWindow(running);
  }
  // Whether a started program is still running (not yet reaped).
  static bool children() {
    std::error_code ec;
    for (const auto& t : std::filesystem::directory_iterator("/proc/self/task", ec)) {
      std::ifstream f(t.path() / "children");
      std::string s;
      if (std::getline(f, s) && !s.empty()) return true;
    }
    return false;
  }
  std::optional<std::string> file(const std::string& win) { return read_host(host(win)); }
};

TEST_F(InstallTest, ReplacesTheInstalledFilesAndStartsTheTrayByFullPath) {
  const kwenlo::InstallPaths p = kwenlo::install_paths();
  plat::testing::write_win_file(p.saver_from, "new saver");
  plat::testing::write_win_file(p.saver_to, "old saver");
  plat::testing::write_win_file(p.tray_from, "tray");
  install();
  EXPECT_EQ(file(p.saver_to), "new saver");
  EXPECT_FALSE(file(p.saver_from));
  EXPECT_EQ(file(p.tray_to), "tray");
  bool started = false;
  for (const auto& e : events()) {
    EXPECT_EQ(e.find("messagebox"), std::string::npos) << e;
    if (e.rfind("start C:\\WINDOWS\\Kwentray.exe", 0) == 0) started = true;
  }
  EXPECT_TRUE(started);
}

// A failed move is reported and the installation goes on: the installed files stay
// and the tray utility in place is started all the same, as on a second Install.
TEST_F(InstallTest, FailedMovesAreReportedAndTheTrayStillStarts) {
  const kwenlo::InstallPaths p = kwenlo::install_paths();
  const struct {
    bool saver_new, tray;
    int reports;
  } cases[] = {
      {false, true, 1},  // a second Install: the saver is already moved
      {true, false, 1},  // no tray utility anywhere: reported, and the start is tried
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "new saver " << c.saver_new << ", tray " << c.tray);
    const std::size_t seen = events().size();
    std::filesystem::remove(host(p.tray_to));
    plat::testing::write_win_file(p.saver_to, "old saver");
    if (c.saver_new) plat::testing::write_win_file(p.saver_from, "new saver");
    if (c.tray) plat::testing::write_win_file(p.tray_to, "tray");
    install();
    EXPECT_EQ(file(p.saver_to), c.saver_new ? "new saver" : "old saver");
    int reports = 0;
    bool started = false;
    const std::vector<std::string> all = events();
    for (std::size_t i = seen; i < all.size(); ++i) {
      const std::string& e = all[i];
      if (e.rfind("messagebox Kwenlo Setup | Kwenlo could not install", 0) == 0) ++reports;
      if (e.rfind("start C:\\WINDOWS\\Kwentray.exe", 0) == 0) started = true;
    }
    EXPECT_EQ(reports, c.reports);
    EXPECT_TRUE(started);
  }
}

}  // namespace
