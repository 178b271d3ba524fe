// The settings dialog 2003: the allowed states and the two delays.
#include <algorithm>

#include "saver.h"

namespace {

// Control id and help topic in turn, ended by a pair of zeros, the form WinHelp takes with
// HELP_WM_HELP.
const DWORD kHelpIds[] = {2001, 21, 2002, 22, 2003, 24, 2004, 25, 2006, 26, 2007, 27, 0, 0};

struct DialogState {
  LONG capabilities = 0;
};
// Filled by InitDialog and read again by OnOk, so both work from the same capability word.
DialogState dialog;

bool Checked(HWND dlg, int id) { return IsDlgButtonChecked(dlg, id) == BST_CHECKED; }

void EnablePair(HWND dlg, int edit, int spin, bool on) {
  EnableWindow(GetDlgItem(dlg, edit), on);
  EnableWindow(GetDlgItem(dlg, spin), on);
}

// An empty edit gives 0, which CheckTimes then raises to 1 and reports as a correction. The cap
// keeps a huge number from turning negative in a 32-bit long.
long EditValue(HWND dlg, int id) {
  BOOL ok = FALSE;
  UINT v = GetDlgItemInt(dlg, id, &ok, FALSE);
  return ok ? static_cast<long>(std::min<UINT>(v, 100000)) : 0;
}

void InitDialog(HWND dlg) {
  PowerSettings s = ReadPowerSettings();
  dialog = DialogState{};
  // The capabilities come from the library; the dialog does not keep it loaded.
  HelperLibrary lib;
  // When loading fails the capabilities stay 0, so all three boxes and both time fields come up
  // disabled.
  if (LoadHelperLibrary(&lib, &dialog.capabilities)) FreeLibrary(lib.module);
  const int boxes[3] = {IDC_STANDBY, IDC_SUSPEND, IDC_OFF};
  for (int i = 0; i < 3; ++i) {
    // The tick shows the stored bit even where the display lacks the state. OnOk reads the ticks
    // back, so the setting of a disabled box survives.
    CheckDlgButton(dlg, boxes[i], (s.states & kStateBit[i]) ? BST_CHECKED : BST_UNCHECKED);
    EnableWindow(GetDlgItem(dlg, boxes[i]), (dialog.capabilities & kStateCap[i]) != 0);
  }
  EnablePair(dlg, IDC_TIME1, IDC_TIME1_SPIN, (dialog.capabilities & kStateCap[1]) && (s.states & kStateBit[1]));
  EnablePair(dlg, IDC_TIME2, IDC_TIME2_SPIN, (dialog.capabilities & kStateCap[2]) && (s.states & kStateBit[2]));
  const int edits[2][2] = {{IDC_TIME1, IDC_TIME1_SPIN}, {IDC_TIME2, IDC_TIME2_SPIN}};
  const DWORD times[2] = {s.time1, s.time2};
  for (int i = 0; i < 2; ++i) {
    // Two digits are enough for 1 to 99. The limit holds for typing only: a stored 120 is shown
    // whole and becomes 99 on OK.
    SendDlgItemMessage(dlg, edits[i][0], EM_LIMITTEXT, 2, 0);
    SendDlgItemMessage(dlg, edits[i][1], UDM_SETBUDDY, reinterpret_cast<WPARAM>(GetDlgItem(dlg, edits[i][0])), 0);
    // The low word is the upper end and the high word the lower one.
    SendDlgItemMessage(dlg, edits[i][1], UDM_SETRANGE, 0, MAKELONG(99, 1));
    SetDlgItemInt(dlg, edits[i][0], times[i], FALSE);
  }
}

// An arrow of an up-down: the other time follows so that Time1 <= Time2 holds.
void OnDeltaPos(HWND dlg, const NMUPDOWN* nm) {
  const int id = static_cast<int>(nm->hdr.idFrom);
  // The notification comes before the change, so the value about to show is the present position
  // plus the step. With both times at 30, an up arrow on the first gives 31 and takes the second
  // to 31 as well.
  const long to = static_cast<long>(nm->iPos) + nm->iDelta;
  if (id == IDC_TIME1_SPIN) {
    long t1 = std::min(to, 99L);
    if (t1 > EditValue(dlg, IDC_TIME2)) SetDlgItemInt(dlg, IDC_TIME2, static_cast<UINT>(t1), FALSE);
  } else if (id == IDC_TIME2_SPIN) {
    long t2 = std::max(to, 1L);
    if (t2 < EditValue(dlg, IDC_TIME1)) SetDlgItemInt(dlg, IDC_TIME1, static_cast<UINT>(t2), FALSE);
  }
}

void OnOk(HWND dlg) {
  PowerSettings s = ReadPowerSettings();
  s.states = (Checked(dlg, IDC_STANDBY) ? 1 : 0) | (Checked(dlg, IDC_SUSPEND) ? 2 : 0) | (Checked(dlg, IDC_OFF) ? 4 : 0);
  // Asked only if the display supports some state, since otherwise no box could be ticked. Any
  // answer but Yes leaves the dialog open and the registry untouched.
  if ((dialog.capabilities & (kwenlo::kCanStandby | kwenlo::kCanSuspend | kwenlo::kCanOff)) && s.states == 0) {
    std::string text = FormatStringMessage(IDS_NONE_SELECTED);
    if (MessageBox(dlg, text.c_str(), "Kwenlo Screen Saver", MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION) != IDYES)
      return;
  }
  const long t1_in = EditValue(dlg, IDC_TIME1), t2_in = EditValue(dlg, IDC_TIME2);
  // A disabled box may still carry a tick, so the capability is tested too.
  const bool suspend = (dialog.capabilities & kwenlo::kCanSuspend) && Checked(dlg, IDC_SUSPEND);
  const bool off = (dialog.capabilities & kwenlo::kCanOff) && Checked(dlg, IDC_OFF);
  TimeCheck t = CheckTimes(t1_in, t2_in, suspend, off);
  // The edits are updated before the message, so the user returns to the corrected values and a
  // second OK can store them.
  if (t.time1 != t1_in) SetDlgItemInt(dlg, IDC_TIME1, static_cast<UINT>(t.time1), FALSE);
  if (t.time2 != t2_in) SetDlgItemInt(dlg, IDC_TIME2, static_cast<UINT>(t.time2), FALSE);
  if (t.corrected) {
    const DWORD_PTR range[] = {1, 99};
    std::string text = FormatStringMessage(IDS_TIMES_CORRECTED, range);
    MessageBox(dlg, text.c_str(), "Kwenlo Screen Saver", MB_OK | MB_ICONWARNING);
    return;
  }
  s.time1 = static_cast<DWORD>(t.time1);
  s.time2 = static_cast<DWORD>(t.time2);
  WritePowerSettings(s);
  EndDialog(dlg, IDOK);
}

}  // namespace

