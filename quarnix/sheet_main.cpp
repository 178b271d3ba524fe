// The Main Settings and Display pages.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "display_mode.h"
#include "module_table.h"
#include "picture_files.h"
#include "schemes.h"
#include "sheet.h"
#include "win_crt.h"

namespace quarnix {

namespace {

// Moves settings between the controls of two pages, the globals g_scheme, g_enabled and g_sheet,
// and the stored values. On the first page InitMainPage fills the controls from the globals and
// ReadMainPage does the reverse, so saving, exporting, applying and testing all begin with
// ReadMainPage. The flag g_sheet.changed tells whether the settings still match a named scheme or
// belong under "Scratch". The second page lists display modes and stores the chosen one under
// "DisplayMode"; a test replaces that value for a while, and RestoreDisplayMode, left in
// g_sheet.after_cleanup, puts it back.
const int kModuleBoxes[kModuleCount] = {1021, 1041, 1060, 1061, 1062, 1082, 1083, 1084, 1099, 1046, 1048, 1070};
constexpr int kSchemeBox = 1078;

// Expects the globals to be loaded already. Setting positions and checks from code sends neither
// scroll nor click messages, so filling the page does not mark the settings changed.
void InitMainPage(HWND page) {
  SendDlgItemMessage(page, 1301, TBM_SETRANGE, TRUE, MAKELONG(0, 10));
  SendDlgItemMessage(page, 1301, TBM_SETTICFREQ, 1, 0);
  SendDlgItemMessage(page, 1301, TBM_SETPOS, TRUE, static_cast<LPARAM>(g_sheet.speed));
  SendDlgItemMessage(page, 1314, TBM_SETRANGE, TRUE, MAKELONG(0, 120));
  SendDlgItemMessage(page, 1314, TBM_SETTICFREQ, 6, 0);
  SendDlgItemMessage(page, 1314, TBM_SETPOS, TRUE, static_cast<LPARAM>(g_scheme.ShowName));
  SetDlgItemInt(page, 1315, g_scheme.ShowName, FALSE);
  // Position i in kModuleBoxes belongs to g_enabled[i], here and in ReadMainPage, so the order of
  // that table must not change on its own.
  for (int i = 0; i < kModuleCount; ++i) CheckDlgButton(page, kModuleBoxes[i], g_enabled[i] ? BST_CHECKED : 0);
  CheckDlgButton(page, 1065, g_scheme.Priority == 128 ? BST_CHECKED : 0);
  CheckDlgButton(page, 1067, g_scheme.Priority == 32 ? BST_CHECKED : 0);
  CheckDlgButton(page, 1066, g_scheme.Priority == 64 ? BST_CHECKED : 0);
  CheckDlgButton(page, 1036, g_scheme.ClearFirst ? BST_CHECKED : 0);
}

void ReadMainPage(HWND page) {
  for (int i = 0; i < kModuleCount; ++i) g_enabled[i] = IsDlgButtonChecked(page, kModuleBoxes[i]) == BST_CHECKED;
  // When none of the three buttons is checked, Priority keeps its value. That matters for a loaded
  // scheme whose priority is not 128, 64 or 32, since InitMainPage then checks none.
  if (IsDlgButtonChecked(page, 1065) == BST_CHECKED) g_scheme.Priority = 128;
  else if (IsDlgButtonChecked(page, 1067) == BST_CHECKED) g_scheme.Priority = 32;
  else if (IsDlgButtonChecked(page, 1066) == BST_CHECKED) g_scheme.Priority = 64;
  g_scheme.ClearFirst = IsDlgButtonChecked(page, 1036) == BST_CHECKED ? 1 : 0;
  g_scheme.ShowName = static_cast<std::uint32_t>(SendDlgItemMessage(page, 1314, TBM_GETPOS, 0, 0));
  g_sheet.speed = static_cast<std::uint32_t>(SendDlgItemMessage(page, 1301, TBM_GETPOS, 0, 0));
  // The speed lives in two places: g_sheet.speed, which Apply stores as its own value, and
  // g_scheme.Speed, from which TakeSelection sets it again.
  g_scheme.Speed = g_sheet.speed;
}

// Returns at most size characters; the extra one is for the terminator, which GetDlgItemText
// counts in its limit. The final resize cuts the unused zeros, so an empty box gives an empty
// string.
std::string BoxText(HWND page, int size) {
  std::string t(static_cast<std::size_t>(size) + 1, '\0');
  GetDlgItemText(page, kSchemeBox, t.data(), size + 1);
  t.resize(std::strlen(t.c_str()));
  return t;
}

// Replacing the name in the box means that a following Save goes to "Scratch" unless the user
// types or picks another name, so an edited scheme does not silently overwrite the one it came
// from.
void MarkScratch(HWND page) {
  SetChanged();
  SetDlgItemText(page, kSchemeBox, "Scratch");
}

// Loads the selected scheme and makes it active.
void TakeSelection(HWND page) {
  HWND box = GetDlgItem(page, kSchemeBox);
  LRESULT sel = SendMessage(box, CB_GETCURSEL, 0, 0);
  if (sel != CB_ERR) {
    char name[260] = {};
    SendMessage(box, CB_GETLBTEXT, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(name));
    LoadScheme(name);
    // Has to follow LoadScheme and precede InitMainPage, which sets the speed slider from
    // g_sheet.speed.
    g_sheet.speed = g_scheme.Speed;
    // The length includes the terminating zero, as a REG_SZ value requires.
    WriteSaverValue("Active", kSection, REG_SZ, name, static_cast<DWORD>(std::strlen(name) + 1));
    InitMainPage(page);
  }
  g_sheet.changed = false;
}

void SaveSelection(HWND page) {
  ReadMainPage(page);
  std::string name = BoxText(page, 128);
  HWND box = GetDlgItem(page, kSchemeBox);
  if (SendMessage(box, CB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name.c_str())) == CB_ERR)
    SendMessage(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
  SaveCurrentScheme(name.empty() ? "Scratch" : name.c_str());
  g_sheet.changed = false;
}

void DeleteSelection(HWND page) {
  std::string name = BoxText(page, 256);
  HWND box = GetDlgItem(page, kSchemeBox);
  LRESULT i = SendMessage(box, CB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name.c_str()));
  if (i == CB_ERR) return;
  SendMessage(box, CB_DELETESTRING, static_cast<WPARAM>(i), 0);
  DeleteScheme(name.c_str());
}

void Export(HWND page) {
  ReadMainPage(page);
  std::string name = BoxText(page, 128);
  // ExportSchemeToFile is given only a name, so the state of the controls is first saved under
  // that name.
  if (!name.empty()) SaveCurrentScheme(name.c_str());
  char file[MAX_PATH];
  std::snprintf(file, sizeof file, "%s", ProposedFileName(name).c_str());
  if (!AskFileName(file, "*.QZR", true)) return;
  if (!ExportSchemeToFile(name.c_str(), file))
    MessageBox(page, file, "Unable to write the file", MB_OK | MB_ICONEXCLAMATION);
}

// The open dialog starts on the installation folder's scheme files; one file or several
// are imported, and the last one imported becomes the chosen scheme.
void Import(HWND page) {
  char dir[MAX_PATH] = {};
  // One byte less than the buffer is offered, so the zero-filled last byte ends the text even when
  // the stored value has no terminator.
  ReadSaverValue("QuarnixDir", kSection, REG_SZ, dir, sizeof dir - 1);
  char file[MAX_PATH];
  // An installation folder of C:\Saver gives C:\Saver\*.QZR; without a stored folder the pattern
  // is just *.QZR.
  std::snprintf(file, sizeof file, "%s%s*.QZR", dir, dir[0] ? "\\" : "");
  if (!AskFileName(file, "*.QZR", false)) return;
  // A single choice is the path of an existing file. A multiple choice begins with the folder, so
  // the attributes report a directory or the lookup fails, and the text is treated as a list.
  const DWORD a = GetFileAttributes(file);
  std::string name;
  if (a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY)) {
    name = ImportSchemeFileAsked(page, file);
  } else {
    ImportSchemeFiles(page, file, name);
  }
  if (name.empty()) return;
  // ImportSchemeFileAsked has already put the name in the box. It is selected first because
  // TakeSelection loads whatever the box has selected.
  HWND box = GetDlgItem(page, kSchemeBox);
  LRESULT i = SendMessage(box, CB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name.c_str()));
  if (i != CB_ERR) SendMessage(box, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
  TakeSelection(page);
}

