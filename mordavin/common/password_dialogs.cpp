/*
 * Runs two modal dialogs over the "password" value in the owner's section of control.ini. The run
 * functions put their arguments in the file-level pointers prompt_entry and current, because a
 * dialog procedure receives only window messages, and they block in DialogBoxParam until the
 * procedure calls EndDialog. The prompt just hands the typed text back and leaves comparing it to
 * the caller. The setup dialog checks its own fields, then writes a digest or deletes the value
 * through save, and closes only when that has succeeded. Because of the shared pointers, both must
 * run on one thread.
 */
#include "password_dialogs.h"

#include <vector>

#include "ftapp.h"
#include "password.h"

namespace {

// Reads the caption already on the dialog and writes it back longer, so it must run once per
// dialog. With caption "Password", joint " - " and version "2.1" the result is "Password - 2.1".
void append_version_to_caption(HWND dlg, const PasswordOwner& who) {
  char caption[256] = "";
  GetWindowText(dlg, caption, sizeof caption);
  SetWindowText(dlg, (std::string(caption) + who.version_joint + who.version).c_str());
}

std::string item_text(HWND dlg, int id) {
  char buf[256] = "";
  GetDlgItemText(dlg, id, buf, sizeof buf);
  return buf;
}

void error_box(const PasswordOwner& who, const char* text) {
  MessageBox(nullptr, text, who.maker, MB_OK | MB_ICONHAND);
}

// A missing file, section or key all give the empty string, which the setup dialog takes as no
// password set. At most 255 characters are read.
std::string stored_value(const PasswordOwner& who) {
  char buf[256] = "";
  GetPrivateProfileString(who.section, "password", "", buf, sizeof buf, "control.ini");
  return buf;
}

// Writes (or with null deletes) "password"; when control.ini cannot be written the
// user is told and the dialog stays open.
bool save(const PasswordOwner& who, const char* value) {
  if (WritePrivateProfileString(who.section, "password", value, "control.ini")) return true;
  error_box(who, "The settings could not be saved in control.ini");
  return false;
}

std::string* prompt_entry = nullptr;
const PasswordOwner* current = nullptr;

INT_PTR CALLBACK prompt_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      append_version_to_caption(dlg, *current);
      SendDlgItemMessage(dlg, IDC_PROMPT_EDIT, EM_LIMITTEXT, kMaxPassword, 0);
      SetFocus(GetDlgItem(dlg, IDC_PROMPT_EDIT));
      // FALSE tells the dialog manager to keep the focus set just above; TRUE would let it move
      // the focus to its default control.
      return FALSE;
    case WM_SYSCOMMAND:
      // Neither moved nor closed through its system menu.
      SetWindowLongPtr(dlg, DWLP_MSGRESULT, 0);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wp) == IDOK) {
        // EM_LIMITTEXT restricts only what the user types, so the cut keeps the promised length
        // for text that got into the field another way.
        if (prompt_entry) *prompt_entry = item_text(dlg, IDC_PROMPT_EDIT).substr(0, kMaxPassword);
        EndDialog(dlg, 1);
        return TRUE;
      }
      if (LOWORD(wp) == IDCANCEL) {
        EndDialog(dlg, 0);
        return TRUE;
      }
      break;
    default:
      break;
  }
  return FALSE;
}

// Lives as long as the setup dialog: created in WM_INITDIALOG, lent to the warning control on each
// repaint, and deleted on both ways out.
HBRUSH warning_brush = nullptr;

void enable(HWND dlg, int id, bool on) { EnableWindow(GetDlgItem(dlg, id), on ? TRUE : FALSE); }

