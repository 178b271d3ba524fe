// Windows, messages, input, painting, timers, cursors and system metrics.
#pragma once
#include "win_types.h"
#include "win_error.h"
#include "win_syscolor.h"

// ---- Procedures and plain types ----------------------------------------------------
using WNDPROC = LRESULT(CALLBACK*)(HWND, UINT, WPARAM, LPARAM);
using TIMERPROC = void(CALLBACK*)(HWND, UINT, UINT_PTR, DWORD);
using WNDENUMPROC = BOOL(CALLBACK*)(HWND, LPARAM);
using HOOKPROC = LRESULT(CALLBACK*)(int, WPARAM, LPARAM);

// GetMessage or PeekMessage fills one of these, and the same object then goes to TranslateMessage
// and DispatchMessage. A message from PostThreadMessage has a null hwnd, so DispatchMessage has no
// window procedure for it and the loop must handle it itself. pt is in screen coordinates.
struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};
using LPMSG = MSG*;
using PMSG = MSG*;

struct WNDCLASS {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
};
using WNDCLASSA = WNDCLASS;
using LPWNDCLASS = WNDCLASS*;

// The same fields as WNDCLASS with cbSize in front and hIconSm at the end, so every shared field
// sits at a different offset and the two cannot be cast to each other. Set cbSize to
// sizeof(WNDCLASSEX) before RegisterClassEx or GetClassInfoEx.
struct WNDCLASSEX {
  UINT cbSize;
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
  HICON hIconSm;
};
using WNDCLASSEXA = WNDCLASSEX;
using LPWNDCLASSEX = WNDCLASSEX*;

// The arguments of CreateWindowEx in reverse order, reached through lParam in WM_NCCREATE and
// WM_CREATE. Because of the reversal cy comes before cx and y before x, so a positional
// initialiser written as x, y, width, height would fill the wrong fields.
struct CREATESTRUCT {
  // The last argument of CreateWindowEx, passed through unchanged. A window procedure usually
  // takes its object pointer from here in WM_NCCREATE and keeps it under GWLP_USERDATA.
  LPVOID lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int cy;
  int cx;
  int y;
  int x;
  // Signed here, though the style argument is a DWORD. A WS_POPUP window (0x80000000) therefore
  // shows a negative value, so test bits with & and do not compare magnitudes.
  LONG style;
  LPCSTR lpszName;
  LPCSTR lpszClass;
  DWORD dwExStyle;
};
using CREATESTRUCTA = CREATESTRUCT;
using LPCREATESTRUCT = CREATESTRUCT*;

// Filled by BeginPaint and handed back unchanged to EndPaint; the two calls must be paired within
// one WM_PAINT.
struct PAINTSTRUCT {
  HDC hdc;
  // Nonzero means the background has still not been erased, as when WM_ERASEBKGND returned 0, and
  // the painting code must do it.
  BOOL fErase;
  RECT rcPaint;
  BOOL fRestore;
  BOOL fIncUpdate;
  BYTE rgbReserved[32];
};
using LPPAINTSTRUCT = PAINTSTRUCT*;

// The SetWindowPos arguments as a struct. A WM_WINDOWPOSCHANGING handler may edit them before they
// take effect; in WM_WINDOWPOSCHANGED they only report the result. Check flags first: with
// SWP_NOMOVE set, x and y carry no new position.
struct WINDOWPOS {
  HWND hwnd;
  HWND hwndInsertAfter;
  int x;
  int y;
  int cx;
  int cy;
  UINT flags;
};
using LPWINDOWPOS = WINDOWPOS*;

// Arrives with WM_GETMINMAXINFO already holding defaults, so a handler overwrites only the limits
// it cares about. In the size members, x is a width and y a height.
struct MINMAXINFO {
  POINT ptReserved;
  POINT ptMaxSize;
  POINT ptMaxPosition;
  POINT ptMinTrackSize;
  POINT ptMaxTrackSize;
};
using LPMINMAXINFO = MINMAXINFO*;

struct NCCALCSIZE_PARAMS {
  // On entry these are the proposed window rectangle, the old window rectangle and the old client
  // rectangle; on return the first holds the new client rectangle. This layout applies when wParam
  // is TRUE. When it is FALSE, lParam points to a single RECT, which matches rgrc[0] because the
  // array is at offset 0.
  RECT rgrc[3];
  WINDOWPOS* lppos;
};

// wParam of the style messages tells whether these are GWL_STYLE or GWL_EXSTYLE bits. Changing
// styleNew has an effect in WM_STYLECHANGING, but not in WM_STYLECHANGED.
struct STYLESTRUCT {
  DWORD styleOld;
  DWORD styleNew;
};

// iContextType decides how to read the next two fields: for HELPINFO_WINDOW they are a control id
// and a window handle, for HELPINFO_MENUITEM a menu item id and a menu handle.
struct HELPINFO {
  UINT cbSize;
  int iContextType;
  int iCtrlId;
  HANDLE hItemHandle;
  DWORD_PTR dwContextId;
  POINT MousePos;
};
using LPHELPINFO = HELPINFO*;

