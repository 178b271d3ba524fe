// GetOpenFileName and GetSaveFileName: the layer's own file dialog, in its open and
// save forms.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "kernel/paths.h"
#include "shell/folder_paths.h"
#include "user/dialogs/dialog_internal.h"
#include "win_commdlg.h"
#include "win_dialog.h"
#include "win_file.h"
#include "win_user.h"

namespace {

constexpr int kFolderText = 1088;  // stc1
constexpr int kList = 1120;        // lst1
constexpr int kFolders = 1121;     // lst2: a template's own folder list
constexpr int kTypes = 1136;       // cmb1
constexpr int kDrives = 1137;      // cmb2
constexpr int kName = 1152;        // edt1
constexpr int kHelp = 1038;        // pshHelp

// The drives there are: C: (the root's) and Z: (the host's "/").
constexpr const char* kDriveNames[] = {"c:", "z:"};

thread_local DWORD last_error = 0;

struct FileDialog {
  OPENFILENAME* ofn = nullptr;
  bool save = false;
  std::string folder;  // full Windows path, without a trailing separator but for "C:\"
  std::vector<std::pair<std::string, std::string>> filters;  // (description, patterns)
  int filter = 0;
  std::string typed;  // a pattern typed into the name field, shown instead of the filter's
  std::string name;   // the first name, for a template without a name field
  DWORD error = 0;
  bool multi() const { return !save && (ofn->Flags & OFN_ALLOWMULTISELECT); }
  const char* title() const { return ofn->lpstrTitle ? ofn->lpstrTitle : save ? "Save As" : "Open"; }
};

using plat::shell::folder_of;
using plat::shell::is_folder;
using plat::shell::join;

std::vector<std::pair<std::string, std::string>> parse_filters(LPCSTR f) {
  std::vector<std::pair<std::string, std::string>> out;
  while (f && *f) {
    std::string desc = f;
    f += desc.size() + 1;
    std::string pats = *f ? f : "*.*";
    if (*f) f += pats.size() + 1;
    out.emplace_back(desc, pats);
  }
  if (out.empty()) out.emplace_back("", "*.*");
  return out;
}

// Entries of one folder: subfolders (kept as "[name]") first, then the files that one
// of the patterns matches; hidden entries left out.
// A template with a folder list of its own (1121) gets the subfolders there and only
// the files in 1120.
void fill_list(HWND dlg, FileDialog& fd) {
  HWND list = GetDlgItem(dlg, kList);
  HWND folders = GetDlgItem(dlg, kFolders);
  SendMessage(list, LB_RESETCONTENT, 0, 0);
  SendMessage(folders, LB_RESETCONTENT, 0, 0);
  SetDlgItemText(dlg, kFolderText, fd.folder.c_str());
  SendDlgItemMessage(dlg, kDrives, CB_SETCURSEL,
                     static_cast<WPARAM>(std::toupper(static_cast<unsigned char>(fd.folder[0])) == 'Z' ? 1 : 0), 0);
  auto add = [&](const std::string& text, LPARAM is_folder) {
    HWND to = is_folder && folders ? folders : list;
    if (!to) return;
    LRESULT i = SendMessage(to, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    if (i >= 0) SendMessage(to, LB_SETITEMDATA, static_cast<WPARAM>(i), is_folder);
  };
  if (fd.folder.size() > 3) add("[..]", 1);
  WIN32_FIND_DATA d;
  HANDLE h = FindFirstFile(join(fd.folder, "*").c_str(), &d);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      std::string n = d.cFileName;
      if (n != "." && n != ".." && (d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
          !(d.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN))
        add("[" + n + "]", 1);
    } while (FindNextFile(h, &d));
    FindClose(h);
  }
  std::vector<std::string> files;
  std::string pats = fd.typed.empty() ? fd.filters[static_cast<size_t>(fd.filter)].second : fd.typed;
  size_t at = 0;
  while (at <= pats.size()) {
    size_t semi = std::min(pats.find(';', at), pats.size());
    std::string pat = pats.substr(at, semi - at);
    at = semi + 1;
    pat.erase(0, pat.find_first_not_of(' '));
    if (pat.empty()) continue;
    h = FindFirstFile(join(fd.folder, pat).c_str(), &d);
    if (h == INVALID_HANDLE_VALUE) continue;
    do {
      if (!(d.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN)))
        files.push_back(d.cFileName);
    } while (FindNextFile(h, &d));
    FindClose(h);
  }
  std::sort(files.begin(), files.end(),
            [](const std::string& a, const std::string& b) { return plat::paths::icompare(a, b) < 0; });
  files.erase(std::unique(files.begin(), files.end()), files.end());
  for (const std::string& f : files) add(f, 0);
}