bool IsModuleBox(int id) {
  for (int b : kModuleBoxes)
    if (b == id) return true;
  return false;
}

}  // namespace

// The 32-bit case is separate because unsigned long has 32 bits on Windows and shifting it by its
// full width is undefined. 8 bits give 256 and 16 bits give 65536.
unsigned long ColourCount(unsigned bits) { return bits >= 32 ? 4294967295ul : 1ul << bits; }

std::string ColourDepthNote(unsigned bits) {
  // A 32-bit pixel holds 24 bits of colour, so such a screen shows as many colours as
  // a 24-bit one.
  unsigned long colours = ColourCount(bits < 24 ? bits : 24);
  // Only exactly 256 colours count as fully functional: a 4-bit screen with 16 colours gets the
  // note as well.
  if (colours == 256) return "All screen saver features are fully functional in this video mode.";
  char buf[400];
  std::snprintf(buf, sizeof buf,
                "You are running in a %lu color video mode.  Many animation features are only available in 256 "
                "color video modes.  To change your video mode, use the 'Display' panel.  Please consult the "
                "documentation for more information on video modes.",
                colours);
  return buf;
}

std::string ImportSchemeFileAsked(HWND owner, const char* file) {
  std::string path = file, name = path;
  // The colon covers a path such as D:Night.QZR. Only the last extension is dropped, so
  // D:\Art\Night.Sky.QZR becomes Night.Sky, while a file called just .QZR leaves no name and is
  // refused.
  std::size_t slash = name.find_last_of("\\/:");
  if (slash != std::string::npos) name = name.substr(slash + 1);
  std::size_t dot = name.rfind('.');
  if (dot != std::string::npos) name = name.substr(0, dot);
  if (name.empty()) return {};
  if (SettingKeyExists(SchemeKey(name).c_str())) {
    std::string q = "This will overwrite your existing settings for \"" + name + "\"\n\nDo you wish to proceed?";
    if (MessageBox(owner, q.c_str(), "Settings by this name already exist!", MB_YESNO | MB_ICONQUESTION) != IDYES)
      return {};
  }
  if (!ImportSchemeFile(name.c_str(), file)) {
    MessageBox(owner, file, "Unable to import the file", MB_OK | MB_ICONEXCLAMATION);
    return {};
  }
  HWND box = owner ? GetDlgItem(owner, kSchemeBox) : nullptr;
  // The exact search keeps a replaced scheme from being listed twice, and still adds "Fire" when
  // only "Fireworks" is there.
  if (box && SendMessage(box, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name.c_str())) ==
                 CB_ERR)
    SendMessage(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
  return name;
}

