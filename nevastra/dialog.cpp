#include "dialog.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct DialogState {
  int flightSet = 0;  // which dynamic value the dialog shows
  int starSet = 0;    // which star group
  int busy = 0;       // a control is being set from the program
};
DialogState ds;

StarFieldSettings& S() { return g_settings; }
DynamicValue& ChosenValue() {
  FlightControl& f = S().flight;
  switch (ds.flightSet) {
    case 1: return f.yangle;
    case 2: return f.zangle;
    case 3: return f.speedValue;
    default: return f.xangle;
  }
}
StarGroup& ChosenGroup() { return ds.starSet == 1 ? S().secondary : S().primary; }

// An edit box with its spin scroll bar over one setting.
struct NumberField {
  int edit, scroll;
  Range range;
  int (*get)();
  void (*set)(int);
};

const NumberField kNumbers[] = {
    {IDC_MAINSPEED, IDC_MAINSPEED_SCROLL, kSpeedRange, [] { return S().flight.MainSpeed; },
     [](int v) { S().flight.MainSpeed = v; }},
    {IDC_DARK_MINUTES, IDC_DARK_SCROLL, kDarkMinutesRange, [] { return S().darkDelay / kMsPerMinute; },
     [](int v) { S().darkDelay = v * kMsPerMinute; }},
    {IDC_DYN_RANDOM, IDC_DYN_RANDOM_SCROLL, kDelayRange, [] { return ChosenValue().randomDelay; },
     [](int v) { ChosenValue().randomDelay = v; }},
    {IDC_DYN_MIN, IDC_DYN_MIN_SCROLL, kDelayRange, [] { return ChosenValue().minDelay; },
     [](int v) { ChosenValue().minDelay = v; }},
    {IDC_DYN_RATE, IDC_DYN_RATE_SCROLL, kRateRange, [] { return ChosenValue().rate; },
     [](int v) { ChosenValue().rate = v; }},
    {IDC_STARS, IDC_STARS_SCROLL, kStarsRange, [] { return ChosenGroup().Stars; },
     [](int v) { ChosenGroup().Stars = v; }},
    {IDC_LENGTH, IDC_LENGTH_SCROLL, kLengthRange, [] { return static_cast<int>(ChosenGroup().Length); },
     [](int v) { ChosenGroup().Length = v; }},
    {IDC_MIN_RADIUS, IDC_MIN_RADIUS_SCROLL, kMinRadiusRange, [] { return ChosenGroup().MinRadius; },
     [](int v) { ChosenGroup().MinRadius = v; }},
    {IDC_MAX_RADIUS, IDC_MAX_RADIUS_SCROLL, kMaxRadiusRange, [] { return ChosenGroup().MaxRadius; },
     [](int v) { ChosenGroup().MaxRadius = v; }},
    {IDC_BRIGHTNESS, IDC_BRIGHTNESS_SCROLL, kPercentRange,
     [] { return static_cast<int>(std::lround(100 - ChosenGroup().Brightness * 100)); },
     [](int v) { ChosenGroup().Brightness = (100 - v) * 0.01; }},
    {IDC_SPEED_BIAS, IDC_SPEED_BIAS_SCROLL, kSpeedPartRange, [] { return ChosenGroup().SpeedBias; },
     [](int v) { ChosenGroup().SpeedBias = v; }},
    {IDC_SPEED_RANDOM, IDC_SPEED_RANDOM_SCROLL, kSpeedPartRange, [] { return ChosenGroup().SpeedRandom; },
     [](int v) { ChosenGroup().SpeedRandom = v; }},
    {IDC_SPEED_FACTOR, IDC_SPEED_FACTOR_SCROLL, kSpeedPartRange, [] { return ChosenGroup().SpeedFactor; },
     [](int v) { ChosenGroup().SpeedFactor = v; }},
};

struct ComboField {
  int id, firstString, count;
  int (*get)();
  void (*set)(int);
};

const ComboField kCombos[] = {
    {IDC_SIGHT, IDS_SIGHT_FIRST, 10, [] { return S().flight.sight.load(); }, [](int v) { S().flight.sight = v; }},
    {IDC_SCANNER, IDS_SCANNER_FIRST, 6, [] { return S().scanner.mode; }, [](int v) { S().scanner.mode = v; }},
    {IDC_FLIGHT_SET, IDS_FLIGHT_SET_FIRST, 4, [] { return ds.flightSet; }, [](int v) { ds.flightSet = v; }},
    {IDC_STAR_SET, IDS_STAR_SET_FIRST, 2, [] { return ds.starSet; }, [](int v) { ds.starSet = v; }},
    {IDC_COLOUR, IDS_COLOUR_FIRST, 8, [] { return ChosenGroup().Color; }, [](int v) { ChosenGroup().Color = v; }},
};