// ---- Window messages -----------------------------------------------------------------
inline constexpr UINT WM_NULL = 0x0000;
// Sent from inside CreateWindowEx, after WM_NCCREATE. Returning -1 aborts the creation and
// returning 0 continues it, the reverse of what a zero result means for WM_NCCREATE.
inline constexpr UINT WM_CREATE = 0x0001;
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_MOVE = 0x0003;
// lParam packs the client width in the low word and the height in the high word: 640 by 480
// arrives as 0x01E00280.
inline constexpr UINT WM_SIZE = 0x0005;
inline constexpr UINT WM_ACTIVATE = 0x0006;
inline constexpr UINT WM_SETFOCUS = 0x0007;
inline constexpr UINT WM_KILLFOCUS = 0x0008;
inline constexpr UINT WM_ENABLE = 0x000A;
inline constexpr UINT WM_SETREDRAW = 0x000B;
inline constexpr UINT WM_SETTEXT = 0x000C;
inline constexpr UINT WM_GETTEXT = 0x000D;
inline constexpr UINT WM_GETTEXTLENGTH = 0x000E;
// Produced from the update region when the queue has nothing more urgent, not stored as a posted
// message. The handler must validate the region, normally through BeginPaint and EndPaint, or the
// message keeps coming back.
inline constexpr UINT WM_PAINT = 0x000F;
// DefWindowProc answers this by calling DestroyWindow, so a handler that returns without passing
// it on keeps the window open.
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_QUERYENDSESSION = 0x0011;
// Makes GetMessage return FALSE and carries the exit code in wParam. It belongs to the thread
// rather than to a window, so a window procedure does not see it; the message loop must.
inline constexpr UINT WM_QUIT = 0x0012;
inline constexpr UINT WM_QUERYOPEN = 0x0013;
// wParam is the device context to fill. A nonzero result says the erasing is done, and zero leaves
// fErase set in the PAINTSTRUCT.
inline constexpr UINT WM_ERASEBKGND = 0x0014;
inline constexpr UINT WM_SYSCOLORCHANGE = 0x0015;
inline constexpr UINT WM_ENDSESSION = 0x0016;
inline constexpr UINT WM_SHOWWINDOW = 0x0018;
inline constexpr UINT WM_CTLCOLOR = 0x0019;
inline constexpr UINT WM_WININICHANGE = 0x001A;
// Equal to WM_WININICHANGE, so one switch cannot have a case for both names.
inline constexpr UINT WM_SETTINGCHANGE = 0x001A;
inline constexpr UINT WM_DEVMODECHANGE = 0x001B;
inline constexpr UINT WM_ACTIVATEAPP = 0x001C;
inline constexpr UINT WM_FONTCHANGE = 0x001D;
inline constexpr UINT WM_TIMECHANGE = 0x001E;
inline constexpr UINT WM_CANCELMODE = 0x001F;
// The low word of lParam is the hit-test code and the high word the mouse message behind it. After
// calling SetCursor return TRUE, since passing the message on lets DefWindowProc put the class
// cursor back.
inline constexpr UINT WM_SETCURSOR = 0x0020;
inline constexpr UINT WM_MOUSEACTIVATE = 0x0021;
inline constexpr UINT WM_CHILDACTIVATE = 0x0022;
inline constexpr UINT WM_QUEUESYNC = 0x0023;
// For a window with a sizing frame this can arrive before WM_NCCREATE, so the handler must cope
// with per-window data that has not been attached yet.
inline constexpr UINT WM_GETMINMAXINFO = 0x0024;
inline constexpr UINT WM_PAINTICON = 0x0026;
inline constexpr UINT WM_ICONERASEBKGND = 0x0027;
inline constexpr UINT WM_NEXTDLGCTL = 0x0028;
inline constexpr UINT WM_SPOOLERSTATUS = 0x002A;
inline constexpr UINT WM_DRAWITEM = 0x002B;
inline constexpr UINT WM_MEASUREITEM = 0x002C;
inline constexpr UINT WM_DELETEITEM = 0x002D;
inline constexpr UINT WM_VKEYTOITEM = 0x002E;
inline constexpr UINT WM_CHARTOITEM = 0x002F;
inline constexpr UINT WM_SETFONT = 0x0030;
inline constexpr UINT WM_GETFONT = 0x0031;
inline constexpr UINT WM_SETHOTKEY = 0x0032;
inline constexpr UINT WM_GETHOTKEY = 0x0033;
inline constexpr UINT WM_QUERYDRAGICON = 0x0037;
inline constexpr UINT WM_COMPAREITEM = 0x0039;
inline constexpr UINT WM_COMPACTING = 0x0041;
inline constexpr UINT WM_WINDOWPOSCHANGING = 0x0046;
// DefWindowProc generates WM_MOVE and WM_SIZE from this message. A procedure that handles it
// without passing it on no longer receives those two.
inline constexpr UINT WM_WINDOWPOSCHANGED = 0x0047;
inline constexpr UINT WM_POWER = 0x0048;
inline constexpr UINT WM_COPYDATA = 0x004A;
inline constexpr UINT WM_CANCELJOURNAL = 0x004B;
inline constexpr UINT WM_NOTIFY = 0x004E;
inline constexpr UINT WM_INPUTLANGCHANGEREQUEST = 0x0050;
inline constexpr UINT WM_INPUTLANGCHANGE = 0x0051;
inline constexpr UINT WM_TCARD = 0x0052;
inline constexpr UINT WM_HELP = 0x0053;
inline constexpr UINT WM_USERCHANGED = 0x0054;
inline constexpr UINT WM_NOTIFYFORMAT = 0x0055;
inline constexpr UINT WM_CONTEXTMENU = 0x007B;
inline constexpr UINT WM_STYLECHANGING = 0x007C;
inline constexpr UINT WM_STYLECHANGED = 0x007D;
inline constexpr UINT WM_DISPLAYCHANGE = 0x007E;
inline constexpr UINT WM_GETICON = 0x007F;
inline constexpr UINT WM_SETICON = 0x0080;
inline constexpr WPARAM ICON_SMALL = 0;  // WM_SETICON, WM_GETICON
inline constexpr WPARAM ICON_BIG = 1;
// The usual place to attach per-window data. It must return nonzero, or CreateWindowEx fails and
// returns null.
inline constexpr UINT WM_NCCREATE = 0x0081;
// The last message a window normally gets, after WM_DESTROY and after its children are gone, which
// makes it the place to free data attached in WM_NCCREATE.
inline constexpr UINT WM_NCDESTROY = 0x0082;
inline constexpr UINT WM_NCCALCSIZE = 0x0083;
// lParam holds screen coordinates as two signed 16-bit values. On a monitor left of the primary
// one x can be negative: a low word of 0xFFF6 means -10, not 65526.
inline constexpr UINT WM_NCHITTEST = 0x0084;
inline constexpr UINT WM_NCPAINT = 0x0085;
inline constexpr UINT WM_NCACTIVATE = 0x0086;
inline constexpr UINT WM_GETDLGCODE = 0x0087;
// The nonclient mouse messages mirror the client ones at a distance of 0x160: WM_NCLBUTTONDOWN
// 0x00A1 against WM_LBUTTONDOWN 0x0201. Their wParam is a hit-test code instead of MK_ bits, and
// their lParam is in screen instead of client coordinates.
inline constexpr UINT WM_NCMOUSEMOVE = 0x00A0;
inline constexpr UINT WM_NCLBUTTONDOWN = 0x00A1;
inline constexpr UINT WM_NCLBUTTONUP = 0x00A2;
inline constexpr UINT WM_NCLBUTTONDBLCLK = 0x00A3;
inline constexpr UINT WM_NCRBUTTONDOWN = 0x00A4;
inline constexpr UINT WM_NCRBUTTONUP = 0x00A5;
inline constexpr UINT WM_NCRBUTTONDBLCLK = 0x00A6;
inline constexpr UINT WM_NCMBUTTONDOWN = 0x00A7;
inline constexpr UINT WM_NCMBUTTONUP = 0x00A8;
inline constexpr UINT WM_NCMBUTTONDBLCLK = 0x00A9;
// A bound for message filters, with the same value as WM_KEYDOWN. Filtering from WM_KEYFIRST to
// WM_KEYLAST takes 0x0100 to 0x0108, which covers the character messages too but stops short of
// WM_INITDIALOG at 0x0110.
inline constexpr UINT WM_KEYFIRST = 0x0100;
inline constexpr UINT WM_KEYDOWN = 0x0100;
inline constexpr UINT WM_KEYUP = 0x0101;
// Posted by TranslateMessage in response to WM_KEYDOWN, so a loop that omits that call gets key
// messages but no characters.
inline constexpr UINT WM_CHAR = 0x0102;
inline constexpr UINT WM_DEADCHAR = 0x0103;
// Sent in place of WM_KEYDOWN while Alt is held, and also for F10. DefWindowProc turns some of
// these into WM_SYSCOMMAND, so swallowing them all disables Alt+F4.
inline constexpr UINT WM_SYSKEYDOWN = 0x0104;
inline constexpr UINT WM_SYSKEYUP = 0x0105;
inline constexpr UINT WM_SYSCHAR = 0x0106;
inline constexpr UINT WM_SYSDEADCHAR = 0x0107;
inline constexpr UINT WM_KEYLAST = 0x0108;
inline constexpr UINT WM_INITDIALOG = 0x0110;
// The low word of wParam is the item or control id and the high word the notification code. lParam
// is the control's window handle, or 0 when a menu or accelerator caused the message.
inline constexpr UINT WM_COMMAND = 0x0111;
inline constexpr UINT WM_SYSCOMMAND = 0x0112;
// Delivered only when no more urgent message waits, and missed ticks are not queued up. Measure
// elapsed time with a clock rather than by counting these.
inline constexpr UINT WM_TIMER = 0x0113;
inline constexpr UINT WM_HSCROLL = 0x0114;
inline constexpr UINT WM_VSCROLL = 0x0115;
inline constexpr UINT WM_INITMENU = 0x0116;
inline constexpr UINT WM_INITMENUPOPUP = 0x0117;
inline constexpr UINT WM_MENUSELECT = 0x011F;
inline constexpr UINT WM_MENUCHAR = 0x0120;
inline constexpr UINT WM_ENTERIDLE = 0x0121;
// For this message and the other WM_CTLCOLOR ones that follow, wParam is the control's device
// context, lParam its window, and the result a background brush. The control does not take
// ownership of that brush, so it must outlive the painting.
inline constexpr UINT WM_CTLCOLORMSGBOX = 0x0132;
inline constexpr UINT WM_CTLCOLOREDIT = 0x0133;
inline constexpr UINT WM_CTLCOLORLISTBOX = 0x0134;
inline constexpr UINT WM_CTLCOLORBTN = 0x0135;
inline constexpr UINT WM_CTLCOLORDLG = 0x0136;
inline constexpr UINT WM_CTLCOLORSCROLLBAR = 0x0137;
inline constexpr UINT WM_CTLCOLORSTATIC = 0x0138;
inline constexpr UINT WM_MOUSEFIRST = 0x0200;
inline constexpr UINT WM_MOUSEMOVE = 0x0200;
inline constexpr UINT WM_LBUTTONDOWN = 0x0201;
inline constexpr UINT WM_LBUTTONUP = 0x0202;
// Sent only to windows whose class has CS_DBLCLKS, in place of the second button-down. The
// sequence is down, up, double-click, up, so code that counts WM_LBUTTONDOWN sees one press.
inline constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
inline constexpr UINT WM_RBUTTONDOWN = 0x0204;
inline constexpr UINT WM_RBUTTONUP = 0x0205;
inline constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
inline constexpr UINT WM_MBUTTONDOWN = 0x0207;
inline constexpr UINT WM_MBUTTONUP = 0x0208;
inline constexpr UINT WM_MBUTTONDBLCLK = 0x0209;
// The high word of wParam is a signed distance: 0xFF88 is -120, one notch towards the user. Unlike
// the other client mouse messages, lParam holds screen coordinates, so ScreenToClient is needed
// before hit testing.
inline constexpr UINT WM_MOUSEWHEEL = 0x020A;
inline constexpr UINT WM_MOUSELAST = 0x020A;
inline constexpr UINT WM_PARENTNOTIFY = 0x0210;
inline constexpr UINT WM_ENTERMENULOOP = 0x0211;
inline constexpr UINT WM_EXITMENULOOP = 0x0212;
// Tells a window that it has lost the mouse capture, including when another window took it. Drag
// state should end here and not only on button-up, which may go elsewhere.
inline constexpr UINT WM_CAPTURECHANGED = 0x0215;
inline constexpr UINT WM_MOVING = 0x0216;
inline constexpr UINT WM_POWERBROADCAST = 0x0218;
inline constexpr UINT WM_MDICREATE = 0x0220;
inline constexpr UINT WM_ENTERSIZEMOVE = 0x0231;
inline constexpr UINT WM_EXITSIZEMOVE = 0x0232;
inline constexpr UINT WM_DROPFILES = 0x0233;
inline constexpr UINT WM_CUT = 0x0300;
inline constexpr UINT WM_COPY = 0x0301;
inline constexpr UINT WM_PASTE = 0x0302;
inline constexpr UINT WM_CLEAR = 0x0303;
inline constexpr UINT WM_UNDO = 0x0304;
inline constexpr UINT WM_QUERYNEWPALETTE = 0x030F;
inline constexpr UINT WM_PALETTEISCHANGING = 0x0310;
inline constexpr UINT WM_PALETTECHANGED = 0x0311;
inline constexpr UINT WM_HOTKEY = 0x0312;
inline constexpr UINT WM_PRINT = 0x0317;
inline constexpr UINT WM_PRINTCLIENT = 0x0318;
// From here to 0x7FFF the numbers belong to each window class, and standard controls use them for
// their own messages, so such a number is only meaningful when sent to a window of known class.
inline constexpr UINT WM_USER = 0x0400;
// 0x8000 to 0xBFFF is for the application's own messages. The range ends just below the numbers
// handed out by RegisterWindowMessage.
inline constexpr UINT WM_APP = 0x8000;

