/*
 * Runs a tray icon whose owner window is the properties dialog itself, hidden until it is asked
 * for. WinMain creates that window and posts a start-up message, on which the helper library is
 * probed and the default action read from the registry. Mouse messages from the icon then open one
 * of two menus or run the default action, and both ways end in RunCommand, which starts the saver
 * program, changes a system setting or shows a window. The window procedure and its helpers share
 * one state object, used from the message loop's thread.
 */
#include "tray.h"

#include "kernel/process.h"

namespace {

// Pairs of control id and help topic for HELP_WM_HELP, so control 1010 opens topic 1. The two
// zeros end the list and must stay last.
const DWORD kHelpIds[] = {1010, 1, 1001, 2, 1002, 3, 1003, 4, 1004, 5, 1009, 6, 0, 0};
// Indexed by action number. Action 0, the screen saver, needs no capability, so loops that test
// these bits start at 1; testing against 0 would always fail.
const LONG kCapOfAction[4] = {0, kwenlo::kCanStandby, kwenlo::kCanSuspend, kwenlo::kCanOff};

struct TrayState {
  LONG capabilities = 0;
  // From 0 to 3 once Startup has run; added to IDM_SCREENSAVE it gives a command, added to
  // IDC_ACTION_SAVER a radio button.
  DWORD defAction = 1;
  // Copy of defAction taken when the properties open: Cancel restores it, and OK compares with it.
  DWORD actionAtOpening = 1;
  bool propertiesShown = false;
  HWND aboutWindow = nullptr;
  // Cached answer of IsScreenSaverChosen, refreshed at start-up and on WM_WININICHANGE.
  bool screenSaverChosen = false;
  HICON smallIcon = nullptr;
  // Built on first use and kept until WM_DESTROY, so the items of menu 0 reflect the capabilities
  // known at its first opening.
  HMENU menus[2] = {nullptr, nullptr};
};
TrayState tray;

std::string LoadText(UINT id) {
  char buf[257] = "";
  LoadString(GetModuleHandle(nullptr), id, buf, sizeof buf);
  return buf;
}

// The window and uID 0 together identify the icon, so adding and deleting must pass the same
// window.
BOOL TrayIcon(HWND hwnd, DWORD action, UINT flags, UINT callback, HICON icon, const std::string& tip) {
  NOTIFYICONDATA d{};
  d.cbSize = sizeof d;
  d.hWnd = hwnd;
  d.uID = 0;
  d.uFlags = flags;
  d.uCallbackMessage = callback;
  d.hIcon = icon;
  if (flags & NIF_TIP) lstrcpyn(d.szTip, tip.c_str(), sizeof d.szTip);
  return Shell_NotifyIcon(action, &d);
}

// Returns 0 or the string id of the message to show, as ProbeHelperLibrary does; Startup relies on
// that.
int CheckWindows95() {
  OSVERSIONINFO vi{};
  vi.dwOSVersionInfoSize = sizeof vi;
  return GetVersionEx(&vi) && vi.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS ? 0 : 14;
}

HMENU BuildMenu(int which) {
  HMENU m = CreatePopupMenu();
  if (which == 1) {
    AppendMenu(m, MF_STRING, IDM_PROPERTIES, LoadText(7).c_str());
    AppendMenu(m, MF_STRING, IDM_ABOUT, LoadText(8).c_str());
    return m;
  }
  for (UINT id : MenuZeroItems(tray.capabilities)) {
    if (id == 0) {
      AppendMenu(m, MF_SEPARATOR, 0, nullptr);
      continue;
    }
    // IDM_STANDBY gives text 4 and the two ids after it 5 and 6, so the command ids must stay
    // consecutive and in the order of the strings.
    UINT text = id == IDM_SCREENSAVE ? 1 : id == IDM_TOGGLE_SAVING ? 2 : id == IDM_EXIT ? 3 : id - IDM_STANDBY + 4;
    AppendMenu(m, MF_STRING, id, LoadText(text).c_str());
  }
  return m;
}

void RunCommand(HWND hwnd, UINT cmd);

void ShowMenu(HWND hwnd, int which) {
  if (!tray.menus[which]) tray.menus[which] = BuildMenu(which);
  HMENU m = tray.menus[which];
  // The menu is reused, so the marks that can change between openings are set again each time.
  if (which == 0) {
    SetMenuDefaultItem(m, IDM_SCREENSAVE + tray.defAction, FALSE);
    EnableMenuItem(m, IDM_SCREENSAVE, MF_BYCOMMAND | (tray.screenSaverChosen ? MF_ENABLED : MF_GRAYED));
    BOOL active = TRUE;
    SystemParametersInfo(SPI_GETSCREENSAVEACTIVE, 0, &active, 0);
    // The item reads "Disable", hence the check mark when the saver is not active.
    CheckMenuItem(m, IDM_TOGGLE_SAVING, MF_BYCOMMAND | (active ? MF_UNCHECKED : MF_CHECKED));
  }
  POINT pt{};
  GetCursorPos(&pt);
  // The owner must be in the foreground, or the menu would not close when the user clicks
  // elsewhere.
  SetForegroundWindow(hwnd);
  // TPM_RETURNCMD hands back the chosen id instead of sending WM_COMMAND; 0 means the menu was
  // dismissed.
  UINT flags = TPM_RETURNCMD | TPM_NONOTIFY | (which == 1 ? TPM_RIGHTBUTTON : 0);
  UINT cmd = static_cast<UINT>(TrackPopupMenu(m, flags, pt.x, pt.y, 0, hwnd, nullptr));
  if (cmd) RunCommand(hwnd, cmd);
}

// Keeps its handle in the shared state while open, because icon messages still reach TrayWndProc
// during the modal loop and OnIcon must know of the dialog.
INT_PTR CALLBACK AboutProc(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      tray.aboutWindow = dlg;
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL) {
        EndDialog(dlg, LOWORD(wp));
        return TRUE;
      }
      break;
    case WM_DESTROY:
      tray.aboutWindow = nullptr;
      break;
    default:
      break;
  }
  return FALSE;
}

