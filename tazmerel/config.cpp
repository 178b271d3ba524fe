// The settings dialog (2003).
#include <string>

#include "saver.h"

namespace {

// Copies of what the controls show, which command() keeps in step and play() and store() read.
// There is one global instance, so one dialog can be open at a time.
struct DialogState {
  bool soundOn = false;
  bool transitionOn = false;
  int soundSource = IDC_BUILTIN;
  HICON icon = nullptr;
  HICON blinkIcon = nullptr;
  HGLOBAL sound = nullptr;
};
DialogState dlgState;

void enable(HWND dlg, int id, bool on) { EnableWindow(GetDlgItem(dlg, id), on ? TRUE : FALSE); }

bool edit_empty(HWND dlg) { return GetWindowTextLength(GetDlgItem(dlg, IDC_SOUND_FILE)) == 0; }

// Text longer than kMaxSoundFile is cut to fit the buffer.
std::string edit_text(HWND dlg) {
  char buf[kMaxSoundFile + 1] = {};
  GetDlgItemText(dlg, IDC_SOUND_FILE, buf, sizeof buf);
  return buf;
}

void init(HWND dlg) {
  dlgState = DialogState{};
  HINSTANCE inst = GetModuleHandle(nullptr);
  dlgState.icon = LoadIcon(inst, MAKEINTRESOURCE(IDI_FACE));
  dlgState.blinkIcon = LoadIcon(inst, MAKEINTRESOURCE(IDI_FACE_BLINK));
  FaceSettings s = ReadFaceSettings("1");
  HWND show = GetDlgItem(dlg, IDC_SHOW_BAR), wait = GetDlgItem(dlg, IDC_WAIT_BAR);
  // The range goes first, because the position is kept within it.
  SetScrollRange(show, SB_CTL, 10, 100, FALSE);
  SetScrollPos(show, SB_CTL, s.showTicks, TRUE);
  SetScrollRange(wait, SB_CTL, 1, 100, FALSE);
  SetScrollPos(wait, SB_CTL, s.waitTicks, TRUE);
  dlgState.soundSource = s.soundSource;
  CheckRadioButton(dlg, IDC_BUILTIN, IDC_OTHER, s.soundSource);
  // Should this raise EN_CHANGE, command() still sees soundOn false and leaves Play disabled.
  SetDlgItemText(dlg, IDC_SOUND_FILE, s.soundFile.c_str());
  // Sound set to another file but with no name stored counts as off.
  if (s.soundOn && (!s.soundFile.empty() || s.soundSource == IDC_BUILTIN)) {
    CheckDlgButton(dlg, IDC_SOUND, BST_CHECKED);
  } else {
    enable(dlg, IDC_BUILTIN, false);
    enable(dlg, IDC_OTHER, false);
  }
  if (s.transitionOn) CheckDlgButton(dlg, IDC_TRANSITION, BST_CHECKED);
  // command() flips these flags on each click instead of asking the boxes, so they must start out
  // equal to them.
  dlgState.soundOn = IsDlgButtonChecked(dlg, IDC_SOUND) == BST_CHECKED;
  dlgState.transitionOn = IsDlgButtonChecked(dlg, IDC_TRANSITION) == BST_CHECKED;
  HRSRC r = FindResource(inst, MAKEINTRESOURCE(IDR_CHIME), kSoundType);
  dlgState.sound = r ? LoadResource(inst, r) : nullptr;
  // The dialog still opens without the chime; play() reports it again when asked for it.
  if (!dlgState.sound) FileErrorBox(3, dlg, nullptr);
}

// `thumb` matters only while the thumb is dragged. Other codes, such as the end of scrolling,
// leave the position alone. A page left from 12 on the show bar asks for 7 and ends at 10.
void scroll(HWND bar, WORD code, int thumb) {
  int pos = GetScrollPos(bar, SB_CTL);
  switch (code) {
    case SB_LINELEFT: pos -= 1; break;
    case SB_LINERIGHT: pos += 1; break;
    case SB_PAGELEFT: pos -= 5; break;
    case SB_PAGERIGHT: pos += 5; break;
    case SB_THUMBTRACK: pos = thumb; break;
    default: return;
  }
  SetScrollPos(bar, SB_CTL, pos, TRUE);  // kept in the bar's range
}

void browse(HWND dlg) {
  // Must start empty, since the file dialog takes its initial name from this buffer.
  char file[kMaxSoundFile + 1] = {};
  OPENFILENAME o{};
  o.lStructSize = sizeof o;
  o.hwndOwner = dlg;
  o.hInstance = GetModuleHandle(nullptr);
  // Pairs of label and pattern; the list ends with two nulls, the written one and the literal's
  // own.
  o.lpstrFilter = "Fichier son (*.wav)\0*.wav\0Tous fichier (*.*)\0*.*\0";
  o.nFilterIndex = 1;
  o.lpstrFile = file;
  o.nMaxFile = sizeof file;
  o.lpstrTitle = "Sélection du fichier son";
  o.lpstrDefExt = "wav";
  o.Flags = OFN_LONGNAMES | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
  // Cancelling leaves both the name and the chosen source untouched.
  if (!GetOpenFileName(&o)) return;
  SetDlgItemText(dlg, IDC_SOUND_FILE, file);
  HWND other = GetDlgItem(dlg, IDC_OTHER);
  // A simulated click makes the radio button check itself and notify command(), which sets
  // soundSource. The name has to be in the edit by then, as that case enables Play only when the
  // edit is not empty.
  SendMessage(other, WM_LBUTTONDOWN, MK_LBUTTON, 0);
  SendMessage(other, WM_LBUTTONUP, 0, 0);
}

void play(HWND dlg) {
  if (dlgState.soundSource == IDC_BUILTIN) {
    const void* data = dlgState.sound ? LockResource(dlgState.sound) : nullptr;
    if (!data) {
      FileErrorBox(3, dlg, nullptr);
      return;
    }
    // SND_ASYNC returns while the sound is still being read from memory, so the data must outlive
    // this call; the handle is therefore kept in dlgState.
    if (!PlaySound(static_cast<LPCSTR>(data), nullptr, SND_MEMORY | SND_ASYNC | SND_NODEFAULT))
      FileErrorBox(2, dlg, nullptr);
    return;
  }
  std::string file = edit_text(dlg);
  if (!PlaySound(file.c_str(), nullptr, SND_FILENAME | SND_ASYNC | SND_NODEFAULT)) FileErrorBox(2, dlg, file.c_str());
}

// Writes the six values; false when one cannot be written (its box was shown).
bool store(HWND dlg) {
  // The sound source is stored as a word rather than as its control id.
  const std::string values[][2] = {
      {"TimerVisage", std::to_string(GetScrollPos(GetDlgItem(dlg, IDC_SHOW_BAR), SB_CTL))},
      {"TimerAttente", std::to_string(GetScrollPos(GetDlgItem(dlg, IDC_WAIT_BAR), SB_CTL))},
      {"NomFichierSon", edit_text(dlg)},
      {"Son", dlgState.soundOn ? "1" : "0"},
      {"Transition", dlgState.transitionOn ? "1" : "0"},
      {"TypeFichierSon", dlgState.soundSource == IDC_BUILTIN ? "defaut" : "autre"},
  };
  // Stops at the first failure, so at most one box appears; values written before it stay written.
  for (const auto& v : values) {
    if (!WritePrivateProfileString(kSection, v[0].c_str(), v[1].c_str(), kIniFile)) {
      // With -1 the box goes by the last system error, so no other call should come between the
      // failed write and this one.
      FileErrorBox(-1, dlg, kIniFile);
      return false;
    }
  }
  return true;
}

void command(HWND dlg, WORD id, WORD code) {
  // The edit sends its own codes; everything else acts on clicks alone. BN_CLICKED is 0, which OK
  // and Cancel also carry when they come from Enter or Escape.
  if (id != IDC_SOUND_FILE && code != BN_CLICKED) return;
  switch (id) {
    case IDC_SOUND: {
      // The box toggles itself, so the flag must flip exactly once per click to stay equal to it.
      bool on = dlgState.soundOn = !dlgState.soundOn;
      // Switching on replays the edit's change message, so the rule for Play lives in one place.
      // It relies on soundOn being set already: the built-in source enables Play, the other one
      // does so only with a name.
      if (!on) enable(dlg, IDC_PLAY, false);
      else SendMessage(dlg, WM_COMMAND, MAKEWPARAM(IDC_SOUND_FILE, EN_CHANGE),
                       reinterpret_cast<LPARAM>(GetDlgItem(dlg, IDC_SOUND_FILE)));
      for (int c : {IDC_SOUND_FILE, IDC_BROWSE, IDC_BUILTIN, IDC_OTHER}) enable(dlg, c, on);
      break;
    }
    case IDC_TRANSITION:
      dlgState.transitionOn = !dlgState.transitionOn;
      break;
    case IDC_BUILTIN:
      dlgState.soundSource = IDC_BUILTIN;
      enable(dlg, IDC_PLAY, true);
      break;
    case IDC_OTHER:
      dlgState.soundSource = IDC_OTHER;
      enable(dlg, IDC_PLAY, !edit_empty(dlg));
      break;
    case IDC_SOUND_FILE:
      if (code == EN_CHANGE)
        enable(dlg, IDC_PLAY, dlgState.soundOn && (!edit_empty(dlg) || dlgState.soundSource != IDC_OTHER));
      break;
    case IDC_BROWSE:
      browse(dlg);
      break;
    case IDC_PLAY:
      play(dlg);
      break;
    case IDC_ABOUT:
      MessageBox(dlg,
                 "TazmerelSaver\n\nDes visages apparaissent au hasard sur l'écran, avec un son, "
                 "puis s'effacent.\n\nConception et programmation : l'équipe Tazmerel.",
                 "A propos de...", MB_OK | MB_ICONINFORMATION);
      break;
    case IDOK:
      // A failed write keeps the dialog open, so the choices are not lost.
      if (store(dlg)) EndDialog(dlg, IDOK);
      break;
    case IDCANCEL:
      EndDialog(dlg, IDCANCEL);
      break;
    default:
      break;
  }
}

}  // namespace