// WM_ACTIVATE
inline constexpr WORD WA_INACTIVE = 0;
// Found in the low word of wParam; the high word is nonzero when the window is minimized.
// Comparing the whole wParam with these values therefore fails for a minimized window.
inline constexpr WORD WA_ACTIVE = 1;
inline constexpr WORD WA_CLICKACTIVE = 2;

// WM_SIZE
inline constexpr WPARAM SIZE_RESTORED = 0;
// The client size that comes with this is normally 0 by 0, so skip resizing buffers and any
// division by the height.
inline constexpr WPARAM SIZE_MINIMIZED = 1;
inline constexpr WPARAM SIZE_MAXIMIZED = 2;
inline constexpr WPARAM SIZE_MAXSHOW = 3;
inline constexpr WPARAM SIZE_MAXHIDE = 4;

// WM_SHOWWINDOW lParam
inline constexpr LPARAM SW_PARENTCLOSING = 1;
// These values share the SW_ prefix with the ShowWindow commands but are not interchangeable with
// them: 2 is SW_SHOWMINIMIZED there. An lParam of 0 means the message came from a ShowWindow call.
inline constexpr LPARAM SW_OTHERZOOM = 2;
inline constexpr LPARAM SW_PARENTOPENING = 3;
inline constexpr LPARAM SW_OTHERUNZOOM = 4;

// WM_MOUSEACTIVATE results
inline constexpr LRESULT MA_ACTIVATE = 1;
// Activates the window but discards the click, so no button-down message follows.
inline constexpr LRESULT MA_ACTIVATEANDEAT = 2;
inline constexpr LRESULT MA_NOACTIVATE = 3;
inline constexpr LRESULT MA_NOACTIVATEANDEAT = 4;

// WM_SYSCOMMAND (the low four bits are clear in what the layer sends)
inline constexpr WPARAM SC_SIZE = 0xF000;
// Win32 code masks wParam with 0xFFF0 before comparing, because the low four bits may carry extra
// detail: 0xF012 & 0xFFF0 gives 0xF010, SC_MOVE.
inline constexpr WPARAM SC_MOVE = 0xF010;
inline constexpr WPARAM SC_MINIMIZE = 0xF020;
inline constexpr WPARAM SC_MAXIMIZE = 0xF030;
inline constexpr WPARAM SC_NEXTWINDOW = 0xF040;
inline constexpr WPARAM SC_PREVWINDOW = 0xF050;
inline constexpr WPARAM SC_CLOSE = 0xF060;
inline constexpr WPARAM SC_VSCROLL = 0xF070;
inline constexpr WPARAM SC_HSCROLL = 0xF080;
inline constexpr WPARAM SC_MOUSEMENU = 0xF090;
inline constexpr WPARAM SC_KEYMENU = 0xF100;
inline constexpr WPARAM SC_ARRANGE = 0xF110;
inline constexpr WPARAM SC_RESTORE = 0xF120;
inline constexpr WPARAM SC_TASKLIST = 0xF130;
// Asks permission to start the screen saver. Returning 0 without calling DefWindowProc refuses it.
inline constexpr WPARAM SC_SCREENSAVE = 0xF140;
inline constexpr WPARAM SC_HOTKEY = 0xF150;
inline constexpr WPARAM SC_DEFAULT = 0xF160;
inline constexpr WPARAM SC_MONITORPOWER = 0xF170;
inline constexpr WPARAM SC_CONTEXTHELP = 0xF180;

// WM_NCHITTEST results
inline constexpr LRESULT HTERROR = -2;
// Passes the hit test on to windows underneath that belong to the same thread.
inline constexpr LRESULT HTTRANSPARENT = -1;
inline constexpr LRESULT HTNOWHERE = 0;
inline constexpr LRESULT HTCLIENT = 1;
// Returning this for a point in the client area lets the user drag the window by that point, as
// DefWindowProc treats it as the title bar.
inline constexpr LRESULT HTCAPTION = 2;
inline constexpr LRESULT HTSYSMENU = 3;
inline constexpr LRESULT HTGROWBOX = 4;
inline constexpr LRESULT HTSIZE = 4;
inline constexpr LRESULT HTMENU = 5;
inline constexpr LRESULT HTHSCROLL = 6;
inline constexpr LRESULT HTVSCROLL = 7;
inline constexpr LRESULT HTMINBUTTON = 8;
inline constexpr LRESULT HTMAXBUTTON = 9;
// The eight sizing borders run from 10 to 17 without a gap, so a range test finds them. Corners
// follow their edge: HTTOP (12) plus 1 is the top left and plus 2 the top right, and HTBOTTOM (15)
// works the same way.
inline constexpr LRESULT HTLEFT = 10;
inline constexpr LRESULT HTRIGHT = 11;
inline constexpr LRESULT HTTOP = 12;
inline constexpr LRESULT HTTOPLEFT = 13;
inline constexpr LRESULT HTTOPRIGHT = 14;
inline constexpr LRESULT HTBOTTOM = 15;
inline constexpr LRESULT HTBOTTOMLEFT = 16;
inline constexpr LRESULT HTBOTTOMRIGHT = 17;
inline constexpr LRESULT HTBORDER = 18;
inline constexpr LRESULT HTCLOSE = 20;
inline constexpr LRESULT HTHELP = 21;

// WM_HELP context types
inline constexpr int HELPINFO_WINDOW = 1;
inline constexpr int HELPINFO_MENUITEM = 2;

// ---- Window styles -------------------------------------------------------------------
inline constexpr DWORD WS_OVERLAPPED = 0x00000000;
// WS_OVERLAPPED is zero and cannot be tested with &. An overlapped window is one that has neither
// this bit nor WS_CHILD.
inline constexpr DWORD WS_POPUP = 0x80000000;
// With this style the menu argument of CreateWindowEx is read as the child's control id, and a
// parent is required.
inline constexpr DWORD WS_CHILD = 0x40000000;
inline constexpr DWORD WS_MINIMIZE = 0x20000000;
inline constexpr DWORD WS_VISIBLE = 0x10000000;
inline constexpr DWORD WS_DISABLED = 0x08000000;
inline constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
inline constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
inline constexpr DWORD WS_MAXIMIZE = 0x01000000;
// Two bits, WS_BORDER | WS_DLGFRAME. Test with (style & WS_CAPTION) == WS_CAPTION, since a plain
// nonzero test also accepts a window that only has a border.
inline constexpr DWORD WS_CAPTION = 0x00C00000;
inline constexpr DWORD WS_BORDER = 0x00800000;
inline constexpr DWORD WS_DLGFRAME = 0x00400000;
inline constexpr DWORD WS_VSCROLL = 0x00200000;
inline constexpr DWORD WS_HSCROLL = 0x00100000;
inline constexpr DWORD WS_SYSMENU = 0x00080000;
inline constexpr DWORD WS_THICKFRAME = 0x00040000;
// WS_GROUP and WS_TABSTOP have the same bits as WS_MINIMIZEBOX and WS_MAXIMIZEBOX. The first pair
// is meant for controls in a dialog, the second for windows with a title bar.
inline constexpr DWORD WS_GROUP = 0x00020000;
inline constexpr DWORD WS_TABSTOP = 0x00010000;
inline constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
inline constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
inline constexpr DWORD WS_TILED = WS_OVERLAPPED;
inline constexpr DWORD WS_ICONIC = WS_MINIMIZE;
inline constexpr DWORD WS_SIZEBOX = WS_THICKFRAME;
// Comes to 0x00CF0000. WS_VISIBLE is not part of it, so the window stays hidden until ShowWindow
// is called.
inline constexpr DWORD WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
inline constexpr DWORD WS_TILEDWINDOW = WS_OVERLAPPEDWINDOW;
inline constexpr DWORD WS_POPUPWINDOW = WS_POPUP | WS_BORDER | WS_SYSMENU;
inline constexpr DWORD WS_CHILDWINDOW = WS_CHILD;

