// List controls of the forms run time and the small controls that go with them: list
// and combo boxes, option buttons, a numeric spin box, and the drive, folder and file
// lists that browse the Windows paths of the platform. Each keeps its items itself, so
// they can be filled before the form has a window and survive its re-creation.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "frameworks/forms/forms.h"

namespace forms {

// Whether a file name matches one of the wildcard patterns ("*" any run, "?" one
// character) of a list separated by ";"; case is ignored.
bool MatchesPattern(const std::string& name, const std::string& patterns);

// A list box: items in the order added; ListIndex -1 when none is chosen.
class ListBox : public WindowedControl {
 public:
  ListBox(Form* form, std::string name, int id);
  void AddItem(const std::string& text, int index = -1);
  // Out-of-range indexes raise error 5.
  void RemoveItem(int index);
  void Clear();
  int ListCount() const { return static_cast<int>(items_.size()); }
  const std::string& List(int index) const;
  const std::vector<std::string>& Items() const { return items_; }
  int ListIndex() const { return index_sel_; }
  // Choosing an item (or -1 for none) runs Click, as the user's choice does.
  void SetListIndex(int index);
  std::string Text() const { return index_sel_ >= 0 ? items_[static_cast<size_t>(index_sel_)] : ""; }
  std::function<void()> OnClick, OnDblClick;
  void Notify(WORD code) override;
  // What a double click on the chosen item does (for scripts and tests too).
  void DblClick();

 protected:
  ListBox(Form* form, std::string name, int id, const char* cls, DWORD style);
  void Apply() override;
  void refill();
  std::vector<std::string> items_;
  int index_sel_ = -1;
  bool combo_ = false;
};

// A drop-down list of fixed choices.
class ComboBox : public ListBox {
 public:
  ComboBox(Form* form, std::string name, int id);
  // Chooses the item of that text; false (and no change) when there is none.
  bool SetText(const std::string& text);
};

// An option button: choosing one clears the others of the same form and group.
class OptionButton : public WindowedControl {
 public:
  OptionButton(Form* form, std::string name, int id, const std::string& caption, int group = 0);
  int Group;
  bool Value() const { return value_; }
  // Setting it on runs Click and clears the group's other buttons.
  void SetValue(bool on);
  std::function<void()> OnClick;
  void Notify(WORD code) override;

 protected:
  void Apply() override;
  bool value_ = false;
};

// A number held to Min..Max in a text box with a down and an up button. A typed value
// counts when it is read; one that is no number gives Min.
class SpinBox {
 public:
  SpinBox(Form* form, std::string name, int id, int min, int max, int value);
  TextBox Text1;
  CommandButton Down, Up;
  int Min, Max;
  int Value() const;
  void SetValue(int v);
  void Move(int left, int top, int width, int height);
  std::function<void()> OnChange;
};

// The drives of the platform ("c:", "z:" ...); Drive is the chosen one.
class DriveListBox : public ComboBox {
 public:
  DriveListBox(Form* form, std::string name, int id);
  std::string Drive() const { return Text(); }
  // Chooses the drive of a path's first letter; false when there is no such drive.
  bool SetDrive(const std::string& drive);
  std::function<void()> OnChange;
};

// The folders under Path, after ".." when Path has a parent; a double click (or
// SetPath) moves into one and runs Change.
class DirListBox : public ListBox {
 public:
  DirListBox(Form* form, std::string name, int id);
  const std::string& Path() const { return path_; }
  // False (and no change) when the folder does not exist.
  bool SetPath(const std::string& path);
  std::function<void()> OnChange;

 private:
  std::string path_;
};

// The files of Path that match Pattern, sorted without regard to case.
class FileListBox : public ListBox {
 public:
  FileListBox(Form* form, std::string name, int id);
  std::string Pattern = "*.*";
  const std::string& Path() const { return path_; }
  void SetPath(const std::string& path);
  void Refresh();
  // The chosen file's full path ("" when none).
  std::string FullName() const;

 private:
  std::string path_;
};

// The joining of a folder and a name with one "\" between.
std::string JoinPath(const std::string& folder, const std::string& name);

}  // namespace forms