BOOL WINAPI ScreenSaverConfigureDialog(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG:
      init(dlg);
      // TRUE lets the system put the focus on the first tab stop, the show bar.
      return TRUE;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      SendDlgItemMessage(dlg, IDC_PICTURE, STM_SETICON, reinterpret_cast<WPARAM>(dlgState.blinkIcon), 0);
      return TRUE;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
      SendDlgItemMessage(dlg, IDC_PICTURE, STM_SETICON, reinterpret_cast<WPARAM>(dlgState.icon), 0);
      return TRUE;
    case WM_HSCROLL:
      // `lp` names the bar, so one function serves both.
      scroll(reinterpret_cast<HWND>(lp), LOWORD(wp), static_cast<short>(HIWORD(wp)));
      return TRUE;
    case WM_COMMAND:
      command(dlg, LOWORD(wp), HIWORD(wp));
      return TRUE;
    case WM_DESTROY:
      if (dlgState.icon) DestroyIcon(dlgState.icon);
      if (dlgState.blinkIcon) DestroyIcon(dlgState.blinkIcon);
      if (dlgState.sound) FreeResource(dlgState.sound);
      // Clears the released handles, so a later message finds nulls.
      dlgState = DialogState{};
      return TRUE;
    default:
      break;
  }
  return FALSE;
}
