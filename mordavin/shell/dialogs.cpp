#include "dialogs.h"

#include "ftapp.h"
#include "password.h"
#include "settings.h"

namespace {

std::string version_text() {
  char text[64] = "";
  if (LoadString(app.hinstance, IDS_VERSION, text, sizeof text) <= 0) return kVersionText;
  return text;
}

void append_version_to_caption(HWND dlg) {
  char caption[256] = "";
  GetWindowText(dlg, caption, sizeof caption);
  SetWindowText(dlg, (std::string(caption) + " v" + version_text()).c_str());
}

std::string item_text(HWND dlg, int id) {
  char buf[256] = "";
  GetDlgItemText(dlg, id, buf, sizeof buf);
  return buf;
}

void error_box(const char* text) { MessageBox(nullptr, text, "Mordavin", MB_OK | MB_ICONHAND); }

std::string* prompt_entry = nullptr;

INT_PTR CALLBACK prompt_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      append_version_to_caption(dlg);
      SendDlgItemMessage(dlg, IDC_PROMPT_EDIT, EM_LIMITTEXT, kMaxPassword, 0);
      SetFocus(GetDlgItem(dlg, IDC_PROMPT_EDIT));
      return FALSE;
    case WM_SYSCOMMAND:
      // Neither moved nor closed through its system menu.
      SetWindowLongPtr(dlg, DWLP_MSGRESULT, 0);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wp) == IDOK) {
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

HBRUSH warning_brush = nullptr;

void enable(HWND dlg, int id, bool on) { EnableWindow(GetDlgItem(dlg, id), on ? TRUE : FALSE); }

INT_PTR CALLBACK setup_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG: {
      warning_brush = CreateSolidBrush(GetSysColor(COLOR_WINDOW));
      const bool on = !setting("password", 256).empty();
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
        return reinterpret_cast<INT_PTR>(warning_brush);
      }
      break;
    case WM_COMMAND:
      switch (LOWORD(wp)) {
        case IDC_PROTECTED: {
          const bool on = IsDlgButtonChecked(dlg, IDC_PROTECTED) == BST_CHECKED;
          for (int id : {IDC_NEW_LABEL, IDC_AGAIN_LABEL, IDC_NEW, IDC_AGAIN}) enable(dlg, id, on);
          return TRUE;
        }
        case IDOK: {
          const std::string stored = load_password(setting("password", 256));
          const std::string old = item_text(dlg, IDC_OLD);
          if (IsDlgButtonChecked(dlg, IDC_PROTECTED) == BST_CHECKED) {
            const std::string fresh = lower_text(item_text(dlg, IDC_NEW));
            const std::string again = lower_text(item_text(dlg, IDC_AGAIN));
            if (fresh.empty()) {
              error_box("Enter new password");
              SetFocus(GetDlgItem(dlg, IDC_NEW));
              return TRUE;
            }
            if (!stored.empty() && !password_matches(old, stored)) {
              error_box("Old password is not correct");
              SetFocus(GetDlgItem(dlg, IDC_OLD));
              return TRUE;
            }
            if (again != fresh) {
              error_box("Retyped password is not the same as the new password");
              SetFocus(GetDlgItem(dlg, IDC_NEW));
              return TRUE;
            }
            const std::string digest = make_stored_password(fresh);
            if (digest.empty()) {
              error_box("The password could not be stored");
              return TRUE;
            }
            put_setting("password", digest.c_str());
          } else if (!stored.empty()) {
            if (old.empty()) {
              error_box("Enter old password");
              SetFocus(GetDlgItem(dlg, IDC_OLD));
              return TRUE;
            }
            if (!password_matches(old, stored)) {
              error_box("Old password is not correct");
              SetFocus(GetDlgItem(dlg, IDC_OLD));
              return TRUE;
            }
            put_setting("password", nullptr);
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

INT_PTR CALLBACK options_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG: {
      append_version_to_caption(dlg);
      if (setting("image stretch") == "no") CheckDlgButton(dlg, IDC_SAFE_MODE, BST_CHECKED);
      const std::string sp = setting("speed");
      if (!sp.empty() && sp[0] >= '1' && sp[0] <= '3') CheckDlgButton(dlg, IDC_SPEED_GROUP + (sp[0] - '0'), BST_CHECKED);
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wp)) {
        case IDOK:
          put_setting("image stretch", IsDlgButtonChecked(dlg, IDC_SAFE_MODE) == BST_CHECKED ? "no" : nullptr);
          for (int d = 1; d <= 3; ++d)
            if (IsDlgButtonChecked(dlg, IDC_SPEED_GROUP + d) == BST_CHECKED) {
              const char text[2] = {static_cast<char>('0' + d), 0};
              put_setting("speed", text);
            }
          EndDialog(dlg, 1);
          return TRUE;
        case IDCANCEL:
          EndDialog(dlg, 0);
          return TRUE;
        case IDC_PASSWORD_BUTTON:
          setup_password(dlg);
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

INT_PTR CALLBACK config_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      append_version_to_caption(dlg);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wp)) {
        case IDOK:
          EndDialog(dlg, 1);
          return TRUE;
        case IDCANCEL:
          EndDialog(dlg, 0);
          return TRUE;
        case IDC_OPTIONS_BUTTON:
          open_options(dlg);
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

INT_PTR prompt_password(HWND owner, std::string* entry) {
  entry->clear();
  prompt_entry = entry;
  INT_PTR r = DialogBoxParam(app.hinstance, kPasswordDialog, owner, prompt_proc, 0);
  prompt_entry = nullptr;
  return r;
}

INT_PTR open_options(HWND owner) { return DialogBoxParam(app.hinstance, kOptionsDialog, owner, options_proc, 0); }

INT_PTR setup_password(HWND owner) {
  return DialogBoxParam(app.hinstance, kSetupPasswordDialog, owner, setup_proc, 0);
}

void configure() { DialogBoxParam(app.hinstance, kConfigDialog, GetActiveWindow(), config_proc, 0); }
