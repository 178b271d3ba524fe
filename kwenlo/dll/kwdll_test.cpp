#include "kwdll.h"

#include <gtest/gtest.h>

#include <sys/prctl.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <csignal>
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
  // The files in the Windows and system folders, by their names on disk: the moves
  // leave no file under its setup name.
  std::vector<std::string> installed_names() const {
    std::vector<std::string> names;
    for (const char* folder : {"C:\\WINDOWS\\SYSTEM", "C:\\WINDOWS"})
      for (const auto& f : std::filesystem::directory_iterator(host(folder)))
        if (f.is_regular_file()) names.push_back(f.path().filename().string());
    return names;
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
  // A file by its Windows path, in the root or (Z:) outside it.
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
// and the tray utility in place is started all the same. Nothing stands in for the
// files the setup did not put in place: the folder of built programs is empty.
TEST_F(InstallTest, FailedMovesAreReportedAndTheTrayStillStarts) {
  const std::filesystem::path empty_bin = root() / "empty-bin";
  std::filesystem::create_directories(empty_bin);
  const std::string saved_bin = std::getenv("SAVERS_BIN") ? std::getenv("SAVERS_BIN") : "";
  ::setenv("SAVERS_BIN", empty_bin.c_str(), 1);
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
  if (saved_bin.empty()) ::unsetenv("SAVERS_BIN");
  else ::setenv("SAVERS_BIN", saved_bin.c_str(), 1);
}

// Run from the build, no setup put the files in place: the built programs stand in
// for them, copied, so the build stays as built; the copy of the tray utility is the
// program started. Files the setup did put in place are the ones installed.
TEST_F(InstallTest, FilesTheSetupDidNotPutInPlaceComeFromTheBuild) {
  const kwenlo::InstallPaths p = kwenlo::install_paths();
  const auto built_saver = file(p.saver_built), built_tray = file(p.tray_built);
  ASSERT_TRUE(built_saver && built_tray) << p.saver_built;
  install();
  EXPECT_EQ(file(p.saver_to), built_saver);
  EXPECT_EQ(file(p.tray_to), built_tray);
  EXPECT_EQ(installed_names(), (std::vector<std::string>{"Kwentray Screen Saver.scr", "Kwentray.exe"}));
  EXPECT_EQ(file(p.saver_built), built_saver);
  EXPECT_EQ(file(p.tray_built), built_tray);
  std::vector<std::string> starts;
  for (const auto& e : events()) {
    EXPECT_EQ(e.find("messagebox"), std::string::npos) << e;
    if (e.rfind("start ", 0) == 0) starts.push_back(e);
  }
  EXPECT_EQ(starts, std::vector<std::string>{"start C:\\WINDOWS\\Kwentray.exe -> started"});

  plat::testing::write_win_file(p.saver_from, "the setup's saver");
  install();
  EXPECT_EQ(file(p.saver_to), "the setup's saver");
  EXPECT_EQ(file(p.tray_to), built_tray);
}

// The programs the installation starts outlive the program that started them: this
// process takes them over when their parent ends (a child subreaper), so the test can
// wait for all of them.
class Descendants {
 public:
  Descendants() { ::prctl(PR_SET_CHILD_SUBREAPER, 1); }
  ~Descendants() {
    if (!wait_all(0)) {
      for (int pid : children()) ::kill(pid, SIGKILL);
      wait_all(10000);
    }
    ::prctl(PR_SET_CHILD_SUBREAPER, 0);
  }
  // True once every process started below this one has ended (at most timeout_ms).
  bool wait_all(int timeout_ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
      int st = 0;
      const pid_t r = ::waitpid(-1, &st, WNOHANG);
      if (r > 0) continue;
      if (r < 0 && errno == ECHILD) return true;
      if (std::chrono::steady_clock::now() >= end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

 private:
  static std::vector<int> children() {
    std::vector<int> pids;
    std::error_code ec;
    for (const auto& t : std::filesystem::directory_iterator("/proc/self/task", ec)) {
      std::ifstream f(t.path() / "children");
      for (int pid; f >> pid;) pids.push_back(pid);
    }
    return pids;
  }
};

class InstallFromTheBuild : public KwdllTest {};

// The one command a user runs from the build: rundll32 runs Install in a fresh root,
// which puts copies of the built saver and tray utility in place and starts the tray
// utility; its items then start the installed saver, with a state and for its
// settings. One script drives every program started (each on its own clock): the tray
// utility chooses "Display &Off" at 1 s, opens its properties at 3 s and presses
// "Additonal Settings..." at 3.5 s, closes them at 4 s and exits at 6 s; the saver
// run with state 4 ends on the key at 2 s; the settings dialog stores on OK at 4 s.
TEST_F(InstallFromTheBuild, RundllInstallsAndTheTrayItemsStartTheInstalledSaver) {
  const kwenlo::InstallPaths p = kwenlo::install_paths();
  const auto built_saver = read_host(host(p.saver_built)), built_tray = read_host(host(p.tray_built));
  ASSERT_TRUE(built_saver && built_tray);
  const std::string script =
      "at 1000 menu 103\nat 1000 tray click left\n"
      "at 2000 key Shift\n"
      "at 3000 menu 200\nat 3000 tray click right\n"
      "at 3500 dlg click 1009\n"
      "at 4000 dlg click 1\n"
      "at 6000 menu 120\nat 6000 tray click left\n"
      "at 9000 expect-exit 0\n";
  // Every program started reads the script while this test waits: it stays in the root.
  const std::filesystem::path script_file = root() / "script.txt";
  std::ofstream(script_file) << script;
  ::setenv("SAVERS_SCRIPT", script_file.c_str(), 1);
  Descendants descendants;
  std::string line = "rundll32 kwdll_95.dll,Install";
  STARTUPINFO si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  const BOOL ok = CreateProcess(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi);
  ::unsetenv("SAVERS_SCRIPT");
  ASSERT_TRUE(ok);
  // The test's clock is virtual: wait in real time for rundll32's end, then for all
  // that it started.
  DWORD code = STILL_ACTIVE;
  for (int i = 0; i < 6000 && code == STILL_ACTIVE; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    GetExitCodeProcess(pi.hProcess, &code);
  }
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  EXPECT_EQ(code, 0u);
  ASSERT_TRUE(descendants.wait_all(60000));

  EXPECT_EQ(read_win(p.saver_to), built_saver);
  EXPECT_EQ(read_win(p.tray_to), built_tray);
  EXPECT_EQ(installed_names(), (std::vector<std::string>{"Kwentray Screen Saver.scr", "Kwentray.exe"}));
  EXPECT_EQ(read_host(host(p.saver_built)), built_saver);
  EXPECT_EQ(read_host(host(p.tray_built)), built_tray);

  const std::string saver = "start C:\\WINDOWS\\SYSTEM\\Kwentray Screen Saver.scr";
  std::vector<std::string> starts, power;
  for (const auto& e : events()) {
    if (e.rfind("start ", 0) == 0) starts.push_back(e);
    if (e.rfind("power ", 0) == 0) power.push_back(e);
  }
  EXPECT_EQ(starts, (std::vector<std::string>{"start rundll32 kwdll_95.dll,Install -> started",
                                              "start C:\\WINDOWS\\Kwentray.exe -> started", saver + " -s 4 -> started",
                                              saver + " -c -> started"}));
  // The saver put the display off and back on at the key; its settings were stored.
  EXPECT_EQ(power, (std::vector<std::string>{"power off", "power on"}));
  EXPECT_EQ(plat::testing::registry_dword(HKEY_CURRENT_USER, kwenlo::kSettingsKey, "States"), 7u);
}

}  // namespace
