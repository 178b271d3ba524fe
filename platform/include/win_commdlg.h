// The common file dialog, in its open and save forms: a modal dialog of the layer with
// the folder's entries, a file-name field and the file-type filters. Headless it is
// driven by the script's "dlg" actions on its controls (the list 1120, the name field
// 1152, the filters 1136, Open or Save 1 and Cancel 2). A pattern typed as the name
// lists the files it matches; with OFN_ALLOWMULTISELECT several names typed in double
// quotes ("a.txt" "b.txt") are chosen together. OFN_SHOWHELP adds the Help button 1038,
// which sends the owner the registered message HELPMSGSTRING. Without OFN_EXPLORER,
// OFN_ENABLETEMPLATE shows the program's own template (hInstance, lpTemplateName) in
// place of the dialog, with only the controls it has: there a folder list 1121 takes the
// folders (entered by a double click, or by OK while one is selected), the drives 1137
// list c: and z:, the folder is shown in 1088, and without a name field OK takes the name
// the file buffer started with.
//
// The common colour dialog: the 48 basic colours (buttons 720..767), the 16 custom
// colours shown (768..783), the red, green and blue fields (706, 707, 708, 0..255) and
// the colour they make (709); OK 1 and Cancel 2.
#pragma once
#include "win_font.h"
#include "win_types.h"

using LPOFNHOOKPROC = UINT_PTR(CALLBACK*)(HWND, UINT, WPARAM, LPARAM);

struct OPENFILENAME {
  DWORD lStructSize;
  HWND hwndOwner;
  HINSTANCE hInstance;       // the module of lpTemplateName
  LPCSTR lpstrFilter;        // pairs of zero-terminated texts, then one more zero
  LPSTR lpstrCustomFilter;   // not kept
  DWORD nMaxCustFilter;
  DWORD nFilterIndex;        // 1-based; 0 means the first filter
  LPSTR lpstrFile;           // in: the first name (may be empty; its folder is the first
                             // one shown); out: the full path, or for several files the
                             // folder and the names, each zero-terminated, then a zero
  DWORD nMaxFile;
  LPSTR lpstrFileTitle;      // out: the name without its folder (may be null)
  DWORD nMaxFileTitle;
  LPCSTR lpstrInitialDir;
  LPCSTR lpstrTitle;         // null: "Open"
  DWORD Flags;
  WORD nFileOffset;
  WORD nFileExtension;
  LPCSTR lpstrDefExt;        // added to a chosen name that has no extension
  LPARAM lCustData;
  LPOFNHOOKPROC lpfnHook;    // not called
  LPCSTR lpTemplateName;     // with OFN_ENABLETEMPLATE: the dialog shown instead
};
using OPENFILENAMEA = OPENFILENAME;
using LPOPENFILENAME = OPENFILENAME*;

inline constexpr DWORD OFN_READONLY = 0x00000001;
inline constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
inline constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
inline constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
inline constexpr DWORD OFN_SHOWHELP = 0x00000010;
inline constexpr DWORD OFN_ENABLETEMPLATE = 0x00000040;
inline constexpr DWORD OFN_ALLOWMULTISELECT = 0x00000200;
inline constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
inline constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
inline constexpr DWORD OFN_EXPLORER = 0x00080000;
inline constexpr DWORD OFN_LONGNAMES = 0x00200000;

inline constexpr DWORD CDERR_STRUCTSIZE = 0x0001;
inline constexpr DWORD CDERR_INITIALIZATION = 0x0002;
inline constexpr DWORD CDERR_FINDRESFAILURE = 0x0006;
inline constexpr DWORD FNERR_BUFFERTOOSMALL = 0x3003;

// TRUE with the chosen file in lpstrFile; FALSE on Cancel (CommDlgExtendedError 0) or
// an error (its code; for a too small lpstrFile its first two bytes hold the size
// needed). Unless OFN_NOCHANGEDIR, the current folder becomes the file's folder.
BOOL GetOpenFileName(LPOPENFILENAME ofn);
// The save form: caption "Save As" unless lpstrTitle, the button "Save", the chosen
// file's folder must exist, and with OFN_OVERWRITEPROMPT an existing file is replaced
// only after "<path> already exists. Do you want to replace it?" is answered Yes.
BOOL GetSaveFileName(LPOPENFILENAME ofn);
DWORD CommDlgExtendedError();
// The registered message of the dialogs' Help buttons.
#define HELPMSGSTRING "commdlg_help"


