// The common dialogs of the forms library, over the layer's colour dialog and folder
// browser.
#include <string>

#include "frameworks/vcl/vcl.h"
#include "win_commdlg.h"
#include "win_file.h"
#include "win_shell.h"

namespace vcl {

bool TColorDialog::Execute() {
  CHOOSECOLOR cc{};
  cc.lStructSize = sizeof cc;
  // Without an owning form, the active window becomes the dialog's owner.
  cc.hwndOwner = owner_ ? owner_->Handle() : GetActiveWindow();
  cc.rgbResult = Color & 0xFFFFFF;
  // The dialog also writes the user's custom colours back into this array, so they are kept for
  // the next Execute on the same object.
  cc.lpCustColors = custom_;
  cc.Flags = CC_RGBINIT | CC_ANYCOLOR;
  if (!ChooseColor(&cc)) return false;
  Color = cc.rgbResult;
  return true;
}

namespace {

// The start folder can only be selected once the dialog reports that it is ready; TRUE says that
// data is a path, not an item list.
int CALLBACK start_at(HWND dlg, UINT msg, LPARAM, LPARAM data) {
  if (msg == BFFM_INITIALIZED && data) SendMessage(dlg, BFFM_SETSELECTION, TRUE, data);
  return 0;
}

}  // namespace

bool TBrowseDirectoryDlg::Execute() {
  BROWSEINFO bi{};
  bi.hwndOwner = owner_ ? owner_->Handle() : GetActiveWindow();
  bi.lpszTitle = Title.c_str();
  bi.ulFlags = BIF_RETURNONLYFSDIRS;
  // A start folder is passed on only if it exists and is a folder.
  DWORD a = Directory.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributes(Directory.c_str());
  if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY)) {
    bi.lpfn = start_at;
    bi.lParam = reinterpret_cast<LPARAM>(Directory.c_str());
  }
  PIDLIST_ABSOLUTE chosen = SHBrowseForFolder(&bi);
  if (!chosen) return false;
  char path[MAX_PATH] = {};
  const bool ok = SHGetPathFromIDList(chosen, path);
  // The caller owns the returned item list and must free it, whether or not it could be turned
  // into a path.
  CoTaskMemFree(chosen);
  if (ok) Directory = path;
  return ok;
}

}  // namespace vcl
