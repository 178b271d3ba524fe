// The Windows saver password, as the layer keeps it: "ScreenSaveUsePassword" switches
// it on, "ScreenSave_Data" holds a salted one-way digest of the password (never the
// password itself), and two small dialogs ask for it and change it.
#include <string>

#include "kernel/digest.h"
#include "kernel/eventlog.h"
#include "scrnsave.h"

namespace {

const char kDesktopKey[] = "Control Panel\\desktop";
const char kUseValue[] = "ScreenSaveUsePassword";
const char kDigestValue[] = "ScreenSave_Data";
const char kVerifyDialog[] = "SCRNSAVE_VERIFY_PASSWORD";
const char kChangeDialog[] = "SCRNSAVE_CHANGE_PASSWORD";
const char kCaption[] = "Change Password";

constexpr int IDC_PASSWORD = 1001;
constexpr int IDC_OLD = 1002;
constexpr int IDC_NEW = 1003;
constexpr int IDC_CONFIRM = 1004;
// Limits the edit fields and sizes the buffer in item_text, so the two must keep sharing this
// constant or a long entry would be cut.
constexpr int kMaxPassword = 127;

const plat::res::Registrar dialogs([] {
  using plat::res::DialogItem;
  const DWORD edit = ES_PASSWORD | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
  // Topmost because the full-screen saver window is topmost too and would otherwise cover the
  // prompt.
  plat::res::add_dialog(kVerifyDialog,
                        {DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_EX_TOPMOST,
                         0, 0, 186, 62, "Windows Screen Saver",
                         {
                             {"STATIC", "Type your screen saver password:", -1, SS_LEFT, 0, 7, 7, 172, 8},
                             {"EDIT", "", IDC_PASSWORD, edit, 0, 7, 19, 172, 12},
                             {"BUTTON", "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 75, 40, 50, 14},
                             {"BUTTON", "Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 0, 129, 40, 50, 14},
                         }});
  plat::res::add_dialog(kChangeDialog,
                        {DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 0, 196,
                         86, kCaption,
                         {
                             {"STATIC", "&Old password:", -1, SS_LEFT, 0, 7, 9, 70, 8},
                             {"EDIT", "", IDC_OLD, edit, 0, 80, 7, 109, 12},
                             {"STATIC", "&New password:", -1, SS_LEFT, 0, 7, 25, 70, 8},
                             {"EDIT", "", IDC_NEW, edit, 0, 80, 23, 109, 12},
                             {"STATIC", "&Confirm new password:", -1, SS_LEFT, 0, 7, 41, 72, 8},
                             {"EDIT", "", IDC_CONFIRM, edit, 0, 80, 39, 109, 12},
                             {"BUTTON", "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 85, 64, 50, 14},
                             {"BUTTON", "Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 0, 139, 64, 50, 14},
                         }});
});

// Returns the digest text, or an empty string when the key or value cannot be read or is not
// REG_SZ. Callers take empty to mean that no password is set.
std::string stored_digest() {
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, kDesktopKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return "";
  char buf[512];
  // One byte is held back because a registry string may be stored without its terminator. The
  // query then sets size to the bytes read, and the zero goes right after them: 40 bytes read puts
  // it at index 40.
  DWORD size = sizeof buf - 1;
  DWORD type = 0;
  LONG rc = RegQueryValueEx(key, kDigestValue, nullptr, &type, reinterpret_cast<LPBYTE>(buf), &size);
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS || type != REG_SZ) return "";
  buf[size < sizeof buf ? size : sizeof buf - 1] = '\0';
  return buf;
}

// An empty password deletes the value instead of storing a digest of nothing, which is how a user
// removes the password. Returns false when the registry or the digest fails.
bool store_digest(const std::string& password) {
  HKEY key = nullptr;
  if (RegCreateKeyEx(HKEY_CURRENT_USER, kDesktopKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                     nullptr, &key, nullptr) != ERROR_SUCCESS)
    return false;
  LONG rc;
  if (password.empty()) {
    rc = RegDeleteValue(key, kDigestValue);
    // Nothing to delete is the wanted end state, so clearing a password that was never set
    // succeeds.
    if (rc == static_cast<LONG>(ERROR_FILE_NOT_FOUND)) rc = ERROR_SUCCESS;
  } else {
    std::string d = plat::digest::make(password);
    // An empty digest counts as a failure and leaves the stored value as it was; written out, it
    // would read back as no password. The size includes the terminator, as REG_SZ expects.
    rc = d.empty() ? -1
                   : RegSetValueEx(key, kDigestValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(d.c_str()),
                                   static_cast<DWORD>(d.size() + 1));
  }
  RegCloseKey(key);
  return rc == ERROR_SUCCESS;
}

std::string item_text(HWND dlg, int id) {
  char buf[kMaxPassword + 1];
  GetDlgItemText(dlg, id, buf, sizeof buf);
  return buf;
}

// With no digest stored, only an empty entry matches, so pressing OK on the blank field is
// accepted.
bool password_matches(const std::string& stored, const std::string& entry) {
  return stored.empty() ? entry.empty() : plat::digest::check(stored, entry);
}

INT_PTR CALLBACK verify_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      SendDlgItemMessage(dlg, IDC_PASSWORD, EM_LIMITTEXT, kMaxPassword, 0);
      SetFocus(GetDlgItem(dlg, IDC_PASSWORD));
      // FALSE tells the dialog manager that the focus is already set; TRUE would make it choose
      // the control itself.
      return FALSE;
    case WM_COMMAND:
      if (LOWORD(wp) == IDOK) {
        bool ok = password_matches(stored_digest(), item_text(dlg, IDC_PASSWORD));
        if (!ok) MessageBeep(MB_ICONHAND);
        // One try per prompt: a wrong entry closes the dialog too. IDABORT keeps it apart from
        // IDCANCEL, so VerifyScreenSavePwd can log refused rather than cancelled.
        EndDialog(dlg, ok ? IDOK : IDABORT);
        return TRUE;
      }
      if (LOWORD(wp) == IDCANCEL) {
        EndDialog(dlg, IDCANCEL);
        return TRUE;
      }
      break;
    default:
      break;
  }
  return FALSE;
}

INT_PTR CALLBACK change_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG: {
      bool has_old = !stored_digest().empty();
      for (int id : {IDC_OLD, IDC_NEW, IDC_CONFIRM})
        SendDlgItemMessage(dlg, id, EM_LIMITTEXT, kMaxPassword, 0);
      // Without a stored password there is nothing to check, so the old field is disabled and the
      // focus starts on the new one.
      EnableWindow(GetDlgItem(dlg, IDC_OLD), has_old);
      SetFocus(GetDlgItem(dlg, has_old ? IDC_OLD : IDC_NEW));
      return FALSE;
    }
    case WM_COMMAND:
      if (LOWORD(wp) == IDOK) {
        // Read again on OK rather than kept from WM_INITDIALOG, so the check uses the digest
        // stored at this moment. Each failed check below returns without EndDialog, leaving the
        // dialog open for another try.
        std::string stored = stored_digest();
        if (!stored.empty() && !plat::digest::check(stored, item_text(dlg, IDC_OLD))) {
          MessageBox(dlg, "The old password is not correct.", kCaption, MB_OK | MB_ICONEXCLAMATION);
          return TRUE;
        }
        std::string fresh = item_text(dlg, IDC_NEW);
        // Two blank fields match as well, and store_digest then removes the password.
        if (fresh != item_text(dlg, IDC_CONFIRM)) {
          MessageBox(dlg, "The new password and its confirmation do not match.", kCaption,
                     MB_OK | MB_ICONEXCLAMATION);
          return TRUE;
        }
        if (!store_digest(fresh)) {
          MessageBox(dlg, "The password could not be stored.", kCaption, MB_OK | MB_ICONHAND);
          return TRUE;
        }
        EndDialog(dlg, IDOK);
        return TRUE;
      }
      if (LOWORD(wp) == IDCANCEL) {
        EndDialog(dlg, IDCANCEL);
        return TRUE;
      }
      break;
    default:
      break;
  }
  return FALSE;
}

}  // namespace