void enter(HWND dlg, FileDialog& fd, const std::string& folder) {
  fd.folder = folder;
  SetDlgItemText(dlg, kName, "");
  fill_list(dlg, fd);
}

// The folder of the selected "[name]" or "[..]" entry of a list, or empty.
std::string selected_folder(HWND dlg, const FileDialog& fd, int id) {
  HWND list = GetDlgItem(dlg, id);
  LRESULT sel = list ? SendMessage(list, LB_GETCURSEL, 0, 0) : LB_ERR;
  if (sel < 0 || SendMessage(list, LB_GETITEMDATA, static_cast<WPARAM>(sel), 0) != 1) return "";
  char item[MAX_PATH + 2] = {};
  SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(item));
  std::string name = item;
  auto full = plat::paths::full_path(join(fd.folder, name.substr(1, name.size() - 2)));
  return full && is_folder(*full) ? *full : "";
}

// The focus goes to the name field, its text selected, so a name can be typed at once.
// False when the template has no name field.
bool focus_name(HWND dlg) {
  HWND name = GetDlgItem(dlg, kName);
  if (!name) return false;
  SendMessage(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(name), TRUE);
  return true;
}

// A name that cannot be taken: the user is told, and corrects it in the name field.
void complain(HWND dlg, const FileDialog& fd, const std::string& text) {
  MessageBox(dlg, text.c_str(), fd.title(), MB_OK | MB_ICONEXCLAMATION);
  focus_name(dlg);
}

// The names typed into the name field: several in double quotes ("a" "b"), else the
// whole text as one.
std::vector<std::string> typed_names(const std::string& text) {
  std::vector<std::string> out;
  if (text.find('"') == std::string::npos) {
    if (!text.empty()) out.push_back(text);
    return out;
  }
  size_t at = 0;
  while ((at = text.find('"', at)) != std::string::npos) {
    size_t end = text.find('"', at + 1);
    if (end == std::string::npos) end = text.size();
    if (end > at + 1) out.push_back(text.substr(at + 1, end - at - 1));
    at = end + 1;
  }
  return out;
}

bool has_wildcard(const std::string& name) { return name.find_first_of("*?") != std::string::npos; }

// Hands the chosen path back; false (with the error kept) when it does not fit.
bool deliver(FileDialog& fd, const std::string& path) {
  OPENFILENAME& o = *fd.ofn;
  if (path.size() + 1 > o.nMaxFile) {
    fd.error = FNERR_BUFFERTOOSMALL;
    if (o.nMaxFile >= 2) {
      auto need = static_cast<WORD>(std::min<size_t>(path.size() + 1, 0xFFFF));
      std::memcpy(o.lpstrFile, &need, 2);
    }
    return false;
  }
  std::memcpy(o.lpstrFile, path.c_str(), path.size() + 1);
  size_t name_at = path.find_last_of('\\') + 1;
  size_t dot = path.find_last_of('.');
  o.nFileOffset = static_cast<WORD>(name_at);
  o.nFileExtension = static_cast<WORD>(dot != std::string::npos && dot > name_at ? dot + 1 : path.size());
  if (o.lpstrFileTitle && o.nMaxFileTitle > 0) {
    std::string title = path.substr(name_at);
    size_t n = std::min<size_t>(title.size(), o.nMaxFileTitle - 1);
    std::memcpy(o.lpstrFileTitle, title.data(), n);
    o.lpstrFileTitle[n] = 0;
  }
  o.nFilterIndex = static_cast<DWORD>(fd.filter + 1);
  return true;
}

// Several files of one folder: the folder and the names as consecutive zero-terminated
// texts, closed by an empty one.
bool deliver_several(FileDialog& fd, const std::string& folder, const std::vector<std::string>& names) {
  OPENFILENAME& o = *fd.ofn;
  std::string list = folder + '\0';
  for (const std::string& n : names) list += n + '\0';
  list += '\0';
  if (list.size() > o.nMaxFile) {
    fd.error = FNERR_BUFFERTOOSMALL;
    if (o.nMaxFile >= 2) {
      auto need = static_cast<WORD>(std::min<size_t>(list.size(), 0xFFFF));
      std::memcpy(o.lpstrFile, &need, 2);
    }
    return false;
  }
  std::memcpy(o.lpstrFile, list.data(), list.size());
  o.nFileOffset = static_cast<WORD>(folder.size() + 1);
  o.nFileExtension = 0;
  if (o.lpstrFileTitle && o.nMaxFileTitle > 0) o.lpstrFileTitle[0] = 0;
  o.nFilterIndex = static_cast<DWORD>(fd.filter + 1);
  return true;
}

