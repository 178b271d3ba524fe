// The setup wizard: run as SETUP.EXE from its setup folder, it asks for a folder and
// for options, installs the saver into the system folder and registers it.
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "schemes.h"
#include "scrnsave.h"
#include "setup.h"
#include "sheet.h"
#include "win_commdlg.h"
#include "win_profile.h"
#include "win_shell.h"

namespace quarnix {

namespace {

// Runs a setup wizard that picks a folder, copies the program and its companions and writes the
// registry entries. Page 0 settles g_target, which all pages share, and page 1 reads the option
// boxes and calls Install when Next is pressed. Install does the optional steps, then InstallFiles
// imports schemes and copies the rest. While it runs, g_setup_run points at its SetupRun, where
// SetupCopy records failed copies and the scheme import records names. The steps share one
// progress bar: options up to 5, schemes up to 95, remaining files up to 99, then 100.
char g_target[260] = {};
const char kShellFolders[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

std::string SystemDir() {
  char dir[MAX_PATH] = {};
  GetSystemDirectory(dir, sizeof dir);
  return dir;
}

std::string WindowsDir() {
  char dir[MAX_PATH] = {};
  GetWindowsDirectory(dir, sizeof dir);
  return dir;
}

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

// Gives an empty string when the key or value is missing or is not REG_SZ; callers take that as a
// reason to skip the step. One byte of the zeroed buffer is withheld from the query, so the text
// stays terminated.
std::string ShellFolder(const char* name) {
  HKEY k;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, kShellFolders, 0, KEY_READ, &k) != ERROR_SUCCESS) return {};
  char buf[261] = {};
  DWORD size = 260, type = 0;
  LONG r = RegQueryValueEx(k, name, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size);
  RegCloseKey(k);
  return r == ERROR_SUCCESS && type == REG_SZ ? std::string(buf) : std::string();
}

// A null page means no bar to move, which lets the same routines run without a window.
void Progress(HWND page, int pos) {
  if (page) SendDlgItemMessage(page, 1316, PBM_SETPOS, static_cast<WPARAM>(pos), 0);
}

}  // namespace

SetupRun* g_setup_run = nullptr;

// A missing path and a plain file both give false, so it also serves to check whether
// CreateDirectory left a usable folder.
bool IsDirectory(const std::string& path) {
  DWORD a = GetFileAttributes(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// The result keeps its trailing backslash, so callers append a file name directly:
// D:\Disk\SETUP.EXE gives D:\Disk\. Target folders, in contrast, are joined with a backslash of
// their own.
std::string GetSetupFolder() {
  std::string own = OwnFileName();
  std::size_t slash = own.find_last_of('\\');
  return slash == std::string::npos ? std::string() : own.substr(0, slash + 1);
}

// A missing source returns false without being recorded, while a copy that fails is added to the
// list Install shows at the end. An existing destination is overwritten.
bool SetupCopy(const std::string& from, const std::string& to) {
  if (GetFileAttributes(from.c_str()) == INVALID_FILE_ATTRIBUTES) return false;  // not shipped: nothing to copy
  if (CopyFile(from.c_str(), to.c_str(), FALSE)) return true;
  if (g_setup_run) g_setup_run->failed.push_back(to);
  return false;
}

// The source must end in a backslash, because the pattern is appended as is; the target must not.
// With a null page there is no progress and the question box has no owner.
void ImportAndCopySchemeFiles(const std::string& source, const std::string& target, HWND page) {
  std::vector<std::string> files;
  WIN32_FIND_DATA fd;
  HANDLE h = FindFirstFile((source + "*.QZR").c_str(), &fd);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) files.push_back(fd.cFileName);
    } while (FindNextFile(h, &fd));
    FindClose(h);
  }
  // The files share 90 points of the bar, starting at 5. With 30 files each adds 3, so the bar
  // stands at 35 after the tenth. The sum is a float so that steps below one point still add up.
  float step = files.empty() ? 0.0f : 90.0f / static_cast<float>(files.size()), sum = 0;
  bool target_exists = IsDirectory(target);
  for (const std::string& f : files) {
    std::string name = f.substr(0, f.rfind('.'));
    // A scheme that was there before this installation is replaced only when the user
    // agrees; one this installation imported already is simply imported again.
    bool ok = true;
    if (SettingKeyExists(SchemeKey(name).c_str()) && !(g_setup_run && g_setup_run->imported.count(name))) {
      std::string q = "A saved display named \"" + name + "\" exists already.  Replace it?";
      ok = MessageBox(page ? GetParent(page) : nullptr, q.c_str(), "Setup", MB_YESNO | MB_ICONQUESTION) == IDYES;
      if (g_setup_run && !ok) g_setup_run->imported.insert(name);  // asked once
    }
    if (ok && ImportSchemeFile(name.c_str(), (source + f).c_str()) && g_setup_run) g_setup_run->imported.insert(name);
    // The file copy does not depend on ok: a scheme the user chose not to replace still has its
    // file placed in the target folder.
    if (target_exists) SetupCopy(GetSetupFolder() + f, target + "\\" + f);
    sum += step;
    if (page) {
      Progress(page, static_cast<int>(sum + 5));
      // The loop does not return to message handling, so the sheet is repainted here by hand.
      UpdateWindow(GetParent(page));
    }
  }
}

