// List and combo boxes, option buttons, spin boxes and the drive, folder and file lists.
#include "frameworks/forms/lists.h"

#include <algorithm>
#include <cctype>

namespace forms {
namespace {

// Keeps the items and the choice of list controls in memory and mirrors them into a window when
// there is one. Adding and removing change items_ and index_sel_ first, then refill() rebuilds the
// window's content; the other way round, Notify() reads the user's choice back from the window. A
// new choice runs OnClick, which the drive list passes on as OnChange, while the folder list hangs
// its moves on OnDblClick. Folder and file lists take their names from entries(), and option
// buttons and the spin box keep their own state in the same manner.
char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// On a mismatch the last "*" takes one more character and matching resumes after it. "a*b*c"
// against "aXbX" uses up the text with "c" still unmatched, so the answer is false.
bool glob(const char* p, const char* pe, const char* s, const char* se) {
  // Iterative wildcard match with one back-track point for the last "*".
  const char* star = nullptr;
  const char* resume = nullptr;
  while (s < se) {
    if (p < pe && (*p == '?' || lower(*p) == lower(*s))) {
      ++p, ++s;
    } else if (p < pe && *p == '*') {
      star = p++, resume = s;
    } else if (star) {
      p = star + 1, s = ++resume;
    } else {
      return false;
    }
  }
  while (p < pe && *p == '*') ++p;
  return p == pe;
}

std::string trim(const std::string& s) {
  size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
  return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// The entries of a folder: folders or files, sorted without regard to case.
std::vector<std::string> entries(const std::string& folder, bool dirs) {
  std::vector<std::string> out;
  WIN32_FIND_DATA fd{};
  HANDLE h = FindFirstFile(JoinPath(folder, "*").c_str(), &fd);
  // A folder that can't be searched gives the same empty list as one with nothing in it.
  if (h == INVALID_HANDLE_VALUE) return out;
  do {
    std::string n = fd.cFileName;
    if (n == "." || n == "..") continue;
    if (((fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) == dirs) out.push_back(n);
  } while (FindNextFile(h, &fd));
  FindClose(h);
  // Names are compared in lower case, so "a.jpg" comes before "b.BMP", where plain byte order
  // would put capitals first.
  std::sort(out.begin(), out.end(), [](const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return lower(x) < lower(y); });
  });
  return out;
}

}  // namespace

bool MatchesPattern(const std::string& name, const std::string& patterns) {
  size_t start = 0;
  // The bound includes size() so that an empty list ends normally: its one empty pattern is
  // skipped and start moves past the end.
  while (start <= patterns.size()) {
    size_t end = patterns.find(';', start);
    if (end == std::string::npos) end = patterns.size();
    std::string p = trim(patterns.substr(start, end - start));
    // Empty patterns match nothing, so ";;" refuses every name; spaces around a pattern are
    // dropped, so " *.b " accepts "a.b".
    if (!p.empty() && glob(p.data(), p.data() + p.size(), name.data(), name.data() + name.size())) return true;
    start = end + 1;
  }
  return false;
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  // A drive's root already ends in a backslash: "C:\" and "x" give "C:\x", while "C:\PICS" gets
  // one added.
  return folder.back() == '\\' ? folder + name : folder + "\\" + name;
}

// ---- List box -----------------------------------------------------------------------------

ListBox::ListBox(Form* form, std::string name, int id)
    : ListBox(form, std::move(name), id, "LISTBOX", LBS_NOTIFY | WS_VSCROLL | WS_BORDER) {}

ListBox::ListBox(Form* form, std::string name, int id, const char* cls, DWORD style)
    : WindowedControl(form, std::move(name), id, cls, style) {}

void ListBox::refill() {
  // Without a window there is nothing to do: the items wait in items_ until Apply() sends them.
  if (!hwnd_) return;
  SendMessage(hwnd_, combo_ ? CB_RESETCONTENT : LB_RESETCONTENT, 0, 0);
  for (const auto& s : items_)
    SendMessage(hwnd_, combo_ ? CB_ADDSTRING : LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.c_str()));
  // Resetting the content lost the window's selection, so it is set again; -1 leaves none
  // selected.
  SendMessage(hwnd_, combo_ ? CB_SETCURSEL : LB_SETCURSEL, static_cast<WPARAM>(index_sel_), 0);
}

void ListBox::Apply() { refill(); }

void ListBox::AddItem(const std::string& text, int index) {
  if (index < -1 || index > ListCount()) Raise(5);
  if (index == -1) index = ListCount();
  items_.insert(items_.begin() + index, text);
  // The choice stays with its item: with item 1 chosen, inserting at 0 makes it 2. With none
  // chosen, -1 is below any index and stays.
  if (index_sel_ >= index) ++index_sel_;
  refill();
}

