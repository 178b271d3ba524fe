// ovrellsetup: installing from its own folder into the root's system folder, every
// failed step reported with the gauge hidden and the buttons back, and uninstalling.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "setup_form.h"
#include "testing/core/fixture.h"
#include "testing/programs/runner.h"

namespace {

using namespace ovrellsetup;
namespace fs = std::filesystem;

class SetupTest : public plat::testing::TempRoot {
 protected:
  void SetUp() override {
    TempRoot::SetUp();
    if (const char* b = std::getenv("SAVERS_BIN")) saved_bin_ = b;
    dist_ = root().parent_path() / (root().filename().string() + "-dist");
    fs::create_directories(dist_);
    put("OVRELLIX.SCR", "saver 1");
    put("NVIEWLIB.DLL", "library 1");
    ::setenv("SAVERS_BIN", dist_.c_str(), 1);
  }
  void TearDown() override {
    if (saved_bin_)
      ::setenv("SAVERS_BIN", saved_bin_->c_str(), 1);
    else
      ::unsetenv("SAVERS_BIN");
    fs::remove_all(dist_);
    TempRoot::TearDown();
  }
  void put(const char* name, const std::string& content) { std::ofstream(dist_ / name, std::ios::binary) << content; }
  bool said(const std::string& text) {
    for (const auto& e : events())
      if (e.find("messagebox") != std::string::npos && e.find(text) != std::string::npos) return true;
    return false;
  }
  void expect_at_rest(TForm1& f) {
    EXPECT_FALSE(f.Gauge1.Visible());
    EXPECT_TRUE(f.Button1.Enabled() && f.Button2.Enabled() && f.Button3.Enabled());
  }
  std::optional<std::string> value(const char* name) {
    return plat::testing::registry_string(HKEY_CURRENT_USER, kSettingsKey, name);
  }
  fs::path dist_;
  std::optional<std::string> saved_bin_;
};

TEST_F(SetupTest, InstallCopiesBothFilesAndWritesTheSettings) {
  EXPECT_EQ(InstallerFolder().back(), '\\');
  TForm1 f;
  f.Button1Click();
  EXPECT_TRUE(said(kInstalled));
  expect_at_rest(f);
  EXPECT_EQ(read_win("C:\\WINDOWS\\SYSTEM\\OVRELLIX.SCR"), "saver 1");
  EXPECT_EQ(read_win("C:\\WINDOWS\\SYSTEM\\NVIEWLIB.DLL"), "library 1");
  EXPECT_EQ(value("Directory"), "C:\\Windows\\");
  EXPECT_EQ(plat::testing::registry_dword(HKEY_CURRENT_USER, kSettingsKey, "Display Time"), 60u);

  // A second install overwrites the files and the values.
  put("OVRELLIX.SCR", "saver 2");
  vcl::TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(kSettingsKey, false));
  reg.WriteString("Directory", "C:\\PICS\\");
  reg.WriteInteger("Display Time", 7);
  reg.CloseKey();
  f.Button1Click();
  EXPECT_EQ(read_win("C:\\WINDOWS\\SYSTEM\\OVRELLIX.SCR"), "saver 2");
  EXPECT_EQ(value("Directory"), "C:\\Windows\\");
  EXPECT_EQ(plat::testing::registry_dword(HKEY_CURRENT_USER, kSettingsKey, "Display Time"), 60u);
}

// A missing file is reported by name; nothing after it is done, and the form is back
// at rest.
TEST_F(SetupTest, MissingFileIsReported) {
  fs::remove(dist_ / "NVIEWLIB.DLL");
  TForm1 f;
  f.Button1Click();
  EXPECT_TRUE(said(kInstallFailed));
  EXPECT_TRUE(said("NVIEWLIB.DLL was not found"));
  EXPECT_FALSE(said(kInstalled));
  expect_at_rest(f);
  EXPECT_FALSE(value("Directory").has_value());
  bool beeped = false;
  for (const auto& e : events()) beeped |= e == "beep 0";
  EXPECT_TRUE(beeped);
}

// Uninstall removes the files and the key with its sub-keys, keeps the parent keys,
// and succeeds again when nothing is left.
TEST_F(SetupTest, UninstallRemovesFilesAndKey) {
  TForm1 f;
  f.Button1Click();
  vcl::TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(std::string(kSettingsKey) + "\\Extra\\Deeper", true));
  reg.CloseKey();
  f.Button2Click();
  EXPECT_TRUE(said(kUninstalled));
  expect_at_rest(f);
  EXPECT_FALSE(read_win("C:\\WINDOWS\\SYSTEM\\OVRELLIX.SCR").has_value());
  EXPECT_FALSE(read_win("C:\\WINDOWS\\SYSTEM\\NVIEWLIB.DLL").has_value());
  EXPECT_FALSE(reg.KeyExists(kSettingsKey));
  EXPECT_TRUE(reg.KeyExists("Software\\Brevnak\\Ovrelle"));
  f.Button2Click();
  EXPECT_FALSE(said(kUninstallFailed));
}

// The built program from the folder of built programs: answering No installs nothing;
// a scripted install puts the real saver and library into the root.
TEST_F(SetupTest, BuiltInstallerInstallsTheBuiltSaver) {
  ASSERT_TRUE(saved_bin_.has_value());
  ::setenv("SAVERS_BIN", saved_bin_->c_str(), 1);
  auto r = plat::testing::run_child("ovrellsetup", {},
                                    "at 300 dlg click 101\nat 400 dlg click 7\nat 600 dlg click 2\nat 1000 expect-exit 0\n");
  ASSERT_EQ(r.exit_code, 0) << r.output;
  EXPECT_FALSE(read_win("C:\\WINDOWS\\SYSTEM\\OVRELLIX.SCR").has_value());
  EXPECT_FALSE(value("Directory").has_value());
  r = plat::testing::run_child("ovrellsetup", {},
                               "at 300 dlg click 101\nat 400 dlg click 6\nat 500 dlg click 1\nat 600 dlg click 2\n"
                               "at 1000 expect-exit 0\n");
  ASSERT_EQ(r.exit_code, 0) << r.output;
  EXPECT_TRUE(said(kInstalled));
  auto installed = read_win("C:\\WINDOWS\\SYSTEM\\OVRELLIX.SCR");
  auto built = plat::testing::read_host_file(fs::path(*saved_bin_) / "OVRELLIX.SCR");
  ASSERT_TRUE(installed && built);
  EXPECT_TRUE(*installed == *built);
  EXPECT_TRUE(read_win("C:\\WINDOWS\\SYSTEM\\NVIEWLIB.DLL").has_value());
}

}  // namespace