std::vector<std::string> SelectedFiles(const char* list, bool blank_separated) {
  std::vector<std::string> names;
  if (blank_separated) {
    std::string all = list;
    std::size_t at = 0;
    while (at < all.size()) {
      // After the last name find returns npos, which min turns into the text length; the position
      // then moves past the end and the loop stops. Consecutive blanks give no empty names.
      std::size_t end = std::min(all.find(' ', at), all.size());
      if (end > at) names.push_back(all.substr(at, end - at));
      at = end + 1;
    }
  } else {
    for (const char* p = list; *p; p += std::strlen(p) + 1) names.emplace_back(p);
  }
  std::vector<std::string> out;
  for (std::size_t i = 1; i < names.size(); ++i)
    out.push_back(names[0] + (names[0].empty() || names[0].back() == '\\' ? "" : "\\") + names[i]);
  return out;
}

bool ImportSchemeFiles(HWND owner, const char* list, std::string& name) {
  OSVERSIONINFO vi{};
  // GetVersionEx fails unless the size is set beforehand. After a failure the list is read as
  // zero-terminated texts.
  vi.dwOSVersionInfoSize = sizeof vi;
  const bool old_nt = GetVersionEx(&vi) && vi.dwPlatformId == VER_PLATFORM_WIN32_NT && vi.dwBuildNumber < 1381;
  bool any = false;
  for (const std::string& file : SelectedFiles(list, old_nt)) {
    std::string imported = ImportSchemeFileAsked(owner, file.c_str());
    if (imported.empty()) continue;  // a No, or a file that could not be read, skips only that file
    // Overwritten by each success, so the last imported name remains. When nothing is imported,
    // the caller's string is left as it was.
    name = imported;
    any = true;
  }
  return any;
}