void CheckAction(HWND hwnd, DWORD action) {
  CheckRadioButton(hwnd, IDC_ACTION_SAVER, IDC_ACTION_SAVER + 3, IDC_ACTION_SAVER + static_cast<int>(action));
}

void RunCommand(HWND hwnd, UINT cmd) {
  switch (cmd) {
    case IDM_SCREENSAVE:
      // Posted, so the menu code returns first; TrayWndProc then lets DefDlgProc carry out the
      // system command.
      PostMessage(hwnd, WM_SYSCOMMAND, SC_SCREENSAVE, 0);
      break;
    case IDM_STANDBY:
      RunSaverState(kwenlo::kStateStandby);
      break;
    case IDM_SUSPEND:
      RunSaverState(kwenlo::kStateSuspend);
      break;
    case IDM_OFF:
      RunSaverState(kwenlo::kStateOff);
      break;
    case IDM_TOGGLE_SAVING: {
      BOOL active = TRUE;
      SystemParametersInfo(SPI_GETSCREENSAVEACTIVE, 0, &active, 0);
      SystemParametersInfo(SPI_SETSCREENSAVEACTIVE, !active, nullptr, SPIF_SENDWININICHANGE);
      break;
    }
    case IDM_EXIT:
      DestroyWindow(hwnd);
      break;
    case IDM_PROPERTIES:
      tray.actionAtOpening = tray.defAction;
      tray.propertiesShown = true;
      ShowWindow(hwnd, SW_SHOW);
      SetForegroundWindow(hwnd);
      break;
    case IDM_ABOUT:
      DialogBox(GetModuleHandle(nullptr), MAKEINTRESOURCE(kAboutDialog), hwnd, AboutProc);
      tray.aboutWindow = nullptr;
      break;
    default:
      break;
  }
}