struct CheckField {
  int id;
  int (*get)();
  void (*set)(int);
};

const CheckField kChecks[] = {
    {IDC_IGNORE_MOVE, [] { return S().ignoreMouseMove.load(); }, [](int v) { S().ignoreMouseMove = v; }},
    {IDC_IGNORE_CLICK, [] { return S().ignoreMouseClick.load(); }, [](int v) { S().ignoreMouseClick = v; }},
    {IDC_DARK_ON, [] { return S().darkDelayOn; }, [](int v) { S().darkDelayOn = v; }},
    {IDC_NOT_JERKY, [] { return S().notJerky; }, [](int v) { S().notJerky = v; }},
    {IDC_SHOW_INFO, [] { return S().showInfo; }, [](int v) { S().showInfo = v; }},
    // Shown ticked only where it can work (not on Windows NT).
    {IDC_RAISE_PRIORITY, [] { return S().raisePriority && S().notNT ? 1 : 0; },
     [](int v) { S().raisePriority = v; }},
    {IDC_PLAY_WAVE, [] { return S().playWave; }, [](int v) { S().playWave = v; }},
    {IDC_WAVE_LOOP, [] { return S().waveLoop; }, [](int v) { S().waveLoop = v; }},
    {IDC_DYN_ON, [] { return ChosenValue().off ? 0 : 1; }, [](int v) { ChosenValue().off = v ? 0 : 1; }},
    {IDC_SIZE2, [] { return ChosenGroup().Size == 2 ? 1 : 0; }, [](int v) { ChosenGroup().Size = v ? 2 : 1; }},
};

template <class T, size_t N>
const T* Find(const T (&table)[N], int id) {
  for (const T& t : table)
    if (t.id == id) return &t;
  return nullptr;
}
const NumberField* FindEdit(int id) {
  for (const NumberField& f : kNumbers)
    if (f.edit == id) return &f;
  return nullptr;
}
const NumberField* FindScroll(int id) {
  for (const NumberField& f : kNumbers)
    if (f.scroll == id) return &f;
  return nullptr;
}

