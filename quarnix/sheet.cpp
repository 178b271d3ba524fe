// The settings property sheet: its start, its 17 pages, and what every page shares.
#include "sheet.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "module_table.h"
#include "saver.h"
#include "schemes.h"
#include "win_shell.h"

namespace quarnix {

// Shared by the pages, the frame procedure and the functions below. It also carries a test run
// from StartTestRun to CleanUpAfterTest, which can be many messages later.
SettingsSheetState g_sheet;

namespace {

// The frame's own window procedure, stored by SheetCallback when it puts FrameProc in its place.
WNDPROC g_frame_proc = nullptr;

// The frame tells its visible page when it is active again (the pages run the
// clean-up after a test run there).
LRESULT CALLBACK FrameProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  // The original procedure runs first and its result is returned unchanged, so the sheet has dealt
  // with the activation before the page hears of it.
  LRESULT r = CallWindowProc(g_frame_proc, hwnd, msg, wp, lp);
  if (msg == WM_ACTIVATE && LOWORD(wp) != WA_INACTIVE) {
    if (HWND page = PropSheet_GetCurrentPageHwnd(hwnd)) SendMessage(page, kMsgSheetActive, 0, 0);
  } else if (msg == WM_TIMER && wp == 1) {
    // A test run whose saver was still running at re-activation: try again.
    if (!g_sheet.testing) KillTimer(hwnd, 1);
    else if (HWND page = PropSheet_GetCurrentPageHwnd(hwnd)) SendMessage(page, kMsgSheetActive, 0, 0);
  }
  return r;
}

int CALLBACK SheetCallback(HWND sheet, UINT msg, LPARAM) {
  // From this message on the frame window exists and can be subclassed; other callback messages
  // are ignored.
  if (msg == 1 && sheet) {  // initialised
    g_sheet.sheet = sheet;
    g_frame_proc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtr(sheet, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FrameProc)));
  }
  return 0;
}

struct PageDef {
  const char* title;
  const char* tmpl;
  int icon;
  DLGPROC proc;
  LPARAM param;
};

// The order is that of the tabs, and RunSettingsSheet opens entry 15, Main Settings, by its
// position. For module pages the last number is the module and not the position: Random is entry
// 10 but passes 11, and Slide Show is entry 11 but passes 10.
const PageDef kPages[17] = {
    {"Bezier", "DLGBEZIER", 103, ModulePageProc, 0},
    {"Cyclic", "DLGCYCLIC", 103, ModulePageProc, 1},
    {"Pattern", "DLGPATTERN", 103, ModulePageProc, 2},
    {"Plasma", "DLGPLASMA", 103, ModulePageProc, 3},
    {"Polygon", "DLGPOLY", 103, ModulePageProc, 4},
    {"Sphere", "DLGSPHERE", 103, ModulePageProc, 5},
    {"Stain", "DLGSTAIN", 103, ModulePageProc, 6},
    {"Star", "DLGSTAR", 103, ModulePageProc, 7},
    {"Vortex", "DLGVORTEX", 103, ModulePageProc, 8},
    {"Effect", "DLGEFFECT", 103, ModulePageProc, 9},
    {"Random", "DLGRANDOM", 103, ModulePageProc, 11},
    {"Slide Show", "DLGBITMAP", 103, ModulePageProc, 10},
    {"Palette", "DLGPALETTE", 104, PalettePageProc, 0},
    {"Custom", "DLGCUSTOMPALETTE", 102, CustomPalettePageProc, 0},
    {"Sound", "DLGSOUND", 107, SoundPageProc, 0},
    {"Main Settings", "DLGMAIN", 105, MainPageProc, 0},
    {"Display", "DLGVIDEO", 106, DisplayPageProc, 0},
};

const PageDef kWizardPages[3] = {
    {"Directory", "DLGDIRECTORY", 100, SetupWizardPageProc, 0},
    {"Options", "DLGINSTALL", 100, SetupWizardPageProc, 1},
    {"Configure", "DLGCONFIGURE", 100, SetupWizardPageProc, 2},
};

}  // namespace

