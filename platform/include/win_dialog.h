// Dialogs, controls and message boxes: the dialog manager, the standard controls
// ("BUTTON", "STATIC", "EDIT", "LISTBOX", "COMBOBOX", "SCROLLBAR"), the common controls
// (track bar, up-down, progress bar, tab control, property sheets) and MessageBox.
#pragma once
#include "win_types.h"
#include "win_error.h"
#include "win_user.h"

using DLGPROC = INT_PTR(CALLBACK*)(HWND, UINT, WPARAM, LPARAM);

// ---- Command ids --------------------------------------------------------------------------
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;
inline constexpr int IDCLOSE = 8;
inline constexpr int IDHELP = 9;
// Labels and frames that the program never addresses share this id. GetDlgItem cannot tell them
// apart, so a static whose text or image changes at run time needs an id of its own.
inline constexpr int IDC_STATIC = -1;

// ---- Dialog styles and messages -----------------------------------------------------------
inline constexpr DWORD DS_ABSALIGN = 0x0001;
inline constexpr DWORD DS_SYSMODAL = 0x0002;
inline constexpr DWORD DS_3DLOOK = 0x0004;
inline constexpr DWORD DS_FIXEDSYS = 0x0008;
inline constexpr DWORD DS_NOFAILCREATE = 0x0010;
inline constexpr DWORD DS_LOCALEDIT = 0x0020;
inline constexpr DWORD DS_SETFONT = 0x0040;
inline constexpr DWORD DS_MODALFRAME = 0x0080;
inline constexpr DWORD DS_NOIDLEMSG = 0x0100;
inline constexpr DWORD DS_SETFOREGROUND = 0x0200;
inline constexpr DWORD DS_CONTROL = 0x0400;
inline constexpr DWORD DS_CENTER = 0x0800;
inline constexpr DWORD DS_CENTERMOUSE = 0x1000;
inline constexpr DWORD DS_CONTEXTHELP = 0x2000;

// Messages from WM_USER up are private to a window class, so the same number means different
// things to different windows: WM_USER + 1 is DM_SETDEFID to a dialog, TBM_GETRANGEMIN to a track
// bar and PBM_SETRANGE to a progress bar. Send these to the dialog itself, not to one of its
// controls.
inline constexpr UINT DM_GETDEFID = WM_USER + 0;
inline constexpr UINT DM_SETDEFID = WM_USER + 1;
inline constexpr UINT DM_REPOSITION = WM_USER + 2;
// Goes in the high word of the answer to DM_GETDEFID, with the button's id in the low word. With
// IDOK as the default the answer is 0x534B0001; an answer of 0 means that the dialog has no
// default button.
inline constexpr WORD DC_HASDEFID = 0x534B;

// WM_GETDLGCODE
inline constexpr LRESULT DLGC_WANTARROWS = 0x0001;
inline constexpr LRESULT DLGC_WANTTAB = 0x0002;
inline constexpr LRESULT DLGC_WANTALLKEYS = 0x0004;
// Shares its bit with DLGC_WANTALLKEYS. WM_GETDLGCODE can carry the pending message in lParam, so
// a control may claim that one key instead of every key, and the dialog manager sees the same
// answer in both cases.
inline constexpr LRESULT DLGC_WANTMESSAGE = 0x0004;
inline constexpr LRESULT DLGC_HASSETSEL = 0x0008;
// This bit and the next tell the dialog manager which push buttons can carry the default border
// and which one has it now. It needs both to move the border as the focus changes.
inline constexpr LRESULT DLGC_DEFPUSHBUTTON = 0x0010;
inline constexpr LRESULT DLGC_UNDEFPUSHBUTTON = 0x0020;
inline constexpr LRESULT DLGC_RADIOBUTTON = 0x0040;
inline constexpr LRESULT DLGC_WANTCHARS = 0x0080;
inline constexpr LRESULT DLGC_STATIC = 0x0100;
inline constexpr LRESULT DLGC_BUTTON = 0x2000;

// ---- Buttons --------------------------------------------------------------------------------
inline constexpr DWORD BS_PUSHBUTTON = 0x0000;
// The button kinds up to BS_OWNERDRAW are numbers in the low four bits, not flags.
// BS_AUTORADIOBUTTON (9) also has the bit of BS_DEFPUSHBUTTON (1) set, so testing a kind with &
// alone gives false matches.
inline constexpr DWORD BS_DEFPUSHBUTTON = 0x0001;
inline constexpr DWORD BS_CHECKBOX = 0x0002;
inline constexpr DWORD BS_AUTOCHECKBOX = 0x0003;
inline constexpr DWORD BS_RADIOBUTTON = 0x0004;
inline constexpr DWORD BS_3STATE = 0x0005;
inline constexpr DWORD BS_AUTO3STATE = 0x0006;
inline constexpr DWORD BS_GROUPBOX = 0x0007;
inline constexpr DWORD BS_USERBUTTON = 0x0008;
inline constexpr DWORD BS_AUTORADIOBUTTON = 0x0009;
inline constexpr DWORD BS_PUSHBOX = 0x000A;
inline constexpr DWORD BS_OWNERDRAW = 0x000B;
// Mask with this first and then compare for equality: a style of 0x2003 gives 3, a
// BS_AUTOCHECKBOX, with BS_MULTILINE left aside.
inline constexpr DWORD BS_TYPEMASK = 0x000F;
inline constexpr DWORD BS_LEFTTEXT = 0x0020;
inline constexpr DWORD BS_RIGHTBUTTON = BS_LEFTTEXT;
// Zero, so it cannot be tested with &. A button shows text when neither BS_ICON nor BS_BITMAP is
// set.
inline constexpr DWORD BS_TEXT = 0x0000;
inline constexpr DWORD BS_ICON = 0x0040;
inline constexpr DWORD BS_BITMAP = 0x0080;
inline constexpr DWORD BS_LEFT = 0x0100;
inline constexpr DWORD BS_RIGHT = 0x0200;
// Horizontal alignment is a two-bit field and centre is BS_LEFT and BS_RIGHT together (0x0100 |
// 0x0200). Compare style & BS_CENTER with the wanted value, as a test for BS_LEFT alone also
// succeeds on centred text.
inline constexpr DWORD BS_CENTER = 0x0300;
inline constexpr DWORD BS_TOP = 0x0400;
inline constexpr DWORD BS_BOTTOM = 0x0800;
// Built like BS_CENTER, from BS_TOP | BS_BOTTOM. With none of the two bits set the button uses the
// default placement of its kind.
inline constexpr DWORD BS_VCENTER = 0x0C00;
inline constexpr DWORD BS_PUSHLIKE = 0x1000;
inline constexpr DWORD BS_MULTILINE = 0x2000;
inline constexpr DWORD BS_NOTIFY = 0x4000;
inline constexpr DWORD BS_FLAT = 0x8000;

inline constexpr UINT BM_GETCHECK = 0x00F0;
inline constexpr UINT BM_SETCHECK = 0x00F1;
inline constexpr UINT BM_GETSTATE = 0x00F2;
inline constexpr UINT BM_SETSTATE = 0x00F3;
inline constexpr UINT BM_SETSTYLE = 0x00F4;
inline constexpr UINT BM_CLICK = 0x00F5;
inline constexpr UINT BM_GETIMAGE = 0x00F6;
inline constexpr UINT BM_SETIMAGE = 0x00F7;

inline constexpr WPARAM BST_UNCHECKED = 0x0000;
inline constexpr WPARAM BST_CHECKED = 0x0001;
inline constexpr WPARAM BST_INDETERMINATE = 0x0002;
// This and BST_FOCUS are flags that sit above the two-bit check value in the answer to
// BM_GETSTATE. An answer of 0x0005 is a checked button that is being held down; take & 3 to get
// the check value alone.
inline constexpr WPARAM BST_PUSHED = 0x0004;
inline constexpr WPARAM BST_FOCUS = 0x0008;