// A null saver stands for the running program. The path is quoted in the open command so that
// spaces in it do not split it, and %1 is quoted for the same reason.
BOOL AssociateSchemeFiles(const char* saver) {
  std::string path = saver ? saver : OwnFileName();
  WriteRegistryString(HKEY_CLASSES_ROOT, ".QZR", nullptr, "Quarnix");
  WriteRegistryString(HKEY_CLASSES_ROOT, ".QZR", "Content Type", "application/quarnix");
  std::string open = Quoted(path) + " /S \"%1\"";
  WriteRegistryString(HKEY_CLASSES_ROOT, "Quarnix\\shell\\open\\command", nullptr, open.c_str());
  WriteRegistryString(HKEY_CLASSES_ROOT, "Quarnix\\DefaultIcon", nullptr, (path + ",2").c_str());
  // Tells the shell that associations changed, so new icons and commands show without a new logon.
  SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
  return TRUE;
}

// Stores at most 255 bytes of the text file as the slogan. A missing file leaves the stored value
// alone, while a failed read stores an empty text.
void InstallSlogan() {
  std::string file = GetSetupFolder() + "Slogan.TXT";
  HANDLE h = CreateFile(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                        nullptr);
  if (h == INVALID_HANDLE_VALUE) return;
  char text[256] = {};
  DWORD got = 0;
  if (!ReadFile(h, text, 255, &got, nullptr)) got = 0;
  CloseHandle(h);
  text[got] = 0;
  std::size_t len = std::strlen(text);
  // The length comes from strlen, so text after an embedded zero byte is dropped; the added 1
  // counts the terminator, which REG_SZ data includes.
  WriteSaverValue("Slogan", kSection, REG_SZ, text, static_cast<DWORD>(len + 1));
}

void InstallLauncher() {
  std::string startup = ShellFolder("Startup");
  if (startup.empty()) return;
  // Running launchers (earlier versions by their titles, the current one by its class)
  // are asked to close; the wait for them is bounded.
  auto find = []() -> HWND {
    for (const char* title : {"Quarnix Runner", "Quarnix Launcher"})
      if (HWND w = FindWindow(nullptr, title)) return w;
    return FindWindow("QuarnixRunnerClass", nullptr);
  };
  // Windows will not overwrite the file of a running program, so launchers must be gone before the
  // copy. Each round asks one window to close and waits 100 ms, giving up after 50 rounds, about 5
  // seconds. Posting rather than sending keeps a hung launcher from blocking setup.
  for (int waited = 0; waited < 5000; waited += 100) {
    HWND w = find();
    if (!w) break;
    PostMessage(w, WM_CLOSE, 0, 0);
    Sleep(100);
  }
  std::string copy = startup + "\\Runner.EXE";
  if (IsDirectory(startup)) SetupCopy(GetSetupFolder() + "Runner.EXE", copy);
  WinExec(Quoted(copy).c_str(), SW_SHOWNORMAL);
  SHChangeNotify(SHCNE_UPDATEDIR, SHCNF_PATH, startup.c_str(), nullptr);
}