// The full path of a name typed or picked in the current folder, with the default
// extension; empty (after telling the user) when it cannot be one.
std::string full_name(HWND dlg, const FileDialog& fd, const std::string& name) {
  bool absolute = (name.size() >= 2 && name[1] == ':') || name[0] == '\\' || name[0] == '/';
  auto full = plat::paths::full_path(absolute ? name : join(fd.folder, name));
  if (!full) {
    complain(dlg, fd, name + "\nThe file name is not valid.");
    return "";
  }
  std::string path = *full;
  if (is_folder(path)) return path;
  const OPENFILENAME& o = *fd.ofn;
  size_t name_at = path.find_last_of('\\') + 1;
  if (o.lpstrDefExt && *o.lpstrDefExt && path.find('.', name_at) == std::string::npos)
    path += std::string(".") + o.lpstrDefExt;
  return path;
}

// Whether a chosen file may be taken: its folder exists, an opened file exists, a file
// saved over is confirmed.
bool acceptable(HWND dlg, const FileDialog& fd, const std::string& path) {
  const OPENFILENAME& o = *fd.ofn;
  if ((fd.save || (o.Flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST))) && !is_folder(folder_of(path))) {
    complain(dlg, fd, path + "\nThe path does not exist.\nCheck the path and try again.");
    return false;
  }
  const bool exists = GetFileAttributes(path.c_str()) != INVALID_FILE_ATTRIBUTES;
  if (!fd.save && (o.Flags & OFN_FILEMUSTEXIST) && !exists) {
    complain(dlg, fd, path + "\nFile not found.\nCheck the file name and try again.");
    return false;
  }
  if (fd.save && (o.Flags & OFN_OVERWRITEPROMPT) && exists) {
    std::string q = path + " already exists.\nDo you want to replace it?";
    if (MessageBox(dlg, q.c_str(), fd.title(), MB_YESNO | MB_ICONEXCLAMATION) == IDYES) return true;
    focus_name(dlg);
    return false;
  }
  return true;
}

void finish(HWND dlg, FileDialog& fd, bool ok, const std::string& folder) {
  if (ok && !(fd.ofn->Flags & OFN_NOCHANGEDIR)) SetCurrentDirectory(folder.c_str());
  EndDialog(dlg, ok ? IDOK : IDABORT);
}

// Open (or Save): a folder is entered, a typed pattern shows the files it matches, a
// file (or, where allowed, several) is checked and chosen.
void open(HWND dlg, FileDialog& fd) {
  // A folder chosen in a template's folder list is entered first.
  std::string into = selected_folder(dlg, fd, kFolders);
  if (!into.empty()) {
    enter(dlg, fd, into);
    return;
  }
  char buf[MAX_PATH * 8] = {};
  if (GetDlgItem(dlg, kName)) GetDlgItemText(dlg, kName, buf, sizeof buf);
  std::string name = GetDlgItem(dlg, kName) ? buf : fd.name;
  name.erase(0, name.find_first_not_of(' '));
  name.erase(name.find_last_not_of(' ') + 1);
  std::vector<std::string> names = typed_names(name);
  if (fd.multi() && names.size() > 1) {
    std::vector<std::string> chosen;
    for (const std::string& n : names) {
      std::string path = full_name(dlg, fd, n);
      if (path.empty()) return;
      if (is_folder(path) || folder_of(path) != fd.folder) {
        complain(dlg, fd, n + "\nThe file name is not valid.");
        return;
      }
      if (!acceptable(dlg, fd, path)) return;
      chosen.push_back(path.substr(path.find_last_of('\\') + 1));
    }
    finish(dlg, fd, deliver_several(fd, fd.folder, chosen), fd.folder);
    return;
  }
  if (names.size() == 1) name = names[0];
  if (has_wildcard(name)) {
    // A pattern: its folder is entered and its files are listed.
    size_t cut = name.find_last_of('\\');
    std::string pattern = cut == std::string::npos ? name : name.substr(cut + 1);
    std::string folder = fd.folder;
    if (cut != std::string::npos) {
      std::string part = name.substr(0, cut + 1);
      bool absolute = (part.size() >= 2 && part[1] == ':') || part[0] == '\\';
      auto full = plat::paths::full_path(absolute ? part : join(fd.folder, part));
      if (!full || !is_folder(*full)) {
        complain(dlg, fd, name + "\nThe path does not exist.\nCheck the path and try again.");
        return;
      }
      folder = *full;
    }
    fd.typed = pattern;
    enter(dlg, fd, folder);
    SetDlgItemText(dlg, kName, pattern.c_str());
    return;
  }
  if (name.empty()) {
    HWND list = GetDlgItem(dlg, kList);
    LRESULT sel = SendMessage(list, LB_GETCURSEL, 0, 0);
    if (sel < 0) return;
    char item[MAX_PATH + 2] = {};
    SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(item));
    name = item;
    if (SendMessage(list, LB_GETITEMDATA, static_cast<WPARAM>(sel), 0) == 1)
      name = name.substr(1, name.size() - 2);  // "[name]"
  }
  std::string path = full_name(dlg, fd, name);
  if (path.empty()) return;
  if (is_folder(path)) {
    enter(dlg, fd, path);
    return;
  }
  if (!acceptable(dlg, fd, path)) return;
  finish(dlg, fd, deliver(fd, path), folder_of(path));
}

