// Resources compiled into each program: a program registers its dialog templates,
// strings, menus, icons, cursors, bitmaps and custom data at static start-up through
// plat::res, and reads them back with the Windows calls (LoadString, LoadIcon,
// FindResource ...).
//
//   static plat::res::Registrar reg([] {
//     plat::res::add_string(2001, "4.0.8.1");
//     plat::res::add_dialog("OPTIONS", {DS_MODALFRAME | WS_POPUP | WS_CAPTION, 0,
//                                       0, 0, 240, 137, "Options", {
//         {"BUTTON", "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 180, 10, 50, 14},
//     }});
//   });
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "win_types.h"
#include "win_error.h"

// ---- Resource types ------------------------------------------------------------------
#define RT_CURSOR MAKEINTRESOURCE(1)
#define RT_BITMAP MAKEINTRESOURCE(2)
#define RT_ICON MAKEINTRESOURCE(3)
#define RT_MENU MAKEINTRESOURCE(4)
#define RT_DIALOG MAKEINTRESOURCE(5)
#define RT_STRING MAKEINTRESOURCE(6)
#define RT_ACCELERATOR MAKEINTRESOURCE(9)
#define RT_RCDATA MAKEINTRESOURCE(10)
#define RT_GROUP_CURSOR MAKEINTRESOURCE(12)
#define RT_GROUP_ICON MAKEINTRESOURCE(14)

// System icons (LoadIcon with a null instance).
#define IDI_APPLICATION MAKEINTRESOURCE(32512)
#define IDI_HAND MAKEINTRESOURCE(32513)
#define IDI_QUESTION MAKEINTRESOURCE(32514)
#define IDI_EXCLAMATION MAKEINTRESOURCE(32515)
#define IDI_ASTERISK MAKEINTRESOURCE(32516)
#define IDI_WINLOGO MAKEINTRESOURCE(32517)
#define IDI_WARNING IDI_EXCLAMATION
#define IDI_ERROR IDI_HAND
#define IDI_INFORMATION IDI_ASTERISK

// LoadImage
inline constexpr UINT IMAGE_BITMAP = 0;
inline constexpr UINT IMAGE_ICON = 1;
inline constexpr UINT IMAGE_CURSOR = 2;
inline constexpr UINT LR_DEFAULTCOLOR = 0x0000;
inline constexpr UINT LR_MONOCHROME = 0x0001;
inline constexpr UINT LR_LOADFROMFILE = 0x0010;
inline constexpr UINT LR_LOADTRANSPARENT = 0x0020;
inline constexpr UINT LR_DEFAULTSIZE = 0x0040;
inline constexpr UINT LR_CREATEDIBSECTION = 0x2000;
inline constexpr UINT LR_SHARED = 0x8000;

// DrawIconEx
inline constexpr UINT DI_MASK = 0x0001;
inline constexpr UINT DI_IMAGE = 0x0002;
inline constexpr UINT DI_NORMAL = 0x0003;
inline constexpr UINT DI_DEFAULTSIZE = 0x0008;

struct ICONINFO {
  BOOL fIcon;
  DWORD xHotspot;
  DWORD yHotspot;
  HBITMAP hbmMask;
  HBITMAP hbmColor;
};
using PICONINFO = ICONINFO*;

// ---- The calls ------------------------------------------------------------------------
// LoadString copies at most cchBufferMax-1 characters and a terminating zero; it
// returns the characters copied (0 for a missing string, with an empty buffer).
int LoadString(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer, int cchBufferMax);

// A program's icon, or a system icon (IDI_*) when hInstance is null; null when the
// program has no such icon (a program icon id is never answered by the system's).
HICON LoadIcon(HINSTANCE hInstance, LPCSTR lpIconName);
// Program bitmaps become device-dependent bitmaps in the screen's format.
HBITMAP LoadBitmap(HINSTANCE hInstance, LPCSTR lpBitmapName);
// IMAGE_BITMAP, IMAGE_ICON, IMAGE_CURSOR from the program, or a BMP file with
// LR_LOADFROMFILE (a Windows path); LR_CREATEDIBSECTION keeps the file's format.
HANDLE LoadImage(HINSTANCE hInst, LPCSTR name, UINT type, int cx, int cy, UINT fuLoad);