void ListBox::RemoveItem(int index) {
  if (index < 0 || index >= ListCount()) Raise(5);
  items_.erase(items_.begin() + index);
  // Removing the chosen item leaves none chosen, and no Click runs for it.
  if (index_sel_ == index) index_sel_ = -1;
  else if (index_sel_ > index) --index_sel_;
  refill();
}

void ListBox::Clear() {
  items_.clear();
  index_sel_ = -1;
  refill();
}

const std::string& ListBox::List(int index) const {
  if (index < 0 || index >= ListCount()) Raise(5);
  return items_[static_cast<size_t>(index)];
}

void ListBox::SetListIndex(int index) {
  if (index < -1 || index >= ListCount()) Raise(380);
  // Stored before OnClick runs, so a handler that reads ListIndex() or Text() sees the new choice.
  // LB_SETCURSEL and CB_SETCURSEL send no notification, so Click runs once.
  index_sel_ = index;
  if (hwnd_) SendMessage(hwnd_, combo_ ? CB_SETCURSEL : LB_SETCURSEL, static_cast<WPARAM>(index), 0);
  if (OnClick) OnClick();
}

void ListBox::DblClick() {
  if (OnDblClick) OnDblClick();
}

void ListBox::Notify(WORD code) {
  if (!hwnd_) return;
  if (!combo_ && (code == LBN_SELCHANGE || code == LBN_DBLCLK)) {
    int i = static_cast<int>(SendMessage(hwnd_, LB_GETCURSEL, 0, 0));
    // Click is skipped when the choice hasn't changed, unlike in SetListIndex(). The range check
    // keeps index_sel_ valid for Text().
    if (i != index_sel_ && i >= -1 && i < ListCount()) {
      index_sel_ = i;
      if (OnClick) OnClick();
    }
    // The choice was brought up to date above, so the handler acts on the item under the double
    // click.
    if (code == LBN_DBLCLK) DblClick();
  } else if (combo_ && code == CBN_SELCHANGE) {
    int i = static_cast<int>(SendMessage(hwnd_, CB_GETCURSEL, 0, 0));
    if (i >= -1 && i < ListCount() && i != index_sel_) {
      index_sel_ = i;
      if (OnClick) OnClick();
    }
  }
}

ComboBox::ComboBox(Form* form, std::string name, int id)
    : ListBox(form, std::move(name), id, "COMBOBOX", CBS_DROPDOWNLIST | WS_VSCROLL) {
  // Must be set before items reach a window, since it picks the CB_ messages over the LB_ ones.
  combo_ = true;
}

bool ComboBox::SetText(const std::string& text) {
  // The comparison is exact, case included, and the first of equal items wins.
  for (int i = 0; i < ListCount(); ++i)
    if (items_[static_cast<size_t>(i)] == text) {
      SetListIndex(i);
      return true;
    }
  return false;
}

// ---- Option buttons and spin boxes --------------------------------------------------------

OptionButton::OptionButton(Form* form, std::string name, int id, const std::string& caption, int group)
    : WindowedControl(form, std::move(name), id, "BUTTON", BS_RADIOBUTTON), Group(group) {
  caption_ = caption;
}

void OptionButton::Apply() { SendMessage(hwnd_, BM_SETCHECK, value_ ? 1 : 0, 0); }

// Turning a button on, even one already on, runs Click; turning it off runs none and leaves the
// group with no choice. BS_RADIOBUTTON doesn't check itself, so the mark is sent here.
void OptionButton::SetValue(bool on) {
  if (on == value_) {
    if (on && OnClick) OnClick();
    return;
  }
  value_ = on;
  if (hwnd_) SendMessage(hwnd_, BM_SETCHECK, on ? 1 : 0, 0);
  if (!on) return;
  if (form_)
    for (Control* c : form_->Controls())
      if (auto* o = dynamic_cast<OptionButton*>(c); o && o != this && o->Group == Group && o->value_) {
        // The others are cleared directly and before OnClick, so the handler finds one button on
        // in the group.
        o->value_ = false;
        if (o->hwnd_) SendMessage(o->hwnd_, BM_SETCHECK, 0, 0);
      }
  if (OnClick) OnClick();
}

void OptionButton::Notify(WORD code) {
  if (code == BN_CLICKED && enabled_) SetValue(true);
}

// Takes three ids in a row: id for the text, id + 1 for Down, id + 2 for Up. The handlers hold
// this, so the object must stay at its address.
SpinBox::SpinBox(Form* form, std::string name, int id, int min, int max, int value)
    : Text1(form, name + ".Text", id), Down(form, name + ".Down", id + 1, "<"), Up(form, name + ".Up", id + 2, ">"),
      Min(min), Max(max) {
  SetValue(value);
  Down.OnClick = [this] { SetValue(Value() - 1); };
  Up.OnClick = [this] { SetValue(Value() + 1); };
  Down.TabStop = Up.TabStop = false;
}