// The extended styles are a separate set of bits with their own argument and their own index,
// GWL_EXSTYLE. Their values overlap those of the WS_ styles, so mixing the sets compiles but sets
// unrelated bits.
inline constexpr DWORD WS_EX_DLGMODALFRAME = 0x00000001;
inline constexpr DWORD WS_EX_NOPARENTNOTIFY = 0x00000004;
inline constexpr DWORD WS_EX_TOPMOST = 0x00000008;
inline constexpr DWORD WS_EX_ACCEPTFILES = 0x00000010;
inline constexpr DWORD WS_EX_TRANSPARENT = 0x00000020;
inline constexpr DWORD WS_EX_MDICHILD = 0x00000040;
inline constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080;
inline constexpr DWORD WS_EX_WINDOWEDGE = 0x00000100;
inline constexpr DWORD WS_EX_CLIENTEDGE = 0x00000200;
inline constexpr DWORD WS_EX_CONTEXTHELP = 0x00000400;
inline constexpr DWORD WS_EX_RIGHT = 0x00001000;
// WS_EX_LEFT, WS_EX_LTRREADING and WS_EX_RIGHTSCROLLBAR are zero: they name the defaults and can
// be neither tested nor set. Clear the opposite bit instead.
inline constexpr DWORD WS_EX_LEFT = 0x00000000;
inline constexpr DWORD WS_EX_RTLREADING = 0x00002000;
inline constexpr DWORD WS_EX_LTRREADING = 0x00000000;
inline constexpr DWORD WS_EX_LEFTSCROLLBAR = 0x00004000;
inline constexpr DWORD WS_EX_RIGHTSCROLLBAR = 0x00000000;
inline constexpr DWORD WS_EX_CONTROLPARENT = 0x00010000;
inline constexpr DWORD WS_EX_STATICEDGE = 0x00020000;
inline constexpr DWORD WS_EX_APPWINDOW = 0x00040000;
inline constexpr DWORD WS_EX_OVERLAPPEDWINDOW = WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE;
inline constexpr DWORD WS_EX_PALETTEWINDOW = WS_EX_WINDOWEDGE | WS_EX_TOOLWINDOW | WS_EX_TOPMOST;

// Class styles
inline constexpr UINT CS_VREDRAW = 0x0001;
// Repaints the whole client area when the width changes, as CS_VREDRAW does for the height.
// Without them only newly uncovered parts are invalidated, which leaves centred or scaled drawing
// stale after a resize.
inline constexpr UINT CS_HREDRAW = 0x0002;
inline constexpr UINT CS_DBLCLKS = 0x0008;
inline constexpr UINT CS_OWNDC = 0x0020;
inline constexpr UINT CS_CLASSDC = 0x0040;
inline constexpr UINT CS_PARENTDC = 0x0080;
inline constexpr UINT CS_NOCLOSE = 0x0200;
inline constexpr UINT CS_SAVEBITS = 0x0800;
inline constexpr UINT CS_BYTEALIGNCLIENT = 0x1000;
inline constexpr UINT CS_BYTEALIGNWINDOW = 0x2000;
inline constexpr UINT CS_GLOBALCLASS = 0x4000;

// Dialog extra bytes (a dialog used as a main window reserves them in its class).
inline constexpr int DLGWINDOWEXTRA = 30;

// CreateWindow
inline constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000u);
inline const HWND HWND_DESKTOP = nullptr;
// Passed as the parent to create a message-only window. The cast goes through LONG_PTR so that -3
// is extended to the full pointer width. reinterpret_cast is not allowed in a constant expression,
// which is why such handles are const rather than constexpr.
inline const HWND HWND_MESSAGE = reinterpret_cast<HWND>(static_cast<LONG_PTR>(-3));

// ---- Show, position, z-order -------------------------------------------------------------
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_NORMAL = 1;
inline constexpr int SW_SHOWMINIMIZED = 2;
inline constexpr int SW_SHOWMAXIMIZED = 3;
inline constexpr int SW_MAXIMIZE = 3;
inline constexpr int SW_SHOWNOACTIVATE = 4;
inline constexpr int SW_SHOW = 5;
// Minimizes and activates the next window in the z-order, while SW_SHOWMINIMIZED keeps the
// minimized window itself active.
inline constexpr int SW_MINIMIZE = 6;
inline constexpr int SW_SHOWMINNOACTIVE = 7;
inline constexpr int SW_SHOWNA = 8;
inline constexpr int SW_RESTORE = 9;
inline constexpr int SW_SHOWDEFAULT = 10;
inline constexpr int SW_FORCEMINIMIZE = 11;
inline constexpr int SW_MAX = 11;

// The SWP_NO bits switch things off, so flags of 0 moves, resizes, reorders and activates. To
// apply only a changed frame style, combine SWP_NOSIZE, SWP_NOMOVE, SWP_NOZORDER and
// SWP_FRAMECHANGED, which gives 0x0027.
inline constexpr UINT SWP_NOSIZE = 0x0001;
inline constexpr UINT SWP_NOMOVE = 0x0002;
inline constexpr UINT SWP_NOZORDER = 0x0004;
inline constexpr UINT SWP_NOREDRAW = 0x0008;
inline constexpr UINT SWP_NOACTIVATE = 0x0010;
inline constexpr UINT SWP_FRAMECHANGED = 0x0020;
inline constexpr UINT SWP_DRAWFRAME = 0x0020;
inline constexpr UINT SWP_SHOWWINDOW = 0x0040;
inline constexpr UINT SWP_HIDEWINDOW = 0x0080;
inline constexpr UINT SWP_NOCOPYBITS = 0x0100;
inline constexpr UINT SWP_NOOWNERZORDER = 0x0200;
inline constexpr UINT SWP_NOREPOSITION = 0x0200;
inline constexpr UINT SWP_NOSENDCHANGING = 0x0400;
inline constexpr UINT SWP_DEFERERASE = 0x2000;
inline constexpr UINT SWP_ASYNCWINDOWPOS = 0x4000;

// The same null value as HWND_DESKTOP; its position as insert_after gives it this meaning. Passing
// null there without SWP_NOZORDER therefore raises the window.
inline const HWND HWND_TOP = nullptr;
inline const HWND HWND_BOTTOM = reinterpret_cast<HWND>(static_cast<LONG_PTR>(1));
// Keeps the window above all non-topmost ones until HWND_NOTOPMOST is used. HWND_TOP by contrast
// only raises it once within its own group.
inline const HWND HWND_TOPMOST = reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1));
inline const HWND HWND_NOTOPMOST = reinterpret_cast<HWND>(static_cast<LONG_PTR>(-2));
// A message target that stands for all top-level windows, not a z-order position like the handles
// above.
inline const HWND HWND_BROADCAST = reinterpret_cast<HWND>(static_cast<LONG_PTR>(0xFFFF));

// GetWindow
inline constexpr UINT GW_HWNDFIRST = 0;
inline constexpr UINT GW_HWNDLAST = 1;
inline constexpr UINT GW_HWNDNEXT = 2;
inline constexpr UINT GW_HWNDPREV = 3;
inline constexpr UINT GW_OWNER = 4;
inline constexpr UINT GW_CHILD = 5;
inline constexpr UINT GW_ENABLEDPOPUP = 6;

// GetAncestor
inline constexpr UINT GA_PARENT = 1;
// GA_ROOT follows the parent chain only. GA_ROOTOWNER also follows owners, so for a dialog it
// leads to the window that owns the dialog.
inline constexpr UINT GA_ROOT = 2;
inline constexpr UINT GA_ROOTOWNER = 3;

// ---- Window and class data -------------------------------------------------------------
inline constexpr int GWL_WNDPROC = -4;
// Negative indexes select built-in fields. Zero and up are byte offsets into the cbWndExtra bytes
// of the class, which is also where the DWLP_ slots lie.
inline constexpr int GWL_HINSTANCE = -6;
// For a top-level window this slot holds the owner. To change the parent of a child, call
// SetParent instead of writing here.
inline constexpr int GWL_HWNDPARENT = -8;
inline constexpr int GWL_STYLE = -16;
inline constexpr int GWL_EXSTYLE = -20;
inline constexpr int GWL_USERDATA = -21;
inline constexpr int GWL_ID = -12;
inline constexpr int GWLP_WNDPROC = -4;
inline constexpr int GWLP_HINSTANCE = -6;
inline constexpr int GWLP_HWNDPARENT = -8;
inline constexpr int GWLP_USERDATA = -21;
inline constexpr int GWLP_ID = -12;
// Dialog slots (offsets into the dialog's extra bytes, pointer-sized).
inline constexpr int DWLP_MSGRESULT = 0;
// With an 8-byte LRESULT the slots lie at 0, 8 and 16 and end at 24, within the 30 bytes of
// DLGWINDOWEXTRA. With a 4-byte one they lie at 0, 4 and 8.
inline constexpr int DWLP_DLGPROC = static_cast<int>(sizeof(LRESULT));
inline constexpr int DWLP_USER = static_cast<int>(2 * sizeof(LRESULT));
inline constexpr int DWL_MSGRESULT = DWLP_MSGRESULT;
inline constexpr int DWL_DLGPROC = DWLP_DLGPROC;
inline constexpr int DWL_USER = DWLP_USER;

inline constexpr int GCL_MENUNAME = -8;
// Class indexes are for the GetClassLong family and overlap the window indexes: -16 is
// GCLP_HMODULE here but GWL_STYLE there, and -12 is GCLP_HCURSOR but GWL_ID. A mix-up compiles
// without a warning.
inline constexpr int GCLP_HBRBACKGROUND = -10;
inline constexpr int GCL_HBRBACKGROUND = -10;
inline constexpr int GCLP_HCURSOR = -12;
inline constexpr int GCL_HCURSOR = -12;
inline constexpr int GCLP_HICON = -14;
inline constexpr int GCL_HICON = -14;
inline constexpr int GCLP_HMODULE = -16;
inline constexpr int GCL_HMODULE = -16;
inline constexpr int GCL_CBWNDEXTRA = -18;
inline constexpr int GCL_CBCLSEXTRA = -20;
inline constexpr int GCLP_WNDPROC = -24;
inline constexpr int GCL_WNDPROC = -24;
inline constexpr int GCL_STYLE = -26;
inline constexpr int GCW_ATOM = -32;
inline constexpr int GCLP_HICONSM = -34;
inline constexpr int GCL_HICONSM = -34;