// Notification codes travel in the high word of WM_COMMAND's wParam, with the control id in the
// low word. A click on IDCANCEL gives 0x00000002 and a double click 0x00050002. As a click is 0, a
// menu command with the same id has the same wParam, and only the control handle in lParam tells
// them apart.
inline constexpr WORD BN_CLICKED = 0;
inline constexpr WORD BN_PAINT = 1;
inline constexpr WORD BN_HILITE = 2;
inline constexpr WORD BN_UNHILITE = 3;
inline constexpr WORD BN_DISABLE = 4;
inline constexpr WORD BN_DOUBLECLICKED = 5;
inline constexpr WORD BN_SETFOCUS = 6;
inline constexpr WORD BN_KILLFOCUS = 7;

// ---- Statics -------------------------------------------------------------------------------
inline constexpr DWORD SS_LEFT = 0x0000;
// Like the button kinds, the static kinds are numbers and not flags: SS_ICON (3) is not SS_CENTER
// with SS_RIGHT. Mask with SS_TYPEMASK before comparing.
inline constexpr DWORD SS_CENTER = 0x0001;
inline constexpr DWORD SS_RIGHT = 0x0002;
inline constexpr DWORD SS_ICON = 0x0003;
inline constexpr DWORD SS_BLACKRECT = 0x0004;
inline constexpr DWORD SS_GRAYRECT = 0x0005;
inline constexpr DWORD SS_WHITERECT = 0x0006;
inline constexpr DWORD SS_BLACKFRAME = 0x0007;
inline constexpr DWORD SS_GRAYFRAME = 0x0008;
inline constexpr DWORD SS_WHITEFRAME = 0x0009;
inline constexpr DWORD SS_USERITEM = 0x000A;
inline constexpr DWORD SS_SIMPLE = 0x000B;
inline constexpr DWORD SS_LEFTNOWORDWRAP = 0x000C;
inline constexpr DWORD SS_OWNERDRAW = 0x000D;
inline constexpr DWORD SS_BITMAP = 0x000E;
inline constexpr DWORD SS_ENHMETAFILE = 0x000F;
inline constexpr DWORD SS_ETCHEDHORZ = 0x0010;
inline constexpr DWORD SS_ETCHEDVERT = 0x0011;
inline constexpr DWORD SS_ETCHEDFRAME = 0x0012;
// Five bits, one more than BS_TYPEMASK, because the etched kinds reach 0x0012. Cutting
// SS_ETCHEDHORZ (0x0010) with the four-bit button mask would leave 0, which is SS_LEFT.
inline constexpr DWORD SS_TYPEMASK = 0x001F;
// Keeps '&' as an ordinary character. Without it the character is swallowed and the next one
// underlined, which spoils file names and other text that comes from the user.
inline constexpr DWORD SS_NOPREFIX = 0x0080;
inline constexpr DWORD SS_NOTIFY = 0x0100;
inline constexpr DWORD SS_CENTERIMAGE = 0x0200;
inline constexpr DWORD SS_RIGHTJUST = 0x0400;
inline constexpr DWORD SS_REALSIZEIMAGE = 0x0800;
inline constexpr DWORD SS_SUNKEN = 0x1000;

inline constexpr UINT STM_SETICON = 0x0170;
inline constexpr UINT STM_GETICON = 0x0171;
// Takes the kind of image in wParam and the handle in lParam, while STM_SETICON has the icon
// handle in wParam. Swapping one message for the other means moving the handle too.
inline constexpr UINT STM_SETIMAGE = 0x0172;
inline constexpr UINT STM_GETIMAGE = 0x0173;
// A static reports these to its parent when it has SS_NOTIFY. The click code is 0, as with
// buttons.
inline constexpr WORD STN_CLICKED = 0;
inline constexpr WORD STN_DBLCLK = 1;
inline constexpr WORD STN_ENABLE = 2;
inline constexpr WORD STN_DISABLE = 3;

// ---- Edits ---------------------------------------------------------------------------------
inline constexpr DWORD ES_LEFT = 0x0000;
// Edit alignment sits in the low two bits, with ES_LEFT as 0, so left alignment is recognised by
// the absence of this value and ES_RIGHT.
inline constexpr DWORD ES_CENTER = 0x0001;
inline constexpr DWORD ES_RIGHT = 0x0002;
inline constexpr DWORD ES_MULTILINE = 0x0004;
inline constexpr DWORD ES_UPPERCASE = 0x0008;
inline constexpr DWORD ES_LOWERCASE = 0x0010;
inline constexpr DWORD ES_PASSWORD = 0x0020;
inline constexpr DWORD ES_AUTOVSCROLL = 0x0040;
inline constexpr DWORD ES_AUTOHSCROLL = 0x0080;
inline constexpr DWORD ES_NOHIDESEL = 0x0100;
inline constexpr DWORD ES_OEMCONVERT = 0x0400;
inline constexpr DWORD ES_READONLY = 0x0800;
// Matters in a multi-line edit inside a dialog: without it Enter goes to the dialog's default
// button, and the user needs Ctrl+Enter for a new line.
inline constexpr DWORD ES_WANTRETURN = 0x1000;
inline constexpr DWORD ES_NUMBER = 0x2000;

inline constexpr UINT EM_GETSEL = 0x00B0;
// Takes the start in wParam and the end in lParam. A start of 0 with an end of -1 selects the
// whole text, and a start of -1 drops the selection.
inline constexpr UINT EM_SETSEL = 0x00B1;
inline constexpr UINT EM_GETRECT = 0x00B2;
inline constexpr UINT EM_SETRECT = 0x00B3;
inline constexpr UINT EM_SETRECTNP = 0x00B4;
inline constexpr UINT EM_SCROLL = 0x00B5;
inline constexpr UINT EM_LINESCROLL = 0x00B6;
inline constexpr UINT EM_SCROLLCARET = 0x00B7;
inline constexpr UINT EM_GETMODIFY = 0x00B8;
inline constexpr UINT EM_SETMODIFY = 0x00B9;
inline constexpr UINT EM_GETLINECOUNT = 0x00BA;
inline constexpr UINT EM_LINEINDEX = 0x00BB;
inline constexpr UINT EM_LINELENGTH = 0x00C1;
inline constexpr UINT EM_REPLACESEL = 0x00C2;
// The caller stores the buffer's size in the first WORD of the buffer before sending this, and the
// copied line has no terminating null. Use the returned count to end the string.
inline constexpr UINT EM_GETLINE = 0x00C4;
inline constexpr UINT EM_LIMITTEXT = 0x00C5;
// Second name for the same number, so a switch over messages may have a case for one of them but
// not for both.
inline constexpr UINT EM_SETLIMITTEXT = EM_LIMITTEXT;
inline constexpr UINT EM_CANUNDO = 0x00C6;
inline constexpr UINT EM_UNDO = 0x00C7;
inline constexpr UINT EM_LINEFROMCHAR = 0x00C9;
inline constexpr UINT EM_SETPASSWORDCHAR = 0x00CC;
inline constexpr UINT EM_EMPTYUNDOBUFFER = 0x00CD;
inline constexpr UINT EM_GETFIRSTVISIBLELINE = 0x00CE;
inline constexpr UINT EM_SETREADONLY = 0x00CF;
inline constexpr UINT EM_GETPASSWORDCHAR = 0x00D2;
inline constexpr UINT EM_GETLIMITTEXT = 0x00D5;