HRSRC FindResource(HMODULE hModule, LPCSTR lpName, LPCSTR lpType);
HGLOBAL LoadResource(HMODULE hModule, HRSRC hResInfo);
LPVOID LockResource(HGLOBAL hResData);
DWORD SizeofResource(HMODULE hModule, HRSRC hResInfo);
BOOL FreeResource(HGLOBAL hResData);

HICON CreateIconIndirect(PICONINFO piconinfo);
HICON CopyIcon(HICON hIcon);
BOOL DestroyIcon(HICON hIcon);
BOOL GetIconInfo(HICON hIcon, PICONINFO piconinfo);
BOOL DrawIcon(HDC hDC, int X, int Y, HICON hIcon);
BOOL DrawIconEx(HDC hdc, int xLeft, int yTop, HICON hIcon, int cxWidth, int cyWidth,
                UINT istepIfAniCur, HBRUSH hbrFlickerFreeDraw, UINT diFlags);

// ---- Menus --------------------------------------------------------------------------------
inline constexpr UINT MF_INSERT = 0x0000;
inline constexpr UINT MF_CHANGE = 0x0080;
inline constexpr UINT MF_APPEND = 0x0100;
inline constexpr UINT MF_DELETE = 0x0200;
inline constexpr UINT MF_REMOVE = 0x1000;
inline constexpr UINT MF_BYCOMMAND = 0x0000;
inline constexpr UINT MF_BYPOSITION = 0x0400;
inline constexpr UINT MF_SEPARATOR = 0x0800;
inline constexpr UINT MF_ENABLED = 0x0000;
inline constexpr UINT MF_GRAYED = 0x0001;
inline constexpr UINT MF_DISABLED = 0x0002;
inline constexpr UINT MF_UNCHECKED = 0x0000;
inline constexpr UINT MF_CHECKED = 0x0008;
inline constexpr UINT MF_STRING = 0x0000;
inline constexpr UINT MF_BITMAP = 0x0004;
inline constexpr UINT MF_OWNERDRAW = 0x0100;
inline constexpr UINT MF_POPUP = 0x0010;
inline constexpr UINT MF_MENUBARBREAK = 0x0020;
inline constexpr UINT MF_MENUBREAK = 0x0040;
inline constexpr UINT MF_HILITE = 0x0080;
inline constexpr UINT MF_DEFAULT = 0x1000;
inline constexpr UINT TPM_LEFTBUTTON = 0x0000;
inline constexpr UINT TPM_RIGHTBUTTON = 0x0002;
inline constexpr UINT TPM_LEFTALIGN = 0x0000;
inline constexpr UINT TPM_CENTERALIGN = 0x0004;
inline constexpr UINT TPM_RIGHTALIGN = 0x0008;
inline constexpr UINT TPM_TOPALIGN = 0x0000;
inline constexpr UINT TPM_VCENTERALIGN = 0x0010;
inline constexpr UINT TPM_BOTTOMALIGN = 0x0020;
inline constexpr UINT TPM_NONOTIFY = 0x0080;
inline constexpr UINT TPM_RETURNCMD = 0x0100;

// Menus are kept as data: items, states and submenus. A menu built by a program or
// loaded from its resources answers the item calls; TrackPopupMenu shows nothing and
// reports that no command was chosen (0).
HMENU CreateMenu();
HMENU CreatePopupMenu();
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);
HMENU LoadMenu(HINSTANCE inst, LPCSTR name);  // null (harmless) when the program has none
BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR id_or_popup, LPCSTR text);
BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR id_or_popup, LPCSTR text);
BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT_PTR id_or_popup, LPCSTR text);
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);
HMENU GetSubMenu(HMENU menu, int pos);
int GetMenuItemCount(HMENU menu);
UINT GetMenuItemID(HMENU menu, int pos);  // -1 for a submenu or a bad position
UINT GetMenuState(HMENU menu, UINT id, UINT flags);
int GetMenuString(HMENU menu, UINT id, LPSTR buf, int size, UINT flags);
BOOL EnableMenuItem(HMENU menu, UINT id, UINT enable);  // the previous state, or -1
DWORD CheckMenuItem(HMENU menu, UINT id, UINT check);   // the previous state, or -1
BOOL SetMenuDefaultItem(HMENU menu, UINT item, UINT by_pos);
UINT GetMenuDefaultItem(HMENU menu, UINT by_pos, UINT flags);
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* rect);
BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, const void* params);