// ---- Queue -------------------------------------------------------------------------------
inline constexpr UINT PM_NOREMOVE = 0x0000;
// WM_PAINT is an exception: even with this flag it stays pending until the update region is
// validated.
inline constexpr UINT PM_REMOVE = 0x0001;
inline constexpr UINT PM_NOYIELD = 0x0002;

inline constexpr UINT QS_KEY = 0x0001;
inline constexpr UINT QS_MOUSEMOVE = 0x0002;
inline constexpr UINT QS_MOUSEBUTTON = 0x0004;
inline constexpr UINT QS_POSTMESSAGE = 0x0008;
inline constexpr UINT QS_TIMER = 0x0010;
inline constexpr UINT QS_PAINT = 0x0020;
inline constexpr UINT QS_SENDMESSAGE = 0x0040;
inline constexpr UINT QS_HOTKEY = 0x0080;
inline constexpr UINT QS_ALLPOSTMESSAGE = 0x0100;
inline constexpr UINT QS_MOUSE = QS_MOUSEMOVE | QS_MOUSEBUTTON;
inline constexpr UINT QS_INPUT = QS_MOUSE | QS_KEY;
inline constexpr UINT QS_ALLEVENTS = QS_INPUT | QS_POSTMESSAGE | QS_TIMER | QS_PAINT | QS_HOTKEY;
// Evaluates to 0xFF: QS_ALLEVENTS is 0xBF and QS_SENDMESSAGE adds 0x40. QS_ALLPOSTMESSAGE (0x0100)
// is in neither mask and must be added explicitly.
inline constexpr UINT QS_ALLINPUT = QS_ALLEVENTS | QS_SENDMESSAGE;

// InSendMessageEx
inline constexpr DWORD ISMEX_NOSEND = 0;
inline constexpr DWORD ISMEX_SEND = 1;
// A flag that comes together with ISMEX_SEND. The sender is still blocked only when the result
// masked with both bits equals ISMEX_SEND; 9 means it has already been answered.
inline constexpr DWORD ISMEX_REPLIED = 8;

// SendMessageTimeout
inline constexpr UINT SMTO_NORMAL = 0;
inline constexpr UINT SMTO_BLOCK = 1;
inline constexpr UINT SMTO_ABORTIFHUNG = 2;

// MsgWaitForMultipleObjects: the result when a message is waiting is WAIT_OBJECT_0 + count.
inline constexpr DWORD MWMO_WAITALL = 0x0001;
inline constexpr DWORD MWMO_ALERTABLE = 0x0002;
// Returns also for input that was already seen but left in the queue, for instance by PeekMessage
// with PM_NOREMOVE. Without it the wait can sleep while such messages are pending.
inline constexpr DWORD MWMO_INPUTAVAILABLE = 0x0004;

// ---- Keyboard ----------------------------------------------------------------------------
inline constexpr int VK_LBUTTON = 0x01;
inline constexpr int VK_RBUTTON = 0x02;
inline constexpr int VK_CANCEL = 0x03;
inline constexpr int VK_MBUTTON = 0x04;
inline constexpr int VK_BACK = 0x08;
inline constexpr int VK_TAB = 0x09;
inline constexpr int VK_CLEAR = 0x0C;
inline constexpr int VK_RETURN = 0x0D;
inline constexpr int VK_SHIFT = 0x10;
inline constexpr int VK_CONTROL = 0x11;
// The Alt key.
inline constexpr int VK_MENU = 0x12;
inline constexpr int VK_PAUSE = 0x13;
inline constexpr int VK_CAPITAL = 0x14;
inline constexpr int VK_ESCAPE = 0x1B;
inline constexpr int VK_SPACE = 0x20;
inline constexpr int VK_PRIOR = 0x21;
inline constexpr int VK_NEXT = 0x22;
inline constexpr int VK_END = 0x23;
inline constexpr int VK_HOME = 0x24;
inline constexpr int VK_LEFT = 0x25;
inline constexpr int VK_UP = 0x26;
inline constexpr int VK_RIGHT = 0x27;
inline constexpr int VK_DOWN = 0x28;
inline constexpr int VK_SELECT = 0x29;
inline constexpr int VK_PRINT = 0x2A;
inline constexpr int VK_EXECUTE = 0x2B;
inline constexpr int VK_SNAPSHOT = 0x2C;
inline constexpr int VK_INSERT = 0x2D;
inline constexpr int VK_DELETE = 0x2E;
inline constexpr int VK_HELP = 0x2F;
// '0'..'9' are 0x30..0x39 and 'A'..'Z' 0x41..0x5A.
inline constexpr int VK_LWIN = 0x5B;
inline constexpr int VK_RWIN = 0x5C;
inline constexpr int VK_APPS = 0x5D;
// The digits are contiguous, so vk - VK_NUMPAD0 gives the number: 0x67 is 7. With Num Lock off the
// same keys report VK_INSERT, VK_END, the arrows and so on.
inline constexpr int VK_NUMPAD0 = 0x60;
inline constexpr int VK_NUMPAD1 = 0x61;
inline constexpr int VK_NUMPAD2 = 0x62;
inline constexpr int VK_NUMPAD3 = 0x63;
inline constexpr int VK_NUMPAD4 = 0x64;
inline constexpr int VK_NUMPAD5 = 0x65;
inline constexpr int VK_NUMPAD6 = 0x66;
inline constexpr int VK_NUMPAD7 = 0x67;
inline constexpr int VK_NUMPAD8 = 0x68;
inline constexpr int VK_NUMPAD9 = 0x69;
inline constexpr int VK_MULTIPLY = 0x6A;
inline constexpr int VK_ADD = 0x6B;
inline constexpr int VK_SEPARATOR = 0x6C;
inline constexpr int VK_SUBTRACT = 0x6D;
inline constexpr int VK_DECIMAL = 0x6E;
inline constexpr int VK_DIVIDE = 0x6F;
// Function key n is VK_F1 + n - 1, so F10 is 0x79.
inline constexpr int VK_F1 = 0x70;
inline constexpr int VK_F2 = 0x71;
inline constexpr int VK_F3 = 0x72;
inline constexpr int VK_F4 = 0x73;
inline constexpr int VK_F5 = 0x74;
inline constexpr int VK_F6 = 0x75;
inline constexpr int VK_F7 = 0x76;
inline constexpr int VK_F8 = 0x77;
inline constexpr int VK_F9 = 0x78;
inline constexpr int VK_F10 = 0x79;
inline constexpr int VK_F11 = 0x7A;
inline constexpr int VK_F12 = 0x7B;
inline constexpr int VK_F13 = 0x7C;
inline constexpr int VK_F14 = 0x7D;
inline constexpr int VK_F15 = 0x7E;
inline constexpr int VK_F16 = 0x7F;
inline constexpr int VK_NUMLOCK = 0x90;
inline constexpr int VK_SCROLL = 0x91;
// The left and right codes are for GetKeyState and GetAsyncKeyState. Key messages carry the
// neutral VK_SHIFT, VK_CONTROL or VK_MENU in wParam.
inline constexpr int VK_LSHIFT = 0xA0;
inline constexpr int VK_RSHIFT = 0xA1;
inline constexpr int VK_LCONTROL = 0xA2;
inline constexpr int VK_RCONTROL = 0xA3;
inline constexpr int VK_LMENU = 0xA4;
inline constexpr int VK_RMENU = 0xA5;
inline constexpr int VK_OEM_1 = 0xBA;       // ';:'
inline constexpr int VK_OEM_PLUS = 0xBB;    // '=+'
inline constexpr int VK_OEM_COMMA = 0xBC;
inline constexpr int VK_OEM_MINUS = 0xBD;
inline constexpr int VK_OEM_PERIOD = 0xBE;
inline constexpr int VK_OEM_2 = 0xBF;       // '/?'
inline constexpr int VK_OEM_3 = 0xC0;       // '`~'
inline constexpr int VK_OEM_4 = 0xDB;       // '[{'
inline constexpr int VK_OEM_5 = 0xDC;       // '\|'
inline constexpr int VK_OEM_6 = 0xDD;       // ']}'
inline constexpr int VK_OEM_7 = 0xDE;       // quote
inline constexpr int VK_OEM_102 = 0xE2;

// Key state bits in the lParam of key messages.
inline constexpr LPARAM KF_EXTENDED = 0x0100;
// These masks fit the high word of lParam, so shift right by 16 first: KF_REPEAT is bit 30 of the
// full value, 0x40000000. Applied to the unshifted lParam they would test the repeat count.
inline constexpr LPARAM KF_ALTDOWN = 0x2000;
inline constexpr LPARAM KF_REPEAT = 0x4000;
inline constexpr LPARAM KF_UP = 0x8000;

// RegisterHotKey modifiers
inline constexpr UINT MOD_ALT = 0x0001;
// Not interchangeable with the MK_ bits: control is 2 here and 8 in MK_CONTROL, although shift is
// 4 in both.
inline constexpr UINT MOD_CONTROL = 0x0002;
inline constexpr UINT MOD_SHIFT = 0x0004;
inline constexpr UINT MOD_WIN = 0x0008;

