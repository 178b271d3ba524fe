// MessageBox: a modal dialog built at run time. Headless with no scripted answer due,
// it answers at once with its default button. Every box is one event line.
#include <algorithm>
#include <string>
#include <vector>

#include "kernel/eventlog.h"
#include "user/dialogs/common.h"
#include "user/dialogs/dialog_internal.h"
#include "user/dialogs/dialogs.h"
#include "user/dialogs/resources.h"

namespace plat::dlg {

namespace {

// Turns a message text, a caption and a set of MB_ flags into one button id. MessageBoxEx first
// decodes the flags into a BoxSpec, and if the box answers itself it needs nothing more. Otherwise
// layout_for works out every rectangle in pixels before a window exists, the template carries only
// the frame, and box_proc creates the controls from those rectangles when the dialog starts. Both
// halves share one BoxState, passed by pointer through the dialog's init parameter. Both paths
// meet again at the event line.
struct BoxSpec {
  std::string text;
  std::vector<int> buttons;
  int def = 0;       // index into buttons
  int icon_id = 0;   // system icon id, 0: none
};

// The default "0" also covers the result of a dialog that failed to run.
const char* answer_name(int id) {
  switch (id) {
    case IDOK: return "IDOK";
    case IDCANCEL: return "IDCANCEL";
    case IDABORT: return "IDABORT";
    case IDRETRY: return "IDRETRY";
    case IDIGNORE: return "IDIGNORE";
    case IDYES: return "IDYES";
    case IDNO: return "IDNO";
    case IDCLOSE: return "IDCLOSE";
    case IDHELP: return "IDHELP";
    default: return "0";
  }
}

// The ampersand marks the letter that works as the button's keyboard mnemonic.
const char* button_text(int id) {
  switch (id) {
    case IDOK: return "OK";
    case IDCANCEL: return "Cancel";
    case IDABORT: return "&Abort";
    case IDRETRY: return "&Retry";
    case IDIGNORE: return "&Ignore";
    case IDYES: return "&Yes";
    case IDNO: return "&No";
    case IDHELP: return "Help";
    default: return "";
  }
}

// Always yields at least one button and a def inside the list, so callers index buttons[def]
// without a check. Null text becomes empty.
BoxSpec spec_for(const char* text, UINT type) {
  BoxSpec s;
  s.text = text ? text : "";
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: s.buttons = {IDOK, IDCANCEL}; break;
    case MB_ABORTRETRYIGNORE: s.buttons = {IDABORT, IDRETRY, IDIGNORE}; break;
    case MB_YESNOCANCEL: s.buttons = {IDYES, IDNO, IDCANCEL}; break;
    case MB_YESNO: s.buttons = {IDYES, IDNO}; break;
    case MB_RETRYCANCEL: s.buttons = {IDRETRY, IDCANCEL}; break;
    default: s.buttons = {IDOK}; break;
  }
  // Added before the default is worked out, so the default index can also land on Help.
  if (type & MB_HELP) s.buttons.push_back(IDHELP);
  // The default-button flags count in steps of 0x100: MB_DEFBUTTON3 is 0x200, giving index 2. In a
  // Yes/No box that is past the end, so the default falls back to index 0, Yes.
  int d = static_cast<int>((type & MB_DEFMASK) >> 8);
  s.def = d < static_cast<int>(s.buttons.size()) ? d : 0;
  switch (type & MB_ICONMASK) {
    case MB_ICONHAND: s.icon_id = 32513; break;
    case MB_ICONQUESTION: s.icon_id = 32514; break;
    case MB_ICONEXCLAMATION: s.icon_id = 32515; break;
    case MB_ICONASTERISK: s.icon_id = 32516; break;
    default: break;
  }
  return s;
}

// Pixel layout of the box's client area.
struct Layout {
  RECT icon{}, text{};
  std::vector<RECT> buttons;
  int width = 0, height = 0;
};

constexpr int kMargin = 12, kButtonW = 75, kButtonH = 23, kButtonGap = 6;

// The width the caption's title takes: the bold caption face, its margins and the close box.
int caption_width(const std::string& caption) {
  HFONT bold = CreateFont(-11, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, 0, 0, 0, 0, 0, "MS Sans Serif");
  HDC dc = GetDC(nullptr);
  const int w = text_size(dc, bold, caption).cx;
  ReleaseDC(nullptr, dc);
  DeleteObject(bold);
  return w + 4 + GetSystemMetrics(SM_CXSIZE) + 8;
}

// Measures on the screen DC with the font box_proc later gives the controls; a different font
// there would wrap or clip the text differently.
Layout layout_for(const BoxSpec& s, const std::string& caption) {
  Layout l;
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, dialog_font());
  // The wrap width is five eighths of the screen, 400 pixels on a 640 pixel one, but never below
  // 200.
  int max_text = std::max(200, GetSystemMetrics(SM_CXSCREEN) * 5 / 8);
  RECT tr{0, 0, max_text, 0};
  if (!s.text.empty())
    DrawText(dc, s.text.c_str(), static_cast<int>(s.text.size()), &tr,
             DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  // Empty text has no measured height, so one line of the font stands in.
  int tw = std::max<int>(width(tr), 1), th = std::max<int>(height(tr), tm.tmHeight);
  int x = kMargin, top = kMargin + 2;
  int block = th;
  if (s.icon_id) {
    l.icon = RECT{kMargin, kMargin, kMargin + 32, kMargin + 32};
    x = kMargin + 32 + kMargin;
    block = std::max(th, 32);
  }
  int ty = top + (block - th) / 2;
  // Text shorter than the icon is centred on the icon itself, which starts at kMargin rather than
  // at top: a 13 pixel line gets 12 + 19 / 2 = 21.
  if (s.icon_id && th < 32) ty = kMargin + (32 - th) / 2;
  l.text = RECT{x, ty, x + tw, ty + th};
  int n = static_cast<int>(s.buttons.size());
  // Three buttons take 3 * 75 + 2 * 6 = 237 pixels.
  int bw = n * kButtonW + (n - 1) * kButtonGap;
  // Wide enough for the text, the buttons and the whole caption (within the screen).
  l.width = std::max(x + tw + kMargin, bw + 2 * kMargin);
  // The screen limit applies to the caption's share only; it never narrows what the text or the
  // buttons need.
  l.width = std::max(l.width, std::min(caption_width(caption), GetSystemMetrics(SM_CXSCREEN) - 8));
  // The buttons go below whichever ends lower. With an icon ending at 44 and text at 34, the row
  // starts at 58.
  int by = std::max(l.text.bottom, s.icon_id ? l.icon.bottom : 0) + kMargin + 2;
  int bx = (l.width - bw) / 2;
  for (int i = 0; i < n; ++i) {
    int x0 = bx + i * (kButtonW + kButtonGap);
    l.buttons.push_back(RECT{x0, by, x0 + kButtonW, by + kButtonH});
  }
  l.height = by + kButtonH + kMargin;
  return l;
}

// Centres the box on its owner (the screen without one) and keeps it inside the work area.
void place_box(HWND box) {
  RECT wr;
  GetWindowRect(box, &wr);
  const int w = wr.right - wr.left, h = wr.bottom - wr.top;
  RECT work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  // The full screen set above stays in force if the call does not fill in a work area.
  SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  RECT around = work;
  HWND owner = GetWindow(box, GW_OWNER);
  // A hidden or minimized owner gives no useful position, so the box is then centred in the work
  // area.
  if (owner && IsWindowVisible(owner) && !IsIconic(owner)) GetWindowRect(owner, &around);
  int x = (around.left + around.right - w) / 2, y = (around.top + around.bottom - h) / 2;
  // The left and top limits are applied last, so a box larger than the work area keeps its top
  // left corner in view.
  x = std::max<int>(work.left, std::min<int>(x, work.right - w));
  y = std::max<int>(work.top, std::min<int>(y, work.bottom - h));
  SetWindowPos(box, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Lives on the stack of MessageBoxEx, which outlasts the modal dialog that points to it. The
// layout stays empty when the box answers itself.
struct BoxState {
  BoxSpec spec;
  Layout layout;
};

INT_PTR CALLBACK box_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  // Null until WM_INITDIALOG stores the pointer, so messages that arrive earlier must not use it.
  auto* st = reinterpret_cast<BoxState*>(GetWindowLongPtr(dlg, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG: {
      st = reinterpret_cast<BoxState*>(lp);
      SetWindowLongPtr(dlg, DWLP_USER, lp);
      HINSTANCE inst = nullptr;
      HFONT font = dialog_font();
      const Layout& l = st->layout;
      if (st->spec.icon_id) {
        HWND ic = CreateWindowEx(0, "STATIC", "", WS_CHILD | WS_VISIBLE | SS_ICON, l.icon.left, l.icon.top, 32, 32,
                                 dlg, reinterpret_cast<HMENU>(static_cast<LONG_PTR>(20)), inst, nullptr);
        if (ic) SendMessage(ic, STM_SETICON, reinterpret_cast<WPARAM>(res::system_icon(st->spec.icon_id)), 0);
      }
      HWND t = CreateWindowEx(0, "STATIC", st->spec.text.c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX,
                              l.text.left, l.text.top, width(l.text), height(l.text), dlg,
                              reinterpret_cast<HMENU>(static_cast<LONG_PTR>(0xFFFF)), inst, nullptr);
      if (t) SendMessage(t, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
      HWND def = nullptr;
      for (std::size_t i = 0; i < st->spec.buttons.size(); ++i) {
        int id = st->spec.buttons[i];
        bool is_def = static_cast<int>(i) == st->spec.def;
        // Only the first button starts a group, which makes the row one group for the arrow keys.
        DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (is_def ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) |
                      (i == 0 ? WS_GROUP : 0);
        const RECT& r = l.buttons[i];
        // For a child window the menu argument carries the control id, which comes back in
        // WM_COMMAND as the answer.
        HWND b = CreateWindowEx(0, "BUTTON", button_text(id), style, r.left, r.top, width(r), height(r), dlg,
                                reinterpret_cast<HMENU>(static_cast<LONG_PTR>(id)), inst, nullptr);
        if (b) SendMessage(b, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        if (is_def) def = b;
      }
      place_box(dlg);
      SendMessage(dlg, DM_SETDEFID, static_cast<WPARAM>(st->spec.buttons[static_cast<std::size_t>(st->spec.def)]), 0);
      if (def) SetFocus(def);
      // FALSE keeps the dialog manager from moving the focus to its own choice of control.
      return FALSE;
    }
    case WM_COMMAND: {
      if (!st) return FALSE;
      int id = LOWORD(wp);
      const auto& b = st->spec.buttons;
      if (std::find(b.begin(), b.end(), id) != b.end()) {
        // Help is handled without closing the box.
        if (id == IDHELP) return TRUE;
        EndDialog(dlg, id);
        return TRUE;
      }
      // Escape and the close box: Cancel when there is one; a lone OK answers OK.
      if (id == IDCANCEL && b.size() == 1 && b[0] == IDOK) EndDialog(dlg, IDOK);
      // Other ids are swallowed: Escape in a Yes/No box leaves it open.
      return TRUE;
    }
    default:
      return FALSE;
  }
}

}  // namespace

}  // namespace plat::dlg

using namespace plat::dlg;

int MessageBoxEx(HWND owner, LPCSTR text, LPCSTR caption, UINT type, WORD) {
  register_classes();
  BoxState st;
  st.spec = spec_for(text, type);
  // Only a null caption becomes "Error"; an empty one stays empty.
  std::string cap = caption ? caption : "Error";
  int answer;
  if (message_box_answers_itself()) {
    answer = st.spec.buttons[static_cast<std::size_t>(st.spec.def)];
  } else {
    st.layout = layout_for(st.spec, cap);
    plat::res::DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
    if (type & (MB_SYSTEMMODAL | MB_TOPMOST)) t.ex_style |= WS_EX_TOPMOST;
    t.caption = cap;
    const SIZE u = template_units(t);
    // Converts pixels to dialog units, rounding up so the client area is not smaller than the
    // layout. With u.cx = 6, 260 pixels become 174 units, or 261 pixels; rounding down would give
    // 173 and fall short.
    t.cx = (st.layout.width * 4 + u.cx - 1) / u.cx;
    t.cy = (st.layout.height * 8 + u.cy - 1) / u.cy;
    INT_PTR r = dialog_box(nullptr, t, owner, box_proc, reinterpret_cast<LPARAM>(&st));
    // A failed dialog gives zero or less, and the caller sees 0, which is no button's id.
    answer = r > 0 ? static_cast<int>(r) : 0;
  }
  plat::event("messagebox " + cap + " | " + st.spec.text + " -> " + answer_name(answer));
  return answer;
}

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  return MessageBoxEx(owner, text, caption, type, 0);
}
