// The installer's one form: install copies the saver and its library from the
// installer's own folder into the system folder and writes the first settings;
// uninstall removes both files and the settings key.
#pragma once
#include <string>
#include <vector>

#include "frameworks/vcl/vcl.h"

namespace ovrellsetup {

inline constexpr const char* kSettingsKey = "Software\\Brevnak\\Ovrelle\\Version 1.0";
inline constexpr const char* kInstalled = "Ovrelle was installed successfully.";
inline constexpr const char* kInstallFailed = "An error was encountered during installation.";
inline constexpr const char* kUninstalled = "Ovrelle was uninstalled successfully.";
inline constexpr const char* kUninstallFailed = "An error was encountered during uninstallation.";

// The folder the installer's files lie in (with a final backslash): the folder of the
// built programs, reached through drive Z:.
std::string InstallerFolder();

class TForm1 : public vcl::TForm {
 public:
  TForm1();
  void Button1Click();  // install
  void Button2Click();  // uninstall

  vcl::TButton Button1{this, 101, "Install Ovrelle"};
  vcl::TButton Button2{this, 102, "UnInstall Ovrelle"};
  vcl::TButton Button3{this, 2, "Close"};
  vcl::TGauge Gauge1{this, 103};

 private:
  // Shows the gauge and disables the buttons for the life of the object; restores
  // both whatever way a handler leaves.
  struct Busy {
    explicit Busy(TForm1* f);
    ~Busy();
    TForm1* form;
  };
  // Runs the steps in order until one fails; its message, or "" when all succeeded.
  std::string install();
  std::string uninstall();
};

}  // namespace ovrellsetup
