/*
 * Edits the saver's settings in two forms that point at each other. RunSettings makes and links
 * them; the folder form only puts its choice into Edit1 of the settings form. Nothing reaches the
 * registry until OK is pressed there, where Button1Click checks the folder and stores both values.
 * The saver reads them from the same key when it starts.
 */
#include "settings_forms.h"

#include "slideshow.h"

namespace ovrelle {
namespace {

// True for an existing folder ("C:\PICS\" and "C:\PICS" alike).
bool DirectoryExists(std::string dir) {
  // "C:\" keeps its backslash, because "C:" alone means the current folder of that drive.
  if (dir.size() > 3 && dir.back() == '\\') dir.pop_back();
  DWORD a = GetFileAttributes(dir.c_str());
  // INVALID_FILE_ATTRIBUTES has every bit set and would pass the folder test, so it is ruled out
  // first.
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

TForm1::TForm1(TForm3* browse) : browse_(browse) {
  Caption = "Ovrelle Settings";
  BorderStyle = vcl::TBorderStyle::Dialog;
  Position = vcl::TPosition::ScreenCenter;
  Width = 330;
  Height = 200;
  GroupBox1.SetBounds(8, 8, 308, 52);
  Edit1.SetBounds(16, 28, 206, 22);
  Button3.SetBounds(228, 27, 80, 24);
  GroupBox2.SetBounds(8, 68, 308, 52);
  SpinEdit1.SetBounds(16, 88, 80, 22);
  Button1.SetBounds(8, 132, 96, 26);
  Button2.SetBounds(114, 132, 96, 26);
  Button4.SetBounds(220, 132, 96, 26);
  OnCreate = [this] { FormCreate(); };
  Button1.OnClick = [this] { Button1Click(); };
  Button2.OnClick = [this] { Close(); };
  Button1.Default = true;
  Button2.Cancel = true;
  Button3.OnClick = [this] {
    if (browse_) browse_->ShowModal();
  };
  Button4.OnClick = [this] { Button4Click(); };
}

void TForm1::FormCreate() {
  vcl::TRegistry reg(HKEY_CURRENT_USER);
  // Without a key the controls keep their initial values; merely opening the form does not create
  // one.
  if (!reg.OpenKey(kSettingsKey, false)) return;
  Edit1.SetText(reg.ReadString("Directory").value_or(""));
  SpinEdit1.SetValue(reg.ReadInteger("Display Time").value_or(SpinEdit1.MinValue()));
}

void TForm1::Button1Click() {
  std::string dir = Edit1.Text();
  // The saver appends file names directly to this text, so "C:\PICS" is stored as "C:\PICS\".
  if (dir.empty() || dir.back() != '\\') dir += '\\';
  if (!DirectoryExists(dir)) {
    vcl::Application().MessageBox(kInvalidDirectory, Caption, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  vcl::TRegistry reg(HKEY_CURRENT_USER);
  // Creates the key if needed; the first failure stops the chain and leaves the form open with the
  // input kept.
  if (!reg.OpenKey(kSettingsKey, true) || !reg.WriteString("Directory", dir) ||
      !reg.WriteInteger("Display Time", SpinEdit1.Value())) {
    vcl::Application().MessageBox("The settings could not be saved.", Caption, MB_OK | MB_ICONSTOP);
    return;
  }
  Close();
}

void TForm1::Button4Click() {
  vcl::Application().MessageBox(
      "Ovrelle Version 1.0\n\nShows the JPEG pictures of a folder, one at a time, drifting over the screen.",
      "About Ovrelle", MB_OK | MB_ICONINFORMATION);
}

TForm3::TForm3() {
  Caption = "Browse for JPEG Directory";
  BorderStyle = vcl::TBorderStyle::Dialog;
  Position = vcl::TPosition::ScreenCenter;
  Width = 420;
  Height = 290;
  FileListBox1.Mask = "*.jpg";
  FileListBox1.SetBounds(8, 8, 190, 200);
  DirectoryListBox1.SetBounds(208, 8, 196, 170);
  DriveComboBox1.SetBounds(208, 186, 196, 120);
  Label1.SetBounds(8, 216, 396, 16);
  Label1.Font.Bold = true;
  Button1.SetBounds(208, 236, 96, 26);
  Button2.SetBounds(308, 236, 96, 26);
  // The handlers are not set yet, so the lists are matched to the starting folder by hand.
  FileListBox1.SetDirectory(DirectoryListBox1.Directory());
  DriveComboBox1.SetDrive(DirectoryListBox1.Drive());
  DriveComboBox1.OnChange = [this] {
    DirectoryListBox1.SetDrive(DriveComboBox1.Drive());
    changed();
  };
  DirectoryListBox1.OnChange = [this] {
    FileListBox1.SetDirectory(DirectoryListBox1.Directory());
    changed();
  };
  Button1.OnClick = [this] { Button1Click(); };
  Button2.OnClick = [this] { Close(); };
  Button1.Default = true;
  Button2.Cancel = true;
}

void TForm3::changed() { Label1.SetCaption(DirectoryListBox1.Directory()); }

void TForm3::Button1Click() {
  if (Settings) Settings->Edit1.SetText(Label1.Caption());
  Close();
}

void RunSettings() {
  // Declared first so that it is destroyed last: TForm1 holds a plain pointer to it for its whole
  // life.
  auto browse = std::make_unique<TForm3>();
  auto settings = vcl::CreateForm<TForm1>(browse.get());
  browse->Settings = settings.get();
  vcl::Application().AddForm(browse.get());
  browse->DoCreate();
  vcl::Application().Run();
}

}  // namespace ovrelle