INT_PTR CALLBACK proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  auto* fd = reinterpret_cast<FileDialog*>(GetWindowLongPtr(dlg, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG: {
      fd = reinterpret_cast<FileDialog*>(lp);
      SetWindowLongPtr(dlg, DWLP_USER, lp);
      SetWindowText(dlg, fd->title());
      for (const char* drive : kDriveNames)
        SendDlgItemMessage(dlg, kDrives, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(drive));
      for (auto& [desc, pats] : fd->filters)
        SendDlgItemMessage(dlg, kTypes, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(desc.c_str()));
      SendDlgItemMessage(dlg, kTypes, CB_SETCURSEL, static_cast<WPARAM>(fd->filter), 0);
      std::string first = fd->ofn->lpstrFile;
      first = first.substr(first.find_last_of('\\') + 1);
      if (has_wildcard(first)) fd->typed = first;  // the list shows the files it matches
      fd->name = first;
      fill_list(dlg, *fd);
      SetDlgItemText(dlg, kName, first.c_str());
      return focus_name(dlg) ? FALSE : TRUE;
    }
    case WM_COMMAND:
      if (!fd) break;
      switch (LOWORD(wp)) {
        case IDOK:
          open(dlg, *fd);
          return TRUE;
        case IDCANCEL:
          EndDialog(dlg, IDCANCEL);
          return TRUE;
        case kHelp:
          // As documented: the owner hears of it through the registered help message.
          if (fd->ofn->hwndOwner)
            SendMessage(fd->ofn->hwndOwner, RegisterWindowMessage(HELPMSGSTRING), 0,
                        reinterpret_cast<LPARAM>(fd->ofn));
          return TRUE;
        case kFolders:
          if (HIWORD(wp) == LBN_DBLCLK) {
            std::string into = selected_folder(dlg, *fd, kFolders);
            if (!into.empty()) enter(dlg, *fd, into);
          }
          return TRUE;
        case kDrives:
          if (HIWORD(wp) == CBN_SELCHANGE) {
            LRESULT i = SendDlgItemMessage(dlg, kDrives, CB_GETCURSEL, 0, 0);
            if (i >= 0 && i < 2) enter(dlg, *fd, i == 0 ? "C:\\" : "Z:\\");
          }
          return TRUE;
        case kList: {
          HWND list = GetDlgItem(dlg, kList);
          LRESULT sel = SendMessage(list, LB_GETCURSEL, 0, 0);
          if (sel < 0) break;
          bool folder = SendMessage(list, LB_GETITEMDATA, static_cast<WPARAM>(sel), 0) == 1;
          if (HIWORD(wp) == LBN_SELCHANGE && !folder) {
            char item[MAX_PATH + 2] = {};
            SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(item));
            SetDlgItemText(dlg, kName, item);
          } else if (HIWORD(wp) == LBN_DBLCLK) {
            if (folder) SetDlgItemText(dlg, kName, "");
            open(dlg, *fd);
          }
          return TRUE;
        }
        case kTypes:
          if (HIWORD(wp) == CBN_SELCHANGE) {
            LRESULT i = SendDlgItemMessage(dlg, kTypes, CB_GETCURSEL, 0, 0);
            if (i >= 0 && i < static_cast<LRESULT>(fd->filters.size())) {
              fd->filter = static_cast<int>(i);
              fd->typed.clear();
              fill_list(dlg, *fd);
            }
          }
          return TRUE;
        default:
          break;
      }
      break;
    default:
      break;
  }
  return FALSE;
}

