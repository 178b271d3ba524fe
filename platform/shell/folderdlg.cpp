// SHBrowseForFolder: the layer's own folder browser.
#include <cstring>
#include <string>

#include "kernel/paths.h"
#include "shell/folder_paths.h"
#include "user/dialogs/dialog_internal.h"
#include "win_dialog.h"
#include "win_file.h"
#include "win_shell.h"
#include "win_user.h"

// Runs a modal folder browser and hands the chosen path back inside a heap-allocated ITEMIDLIST.
// SHBrowseForFolder keeps a FolderDialog on its stack, and proc reaches it through DWLP_USER; fill
// lists the subfolders of the current folder, enter moves to another one, and OK stores the result
// in chosen. SHGetPathFromIDList then copies the path out, and the caller releases the list with
// CoTaskMemFree.
struct ITEMIDLIST {
  std::string path;
};

namespace {

constexpr int kTitle = 1086;
constexpr int kFolderText = 1088;
constexpr int kList = 1120;
constexpr int kPath = 1152;

struct FolderDialog {
  // Must be set before the dialog starts, since WM_INITDIALOG reads it at once.
  BROWSEINFO* info = nullptr;
  std::string folder;  // full Windows path
  std::string chosen;
};

using plat::shell::is_folder;
using plat::shell::join;

// The folder above `path`; a drive's root is its own parent.
std::string parent_of(const std::string& path) {
  std::string up = plat::shell::folder_of(path);
  // "C:\Games\Old" gives "C:\Games", that gives "C:\", and that gives itself; a path without a
  // separator comes back unchanged.
  return up.empty() ? path : up;
}

void fill(HWND dlg, FolderDialog& fd) {
  HWND list = GetDlgItem(dlg, kList);
  SendMessage(list, LB_RESETCONTENT, 0, 0);
  SetDlgItemText(dlg, kFolderText, fd.folder.c_str());
  // A root such as "C:\" is three characters long and has no parent to offer.
  if (fd.folder.size() > 3) SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("[..]"));
  WIN32_FIND_DATA d;
  HANDLE h = FindFirstFile(join(fd.folder, "*").c_str(), &d);
  if (h == INVALID_HANDLE_VALUE) return;
  do {
    std::string n = d.cFileName;
    // The dot entries are dropped because the parent already has its own "[..]" row.
    if (n != "." && n != ".." && (d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
        !(d.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN))
      SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(("[" + n + "]").c_str()));
  } while (FindNextFile(h, &d));
  FindClose(h);
}

// Makes `path` the current folder when it names one.
bool enter(HWND dlg, FolderDialog& fd, const std::string& path) {
  auto full = plat::paths::full_path(path);
  // A failure here leaves both the current folder and the list as they were.
  if (!full || !is_folder(*full)) return false;
  fd.folder = *full;
  fill(dlg, fd);
  if (fd.info->lpfn) fd.info->lpfn(dlg, BFFM_SELCHANGED, 0, fd.info->lParam);
  return true;
}

// The selected list entry as a folder path ("" for none).
std::string selected(HWND dlg, const FolderDialog& fd) {
  HWND list = GetDlgItem(dlg, kList);
  LRESULT sel = SendMessage(list, LB_GETCURSEL, 0, 0);
  if (sel < 0) return "";
  // Two characters beyond MAX_PATH leave room for the brackets that fill puts round each name.
  char item[MAX_PATH + 2] = {};
  SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(item));
  std::string name(item);
  // Strips the brackets: "[Games]" has 7 characters, so the 5 from index 1 are kept.
  name = name.substr(1, name.size() - 2);
  return name == ".." ? parent_of(fd.folder) : join(fd.folder, name);
}