// Clamping comes first, so the order test sees values in range: 120 and 100 both become 99 and
// need nothing more. 40 and 20 end as 40 and 40 with suspend in use, as 20 and 20 without.
TimeCheck CheckTimes(long time1, long time2, bool suspend_in_use, bool off_in_use) {
  TimeCheck t{std::clamp(time1, 1L, 99L), std::clamp(time2, 1L, 99L), false};
  t.corrected = t.time1 != time1 || t.time2 != time2;
  if (t.time2 < t.time1) {
    if (suspend_in_use) {
      t.time2 = t.time1;
      if (off_in_use) t.corrected = true;
    } else {
      t.time1 = t.time2;
    }
  }
  return t;
}

BOOL WINAPI ScreenSaverConfigureDialog(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG:
      InitDialog(dlg);
      return TRUE;
    case WM_NOTIFY: {
      const auto* hdr = reinterpret_cast<const NMHDR*>(lp);
      if (hdr && hdr->code == UDN_DELTAPOS) OnDeltaPos(dlg, reinterpret_cast<const NMUPDOWN*>(lp));
      // FALSE lets the up-down carry out its own change.
      return FALSE;
    }
    case WM_COMMAND:
      switch (LOWORD(wp)) {
        case IDC_SUSPEND:
          // The box has already toggled itself when this arrives, so its new state decides. An
          // unsupported state's box is disabled and sends no click.
          EnablePair(dlg, IDC_TIME1, IDC_TIME1_SPIN, Checked(dlg, IDC_SUSPEND));
          return TRUE;
        case IDC_OFF:
          EnablePair(dlg, IDC_TIME2, IDC_TIME2_SPIN, Checked(dlg, IDC_OFF));
          return TRUE;
        case IDOK:
          OnOk(dlg);
          return TRUE;
        case IDCANCEL:
          EndDialog(dlg, IDCANCEL);
          return TRUE;
        default:
          break;
      }
      break;
    case WM_HELP: {
      const auto* hi = reinterpret_cast<const HELPINFO*>(lp);
      // Only for this context type is the item handle a window.
      if (hi && hi->iContextType == HELPINFO_WINDOW)
        WinHelp(static_cast<HWND>(hi->hItemHandle), kwenlo::kHelpFile, HELP_WM_HELP,
                reinterpret_cast<ULONG_PTR>(kHelpIds));
      return TRUE;
    }
    default:
      break;
  }
  return FALSE;
}