// Hides and never destroys: this window also receives the icon's messages, and destroying it ends
// the program.
void HideProperties(HWND hwnd) {
  tray.propertiesShown = false;
  ShowWindow(hwnd, SW_HIDE);
}

void PropertiesOk(HWND hwnd) {
  if (tray.defAction != tray.actionAtOpening) WriteDefAction(tray.defAction);
  HideProperties(hwnd);
}

// Each check yields a string id, and the first failure is shown before the window is destroyed,
// which ends the message loop. The capabilities must be known before the stored action can be
// validated and the radio buttons enabled.
void Startup(HWND hwnd) {
  int problem = CheckWindows95();
  if (!problem) problem = ProbeHelperLibrary(&tray.capabilities);
  if (problem) {
    MessageBox(hwnd, LoadText(static_cast<UINT>(problem)).c_str(), "Kwentray", MB_OK | MB_ICONERROR);
    DestroyWindow(hwnd);
    return;
  }
  if (tray.capabilities == 0 || !(tray.capabilities & 0x70))
    MessageBox(hwnd, LoadText(13).c_str(), "Kwentray", MB_OK | MB_ICONWARNING);
  tray.defAction = ValidDefAction(ReadDefAction(), tray.capabilities);
  CheckAction(hwnd, tray.defAction);
  for (int a = 1; a <= 3; ++a)
    EnableWindow(GetDlgItem(hwnd, IDC_ACTION_SAVER + a), (tray.capabilities & kCapOfAction[a]) != 0);
  tray.screenSaverChosen = IsScreenSaverChosen();
}

void OnIcon(HWND hwnd, UINT mouse) {
  const bool press = mouse == WM_LBUTTONDOWN || mouse == WM_RBUTTONDOWN || mouse == WM_LBUTTONDBLCLK ||
                     mouse == WM_RBUTTONDBLCLK;
  // While a window is open the icon opens no menu; a press only brings that window forward, the
  // about box first.
  if (tray.propertiesShown || tray.aboutWindow) {
    if (press) SetForegroundWindow(tray.aboutWindow ? tray.aboutWindow : hwnd);
    return;
  }
  switch (mouse) {
    case WM_LBUTTONDOWN:
      // The menu waits for the double-click time, since a double click also begins with this
      // message; WM_LBUTTONDBLCLK stops the timer before the menu can open.
      SetTimer(hwnd, 1, GetDoubleClickTime(), nullptr);
      break;
    case WM_LBUTTONDBLCLK:
      KillTimer(hwnd, 1);
      RunCommand(hwnd, IDM_SCREENSAVE + tray.defAction);
      break;
    case WM_RBUTTONUP:
      ShowMenu(hwnd, 1);
      break;
    default:
      break;
  }
}

