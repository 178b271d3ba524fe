// Property sheets and wizards: a dialog holding a tab control (or, for a wizard, the
// Back/Next/Finish buttons) and one child dialog per page, created when first shown.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "user/dialogs/common.h"
#include "user/dialogs/dialog_internal.h"
#include "user/dialogs/dialogs.h"
#include "win_resource.h"

namespace plat::dlg {

namespace {

// Runs property sheets and wizards as one frame dialog that swaps child dialogs in and out of its
// page area. PropertySheet copies the header and pages into a Sheet, measures the frame and passes
// the Sheet to sheet_proc, which keeps it in DWLP_USER where sheet_keys also finds it. Buttons,
// tab clicks, keys and PSM_ messages that change the page end in show_page, which creates a page
// through make_page on first use. Pages are told and asked through page_notify. The callers of
// show_page ask the page being left with PSN_KILLACTIVE, because show_page does not.
constexpr UINT kPspcbRelease = 1, kPspcbCreate = 2, kPscbInitialized = 1;
constexpr int kTabId = 0x3020;
// Pixels, not dialog units: they go straight into window positions and are added to page sizes
// already converted to pixels.
constexpr int kMargin = 7, kButtonW = 75, kButtonH = 23, kGap = 6;

// A page: the program's PROPSHEETPAGE copied whole (its size may exceed ours), and
// the child dialog once made.
struct Page {
  // Once the page dialog exists this buffer must not be resized, since the dialog procedure was
  // given its address at creation.
  std::vector<std::uint8_t> bytes;
  PROPSHEETPAGE* psp() { return reinterpret_cast<PROPSHEETPAGE*>(bytes.data()); }
  // Borrowed from the resource table and shared with other users of the template, so make_page
  // changes a copy.
  const res::DialogTemplate* tmpl = nullptr;
  std::string title;
  HICON icon = nullptr;  // shown in its tab
  HWND hwnd = nullptr;
  bool skipped = false;  // its callback refused creation
};

// The buffer is at least sizeof(PROPSHEETPAGE) long, so fields missing from a shorter, older
// structure read as zero. A larger dwSize is copied whole, which keeps data the program put after
// the structure. A dwSize of 0 counts as the plain structure size, and the copy always carries its
// real length.
Page copy_page(const PROPSHEETPAGE* p) {
  Page page;
  std::size_t n = std::max<std::size_t>(p->dwSize, sizeof(PROPSHEETPAGE));
  page.bytes.assign(n, 0);
  std::memcpy(page.bytes.data(), p, std::min<std::size_t>(p->dwSize ? p->dwSize : sizeof(PROPSHEETPAGE), n));
  page.psp()->dwSize = static_cast<DWORD>(n);
  return page;
}

// The icon of a page or sheet: its handle (USEHICON) or its resource (USEICONID).
HICON icon_of(DWORD flags, DWORD use_hicon, DWORD use_id, HINSTANCE inst, HICON handle, LPCSTR name) {
  // The handle wins when both flags are set; without either flag the icon fields are ignored, as
  // they may hold nothing useful.
  if (flags & use_hicon) return handle;
  if (flags & use_id) return LoadIcon(inst, name);
  return nullptr;
}

// Takes either a text pointer or a string id packed into one. Null and an unknown id both give an
// empty string, and a string resource is cut to 255 characters by the buffer.
std::string resource_text(HINSTANCE inst, LPCSTR s) {
  if (!s) return {};
  if (!IS_INTRESOURCE(s)) return s;
  char buf[256];
  int n = LoadString(inst, static_cast<UINT>(reinterpret_cast<std::uintptr_t>(s)), buf, sizeof buf);
  return std::string(buf, static_cast<std::size_t>(std::max(n, 0)));
}

// State of one open sheet. A modal sheet keeps it on the stack of PropertySheet, a modeless one on
// the heap.
struct Sheet {
  PROPSHEETHEADER hdr{};
  std::vector<Page> pages;
  bool wizard = false;
  // Set once an apply has gone through; cancel then returns 1, so the caller learns that something
  // changed before the user cancelled.
  bool applied = false;
  // Stays -1 until a page has been shown. page_notify ignores -1, so callers may pass this on
  // unchecked.
  int cur = -1;
  HWND hwnd = nullptr;
  // Null in a wizard, and tested for that.
  HWND tab = nullptr;
  // In client coordinates of the sheet; each page window is given exactly this rectangle.
  RECT page_rect{};
  SIZE page_size{};
};

// Sends synchronously, so the notification can live on the stack. An index out of range or a page
// not yet made gives 0, which the callers read as consent: a page the user has never opened cannot
// veto anything.
LRESULT page_notify(Sheet& s, int i, UINT code, LPARAM lparam = 0) {
  if (i < 0 || i >= static_cast<int>(s.pages.size()) || !s.pages[static_cast<std::size_t>(i)].hwnd) return 0;
  PSHNOTIFY n{};
  n.hdr.hwndFrom = s.hwnd;
  n.hdr.idFrom = 0;
  n.hdr.code = code;
  n.lParam = lparam;
  return SendMessage(s.pages[static_cast<std::size_t>(i)].hwnd, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&n));
}

// Creates page i once and leaves it hidden for show_page to reveal. The index must be valid. A
// refusal or failure is remembered in skipped, so the program's callback is not asked again at
// each attempt.
bool make_page(Sheet& s, int i) {
  Page& p = s.pages[static_cast<std::size_t>(i)];
  if (p.hwnd) return true;
  if (p.skipped || !p.tmpl) return false;
  PROPSHEETPAGE* psp = p.psp();
  // The callback runs before the window exists, and an answer of 0 refuses the page.
  if ((psp->dwFlags & PSP_USECALLBACK) && psp->pfnCallback && !psp->pfnCallback(nullptr, kPspcbCreate, psp)) {
    p.skipped = true;
    return false;
  }
  res::DialogTemplate t = *p.tmpl;
  // The template may describe a free-standing dialog. Popup, caption and frame styles have to go
  // for it to sit inside the sheet, WS_VISIBLE goes because show_page decides when it appears, and
  // DS_CONTROL lets Tab move between the page's controls and those of the sheet.
  t.style = (t.style & ~(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | WS_THICKFRAME | WS_BORDER |
                         DS_MODALFRAME | DS_CENTER)) |
            WS_CHILD | DS_CONTROL;
  t.ex_style &= ~(WS_EX_DLGMODALFRAME | WS_EX_TOPMOST);
  t.x = t.y = 0;
  t.caption.clear();
  // The page's own PROPSHEETPAGE copy is the creation parameter, so the program finds its data in
  // the lParam of WM_INITDIALOG.
  p.hwnd = create_dialog(psp->hInstance, t, s.hwnd, psp->pfnDlgProc, reinterpret_cast<LPARAM>(psp), false);
  if (!p.hwnd) {
    p.skipped = true;
    return false;
  }
  // The page takes the common rectangle whatever its template size, so a small page fully covers
  // the area of a larger one.
  MoveWindow(p.hwnd, s.page_rect.left, s.page_rect.top, width(s.page_rect), height(s.page_rect), FALSE);
  // Pages lie above the tabs (which they cover) and come first in the tab order: Tab
  // from the tabs enters the page, and from its last control goes on to the buttons.
  SetWindowPos(p.hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOREDRAW);
  return true;
}

// Next and Finish occupy the same spot, and Enter has to follow the one on view. The choice reads
// the window's visibility, so call this after the ShowWindow calls.
void update_wizard_default(Sheet& s) {
  HWND finish = GetDlgItem(s.hwnd, ID_WIZFINISH);
  bool fin = finish && IsWindowVisible(finish);
  SendMessage(s.hwnd, DM_SETDEFID, fin ? ID_WIZFINISH : ID_WIZNEXT, 0);
}

// Shows page i (made when first needed) and tells it with PSN_SETACTIVE.
bool show_page(Sheet& s, int i) {
  if (i < 0 || i >= static_cast<int>(s.pages.size())) return false;
  // Nothing has changed yet at this point: if the page cannot be made, the old one stays current
  // and visible.
  if (!make_page(s, i)) return false;
  int old = s.cur;
  // Set before the page is notified, so that a page which queries or messages the sheet from
  // PSN_SETACTIVE already finds itself current.
  s.cur = i;
  // By the Windows contract TCM_SETCURSEL raises no TCN_SELCHANGE, so this does not lead back into
  // show_page.
  if (s.tab) SendMessage(s.tab, TCM_SETCURSEL, static_cast<WPARAM>(i), 0);
  HWND page = s.pages[static_cast<std::size_t>(i)].hwnd;
  ShowWindow(page, SW_SHOW);
  // When the current page is shown again, old equals i, and hiding it would blank the page just
  // revealed.
  if (old >= 0 && old != i && s.pages[static_cast<std::size_t>(old)].hwnd)
    ShowWindow(s.pages[static_cast<std::size_t>(old)].hwnd, SW_HIDE);
  page_notify(s, i, PSN_SETACTIVE);
  // Only a wizard moves the focus here. On a tabbed sheet it may belong on the tabs, and
  // sheet_keys moves it when needed.
  if (s.wizard) {
    HWND first = GetNextDlgTabItem(page, nullptr, FALSE);
    if (first) SetFocus(first);
  }
  return true;
}

// PSN_KILLACTIVE and PSN_APPLY to every page made; false when a page refuses.
bool apply_all(Sheet& s, bool closing) {
  // The visible page validates its fields before any page applies, so bad input there stops the
  // run with nothing saved.
  if (page_notify(s, s.cur, PSN_KILLACTIVE)) return false;
  for (int i = 0; i < static_cast<int>(s.pages.size()); ++i) {
    // lParam tells the page whether the sheet is about to close (OK) or stays open (Apply). Pages
    // apply in index order without rollback: if page 2 refuses, pages 0 and 1 have already
    // applied.
    LRESULT r = page_notify(s, i, PSN_APPLY, closing ? TRUE : FALSE);
    if (r == PSNRET_INVALID_NOCHANGEPAGE || r == PSNRET_INVALID) {
      // Brings the refusing page forward so the user can see what to correct.
      if (i != s.cur) show_page(s, i);
      return false;
    }
  }
  s.applied = true;
  // There is no such button in a wizard or under PSH_NOAPPLYNOW, hence the null test.
  HWND apply = GetDlgItem(s.hwnd, ID_APPLY_NOW);
  if (apply) EnableWindow(apply, FALSE);
  return true;
}

// Finds the page whose template has this numeric resource id. Pages named by a string never match,
// the first of several duplicates wins, and -1 means none.
int page_by_id(Sheet& s, LRESULT id) {
  for (int i = 0; i < static_cast<int>(s.pages.size()); ++i) {
    LPCSTR t = s.pages[static_cast<std::size_t>(i)].psp()->pszTemplate;
    if (IS_INTRESOURCE(t) && static_cast<LRESULT>(reinterpret_cast<std::uintptr_t>(t)) == id) return i;
  }
  return -1;
}

// The page's answer picks the target: 0 means the neighbour, -1 means stay, and another value is
// the template id of the page to jump to. From page 1, Next with answer 0 goes to page 2, while
// answer 105 goes to the page made from template 105.
void wizard_move(Sheet& s, bool next) {
  LRESULT r = page_notify(s, s.cur, next ? PSN_WIZNEXT : PSN_WIZBACK);
  if (r == -1) return;
  int target = r == 0 ? s.cur + (next ? 1 : -1) : page_by_id(s, r);
  // Covers Back on the first page, Next on the last and an unknown id. It comes before
  // PSN_KILLACTIVE so that a page is not told to give way for a move that cannot happen.
  if (target < 0 || target >= static_cast<int>(s.pages.size())) return;
  if (page_notify(s, s.cur, PSN_KILLACTIVE)) return;
  show_page(s, target);
}

void cancel(Sheet& s) {
  // Only the current page may veto; after that PSN_RESET goes to each page made so far, and its
  // answers are ignored.
  if (page_notify(s, s.cur, PSN_QUERYCANCEL)) return;
  for (int i = 0; i < static_cast<int>(s.pages.size()); ++i) page_notify(s, i, PSN_RESET);
  EndDialog(s.hwnd, s.applied ? 1 : 0);
}

// Shared by the real buttons and PSM_PRESSBUTTON, so a press from code behaves like one by the
// user.
void press(Sheet& s, WPARAM button) {
  switch (button) {
    case PSBTN_BACK: wizard_move(s, false); break;
    case PSBTN_NEXT: wizard_move(s, true); break;
    case PSBTN_FINISH:
      // A nonzero answer keeps the wizard open. Finish sends neither PSN_KILLACTIVE nor PSN_APPLY,
      // so the last page has to do its checks here.
      if (!page_notify(s, s.cur, PSN_WIZFINISH)) EndDialog(s.hwnd, 1);
      break;
    case PSBTN_OK:
      if (apply_all(s, true)) EndDialog(s.hwnd, 1);
      break;
    case PSBTN_APPLYNOW: apply_all(s, false); break;
    case PSBTN_CANCEL: cancel(s); break;
    default: break;
  }
}

HWND button(HWND sheet, const char* text, int id, int x, int y, bool def, bool visible = true) {
  DWORD style = WS_CHILD | WS_TABSTOP | (def ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) | (visible ? WS_VISIBLE : 0);
  HWND b = CreateWindowEx(0, "BUTTON", text, style, x, y, kButtonW, kButtonH, sheet,
                          reinterpret_cast<HMENU>(static_cast<LONG_PTR>(id)), nullptr, nullptr);
  if (b) {
    // Tab order follows window order, and a window sent to the bottom comes last, so the buttons
    // are tabbed through in the order they are created.
    SetWindowPos(b, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOREDRAW);
    SendMessage(b, WM_SETFONT, reinterpret_cast<WPARAM>(dialog_font()), FALSE);
  }
  return b;
}

// What a dialog procedure returns only says whether it handled the message. The answer the sender
// sees has to be put in DWLP_MSGRESULT.
INT_PTR result(HWND dlg, LRESULT v) {
  SetWindowLongPtr(dlg, DWLP_MSGRESULT, v);
  return TRUE;
}

// Ctrl+Tab and Ctrl+PgDn show the next page, Ctrl+Shift+Tab and Ctrl+PgUp the one
// before, round the sheet, as the tabs would: the page shown asks leave first. A focus
// left on the page going away goes to the first control of the new one.
bool sheet_keys(HWND dlg, const MSG& msg) {
  // A negative key state means the key is down.
  if (msg.message != WM_KEYDOWN || GetKeyState(VK_CONTROL) >= 0) return false;
  if (msg.wParam != VK_TAB && msg.wParam != VK_NEXT && msg.wParam != VK_PRIOR) return false;
  if (msg.hwnd != dlg && !IsChild(dlg, msg.hwnd)) return false;
  auto* s = reinterpret_cast<Sheet*>(GetWindowLongPtr(dlg, DWLP_USER));
  if (!s || s->wizard || !s->tab || s->cur < 0) return false;
  const int n = static_cast<int>(s->pages.size());
  const bool back = msg.wParam == VK_PRIOR || (msg.wParam == VK_TAB && GetKeyState(VK_SHIFT) < 0);
  // From here on the key counts as used even if no page changes, so it does not go on to ordinary
  // Tab handling.
  if (n < 2) return true;
  if (page_notify(*s, s->cur, PSN_KILLACTIVE)) return true;
  HWND old_page = s->pages[static_cast<std::size_t>(s->cur)].hwnd;
  // Read before show_page hides the old page, since hiding can take the focus away from its
  // control.
  HWND focus = GetFocus();
  const bool focus_on_page = focus && old_page && IsChild(old_page, focus);
  for (int k = 1; k < n; ++k) {
    // Wraps in both directions; adding n again corrects the negative remainder of C++. With 4
    // pages, going back from page 0 gives -1, then 3. Pages that cannot be made are passed over,
    // and cur does not move until one is shown.
    int i = ((s->cur + (back ? -k : k)) % n + n) % n;
    if (!show_page(*s, i)) continue;
    if (focus_on_page) {
      HWND page = s->pages[static_cast<std::size_t>(i)].hwnd;
      HWND first = GetNextDlgTabItem(page, nullptr, FALSE);
      // Falls back to the tabs when the new page has no control of its own that can take the
      // focus.
      SendMessage(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(first && IsChild(page, first) ? first : s->tab), TRUE);
    }
    break;
  }
  return true;
}

INT_PTR CALLBACK sheet_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  // Null until WM_INITDIALOG has stored the pointer; messages arriving earlier are turned away
  // below.
  auto* s = reinterpret_cast<Sheet*>(GetWindowLongPtr(dlg, DWLP_USER));
  if (msg == WM_INITDIALOG) {
    s = reinterpret_cast<Sheet*>(lp);
    // Stored before any control is created, because those controls may already send messages back
    // to this procedure.
    SetWindowLongPtr(dlg, DWLP_USER, lp);
    s->hwnd = dlg;
    if (HICON icon = icon_of(s->hdr.dwFlags, PSH_USEHICON, PSH_USEICONID, s->hdr.hInstance, s->hdr.hIcon,
                             s->hdr.pszIcon))
      SendMessage(dlg, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    RECT cr;
    GetClientRect(dlg, &cr);
    int bx = cr.right - kMargin, by = cr.bottom - kMargin - kButtonH;
    if (s->wizard) {
      s->page_rect = RECT{kMargin, kMargin, kMargin + s->page_size.cx, kMargin + s->page_size.cy};
      CreateWindowEx(0, "STATIC", "", WS_CHILD | WS_VISIBLE | SS_ETCHEDHORZ, kMargin, by - kMargin - 2,
                     cr.right - 2 * kMargin, 2, dlg, reinterpret_cast<HMENU>(static_cast<LONG_PTR>(-1)),
                     nullptr, nullptr);
      int x = bx - kButtonW;
      button(dlg, "Cancel", IDCANCEL, x, by, false);
      x -= kGap + kButtonW;
      button(dlg, "&Next >", ID_WIZNEXT, x, by, true);
      // Finish lies hidden in the same place as Next until PSM_SETWIZBUTTONS or PSM_SETFINISHTEXT
      // swaps them. In a client area 400 wide, Cancel is at 318, Next and Finish at 237, and Back
      // at 162, touching Next.
      button(dlg, "Finish", ID_WIZFINISH, x, by, false, false);
      button(dlg, "< &Back", ID_WIZBACK, x - kButtonW, by, false);
      SendMessage(dlg, DM_SETDEFID, ID_WIZNEXT, 0);
    } else {
      // WS_CLIPSIBLINGS matters because the pages are siblings lying over the tab control; without
      // it the control would paint across them.
      s->tab = CreateWindowEx(0, WC_TABCONTROL, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS | TCS_MULTILINE, kMargin,
                              kMargin, cr.right - 2 * kMargin, by - 2 * kMargin, dlg,
                              reinterpret_cast<HMENU>(static_cast<LONG_PTR>(kTabId)), nullptr, nullptr);
      SendMessage(s->tab, WM_SETFONT, reinterpret_cast<WPARAM>(dialog_font()), FALSE);
      for (std::size_t i = 0; i < s->pages.size(); ++i) {
        TCITEM it{};
        it.mask = TCIF_TEXT | TCIF_PARAM;
        it.pszText = s->pages[i].title.data();
        it.lParam = static_cast<LPARAM>(i);
        SendMessage(s->tab, TCM_INSERTITEM, i, reinterpret_cast<LPARAM>(&it));
        if (s->pages[i].icon) SendMessage(s->tab, kTabSetIcon, i, reinterpret_cast<LPARAM>(s->pages[i].icon));
      }
      RECT pr;
      GetClientRect(s->tab, &pr);
      SendMessage(s->tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&pr));
      // The rectangle is relative to the tab control, which sits one margin in from the sheet's
      // corner, while pages are placed relative to the sheet: a left edge of 4 becomes 11.
      OffsetRect(&pr, kMargin, kMargin);
      s->page_rect = pr;
      std::vector<std::pair<const char*, int>> buttons = {{"OK", IDOK}, {"Cancel", IDCANCEL}};
      if (!(s->hdr.dwFlags & PSH_NOAPPLYNOW)) buttons.push_back({"&Apply", ID_APPLY_NOW});
      if (s->hdr.dwFlags & PSH_HASHELP) buttons.push_back({"Help", IDHELP});
      int n = static_cast<int>(buttons.size());
      // Right-aligns the row. Three buttons in a client area 400 wide start at 393 - 225 - 12 =
      // 156, then 237 and 318, and the last ends at 393.
      int x = bx - n * kButtonW - (n - 1) * kGap;
      for (auto& [text, id] : buttons) {
        HWND b = button(dlg, text, id, x, by, id == IDOK);
        // Nothing to apply yet; a page enables the button with PSM_CHANGED.
        if (id == ID_APPLY_NOW) EnableWindow(b, FALSE);
        x += kButtonW + kGap;
      }
      // The tabs come last in the tab order, after the buttons.
      SetWindowPos(s->tab, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOREDRAW);
    }
    int start = 0;
    if (s->hdr.dwFlags & PSH_USEPSTARTPAGE) {
      std::string want = resource_text(s->hdr.hInstance, s->hdr.pStartPage);
      // Compared with the titles shown on the tabs. The last match wins, and without a match the
      // sheet starts at page 0.
      for (std::size_t i = 0; i < s->pages.size(); ++i)
        if (s->pages[i].title == want) start = static_cast<int>(i);
    } else {
      // An index past the end picks the last page, such as 9 among 3 pages giving 2. The clamp
      // needs at least one page, which PropertySheet ensures.
      start = std::clamp(static_cast<int>(s->hdr.nStartPage), 0, static_cast<int>(s->pages.size()) - 1);
    }
    // The program's hook runs once the frame is built and before the first page is made.
    if ((s->hdr.dwFlags & PSH_USECALLBACK) && s->hdr.pfnCallback) s->hdr.pfnCallback(dlg, kPscbInitialized, 0);
    // If the start page refuses, the first page that can be made is shown instead.
    if (!show_page(*s, start)) {
      for (int i = 0; i < static_cast<int>(s->pages.size()); ++i)
        if (show_page(*s, i)) break;
    }
    if (s->cur < 0) {
      // Not one page could be made, so the sheet ends with the same -1 as the early failures in
      // PropertySheet.
      EndDialog(dlg, -1);
      return FALSE;
    }
    // Returning FALSE afterwards keeps the dialog manager from moving the focus, set here for tabs
    // and by show_page for a wizard.
    if (s->tab) SetFocus(s->tab);
    else {
      HWND next = GetDlgItem(dlg, ID_WIZNEXT);
      if (!s->wizard || !next) return TRUE;
    }
    return FALSE;
  }
  if (!s) return FALSE;
  switch (msg) {
    case WM_COMMAND:
      switch (LOWORD(wp)) {
        case IDOK: press(*s, PSBTN_OK); return TRUE;
        case IDCANCEL: press(*s, PSBTN_CANCEL); return TRUE;
        case ID_APPLY_NOW: press(*s, PSBTN_APPLYNOW); return TRUE;
        case ID_WIZBACK: press(*s, PSBTN_BACK); return TRUE;
        case ID_WIZNEXT: press(*s, PSBTN_NEXT); return TRUE;
        case ID_WIZFINISH: press(*s, PSBTN_FINISH); return TRUE;
        case IDHELP: page_notify(*s, s->cur, PSN_HELP); return TRUE;
        default: return FALSE;
      }
    case WM_NOTIFY: {
      auto* hdr = reinterpret_cast<NMHDR*>(lp);
      if (!hdr || hdr->hwndFrom != s->tab) return FALSE;
      // TRUE forbids the switch. The page has now been asked, so the TCN_SELCHANGE that follows
      // does not ask again.
      if (hdr->code == TCN_SELCHANGING) return result(dlg, page_notify(*s, s->cur, PSN_KILLACTIVE) ? TRUE : FALSE);
      if (hdr->code == TCN_SELCHANGE) {
        int i = static_cast<int>(SendMessage(s->tab, TCM_GETCURSEL, 0, 0));
        // The tab control has already moved its selection, so it is put back to match the page
        // still on view.
        if (!show_page(*s, i)) SendMessage(s->tab, TCM_SETCURSEL, static_cast<WPARAM>(s->cur), 0);
        return TRUE;
      }
      return FALSE;
    }
    case PSM_SETCURSEL: {
      int i = static_cast<int>(wp);
      if (lp) {
        for (std::size_t k = 0; k < s->pages.size(); ++k)
          if (reinterpret_cast<LPARAM>(s->pages[k].psp()) == lp) i = static_cast<int>(k);
      }
      if (i == s->cur) return result(dlg, TRUE);
      if (page_notify(*s, s->cur, PSN_KILLACTIVE)) return result(dlg, FALSE);
      return result(dlg, show_page(*s, i) ? TRUE : FALSE);
    }
    case PSM_SETCURSELID: {
      int i = page_by_id(*s, lp);
      // An unknown id is answered before the current page is disturbed.
      if (i < 0) return result(dlg, FALSE);
      if (page_notify(*s, s->cur, PSN_KILLACTIVE)) return result(dlg, FALSE);
      return result(dlg, show_page(*s, i) ? TRUE : FALSE);
    }
    case PSM_CHANGED:
      if (HWND a = GetDlgItem(dlg, ID_APPLY_NOW)) EnableWindow(a, TRUE);
      return result(dlg, 0);
    case PSM_UNCHANGED:
      if (HWND a = GetDlgItem(dlg, ID_APPLY_NOW)) EnableWindow(a, FALSE);
      return result(dlg, 0);
    case PSM_APPLY:
      return result(dlg, apply_all(*s, false) ? TRUE : FALSE);
    case PSM_PRESSBUTTON:
      press(*s, wp);
      return result(dlg, 0);
    case PSM_SETWIZBUTTONS: {
      HWND back = GetDlgItem(dlg, ID_WIZBACK), next = GetDlgItem(dlg, ID_WIZNEXT),
           finish = GetDlgItem(dlg, ID_WIZFINISH);
      if (back) EnableWindow(back, (lp & PSWIZB_BACK) ? TRUE : FALSE);
      // Either Finish flag puts Finish in place of Next, and PSWIZB_DISABLEDFINISH shows it
      // greyed. PSWIZB_BACK with PSWIZB_FINISH gives Back and Finish enabled and Next hidden.
      bool fin = (lp & (PSWIZB_FINISH | PSWIZB_DISABLEDFINISH)) != 0;
      if (next) {
        ShowWindow(next, fin ? SW_HIDE : SW_SHOW);
        EnableWindow(next, (lp & PSWIZB_NEXT) ? TRUE : FALSE);
      }
      if (finish) {
        ShowWindow(finish, fin ? SW_SHOW : SW_HIDE);
        EnableWindow(finish, (lp & PSWIZB_FINISH) ? TRUE : FALSE);
      }
      update_wizard_default(*s);
      return result(dlg, 0);
    }
    case PSM_SETFINISHTEXT:
      if (HWND f = GetDlgItem(dlg, ID_WIZFINISH)) {
        SetWindowText(f, reinterpret_cast<LPCSTR>(lp));
        ShowWindow(f, SW_SHOW);
        EnableWindow(f, TRUE);
        if (HWND n = GetDlgItem(dlg, ID_WIZNEXT)) ShowWindow(n, SW_HIDE);
        update_wizard_default(*s);
      }
      return result(dlg, 0);
    case PSM_CANCELTOCLOSE:
      if (HWND ok = GetDlgItem(dlg, IDOK)) SetWindowText(ok, "Close");
      if (HWND c = GetDlgItem(dlg, IDCANCEL)) EnableWindow(c, FALSE);
      return result(dlg, 0);
    case PSM_SETTITLE: {
      std::string t = resource_text(s->hdr.hInstance, reinterpret_cast<LPCSTR>(lp));
      if (wp & PSH_PROPTITLE) t = "Properties for " + t;
      SetWindowText(dlg, t.c_str());
      return result(dlg, 0);
    }
    case PSM_QUERYSIBLINGS:
      // Asks the pages in order and stops at the first nonzero answer; pages not made yet are left
      // out.
      for (auto& p : s->pages)
        if (p.hwnd)
          if (LRESULT r = SendMessage(p.hwnd, PSM_QUERYSIBLINGS, wp, lp)) return result(dlg, r);
      return result(dlg, 0);
    case PSM_RESTARTWINDOWS:
    case PSM_REBOOTSYSTEM:
      return result(dlg, 0);
    case PSM_GETCURRENTPAGEHWND:
      return result(dlg, s->cur >= 0 ? reinterpret_cast<LRESULT>(s->pages[static_cast<std::size_t>(s->cur)].hwnd) : 0);
    case PSM_GETTABCONTROL:
      return result(dlg, reinterpret_cast<LRESULT>(s->tab));
    case PSM_ISDIALOGMESSAGE: {
      // The sheet's own keys come first, since IsDialogMessage would handle Tab itself. The owner
      // of a modeless sheet gets Ctrl+Tab by sending this message from its loop.
      auto* m = reinterpret_cast<LPMSG>(lp);
      return result(dlg, (m && sheet_keys(dlg, *m)) || IsDialogMessage(dlg, m));
    }
    case PSM_ADDPAGE:
    case PSM_REMOVEPAGE:
      return result(dlg, FALSE);
    default:
      return FALSE;
  }
}