// ---- Registration -----------------------------------------------------------------------
namespace plat::res {

// A resource name: a number or a case-insensitive string ("#123" is the number 123).
class Name {
 public:
  Name() = default;
  Name(int id) : id_(id) {}                 // NOLINT: implicit on purpose
  Name(unsigned id) : id_(static_cast<int>(id)) {}  // NOLINT
  Name(const char* s);                      // NOLINT: also takes MAKEINTRESOURCE values
  Name(const std::string& s) : Name(s.c_str()) {}  // NOLINT
  bool is_id() const { return id_ >= 0; }
  int id() const { return id_; }
  const std::string& str() const { return str_; }  // upper case
  bool operator==(const Name& o) const { return id_ == o.id_ && str_ == o.str_; }

 private:
  int id_ = -1;
  std::string str_;
};

// One control of a dialog template; positions and sizes in dialog units. `cls` is a
// class name ("BUTTON", "EDIT", "STATIC", "LISTBOX", "COMBOBOX", "SCROLLBAR", a
// common-control class or a program's own class).
struct DialogItem {
  std::string cls;
  std::string text;
  int id = 0;
  DWORD style = 0;     // WS_CHILD | WS_VISIBLE are added
  DWORD ex_style = 0;
  int x = 0, y = 0, cx = 0, cy = 0;
};

struct DialogTemplate {
  DWORD style = 0;
  DWORD ex_style = 0;
  int x = 0, y = 0, cx = 0, cy = 0;
  std::string caption;
  std::vector<DialogItem> items;
  std::string font_face = "MS Sans Serif";  // DS_SETFONT's face and point size
  int font_size = 8;
  std::string window_class;                 // empty: the dialog class "#32770"
  Name menu;
};

struct MenuItem {
  std::string text;            // empty with MF_SEPARATOR
  UINT id = 0;
  UINT flags = 0;              // MF_GRAYED, MF_CHECKED, MF_SEPARATOR ...
  std::vector<MenuItem> popup; // non-empty: a submenu
};

// An icon or cursor image: 0xAARRGGBB pixels, row by row from the top; alpha 0 is
// transparent, anything else opaque.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> argb;
  int hot_x = 0, hot_y = 0;    // cursors
};

// Registration into a module's table: "" is the program itself; a library or stand-in
// module ("user.exe") registers under its file name.
void add_dialog(const Name& name, DialogTemplate tmpl, const std::string& module = "");
void add_string(UINT id, std::string text, const std::string& module = "");
void add_menu(const Name& name, std::vector<MenuItem> items, const std::string& module = "");
void add_icon(const Name& name, Image image, const std::string& module = "");
void add_cursor(const Name& name, Image image, const std::string& module = "");
// A bitmap as the bytes of a BMP file (with or without its 14-byte file header).
void add_bitmap(const Name& name, std::vector<std::uint8_t> bmp, const std::string& module = "");
// A bitmap as 0x00RRGGBB pixels, row by row from the top.
void add_bitmap_pixels(const Name& name, int width, int height, std::vector<std::uint32_t> rgb,
                       const std::string& module = "");
// Any other type ("WAV", RT_RCDATA ...) as bytes, for FindResource/LoadResource.
void add_data(const Name& type, const Name& name, std::vector<std::uint8_t> bytes,
              const std::string& module = "");

// Runs a registration function at static start-up.
struct Registrar {
  explicit Registrar(const std::function<void()>& f) { f(); }
};

// The registered template, or null (for the dialog manager and the frameworks).
const DialogTemplate* find_dialog(HINSTANCE inst, LPCSTR name);
const std::vector<MenuItem>* find_menu(HINSTANCE inst, LPCSTR name);

}  // namespace plat::res