// Edit codes start at 0x0100 and so stay clear of the small button, list box and combo box codes.
// Those three overlap: 1 is BN_PAINT, LBN_SELCHANGE and CBN_SELCHANGE. A WM_COMMAND handler must
// therefore look at the control id before it reads the code.
inline constexpr WORD EN_SETFOCUS = 0x0100;
inline constexpr WORD EN_KILLFOCUS = 0x0200;
inline constexpr WORD EN_CHANGE = 0x0300;
inline constexpr WORD EN_UPDATE = 0x0400;
inline constexpr WORD EN_ERRSPACE = 0x0500;
inline constexpr WORD EN_MAXTEXT = 0x0501;
inline constexpr WORD EN_HSCROLL = 0x0601;
inline constexpr WORD EN_VSCROLL = 0x0602;

// ---- List boxes ----------------------------------------------------------------------------
inline constexpr DWORD LBS_NOTIFY = 0x0001;
inline constexpr DWORD LBS_SORT = 0x0002;
inline constexpr DWORD LBS_NOREDRAW = 0x0004;
inline constexpr DWORD LBS_MULTIPLESEL = 0x0008;
inline constexpr DWORD LBS_OWNERDRAWFIXED = 0x0010;
inline constexpr DWORD LBS_OWNERDRAWVARIABLE = 0x0020;
inline constexpr DWORD LBS_HASSTRINGS = 0x0040;
inline constexpr DWORD LBS_USETABSTOPS = 0x0080;
inline constexpr DWORD LBS_NOINTEGRALHEIGHT = 0x0100;
inline constexpr DWORD LBS_MULTICOLUMN = 0x0200;
inline constexpr DWORD LBS_WANTKEYBOARDINPUT = 0x0400;
inline constexpr DWORD LBS_EXTENDEDSEL = 0x0800;
inline constexpr DWORD LBS_DISABLENOSCROLL = 0x1000;
inline constexpr DWORD LBS_NODATA = 0x2000;
// Mixes list box bits with the general window styles WS_VSCROLL and WS_BORDER. It brings LBS_SORT,
// so an added string may land anywhere in the list: attach item data at the index that
// LB_ADDSTRING returns, not at a running counter.
inline constexpr DWORD LBS_STANDARD = LBS_NOTIFY | LBS_SORT | WS_VSCROLL | WS_BORDER;

inline constexpr UINT LB_ADDSTRING = 0x0180;
inline constexpr UINT LB_INSERTSTRING = 0x0181;
inline constexpr UINT LB_DELETESTRING = 0x0182;
inline constexpr UINT LB_RESETCONTENT = 0x0184;
inline constexpr UINT LB_SETSEL = 0x0185;
inline constexpr UINT LB_SETCURSEL = 0x0186;
inline constexpr UINT LB_GETSEL = 0x0187;
inline constexpr UINT LB_GETCURSEL = 0x0188;
inline constexpr UINT LB_GETTEXT = 0x0189;
inline constexpr UINT LB_GETTEXTLEN = 0x018A;
inline constexpr UINT LB_GETCOUNT = 0x018B;
inline constexpr UINT LB_SELECTSTRING = 0x018C;
inline constexpr UINT LB_GETTOPINDEX = 0x018E;
// Matches by prefix, where LB_FINDSTRINGEXACT wants the whole string. Searching for "Star" can
// stop at "Starfield", so use the exact form to find a stored setting again.
inline constexpr UINT LB_FINDSTRING = 0x018F;
inline constexpr UINT LB_GETSELCOUNT = 0x0190;
inline constexpr UINT LB_GETSELITEMS = 0x0191;
inline constexpr UINT LB_SETTOPINDEX = 0x0197;
inline constexpr UINT LB_GETITEMRECT = 0x0198;
inline constexpr UINT LB_GETITEMDATA = 0x0199;
inline constexpr UINT LB_SETITEMDATA = 0x019A;
inline constexpr UINT LB_SETCARETINDEX = 0x019E;
inline constexpr UINT LB_GETCARETINDEX = 0x019F;
inline constexpr UINT LB_SETITEMHEIGHT = 0x01A0;
inline constexpr UINT LB_GETITEMHEIGHT = 0x01A1;
inline constexpr UINT LB_FINDSTRINGEXACT = 0x01A2;
inline constexpr UINT LB_ITEMFROMPOINT = 0x01A9;

inline constexpr LRESULT LB_OKAY = 0;
// Also what LB_GETCURSEL answers when nothing is selected, so check for it before using the answer
// as an index. With LB_GETITEMDATA it is ambiguous, because -1 can be a legitimate stored value.
inline constexpr LRESULT LB_ERR = -1;
inline constexpr LRESULT LB_ERRSPACE = -2;
// The cast turns -2 into 0xFFFE, the form in which the code comes out of the 16-bit high word of
// wParam. Without the cast a comparison of an unsigned WORD with -2 would never be true.
inline constexpr WORD LBN_ERRSPACE = static_cast<WORD>(-2);
inline constexpr WORD LBN_SELCHANGE = 1;
inline constexpr WORD LBN_DBLCLK = 2;
inline constexpr WORD LBN_SELCANCEL = 3;
inline constexpr WORD LBN_SETFOCUS = 4;
inline constexpr WORD LBN_KILLFOCUS = 5;

// ---- Combo boxes ---------------------------------------------------------------------------
inline constexpr DWORD CBS_SIMPLE = 0x0001;
inline constexpr DWORD CBS_DROPDOWN = 0x0002;
// Equals CBS_SIMPLE | CBS_DROPDOWN, so the combo kind is a two-bit number. Compare style & 3 with
// the wanted kind; a test for CBS_DROPDOWN alone is also true of a drop-down list.
inline constexpr DWORD CBS_DROPDOWNLIST = 0x0003;
inline constexpr DWORD CBS_OWNERDRAWFIXED = 0x0010;
inline constexpr DWORD CBS_OWNERDRAWVARIABLE = 0x0020;
inline constexpr DWORD CBS_AUTOHSCROLL = 0x0040;
inline constexpr DWORD CBS_OEMCONVERT = 0x0080;
inline constexpr DWORD CBS_SORT = 0x0100;
inline constexpr DWORD CBS_HASSTRINGS = 0x0200;
inline constexpr DWORD CBS_NOINTEGRALHEIGHT = 0x0400;
inline constexpr DWORD CBS_DISABLENOSCROLL = 0x0800;
inline constexpr DWORD CBS_UPPERCASE = 0x2000;
inline constexpr DWORD CBS_LOWERCASE = 0x4000;

// Combo boxes have message numbers of their own for the operations they share with list boxes:
// adding a string is 0x0143 here and 0x0180 there. Sending an LB_ message to a combo box does not
// reach its list.
inline constexpr UINT CB_GETEDITSEL = 0x0140;
inline constexpr UINT CB_LIMITTEXT = 0x0141;
inline constexpr UINT CB_SETEDITSEL = 0x0142;
inline constexpr UINT CB_ADDSTRING = 0x0143;
inline constexpr UINT CB_DELETESTRING = 0x0144;
inline constexpr UINT CB_GETCOUNT = 0x0146;
inline constexpr UINT CB_GETCURSEL = 0x0147;
inline constexpr UINT CB_GETLBTEXT = 0x0148;
inline constexpr UINT CB_GETLBTEXTLEN = 0x0149;
inline constexpr UINT CB_INSERTSTRING = 0x014A;
inline constexpr UINT CB_RESETCONTENT = 0x014B;
inline constexpr UINT CB_FINDSTRING = 0x014C;
inline constexpr UINT CB_SELECTSTRING = 0x014D;
inline constexpr UINT CB_SETCURSEL = 0x014E;
inline constexpr UINT CB_SHOWDROPDOWN = 0x014F;
inline constexpr UINT CB_GETITEMDATA = 0x0150;
inline constexpr UINT CB_SETITEMDATA = 0x0151;
inline constexpr UINT CB_GETDROPPEDCONTROLRECT = 0x0152;
inline constexpr UINT CB_SETITEMHEIGHT = 0x0153;
inline constexpr UINT CB_GETITEMHEIGHT = 0x0154;
inline constexpr UINT CB_GETDROPPEDSTATE = 0x0157;
inline constexpr UINT CB_FINDSTRINGEXACT = 0x0158;
inline constexpr UINT CB_GETTOPINDEX = 0x015B;
inline constexpr UINT CB_SETTOPINDEX = 0x015C;

