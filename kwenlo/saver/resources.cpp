// The saver's resources: its strings and settings dialog.
#include "monitor_icon.h"
#include "saver.h"

namespace {

// The constructor of this namespace-scope object receives the function, so nothing has to call it
// by name.
const plat::res::Registrar resources([] {
  using plat::res::add_dialog;
  using plat::res::add_icon;
  using plat::res::add_string;
  // The dialog's icon control refers to this number as "#100".
  add_icon(100, kwenlo::MonitorIcon(32));
  add_string(IDS_DESCRIPTION, "Kwentray Screen Saver");
  // OnOk supplies the two inserts as an array, lower limit first; their number and order must
  // match the text. FormatStringMessage reads at most 512 characters of a string.
  add_string(IDS_TIMES_CORRECTED,
             "The time values you entered have been automatically updated. The values must be in the range "
             "of %1!d! to %2!d! and the \"Display Off\" time must be greater than or equal to the \"Display "
             "Suspend\" time. ");
  add_string(IDS_NONE_SELECTED,
             "You have not selected any of the available power saving states. Kwenlo Screen Saver cannot put "
             "your monitor into a lower power state unless you select at least one of the available power "
             "saving states. Click Yes if you really do not want to select any low power states. Click No if "
             "your want to change your selection.");

  const DWORD check = BS_AUTOCHECKBOX | WS_TABSTOP;
  // ES_NUMBER keeps letters and a minus sign from being typed, so EditValue normally meets digits
  // or nothing.
  const DWORD edit = ES_NUMBER | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
  // UDS_AUTOBUDDY pairs an up-down with the control before it, so each one must directly follow
  // its edit in the list below. UDS_SETBUDDYINT writes the new position into that edit.
  const DWORD spin = UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_ARROWKEYS;
  // The order of the controls is also the tab order. The display test clicks and samples pixels at
  // fixed points of this layout, so moving a control means adjusting that test.
  add_dialog(DLG_SCRNSAVECONFIGURE,
             {DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 0, 226, 110,
              "Kwenlo Screen Saver Properties",
              {
                  {"STATIC", "#100", -1, SS_ICON, 0, 8, 8, 20, 20},
                  {"BUTTON", "Power Saving States", IDC_GROUP, BS_GROUPBOX, 0, 34, 6, 130, 96},
                  {"BUTTON", "Display Stand &by", IDC_STANDBY, check, 0, 42, 20, 110, 10},
                  {"BUTTON", "Display &Suspend", IDC_SUSPEND, check, 0, 42, 38, 110, 10},
                  {"EDIT", "", IDC_TIME1, edit, 0, 54, 52, 24, 12},
                  {"msctls_updown32", "", IDC_TIME1_SPIN, spin, 0, 78, 52, 10, 12},
                  {"STATIC", "minutes", -1, SS_LEFT, 0, 92, 54, 40, 8},
                  {"BUTTON", "Display &Off", IDC_OFF, check, 0, 42, 70, 110, 10},
                  {"EDIT", "", IDC_TIME2, edit, 0, 54, 84, 24, 12},
                  {"msctls_updown32", "", IDC_TIME2_SPIN, spin, 0, 78, 84, 10, 12},
                  {"STATIC", "minutes", -1, SS_LEFT, 0, 92, 86, 40, 8},
                  {"BUTTON", "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 170, 8, 50, 14},
                  {"BUTTON", "Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 0, 170, 26, 50, 14},
              }});
});

}  // namespace