plat::res::DialogTemplate dialog_template(bool save, bool help) {
  const DWORD tab = WS_TABSTOP;
  plat::res::DialogTemplate t{DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 0, 262, 170, save ? "Save As" : "Open",
          {
              {"STATIC", "Look in:", -1, SS_LEFT, 0, 6, 7, 40, 8},
              {"STATIC", "", kFolderText, SS_LEFT | SS_NOPREFIX, 0, 48, 7, 208, 8},
              {"LISTBOX", "", kList, LBS_NOTIFY | WS_VSCROLL | WS_BORDER | tab, 0, 6, 19, 250, 94},
              {"STATIC", "File &name:", -1, SS_LEFT, 0, 6, 121, 50, 8},
              {"EDIT", "", kName, ES_AUTOHSCROLL | WS_BORDER | tab, 0, 58, 119, 142, 12},
              {"STATIC", "Files of &type:", -1, SS_LEFT, 0, 6, 139, 50, 8},
              {"COMBOBOX", "", kTypes, CBS_DROPDOWNLIST | WS_VSCROLL | tab, 0, 58, 137, 142, 60},
              {"BUTTON", save ? "&Save" : "&Open", IDOK, BS_DEFPUSHBUTTON | tab, 0, 206, 118, 50, 14},
              {"BUTTON", "Cancel", IDCANCEL, BS_PUSHBUTTON | tab, 0, 206, 136, 50, 14},
          },
          "MS Sans Serif", 8, "", {}};
  if (help) t.items.push_back({"BUTTON", "&Help", kHelp, BS_PUSHBUTTON | tab, 0, 206, 154, 50, 14});
  return t;
}

BOOL run_file_dialog(LPOPENFILENAME ofn, bool save) {
  last_error = 0;
  if (!ofn || !ofn->lpstrFile || ofn->nMaxFile == 0) {
    last_error = CDERR_INITIALIZATION;
    return FALSE;
  }
  if (ofn->lStructSize != sizeof(OPENFILENAME)) {
    last_error = CDERR_STRUCTSIZE;
    return FALSE;
  }
  FileDialog fd;
  fd.ofn = ofn;
  fd.save = save;
  fd.filters = parse_filters(ofn->lpstrFilter);
  fd.filter = ofn->nFilterIndex >= 1 && ofn->nFilterIndex <= fd.filters.size()
                  ? static_cast<int>(ofn->nFilterIndex) - 1 : 0;
  // The first folder: that of the given name, else the one asked for, else the current.
  std::string first(ofn->lpstrFile, strnlen(ofn->lpstrFile, ofn->nMaxFile));
  auto start = [&](const std::string& f) {
    auto full = f.empty() ? std::nullopt : plat::paths::full_path(f);
    if (full && is_folder(*full)) fd.folder = *full;
    return !fd.folder.empty();
  };
  if (!start(folder_of(first)) && !(ofn->lpstrInitialDir && start(ofn->lpstrInitialDir)))
    fd.folder = plat::paths::current_directory();
  // Without OFN_EXPLORER a template of the program's own replaces the dialog: its
  // controls are the ones shown.
  const plat::res::DialogTemplate* own = nullptr;
  if ((ofn->Flags & OFN_ENABLETEMPLATE) && !(ofn->Flags & OFN_EXPLORER)) {
    own = plat::res::find_dialog(ofn->hInstance, ofn->lpTemplateName);
    if (!own) {
      last_error = CDERR_FINDRESFAILURE;
      return FALSE;
    }
  }
  plat::res::DialogTemplate t = own ? *own : dialog_template(save, (ofn->Flags & OFN_SHOWHELP) != 0);
  INT_PTR r = plat::dlg::dialog_box(ofn->hInstance, t, ofn->hwndOwner, proc, reinterpret_cast<LPARAM>(&fd));
  last_error = fd.error;
  return r == IDOK;
}

}  // namespace

BOOL GetOpenFileName(LPOPENFILENAME ofn) { return run_file_dialog(ofn, false); }
BOOL GetSaveFileName(LPOPENFILENAME ofn) { return run_file_dialog(ofn, true); }

DWORD CommDlgExtendedError() { return last_error; }

namespace plat::shell {
void set_commdlg_error(DWORD code) { last_error = code; }
}  // namespace plat::shell
