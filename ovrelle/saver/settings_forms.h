// The settings form TForm1 (the picture folder and the seconds per picture, stored in
// the registry) and the folder form TForm3 that chooses the folder.
#pragma once
#include <string>

#include "frameworks/vcl/vcl.h"

namespace ovrelle {

inline constexpr const char* kInvalidDirectory =
    "The specified directory is not valid. You must choose a valid directory to continue.";

class TForm3;

class TForm1 : public vcl::TForm {
 public:
  explicit TForm1(TForm3* browse = nullptr);
  void Button1Click();  // OK
  void Button4Click();  // About

  vcl::TGroupBox GroupBox1{this, 101, "Directory:"};
  vcl::TEdit Edit1{this, 102};
  vcl::TButton Button3{this, 103, "Browse..."};
  vcl::TGroupBox GroupBox2{this, 104, "Display Time (seconds):"};
  vcl::TSpinEdit SpinEdit1{this, 105, 106, 5, 600};
  vcl::TButton Button1{this, 1, "OK"};
  vcl::TButton Button2{this, 2, "Cancel"};
  vcl::TButton Button4{this, 107, "About..."};

 private:
  void FormCreate();
  TForm3* browse_;
};

class TForm3 : public vcl::TForm {
 public:
  TForm3();
  TForm1* Settings = nullptr;  // receives the chosen folder
  void Button1Click();

  vcl::TFileListBox FileListBox1{this, 201};
  vcl::TDirectoryListBox DirectoryListBox1{this, 202};
  vcl::TDriveComboBox DriveComboBox1{this, 203};
  vcl::TLabel Label1{this, 204, ""};
  vcl::TButton Button1{this, 1, "OK"};
  vcl::TButton Button2{this, 2, "Cancel"};

 private:
  void changed();
};

// Shows the settings form until it closes.
void RunSettings();

}  // namespace ovrelle
