// The saver's resources: its description, notices and dialogs.
#include "quotes.h"
#include "saver.h"

namespace {

// The registrar is a namespace-scope object, so it is constructed without a call from any function
// in the saver; the strings and both dialogs are described inside the lambda it is given.
const plat::res::Registrar resources([] {
  using plat::res::add_dialog;
  using plat::res::add_string;
  add_string(IDS_DESCRIPTION, "Quelbrin Quotations");
  // Goes into the author line when one of the two file notices below stands in for a quotation.
  add_string(IDS_NOTICE_AUTHOR, "Quelbrin Quotations Saver");
  add_string(IDS_FILE_CHANGED,
             "The quotes file has been changed since this saver was set up.");
  add_string(IDS_FILE_MISSING, "The quotes file quotes.dat cannot be found.");

  // Automatic check boxes flip themselves when clicked. "Password Protected" below is a plain
  // BS_CHECKBOX instead, so the dialog procedure has to change its mark.
  const DWORD check = BS_AUTOCHECKBOX | WS_TABSTOP;
  // No digits-only style is set, so any text can be typed; GetDlgItemInt gives 0 for text that is
  // no number, and OK then stores the lower limit, 20 or 45.
  const DWORD edit = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
  // Order matters here: the Alt key of a label moves the focus to the next control that takes it,
  // so a label must stay directly before its edit field. The date field starts at y 126, just
  // below its caption, which ends at 116 + 8 = 124.
  add_dialog(DLG_SCRNSAVECONFIGURE,
             {DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 0, 250, 142, "Setup",
              {
                  {"STATIC", "&Change interval:", -1, SS_LEFT, 0, 8, 10, 62, 8},
                  {"EDIT", "", IDC_INTERVAL, edit, 0, 72, 8, 30, 12},
                  {"STATIC", "(seconds)", -1, SS_LEFT, 0, 106, 10, 40, 8},
                  {"STATIC", "&Max Font Size:", -1, SS_LEFT, 0, 8, 26, 62, 8},
                  {"EDIT", "", IDC_FONT_SIZE, edit, 0, 72, 24, 30, 12},
                  {"STATIC", "(points)", -1, SS_LEFT, 0, 106, 26, 40, 8},
                  {"BUTTON", "Random quotes", IDC_RANDOM, check, 0, 8, 43, 80, 10},
                  {"BUTTON", "Reset", IDC_RESET, BS_PUSHBUTTON | WS_TABSTOP, 0, 96, 41, 44, 14},
                  {"BUTTON", "Display font names", IDC_SHOW_FONT_NAMES, check, 0, 8, 59, 90, 10},
                  {"BUTTON", "Password Options", -1, BS_GROUPBOX, 0, 8, 74, 176, 36},
                  {"BUTTON", "&Password Protected", IDC_PROTECTED, BS_CHECKBOX | WS_TABSTOP, 0, 14, 89, 86, 10},
                  {"BUTTON", "&Set Password...", IDC_SET_PASSWORD, BS_PUSHBUTTON | WS_TABSTOP, 0, 106, 87, 70, 14},
                  {"BUTTON", "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 192, 8, 50, 14},
                  {"BUTTON", "Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 0, 192, 26, 50, 14},
                  {"BUTTON", "Fame", IDC_FAME, BS_PUSHBUTTON | WS_TABSTOP, 0, 192, 60, 50, 14},
                  {"STATIC", "This screen saver was last updated:", -1, SS_LEFT, 0, 8, 116, 176, 8},
                  {"STATIC", "", IDC_VERSION, SS_LEFT, 0, 8, 126, 176, 8},
              }});
  // "Close" carries IDOK, which FameProc answers by ending the dialog.
  add_dialog(kFameDialog,
             {DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 0, 200, 104, "Fame and Immortality",
              {
                  {"STATIC",
                   "Do you know a quotation that belongs on every screen? Send it in, with "
                   "the name of its author, and it may join the next edition of the quotes "
                   "file.",
                   -1, SS_LEFT, 0, 10, 8, 180, 40},
                  {"STATIC", "Quelbrin Quotations", -1, SS_LEFT, 0, 10, 52, 180, 8},
                  {"STATIC", "Your own: add a blank line, the quotation, # and the author to quotes.dat.",
                   -1, SS_LEFT, 0, 10, 62, 180, 16},
                  {"BUTTON", "Close", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 75, 84, 50, 14},
              }});
});

}  // namespace