// The result reflects only the copy of the saver into the system folder; other failed copies are
// merely listed by Install. Files for the target folder are skipped when it does not exist.
bool InstallFiles(const std::string& target, HWND page) {
  // The wizard reads this value back on a later run to suggest the same folder.
  WriteSaverValue("QuarnixDir", kSection, REG_SZ, target.c_str(), static_cast<DWORD>(target.size() + 1));
  std::string setup = GetSetupFolder(), sys = SystemDir();
  ImportAndCopySchemeFiles(setup, target, page);
  std::string saver = sys + "\\QUARNIX.SCR";
  // The running program is itself the saver, so it is copied under the saver's name. This copy
  // bypasses SetupCopy, since its failure has a message of its own in Install.
  bool ok = CopyFile(OwnFileName().c_str(), saver.c_str(), FALSE) != FALSE;
  Progress(page, 95);
  if (ok) AssociateSchemeFiles(saver.c_str());
  SetupCopy(setup + "RANDOM.SCR", sys + "\\RANDOM.SCR");
  Progress(page, 96);
  SetupCopy(setup + kHelpFile, WindowsDir() + "\\" + kHelpFile);
  bool there = IsDirectory(target);
  auto copy = [&](const char* name) {
    return there && SetupCopy(setup + name, target + "\\" + name);
  };
  copy("Runner.EXE");
  // The uninstall entry is written only once the program it names is in place.
  if (copy("UnInstall.EXE")) {
    const char* key = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quarnix";
    WriteRegistryString(HKEY_LOCAL_MACHINE, key, "DisplayName", "The Vellisar Screen Saver");
    WriteRegistryString(HKEY_LOCAL_MACHINE, key, "UninstallString", (target + "\\UnInstall.EXE").c_str());
  }
  Progress(page, 97);
  for (const char* f : {"Random.SCR", "Setup.EXE", "ReadMe.TXT"}) copy(f);
  Progress(page, 98);
  for (const char* f : {"FAQ.TXT", "File_ID.DIZ"}) copy(f);
  Progress(page, 99);
  InstallSlogan();
  return ok;
}

namespace {

bool Install(HWND page) {
  SetupRun run;
  // The pointer refers to a local object, so it has to be cleared before this function returns.
  g_setup_run = &run;
  HCURSOR old = SetCursor(LoadCursor(nullptr, IDC_WAIT));
  SendDlgItemMessage(page, 1316, PBM_SETRANGE, 0, MAKELPARAM(0, 100));
  Progress(page, 0);
  std::string setup = GetSetupFolder();
  if (IsDlgButtonChecked(page, 1058) == BST_CHECKED) InstallLauncher();
  Progress(page, 1);
  if (IsDlgButtonChecked(page, 1059) == BST_CHECKED) {
    std::string desktop = ShellFolder("Desktop");
    if (!desktop.empty()) {
      std::string to = desktop + "\\ORVANE.EXE";
      if (!CopyFile(OwnFileName().c_str(), to.c_str(), FALSE)) run.failed.push_back(to);
      SHChangeNotify(SHCNE_UPDATEDIR, SHCNF_PATH, desktop.c_str(), nullptr);
    }
  }
  Progress(page, 2);
  if (IsDlgButtonChecked(page, 1060) == BST_CHECKED) {
    std::string desktop = ShellFolder("Desktop");
    if (!desktop.empty()) {
      std::string folder = desktop + "\\ORVANE - Saved Settings";
      CreateDirectory(folder.c_str(), nullptr);
      // The null page leaves the bar where it is, since this pass would otherwise run it up to 95
      // before the main import.
      ImportAndCopySchemeFiles(setup, folder, nullptr);
      SHChangeNotify(SHCNE_UPDATEDIR, SHCNF_PATH, desktop.c_str(), nullptr);
    }
  }
  Progress(page, 3);
  if (IsDlgButtonChecked(page, 1062) == BST_CHECKED)
    WinExec((Quoted(setup + "Tormelo.EXE") + " /install").c_str(), SW_SHOWNORMAL);
  Progress(page, 4);
  if (IsDlgButtonChecked(page, 1057) == BST_CHECKED) {
    std::string saver = SystemDir() + "\\QUARNIX.SCR";
    // Windows of the NT line reads the saver from the registry, the 9x line from the boot section
    // of SYSTEM.INI, so both are written.
    WriteRegistryString(HKEY_CURRENT_USER, "Control Panel\\Desktop", "SCRNSAVE.EXE", saver.c_str());
    WritePrivateProfileString("boot", "SCRNSAVE.EXE", saver.c_str(), "SYSTEM.INI");
    SystemParametersInfo(SPI_SETSCREENSAVEACTIVE, TRUE, nullptr, SPIF_UPDATEINIFILE);
  }
  Progress(page, 5);
  bool ok = InstallFiles(g_target, page);
  // The cursor and the shared pointer are restored ahead of both outcomes, before any message box
  // appears. The run itself stays readable below.
  SetCursor(old);
  g_setup_run = nullptr;
  if (!ok) {
    MessageBox(GetParent(page), "Unable to install. Please check to make sure that you have enough disk space (about 1MB).",
               "Install Problem...", MB_OK | MB_ICONERROR);
    return false;
  }
  Progress(page, 100);
  // Files listed here do not count as a failed installation; the wizard still moves on.
  if (!run.failed.empty()) {
    std::string text = "These files could not be copied:";
    for (const std::string& f : run.failed) text += "\n" + f;
    MessageBox(GetParent(page), text.c_str(), "Setup", MB_OK | MB_ICONEXCLAMATION);
  }
  return true;
}

// Uses the file dialog with its own template to choose a folder. A result of C:\Tools\any.txt is
// cut at the last backslash to C:\Tools. Since g_target is the dialog's buffer, the choice lands
// directly in the shared path.
void Browse(HWND page) {
  OPENFILENAME ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = page;
  ofn.hInstance = hMainInstance;
  ofn.lpTemplateName = kFolderBrowseTemplate;
  ofn.lpstrFilter = "All Files\0*.*\0";
  ofn.lpstrFile = g_target;
  ofn.nMaxFile = sizeof g_target;
  ofn.lpstrTitle = "Select Destination Directory";
  ofn.Flags = OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_ENABLETEMPLATE;
  if (GetOpenFileName(&ofn)) {
    if (char* slash = std::strrchr(g_target, '\\')) *slash = 0;
  }
  SetDlgItemText(page, 1100, g_target);
}

}  // namespace