inline constexpr LRESULT CB_OKAY = 0;
inline constexpr LRESULT CB_ERR = -1;
inline constexpr LRESULT CB_ERRSPACE = -2;
// Here the notification is -1 (0xFFFF), although the message result CB_ERRSPACE is -2, and the
// list box notification is 0xFFFE. The three cannot stand in for one another.
inline constexpr WORD CBN_ERRSPACE = static_cast<WORD>(-1);
// Arrives before the edit part shows the new choice. A handler should ask for CB_GETCURSEL and
// CB_GETLBTEXT instead of reading the window text, which may still be the old one.
inline constexpr WORD CBN_SELCHANGE = 1;
inline constexpr WORD CBN_DBLCLK = 2;
inline constexpr WORD CBN_SETFOCUS = 3;
// One lower than the list box code of the same meaning: 4 is a lost focus here but LBN_SETFOCUS
// for a list box. Code copied between the two kinds has to change names, not only handles.
inline constexpr WORD CBN_KILLFOCUS = 4;
inline constexpr WORD CBN_EDITCHANGE = 5;
inline constexpr WORD CBN_EDITUPDATE = 6;
inline constexpr WORD CBN_DROPDOWN = 7;
inline constexpr WORD CBN_CLOSEUP = 8;
inline constexpr WORD CBN_SELENDOK = 9;
inline constexpr WORD CBN_SELENDCANCEL = 10;

// ---- Scroll bars ---------------------------------------------------------------------------
inline constexpr int SB_HORZ = 0;
inline constexpr int SB_VERT = 1;
// Says that the handle passed along is the scroll bar control itself, not the window that contains
// it.
inline constexpr int SB_CTL = 2;
inline constexpr int SB_BOTH = 3;

inline constexpr WORD SB_LINEUP = 0;
// Horizontal names repeat the vertical numbers, so one handler can serve both directions. The
// message, WM_HSCROLL or WM_VSCROLL, tells which was meant.
inline constexpr WORD SB_LINELEFT = 0;
inline constexpr WORD SB_LINEDOWN = 1;
inline constexpr WORD SB_LINERIGHT = 1;
inline constexpr WORD SB_PAGEUP = 2;
inline constexpr WORD SB_PAGELEFT = 2;
inline constexpr WORD SB_PAGEDOWN = 3;
inline constexpr WORD SB_PAGERIGHT = 3;
// For this code and SB_THUMBTRACK the position is in the high word of wParam and has just 16 bits.
// A position of 70000 would arrive as 4464; for long ranges ask GetScrollInfo with SIF_TRACKPOS.
inline constexpr WORD SB_THUMBPOSITION = 4;
inline constexpr WORD SB_THUMBTRACK = 5;
inline constexpr WORD SB_TOP = 6;
inline constexpr WORD SB_LEFT = 6;
inline constexpr WORD SB_BOTTOM = 7;
inline constexpr WORD SB_RIGHT = 7;
inline constexpr WORD SB_ENDSCROLL = 8;

inline constexpr DWORD SBS_HORZ = 0x0000;
inline constexpr DWORD SBS_VERT = 0x0001;
inline constexpr DWORD SBS_TOPALIGN = 0x0002;
// Same bit as SBS_TOPALIGN: SBS_VERT decides whether it means left or top. SBS_RIGHTALIGN and
// SBS_BOTTOMALIGN are paired the same way.
inline constexpr DWORD SBS_LEFTALIGN = 0x0002;
inline constexpr DWORD SBS_BOTTOMALIGN = 0x0004;
inline constexpr DWORD SBS_RIGHTALIGN = 0x0004;
inline constexpr DWORD SBS_SIZEBOX = 0x0008;

inline constexpr UINT SBM_SETPOS = 0x00E0;
inline constexpr UINT SBM_GETPOS = 0x00E1;
inline constexpr UINT SBM_SETRANGE = 0x00E2;
inline constexpr UINT SBM_GETRANGE = 0x00E3;
inline constexpr UINT SBM_ENABLE_ARROWS = 0x00E4;
inline constexpr UINT SBM_SETRANGEREDRAW = 0x00E6;
inline constexpr UINT SBM_SETSCROLLINFO = 0x00E9;
inline constexpr UINT SBM_GETSCROLLINFO = 0x00EA;

inline constexpr UINT SIF_RANGE = 0x0001;
inline constexpr UINT SIF_PAGE = 0x0002;
inline constexpr UINT SIF_POS = 0x0004;
inline constexpr UINT SIF_DISABLENOSCROLL = 0x0008;
inline constexpr UINT SIF_TRACKPOS = 0x0010;
// Comes to 0x17. SIF_DISABLENOSCROLL (0x08) is left out because it selects no field: it asks for a
// bar that is not needed to be greyed instead of hidden.
inline constexpr UINT SIF_ALL = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;

// Set cbSize to the structure's size and fMask to the wanted fields before a call; fields outside
// the mask are not taken as input. With a page set, the last position is nMax - nPage + 1: a range
// of 0 to 99 with a page of 10 ends at 90, so that the last page just fills the view.
struct SCROLLINFO {
  UINT cbSize;
  UINT fMask;
  int nMin;
  int nMax;
  UINT nPage;
  int nPos;
  // Position of the thumb while the user drags it, meant for reading; nPos stays where the program
  // last put it until the program moves it.
  int nTrackPos;
};
using LPSCROLLINFO = SCROLLINFO*;
using LPCSCROLLINFO = const SCROLLINFO*;

// bar: SB_CTL for a scroll-bar control, SB_HORZ / SB_VERT for a window's own bars (kept,
// not drawn).
int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw);
int GetScrollPos(HWND hwnd, int bar);
BOOL SetScrollRange(HWND hwnd, int bar, int min_pos, int max_pos, BOOL redraw);
BOOL GetScrollRange(HWND hwnd, int bar, LPINT min_pos, LPINT max_pos);
int SetScrollInfo(HWND hwnd, int bar, LPCSCROLLINFO info, BOOL redraw);
BOOL GetScrollInfo(HWND hwnd, int bar, LPSCROLLINFO info);
BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show);
BOOL EnableScrollBar(HWND hwnd, UINT bar, UINT arrows);

// ---- Owner drawing -------------------------------------------------------------------------
inline constexpr UINT ODT_MENU = 1;
inline constexpr UINT ODT_LISTBOX = 2;
inline constexpr UINT ODT_COMBOBOX = 3;
inline constexpr UINT ODT_BUTTON = 4;
inline constexpr UINT ODT_STATIC = 5;
// Actions tell why the drawing is asked for, and the ODS_ bits below tell how the item must look
// afterwards. They are flags and can be combined, so test them with & and not with equality.
inline constexpr UINT ODA_DRAWENTIRE = 0x0001;
inline constexpr UINT ODA_SELECT = 0x0002;
inline constexpr UINT ODA_FOCUS = 0x0004;
inline constexpr UINT ODS_SELECTED = 0x0001;
inline constexpr UINT ODS_GRAYED = 0x0002;
inline constexpr UINT ODS_DISABLED = 0x0004;
inline constexpr UINT ODS_CHECKED = 0x0008;
inline constexpr UINT ODS_FOCUS = 0x0010;
inline constexpr UINT ODS_DEFAULT = 0x0020;