// MapVirtualKey
inline constexpr UINT MAPVK_VK_TO_VSC = 0;
inline constexpr UINT MAPVK_VSC_TO_VK = 1;
inline constexpr UINT MAPVK_VK_TO_CHAR = 2;

// keybd_event / mouse_event
inline constexpr DWORD KEYEVENTF_EXTENDEDKEY = 0x0001;
// Without this bit keybd_event presses the key. Each simulated press needs a matching release, or
// the key stays down for later input.
inline constexpr DWORD KEYEVENTF_KEYUP = 0x0002;
inline constexpr DWORD MOUSEEVENTF_MOVE = 0x0001;
inline constexpr DWORD MOUSEEVENTF_LEFTDOWN = 0x0002;
inline constexpr DWORD MOUSEEVENTF_LEFTUP = 0x0004;
inline constexpr DWORD MOUSEEVENTF_RIGHTDOWN = 0x0008;
inline constexpr DWORD MOUSEEVENTF_RIGHTUP = 0x0010;
inline constexpr DWORD MOUSEEVENTF_MIDDLEDOWN = 0x0020;
inline constexpr DWORD MOUSEEVENTF_MIDDLEUP = 0x0040;
// Makes dx and dy positions on a 0 to 65535 scale across the primary screen, so 32768 is about the
// middle. Without it they are relative movements.
inline constexpr DWORD MOUSEEVENTF_ABSOLUTE = 0x8000;

// ---- Mouse -------------------------------------------------------------------------------
inline constexpr WPARAM MK_LBUTTON = 0x0001;
inline constexpr WPARAM MK_RBUTTON = 0x0002;
inline constexpr WPARAM MK_SHIFT = 0x0004;
inline constexpr WPARAM MK_CONTROL = 0x0008;
inline constexpr WPARAM MK_MBUTTON = 0x0010;
// One notch of the wheel. Finer devices report fractions, so add up the distances and act on each
// full 120: three steps of 40 make one notch.
inline constexpr int WHEEL_DELTA = 120;

// ---- Cursors -----------------------------------------------------------------------------
inline const LPCSTR IDC_ARROW = reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(32512));
// A resource number stored in a pointer, not a string. It may be passed to LoadCursor but must not
// be dereferenced, printed or compared with strcmp.
inline const LPCSTR IDC_IBEAM = reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(32513));
inline const LPCSTR IDC_WAIT = reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(32514));
inline const LPCSTR IDC_CROSS = reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(32515));
inline const LPCSTR IDC_UPARROW = reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(32516));
inline const LPCSTR IDC_SIZE = reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(32640));
inline const LPCSTR IDC_ICON = reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(32641));
inline const LPCSTR IDC_SIZENWSE = reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(32642));
inline const LPCSTR IDC_SIZENESW = reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(32643));
inline const LPCSTR IDC_SIZEWE = reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(32644));
inline const LPCSTR IDC_SIZENS = reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(32645));
inline const LPCSTR IDC_SIZEALL = reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(32646));
inline const LPCSTR IDC_NO = reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(32648));
inline const LPCSTR IDC_HAND = reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(32649));
inline const LPCSTR IDC_APPSTARTING = reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(32650));
inline const LPCSTR IDC_HELP = reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(32651));

// ---- System metrics ----------------------------------------------------------------------
inline constexpr int SM_CXSCREEN = 0;
inline constexpr int SM_CYSCREEN = 1;
// The width of a vertical scroll bar; SM_CYHSCROLL is the height of a horizontal one. These are
// the two usually needed when laying out a client area.
inline constexpr int SM_CXVSCROLL = 2;
inline constexpr int SM_CYHSCROLL = 3;
inline constexpr int SM_CYCAPTION = 4;
inline constexpr int SM_CXBORDER = 5;
inline constexpr int SM_CYBORDER = 6;
inline constexpr int SM_CXDLGFRAME = 7;
inline constexpr int SM_CXFIXEDFRAME = 7;
inline constexpr int SM_CYDLGFRAME = 8;
inline constexpr int SM_CYFIXEDFRAME = 8;
inline constexpr int SM_CYVTHUMB = 9;
inline constexpr int SM_CXHTHUMB = 10;
inline constexpr int SM_CXICON = 11;
inline constexpr int SM_CYICON = 12;
inline constexpr int SM_CXCURSOR = 13;
inline constexpr int SM_CYCURSOR = 14;
inline constexpr int SM_CYMENU = 15;
// The client area of a maximized window on the primary screen, smaller than SM_CXSCREEN by
// SM_CYSCREEN because of the title bar and taskbar.
inline constexpr int SM_CXFULLSCREEN = 16;
inline constexpr int SM_CYFULLSCREEN = 17;
inline constexpr int SM_CYKANJIWINDOW = 18;
inline constexpr int SM_MOUSEPRESENT = 19;
inline constexpr int SM_CYVSCROLL = 20;
inline constexpr int SM_CXHSCROLL = 21;
inline constexpr int SM_DEBUG = 22;
inline constexpr int SM_SWAPBUTTON = 23;
inline constexpr int SM_CXMIN = 28;
inline constexpr int SM_CYMIN = 29;
inline constexpr int SM_CXSIZE = 30;
inline constexpr int SM_CYSIZE = 31;
inline constexpr int SM_CXFRAME = 32;
inline constexpr int SM_CXSIZEFRAME = 32;
inline constexpr int SM_CYFRAME = 33;
inline constexpr int SM_CYSIZEFRAME = 33;
inline constexpr int SM_CXMINTRACK = 34;
inline constexpr int SM_CYMINTRACK = 35;
inline constexpr int SM_CXDOUBLECLK = 36;
inline constexpr int SM_CYDOUBLECLK = 37;
inline constexpr int SM_CXICONSPACING = 38;
inline constexpr int SM_CYICONSPACING = 39;
inline constexpr int SM_MENUDROPALIGNMENT = 40;
inline constexpr int SM_CMOUSEBUTTONS = 43;
inline constexpr int SM_CXEDGE = 45;
inline constexpr int SM_CYEDGE = 46;
inline constexpr int SM_CXSMICON = 49;
inline constexpr int SM_CYSMICON = 50;
inline constexpr int SM_CYSMCAPTION = 51;
inline constexpr int SM_CXSMSIZE = 52;
inline constexpr int SM_CYSMSIZE = 53;
inline constexpr int SM_CXMENUSIZE = 54;
inline constexpr int SM_CYMENUSIZE = 55;
inline constexpr int SM_CXMAXIMIZED = 61;
inline constexpr int SM_CYMAXIMIZED = 62;
inline constexpr int SM_CLEANBOOT = 67;
inline constexpr int SM_CXDRAG = 68;
inline constexpr int SM_CYDRAG = 69;
inline constexpr int SM_NETWORK = 63;
inline constexpr int SM_SECURE = 44;
inline constexpr int SM_MOUSEWHEELPRESENT = 75;
// The origin of the rectangle around all monitors, which may be negative. With a 1280-wide monitor
// left of a 1920-wide primary one it is -1280, and SM_CXVIRTUALSCREEN is 3200.
inline constexpr int SM_XVIRTUALSCREEN = 76;
inline constexpr int SM_YVIRTUALSCREEN = 77;
inline constexpr int SM_CXVIRTUALSCREEN = 78;
inline constexpr int SM_CYVIRTUALSCREEN = 79;
inline constexpr int SM_CMONITORS = 80;

// ---- SystemParametersInfo ----------------------------------------------------------------
inline constexpr UINT SPI_GETBEEP = 0x0001;
// The action decides what SystemParametersInfo does with its other arguments: a get usually writes
// through pv_param, while a simple set such as this takes its value in ui_param.
inline constexpr UINT SPI_SETBEEP = 0x0002;
inline constexpr UINT SPI_GETMOUSE = 0x0003;
inline constexpr UINT SPI_GETBORDER = 0x0005;
inline constexpr UINT SPI_GETKEYBOARDSPEED = 0x000A;
inline constexpr UINT SPI_GETSCREENSAVETIMEOUT = 0x000E;
inline constexpr UINT SPI_SETSCREENSAVETIMEOUT = 0x000F;
inline constexpr UINT SPI_GETSCREENSAVEACTIVE = 0x0010;
inline constexpr UINT SPI_SETSCREENSAVEACTIVE = 0x0011;
inline constexpr UINT SPI_SETDESKWALLPAPER = 0x0014;
inline constexpr UINT SPI_GETKEYBOARDDELAY = 0x0016;
inline constexpr UINT SPI_GETICONTITLEWRAP = 0x0019;
inline constexpr UINT SPI_GETMENUDROPALIGNMENT = 0x001B;
inline constexpr UINT SPI_SETDOUBLECLICKTIME = 0x0020;
inline constexpr UINT SPI_GETICONTITLELOGFONT = 0x001F;
inline constexpr UINT SPI_GETFASTTASKSWITCH = 0x0023;
inline constexpr UINT SPI_GETNONCLIENTMETRICS = 0x0029;
// pv_param points to a RECT that receives the primary screen without the taskbar, in screen
// coordinates.
inline constexpr UINT SPI_GETWORKAREA = 0x0030;
inline constexpr UINT SPI_GETSHOWSOUNDS = 0x0038;
inline constexpr UINT SPI_SETSCREENSAVERRUNNING = 0x0061;
inline constexpr UINT SPI_SCREENSAVERRUNNING = 0x0061;
inline constexpr UINT SPI_GETSCREENSAVERRUNNING = 0x0072;
inline constexpr UINT SPI_GETLOWPOWERTIMEOUT = 0x004F;
inline constexpr UINT SPI_GETPOWEROFFTIMEOUT = 0x0050;
inline constexpr UINT SPI_SETLOWPOWERTIMEOUT = 0x0051;
inline constexpr UINT SPI_SETPOWEROFFTIMEOUT = 0x0052;
inline constexpr UINT SPI_GETLOWPOWERACTIVE = 0x0053;
inline constexpr UINT SPI_GETPOWEROFFACTIVE = 0x0054;
inline constexpr UINT SPI_SETLOWPOWERACTIVE = 0x0055;
inline constexpr UINT SPI_SETPOWEROFFACTIVE = 0x0056;
// These bits go in the win_ini argument and matter for set actions: this one stores the change in
// the user profile, and SPIF_SENDCHANGE announces it with WM_SETTINGCHANGE.
inline constexpr UINT SPIF_UPDATEINIFILE = 0x0001;
inline constexpr UINT SPIF_SENDWININICHANGE = 0x0002;
inline constexpr UINT SPIF_SENDCHANGE = SPIF_SENDWININICHANGE;