INT_PTR CALLBACK MainPageProc(HWND page, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG:
      g_sheet.scheme_box = GetDlgItem(page, kSchemeBox);
      SendMessage(g_sheet.scheme_box, CB_LIMITTEXT, 128, 0);
      FillSchemeList(g_sheet.scheme_box, g_sheet.changed);
      InitMainPage(page);
      return TRUE;
    case WM_DESTROY:
      // Cleared so that the shared state does not keep the handle of a destroyed window.
      g_sheet.scheme_box = nullptr;
      return FALSE;
    case WM_NOTIFY: {
      auto* hdr = reinterpret_cast<NMHDR*>(lp);
      if (hdr->code == PSN_SETACTIVE) {
        // The flag may have been set on another page while this one was hidden, so the name is
        // corrected when the page shows again.
        if (g_sheet.changed) SetDlgItemText(page, kSchemeBox, "Scratch");
        HDC dc = GetDC(page);
        // Depth is bits per pixel times planes, so four planes of one bit count as 4 bits.
        unsigned bits = static_cast<unsigned>(GetDeviceCaps(dc, BITSPIXEL) * GetDeviceCaps(dc, PLANES));
        ReleaseDC(page, dc);
        SetDlgItemText(page, 1059, ColourDepthNote(bits).c_str());
      } else if (hdr->code == PSN_KILLACTIVE) {
        // Leaving the page stores its controls in the globals, so a test run started from another
        // page uses them too.
        ReadMainPage(page);
      } else if (hdr->code == PSN_APPLY) {
        ReadMainPage(page);
        WriteSaverValue("Speed", kSection, REG_DWORD, &g_sheet.speed, 4);
        // An unchanged scheme is not written again; edits go to "Scratch" and leave the named
        // scheme alone.
        if (g_sheet.changed) SaveCurrentScheme("Scratch");
      } else {
        return FALSE;
      }
      // A dialog procedure hands its real answer back through DWLP_MSGRESULT; zero accepts the
      // page change or the Apply.
      SetWindowLongPtr(page, DWLP_MSGRESULT, 0);
      return TRUE;
    }
    case WM_HSCROLL:
      if (GetDlgCtrlID(reinterpret_cast<HWND>(lp)) == 1314) {
        SetDlgItemInt(page, 1315, static_cast<UINT>(SendDlgItemMessage(page, 1314, TBM_GETPOS, 0, 0)), FALSE);
        SetChanged();
      }
      return TRUE;
    case WM_COMMAND: {
      int id = LOWORD(wp), code = HIWORD(wp);
      if (id == kSchemeBox) {
        if (code == CBN_SELCHANGE) TakeSelection(page);
        return TRUE;
      }
      if (IsModuleBox(id) || id == 1065 || id == 1066 || id == 1067 || id == 1036) {
        if (code == BN_CLICKED) MarkScratch(page);
        return TRUE;
      }
      switch (id) {
        case 1080: SaveSelection(page); return TRUE;
        case 1077: DeleteSelection(page); return TRUE;
        case 1047: Export(page); return TRUE;
        case 1054: Import(page); return TRUE;
        case kIdTestAll:
          // The controls must be read before StartTestRun, which saves the globals for the saver
          // to run on.
          ReadMainPage(page);
          StartTestRun();
          return TRUE;
        case kIdHelp: ShowHelp(page, "The Vellisar Screen Saver - Main Settings"); return TRUE;
        default: return FALSE;
      }
    }
    default:
      if (msg == kMsgSheetActive) {
        CleanUpAfterTest();
        return TRUE;
      }
      return FALSE;
  }
}