// Reaches the owner through a pointer in WM_DRAWITEM's lParam. The owner draws into hDC within
// rcItem and must put back the objects it selected. In an empty list that has the focus itemID is
// -1, which reads as 0xFFFFFFFF in this unsigned field, so check it before fetching an item.
struct DRAWITEMSTRUCT {
  UINT CtlType;
  UINT CtlID;
  UINT itemID;
  UINT itemAction;
  UINT itemState;
  HWND hwndItem;
  HDC hDC;
  RECT rcItem;
  ULONG_PTR itemData;
};
using LPDRAWITEMSTRUCT = DRAWITEMSTRUCT*;

// Travels the other way from DRAWITEMSTRUCT: the owner writes the item's size into it. For a
// fixed-height list this comes while the control is being created, before WM_INITDIALOG, so the
// handler cannot rely on anything set up there.
struct MEASUREITEMSTRUCT {
  UINT CtlType;
  UINT CtlID;
  UINT itemID;
  UINT itemWidth;
  UINT itemHeight;
  ULONG_PTR itemData;
};
using LPMEASUREITEMSTRUCT = MEASUREITEMSTRUCT*;

// ---- Dialogs ------------------------------------------------------------------------------
// Templates come from the program's resource table (win_resource.h); a template naming a
// class that does not exist makes the creation fail (null, or -1 from DialogBox).
INT_PTR DialogBoxParam(HINSTANCE inst, LPCSTR name, HWND owner, DLGPROC proc, LPARAM param);
INT_PTR DialogBox(HINSTANCE inst, LPCSTR name, HWND owner, DLGPROC proc);
// Modeless: it returns while the dialog is still open, so the caller's message loop has to pass
// messages through IsDialogMessage. Close such a dialog with DestroyWindow; EndDialog belongs to
// the modal calls.
HWND CreateDialogParam(HINSTANCE inst, LPCSTR name, HWND owner, DLGPROC proc, LPARAM param);
HWND CreateDialog(HINSTANCE inst, LPCSTR name, HWND owner, DLGPROC proc);
// Sets the value that DialogBox returns. The dialog goes away after the dialog procedure has
// returned, so code after this call still runs. Avoid -1 as a result, since the caller would take
// it for a failed creation.
BOOL EndDialog(HWND dlg, INT_PTR result);
// A true result means that the message has been dealt with; the loop must then skip
// TranslateMessage and DispatchMessage, or the key would act twice.
BOOL IsDialogMessage(HWND dlg, LPMSG msg);
LRESULT CALLBACK DefDlgProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp);
// Turns dialog units into pixels in place: a horizontal unit is a quarter of the base width and a
// vertical one an eighth of the base height. With a base of 6 by 13, 40 by 16 units become 60 by
// 26 pixels.
BOOL MapDialogRect(HWND dlg, LPRECT rect);
// Both numbers are packed into one LONG, 13 * 65536 + 6 = 0x000D0006, so split it before
// calculating with it.
LONG GetDialogBaseUnits();  // LOWORD 6 (x), HIWORD 13 (y): the Windows 95 dialog font

HWND GetDlgItem(HWND dlg, int id);
int GetDlgCtrlID(HWND hwnd);
BOOL SetDlgItemText(HWND dlg, int id, LPCSTR text);
UINT GetDlgItemText(HWND dlg, int id, LPSTR buf, int size);
BOOL SetDlgItemInt(HWND dlg, int id, UINT value, BOOL is_signed);
// A result of 0 may be a real zero or a text that is no number; `translated` tells which. With
// is_signed the value still comes back as UINT, so -5 has to be cast to int.
UINT GetDlgItemInt(HWND dlg, int id, BOOL* translated, BOOL is_signed);
BOOL CheckDlgButton(HWND dlg, int id, UINT check);
// Answers a BST_ value, not a plain yes or no. A three-state box can give BST_INDETERMINATE (2),
// so compare with BST_CHECKED where the difference counts.
UINT IsDlgButtonChecked(HWND dlg, int id);
// Works on the whole id range from first_id to last_id, so the buttons of a group need consecutive
// ids with no other control's id between them.
BOOL CheckRadioButton(HWND dlg, int first_id, int last_id, int check_id);
LRESULT SendDlgItemMessage(HWND dlg, int id, UINT msg, WPARAM wp, LPARAM lp);
HWND GetNextDlgTabItem(HWND dlg, HWND ctl, BOOL previous);
HWND GetNextDlgGroupItem(HWND dlg, HWND ctl, BOOL previous);

// ---- Message boxes ------------------------------------------------------------------------
inline constexpr UINT MB_OK = 0x0000;
inline constexpr UINT MB_OKCANCEL = 0x0001;
inline constexpr UINT MB_ABORTRETRYIGNORE = 0x0002;
inline constexpr UINT MB_YESNOCANCEL = 0x0003;
inline constexpr UINT MB_YESNO = 0x0004;
inline constexpr UINT MB_RETRYCANCEL = 0x0005;
// Icons are numbers in the 0x00F0 field: MB_ICONEXCLAMATION (0x30) has the bits of both
// MB_ICONHAND and MB_ICONQUESTION. Mask with MB_ICONMASK and compare.
inline constexpr UINT MB_ICONHAND = 0x0010;
inline constexpr UINT MB_ICONQUESTION = 0x0020;
inline constexpr UINT MB_ICONEXCLAMATION = 0x0030;
inline constexpr UINT MB_ICONASTERISK = 0x0040;
inline constexpr UINT MB_USERICON = 0x0080;
inline constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
inline constexpr UINT MB_ICONERROR = MB_ICONHAND;
inline constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
inline constexpr UINT MB_ICONSTOP = MB_ICONHAND;
inline constexpr UINT MB_DEFBUTTON1 = 0x0000;
// The default button is a zero-based position in bits 8 to 11, counted among the buttons shown,
// and not a command id.
inline constexpr UINT MB_DEFBUTTON2 = 0x0100;
inline constexpr UINT MB_DEFBUTTON3 = 0x0200;
inline constexpr UINT MB_DEFBUTTON4 = 0x0300;
inline constexpr UINT MB_APPLMODAL = 0x0000;
inline constexpr UINT MB_SYSTEMMODAL = 0x1000;
inline constexpr UINT MB_TASKMODAL = 0x2000;
inline constexpr UINT MB_HELP = 0x4000;
inline constexpr UINT MB_NOFOCUS = 0x8000;
inline constexpr UINT MB_SETFOREGROUND = 0x10000;
inline constexpr UINT MB_DEFAULT_DESKTOP_ONLY = 0x20000;
inline constexpr UINT MB_TOPMOST = 0x40000;
inline constexpr UINT MB_RIGHT = 0x80000;
// The masks take a type apart: MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2 is 0x0124, which gives
// buttons 4, icon 0x20 and default 0x0100, the second button. That is No, so a headless run with
// no scripted answer gets IDNO (7).
inline constexpr UINT MB_TYPEMASK = 0x000F;
inline constexpr UINT MB_ICONMASK = 0x00F0;
inline constexpr UINT MB_DEFMASK = 0x0F00;
inline constexpr UINT MB_MODEMASK = 0x3000;
// Covers MB_HELP and MB_NOFOCUS. The flags from MB_SETFOREGROUND up lie above 16 bits and belong
// to none of these masks, so keep the type in a full UINT.
inline constexpr UINT MB_MISCMASK = 0xC000;

// A real modal dialog. Headless it answers at once with its default button unless the
// script answers it ("dlg click ID"); every box is logged as the event
// "messagebox <caption> | <text> -> <answer>".
int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
int MessageBoxEx(HWND owner, LPCSTR text, LPCSTR caption, UINT type, WORD language);

