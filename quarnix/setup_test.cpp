// The program run as SETUP.EXE from a setup folder in the root: the wizard installs
// the saver, and the installed saver then runs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "setup.h"
#include "testing/core/fixture.h"
#include "testing/programs/runner.h"
#include "winapi.h"

namespace {

namespace fs = std::filesystem;
using plat::testing::profile_value;
using plat::testing::registry_string;

// The ids of the wizard's Next and Finish buttons, kept as text because they are pasted into the
// scripts.
constexpr char kNext[] = "12324", kFinish[] = "12325";
// Windows records the user's Desktop and Startup folders under this key. A fresh root has to be
// given them before the installation can find them.
constexpr char kShellFolders[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// Builds a setup folder inside the root and points SAVERS_BIN at it, so that run_child starts the
// SETUP.EXE found there.
class SetupTest : public plat::testing::TempRoot {
 protected:
  void SetUp() override {
    TempRoot::SetUp();
    const char* bin = std::getenv("SAVERS_BIN");
    ASSERT_NE(bin, nullptr);
    // Kept as a copy, because the pointer from getenv may no longer be valid once setenv changes
    // the variable.
    old_bin_ = bin;
    // The setup folder: the program under the name SETUP.EXE, sample schemes, a slogan.
    write_win("C:\\DISK1\\Calm.QZR", std::string("\x00\x42\x00\x42", 4));
    write_win("C:\\DISK1\\Slogan.TXT", "0123456789");
    write_win("C:\\DISK1\\UnInstall.EXE", "uninstaller");
    write_win("C:\\DISK1\\ReadMe.TXT", "read me");
    // The name decides what the program does: IsSetupName looks for SETUP.EXE in its own path, and
    // the wizard opens instead of the settings pages.
    fs::copy_file(fs::path(old_bin_) / "quarnix.scr", host("C:\\DISK1\\SETUP.EXE"));
    ::setenv("SAVERS_BIN", host("C:\\DISK1").c_str(), 1);
    for (const char* f : {"Desktop", "Startup"}) {
      std::string dir = std::string("C:\\WINDOWS\\") + f;
      CreateDirectory(dir.c_str(), nullptr);
      HKEY k;
      RegCreateKeyEx(HKEY_CURRENT_USER, kShellFolders, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr);
      // The size counts the terminating zero, which a REG_SZ value is expected to include.
      RegSetValueEx(k, f, 0, REG_SZ, reinterpret_cast<const BYTE*>(dir.c_str()), static_cast<DWORD>(dir.size() + 1));
      RegCloseKey(k);
    }
  }
  // The variable belongs to the whole process. Without this, later tests would look for the
  // programs in a root that is gone.
  void TearDown() override {
    ::setenv("SAVERS_BIN", old_bin_.c_str(), 1);
    TempRoot::TearDown();
  }
  // Looks for the text anywhere in a recorded event, without checking the order or number of
  // matches.
  bool has_event(const std::string& text) {
    for (const auto& e : events())
      if (e.find(text) != std::string::npos) return true;
    return false;
  }
  std::string old_bin_;
};

TEST_F(SetupTest, InstallsIntoTheRootAndTheInstalledSaverRuns) {
  // A folder where ReadMe.TXT should go: that copy fails and is reported.
  CreateDirectory("C:\\Quarnix", nullptr);
  // A directory of the same name stands in the way of the file copy, which makes exactly this one
  // fail while its neighbours in C:\Quarnix can succeed.
  CreateDirectory("C:\\Quarnix\\ReadMe.TXT", nullptr);
  // The times are milliseconds from the start. The script enters the target folder in field 1100
  // and goes on, ticks boxes 1059 and 1060 on the second page and goes on, takes a picture of the
  // last page and finishes.
  std::string script = std::string("at 300 dlg set 1100 C:\\Quarnix\n") + "at 400 dlg click " + kNext + "\n" +
                       "at 500 dlg check 1059 1\nat 510 dlg check 1060 1\n" + "at 600 dlg click " + kNext + "\n" +
                       "at 800 snap " + host("C:\\shots\\configure.png").string() + "\n" + "at 900 dlg click " +
                       kFinish + "\n" + "at 20000 expect-exit 0\n";
  auto r = plat::testing::run_child("SETUP.EXE", {}, script, 60000);
  ASSERT_EQ(r.exit_code, 0) << r.output;

  const char* key = "Control Panel\\Screen Saver.Quarnix";
  EXPECT_EQ(registry_string(HKEY_CURRENT_USER, key, "QuarnixDir"), "C:\\Quarnix");
  EXPECT_EQ(registry_string(HKEY_CURRENT_USER, key, "Slogan"), "0123456789");
  // Calm.QZR is only four bytes long and holds no record, and importing such a file is refused.
  // The check is therefore content with the copied file when no scheme was saved.
  EXPECT_TRUE(registry_string(HKEY_CURRENT_USER, std::string(key) + "\\Saved\\Calm", "").has_value() ||
              fs::exists(host("C:\\Quarnix\\Calm.QZR")));
  auto saver = read_win("C:\\WINDOWS\\SYSTEM\\QUARNIX.SCR");
  ASSERT_TRUE(saver.has_value());
  // The installed saver is the setup program itself under another name, so both files must have
  // the same size.
  EXPECT_EQ(saver->size(), fs::file_size(host("C:\\DISK1\\SETUP.EXE")));
  EXPECT_TRUE(fs::exists(host("C:\\Quarnix\\Calm.QZR")));
  EXPECT_TRUE(fs::exists(host("C:\\Quarnix\\UnInstall.EXE")));
  EXPECT_TRUE(fs::exists(host("C:\\WINDOWS\\Desktop\\ORVANE.EXE")));
  EXPECT_TRUE(fs::exists(host("C:\\WINDOWS\\Desktop\\ORVANE - Saved Settings\\Calm.QZR")));

  // The file type: quoted full paths.
  EXPECT_EQ(registry_string(HKEY_CLASSES_ROOT, ".QZR", ""), "Quarnix");
  EXPECT_EQ(registry_string(HKEY_CLASSES_ROOT, ".QZR", "Content Type"), "application/quarnix");
  // Both paths are quoted, so that a saver or scheme path with spaces stays one argument. The
  // shell puts the opened file in place of %1.
  EXPECT_EQ(registry_string(HKEY_CLASSES_ROOT, "Quarnix\\shell\\open\\command", ""),
            "\"C:\\WINDOWS\\SYSTEM\\QUARNIX.SCR\" /S \"%1\"");
  // An icon location is a path, a comma and an icon index, and it is written without quotes,
  // unlike the command above.
  EXPECT_EQ(registry_string(HKEY_CLASSES_ROOT, "Quarnix\\DefaultIcon", ""), "C:\\WINDOWS\\SYSTEM\\QUARNIX.SCR,2");
  EXPECT_EQ(registry_string(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quarnix",
                            "UninstallString"),
            "C:\\Quarnix\\UnInstall.EXE");

  // The default saver, for the registry and for system.ini.
  EXPECT_EQ(registry_string(HKEY_CURRENT_USER, "Control Panel\\Desktop", "SCRNSAVE.EXE"),
            "C:\\WINDOWS\\SYSTEM\\QUARNIX.SCR");
  EXPECT_EQ(profile_value("SYSTEM.INI", "boot", "SCRNSAVE.EXE"), "C:\\WINDOWS\\SYSTEM\\QUARNIX.SCR");
  EXPECT_TRUE(has_event("spi screensaveactive 1"));
  EXPECT_TRUE(has_event("shell notify assoc"));
  EXPECT_TRUE(has_event("shell notify updatedir C:\\WINDOWS\\Startup"));
  EXPECT_TRUE(has_event("start C:\\WINDOWS\\Startup\\Runner.EXE -> recorded"));
  // One failed copy does not stop the installation: the run ended with exit code 0 and the entries
  // above were all made, and the file is named in a report.
  EXPECT_TRUE(has_event("These files could not be copied:"));
  EXPECT_TRUE(has_event("C:\\Quarnix\\ReadMe.TXT"));

  // The installed saver runs with the installed settings.
  auto run = plat::testing::run_child("SETUP.EXE", {"/s"}, "at 3000 key Escape\nat 20000 expect-exit 0\n", 60000);
  EXPECT_EQ(run.exit_code, 0) << run.output;
}

TEST_F(SetupTest, AnInvalidFolderKeepsTheWizardOnItsFirstPage) {
  // Several levels of this path are missing. Next brings up the message box; button 1 then closes
  // the box with OK and button 2 cancels the wizard.
  std::string script = std::string("at 300 dlg set 1100 C:\\NoSuch\\Deeper\\Still\n") + "at 400 dlg click " + kNext +
                       "\n" + "at 450 dlg click 1\nat 500 dlg click 2\nat 20000 expect-exit 0\n";
  auto r = plat::testing::run_child("SETUP.EXE", {}, script, 60000);
  ASSERT_EQ(r.exit_code, 0) << r.output;
  EXPECT_TRUE(has_event("messagebox Invalid directory name!"));
  // Neither the setting nor the saver may be written before a valid folder was accepted, so a
  // cancelled wizard leaves nothing to undo.
  EXPECT_FALSE(registry_string(HKEY_CURRENT_USER, "Control Panel\\Screen Saver.Quarnix", "QuarnixDir").has_value());
  EXPECT_FALSE(fs::exists(host("C:\\WINDOWS\\SYSTEM\\QUARNIX.SCR")));
}

}  // namespace

namespace {

// Needs the temporary root only. Without the setup folder, SAVERS_BIN still leads to the built
// quarnix.scr.
class SheetChildTest : public plat::testing::TempRoot {};

TEST_F(SheetChildTest, TheTestSchemeStaysUntilTheTestRunHasEnded) {
  // The sheet runs as a process of its own; its test run is the real saver, which
  // inherits the script: it ends when the user switches away.
  std::string script =
      "at 100 dlg set 1078 Mine\n"
      "at 110 dlg click 1080\n"       // "Mine" is active
      "at 120 dlg click 1021\n"
      "at 200 dlg click 1085\n"       // test run
      "at 300 away\n"
      "at 400 click left 400 150\n"   // back while the saver may still start
      "at 500 dlg click 2\n"
      "at 30000 expect-exit 0\n";
  // The sheet is closed at 500, when the saver may still be running. ScreenSaverConfigureDialog
  // then waits for that process before it deletes the test scheme, so the scheme must be gone by
  // the time the sheet's process has ended.
  auto r = plat::testing::run_child("quarnix.scr", {"/c"}, script, 60000);
  ASSERT_EQ(r.exit_code, 0) << r.output;
  bool started = false;
  // Makes sure that a saver was really started; otherwise the missing test scheme below would
  // prove nothing.
  for (const auto& e : events()) started = started || e.find("quarnix.scr /S -> started") != std::string::npos;
  EXPECT_TRUE(started);
  const char* key = "Control Panel\\Screen Saver.Quarnix";
  EXPECT_FALSE(plat::testing::registry_raw(HKEY_CURRENT_USER, std::string(key) + "\\Saved\\Testing Current Settings",
                                           "Priority")
                   .has_value());
  // The saver found its scheme (else it would have made another one active).
  EXPECT_EQ(registry_string(HKEY_CURRENT_USER, key, "Active"), "Mine");
}

}  // namespace

namespace quarnix {
namespace {

LRESULT CALLBACK Stubborn(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  // DefWindowProc would destroy the window on WM_CLOSE, so the message has to be swallowed here.
  if (msg == WM_CLOSE) return 0;  // a launcher that does not close
  return DefWindowProc(h, msg, wp, lp);
}

// For installation steps that are called directly in the test process, without the wizard.
class SetupParts : public plat::testing::TempRoot {
 protected:
  bool has_event(const std::string& text) {
    for (const auto& e : events())
      if (e.find(text) != std::string::npos) return true;
    return false;
  }
};

TEST_F(SetupParts, TheWaitForARunningLauncherEnds) {
  CreateDirectory("C:\\WINDOWS\\Startup", nullptr);
  HKEY k;
  RegCreateKeyEx(HKEY_CURRENT_USER, kShellFolders, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr);
  const char dir[] = "C:\\WINDOWS\\Startup";
  // The size of the array, not of a pointer, so it includes the terminating zero.
  RegSetValueEx(k, "Startup", 0, REG_SZ, reinterpret_cast<const BYTE*>(dir), sizeof dir);
  RegCloseKey(k);
  WNDCLASS wc{};
  wc.lpfnWndProc = Stubborn;
  wc.lpszClassName = "StubbornRunner";
  RegisterClass(&wc);
  // The class is the test's own, so the title is what makes this window pass for a running
  // launcher.
  HWND w = CreateWindowEx(0, "StubbornRunner", "Quarnix Runner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                          nullptr);
  ASSERT_TRUE(w);
  InstallLauncher();
  // Getting here at all shows that the wait has a limit. The old window is still open, and the new
  // launcher was started nevertheless.
  EXPECT_TRUE(IsWindow(w));
  EXPECT_TRUE(has_event("start C:\\WINDOWS\\Startup\\Runner.EXE -> recorded"));
  DestroyWindow(w);
}

TEST_F(SetupParts, SloganAndFileTypeAreWrittenSafely) {
  // A long slogan file: its first 255 bytes, terminated.
  HKEY k;
  RegCreateKeyEx(HKEY_CURRENT_USER, "Control Panel\\Screen Saver.Quarnix", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k,
                 nullptr);
  RegCloseKey(k);
  // InstallSlogan runs inside the test program, so the setup folder is the one that program lies
  // in. Of the 300 characters, 255 are kept.
  write_win(GetSetupFolder() + "Slogan.TXT", std::string(300, 'x'));
  InstallSlogan();
  auto slogan = registry_string(HKEY_CURRENT_USER, "Control Panel\\Screen Saver.Quarnix", "Slogan");
  ASSERT_TRUE(slogan.has_value());
  EXPECT_EQ(*slogan, std::string(255, 'x'));
  // Without a saver path the association names the program itself, quoted.
  AssociateSchemeFiles(nullptr);
  auto cmd = registry_string(HKEY_CLASSES_ROOT, "Quarnix\\shell\\open\\command", "");
  ASSERT_TRUE(cmd.has_value());
  // The program named here is the test itself, whose path varies, so only the opening quote and
  // the fixed end of the command are compared.
  EXPECT_EQ(cmd->front(), '"');
  EXPECT_NE(cmd->find("\" /S \"%1\""), std::string::npos);
}

// The setup folder outside the root (a folder of the user's, drive Z:), with the
// program copied there as SETUP.EXE or linked under that name: the wizard installs
// from it.
class SetupFromUserFolder : public plat::testing::TempRoot {};

TEST_F(SetupFromUserFolder, CopyOrLinkNamedSetupInstallsFromThere) {
  const char* bin = std::getenv("SAVERS_BIN");
  ASSERT_NE(bin, nullptr);
  const fs::path built = fs::path(bin) / "quarnix.scr";
  const std::string script = std::string("at 300 dlg set 1100 C:\\Quarnix\n") + "at 400 dlg click " + kNext + "\n" +
                             "at 600 dlg click " + kNext + "\n" + "at 900 dlg click " + kFinish + "\n" +
                             "at 20000 expect-exit 0\n";
  for (bool link : {false, true}) {
    SCOPED_TRACE(link ? "link" : "copy");
    // The process id keeps test runs that go on at the same time out of each other's folder.
    const fs::path folder = fs::temp_directory_path() / ("quarnix-setup-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    std::ofstream(folder / "Calm.QZR", std::ios::binary) << std::string("\x00\x42\x00\x42", 4);
    if (link)
      fs::create_symlink(built, folder / "SETUP.EXE");
    else
      fs::copy_file(built, folder / "SETUP.EXE");
    // Takes away the saver that the first pass installed, so that the second pass cannot succeed
    // on the old file. In the first pass there is nothing to remove, which is not an error.
    fs::remove(host("C:\\WINDOWS\\SYSTEM\\QUARNIX.SCR"));
    auto r = plat::testing::run_child((folder / "SETUP.EXE").string(), {}, script, 60000);
    EXPECT_EQ(r.exit_code, 0) << r.output;
    auto saver = read_win("C:\\WINDOWS\\SYSTEM\\QUARNIX.SCR");
    ASSERT_TRUE(saver.has_value());
    // The size is that of the built program in both passes: when SETUP.EXE is a link, the
    // installation must copy the file it leads to.
    EXPECT_EQ(saver->size(), fs::file_size(built));
    EXPECT_TRUE(fs::exists(host("C:\\Quarnix\\Calm.QZR")));
    // Removes the link itself and not the built program behind it.
    fs::remove_all(folder);
  }
}

}  // namespace
}  // namespace quarnix
