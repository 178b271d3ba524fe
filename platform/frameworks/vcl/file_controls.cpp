// Group boxes, spin edits, gauges, and the file, folder and drive lists of file
// choosers, over the platform's standard controls and its file search.
#include <algorithm>
#include <cctype>

#include "frameworks/vcl/vcl.h"

namespace vcl {
namespace {

// False for a missing path as well as for a plain file.
bool is_folder(const std::string& path) {
  DWORD a = GetFileAttributes(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

std::string with_backslash(const std::string& dir) {
  return !dir.empty() && dir.back() == '\\' ? dir : dir + "\\";
}

// The casts matter: tolower is undefined for negative values, which accented letters can have as
// plain char.
bool less_nocase(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
  });
}

// Names in `dir` matching `mask`: folders when `folders`, else files.
std::vector<std::string> names_in(const std::string& dir, const std::string& mask, bool folders) {
  std::vector<std::string> out;
  WIN32_FIND_DATA fd{};
  HANDLE h = FindFirstFile((with_backslash(dir) + mask).c_str(), &fd);
  // A missing folder and a mask without matches both give an empty list.
  if (h == INVALID_HANDLE_VALUE) return out;
  do {
    std::string n = fd.cFileName;
    bool folder = (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    // In a do-while loop, continue still evaluates the condition, so FindNextFile moves on past
    // skipped entries. Hidden entries are left out as well.
    if (n == "." || n == ".." || folder != folders || (fd.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN)) continue;
    out.push_back(n);
  } while (FindNextFile(h, &fd));
  FindClose(h);
  // The search returns names in the file system's order, so they are sorted here for display.
  std::sort(out.begin(), out.end(), less_nocase);
  return out;
}

// A full folder path with each name as the disk spells it (look-ups ignore case).
std::string disk_case(const std::string& full) {
  // Needs a path that starts with a drive root such as C:\; SetDirectory checks the length and the
  // colon beforehand.
  std::string out = full.substr(0, 3);
  out[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[0])));
  std::size_t start = 3;
  while (start < full.size()) {
    std::size_t end = full.find('\\', start);
    if (end == std::string::npos) end = full.size();
    std::string name = full.substr(start, end - start);
    WIN32_FIND_DATA fd{};
    // Searching for the exact name returns it as stored: for c:\data\sub2 this gives DATA, then
    // SUB2 inside C:\DATA. A name that is not found stays as given.
    HANDLE h = FindFirstFile((with_backslash(out) + name).c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
      name = fd.cFileName;
      FindClose(h);
    }
    out = with_backslash(out) + name;
    start = end + 1;
  }
  return out;
}

// The messages are parameters because list boxes and combo boxes use different ones for the same
// two steps.
void fill_list(HWND list, UINT reset, UINT add, const std::vector<std::string>& items) {
  SendMessage(list, reset, 0, 0);
  for (const auto& s : items) SendMessage(list, add, 0, reinterpret_cast<LPARAM>(s.c_str()));
}

}  // namespace

// ---- Group box, spin edit, gauge ----------------------------------------------------------

TGroupBox::TGroupBox(TForm* owner, int id, const std::string& caption)
    : TControl(owner, id, "BUTTON", BS_GROUPBOX) {
  caption_ = caption;
}

TSpinEdit::TSpinEdit(TForm* owner, int id, int arrows_id, int min, int max)
    : TEdit(owner, id), min_(min), max_(std::max(min, max)), arrows_(owner, arrows_id, this, min, max) {
  // No window exists yet; the up-down passes the number to the edit as stored text, so Value()
  // works from the start.
  SetValue(min);
}

// Read from the text on each call. Typing 601 with a maximum of 600 returns 600, though the edit
// still shows 601.
int TSpinEdit::Value() const {
  auto v = TryStrToInt(Text());
  return std::clamp(v.value_or(min_), min_, max_);
}

// Goes through the arrows so that their position and the edit's text stay the same.
void TSpinEdit::SetValue(int v) { arrows_.SetPosition(std::clamp(v, min_, max_)); }