// ---- Common controls ----------------------------------------------------------------------
struct NMHDR {
  // WM_NOTIFY passes a pointer to this header in lParam. NMUPDOWN and PSHNOTIFY have it as their
  // first member, so a handler can read hwndFrom and code first and cast to the larger structure
  // once the code is known.
  HWND hwndFrom;
  UINT_PTR idFrom;
  UINT code;
};
using LPNMHDR = NMHDR*;

inline constexpr DWORD ICC_LISTVIEW_CLASSES = 0x0001;
inline constexpr DWORD ICC_TREEVIEW_CLASSES = 0x0002;
inline constexpr DWORD ICC_BAR_CLASSES = 0x0004;
inline constexpr DWORD ICC_TAB_CLASSES = 0x0008;
inline constexpr DWORD ICC_UPDOWN_CLASS = 0x0010;
inline constexpr DWORD ICC_PROGRESS_CLASS = 0x0020;
inline constexpr DWORD ICC_HOTKEY_CLASS = 0x0040;
inline constexpr DWORD ICC_ANIMATE_CLASS = 0x0080;
// The eight bits above added together, 0x01 to 0x80.
inline constexpr DWORD ICC_WIN95_CLASSES = 0x00FF;
struct INITCOMMONCONTROLSEX {
  DWORD dwSize;
  DWORD dwICC;
};
using LPINITCOMMONCONTROLSEX = INITCOMMONCONTROLSEX*;
void InitCommonControls();
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* icc);

// Tooltips: a tool is a window (TTF_IDISHWND); with TTF_SUBCLASS the tooltip watches
// the tool's mouse messages itself. Its text shows in a small box below the cursor after
// the mouse rests half a second on the tool, until the mouse leaves it, a click or a key
// on it, or five seconds pass.
#define TOOLTIPS_CLASS "tooltips_class32"
inline constexpr UINT TTF_IDISHWND = 0x0001;
inline constexpr UINT TTF_SUBCLASS = 0x0010;
// 0x0400 is the Win32 value of WM_USER, so these share the class-private range with the other
// controls' messages and have meaning for a tooltip window only.
inline constexpr UINT TTM_ACTIVATE = 0x0400 + 1;
inline constexpr UINT TTM_ADDTOOL = 0x0400 + 4;
inline constexpr UINT TTM_DELTOOL = 0x0400 + 5;
inline constexpr UINT TTM_UPDATETIPTEXT = 0x0400 + 12;
// hwnd and uId together name the tool. Pass the same pair, with the same TTF_IDISHWND choice, when
// changing its text or removing it.
struct TOOLINFO {
  UINT cbSize;
  UINT uFlags;
  HWND hwnd;      // the window that holds the tool
  UINT_PTR uId;   // with TTF_IDISHWND: the tool's window
  RECT rect;      // not used: the tool is its whole window
  HINSTANCE hinst;
  LPSTR lpszText;
  LPARAM lParam;
};
using TOOLINFOA = TOOLINFO;

// Track bar
#define TRACKBAR_CLASS "msctls_trackbar32"
inline constexpr DWORD TBS_AUTOTICKS = 0x0001;
inline constexpr DWORD TBS_VERT = 0x0002;
inline constexpr DWORD TBS_HORZ = 0x0000;
inline constexpr DWORD TBS_TOP = 0x0004;
inline constexpr DWORD TBS_BOTTOM = 0x0000;
// Same bit as TBS_TOP, read according to TBS_VERT. The opposite sides, TBS_BOTTOM and TBS_RIGHT,
// are 0 and so are what a bar gets by default.
inline constexpr DWORD TBS_LEFT = 0x0004;
inline constexpr DWORD TBS_RIGHT = 0x0000;
inline constexpr DWORD TBS_BOTH = 0x0008;
inline constexpr DWORD TBS_NOTICKS = 0x0010;
inline constexpr DWORD TBS_ENABLESELRANGE = 0x0020;
inline constexpr DWORD TBS_FIXEDLENGTH = 0x0040;
inline constexpr DWORD TBS_NOTHUMB = 0x0080;
inline constexpr UINT TBM_GETPOS = WM_USER;
inline constexpr UINT TBM_GETRANGEMIN = WM_USER + 1;
inline constexpr UINT TBM_GETRANGEMAX = WM_USER + 2;
inline constexpr UINT TBM_GETTIC = WM_USER + 3;
inline constexpr UINT TBM_SETTIC = WM_USER + 4;
inline constexpr UINT TBM_SETPOS = WM_USER + 5;
// Packs the minimum in the low word and the maximum in the high word of lParam: 0 to 100 is
// 0x00640000. Ends that do not fit 16 bits need TBM_SETRANGEMIN and TBM_SETRANGEMAX.
inline constexpr UINT TBM_SETRANGE = WM_USER + 6;
inline constexpr UINT TBM_SETRANGEMIN = WM_USER + 7;
inline constexpr UINT TBM_SETRANGEMAX = WM_USER + 8;
inline constexpr UINT TBM_CLEARTICS = WM_USER + 9;
inline constexpr UINT TBM_GETNUMTICS = WM_USER + 16;
inline constexpr UINT TBM_SETTICFREQ = WM_USER + 20;
inline constexpr UINT TBM_SETPAGESIZE = WM_USER + 21;
inline constexpr UINT TBM_GETPAGESIZE = WM_USER + 22;
inline constexpr UINT TBM_SETLINESIZE = WM_USER + 23;
inline constexpr UINT TBM_GETLINESIZE = WM_USER + 24;
// Track bars report through WM_HSCROLL and WM_VSCROLL, and these codes equal the SB_ codes 0 to 8.
// A dialog with both kinds of control must compare the handle in lParam to know the sender.
inline constexpr WORD TB_LINEUP = 0;
inline constexpr WORD TB_LINEDOWN = 1;
inline constexpr WORD TB_PAGEUP = 2;
inline constexpr WORD TB_PAGEDOWN = 3;
// This code and TB_THUMBTRACK bring the position in the high word of wParam. For the others send
// TBM_GETPOS, which works in every case and saves the distinction.
inline constexpr WORD TB_THUMBPOSITION = 4;
inline constexpr WORD TB_THUMBTRACK = 5;
inline constexpr WORD TB_TOP = 6;
inline constexpr WORD TB_BOTTOM = 7;
inline constexpr WORD TB_ENDTRACK = 8;

// Up-down control
#define UPDOWN_CLASS "msctls_updown32"
inline constexpr DWORD UDS_WRAP = 0x0001;
inline constexpr DWORD UDS_SETBUDDYINT = 0x0002;
inline constexpr DWORD UDS_ALIGNRIGHT = 0x0004;
inline constexpr DWORD UDS_ALIGNLEFT = 0x0008;
// Takes the window just before the control in z-order as its buddy, so in a template the edit
// field must come directly ahead of the up-down control.
inline constexpr DWORD UDS_AUTOBUDDY = 0x0010;
inline constexpr DWORD UDS_ARROWKEYS = 0x0020;
inline constexpr DWORD UDS_HORZ = 0x0040;
inline constexpr DWORD UDS_NOTHOUSANDS = 0x0080;
// Packs the upper end in the low word and the lower end in the high word, the reverse of
// TBM_SETRANGE: 0 to 100 is 0x00000064 here.
inline constexpr UINT UDM_SETRANGE = WM_USER + 101;
inline constexpr UINT UDM_GETRANGE = WM_USER + 102;
inline constexpr UINT UDM_SETPOS = WM_USER + 103;
inline constexpr UINT UDM_GETPOS = WM_USER + 104;
inline constexpr UINT UDM_SETBUDDY = WM_USER + 105;
inline constexpr UINT UDM_GETBUDDY = WM_USER + 106;
inline constexpr UINT UDM_SETACCEL = WM_USER + 107;
inline constexpr UINT UDM_GETACCEL = WM_USER + 108;
inline constexpr UINT UDM_SETBASE = WM_USER + 109;
inline constexpr UINT UDM_GETBASE = WM_USER + 110;
inline constexpr int UD_MAXVAL = 0x7FFF;
// -32767, not -32768, which keeps the range symmetrical within a signed 16-bit word.
inline constexpr int UD_MINVAL = -UD_MAXVAL;
// Notification codes count down from a negative base, and the cast fits them to the unsigned
// NMHDR::code. -721 becomes 0xFFFFFD2F, and UDN_DELTAPOS, one less, 0xFFFFFD2E.
inline constexpr UINT UDN_FIRST = static_cast<UINT>(-721);
inline constexpr UINT UDN_DELTAPOS = UDN_FIRST - 1;
// Sent before the position changes: iPos is the present value and iDelta the proposed step. The
// handler may alter iDelta, or return nonzero to refuse the change.
struct NMUPDOWN {
  NMHDR hdr;
  int iPos;
  int iDelta;
};
using LPNMUPDOWN = NMUPDOWN*;
// The upper limit comes before the lower one. With an upper limit smaller than the lower, the up
// arrow counts the number down.
HWND CreateUpDownControl(DWORD style, int x, int y, int cx, int cy, HWND parent, int id,
                         HINSTANCE inst, HWND buddy, int upper, int lower, int pos);