// The page index, 0 to 2, arrives as lParam of the PROPSHEETPAGE and is kept in DWLP_USER, so
// index is meaningful only after WM_INITDIALOG.
INT_PTR CALLBACK SetupWizardPageProc(HWND page, UINT msg, WPARAM wp, LPARAM lp) {
  int index = static_cast<int>(GetWindowLongPtr(page, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG:
      SetWindowLongPtr(page, DWLP_USER, reinterpret_cast<PROPSHEETPAGE*>(lp)->lParam);
      // Filled just once, so a page created later does not undo the user's choice. The order is
      // the folder of an earlier installation, then the default.
      if (!g_target[0]) {
        ReadSaverValue("QuarnixDir", kSection, REG_SZ, g_target, sizeof g_target - 1);
        if (!g_target[0]) std::snprintf(g_target, sizeof g_target, "C:\\Quarnix");
      }
      SetDlgItemText(page, 1100, g_target);
      return TRUE;
    case WM_NOTIFY: {
      HWND sheet = GetParent(page);
      LRESULT result = 0;
      switch (reinterpret_cast<NMHDR*>(lp)->code) {
        case PSN_SETACTIVE:
          if (index == 1) {
            CheckDlgButton(page, 1057, BST_CHECKED);
            CheckDlgButton(page, 1058, BST_CHECKED);
            CheckDlgButton(page, 1059, BST_UNCHECKED);
            CheckDlgButton(page, 1060, BST_UNCHECKED);
            bool tormelo = GetFileAttributes((GetSetupFolder() + "Tormelo.EXE").c_str()) != INVALID_FILE_ATTRIBUTES;
            CheckDlgButton(page, 1062, tormelo ? BST_CHECKED : BST_UNCHECKED);
            ShowWindow(GetDlgItem(page, 1062), tormelo ? SW_SHOW : SW_HIDE);
          }
          // PSWIZB_BACK is not included, so the wizard only goes forward.
          SendMessage(sheet, PSM_SETWIZBUTTONS, 0, index == 2 ? PSWIZB_FINISH : PSWIZB_NEXT);
          break;
        case PSN_WIZNEXT:
          if (index == 0) {
            GetDlgItemText(page, 1100, g_target, sizeof g_target);
            CreateDirectory(g_target, nullptr);
            // CreateDirectory also fails when the folder exists already, so its result is ignored
            // and this check decides. It creates just the last level of the path.
            if (!IsDirectory(g_target)) {
              MessageBox(sheet, g_target, "Invalid directory name!", MB_OK | MB_ICONERROR);
              // A result of -1 keeps the wizard on the current page, so the user can correct the
              // folder.
              result = -1;
            }
          } else if (index == 1) {
            if (!Install(page)) result = -1;
          }
          break;
        default:
          return FALSE;
      }
      SetWindowLongPtr(page, DWLP_MSGRESULT, result);
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wp)) {
        case 1101: Browse(page); return TRUE;
        case 1087: WinExec((Quoted(SystemDir() + "\\QUARNIX.SCR") + " /C").c_str(), SW_SHOWNORMAL); return TRUE;
        case 1037: WinExec("control desktop", SW_SHOWNORMAL); return TRUE;
        default: return FALSE;
      }
    default:
      return FALSE;
  }
}

}  // namespace quarnix