// The opaque page handle of CreatePropertySheetPage.
struct PageHandle {
  Page page;
};

}  // namespace

}  // namespace plat::dlg

using namespace plat::dlg;

// The structure is copied, but the strings and names it points to are not; they must last until
// PropertySheet has read them. The handle is heap memory, released by DestroyPropertySheetPage.
HPROPSHEETPAGE CreatePropertySheetPage(LPCPROPSHEETPAGE page) {
  if (!page) return nullptr;
  auto* h = new PageHandle{copy_page(page)};
  return reinterpret_cast<HPROPSHEETPAGE>(h);
}

BOOL DestroyPropertySheetPage(HPROPSHEETPAGE page) {
  delete reinterpret_cast<PageHandle*>(page);
  return page ? TRUE : FALSE;
}

// Returns -1 for a header or page it cannot use, the window handle for a modeless sheet, and
// otherwise the value the sheet ended with.
INT_PTR PropertySheet(LPCPROPSHEETHEADER header) {
  if (!header || header->nPages == 0) return -1;
  register_classes();
  Sheet s;
  s.hdr = *header;
  s.wizard = (header->dwFlags & PSH_WIZARD) != 0;
  for (UINT i = 0; i < header->nPages; ++i) {
    Page p;
    if (header->dwFlags & PSH_PROPSHEETPAGE) {
      // Pages lie one after the other, each as long as its own dwSize says.
      const auto* base = reinterpret_cast<const std::uint8_t*>(header->ppsp);
      std::size_t off = 0;
      // Walks from the first page each time because the strides differ: with sizes 60 and 72, page
      // 2 lies at offset 132. A size of 0 counts as the plain structure, as in copy_page.
      for (UINT k = 0; k < i; ++k) {
        DWORD sz = reinterpret_cast<const PROPSHEETPAGE*>(base + off)->dwSize;
        off += sz ? sz : sizeof(PROPSHEETPAGE);
      }
      p = copy_page(reinterpret_cast<const PROPSHEETPAGE*>(base + off));
    } else {
      auto* h = reinterpret_cast<PageHandle*>(header->phpage ? header->phpage[i] : nullptr);
      if (!h) return -1;
      // A copy, so the sheet does not depend on the handle afterwards.
      p = h->page;
    }
    PROPSHEETPAGE* psp = p.psp();
    if (psp->dwFlags & PSP_DLGINDIRECT) return -1;  // binary templates are not kept
    p.tmpl = plat::res::find_dialog(psp->hInstance, psp->pszTemplate);
    if (!p.tmpl) {
      SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
      return -1;
    }
    // Without its own title the page uses its template's caption, which make_page then removes
    // from the child dialog.
    p.title = (psp->dwFlags & PSP_USETITLE) ? resource_text(psp->hInstance, psp->pszTitle) : p.tmpl->caption;
    p.icon = icon_of(psp->dwFlags, PSP_USEHICON, PSP_USEICONID, psp->hInstance, psp->hIcon, psp->pszIcon);
    // Each page in its own template's units.
    const SIZE u = template_units(*p.tmpl);
    // Takes the largest page in each direction, rounding units to the nearest pixel. A width of
    // 200 at 6 pixels per 4 units gives 1202 / 4 = 300.
    s.page_size.cx = std::max<LONG>(s.page_size.cx, (p.tmpl->cx * u.cx + 2) / 4);
    s.page_size.cy = std::max<LONG>(s.page_size.cy, (p.tmpl->cy * u.cy + 4) / 8);
    s.pages.push_back(std::move(p));
  }

  // The frame: pages, the tab control's edges and tabs (or the wizard's line), buttons.
  int nbuttons = s.wizard ? 4 : (header->dwFlags & PSH_NOAPPLYNOW ? 2 : 3) + (header->dwFlags & PSH_HASHELP ? 1 : 0);
  // The wider of page area and button row decides. A page of 300 on a tabbed sheet needs 300 + 8 +
  // 14 = 322, more than the 257 of three buttons.
  int cw = std::max(s.page_size.cx + (s.wizard ? 0 : 8) + 2 * kMargin, nbuttons * (kButtonW + kGap) + 2 * kMargin);
  // The tabs wrap into rows as the tab control lays them out.
  int tab_h = 0;
  {
    HDC dc = GetDC(nullptr);
    int row_h = text_size(dc, dialog_font(), std::string()).cy + 6;
    int width = cw - 2 * kMargin, x = 2, rows = 1;
    for (Page& p : s.pages) {
      int w = tab_width(dc, dialog_font(), p.title, p.icon != nullptr);
      // With a width of 308 and tabs of 120, the third would end at 362, past 306, and opens row
      // 2. The test for x > 2 keeps a tab wider than the whole row from leaving an empty row
      // before it.
      if (x > 2 && x + w > width - 2) {
        x = 2;
        ++rows;
      }
      x += w;
    }
    ReleaseDC(nullptr, dc);
    tab_h = rows * row_h;
  }
  // Has to agree with the layout in WM_INITDIALOG. A wizard page 163 high gives 216: the page ends
  // at 170, the line is at 177 and the buttons start at 186.
  int ch = s.wizard ? s.page_size.cy + kMargin + 2 * kMargin + 2 + kButtonH + kMargin
                    : s.page_size.cy + 8 + tab_h + 4 + 2 * kMargin + kButtonH + kMargin;
  plat::res::DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_SETFONT;
  std::string caption = resource_text(header->hInstance, header->pszCaption);
  if (header->dwFlags & PSH_PROPTITLE) caption = "Properties for " + caption;
  t.caption = caption;
  const SIZE u = template_units(t);
  // Rounds up so the frame never comes out smaller than measured: 322 pixels at 6 per 4 units
  // become 215 units, not 214.
  t.cx = (cw * 4 + u.cx - 1) / u.cx;
  t.cy = (ch * 8 + u.cy - 1) / u.cy;

  INT_PTR r;
  if (header->dwFlags & PSH_MODELESS) {
    t.style |= WS_VISIBLE;
    auto* heap = new Sheet(std::move(s));  // lives as long as the modeless sheet
    return reinterpret_cast<INT_PTR>(create_dialog(header->hInstance, t, header->hwndParent, sheet_proc,
                                                   reinterpret_cast<LPARAM>(heap), false));
  }
  // The Sheet can stay on the stack here, because a modal call returns only after the dialog has
  // ended.
  r = dialog_box(header->hInstance, t, header->hwndParent, sheet_proc, reinterpret_cast<LPARAM>(&s), sheet_keys);
  // Release callbacks run after the dialog has ended, so they may free what the page procedures
  // were using. They receive the same copy the creation callback saw.
  for (auto& p : s.pages) {
    PROPSHEETPAGE* psp = p.psp();
    if ((psp->dwFlags & PSP_USECALLBACK) && psp->pfnCallback && !p.skipped) psp->pfnCallback(nullptr, kPspcbRelease, psp);
  }
  return r;
}
