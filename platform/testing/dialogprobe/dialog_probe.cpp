// A program for the tests of the standard dialogs on a real display: it opens one of
// them and writes what came back to C:\probe.txt (one line), then ends.
//   dialog_probe colour   ChooseColor from RGB(1, 2, 3): "colour rrggbb" or "cancel"
//   dialog_probe font     ChooseFont from Arial 12: "font <face> <points>" or "cancel"
//   dialog_probe open     GetOpenFileName in C:\Pics: the path or "cancel"
//   dialog_probe folder   SHBrowseForFolder from C:\Pics: the path or "cancel"
//   dialog_probe sheet    a property sheet of three pages: "sheet <page shown at OK>"
//                         or "cancel"
#include <cstdio>
#include <cstring>
#include <string>

#include "win_main.h"
#include "winapi.h"

namespace {

int g_page = -1;  // the sheet's page shown when OK was pressed

const plat::res::Registrar g_resources([] {
  for (int i = 0; i < 3; ++i) {
    plat::res::DialogTemplate t;
    t.style = WS_CHILD | DS_SETFONT;
    t.cx = 180;
    t.cy = 80;
    t.font_face = "MS Sans Serif";
    t.font_size = 8;
    t.caption = "Page " + std::to_string(i + 1);
    t.items = {{"STATIC", "&Name:", -1, SS_LEFT, 0, 8, 10, 40, 8},
               {"EDIT", "", 100 + i, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 0, 50, 8, 120, 12}};
    plat::res::add_dialog(200 + i, t);
  }
});

INT_PTR CALLBACK page_proc(HWND dlg, UINT msg, WPARAM, LPARAM lp) {
  if (msg == WM_INITDIALOG) {
    SetWindowLongPtr(dlg, DWLP_USER, reinterpret_cast<PROPSHEETPAGE*>(lp)->lParam);
    return TRUE;
  }
  if (msg == WM_NOTIFY && reinterpret_cast<NMHDR*>(lp)->code == PSN_APPLY) {
    HWND sheet = GetParent(dlg);
    if (PropSheet_GetCurrentPageHwnd(sheet) == dlg) g_page = static_cast<int>(GetWindowLongPtr(dlg, DWLP_USER));
    return TRUE;
  }
  return FALSE;
}

std::string colour() {
  COLORREF custom[16] = {};
  CHOOSECOLOR cc{};
  cc.lStructSize = sizeof cc;
  cc.rgbResult = RGB(1, 2, 3);
  cc.lpCustColors = custom;
  cc.Flags = CC_RGBINIT;
  if (!ChooseColor(&cc)) return "cancel";
  char s[32];
  std::snprintf(s, sizeof s, "colour %02x%02x%02x", GetRValue(cc.rgbResult), GetGValue(cc.rgbResult),
                GetBValue(cc.rgbResult));
  return s;
}

std::string font() {
  LOGFONT lf{};
  std::snprintf(lf.lfFaceName, LF_FACESIZE, "%s", "Arial");
  lf.lfHeight = -16;
  CHOOSEFONT cf{};
  cf.lStructSize = sizeof cf;
  cf.lpLogFont = &lf;
  cf.Flags = CF_SCREENFONTS | CF_EFFECTS | CF_INITTOLOGFONTSTRUCT;
  if (!ChooseFont(&cf)) return "cancel";
  return std::string("font ") + lf.lfFaceName + " " + std::to_string(cf.iPointSize / 10);
}

std::string open() {
  char file[MAX_PATH] = {};
  OPENFILENAME o{};
  o.lStructSize = sizeof o;
  o.lpstrFilter = "Pictures (*.bmp)\0*.bmp\0";
  o.lpstrFile = file;
  o.nMaxFile = sizeof file;
  o.lpstrInitialDir = "C:\\Pics";
  o.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
  return GetOpenFileName(&o) ? file : "cancel";
}

int CALLBACK start_at(HWND dlg, UINT msg, LPARAM, LPARAM) {
  if (msg == BFFM_INITIALIZED) SendMessage(dlg, BFFM_SETSELECTION, TRUE, reinterpret_cast<LPARAM>("C:\\Pics"));
  return 0;
}

std::string folder() {
  char name[MAX_PATH] = {};
  BROWSEINFO bi{};
  bi.pszDisplayName = name;
  bi.lpszTitle = "Pick a folder";
  bi.ulFlags = BIF_RETURNONLYFSDIRS;
  bi.lpfn = start_at;
  PIDLIST_ABSOLUTE got = SHBrowseForFolder(&bi);
  if (!got) return "cancel";
  char path[MAX_PATH] = {};
  SHGetPathFromIDList(got, path);
  CoTaskMemFree(got);
  return path;
}

std::string sheet() {
  PROPSHEETPAGE pages[3] = {};
  for (int i = 0; i < 3; ++i) {
    pages[i].dwSize = sizeof(PROPSHEETPAGE);
    pages[i].pszTemplate = MAKEINTRESOURCE(200 + i);
    pages[i].pfnDlgProc = page_proc;
    pages[i].lParam = i;
  }
  PROPSHEETHEADER h{};
  h.dwSize = sizeof h;
  h.dwFlags = PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW;
  h.pszCaption = "Probe";
  h.nPages = 3;
  h.ppsp = pages;
  if (PropertySheet(&h) <= 0) return "cancel";
  return "sheet " + std::to_string(g_page);
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR cmd, int) {
  const std::string what = cmd ? cmd : "";
  INITCOMMONCONTROLSEX icc{sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES};
  InitCommonControlsEx(&icc);
  std::string out = what == "colour" ? colour()
                    : what == "font" ? font()
                    : what == "open" ? open()
                    : what == "folder" ? folder()
                    : what == "sheet" ? sheet()
                                      : std::string();
  if (out.empty()) return 2;
  out += "\r\n";
  HANDLE f = CreateFile("C:\\probe.tmp", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return 3;
  DWORD written = 0;
  const bool ok = WriteFile(f, out.data(), static_cast<DWORD>(out.size()), &written, nullptr) && written == out.size();
  CloseHandle(f);
  // Written whole, then given its name, so a test never reads half a line.
  return ok && MoveFileEx("C:\\probe.tmp", "C:\\probe.txt", MOVEFILE_REPLACE_EXISTING) ? 0 : 3;
}

int main(int argc, char** argv) { return plat::run_winmain(argc, argv, WinMain); }