LRESULT CALLBACK TrayWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_CREATE:
      tray.smallIcon = static_cast<HICON>(
          LoadImage(GetModuleHandle(nullptr), MAKEINTRESOURCE(kIconId), IMAGE_ICON, 16, 16, 0));
      // Returning -1 makes CreateDialog fail, and WinMain then exits with 1.
      if (!tray.smallIcon) return -1;
      TrayIcon(hwnd, NIM_ADD, NIF_MESSAGE | NIF_ICON | NIF_TIP, kIconMessage, tray.smallIcon, LoadText(9));
      return 0;
    // Posted rather than done in WM_CREATE, because the dialog's controls are created only after
    // that message and Startup works on them.
    case kStartupMessage:
      Startup(hwnd);
      return 0;
    case WM_WININICHANGE:
      tray.screenSaverChosen = IsScreenSaverChosen();
      return 0;
    case kIconMessage:
      OnIcon(hwnd, static_cast<UINT>(lp));
      return 0;
    case WM_TIMER:
      if (wp == 1) {
        // Timers repeat, so this one is stopped before the menu starts its own message loop.
        KillTimer(hwnd, 1);
        ShowMenu(hwnd, 0);
        return 0;
      }
      break;
    case WM_COMMAND: {
      const int id = LOWORD(wp);
      if (id >= IDC_ACTION_SAVER && id <= IDC_ACTION_SAVER + 3) {
        CheckAction(hwnd, static_cast<DWORD>(id - IDC_ACTION_SAVER));
        // Takes effect at once, before OK; that is why Cancel has to put the old action back.
        tray.defAction = static_cast<DWORD>(id - IDC_ACTION_SAVER);
        return 0;
      }
      if (id == IDC_ADDITIONAL) {
        RunSaverSettings();
        return 0;
      }
      if (id == IDOK) {
        PropertiesOk(hwnd);
        return 0;
      }
      if (id == IDCANCEL) {
        tray.defAction = tray.actionAtOpening;
        CheckAction(hwnd, tray.defAction);
        HideProperties(hwnd);
        return 0;
      }
      break;
    }
    case WM_SYSCOMMAND:
      // The system uses the low four bits itself, so they are masked off. Closing counts as OK,
      // and returning here keeps the window alive.
      if ((wp & 0xFFF0) == SC_CLOSE) {
        if (tray.propertiesShown) PropertiesOk(hwnd);
        return 0;
      }
      break;
    case WM_HELP: {
      const auto* hi = reinterpret_cast<const HELPINFO*>(lp);
      if (hi && hi->iContextType == HELPINFO_WINDOW)
        WinHelp(static_cast<HWND>(hi->hItemHandle), kwenlo::kHelpFile, HELP_WM_HELP,
                reinterpret_cast<ULONG_PTR>(kHelpIds));
      return TRUE;
    }
    case WM_DESTROY:
      // The icon leaves the tray before its handle is destroyed below.
      TrayIcon(hwnd, NIM_DELETE, 0, 0, nullptr, "");
      for (HMENU& m : tray.menus)
        if (m) {
          DestroyMenu(m);
          m = nullptr;
        }
      if (tray.smallIcon) DestroyIcon(tray.smallIcon);
      tray.smallIcon = nullptr;
      PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return DefDlgProc(hwnd, msg, wp, lp);
}

}  // namespace

// Yields 1 when the key or value is missing or is not a four-byte REG_DWORD. The number itself is
// not checked here; ValidDefAction does that.
DWORD ReadDefAction() {
  DWORD value = 1;
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, kwenlo::kSettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return value;
  DWORD v = 0, type = 0, size = sizeof v;
  if (RegQueryValueEx(key, "DefAction", nullptr, &type, reinterpret_cast<BYTE*>(&v), &size) == ERROR_SUCCESS &&
      type == REG_DWORD && size == sizeof v)
    value = v;
  RegCloseKey(key);
  return value;
}

void WriteDefAction(DWORD action) {
  HKEY key = nullptr;
  if (RegCreateKey(HKEY_CURRENT_USER, kwenlo::kSettingsKey, &key) != ERROR_SUCCESS) return;
  RegSetValueEx(key, "DefAction", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&action), sizeof action);
  RegCloseKey(key);
}

// Falls back to 0, the screen saver: a stored 7 becomes 0, and so does 1 on a display without
// standby.
DWORD ValidDefAction(DWORD action, LONG capabilities) {
  if (action == 1 && !(capabilities & kwenlo::kCanStandby)) return 0;
  return action > 3 ? 0 : action;
}