// Progress bar
#define PROGRESS_CLASS "msctls_progress32"
inline constexpr UINT PBM_SETRANGE = WM_USER + 1;
inline constexpr UINT PBM_SETPOS = WM_USER + 2;
inline constexpr UINT PBM_DELTAPOS = WM_USER + 3;
inline constexpr UINT PBM_SETSTEP = WM_USER + 4;
inline constexpr UINT PBM_STEPIT = WM_USER + 5;
// Takes the two ends as full integers in wParam and lParam, while PBM_SETRANGE squeezes both into
// the 16-bit halves of lParam.
inline constexpr UINT PBM_SETRANGE32 = WM_USER + 6;
inline constexpr UINT PBM_GETRANGE = WM_USER + 7;
inline constexpr UINT PBM_GETPOS = WM_USER + 8;

// Tab control
#define WC_TABCONTROL "SysTabControl32"
// Tabs in rows when they do not fit the control's width (the selected tab's row lies
// next to the body).
inline constexpr DWORD TCS_MULTILINE = 0x0200;
inline constexpr UINT TCM_FIRST = 0x1300;
inline constexpr UINT TCM_GETITEMCOUNT = TCM_FIRST + 4;
inline constexpr UINT TCM_GETITEM = TCM_FIRST + 5;
inline constexpr UINT TCM_SETITEM = TCM_FIRST + 6;
inline constexpr UINT TCM_INSERTITEM = TCM_FIRST + 7;
inline constexpr UINT TCM_DELETEITEM = TCM_FIRST + 8;
inline constexpr UINT TCM_DELETEALLITEMS = TCM_FIRST + 9;
inline constexpr UINT TCM_GETITEMRECT = TCM_FIRST + 10;
inline constexpr UINT TCM_GETCURSEL = TCM_FIRST + 11;
// Changing the tab by message does not send TCN_SELCHANGE to the parent, so a program that selects
// a tab this way has to switch the visible page itself.
inline constexpr UINT TCM_SETCURSEL = TCM_FIRST + 12;
// wParam gives the direction: nonzero turns a wanted body rectangle into the control's rectangle,
// zero turns the control's rectangle into the body left for pages. Tabs must exist beforehand, as
// their rows take part in the result.
inline constexpr UINT TCM_ADJUSTRECT = TCM_FIRST + 40;
inline constexpr UINT TCM_GETCURFOCUS = TCM_FIRST + 47;
inline constexpr UINT TCM_SETCURFOCUS = TCM_FIRST + 48;
inline constexpr UINT TCIF_TEXT = 0x0001;
inline constexpr UINT TCIF_IMAGE = 0x0002;
inline constexpr UINT TCIF_PARAM = 0x0008;
// mask names the fields that count, for setting as well as reading. To read the text, pszText must
// point to the caller's buffer and cchTextMax must hold its size.
struct TCITEM {
  UINT mask;
  DWORD dwState;
  DWORD dwStateMask;
  LPSTR pszText;
  int cchTextMax;
  int iImage;
  LPARAM lParam;
};
using LPTCITEM = TCITEM*;
inline constexpr UINT TCN_FIRST = static_cast<UINT>(-550);
inline constexpr UINT TCN_KEYDOWN = TCN_FIRST;
inline constexpr UINT TCN_SELCHANGE = TCN_FIRST - 1;
// Comes before the change, while the old tab is still the current one, and a nonzero answer keeps
// it there. TCN_SELCHANGE follows once the new tab is current.
inline constexpr UINT TCN_SELCHANGING = TCN_FIRST - 2;

// Property sheets
struct PROPSHEETPAGE;
using LPFNPSPCALLBACK = UINT(CALLBACK*)(HWND, UINT, PROPSHEETPAGE*);
using PFNPROPSHEETCALLBACK = int(CALLBACK*)(HWND, UINT, LPARAM);
SAVERS_DECLARE_HANDLE(HPROPSHEETPAGE);

inline constexpr DWORD PSP_DEFAULT = 0x0000;
inline constexpr DWORD PSP_DLGINDIRECT = 0x0001;
inline constexpr DWORD PSP_USEHICON = 0x0002;
inline constexpr DWORD PSP_USEICONID = 0x0004;
inline constexpr DWORD PSP_USETITLE = 0x0008;
inline constexpr DWORD PSP_HASHELP = 0x0020;
inline constexpr DWORD PSP_USECALLBACK = 0x0080;

// Set dwSize first; dwFlags then decides which optional members are read. pszTitle needs
// PSP_USETITLE and pfnCallback needs PSP_USECALLBACK. In the icon union PSP_USEHICON selects the
// handle and PSP_USEICONID the resource name.
struct PROPSHEETPAGE {
  DWORD dwSize;
  DWORD dwFlags;
  HINSTANCE hInstance;
  LPCSTR pszTemplate;
  union {
    HICON hIcon;
    LPCSTR pszIcon;
  };
  LPCSTR pszTitle;
  DLGPROC pfnDlgProc;
  LPARAM lParam;
  LPFNPSPCALLBACK pfnCallback;
  UINT* pcRefParent;
};
using LPPROPSHEETPAGE = PROPSHEETPAGE*;
using LPCPROPSHEETPAGE = const PROPSHEETPAGE*;

inline constexpr DWORD PSH_DEFAULT = 0x0000;
inline constexpr DWORD PSH_PROPTITLE = 0x0001;
inline constexpr DWORD PSH_USEHICON = 0x0002;
inline constexpr DWORD PSH_USEICONID = 0x0004;
inline constexpr DWORD PSH_PROPSHEETPAGE = 0x0008;
inline constexpr DWORD PSH_WIZARDHASFINISH = 0x0010;
inline constexpr DWORD PSH_WIZARD = 0x0020;
inline constexpr DWORD PSH_USEPSTARTPAGE = 0x0040;
inline constexpr DWORD PSH_NOAPPLYNOW = 0x0080;
inline constexpr DWORD PSH_USECALLBACK = 0x0100;
inline constexpr DWORD PSH_HASHELP = 0x0200;
inline constexpr DWORD PSH_MODELESS = 0x0400;

