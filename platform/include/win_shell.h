// The shell's notification-area icon (Shell_NotifyIcon), Windows help (WinHelp) and the
// folder browser (SHBrowseForFolder).
//
// The icon: it is recorded, and a script's "tray click" sends its callback messages; on
// an X11 desktop it also docks into the system tray, whose clicks send them too. Every
// add, change and removal is an event ("tray add 0 <tip>" ...).
// Help: the help files lie outside the collection; WinHelp records the topic asked
// for as an event ("winhelp <file> topic <n>") and succeeds.
#pragma once
#include "win_types.h"

// ---- Notification-area icon ----
inline constexpr DWORD NIM_ADD = 0;
inline constexpr DWORD NIM_MODIFY = 1;
inline constexpr DWORD NIM_DELETE = 2;
inline constexpr UINT NIF_MESSAGE = 0x1;
inline constexpr UINT NIF_ICON = 0x2;
inline constexpr UINT NIF_TIP = 0x4;

struct NOTIFYICONDATA {
  DWORD cbSize;
  HWND hWnd;
  UINT uID;
  UINT uFlags;
  UINT uCallbackMessage;
  HICON hIcon;
  CHAR szTip[64];
};
using PNOTIFYICONDATA = NOTIFYICONDATA*;
using NOTIFYICONDATAA = NOTIFYICONDATA;

// Adding an icon that exists (same window and id), or changing or removing one that
// does not, fails.
BOOL Shell_NotifyIcon(DWORD message, PNOTIFYICONDATA data);
#define Shell_NotifyIconA Shell_NotifyIcon

// ---- Windows help ----
inline constexpr UINT HELP_CONTEXT = 0x0001;
inline constexpr UINT HELP_QUIT = 0x0002;
inline constexpr UINT HELP_CONTENTS = 0x0003;
inline constexpr UINT HELP_INDEX = 0x0003;
inline constexpr UINT HELP_CONTEXTPOPUP = 0x0008;
inline constexpr UINT HELP_CONTEXTMENU = 0x000a;
inline constexpr UINT HELP_FINDER = 0x000b;
inline constexpr UINT HELP_WM_HELP = 0x000c;
inline constexpr UINT HELP_KEY = 0x0101;  // data: the keyword text

// With HELP_WM_HELP or HELP_CONTEXTMENU, `data` points at pairs of DWORDs (control id,
// topic) ending in two zeros, and `hwnd` is the control: its topic is the one recorded.
BOOL WinHelp(HWND hwnd, LPCSTR file, UINT command, ULONG_PTR data);
#define WinHelpA WinHelp

// ---- Folder browser ----
// A modal dialog of the layer listing the folders of the current one (list 1120, "[..]"
// first), a path field (1152) and OK/Cancel: OK takes the typed path when it names a
// folder, else the selected subfolder, else the current folder. Headless it is driven
// by the script's "dlg" actions.
struct ITEMIDLIST;  // a chosen folder; free it with CoTaskMemFree
using LPITEMIDLIST = ITEMIDLIST*;
using PIDLIST_ABSOLUTE = ITEMIDLIST*;
using LPCITEMIDLIST = const ITEMIDLIST*;
using BFFCALLBACK = int(CALLBACK*)(HWND, UINT, LPARAM, LPARAM);

struct BROWSEINFO {
  HWND hwndOwner;
  LPCITEMIDLIST pidlRoot;  // not used: the browser starts at the current folder
  LPSTR pszDisplayName;    // out: the chosen folder's name (MAX_PATH characters), may be null
  LPCSTR lpszTitle;        // the text above the list
  UINT ulFlags;
  BFFCALLBACK lpfn;        // called with BFFM_INITIALIZED once the dialog is up
  LPARAM lParam;
  int iImage;
};
using BROWSEINFOA = BROWSEINFO;
using LPBROWSEINFO = BROWSEINFO*;

inline constexpr UINT BIF_RETURNONLYFSDIRS = 0x0001;
inline constexpr UINT BFFM_INITIALIZED = 1;
inline constexpr UINT BFFM_SELCHANGED = 2;
// Sent to the dialog: wParam TRUE and lParam a path makes that folder the current one.
inline constexpr UINT BFFM_SETSELECTION = 0x0400 + 102;
#define BFFM_SETSELECTIONA BFFM_SETSELECTION

// The chosen folder, or null on Cancel.
PIDLIST_ABSOLUTE SHBrowseForFolder(LPBROWSEINFO info);
#define SHBrowseForFolderA SHBrowseForFolder
// Copies the folder's full path (MAX_PATH characters at most) into `path`.
BOOL SHGetPathFromIDList(LPCITEMIDLIST pidl, LPSTR path);
#define SHGetPathFromIDListA SHGetPathFromIDList
void CoTaskMemFree(void* p);

// ---- Shell change notifications ----
// Recorded as an event ("shell notify <event> <path>"): there is no shell to tell.
inline constexpr LONG SHCNE_UPDATEDIR = 0x00001000;
inline constexpr LONG SHCNE_ASSOCCHANGED = 0x08000000;
inline constexpr UINT SHCNF_IDLIST = 0x0000;
inline constexpr UINT SHCNF_PATH = 0x0001;
void SHChangeNotify(LONG event, UINT flags, LPCVOID item1, LPCVOID item2);