int SpinBox::Value() const {
  std::string t = trim(Text1.Text());
  long v = 0;
  size_t i = 0;
  bool neg = !t.empty() && t[0] == '-';
  if (neg) ++i;
  // Empty text or a lone "-" gives Min.
  if (i >= t.size()) return Min;
  for (; i < t.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(t[i]))) return Min;
    // The cap stops a long run of digits from growing without end; "99999999999" stops at
    // 1000000000 and is then brought down to Max.
    v = std::min(v * 10 + (t[i] - '0'), 1000000000L);
  }
  if (neg) v = -v;
  return static_cast<int>(std::clamp<long>(v, Min, Max));
}

void SpinBox::SetValue(int v) {
  // Min must not exceed Max, as std::clamp requires. OnChange runs even when the clamped number
  // equals the old one.
  v = std::clamp(v, Min, Max);
  Text1.SetText(std::to_string(v));
  if (OnChange) OnChange();
}

void SpinBox::Move(int left, int top, int width, int height) {
  // Each button takes a quarter of the width, at most 300: a width of 2400 leaves 1800 for the
  // text, 800 leaves 400.
  int b = std::min(width / 4, 300);
  Text1.Move(left, top, width - 2 * b, height);
  Down.Move(left + width - 2 * b, top, b, height);
  Up.Move(left + width - b, top, b, height);
}

// ---- Drive, folder and file lists ---------------------------------------------------------

DriveListBox::DriveListBox(Form* form, std::string name, int id) : ComboBox(form, std::move(name), id) {
  DWORD mask = GetLogicalDrives();
  for (int d = 0; d < 26; ++d)
    if (mask & (1u << d)) AddItem(std::string(1, static_cast<char>('a' + d)) + ":");
  // Set directly, so the first drive is chosen without a Click.
  if (ListCount()) index_sel_ = 0;
  // Change hangs on OnClick; a program that replaces OnClick no longer gets OnChange.
  OnClick = [this] {
    if (OnChange) OnChange();
  };
}

bool DriveListBox::SetDrive(const std::string& drive) {
  if (drive.empty()) return false;
  // The items are lower case and SetText() compares exactly, so "C:\WINDOWS" is looked up as "c:".
  return SetText(std::string(1, lower(drive[0])) + ":");
}

DirListBox::DirListBox(Form* form, std::string name, int id) : ListBox(form, std::move(name), id) {
  OnDblClick = [this] {
    if (ListIndex() < 0) return;
    // A copy is needed, as SetPath() empties the items.
    std::string item = Text();
    if (item == "..") {
      std::string p = path_;
      size_t cut = p.find_last_of('\\');
      if (cut == std::string::npos) return;
      p = p.substr(0, cut);
      if (p.size() == 2) p += "\\";  // the drive's root keeps its backslash
      SetPath(p);
    } else {
      SetPath(JoinPath(path_, item));
    }
  };
}

bool DirListBox::SetPath(const std::string& path) {
  std::string p = path;
  // Brings the path to one form: "C:" becomes "C:\" and "C:\PICS\" becomes "C:\PICS". The length
  // test for ".." below relies on this.
  if (p.size() == 2 && p[1] == ':') p += "\\";
  if (p.size() > 3 && p.back() == '\\') p.pop_back();
  DWORD a = GetFileAttributes(p.c_str());
  // Refused before any member changes, so the old folder and its list stay.
  if (a == INVALID_FILE_ATTRIBUTES || !(a & FILE_ATTRIBUTE_DIRECTORY)) return false;
  path_ = p;
  items_.clear();
  index_sel_ = -1;
  if (path_.size() > 3) items_.push_back("..");
  for (auto& d : entries(path_, true)) items_.push_back(d);
  refill();
  // Runs last, so a handler reads the new Path() and items.
  if (OnChange) OnChange();
  return true;
}

FileListBox::FileListBox(Form* form, std::string name, int id) : ListBox(form, std::move(name), id) {}

void FileListBox::SetPath(const std::string& path) {
  path_ = path;
  Refresh();
}

void FileListBox::Refresh() {
  // Reads the folder again and drops the choice, without running Click. A changed Pattern takes
  // effect here.
  items_.clear();
  index_sel_ = -1;
  for (auto& f : entries(path_, false))
    if (MatchesPattern(f, Pattern)) items_.push_back(f);
  refill();
}

std::string FileListBox::FullName() const { return ListIndex() < 0 ? "" : JoinPath(path_, Text()); }

}  // namespace forms
