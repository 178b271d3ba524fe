/*
 * Installs or removes the saver from one dialog. Each of the two buttons asks first, then runs
 * install or uninstall inside a Busy object, which shows the gauge and locks the buttons. The
 * returned error text, empty on success, picks the final message. Both work through kFiles in
 * order and then the settings key, and stop at the first failure without undoing earlier steps.
 */
#include "setup_form.h"

#include "kernel/paths.h"

namespace ovrellsetup {
namespace {

// The gauge steps assume two files: 20 each on install (then 60, 80, 100) and 33 each on uninstall
// (33, 66, then 99).
const char* const kFiles[] = {"OVRELLIX.SCR", "NVIEWLIB.DLL"};

std::string system_folder() {
  char buf[MAX_PATH] = {};
  UINT n = GetSystemDirectory(buf, sizeof buf);
  std::string s(buf, n);
  if (s.empty() || s.back() != '\\') s += '\\';
  return s;
}

bool file_exists(const std::string& path) {
  DWORD a = GetFileAttributes(path.c_str());
  // A failed query returns all bits set, so it is tested before the folder bit; a folder of that
  // name does not count as the file.
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

std::string InstallerFolder() {
  std::string s = plat::paths::to_windows(plat::paths::bin_dir());
  if (s.empty() || s.back() != '\\') s += '\\';
  return s;
}

TForm1::TForm1() {
  Caption = "Ovrelle";
  BorderStyle = vcl::TBorderStyle::Dialog;
  Position = vcl::TPosition::ScreenCenter;
  Width = 300;
  Height = 150;
  Button1.SetBounds(12, 12, 130, 28);
  Button2.SetBounds(152, 12, 130, 28);
  Button3.SetBounds(152, 84, 130, 28);
  Gauge1.SetBounds(12, 52, 270, 20);
  Gauge1.SetVisible(false);
  Button1.OnClick = [this] { Button1Click(); };
  Button2.OnClick = [this] { Button2Click(); };
  Button3.OnClick = [this] { Close(); };
  Button3.Cancel = true;
}

TForm1::Busy::Busy(TForm1* f) : form(f) {
  // Reset while still hidden, so the level of an earlier run does not show.
  form->Gauge1.SetProgress(0);
  form->Gauge1.SetVisible(true);
  for (vcl::TButton* b : {&form->Button1, &form->Button2, &form->Button3}) b->SetEnabled(false);
}

TForm1::Busy::~Busy() {
  form->Gauge1.SetVisible(false);
  for (vcl::TButton* b : {&form->Button1, &form->Button2, &form->Button3}) b->SetEnabled(true);
}

std::string TForm1::install() {
  // Only the installer's own folder is a source: never whatever folder it was
  // started from.
  std::string from = InstallerFolder(), to = system_folder();
  int progress = 0;
  for (const char* name : kFiles) {
    // Tested apart from the copy so that the message can tell a missing source from a failed copy.
    if (!file_exists(from + name)) return std::string(name) + " was not found in " + from + ".";
    // FALSE lets the copy replace an existing file, so installing again updates it.
    if (!CopyFile((from + name).c_str(), (to + name).c_str(), FALSE))
      return std::string(name) + " could not be copied to " + to + ".";
    Gauge1.SetProgress(progress += 20);
  }
  vcl::TRegistry reg(HKEY_CURRENT_USER);
  if (!reg.OpenKey(kSettingsKey, true)) return "The settings key could not be created.";
  Gauge1.SetProgress(60);
  if (!reg.WriteString("Directory", "C:\\Windows\\")) return "The picture folder could not be stored.";
  Gauge1.SetProgress(80);
  if (!reg.WriteInteger("Display Time", 60)) return "The display time could not be stored.";
  Gauge1.SetProgress(100);
  return {};
}

std::string TForm1::uninstall() {
  std::string to = system_folder();
  int progress = 0;
  for (const char* name : kFiles) {
    // A file that is not there is already uninstalled.
    if (!DeleteFile((to + name).c_str()) && file_exists(to + name))
      return std::string(name) + " could not be deleted from " + to + ".";
    Gauge1.SetProgress(progress += 33);
  }
  vcl::TRegistry reg(HKEY_CURRENT_USER);
  // A key already gone counts as deleted, so uninstalling twice succeeds; sub-keys go with it.
  if (!reg.DeleteKey(kSettingsKey)) return "The settings key could not be deleted.";
  Gauge1.SetProgress(99);
  return {};
}

void TForm1::Button1Click() {
  if (vcl::Application().MessageBox("Do you want to install the Ovrelle at this time?", Caption,
                                    MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  std::string error;
  {
    // The inner block ends before the message box opens, so the gauge is hidden and the buttons
    // work again by then.
    Busy busy(this);
    error = install();
  }
  MessageBeep(MB_OK);
  if (error.empty())
    vcl::Application().MessageBox(kInstalled, Caption, MB_OK | MB_ICONINFORMATION);
  else
    vcl::Application().MessageBox(std::string(kInstallFailed) + "\n\n" + error, Caption, MB_OK | MB_ICONSTOP);
}

void TForm1::Button2Click() {
  if (vcl::Application().MessageBox("Do you want to uninstall the Ovrelle at this time?", Caption,
                                    MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  std::string error;
  {
    Busy busy(this);
    error = uninstall();
  }
  // Sounds after success and failure alike.
  MessageBeep(MB_OK);
  if (error.empty())
    vcl::Application().MessageBox(kUninstalled, Caption, MB_OK | MB_ICONINFORMATION);
  else
    vcl::Application().MessageBox(std::string(kUninstallFailed) + "\n\n" + error, Caption, MB_OK | MB_ICONSTOP);
}

}  // namespace ovrellsetup