std::string WindowText(HWND w) {
  char buf[1024] = {};
  GetWindowText(w, buf, sizeof buf);
  return buf;
}

std::string OwnFileName() {
  char buf[MAX_PATH] = {};
  GetModuleFileName(nullptr, buf, sizeof buf);
  return buf;
}

// Searches the whole path without regard to case, so "C:\DISK1\Setup.exe" matches.
bool IsSetupName(const std::string& file) {
  std::string up = file;
  // The cast to unsigned char is needed because toupper is undefined for negative values, which
  // characters above 127 would have as plain char.
  for (char& c : up) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return up.find("SETUP.EXE") != std::string::npos;
}

std::string TestRunCommandLine(const std::string& own) { return "\"" + own + "\" /S"; }

// The high bit says that the key is down. The low bit holds the toggle state and must not count.
bool CtrlHeld() { return (GetKeyState(VK_CONTROL) & 0x8000) != 0; }

void FillSchemeList(HWND box, bool changed) {
  // ScreenSaverConfigureDialog clears scheme_box before its late clean-up, when the list no longer
  // exists.
  if (!box) return;
  SendMessage(box, CB_RESETCONTENT, 0, 0);
  std::string saved = std::string("Control Panel\\") + kSection + "\\Saved";
  HKEY k;
  // Creates the key if need be, so before the first save the list is empty instead of failing.
  if (RegCreateKeyEx(HKEY_CURRENT_USER, saved.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr) ==
      ERROR_SUCCESS) {
    char name[129];
    for (DWORD i = 0; i < 1000; ++i) {
      // In and out: each call replaces it with the length of the name found, so it is reset for
      // the next one.
      DWORD n = sizeof name;
      if (RegEnumKeyEx(k, i, name, &n, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
      SendMessage(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    }
    RegCloseKey(k);
  }
  if (changed) {
    SetWindowText(box, "Scratch");
    return;
  }
  char active[129] = {};
  ReadSaverValue("Active", kSection, REG_SZ, active, 128);
  LRESULT i = SendMessage(box, CB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(active));
  // An active scheme that is not in the list still shows its name, as plain text in the edit
  // field.
  if (i != CB_ERR) SendMessage(box, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
  else SetWindowText(box, active);
}

void StartTestRun() {
  // A test whose clean-up is still pending keeps its first saved "Active".
  if (!g_sheet.testing) {
    std::memset(g_sheet.saved_active, 0, sizeof g_sheet.saved_active);
    ReadSaverValue("Active", kSection, REG_SZ, g_sheet.saved_active, sizeof g_sheet.saved_active - 1);
  }
  g_sheet.testing = true;
  // The saver is a process of its own and gets the current settings through the registry. Saving
  // also makes the test scheme the active one, which is why the previous name was read first.
  SaveCurrentScheme(kTestScheme);
  std::string cmd = TestRunCommandLine(OwnFileName());
  STARTUPINFO si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESHOWWINDOW;
  si.wShowWindow = SW_SHOWNORMAL;
  PROCESS_INFORMATION pi{};
  // Closing the handle of an earlier test run does not end that process; it only gives up the
  // means to wait for it.
  if (g_sheet.test_process) {
    CloseHandle(g_sheet.test_process);
    g_sheet.test_process = nullptr;
  }
  // CreateProcess takes a writable command line, hence data() on a local string. The process
  // handle is kept for CleanUpAfterTest, while the thread handle is of no use and is closed at
  // once. On failure testing stays set without a process, so the next clean-up deletes the scheme
  // without waiting.
  if (CreateProcess(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    g_sheet.test_process = pi.hProcess;
    if (pi.hThread) CloseHandle(pi.hThread);
  } else {
    MessageBeep(static_cast<UINT>(-1));
  }
}

// Returns true only from the call that really cleans up. With no test pending, or with the saver
// still running, it changes nothing that a later call needs.
bool CleanUpAfterTest() {
  if (!g_sheet.testing) return false;
  // The saver reads the test scheme while it starts: it stays until that run has ended.
  if (g_sheet.test_process && WaitForSingleObject(g_sheet.test_process, 0) == WAIT_TIMEOUT) {
    if (g_sheet.sheet) SetTimer(g_sheet.sheet, 1, 250, nullptr);
    return false;
  }
  if (g_sheet.test_process) {
    CloseHandle(g_sheet.test_process);
    g_sheet.test_process = nullptr;
  }
  g_sheet.testing = false;
  DeleteScheme(kTestScheme);
  // "Active" goes back unless something chosen since (OK's "Scratch") replaced it.
  char active[261] = {};
  ReadSaverValue("Active", kSection, REG_SZ, active, 260);
  // If "Mine" was active before the test, "Mine" is written back. If OK has made "Scratch" active
  // in the meantime, the names differ and "Scratch" stays.
  if (std::strcmp(active, kTestScheme) == 0)
    WriteSaverValue("Active", kSection, REG_SZ, g_sheet.saved_active,
                    static_cast<DWORD>(std::strlen(g_sheet.saved_active) + 1));
  FillSchemeList(g_sheet.scheme_box, g_sheet.changed);
  // Work that was put off until the test scheme was gone; it is called once and then forgotten.
  if (g_sheet.after_cleanup) {
    g_sheet.after_cleanup();
    g_sheet.after_cleanup = nullptr;
  }
  return true;
}

void ShowHelp(HWND page, const char* keyword) {
  char dir[MAX_PATH] = {};
  GetWindowsDirectory(dir, sizeof dir);
  std::string file = std::string(dir) + "\\" + kHelpFile;
  if (keyword) WinHelp(page, file.c_str(), HELP_KEY, reinterpret_cast<ULONG_PTR>(keyword));
  else WinHelp(page, file.c_str(), HELP_CONTENTS, 0);
}

INT_PTR RunSettingsSheet(HWND owner, bool wizard) {
  const PageDef* defs = wizard ? kWizardPages : kPages;
  int n = wizard ? 3 : 17;
  // Sized for the larger of the two sets. The pages and the caption can be locals because
  // PropertySheet returns only after the sheet has closed.
  PROPSHEETPAGE pages[17] = {};
  for (int i = 0; i < n; ++i) {
    PROPSHEETPAGE& p = pages[i];
    p.dwSize = sizeof p;
    p.dwFlags = PSP_USETITLE | PSP_USEICONID;
    p.hInstance = hMainInstance;
    p.pszTemplate = defs[i].tmpl;
    p.pszIcon = MAKEINTRESOURCE(defs[i].icon);
    p.pszTitle = defs[i].title;
    p.pfnDlgProc = defs[i].proc;
    p.lParam = wizard ? i : defs[i].param;
  }
  char caption[200];
  PROPSHEETHEADER h{};
  h.dwSize = sizeof h;
  h.dwFlags = PSH_PROPSHEETPAGE | PSH_USEICONID | PSH_NOAPPLYNOW | PSH_USECALLBACK;
  h.hwndParent = owner;
  h.hInstance = hMainInstance;
  h.nPages = static_cast<UINT>(n);
  h.ppsp = pages;
  h.pfnCallback = SheetCallback;
  if (wizard) {
    std::snprintf(caption, sizeof caption, "Setup for Quarnix v%d.%d.%d", kVersionMajor, kVersionMinor, kVersionBuild);
    h.dwFlags |= PSH_WIZARD;
    h.pszIcon = MAKEINTRESOURCE(100);
    h.nStartPage = 0;
  } else {
    std::snprintf(caption, sizeof caption, "Quarnix v%d.%d.%d", kVersionMajor, kVersionMinor, kVersionBuild);
    // A major version of 0 in the shared view means that no analyser has announced itself, and the
    // caption then names the saver alone.
    std::uint16_t major = g_sheet.view ? g_sheet.view->u16(kAnalyserMajor) : 0;
    if (major != 0) {
      // Joined in a separate string, because snprintf must not read from the buffer it is writing
      // to.
      const std::string with = std::string(caption) + " w/Tormeline v" + std::to_string(major) + "." +
                               std::to_string(g_sheet.view->u16(kAnalyserMinor));
      std::snprintf(caption, sizeof caption, "%s", with.c_str());
    }
    h.pszIcon = MAKEINTRESOURCE(102);
    h.nStartPage = 15;
  }
  h.pszCaption = caption;
  return PropertySheet(&h);
}

}  // namespace quarnix

using namespace quarnix;

BOOL WINAPI ScreenSaverConfigureDialog(HWND dlg, UINT, WPARAM, LPARAM) {
  // PropertySheet runs its own message loop inside this call, so more messages reach the dialog
  // while the sheet is open. Without the flag each of them would start the whole sequence again.
  if (g_sheet.entered) return TRUE;
  g_sheet.entered = true;
  InitCommonControls();
  BuildControlValueNames();
  HDC dc = GetDC(dlg);
  g_sheet.palette = CreatePaletteAnimator(dc);
  g_palette = g_sheet.palette;
  g_sheet.view = OpenSoundLink();
  // Without the shared view there is no sheet: what was set up so far is given back and the dialog
  // ends.
  if (!g_sheet.view) {
    g_palette = nullptr;
    if (g_sheet.palette) ReleasePaletteAnimator(g_sheet.palette);
    g_sheet.palette = nullptr;
    ReleaseDC(dlg, dc);
    EndDialog(dlg, 0);
    return 0;
  }
  g_sheet.view->set_u16(kSaverMajor, kVersionMajor);
  g_sheet.view->set_u16(kSaverMinor, kVersionMinor);
  g_sheet.view->set_u16(kSaverBuild, kVersionBuild);
  g_sheet.configuring = true;
  g_settings_sheet_runs = true;
  WriteOwnVersion(kVersionMajor, kVersionMinor);
  InitModuleTable();
  g_sheet.speed = g_scheme.Speed;
  bool wizard = IsSetupName(OwnFileName());
  // Counted up just for the time the sheet is open; the matching -1 has to follow on the way out.
  g_sheet.view->add_u32(kSaverAttachCount, 1);
  RunSettingsSheet(dlg, wizard);
  g_sheet.view->add_u32(kSaverAttachCount, -1);
  // A test run still pending when the sheet closes: the scheme goes once its saver has
  // ended (the input that brought the user back to the sheet ends it).
  if (g_sheet.testing) {
    // The sheet is closed and has no timer left to try again, so this waits for the saver however
    // long it takes. CleanUpAfterTest then finds no process and deletes the scheme at once.
    if (g_sheet.test_process) WaitForSingleObject(g_sheet.test_process, INFINITE);
    if (g_sheet.test_process) {
      CloseHandle(g_sheet.test_process);
      g_sheet.test_process = nullptr;
    }
    g_sheet.scheme_box = nullptr;
    CleanUpAfterTest();
  }
  // The global goes first, so that it does not point to a released animator. The device context is
  // released after the animator that was created with it.
  g_palette = nullptr;
  ReleasePaletteAnimator(g_sheet.palette);
  g_sheet.palette = nullptr;
  ReleaseDC(dlg, dc);
  EndDialog(dlg, 0);
  CloseSoundLink(g_sheet.view);
  g_sheet.view = nullptr;
  g_sheet.sheet = nullptr;
  return 0;
}

// The screen saver library calls this before it opens the dialog. There are no window classes to
// register, and FALSE would keep the dialog from opening.
BOOL WINAPI RegisterDialogClasses(HANDLE) { return TRUE; }
