// The saver's resources: its version string and dialog templates.
#include "app_icon.h"
#include "dialogs.h"
#include "settings.h"

namespace {

// The registration is the initialiser of an object at namespace scope, so no function here has to
// be called for it. Each control row gives class, text, id and style, and ends with x, y, width
// and height. Controls with id -1 are fixed text or pictures. Within one dialog no two controls
// share an ampersand letter; keep it so when adding one, or Alt with that letter becomes
// ambiguous.
const plat::res::Registrar resources([] {
  plat::res::add_string(IDS_VERSION, kVersionText);
  // The SS_ICON controls below find the picture by this name, which they carry as their text.
  plat::res::add_icon(kAppIconName, AppIcon(0xFF00FFFFu));
  // Without WS_SYSMENU the title bar has no close box. Two dialogs add it; the others are left
  // through their buttons.
  const DWORD frame = DS_MODALFRAME | WS_POPUP | WS_CAPTION;
  const DWORD push = BS_PUSHBUTTON | WS_TABSTOP;
  // The default button answers Enter. A dialog should have one at most; the two with a Save button
  // have none.
  const DWORD def = BS_DEFPUSHBUTTON | WS_TABSTOP;
  // BS_LEFTTEXT puts the label to the left of the box, which is why most of these labels end in a
  // colon.
  const DWORD check_left = BS_AUTOCHECKBOX | BS_LEFTTEXT | WS_TABSTOP;
  // Has no tab stop: Tab enters a radio group at one button and the arrow keys move inside it.
  const DWORD radio = BS_AUTORADIOBUTTON;
  const DWORD password_edit = ES_PASSWORD | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
  // Every dialog of the saver is in the system font (its template names no font).
  auto add_dialog = [](const char* name, plat::res::DialogTemplate t) {
    t.font_face.clear();
    plat::res::add_dialog(name, std::move(t));
  };

  // The text names F4 and F5, so it has to change together with the votes in key_action.
  add_dialog(kConfigDialog, {frame | WS_SYSMENU, 0, 10, 10, 200, 80, kCaption,
                             {
                                 {"STATIC", kAppIconName, -1, SS_ICON, 0, 10, 10, 20, 20},
                                 {"STATIC", "Designs from waves, fractals, fills and shapes, steered by your votes "
                                            "(F4 for, F5 against while it runs).",
                                  -1, SS_LEFT, 0, 40, 10, 150, 30},
                                 {"BUTTON", "&OK", IDOK, def, 0, 40, 55, 50, 14},
                                 {"BUTTON", "O&ptions...", IDC_OPTIONS_BUTTON, push, 0, 100, 55, 50, 14},
                             }});

  // The order of the rows matters. WS_GROUP on the first radio button opens the group and WS_GROUP
  // on Safe Mode closes it, so that choosing one speed clears just the other two.
  add_dialog(kOptionsDialog, {frame, 0, 5, 13, 240, 137, kCaption,
                              {
                                  {"BUTTON", "&Speed:", IDC_SPEED_GROUP, BS_GROUPBOX, 0, 8, 2, 115, 54},
                                  {"BUTTON", "&1 - Slower, Less Messy", IDC_SPEED1, radio | WS_TABSTOP | WS_GROUP, 0, 20, 12, 97, 12},
                                  {"BUTTON", "&2 - All Drawings", IDC_SPEED2, radio, 0, 20, 26, 83, 12},
                                  {"BUTTON", "&3 - Fast Mode", IDC_SPEED3, radio, 0, 20, 40, 85, 12},
                                  {"BUTTON", "Sa&fe Mode (Avoids most crashes):", IDC_SAFE_MODE, check_left | WS_GROUP, 0, 4, 116, 156, 12},
                                  {"BUTTON", "&OK", IDOK, def, 0, 137, 7, 46, 16},
                                  {"BUTTON", "&More...", IDC_MORE_BUTTON, push, 0, 137, 29, 46, 18},
                                  {"BUTTON", "&Password...", IDC_PASSWORD_BUTTON, push, 0, 137, 51, 46, 18},
                                  {"BUTTON", "&Bitmaps...", IDC_BITMAPS_BUTTON, push, 0, 137, 73, 46, 16},
                                  {"BUTTON", "&Cancel", IDCANCEL, push, 0, 137, 95, 46, 16},
                              }});

  // Save carries IDOK although it is a plain push button. ES_WANTRETURN lets Enter start a new
  // line in the text field instead of closing the dialog. The group box spans y 84 to 176 and has
  // to enclose the field, the hint and "Show Often", which ends at 172.
  add_dialog(kMoreOptionsDialog,
             {frame, 0, 3, 14, 178, 200, kCaption,
              {
                  {"BUTTON", "&Save", IDOK, push, 0, 120, 4, 46, 14},
                  {"BUTTON", "Hide &Mouse Cursor:", IDC_HIDE_MOUSE, check_left, 0, 10, 2, 100, 12},
                  {"BUTTON", "Ignore Mouse for &Wake-up:", IDC_IGNORE_MOUSE, check_left, 0, 10, 14, 100, 12},
                  {"BUTTON", "Sta&y on Top", IDC_STAY_ON_TOP, check_left, 0, 10, 26, 100, 12},
                  {"BUTTON", "Ignore &Votes:", IDC_IGNORE_VOTES, check_left, 0, 10, 38, 100, 12},
                  {"BUTTON", "&Use MordSpel:", IDC_MORDSPEL, check_left, 0, 10, 54, 100, 10},
                  {"BUTTON", "&Less disk activity after 1 hour:", IDC_LESS_ACTIVITY, check_left, 0, 10, 68, 130, 10},
                  {"BUTTON", "&Text (eg message 1;msg 2;msg3):", IDC_TEXT_GROUP, BS_GROUPBOX, 0, 10, 84, 160, 92},
                  {"EDIT", "", IDC_TEXT,
                   ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 0, 16, 100,
                   148, 36},
                  {"STATIC", "(Messages are separated by a semi-colon, and will be displayed at random)", -1,
                   SS_CENTER, 0, 16, 140, 148, 20},
                  {"BUTTON", "S&how Often:", IDC_TEXT_OFTEN, check_left, 0, 18, 162, 50, 10},
                  {"BUTTON", "&Cancel", IDCANCEL, push, 0, 120, 26, 46, 14},
              }});

  // A static label cannot take the focus, so its access key passes on to the next control. The
  // label must therefore stand directly before its edit field.
  add_dialog(kBitmapsDialog,
             {frame, 0, 7, 16, 188, 122, kCaption,
              {
                  {"STATIC", "&Bitmaps Directory:", -1, SS_LEFT, 0, 8, 8, 65, 10},
                  {"EDIT", "", IDC_BITMAPS_DIR, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 0, 8, 18, 166, 12},
                  {"BUTTON", "Show &Often:", IDC_BITMAPS_OFTEN, check_left, 0, 8, 34, 78, 12},
                  {"STATIC",
                   "In 256-color mode, bitmaps will be displayed using the colors currently in use by Mordavin.", -1,
                   SS_LEFT, 0, 8, 52, 162, 20},
                  {"BUTTON", "&Save", IDOK, push, 0, 8, 80, 46, 14},
                  {"BUTTON", "&Cancel", IDCANCEL, push, 0, 80, 80, 46, 14},
              }});

  // The prompt shows no hint of what was typed, since the edit style masks each character.
  add_dialog(kPasswordDialog, {frame, 0, 100, 100, 174, 87, kCaption,
                               {
                                   {"STATIC", kAppIconName, -1, SS_ICON, 0, 13, 22, 20, 20},
                                   {"STATIC", "&Password:", -1, SS_LEFT, 0, 55, 22, 34, 8},
                                   {"EDIT", "", IDC_PROMPT_EDIT, password_edit, 0, 99, 20, 43, 12},
                                   {"BUTTON", "&OK", IDOK, def, 0, 54, 51, 28, 14},
                                   {"BUTTON", "&Cancel", IDCANCEL, push, 0, 116, 51, 28, 14},
                               }});

  // The warning and the three labels have ids of their own, unlike the fixed text elsewhere, so
  // code can address them. Each label comes just before its field, and the rows are 18 apart for a
  // height of 14. The template only lays out the fields; comparing the old, new and retyped
  // passwords is left to the dialog's code.
  add_dialog(kSetupPasswordDialog,
             {frame | WS_SYSMENU, 0, 20, 21, 190, 174, kCaption,
              {
                  {"BUTTON", "&Password Protected", IDC_PROTECTED, check_left, 0, 12, 6, 78, 10},
                  {"STATIC",
                   "Warning: Security is not guaranteed because Mordavin ScreenSaver may crash and "
                   "leave your machine open. Use at your own risk.",
                   IDC_WARNING, SS_CENTER, 0, 10, 22, 160, 28},
                  {"STATIC", "O&ld Password:", IDC_OLD_LABEL, SS_LEFT, 0, 12, 62, 80, 14},
                  {"EDIT", "", IDC_OLD, password_edit, 0, 92, 62, 80, 14},
                  {"STATIC", "&New Password:", IDC_NEW_LABEL, SS_LEFT, 0, 12, 80, 80, 14},
                  {"EDIT", "", IDC_NEW, password_edit, 0, 92, 80, 80, 14},
                  {"STATIC", "&Retype New Password:", IDC_AGAIN_LABEL, SS_LEFT, 0, 12, 98, 80, 14},
                  {"EDIT", "", IDC_AGAIN, password_edit, 0, 92, 98, 80, 14},
                  {"BUTTON", "&OK", IDOK, def, 0, 12, 122, 40, 14},
                  {"BUTTON", "&Cancel", IDCANCEL, push, 0, 92, 122, 40, 14},
              }});
});

}  // namespace