// ---- Redraw and painting -----------------------------------------------------------------
inline constexpr UINT RDW_INVALIDATE = 0x0001;
inline constexpr UINT RDW_INTERNALPAINT = 0x0002;
// Takes effect only together with RDW_INVALIDATE.
inline constexpr UINT RDW_ERASE = 0x0004;
inline constexpr UINT RDW_VALIDATE = 0x0008;
inline constexpr UINT RDW_NOINTERNALPAINT = 0x0010;
inline constexpr UINT RDW_NOERASE = 0x0020;
inline constexpr UINT RDW_NOCHILDREN = 0x0040;
inline constexpr UINT RDW_ALLCHILDREN = 0x0080;
// Makes affected windows receive WM_PAINT before RedrawWindow returns, so the caller must be ready
// for its paint handler to run inside the call.
inline constexpr UINT RDW_UPDATENOW = 0x0100;
inline constexpr UINT RDW_ERASENOW = 0x0200;
inline constexpr UINT RDW_FRAME = 0x0400;
inline constexpr UINT RDW_NOFRAME = 0x0800;

// GetDCEx
inline constexpr DWORD DCX_WINDOW = 0x00000001;
inline constexpr DWORD DCX_CACHE = 0x00000002;
inline constexpr DWORD DCX_NORESETATTRS = 0x00000004;
inline constexpr DWORD DCX_CLIPCHILDREN = 0x00000008;
inline constexpr DWORD DCX_CLIPSIBLINGS = 0x00000010;
inline constexpr DWORD DCX_PARENTCLIP = 0x00000020;
// Decides, with DCX_INTERSECTRGN, how GetDCEx applies its clip region: removed from the visible
// area or used to limit it.
inline constexpr DWORD DCX_EXCLUDERGN = 0x00000040;
inline constexpr DWORD DCX_INTERSECTRGN = 0x00000080;
inline constexpr DWORD DCX_LOCKWINDOWUPDATE = 0x00000400;
inline constexpr DWORD DCX_VALIDATE = 0x00200000;

// ScrollWindowEx
inline constexpr UINT SW_SCROLLCHILDREN = 0x0001;
inline constexpr UINT SW_INVALIDATE = 0x0002;
// Needs SW_INVALIDATE as well. These flags are for ScrollWindowEx and overlap the ShowWindow
// commands numerically.
inline constexpr UINT SW_ERASE = 0x0004;


// ---- Hooks (the pre-dispatch filter of the program's own queue) -------------------------
inline constexpr int WH_MSGFILTER = -1;
inline constexpr int WH_GETMESSAGE = 3;
inline constexpr int WH_CALLWNDPROC = 4;
inline constexpr int WH_KEYBOARD = 2;
inline constexpr int WH_MOUSE = 7;
inline constexpr int HC_ACTION = 0;

// ---- Classes -----------------------------------------------------------------------------
ATOM RegisterClass(const WNDCLASS* wc);
ATOM RegisterClassEx(const WNDCLASSEX* wc);
// Fails while a window of the class still exists, so destroy the windows first.
BOOL UnregisterClass(LPCSTR class_name, HINSTANCE inst);
// The class is looked up for `inst` first, then among system and global classes.
BOOL GetClassInfo(HINSTANCE inst, LPCSTR class_name, WNDCLASS* out);
BOOL GetClassInfoEx(HINSTANCE inst, LPCSTR class_name, WNDCLASSEX* out);
// size counts the terminating zero but the result does not: "Edit" needs 5 bytes and returns 4.
// Longer names are cut to fit.
int GetClassName(HWND hwnd, LPSTR buf, int size);
ULONG_PTR GetClassLongPtr(HWND hwnd, int index);
// Changes the class, not one window. A new GCLP_WNDPROC applies to windows created afterwards,
// while existing ones keep their procedure.
ULONG_PTR SetClassLongPtr(HWND hwnd, int index, LONG_PTR value);
DWORD GetClassLong(HWND hwnd, int index);
DWORD SetClassLong(HWND hwnd, int index, LONG value);

// ---- Windows -----------------------------------------------------------------------------
HWND CreateWindowEx(DWORD ex_style, LPCSTR class_name, LPCSTR title, DWORD style, int x, int y,
                    int width, int height, HWND parent, HMENU menu, HINSTANCE inst, LPVOID param);
// CreateWindowEx with an extended style of 0. The window procedure already runs before either call
// returns, so handlers for the creation messages must use their hwnd argument and not a variable
// that is still to receive the result.
HWND CreateWindow(LPCSTR class_name, LPCSTR title, DWORD style, int x, int y, int width,
                  int height, HWND parent, HMENU menu, HINSTANCE inst, LPVOID param);
// Must be called on the thread that created the window. WM_DESTROY and WM_NCDESTROY are handled
// before it returns, so data freed there must not be used afterwards.
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
// Also requires every parent to be visible, but a window that is fully covered by others still
// counts as visible.
BOOL IsWindowVisible(HWND hwnd);
BOOL IsWindowEnabled(HWND hwnd);
BOOL IsChild(HWND parent, HWND hwnd);
BOOL IsIconic(HWND hwnd);
BOOL IsZoomed(HWND hwnd);
BOOL EnableWindow(HWND hwnd, BOOL enable);  // returns TRUE when it was disabled before
BOOL ShowWindow(HWND hwnd, int cmd);        // returns TRUE when it was visible before
// Sends WM_PAINT straight to the window procedure, past the queue, and does nothing when the
// update region is empty.
BOOL UpdateWindow(HWND hwnd);
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
BOOL SetWindowPos(HWND hwnd, HWND insert_after, int x, int y, int cx, int cy, UINT flags);
BOOL BringWindowToTop(HWND hwnd);
// The left and top are 0, so right and bottom are the client width and height. GetWindowRect gives
// screen coordinates, where the size must be computed by subtraction.
BOOL GetClientRect(HWND hwnd, LPRECT out);
BOOL GetWindowRect(HWND hwnd, LPRECT out);
BOOL ClientToScreen(HWND hwnd, LPPOINT pt);
BOOL ScreenToClient(HWND hwnd, LPPOINT pt);
// A null window stands for the screen. A RECT can be converted as two points with a count of 2.
int MapWindowPoints(HWND from, HWND to, LPPOINT pts, UINT count);
// Turns a wanted client rectangle into a window rectangle. If the frame were 4 pixels and the
// caption 20, then 0, 0, 640, 480 would become -4, -24, 644, 484, a window of 648 by 508. Pass the
// differences as the size, not right and bottom.
BOOL AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu);
BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD ex_style);
HWND GetParent(HWND hwnd);    // the parent of a child, the owner of a top-level window
HWND SetParent(HWND hwnd, HWND parent);
HWND GetAncestor(HWND hwnd, UINT flags);
HWND GetWindow(HWND hwnd, UINT cmd);
HWND GetTopWindow(HWND hwnd);
HWND GetNextWindow(HWND hwnd, UINT cmd);
HWND GetDesktopWindow();
HWND GetLastActivePopup(HWND hwnd);
// The callback returns TRUE to continue and FALSE to stop the enumeration.
BOOL EnumWindows(WNDENUMPROC proc, LPARAM param);
BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM param);
BOOL EnumThreadWindows(DWORD thread_id, WNDENUMPROC proc, LPARAM param);
HWND WindowFromPoint(POINT screen_pt);
HWND ChildWindowFromPoint(HWND parent, POINT client_pt);
// Top-level windows by class and/or title (null matches anything), also those of other
// programs running on the same root. A window of another program is a proxy handle:
// IsWindow, GetWindowText, GetClassName, SetForegroundWindow, BringWindowToTop,
// ShowWindow and PostMessage (WM_CLOSE and the like) work on it.
HWND FindWindow(LPCSTR class_name, LPCSTR title);
// To go through several matches, pass the previous result as child_after; null starts with the
// first child.
HWND FindWindowEx(HWND parent, HWND child_after, LPCSTR class_name, LPCSTR title);
DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD process_id);