// ---- Display page -------------------------------------------------------------------

std::string FormatDisplayMode(const DisplayMode& m) {
  unsigned long colours = ColourCount(m.bpp);
  // A blank sorts before a digit, so more blanks come first: five before 256, four before 32768,
  // three before 65536, two before 16777216 and one before 4294967295.
  const char* pad = m.bpp == 8 ? "     " : m.bpp == 15 ? "    " : m.bpp == 16 ? "   " : m.bpp == 24 ? "  "
                  : m.bpp == 32 ? " " : "";
  char buf[128];
  int n = std::snprintf(buf, sizeof buf, "%s%lu colors at %dx%d", pad, colours, static_cast<int>(m.width),
                        static_cast<int>(m.height));
  // Frequencies 0 and 1 both mean the hardware's default rate, so no number in Hz is shown for
  // them.
  if (m.frequency == 0 || m.frequency == 1) std::snprintf(buf + n, sizeof buf - n, " (default refresh)");
  else std::snprintf(buf + n, sizeof buf - n, " %dHz", static_cast<int>(m.frequency));
  return buf;
}

namespace {

// The stored mode as it was before a video test, and whether there was one at all.
struct SavedMode {
  bool existed = false;
  std::array<unsigned char, kDevModeSize> bytes{};
} g_saved_mode;

// Runs through g_sheet.after_cleanup once a test has ended. When no value existed, it makes the
// same empty write as the button that returns to "Default".
void RestoreDisplayMode() {
  if (g_saved_mode.existed)
    WriteSaverValue("DisplayMode", kSection, REG_BINARY, g_saved_mode.bytes.data(), kDevModeSize);
  else
    WriteSaverValue("DisplayMode", kSection, REG_BINARY, nullptr, 0);
}

// The result points to a copy owned by the list item, so it is valid only until WM_DESTROY frees
// the items. Null means that nothing is selected.
const DisplayMode* Selected(HWND page) {
  LRESULT sel = SendDlgItemMessage(page, 1043, LB_GETCURSEL, 0, 0);
  if (sel == LB_ERR) return nullptr;
  LRESULT data = SendDlgItemMessage(page, 1043, LB_GETITEMDATA, static_cast<WPARAM>(sel), 0);
  return data == LB_ERR ? nullptr : reinterpret_cast<const DisplayMode*>(data);
}

// "Set" and "Test Video Mode" need a selected mode.
void EnableModeButtons(HWND page) {
  bool any = Selected(page) != nullptr;
  EnableWindow(GetDlgItem(page, 1106), any);
  EnableWindow(GetDlgItem(page, 2), any);
}

void ShowCurrentMode(HWND page, unsigned bits, int w, int h) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "%lu colors at %dx%d", ColourCount(bits), w, h);
  SetDlgItemText(page, 1039, buf);
}

}  // namespace