// ---- Colour dialog ----
struct CHOOSECOLOR {
  DWORD lStructSize;
  HWND hwndOwner;
  HWND hInstance;
  COLORREF rgbResult;        // in with CC_RGBINIT: the first colour; out: the chosen one
  COLORREF* lpCustColors;    // 16 custom colours (shown; a chosen one is not stored)
  DWORD Flags;
  LPARAM lCustData;
  void* lpfnHook;            // not called
  LPCSTR lpTemplateName;     // not used
};
using CHOOSECOLORA = CHOOSECOLOR;
using LPCHOOSECOLOR = CHOOSECOLOR*;

inline constexpr DWORD CC_RGBINIT = 0x00000001;
inline constexpr DWORD CC_FULLOPEN = 0x00000002;
inline constexpr DWORD CC_PREVENTFULLOPEN = 0x00000004;
inline constexpr DWORD CC_SOLIDCOLOR = 0x00000080;
inline constexpr DWORD CC_ANYCOLOR = 0x00000100;

// TRUE with the chosen colour in rgbResult; FALSE on Cancel (CommDlgExtendedError 0) or
// a bad structure (its code).
BOOL ChooseColor(LPCHOOSECOLOR cc);
#define ChooseColorA ChooseColor

// ---- Font dialog ----
// The common font dialog: the installed faces (those EnumFontFamilies reports, the
// fonts the GDI draws with) in the face box 1136, the styles in 1137, the sizes in points
// in 1138; with CF_EFFECTS the strikeout 1040 and underline 1041 boxes and the colours
// 1139; the sample 1092 in its group 1073 shows the choice; OK 1 and Cancel 2. A face or
// size may be typed into its box. The name labels are 1088 to 1091, the effects group 1072.
using LPCFHOOKPROC = UINT_PTR(CALLBACK*)(HWND, UINT, WPARAM, LPARAM);

struct CHOOSEFONT {
  DWORD lStructSize;
  HWND hwndOwner;
  HDC hDC;                   // not used: the screen's fonts are listed
  LOGFONT* lpLogFont;        // out: the chosen font; in with CF_INITTOLOGFONTSTRUCT
  INT iPointSize;            // out: the size in tenths of a point
  DWORD Flags;
  COLORREF rgbColors;        // in and out with CF_EFFECTS: the text colour
  LPARAM lCustData;
  LPCFHOOKPROC lpfnHook;     // not called
  LPCSTR lpTemplateName;     // not used
  HINSTANCE hInstance;
  LPSTR lpszStyle;           // not used
  WORD nFontType;            // out: SCREEN_FONTTYPE with BOLD_, ITALIC_ or REGULAR_FONTTYPE
  INT nSizeMin;              // with CF_LIMITSIZE: the sizes allowed, in points
  INT nSizeMax;
};
using CHOOSEFONTA = CHOOSEFONT;
using LPCHOOSEFONT = CHOOSEFONT*;

inline constexpr DWORD CF_SCREENFONTS = 0x00000001;
inline constexpr DWORD CF_PRINTERFONTS = 0x00000002;
inline constexpr DWORD CF_BOTH = 0x00000003;
inline constexpr DWORD CF_INITTOLOGFONTSTRUCT = 0x00000040;
inline constexpr DWORD CF_EFFECTS = 0x00000100;
inline constexpr DWORD CF_LIMITSIZE = 0x00002000;
inline constexpr DWORD CF_FORCEFONTEXIST = 0x00010000;

inline constexpr WORD BOLD_FONTTYPE = 0x0100;
inline constexpr WORD ITALIC_FONTTYPE = 0x0200;
inline constexpr WORD REGULAR_FONTTYPE = 0x0400;
inline constexpr WORD SCREEN_FONTTYPE = 0x2000;

inline constexpr DWORD CFERR_NOFONTS = 0x2001;

// TRUE with the chosen font in *lpLogFont (its height -size x 96 / 72 pixels), the size in
// iPointSize and, with CF_EFFECTS, the colour in rgbColors; FALSE on Cancel
// (CommDlgExtendedError 0) or an error: a bad structure or no lpLogFont (its code), no
// CF_SCREENFONTS or CF_PRINTERFONTS (CFERR_NOFONTS).
BOOL ChooseFont(LPCHOOSEFONT cf);
#define ChooseFontA ChooseFont