LONG_PTR GetWindowLongPtr(HWND hwnd, int index);
// Returns the previous value, which may itself be 0, so clear the last error beforehand to tell
// that from failure. When replacing GWLP_WNDPROC, keep the returned procedure and forward to it
// through CallWindowProc.
LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value);
LONG GetWindowLong(HWND hwnd, int index);
// Carries a LONG, which is 32 bits on Windows. Pointers and handles belong in SetWindowLongPtr,
// since a 64-bit value would be cut.
LONG SetWindowLong(HWND hwnd, int index, LONG value);
WORD GetWindowWord(HWND hwnd, int index);
WORD SetWindowWord(HWND hwnd, int index, WORD value);
BOOL SetWindowText(HWND hwnd, LPCSTR text);
int GetWindowText(HWND hwnd, LPSTR buf, int size);
int GetWindowTextLength(HWND hwnd);
// Stores only the handle. Remove the entry with RemoveProp before the window is gone, and free
// what it refers to separately.
BOOL SetProp(HWND hwnd, LPCSTR name, HANDLE data);
HANDLE GetProp(HWND hwnd, LPCSTR name);
HANDLE RemoveProp(HWND hwnd, LPCSTR name);
BOOL FlashWindow(HWND hwnd, BOOL invert);

LRESULT CALLBACK DefWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

// ---- Activation, focus, capture ----------------------------------------------------------
HWND SetFocus(HWND hwnd);
HWND GetFocus();
HWND SetActiveWindow(HWND hwnd);
HWND GetActiveWindow();
HWND GetForegroundWindow();
BOOL SetForegroundWindow(HWND hwnd);
// Pair with ReleaseCapture, normally from button-down to button-up, so that a drag keeps getting
// mouse moves outside the window.
HWND SetCapture(HWND hwnd);
BOOL ReleaseCapture();
HWND GetCapture();

// ---- Messages ----------------------------------------------------------------------------
BOOL GetMessage(LPMSG msg, HWND hwnd, UINT filter_min, UINT filter_max);
// FALSE means that no message was waiting, not that the program should end. A loop built on this
// must check for WM_QUIT itself.
BOOL PeekMessage(LPMSG msg, HWND hwnd, UINT filter_min, UINT filter_max, UINT remove);
// Returns before the message is handled, so a pointer in wp or lp must not refer to the caller's
// stack.
BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
BOOL PostThreadMessage(DWORD thread_id, UINT msg, WPARAM wp, LPARAM lp);
// For a window of the same thread this is a direct call of its procedure, so handlers can be
// re-entered before the current one finishes.
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
LRESULT SendMessageTimeout(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT flags,
                           UINT timeout_ms, DWORD_PTR* result);
BOOL SendNotifyMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
BOOL ReplyMessage(LRESULT result);
BOOL InSendMessage();
DWORD InSendMessageEx(LPVOID reserved);
// Only requests WM_QUIT and returns at once; messages already posted are still retrieved first.
void PostQuitMessage(int exit_code);
// Leaves msg unchanged and posts the character as a new message. Call it before DispatchMessage so
// the character is queued before the key handler runs.
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessage(const MSG* msg);
BOOL WaitMessage();
DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL wait_all,
                                DWORD timeout_ms, DWORD wake_mask);
DWORD MsgWaitForMultipleObjectsEx(DWORD count, const HANDLE* handles, DWORD timeout_ms,
                                  DWORD wake_mask, DWORD flags);
DWORD GetQueueStatus(UINT flags);  // high word: kinds waiting; low word: kinds new since last call
BOOL GetInputState();
// A millisecond count that wraps around. Subtract two values as unsigned numbers and compare the
// difference, not the times themselves.
LONG GetMessageTime();
DWORD GetMessagePos();
LPARAM GetMessageExtraInfo();
UINT RegisterWindowMessage(LPCSTR name);  // 0xC000..0xFFFF, the same number for the same name
BOOL IsWindowUnicode(HWND hwnd);

// The pre-dispatch filter: WH_GETMESSAGE (and WH_MSGFILTER, WH_KEYBOARD, WH_MOUSE, recorded
// only) for the calling thread's queue. A WH_GETMESSAGE hook gets (HC_ACTION, PM_REMOVE or
// PM_NOREMOVE, MSG*) and may change the message; setting message to WM_NULL discards it.
HHOOK SetWindowsHookEx(int id, HOOKPROC proc, HINSTANCE inst, DWORD thread_id);
BOOL UnhookWindowsHookEx(HHOOK hook);
// Hand on the same code, wp and lp; a hook that gets a negative code should do this without
// processing.
LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wp, LPARAM lp);

// ---- Timers ------------------------------------------------------------------------------
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse_ms, TIMERPROC proc);
// A WM_TIMER already in the queue is not removed, so one may still arrive afterwards. For a timer
// set with a null window, use the id that SetTimer returned.
BOOL KillTimer(HWND hwnd, UINT_PTR id);

// ---- Painting ----------------------------------------------------------------------------
HDC GetDC(HWND hwnd);        // null: the whole screen
HDC GetWindowDC(HWND hwnd);
HDC GetDCEx(HWND hwnd, HRGN clip, DWORD flags);
// Goes with GetDC, GetWindowDC and GetDCEx. A context from BeginPaint is given back through
// EndPaint instead.
int ReleaseDC(HWND hwnd, HDC dc);
HWND WindowFromDC(HDC dc);
// Clips drawing to the update region and validates it, so it belongs in a WM_PAINT handler; for
// drawing at other times use GetDC.
HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT ps);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps);
// A null rect marks the whole client area. Nothing is drawn yet: areas accumulate until the next
// WM_PAINT.
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
BOOL InvalidateRgn(HWND hwnd, HRGN rgn, BOOL erase);
BOOL ValidateRect(HWND hwnd, const RECT* rect);
BOOL ValidateRgn(HWND hwnd, HRGN rgn);
BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL erase);
int GetUpdateRgn(HWND hwnd, HRGN rgn, BOOL erase);
BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN rgn, UINT flags);
BOOL ScrollWindow(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip);
int ScrollWindowEx(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip,
                   HRGN update_rgn, LPRECT update_rect, UINT flags);
BOOL LockWindowUpdate(HWND hwnd);

// ---- Caret -------------------------------------------------------------------------------
BOOL CreateCaret(HWND hwnd, HBITMAP bitmap, int width, int height);
// The caret is shared, so create it on WM_SETFOCUS and destroy it on WM_KILLFOCUS.
BOOL DestroyCaret();
BOOL ShowCaret(HWND hwnd);
// Hiding is cumulative: two calls need two ShowCaret calls before the caret shows again.
BOOL HideCaret(HWND hwnd);
BOOL SetCaretPos(int x, int y);
BOOL GetCaretPos(LPPOINT pt);
UINT GetCaretBlinkTime();
BOOL SetCaretBlinkTime(UINT ms);

// ---- Input -------------------------------------------------------------------------------
SHORT GetKeyState(int vk);        // high bit: down; low bit: toggled
SHORT GetAsyncKeyState(int vk);   // high bit: down now; low bit: pressed since the last call
BOOL GetKeyboardState(PBYTE keys);  // 256 bytes
BOOL SetKeyboardState(PBYTE keys);
UINT MapVirtualKey(UINT code, UINT map_type);
// The low byte is the virtual key and the high byte the shift state. On a US layout 'A' gives
// 0x0141, Shift plus 0x41; -1 means no key produces the character.
SHORT VkKeyScan(CHAR ch);
int GetKeyNameText(LONG lparam, LPSTR buf, int size);
void keybd_event(BYTE vk, BYTE scan, DWORD flags, ULONG_PTR extra);
void mouse_event(DWORD flags, DWORD dx, DWORD dy, DWORD data, ULONG_PTR extra);
UINT GetDoubleClickTime();
BOOL SetDoubleClickTime(UINT ms);
BOOL SwapMouseButton(BOOL swap);
BOOL RegisterHotKey(HWND hwnd, int id, UINT modifiers, UINT vk);  // recorded as an event
BOOL UnregisterHotKey(HWND hwnd, int id);
// A null rect releases the cursor again. The rectangle is in screen coordinates, so convert a
// client area first.
BOOL ClipCursor(const RECT* rect);
BOOL GetClipCursor(LPRECT rect);

// ---- Cursors -----------------------------------------------------------------------------
// System cursors with a null instance (IDC_*); a program's own cursors come from its
// resources. The resource id 130 of a program is the usual fully transparent cursor.
HCURSOR LoadCursor(HINSTANCE inst, LPCSTR name);
// Returns the previous cursor, and null removes the cursor from the screen. The choice lasts until
// the next WM_SETCURSOR changes it.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
int ShowCursor(BOOL show);  // the new display count; the cursor shows while it is >= 0
BOOL GetCursorPos(LPPOINT pt);
BOOL SetCursorPos(int x, int y);  // clamped to the screen

// ---- System settings ---------------------------------------------------------------------
int GetSystemMetrics(int index);
BOOL SystemParametersInfo(UINT action, UINT ui_param, PVOID pv_param, UINT win_ini);
DWORD GetSysColor(int index);
// The brush belongs to the system, so the caller must not delete it.
HBRUSH GetSysColorBrush(int index);
BOOL SetSysColors(int count, const int* indexes, const COLORREF* colors);