// The three setters from the program; each does nothing while another one runs, so
// that the notifications they cause start no further updates.
void SetNumber(HWND dlg, int id, int value) {
  if (ds.busy) return;
  ++ds.busy;
  SetDlgItemInt(dlg, id, static_cast<UINT>(value), TRUE);
  --ds.busy;
}
void SetScroll(HWND dlg, int id, int pos) {
  if (ds.busy) return;
  ++ds.busy;
  SetScrollPos(GetDlgItem(dlg, id), SB_CTL, pos, TRUE);
  --ds.busy;
}
void SetCombo(HWND dlg, int id, int index) {
  if (ds.busy) return;
  ++ds.busy;
  SendDlgItemMessage(dlg, id, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  --ds.busy;
}

void Enable(HWND dlg, int id, bool on) { EnableWindow(GetDlgItem(dlg, id), on ? TRUE : FALSE); }

void RenewEnabling(HWND dlg) {
  const StarFieldSettings& s = S();
  const bool dynamic = s.flight.sight == kSightDynamic;
  Enable(dlg, IDC_FLIGHT_SET, dynamic);
  Enable(dlg, IDC_DYN_ON, dynamic);
  const bool valueOn = dynamic && !ChosenValue().off;
  for (int id : {IDC_DYN_RANDOM, IDC_DYN_RANDOM_SCROLL, IDC_DYN_MIN, IDC_DYN_MIN_SCROLL, IDC_DYN_RATE,
                 IDC_DYN_RATE_SCROLL})
    Enable(dlg, id, valueOn);
  Enable(dlg, IDC_SIZE2, ChosenGroup().Length == 1);
  Enable(dlg, IDC_DARK_MINUTES, s.darkDelayOn);
  Enable(dlg, IDC_DARK_SCROLL, s.darkDelayOn);
  Enable(dlg, IDC_IGNORE_MOVE, s.flight.sight != kSightMouse);
  Enable(dlg, IDC_IGNORE_CLICK, s.flight.sight != kSightMouse);
  for (int id : {IDC_WAVE_FILE, IDC_WAVE_LIST, IDC_WAVE_LOOP}) Enable(dlg, id, s.playWave);
  Enable(dlg, IDC_RAISE_PRIORITY, s.notNT);
}

void Refresh(HWND dlg) {
  for (const NumberField& f : kNumbers) {
    int v = f.get();
    SetNumber(dlg, f.edit, v);
    SetScroll(dlg, f.scroll, f.range.Clamp(v));
  }
  for (const ComboField& c : kCombos) SetCombo(dlg, c.id, c.get());
  for (const CheckField& c : kChecks) CheckDlgButton(dlg, c.id, c.get() ? BST_CHECKED : BST_UNCHECKED);
  SetDlgItemText(dlg, IDC_WAVE_FILE, S().waveFile ? S().waveFile->c_str() : "");
  RenewEnabling(dlg);
}

void ReadDialogChoices() {
  ProfileFile f(kSettingsBase, "Dialog");
  int flightSet = f.ReadInt("FlightSet", 0);
  int starSet = f.ReadInt("StarSet", 0);
  ds.flightSet = flightSet >= 0 && flightSet <= 3 ? flightSet : 0;
  ds.starSet = starSet >= 0 && starSet <= 1 ? starSet : 0;
}

void WriteDialogChoices() {
  ProfileFile f(kSettingsBase, "Dialog");
  f.WriteInt("FlightSet", ds.flightSet);
  f.WriteInt("StarSet", ds.starSet);
}

void ReadSettings() {
  // The configuration process always works on the normal file.
  S().testMode = 0;
  S().Read();
}

INT_PTR CALLBACK AboutProc(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
  if (msg == WM_INITDIALOG) {
    RECT rc{};
    GetWindowRect(dlg, &rc);
    int w = rc.right - rc.left, h = rc.bottom - rc.top;
    int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    if (w < sw && h < sh) SetWindowPos(dlg, nullptr, (sw - w) / 2, (sh - h) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    return TRUE;
  }
  if (msg == WM_COMMAND && (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL)) {
    EndDialog(dlg, LOWORD(wp));
    return TRUE;
  }
  return FALSE;
}

void ChooseWaveFile(HWND dlg) {
  char file[MAX_PATH] = "";
  char folder[MAX_PATH] = "";
  const std::string current = S().waveFile ? *S().waveFile : std::string();
  std::snprintf(file, sizeof file, "%s", current.c_str());
  std::snprintf(folder, sizeof folder, "%s", current.c_str());
  if (char* slash = std::strrchr(folder, '\\')) *slash = 0; else folder[0] = 0;
  OPENFILENAME ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = dlg;
  ofn.lpstrFilter = "*.wav\0*.wav\0";
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  ofn.lpstrInitialDir = folder[0] ? folder : nullptr;
  ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
  if (!GetOpenFileName(&ofn)) return;
  S().waveFile = std::string(file);
  Refresh(dlg);
}

void StartTestRun(HWND dlg) {
  S().Write(1);
  char path[MAX_PATH];
  DWORD n = GetModuleFileName(nullptr, path, sizeof path);
  bool started = false;
  if (n > 0 && n < sizeof path) {
    std::string line = TestRunCommandLine(path);
    STARTUPINFO si{};
    GetStartupInfo(&si);
    PROCESS_INFORMATION pi{};
    if (CreateProcess(path, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
      CloseHandle(pi.hThread);
      CloseHandle(pi.hProcess);
      started = true;
    }
  }
  if (!started) {
    DialogBox(GetModuleHandle(nullptr), MAKEINTRESOURCE(kTestFailedDialog), dlg, AboutProc);
    Enable(dlg, IDC_TEST, false);
  }
}

// Settings that change what the dialog shows or enables.
void AfterStore(HWND dlg, int id) {
  switch (id) {
    case IDC_SIGHT:
    case IDC_DARK_ON:
    case IDC_FLIGHT_SET:
    case IDC_DYN_ON:
    case IDC_STAR_SET:
      Refresh(dlg);
      break;
    case IDC_LENGTH:
    case IDC_LENGTH_SCROLL:
    case IDC_SIZE2:
    case IDC_PLAY_WAVE:
    case IDC_WAVE_LOOP:
      RenewEnabling(dlg);
      break;
    default:
      break;
  }
}

// A value of a control, by its identifier. True when the identifier is handled.
bool HandleValue(HWND dlg, int id, int value) {
  if (const NumberField* f = FindEdit(id)) {
    int v = f->range.Clamp(value);
    if (v != value) SetNumber(dlg, f->edit, v);
    SetScroll(dlg, f->scroll, v);
    f->set(v);
    AfterStore(dlg, id);
    return true;
  }
  if (const NumberField* f = FindScroll(id)) {
    SetNumber(dlg, f->edit, value);
    f->set(value);
    AfterStore(dlg, id);
    return true;
  }
  if (const ComboField* c = Find(kCombos, id)) {
    if (value < 0) return true;  // no entry chosen
    c->set(value);
    AfterStore(dlg, id);
    return true;
  }
  if (const CheckField* c = Find(kChecks, id)) {
    c->set(value ? 1 : 0);
    AfterStore(dlg, id);
    return true;
  }
  return false;
}

bool HandleButton(HWND dlg, int id) {
  switch (id) {
    case IDC_SAVE:
      S().Write(0);
      WriteDialogChoices();
      EndDialog(dlg, IDOK);
      return true;
    case IDC_CANCEL:
      EndDialog(dlg, IDCANCEL);
      return true;
    case IDC_RESTORE:
      ReadSettings();
      Refresh(dlg);
      return true;
    case IDC_DEFAULTS:
      S().SetDefaults();
      Refresh(dlg);
      return true;
    case IDC_ABOUT:
      DialogBox(GetModuleHandle(nullptr), MAKEINTRESOURCE(kAboutDialog), dlg, AboutProc);
      return true;
    case IDC_WAVE_LIST:
      ChooseWaveFile(dlg);
      return true;
    case IDC_TEST:
      StartTestRun(dlg);
      return true;
    default:
      return false;
  }
}

void InitDialog(HWND dlg) {
  ds = DialogState{};
  ReadSettings();
  ReadDialogChoices();
  for (const ComboField& c : kCombos) {
    SendDlgItemMessage(dlg, c.id, CB_RESETCONTENT, 0, 0);
    for (int i = 0; i < c.count; ++i) {
      char text[40] = "";
      LoadString(GetModuleHandle(nullptr), static_cast<UINT>(c.firstString + i), text, sizeof text);
      SendDlgItemMessage(dlg, c.id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    }
  }
  for (const NumberField& f : kNumbers) {
    HWND bar = GetDlgItem(dlg, f.scroll);
    SetScrollRange(bar, SB_CTL, f.range.lo, f.range.hi, FALSE);
    SetScrollPos(bar, SB_CTL, f.range.lo, FALSE);
  }
  Refresh(dlg);
}

}  // namespace

bool ScrollTarget(int code, int pos, int thumb, Range range, int* out) {
  int page = (std::abs(range.lo) + std::abs(range.hi)) / 10;
  if (page < 1) page = 1;
  switch (code) {
    case SB_LINELEFT: pos -= 1; break;
    case SB_LINERIGHT: pos += 1; break;
    case SB_PAGELEFT: pos -= page; break;
    case SB_PAGERIGHT: pos += page; break;
    case SB_THUMBPOSITION: pos = thumb; break;
    case 6: pos = range.hi; break;
    case 7: pos = range.lo; break;
    default: return false;
  }
  *out = range.Clamp(pos);
  return true;
}

std::string TestRunCommandLine(const char* modulePath) {
  return std::string("\"") + modulePath + "\" /s " + kTestSwitch;
}

BOOL WINAPI ScreenSaverConfigureDialog(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG:
      InitDialog(dlg);
      return TRUE;
    case WM_COMMAND: {
      const int id = LOWORD(wp);
      const int code = HIWORD(wp);
      if (code == BN_CLICKED && HandleButton(dlg, id)) return TRUE;
      if (id == IDC_WAVE_FILE) {
        if (code != EN_CHANGE && code != EN_UPDATE) return FALSE;
        char text[MAX_PATH] = "";
        GetDlgItemText(dlg, IDC_WAVE_FILE, text, sizeof text);
        S().waveFile = std::string(text);
        return TRUE;
      }
      int value = 0;
      if (code == BN_CLICKED) {
        value = IsDlgButtonChecked(dlg, id) == BST_CHECKED ? 1 : 0;
      } else if (code == CBN_SELENDOK) {
        value = static_cast<int>(SendDlgItemMessage(dlg, id, CB_GETCURSEL, 0, 0));
      } else if (code == EN_CHANGE || code == EN_UPDATE) {
        char text[81] = "";
        GetDlgItemText(dlg, id, text, sizeof text);
        value = std::atoi(text);
      } else {
        return FALSE;
      }
      return HandleValue(dlg, id, value) ? TRUE : FALSE;
    }
    case WM_HSCROLL:
    case WM_VSCROLL: {
      HWND bar = reinterpret_cast<HWND>(lp);
      if (!bar) return FALSE;
      const int id = GetDlgCtrlID(bar);
      const NumberField* f = FindScroll(id);
      if (!f) return FALSE;
      int pos = 0;
      if (!ScrollTarget(LOWORD(wp), GetScrollPos(bar, SB_CTL), static_cast<short>(HIWORD(wp)), f->range, &pos))
        return TRUE;
      SetScroll(dlg, id, pos);
      return HandleValue(dlg, id, pos) ? TRUE : FALSE;
    }
    default:
      return FALSE;
  }
}