INT_PTR CALLBACK proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  auto* fd = reinterpret_cast<FolderDialog*>(GetWindowLongPtr(dlg, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG:
      // DWLP_USER is not filled in yet, so the state comes from lp and is stored for later
      // messages.
      fd = reinterpret_cast<FolderDialog*>(lp);
      SetWindowLongPtr(dlg, DWLP_USER, lp);
      SetDlgItemText(dlg, kTitle, fd->info->lpszTitle ? fd->info->lpszTitle : "");
      fill(dlg, *fd);
      // Called after the state is stored and the list filled, so the callback can already send
      // BFFM_SETSELECTION and have it handled.
      if (fd->info->lpfn) fd->info->lpfn(dlg, BFFM_INITIALIZED, 0, fd->info->lParam);
      // The focus starts in the folder field, so a path can be typed at once.
      SendMessage(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dlg, kPath)), TRUE);
      // FALSE tells the dialog manager to leave the focus where it was just put.
      return FALSE;
    case BFFM_SETSELECTION:
      // A nonzero wp means that lp is a path string; the item-list form, with wp zero, is ignored.
      if (fd && wp && lp) enter(dlg, *fd, reinterpret_cast<const char*>(lp));
      return TRUE;
    case WM_COMMAND:
      if (!fd) break;
      switch (LOWORD(wp)) {
        case IDOK: {
          char typed[MAX_PATH * 2] = {};
          GetDlgItemText(dlg, kPath, typed, sizeof typed);
          std::string path = typed;
          // For a text of blanks alone the search yields npos, so everything is erased; the next
          // line then gets npos + 1, which is 0, and is harmless.
          path.erase(0, path.find_first_not_of(' '));
          path.erase(path.find_last_not_of(' ') + 1);
          // A typed path wins over the list selection; a bad one keeps the dialog open with the
          // focus back in the field.
          if (!path.empty()) {
            auto full = plat::paths::full_path(path);
            if (!full || !is_folder(*full)) {
              MessageBox(dlg, (path + "\nThe folder does not exist.").c_str(), "Browse for Folder",
                         MB_OK | MB_ICONEXCLAMATION);
              SendMessage(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dlg, kPath)), TRUE);
              return TRUE;
            }
            fd->chosen = *full;
          } else {
            std::string sel = selected(dlg, *fd);
            // With no row selected, the folder being shown is the answer.
            fd->chosen = sel.empty() ? fd->folder : sel;
          }
          EndDialog(dlg, IDOK);
          return TRUE;
        }
        case IDCANCEL:
          EndDialog(dlg, IDCANCEL);
          return TRUE;
        case kList:
          if (HIWORD(wp) == LBN_DBLCLK) {
            std::string sel = selected(dlg, *fd);
            if (!sel.empty()) enter(dlg, *fd, sel);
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

plat::res::DialogTemplate dialog_template() {
  const DWORD tab = WS_TABSTOP;
  return {DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 0, 212, 176, "Browse for Folder",
          {
              {"STATIC", "", kTitle, SS_LEFT | SS_NOPREFIX, 0, 6, 6, 200, 16},
              {"STATIC", "", kFolderText, SS_LEFT | SS_NOPREFIX, 0, 6, 24, 200, 8},
              {"LISTBOX", "", kList, LBS_NOTIFY | WS_VSCROLL | WS_BORDER | tab, 0, 6, 36, 200, 96},
              {"STATIC", "&Folder:", -1, SS_LEFT, 0, 6, 140, 30, 8},
              {"EDIT", "", kPath, ES_AUTOHSCROLL | WS_BORDER | tab, 0, 38, 138, 168, 12},
              {"BUTTON", "OK", IDOK, BS_DEFPUSHBUTTON | tab, 0, 100, 156, 50, 14},
              {"BUTTON", "Cancel", IDCANCEL, BS_PUSHBUTTON | tab, 0, 156, 156, 50, 14},
          },
          "MS Sans Serif", 8, "", {}};
}

}  // namespace

PIDLIST_ABSOLUTE SHBrowseForFolder(LPBROWSEINFO info) {
  if (!info) return nullptr;
  FolderDialog fd;
  fd.info = info;
  fd.folder = plat::paths::current_directory();
  INT_PTR r = plat::dlg::dialog_box(nullptr, dialog_template(), info->hwndOwner, proc, reinterpret_cast<LPARAM>(&fd));
  if (r != IDOK) return nullptr;
  if (info->pszDisplayName) {
    // "C:\Games" gives "Games". "C:\" leaves nothing after its separator, so the whole path is
    // used instead.
    std::string name = fd.chosen.substr(fd.chosen.find_last_of('\\') + 1);
    if (name.empty()) name = fd.chosen;
    // strncpy adds no terminator when the name fills the limit, hence the explicit zero below.
    std::strncpy(info->pszDisplayName, name.c_str(), MAX_PATH - 1);
    info->pszDisplayName[MAX_PATH - 1] = 0;
  }
  return new ITEMIDLIST{fd.chosen};
}

BOOL SHGetPathFromIDList(LPCITEMIDLIST pidl, LPSTR path) {
  if (!pidl || !path) return FALSE;
  // The terminator needs a place too, so a path of exactly MAX_PATH characters is already too
  // long.
  if (pidl->path.size() >= MAX_PATH) {
    path[0] = 0;
    return FALSE;
  }
  std::memcpy(path, pidl->path.c_str(), pidl->path.size() + 1);
  return TRUE;
}

void CoTaskMemFree(void* p) {
  // Only folders the browser handed out are freed here.
  delete static_cast<ITEMIDLIST*>(p);
}