namespace {
// Set by use_settings and read by password_on; while the section is empty, only the registry
// decides.
std::string settings_file;
std::string settings_section;
}  // namespace

void plat::scrnsave::use_settings(const char* ini_file, const char* section) {
  // Null becomes an empty string, since building a std::string from null is undefined. The text is
  // copied, so the caller need not keep its buffers.
  settings_file = ini_file ? ini_file : "";
  settings_section = section ? section : "";
}

bool plat::scrnsave::password_on() {
  // A non-zero PWProtected is enough by itself. Zero or a missing entry does not switch the
  // password off but falls through to the registry value.
  if (!settings_section.empty() &&
      GetPrivateProfileInt(settings_section.c_str(), "PWProtected", 0, settings_file.c_str()) != 0)
    return true;
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, kDesktopKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  DWORD value = 0;
  DWORD size = sizeof value;
  DWORD type = 0;
  LONG rc = RegQueryValueEx(key, kUseValue, nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size);
  RegCloseKey(key);
  // A value that does not fill the whole DWORD counts as off.
  return rc == ERROR_SUCCESS && size == sizeof value && value != 0;
}

BOOL WINAPI VerifyScreenSavePwd(HWND hwnd) {
  // Blocks until verify_proc ends the dialog. Only IDOK passes, so a dialog that fails to open is
  // also logged as refused and returns FALSE.
  INT_PTR r = DialogBox(GetModuleHandle(nullptr), kVerifyDialog, hwnd, verify_proc);
  bool ok = r == IDOK;
  plat::event(std::string("password verify -> ") + (ok ? "accepted" : r == IDCANCEL ? "cancelled" : "refused"));
  return ok ? TRUE : FALSE;
}

// The provider name goes only into the event log, and the last two parameters are ignored.
DWORD WINAPI PwdChangePasswordA(LPCSTR provider, HWND hwnd, DWORD, DWORD) {
  INT_PTR r = DialogBox(GetModuleHandle(nullptr), kChangeDialog, hwnd, change_proc);
  bool ok = r == IDOK;
  plat::event(std::string("password change ") + (provider ? provider : "") + " -> " +
              (ok ? "changed" : "cancelled"));
  // Wrong entries keep the dialog open and are reported there, so the caller learns only whether a
  // change was made.
  return ok ? NO_ERROR : ERROR_CANCELLED;
}

void ScreenSaverChangePassword(HWND hwnd) { PwdChangePasswordA("SCRSAVE", hwnd, 0, 0); }