// Returns 0, or string id 10 (not loaded), 11 (a function is missing) or 12 (too old). The
// capabilities are written only on success, and no function pointer outlives FreeLibrary.
int ProbeHelperLibrary(LONG* capabilities) {
  HMODULE lib = LoadLibrary(kwenlo::kLibraryName);
  if (!lib) return 10;
  auto version = proc_cast<kwenlo::GetVersionProc>(GetProcAddress(lib, "KW_GetVersion"));
  auto caps = proc_cast<kwenlo::GetCapabilitiesProc>(GetProcAddress(lib, "DPMS_GetCapabilities"));
  auto set = proc_cast<kwenlo::SetStateProc>(GetProcAddress(lib, "DPMS_SetState"));
  int result = 0;
  if (!version || !caps || !set) result = 11;
  else if (version() < kwenlo::kMinVersion) result = 12;
  else *capabilities = caps();
  FreeLibrary(lib);
  return result;
}

// A 0 stands for a separator. With standby and off supported the list is screen saver, toggle, 0,
// standby, off, 0, exit; with none of the three states only one separator remains.
std::vector<UINT> MenuZeroItems(LONG capabilities) {
  std::vector<UINT> items = {IDM_SCREENSAVE, IDM_TOGGLE_SAVING};
  if (capabilities & (kwenlo::kCanStandby | kwenlo::kCanSuspend | kwenlo::kCanOff)) {
    items.push_back(0);
    for (int a = 1; a <= 3; ++a)
      if (capabilities & kCapOfAction[a]) items.push_back(IDM_SCREENSAVE + static_cast<UINT>(a));
  }
  items.push_back(0);
  items.push_back(IDM_EXIT);
  return items;
}

std::string InstalledSaverPath() {
  char sys[MAX_PATH] = "";
  GetSystemDirectory(sys, sizeof sys);
  return std::string(sys) + "\\" + kwenlo::kInstalledSaver;
}

namespace {

// Starts the installed saver by its full path with `args` as a list; the result is
// not used.
void StartSaver(const std::vector<std::string>& args) {
  std::string path = InstalledSaverPath();
  std::vector<std::string> words{path};
  words.insert(words.end(), args.begin(), args.end());
  // CreateProcess may write to the command line, so it is passed as a modifiable buffer.
  std::string line = plat::join_words(words);
  STARTUPINFO si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESHOWWINDOW;
  si.wShowWindow = SW_SHOWNORMAL;
  PROCESS_INFORMATION pi{};
  if (CreateProcess(path.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    // Nothing waits for the saver; closing the handles leaves it running and avoids a leak.
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
  }
}

}  // namespace

void RunSaverState(int code) { StartSaver({"-s", std::to_string(code)}); }

void RunSaverSettings() { StartSaver({"-c"}); }

bool IsScreenSaverChosen() {
  char buf[MAX_PATH] = "";
  GetPrivateProfileString("boot", "SCRNSAVE.EXE", "", buf, sizeof buf, "system.ini");
  return buf[0] != '\0';
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  // A window of this class means the utility already runs, so a second start ends quietly.
  if (FindWindow(kTrayClass, nullptr)) return 0;
  tray = TrayState{};
  WNDCLASS wc{};
  wc.lpfnWndProc = TrayWndProc;
  // DefDlgProc keeps its own data in these extra bytes; a class used for a dialog must reserve
  // them.
  wc.cbWndExtra = DLGWINDOWEXTRA;
  wc.hInstance = instance;
  wc.hIcon = LoadIcon(instance, MAKEINTRESOURCE(kIconId));
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
  wc.lpszClassName = kTrayClass;
  if (!RegisterClass(&wc)) return 1;
  HWND hwnd = CreateDialog(instance, MAKEINTRESOURCE(kPropertiesDialog), nullptr, nullptr);
  if (!hwnd) return 1;
  PostMessage(hwnd, kStartupMessage, 0, 0);
  MSG msg{};
  while (GetMessage(&msg, nullptr, 0, 0) > 0) {
    // Handles Tab, arrows, Enter and Escape for the properties window; messages it consumes must
    // not be dispatched again.
    if (!IsDialogMessage(hwnd, &msg)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  }
  return static_cast<int>(msg.wParam);
}
