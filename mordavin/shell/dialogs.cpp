#include "dialogs.h"

#include <vector>

#include "dialog_values.h"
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

// The whole text of a control, however long.
std::string full_text(HWND dlg, int id) {
  const int n = GetWindowTextLength(GetDlgItem(dlg, id));
  if (n <= 0) return "";
  std::vector<char> buf(static_cast<std::size_t>(n) + 1);
  GetDlgItemText(dlg, id, buf.data(), n + 1);
  return buf.data();
}

bool checked(HWND dlg, int id) { return IsDlgButtonChecked(dlg, id) == BST_CHECKED; }

void check(HWND dlg, int id, bool on) { CheckDlgButton(dlg, id, on ? BST_CHECKED : BST_UNCHECKED); }

void error_box(const char* text) { MessageBox(nullptr, text, "Mordavin", MB_OK | MB_ICONHAND); }

// Stores the changes; when "control.ini" cannot be written nothing of them is kept and
// the user is told (the dialog stays open).
bool save(const std::vector<SettingChange>& changes) {
  if (store_settings(changes)) return true;
  error_box(kCannotSave);
  return false;
}

SettingChange yes_no(const char* key, HWND dlg, int id) { return {key, checked(dlg, id) ? "yes" : "no"}; }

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
            if (!save({{"password", digest}})) return TRUE;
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
            if (!save({{"password", std::nullopt}})) return TRUE;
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

INT_PTR CALLBACK more_options_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      append_version_to_caption(dlg);
      check(dlg, IDC_HIDE_MOUSE, setting_yes("hide mouse"));
      check(dlg, IDC_IGNORE_MOUSE, setting_yes("ignore mouse"));
      check(dlg, IDC_IGNORE_VOTES, setting_yes("ignore votes"));
      check(dlg, IDC_STAY_ON_TOP, setting_yes("stay on top"));
      check(dlg, IDC_MORDSPEL, setting_yes("mordspel"));
      check(dlg, IDC_LESS_ACTIVITY, setting_yes("less activity"));
      check(dlg, IDC_TEXT_OFTEN, setting_yes("text often"));
      // One message a line; stored joined by ";".
      SetDlgItemText(dlg, IDC_TEXT, split_message_lines(setting("text", 65536)).c_str());
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wp)) {
        case IDOK: {
          const std::string text = join_message_lines(full_text(dlg, IDC_TEXT));
          std::vector<SettingChange> changes = {
              yes_no("hide mouse", dlg, IDC_HIDE_MOUSE),     yes_no("ignore mouse", dlg, IDC_IGNORE_MOUSE),
              yes_no("ignore votes", dlg, IDC_IGNORE_VOTES), yes_no("mordspel", dlg, IDC_MORDSPEL),
              yes_no("less activity", dlg, IDC_LESS_ACTIVITY), yes_no("text often", dlg, IDC_TEXT_OFTEN),
              yes_no("stay on top", dlg, IDC_STAY_ON_TOP),
          };
          changes.push_back({"text", text.empty() ? std::nullopt : std::optional<std::string>(text)});
          if (save(changes)) EndDialog(dlg, 1);
          return TRUE;
        }
        case IDCANCEL:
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

INT_PTR CALLBACK bitmaps_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG: {
      // Typing stops at the limit, so what is typed is what is stored; a longer folder
      // already in the file is shown and kept whole.
      SendDlgItemMessage(dlg, IDC_BITMAPS_DIR, EM_LIMITTEXT, kMaxBitmapsDir, 0);
      const std::string dir = setting("bitmaps dir", 2048);
      if (!dir.empty()) SetDlgItemText(dlg, IDC_BITMAPS_DIR, dir.c_str());
      check(dlg, IDC_BITMAPS_OFTEN, setting("bitmaps often") == "yes");
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wp)) {
        case IDOK: {
          const std::string dir = full_text(dlg, IDC_BITMAPS_DIR);
          const std::vector<SettingChange> changes = {
              {"bitmaps dir", dir.empty() ? std::nullopt : std::optional<std::string>(dir)},
              {"bitmaps often", checked(dlg, IDC_BITMAPS_OFTEN) ? std::optional<std::string>("yes") : std::nullopt},
          };
          if (save(changes)) EndDialog(dlg, 1);
          return TRUE;
        }
        case IDCANCEL:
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
      check(dlg, IDC_SAFE_MODE, setting("image stretch") == "no");
      // A speed outside 1 to 3 shows as the nearest of them; no number checks none.
      const int speed = speed_choice(setting("speed"));
      if (speed) check(dlg, IDC_SPEED_GROUP + speed, true);
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wp)) {
        case IDOK: {
          std::vector<SettingChange> changes = {
              {"image stretch", checked(dlg, IDC_SAFE_MODE) ? std::optional<std::string>("no") : std::nullopt}};
          for (int d = 1; d <= 3; ++d)
            if (checked(dlg, IDC_SPEED_GROUP + d)) changes.push_back({"speed", std::string(1, static_cast<char>('0' + d))});
          if (save(changes)) EndDialog(dlg, 1);
          return TRUE;
        }
        case IDCANCEL:
          EndDialog(dlg, 0);
          return TRUE;
        case IDC_PASSWORD_BUTTON:
          setup_password(dlg);
          return TRUE;
        case IDC_MORE_BUTTON:
          open_more_options(dlg);
          return TRUE;
        case IDC_BITMAPS_BUTTON:
          open_bitmaps(dlg);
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

INT_PTR open_more_options(HWND owner) {
  return DialogBoxParam(app.hinstance, kMoreOptionsDialog, owner, more_options_proc, 0);
}

INT_PTR open_bitmaps(HWND owner) { return DialogBoxParam(app.hinstance, kBitmapsDialog, owner, bitmaps_proc, 0); }

void configure() { DialogBoxParam(app.hinstance, kConfigDialog, GetActiveWindow(), config_proc, 0); }