// Three unions depend on dwFlags, and a wrong flag makes a pointer be read as something else.
// PSH_PROPSHEETPAGE selects ppsp, an array of nPages structures, over phpage, an array of handles;
// PSH_USEPSTARTPAGE selects the page name over the zero-based index; PSH_USEHICON selects the icon
// handle.
struct PROPSHEETHEADER {
  DWORD dwSize;
  DWORD dwFlags;
  HWND hwndParent;
  HINSTANCE hInstance;
  union {
    HICON hIcon;
    LPCSTR pszIcon;
  };
  LPCSTR pszCaption;
  UINT nPages;
  union {
    UINT nStartPage;
    LPCSTR pStartPage;
  };
  union {
    LPCPROPSHEETPAGE ppsp;
    HPROPSHEETPAGE* phpage;
  };
  PFNPROPSHEETCALLBACK pfnCallback;
};
using LPPROPSHEETHEADER = PROPSHEETHEADER*;
using LPCPROPSHEETHEADER = const PROPSHEETHEADER*;

// Modal: 1 when OK or Finish ended it (or Apply was pressed before Cancel), 0 when
// cancelled, -1 on error.
INT_PTR PropertySheet(LPCPROPSHEETHEADER header);
// Once the handle has been given to a sheet, the sheet destroys the page. DestroyPropertySheetPage
// is for a page that was created but never handed over.
HPROPSHEETPAGE CreatePropertySheetPage(LPCPROPSHEETPAGE page);
BOOL DestroyPropertySheetPage(HPROPSHEETPAGE page);

// -200 as unsigned, 0xFFFFFF38. The offsets below are subtracted, so PSN_APPLY is -202; the
// numbers skip one between PSN_RESET (-203) and PSN_HELP (-205).
inline constexpr UINT PSN_FIRST = static_cast<UINT>(-200);
inline constexpr UINT PSN_SETACTIVE = PSN_FIRST - 0;
inline constexpr UINT PSN_KILLACTIVE = PSN_FIRST - 1;
inline constexpr UINT PSN_APPLY = PSN_FIRST - 2;
inline constexpr UINT PSN_RESET = PSN_FIRST - 3;
inline constexpr UINT PSN_HELP = PSN_FIRST - 5;
inline constexpr UINT PSN_WIZBACK = PSN_FIRST - 6;
inline constexpr UINT PSN_WIZNEXT = PSN_FIRST - 7;
inline constexpr UINT PSN_WIZFINISH = PSN_FIRST - 8;
inline constexpr UINT PSN_QUERYCANCEL = PSN_FIRST - 9;
// A dialog procedure's own return value just says whether it handled the message. The page stores
// one of these answers with SetWindowLong in DWL_MSGRESULT and then returns TRUE.
inline constexpr LRESULT PSNRET_NOERROR = 0;
inline constexpr LRESULT PSNRET_INVALID = 1;
inline constexpr LRESULT PSNRET_INVALID_NOCHANGEPAGE = 2;
struct PSHNOTIFY {
  NMHDR hdr;
  LPARAM lParam;
};
using LPPSHNOTIFY = PSHNOTIFY*;

// The PSM_ numbers go to the sheet's frame, not to a page. They run through the same values as the
// up-down messages: WM_USER + 101 is UDM_SETRANGE to an up-down control.
inline constexpr UINT PSM_SETCURSEL = WM_USER + 101;
inline constexpr UINT PSM_REMOVEPAGE = WM_USER + 102;
inline constexpr UINT PSM_ADDPAGE = WM_USER + 103;
inline constexpr UINT PSM_CHANGED = WM_USER + 104;
inline constexpr UINT PSM_RESTARTWINDOWS = WM_USER + 105;
inline constexpr UINT PSM_REBOOTSYSTEM = WM_USER + 106;
inline constexpr UINT PSM_CANCELTOCLOSE = WM_USER + 107;
inline constexpr UINT PSM_QUERYSIBLINGS = WM_USER + 108;
inline constexpr UINT PSM_UNCHANGED = WM_USER + 109;
inline constexpr UINT PSM_APPLY = WM_USER + 110;
inline constexpr UINT PSM_SETTITLE = WM_USER + 111;
inline constexpr UINT PSM_SETWIZBUTTONS = WM_USER + 112;
inline constexpr UINT PSM_PRESSBUTTON = WM_USER + 113;
inline constexpr UINT PSM_SETCURSELID = WM_USER + 114;
inline constexpr UINT PSM_SETFINISHTEXT = WM_USER + 115;
inline constexpr UINT PSM_GETTABCONTROL = WM_USER + 116;
inline constexpr UINT PSM_ISDIALOGMESSAGE = WM_USER + 117;
inline constexpr UINT PSM_GETCURRENTPAGEHWND = WM_USER + 118;
inline constexpr LPARAM PSWIZB_BACK = 0x0001;
inline constexpr LPARAM PSWIZB_NEXT = 0x0002;
inline constexpr LPARAM PSWIZB_FINISH = 0x0004;
inline constexpr LPARAM PSWIZB_DISABLEDFINISH = 0x0008;
// Positions in a list, unlike the PSWIZB_ bits above, so they cannot be combined. They are not
// command ids either: PSBTN_OK is 3, while IDOK is 1.
inline constexpr WPARAM PSBTN_BACK = 0;
inline constexpr WPARAM PSBTN_NEXT = 1;
inline constexpr WPARAM PSBTN_FINISH = 2;
inline constexpr WPARAM PSBTN_OK = 3;
inline constexpr WPARAM PSBTN_APPLYNOW = 4;
inline constexpr WPARAM PSBTN_CANCEL = 5;
inline constexpr WPARAM PSBTN_HELP = 6;
// Button ids of a property sheet's frame.
inline constexpr int ID_APPLY_NOW = 0x3021;
inline constexpr int ID_WIZBACK = 0x3023;
inline constexpr int ID_WIZNEXT = 0x3024;
inline constexpr int ID_WIZFINISH = 0x3025;

// Posted, so that it takes effect after the current handler returns, which suits a page that calls
// it from PSN_SETACTIVE. The result tells whether the message was queued, not what the sheet did
// with it.
inline LRESULT PropSheet_SetWizButtons(HWND sheet, LPARAM flags) {
  return PostMessage(sheet, PSM_SETWIZBUTTONS, 0, flags);
}
// Sent, so the sheet has noted the change when this returns. `page` is the page's dialog window,
// not its HPROPSHEETPAGE.
inline LRESULT PropSheet_Changed(HWND sheet, HWND page) {
  return SendMessage(sheet, PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0);
}
inline LRESULT PropSheet_UnChanged(HWND sheet, HWND page) {
  return SendMessage(sheet, PSM_UNCHANGED, reinterpret_cast<WPARAM>(page), 0);
}
// Offers two ways to name the page: the index goes in wParam and the handle in lParam. Pass a null
// handle to select by index.
inline LRESULT PropSheet_SetCurSel(HWND sheet, HPROPSHEETPAGE page, int index) {
  return SendMessage(sheet, PSM_SETCURSEL, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(page));
}
// Takes a PSBTN_ value. Being posted, the press happens after the calling handler is done, so a
// page is not closed in the middle of its own message.
inline LRESULT PropSheet_PressButton(HWND sheet, WPARAM button) {
  return PostMessage(sheet, PSM_PRESSBUTTON, button, 0);
}
inline LRESULT PropSheet_CancelToClose(HWND sheet) { return PostMessage(sheet, PSM_CANCELTOCLOSE, 0, 0); }
// Has to be sent, since the answer is the window handle itself; PostMessage would give back a
// success flag. A modeless sheet's loop uses a null answer as the sign that the sheet has ended
// and can be destroyed.
inline HWND PropSheet_GetCurrentPageHwnd(HWND sheet) {
  return reinterpret_cast<HWND>(SendMessage(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
}
inline HWND PropSheet_GetTabControl(HWND sheet) {
  return reinterpret_cast<HWND>(SendMessage(sheet, PSM_GETTABCONTROL, 0, 0));
}
