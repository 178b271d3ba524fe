// The strings and dialog templates of the running program.
#include "app_icon.h"
#include "password_dialogs.h"
#include "variant.h"
#include "win_resource.h"

// The program's entry must have pointed variant at its row first, since the product name, version
// and titles are read here. In each template the order of the controls is also their Tab order,
// and a label with an & mnemonic stands just before its edit field, because Windows passes the
// mnemonic of a static text on to the next control.
void register_resources() {
  using plat::res::add_dialog;
  plat::res::add_string(IDS_PRODUCT, variant->product);
  // SaveWin's constructor reads this string back with LoadString and falls back on
  // variant->version.
  plat::res::add_string(IDS_VERSION, variant->version);
  // The password prompt's SS_ICON control finds the icon by this same name.
  plat::res::add_icon(kAppIconName, AppIcon(0xFFFFFF00u));
  const DWORD frame = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
  const DWORD push = BS_PUSHBUTTON | WS_TABSTOP;
  const DWORD def = BS_DEFPUSHBUTTON | WS_TABSTOP;
  // BS_LEFTTEXT puts the caption left of the box. BS_AUTOCHECKBOX lets the box toggle by itself,
  // so options_proc only sets it once and reads it at Save.
  const DWORD check_left = BS_AUTOCHECKBOX | BS_LEFTTEXT | WS_TABSTOP;
  const DWORD password_edit = ES_PASSWORD | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
  // Save and Cancel carry IDOK and IDCANCEL, the ids that Enter and Escape also send.
  add_dialog(kOptionsTemplate, {frame, 0, 10, 10, 180, 70, variant->title,
                                {
                                    {"BUTTON", "Hide &Mouse Cursor:", IDC_HIDE_MOUSE, check_left, 0, 10, 6, 100, 12},
                                    {"BUTTON", "Ignore Mouse for &Wake-up:", IDC_IGNORE_MOUSE, check_left, 0, 10, 20, 100, 12},
                                    {"BUTTON", "Sta&y on Top", IDC_STAY_ON_TOP, check_left, 0, 10, 34, 100, 12},
                                    {"BUTTON", "&Save", IDOK, def, 0, 122, 6, 46, 14},
                                    {"BUTTON", "&Cancel", IDCANCEL, push, 0, 122, 24, 46, 14},
                                    {"BUTTON", "&Password...", IDC_PASSWORD_BUTTON, push, 0, 122, 42, 46, 14},
                                }});
  // The icon and the label share the id -1, so they can't be told apart by id; the edit field and
  // the buttons have ids of their own.
  add_dialog(kPasswordDialog, {frame, 0, 20, 20, 180, 50, variant->title,
                               {
                                   {"STATIC", kAppIconName, -1, SS_ICON, 0, 6, 6, 20, 20},
                                   {"STATIC", "&Password:", -1, SS_LEFT, 0, 32, 8, 40, 10},
                                   {"EDIT", "", IDC_PROMPT_EDIT, password_edit, 0, 74, 6, 96, 12},
                                   {"BUTTON", "&OK", IDOK, def, 0, 40, 28, 46, 14},
                                   {"BUTTON", "&Cancel", IDCANCEL, push, 0, 96, 28, 46, 14},
                               }});
  add_dialog(kSetupPasswordDialog, {frame, 0, 20, 20, 200, 90, variant->title,
                                    {
                                        {"BUTTON", "&Password Protected", IDC_PROTECTED, BS_AUTOCHECKBOX | WS_TABSTOP, 0, 8, 6, 100, 12},
                                        {"STATIC", "O&ld Password:", IDC_OLD_LABEL, SS_LEFT, 0, 8, 24, 70, 10},
                                        {"EDIT", "", IDC_OLD, password_edit, 0, 84, 22, 100, 12},
                                        {"STATIC", "&New Password:", IDC_NEW_LABEL, SS_LEFT, 0, 8, 40, 70, 10},
                                        {"EDIT", "", IDC_NEW, password_edit, 0, 84, 38, 100, 12},
                                        {"STATIC", "&Retype New Password:", IDC_AGAIN_LABEL, SS_LEFT, 0, 8, 56, 76, 10},
                                        {"EDIT", "", IDC_AGAIN, password_edit, 0, 84, 54, 100, 12},
                                        {"BUTTON", "&OK", IDOK, def, 0, 50, 72, 46, 14},
                                        {"BUTTON", "&Cancel", IDCANCEL, push, 0, 104, 72, 46, 14},
                                    }});
}