// The arrows take the right 16 pixels: a width of 60 gives an edit of 44 with the arrows starting
// at l + 44.
void TSpinEdit::SetBounds(int l, int t, int w, int h) {
  TControl::SetBounds(l, t, w - 16, h);
  arrows_.SetBounds(l + w - 16, t, 16, h);
}

TGauge::TGauge(TForm* owner, int id) : TControl(owner, id, PROGRESS_CLASS, 0) {}

void TGauge::Apply() {
  SendMessage(hwnd_, PBM_SETRANGE, 0, MAKELPARAM(0, 100));
  SendMessage(hwnd_, PBM_SETPOS, static_cast<WPARAM>(progress_), 0);
}

void TGauge::SetProgress(int p) {
  progress_ = std::clamp(p, 0, 100);
  if (hwnd_) SendMessage(hwnd_, PBM_SETPOS, static_cast<WPARAM>(progress_), 0);
}

// ---- File list ----------------------------------------------------------------------------

TFileListBox::TFileListBox(TForm* owner, int id)
    : TControl(owner, id, "LISTBOX", WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY) {}

// The files are listed once, with the mask as it is now; a later change of Mask or of the disk
// shows only after another call.
void TFileListBox::SetDirectory(const std::string& dir) {
  dir_ = dir;
  items_ = names_in(dir, Mask, false);
  if (hwnd_) Apply();
}

void TFileListBox::Apply() { fill_list(hwnd_, LB_RESETCONTENT, LB_ADDSTRING, items_); }

// ---- Folder list --------------------------------------------------------------------------

TDirectoryListBox::TDirectoryListBox(TForm* owner, int id)
    : TControl(owner, id, "LISTBOX", WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY) {
  char cwd[MAX_PATH] = {};
  GetCurrentDirectory(sizeof cwd, cwd);
  dir_ = cwd;
  if (dir_.size() > 3 && dir_.back() == '\\') dir_.pop_back();
  fill();
}

// Rebuilds lines_ and paths_ together. They must keep the same length and order, because a line's
// index in the list box is used to look up its path.
void TDirectoryListBox::fill() {
  lines_.clear();
  paths_.clear();
  // The drive's root, each folder down to the current one, then its sub-folders.
  std::string path = dir_.substr(0, 3);
  lines_.push_back(path);
  paths_.push_back(path);
  // For C:\DATA\SUB2 the lines are the root, DATA after 2 spaces, SUB2 after 4, and then its
  // sub-folders after 6.
  std::size_t depth = 1, start = 3;
  while (start < dir_.size()) {
    std::size_t end = dir_.find('\\', start);
    if (end == std::string::npos) end = dir_.size();
    path = dir_.substr(0, end);
    lines_.push_back(std::string(depth * 2, ' ') + dir_.substr(start, end - start));
    paths_.push_back(path);
    ++depth;
    start = end + 1;
  }
  for (const auto& n : names_in(dir_, "*", true)) {
    lines_.push_back(std::string(depth * 2, ' ') + n);
    paths_.push_back(with_backslash(dir_) + n);
  }
  if (hwnd_) Apply();
}

void TDirectoryListBox::Apply() {
  fill_list(hwnd_, LB_RESETCONTENT, LB_ADDSTRING, lines_);
  // The current folder is the selected line.
  std::size_t current = 0;
  for (std::size_t i = 0; i < paths_.size(); ++i)
    if (paths_[i].size() <= dir_.size() && dir_.compare(0, paths_[i].size(), paths_[i]) == 0) current = i;
  SendMessage(hwnd_, LB_SETCURSEL, current, 0);
}

