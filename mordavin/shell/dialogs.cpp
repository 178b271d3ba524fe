/*
 * Runs the settings dialogs as modal windows, one procedure for each. A procedure fills its
 * controls from the stored settings on WM_INITDIALOG, and on OK gathers the changes and hands them
 * to save as one group. The window closes with 1 only after that group was stored, and Cancel
 * closes it with 0 without writing. The configuration dialog leads to the options, which open the
 * password setup, the further options and the bitmaps as children.
 */
#include "dialogs.h"

#include <vector>

#include "dialog_values.h"
#include "ftapp.h"
#include "password.h"
#include "settings.h"

namespace {

// Falls back to kVersionText when the string resource cannot be loaded, so captions and password
// dialogs still get a version.
std::string version_text() {
  char text[64] = "";
  if (LoadString(app.hinstance, IDS_VERSION, text, sizeof text) <= 0) return kVersionText;
  return text;
}

// Appends to whatever caption the window has, so it must run once per dialog, on WM_INITDIALOG.
void append_version_to_caption(HWND dlg) {
  char caption[256] = "";
  GetWindowText(dlg, caption, sizeof caption);
  SetWindowText(dlg, (std::string(caption) + " v" + version_text()).c_str());
}

// The whole text of a control, however long.
std::string full_text(HWND dlg, int id) {
  const int n = GetWindowTextLength(GetDlgItem(dlg, id));
  if (n <= 0) return "";
  // One more than the length, for the closing NUL that GetDlgItemText writes.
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
      // Shown as stored; lines typed into it are joined by ";" when saved.
      SetDlgItemText(dlg, IDC_TEXT, setting("text", 65536).c_str());
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wp)) {
        case IDOK: {
          const std::string text = join_message_lines(full_text(dlg, IDC_TEXT));
          // These boxes are stored as "yes" or "no" each time, so after a save every one of these
          // keys exists.
          std::vector<SettingChange> changes = {
              yes_no("hide mouse", dlg, IDC_HIDE_MOUSE),     yes_no("ignore mouse", dlg, IDC_IGNORE_MOUSE),
              yes_no("ignore votes", dlg, IDC_IGNORE_VOTES), yes_no("mordspel", dlg, IDC_MORDSPEL),
              yes_no("less activity", dlg, IDC_LESS_ACTIVITY), yes_no("text often", dlg, IDC_TEXT_OFTEN),
              yes_no("stay on top", dlg, IDC_STAY_ON_TOP),
          };
          // An empty text deletes its key instead of storing an empty value.
          changes.push_back({"text", text.empty() ? std::nullopt : std::optional<std::string>(text)});
          // When saving fails the dialog stays open with the entries intact, so the user can try
          // again or cancel.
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
      // Limits typing only; text set by the program can be longer, which is why OK cuts it again.
      SendDlgItemMessage(dlg, IDC_BITMAPS_DIR, EM_LIMITTEXT, kBitmapsDirBox, 0);
      const std::string dir = setting("bitmaps dir", 2048);
      if (!dir.empty()) SetDlgItemText(dlg, IDC_BITMAPS_DIR, dir.c_str());
      check(dlg, IDC_BITMAPS_OFTEN, setting("bitmaps often") == "yes");
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wp)) {
        case IDOK: {
          // At most 63 characters are saved, however the box was filled.
          const std::string dir = full_text(dlg, IDC_BITMAPS_DIR).substr(0, kMaxBitmapsDir);
          // Here the off state is a missing key: clearing the box deletes "bitmaps often", where
          // the further options would store "no".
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
      // The box is the inverse of the setting: checked means "image stretch" is "no", and clearing
      // it deletes the key.
      check(dlg, IDC_SAFE_MODE, setting("image stretch") == "no");
      const int speed = speed_choice(setting("speed"));
      // The speed buttons follow the group id, so speed 2 checks 202 + 2 = 204. For 0 no button is
      // checked.
      if (speed) check(dlg, IDC_SPEED_GROUP + speed, true);
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wp)) {
        case IDOK: {
          std::vector<SettingChange> changes = {
              {"image stretch", checked(dlg, IDC_SAFE_MODE) ? std::optional<std::string>("no") : std::nullopt}};
          // With no button checked no "speed" change is added, so a stored value such as "fast"
          // survives OK.
          for (int d = 1; d <= 3; ++d)
            if (checked(dlg, IDC_SPEED_GROUP + d)) changes.push_back({"speed", std::string(1, static_cast<char>('0' + d))});
          if (save(changes)) EndDialog(dlg, 1);
          return TRUE;
        }
        case IDCANCEL:
          EndDialog(dlg, 0);
          return TRUE;
        // The three child dialogs store on their own OK, so cancelling the options afterwards does
        // not take their changes back.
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

// Stores nothing itself; it only leads to the options, and both of its results are ignored by
// configure.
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
  // Kept in a local because the prompt receives a bare pointer into it, which has to stay valid
  // until the call returns.
  const std::string version = version_text();
  return run_password_prompt(owner, entry, {kSettingsSection, "Mordavin", " v", version.c_str()});
}

INT_PTR open_options(HWND owner) { return DialogBoxParam(app.hinstance, kOptionsDialog, owner, options_proc, 0); }

INT_PTR setup_password(HWND owner) {
  const std::string version = version_text();
  return run_password_setup(owner, {kSettingsSection, "Mordavin", " v", version.c_str()});
}

INT_PTR open_more_options(HWND owner) {
  return DialogBoxParam(app.hinstance, kMoreOptionsDialog, owner, more_options_proc, 0);
}

INT_PTR open_bitmaps(HWND owner) { return DialogBoxParam(app.hinstance, kBitmapsDialog, owner, bitmaps_proc, 0); }

// Owned by the window active at the time of the call; the result is dropped.
void configure() { DialogBoxParam(app.hinstance, kConfigDialog, GetActiveWindow(), config_proc, 0); }