INT_PTR CALLBACK setup_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG: {
      warning_brush = CreateSolidBrush(GetSysColor(COLOR_WINDOW));
      const bool on = !stored_value(*current).empty();
      CheckDlgButton(dlg, IDC_PROTECTED, on ? BST_CHECKED : BST_UNCHECKED);
      for (int id : {IDC_OLD_LABEL, IDC_OLD, IDC_NEW, IDC_AGAIN}) enable(dlg, id, on);
      for (int id : {IDC_OLD, IDC_NEW, IDC_AGAIN}) {
        SetDlgItemText(dlg, id, "");
        // A longer password could be set but never typed into the prompt.
        SendDlgItemMessage(dlg, id, EM_LIMITTEXT, kMaxPassword, 0);
      }
      return TRUE;
    }
    case WM_CTLCOLORSTATIC:
      if (GetDlgCtrlID(reinterpret_cast<HWND>(lp)) == IDC_WARNING) {
        HDC dc = reinterpret_cast<HDC>(wp);
        SetTextColor(dc, RGB(255, 0, 0));
        SetBkColor(dc, GetSysColor(COLOR_WINDOW));
        // For the WM_CTLCOLOR messages a dialog procedure returns the brush itself instead of
        // setting DWLP_MSGRESULT. Windows does not take ownership, so the brush must outlive the
        // painting.
        return reinterpret_cast<INT_PTR>(warning_brush);
      }
      break;
    case WM_COMMAND:
      switch (LOWORD(wp)) {
        case IDC_PROTECTED: {
          const bool on = IsDlgButtonChecked(dlg, IDC_PROTECTED) == BST_CHECKED;
          // The old password field is left alone here: it is still needed after the box is
          // cleared, since removing a password also asks for the old one.
          for (int id : {IDC_NEW_LABEL, IDC_AGAIN_LABEL, IDC_NEW, IDC_AGAIN}) enable(dlg, id, on);
          return TRUE;
        }
        // Each failed check shows its message and returns with the dialog still open and
        // control.ini unchanged. The tick box chooses between setting a password and removing one;
        // with the box clear and nothing stored there is nothing to do, and the dialog simply
        // closes with 1.
        case IDOK: {
          const std::string stored = load_password(stored_value(*current), current->section);
          const std::string old = item_text(dlg, IDC_OLD);
          if (IsDlgButtonChecked(dlg, IDC_PROTECTED) == BST_CHECKED) {
            // Both entries are lowered before they are compared and digested, so "Abc" and "abC"
            // count as the same new password.
            const std::string fresh = lower_text(item_text(dlg, IDC_NEW));
            const std::string again = lower_text(item_text(dlg, IDC_AGAIN));
            if (fresh.empty()) {
              error_box(*current, "Enter new password");
              SetFocus(GetDlgItem(dlg, IDC_NEW));
              return TRUE;
            }
            // Without a stored password there is nothing to prove, so the old field is ignored and
            // a first password can be set directly.
            if (!stored.empty() && !password_matches(old, stored)) {
              error_box(*current, "Old password is not correct");
              SetFocus(GetDlgItem(dlg, IDC_OLD));
              return TRUE;
            }
            if (again != fresh) {
              error_box(*current, "Retyped password is not the same as the new password");
              SetFocus(GetDlgItem(dlg, IDC_NEW));
              return TRUE;
            }
            const std::string digest = make_stored_password(fresh);
            // An empty digest means failure. Writing it would read back as no password, so the
            // dialog stops before save.
            if (digest.empty()) {
              error_box(*current, "The password could not be stored");
              return TRUE;
            }
            if (!save(*current, digest.c_str())) return TRUE;
          } else if (!stored.empty()) {
            if (old.empty()) {
              error_box(*current, "Enter old password");
              SetFocus(GetDlgItem(dlg, IDC_OLD));
              return TRUE;
            }
            if (!password_matches(old, stored)) {
              error_box(*current, "Old password is not correct");
              SetFocus(GetDlgItem(dlg, IDC_OLD));
              return TRUE;
            }
            // The null value deletes the key, so the next stored_value is empty and the box starts
            // out clear.
            if (!save(*current, nullptr)) return TRUE;
          }
          DeleteObject(warning_brush);
          warning_brush = nullptr;
          EndDialog(dlg, 1);
          return TRUE;
        }
        case IDCANCEL:
          DeleteObject(warning_brush);
          warning_brush = nullptr;
          EndDialog(dlg, 0);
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

}  // namespace

INT_PTR run_password_prompt(HWND owner, std::string* entry, const PasswordOwner& who) {
  // Cleared first, so the caller finds an empty entry after a cancel or when the dialog cannot be
  // created.
  entry->clear();
  prompt_entry = entry;
  current = &who;
  const INT_PTR r = DialogBoxParam(app.hinstance, kPasswordDialog, owner, prompt_proc, 0);
  prompt_entry = nullptr;
  current = nullptr;
  return r;
}

INT_PTR run_password_setup(HWND owner, const PasswordOwner& who) {
  // The earlier owner is put back afterwards, so a dialog that was already open when the setup
  // started still finds its own texts.
  const PasswordOwner* outer = current;
  current = &who;
  const INT_PTR r = DialogBoxParam(app.hinstance, kSetupPasswordDialog, owner, setup_proc, 0);
  current = outer;
  return r;
}