bool TDirectoryListBox::SetDirectory(const std::string& dir) {
  // Only an existing folder given with its drive is accepted; a refusal leaves the list and dir_
  // untouched.
  if (dir.size() < 3 || dir[1] != ':' || !is_folder(dir)) return false;
  char full[MAX_PATH] = {};
  if (!GetFullPathName(dir.c_str(), sizeof full, full, nullptr)) return false;
  std::string d = full;
  if (d.size() > 3 && d.back() == '\\') d.pop_back();
  d = disk_case(d);
  bool changed = d != dir_;
  dir_ = d;
  // Refilled even without a change, which picks up new sub-folders, and before OnChange, so the
  // handler sees the new list.
  fill();
  if (changed && OnChange) OnChange();
  return true;
}

void TDirectoryListBox::SetDrive(char drive) {
  std::string root = {static_cast<char>(std::toupper(static_cast<unsigned char>(drive))), ':', '\\'};
  // Choosing the drive already open keeps the current folder instead of jumping to its root.
  if (std::toupper(static_cast<unsigned char>(Drive())) != root[0]) SetDirectory(root);
}

void TDirectoryListBox::OpenItem(int index) {
  // The range check also covers the -1 that the list box returns when nothing is selected. The
  // argument refers into paths_, which fill() clears, so SetDirectory must finish with it before
  // refilling.
  if (index >= 0 && index < static_cast<int>(paths_.size())) SetDirectory(paths_[static_cast<std::size_t>(index)]);
}

bool TDirectoryListBox::Notify(UINT msg, WPARAM wp, LPARAM) {
  if (msg != WM_COMMAND || HIWORD(wp) != LBN_DBLCLK) return false;
  OpenItem(static_cast<int>(SendMessage(hwnd_, LB_GETCURSEL, 0, 0)));
  return true;
}

bool TDirectoryListBox::KeyDown(WPARAM key) {
  if (key != VK_RETURN) return false;
  OpenItem(static_cast<int>(SendMessage(hwnd_, LB_GETCURSEL, 0, 0)));
  return true;
}

// ---- Drive list ---------------------------------------------------------------------------

TDriveComboBox::TDriveComboBox(TForm* owner, int id)
    : TControl(owner, id, "COMBOBOX", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP) {
  DWORD mask = GetLogicalDrives();
  for (int i = 0; i < 26; ++i)
    if (mask & (1u << i)) drives_.push_back(static_cast<char>('A' + i));
  char cwd[MAX_PATH] = {};
  if (GetCurrentDirectory(sizeof cwd, cwd) && cwd[0]) drive_ = static_cast<char>(std::toupper(static_cast<unsigned char>(cwd[0])));
}

void TDriveComboBox::Apply() {
  std::vector<std::string> names;
  // Stays -1, no selection, if the current drive is not in the list. Names follow the order of
  // drives_, so Notify can use the selected index directly.
  int index = -1;
  for (char d : drives_) {
    if (d == drive_) index = static_cast<int>(names.size());
    names.push_back(std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(d)))) + ":");
  }
  fill_list(hwnd_, CB_RESETCONTENT, CB_ADDSTRING, names);
  SendMessage(hwnd_, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void TDriveComboBox::SetDrive(char d) {
  d = static_cast<char>(std::toupper(static_cast<unsigned char>(d)));
  // A drive that does not exist and the one already chosen are both ignored, without OnChange.
  if (std::find(drives_.begin(), drives_.end(), d) == drives_.end() || d == drive_) return;
  drive_ = d;
  if (hwnd_) Apply();
  if (OnChange) OnChange();
}

bool TDriveComboBox::Notify(UINT msg, WPARAM wp, LPARAM) {
  if (msg != WM_COMMAND || HIWORD(wp) != CBN_SELCHANGE) return false;
  int i = static_cast<int>(SendMessage(hwnd_, CB_GETCURSEL, 0, 0));
  // drive_ still holds the old letter here, which is how SetDrive sees a change and calls
  // OnChange. Its refill selects by message, which sends no further CBN_SELCHANGE.
  if (i >= 0 && i < static_cast<int>(drives_.size())) SetDrive(drives_[static_cast<std::size_t>(i)]);
  return true;
}

}  // namespace vcl