INT_PTR CALLBACK DisplayPageProc(HWND page, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG: {
      HWND sheet = GetParent(page);
      // When this fails, modes cannot be switched: the three buttons are disabled, a note explains
      // why and the list stays empty.
      if (!SetFullScreenMode(sheet, DDSCL_NORMAL)) {
        EnableWindow(GetDlgItem(page, 1106), FALSE);
        EnableWindow(GetDlgItem(page, 1107), FALSE);
        EnableWindow(GetDlgItem(page, 2), FALSE);
        SetDlgItemText(page, 1321,
                       "PLEASE NOTE: On the fly resolution changing is not supported on this system. To get support "
                       "for this feature you must have Microsofts DirectX extensions installed. You can get the "
                       "DirectX extensions (for free) from: http://www.microsoft.com/directx/");
        ReleaseDirectDraw();
        return TRUE;
      }
      DisplayMode stored;
      // The temporary string behind c_str lives until the end of this full statement, so the
      // pointer is valid during the call but must not be kept.
      SetDlgItemText(page, 1040, ReadDisplayMode(stored) ? FormatDisplayMode(stored).c_str() : "Default");
      HWND list = GetDlgItem(page, 1043);
      EnumDisplayModesDD([&](const DisplayMode& m) {
        LRESULT i = SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(FormatDisplayMode(m).c_str()));
        // The item gets its own heap copy of the mode, and WM_DESTROY deletes it. The index
        // returned by LB_ADDSTRING is used at once, because a later insertion into a sorted list
        // can shift it.
        if (i >= 0) SendMessage(list, LB_SETITEMDATA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(new DisplayMode(m)));
      });
      SendMessage(list, LB_SETCURSEL, 0, 0);
      HDC dc = GetDC(page);
      ShowCurrentMode(page, static_cast<unsigned>(GetDeviceCaps(dc, BITSPIXEL) * GetDeviceCaps(dc, PLANES)),
                      GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
      ReleaseDC(page, dc);
      ReleaseDirectDraw();
      // Comes after the list is filled and its first item selected, since the buttons depend on
      // the selection.
      EnableModeButtons(page);
      return TRUE;
    }
    case WM_DESTROY: {
      HWND list = GetDlgItem(page, 1043);
      LRESULT n = SendMessage(list, LB_GETCOUNT, 0, 0);
      // The copies are deleted before LB_RESETCONTENT, which would discard the only pointers to
      // them.
      for (LRESULT i = 0; i < n; ++i)
        delete reinterpret_cast<DisplayMode*>(SendMessage(list, LB_GETITEMDATA, static_cast<WPARAM>(i), 0));
      SendMessage(list, LB_RESETCONTENT, 0, 0);
      return FALSE;
    }
    case WM_DISPLAYCHANGE:
      ShowCurrentMode(page, static_cast<unsigned>(wp), LOWORD(lp), HIWORD(lp));
      return TRUE;
    case WM_NOTIFY:
      return FALSE;
    case WM_COMMAND: {
      int id = LOWORD(wp);
      const DisplayMode* m = Selected(page);
      switch (id) {
        case 1043:
          if (HIWORD(wp) == LBN_SELCHANGE) EnableModeButtons(page);
          return TRUE;
        case 1106:
          if (m) {
            SetDlgItemText(page, 1040, FormatDisplayMode(*m).c_str());
            auto bytes = EncodeDevMode(*m);
            WriteSaverValue("DisplayMode", kSection, REG_BINARY, bytes.data(), kDevModeSize);
          }
          return TRUE;
        case 1107:
          // The text changes only when the write succeeded, so the page does not claim a default
          // that was not stored.
          if (WriteSaverValue("DisplayMode", kSection, REG_BINARY, nullptr, 0)) SetDlgItemText(page, 1040, "Default");
          return TRUE;
        case 2:
          if (m) {
            // While an earlier video test is still waiting for its clean-up, the stored value is
            // that test's mode and must not be taken for the user's. With A stored, testing B and
            // then C still restores A.
            if (!g_sheet.testing || !g_sheet.after_cleanup) {
              g_saved_mode.bytes.fill(0);
              g_saved_mode.existed =
                  ReadSaverValue("DisplayMode", kSection, REG_BINARY, g_saved_mode.bytes.data(), kDevModeSize);
            }
            auto bytes = EncodeDevMode(*m);
            WriteSaverValue("DisplayMode", kSection, REG_BINARY, bytes.data(), kDevModeSize);
            // Both the mode value and this hook are in place before the saver starts, so the run
            // uses the new mode and the clean-up can undo it.
            g_sheet.after_cleanup = RestoreDisplayMode;
            StartTestRun();
          }
          return TRUE;
        case kIdHelp: ShowHelp(page, "The Vellisar Screen Saver - Display Settings"); return TRUE;
        default: return FALSE;
      }
    }
    default:
      if (msg == kMsgSheetActive) {
        CleanUpAfterTest();
        return TRUE;
      }
      return FALSE;
  }
}

}  // namespace quarnix
