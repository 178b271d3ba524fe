// The dialog manager: dialogs from templates, the dialog class "#32770" and its default
// procedure, the modal loop, the keyboard interface (IsDialogMessage) and the
// GetDlgItem family.
#include <algorithm>
#include <atomic>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "kernel/state.h"
#include "kernel/strings.h"
#include "user/dialogs/common.h"
#include "user/dialogs/dialog_internal.h"
#include "user/dialogs/dialog_keys.h"
#include "user/dialogs/dialogs.h"
#include "user/host.h"
#include "win_resource.h"

namespace plat::dlg {

namespace {

// What the manager remembers about a dialog beside its window. It is shared by pointer: run_modal
// holds its own reference and can still read ended and result after the window is gone and forget
// has dropped the map entry.
struct DialogInfo {
  bool modal = false;
  bool ended = false;
  INT_PTR result = 0;
  HFONT font = nullptr;
  SIZE units{6, 13};        // the template font's dialog base units
  int def_id = 0;           // set by DM_SETDEFID; 0: the BS_DEFPUSHBUTTON of the template
  // May name a window that has since been destroyed, so restore_focus tests it before use.
  HWND saved_focus = nullptr;
  // Stays null when the owner was already disabled before dialog_box ran; EndDialog then leaves
  // that owner disabled.
  HWND reenable_owner = nullptr;  // the owner a modal dialog disabled
};

// The mutex guards the map alone. The fields of a DialogInfo are read and written without it,
// through the pointer info_of returns.
struct Registry {
  std::mutex mu;
  std::map<HWND, std::shared_ptr<DialogInfo>> info;
};
Registry& reg() {
  // Never deleted, so look-ups still work while other statics are being destroyed at exit.
  static Registry* r = new Registry;
  return *r;
}

// Null for a window that is not a registered dialog, and for a dialog after forget; callers have
// to test for it.
std::shared_ptr<DialogInfo> info_of(HWND dlg) {
  Registry& r = reg();
  std::lock_guard lk(r.mu);
  auto it = r.info.find(dlg);
  return it == r.info.end() ? nullptr : it->second;
}

void forget(HWND dlg) {
  Registry& r = reg();
  std::lock_guard lk(r.mu);
  r.info.erase(dlg);
}

// With a message, the control can decide about that one key; with null it describes itself in
// general, which is how the code here tells buttons, labels and edit fields apart without class
// names.
LRESULT dlg_code(HWND ctl, MSG* msg) {
  return SendMessage(ctl, WM_GETDLGCODE, msg ? msg->wParam : 0, reinterpret_cast<LPARAM>(msg));
}

DWORD style_of(HWND h) { return static_cast<DWORD>(GetWindowLongPtr(h, GWL_STYLE)); }
DWORD ex_style_of(HWND h) { return static_cast<DWORD>(GetWindowLongPtr(h, GWL_EXSTYLE)); }

bool is_push_button(HWND h) {
  LRESULT c = dlg_code(h, nullptr);
  return (c & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0;
}

// The controls of a dialog in tab order; children with WS_EX_CONTROLPARENT (property
// pages, DS_CONTROL dialogs) are entered rather than listed.
void collect(HWND parent, std::vector<HWND>& out) {
  for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    // A hidden or disabled container is listed as a single entry instead. Its children then drop
    // out of the tab order, and the entry itself fails the usable test.
    if ((ex_style_of(c) & WS_EX_CONTROLPARENT) && IsWindowVisible(c) && IsWindowEnabled(c))
      collect(c, out);
    else
      out.push_back(c);
  }
}

bool usable(HWND h) { return IsWindowVisible(h) && IsWindowEnabled(h); }

// Where a control stands in a tab-order list; a window inside a control (the edit field
// of a combo box) stands where that control does. -1 when it is in none.
int index_in(const std::vector<HWND>& ctls, HWND ctl) {
  for (HWND h = ctl; h; h = GetParent(h)) {
    auto it = std::find(ctls.begin(), ctls.end(), h);
    if (it != ctls.end()) return static_cast<int>(it - ctls.begin());
  }
  return -1;
}

// Makes the focused push button look like the default one, or gives the look back
// to the dialog's default button when the focus leaves the push buttons.
void update_default_look(HWND dlg, HWND focus) {
  std::vector<HWND> ctls;
  collect(dlg, ctls);
  HWND def = nullptr;
  if (focus && is_push_button(focus)) {
    def = focus;
  } else {
    // The answer holds the id in the low word and DC_HASDEFID in the high word. Without that flag
    // def stays null, and the loop below takes the default look from whichever push button still
    // has it.
    LRESULT d = SendMessage(dlg, DM_GETDEFID, 0, 0);
    if (HIWORD(static_cast<DWORD_PTR>(d)) == DC_HASDEFID) def = GetDlgItem(dlg, LOWORD(static_cast<DWORD_PTR>(d)));
  }
  for (HWND c : ctls) {
    LRESULT code = dlg_code(c, nullptr);
    if (!(code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) continue;
    bool want = c == def;
    bool is = (code & DLGC_DEFPUSHBUTTON) != 0;
    // Comparing first spares buttons whose look is already right a needless redraw.
    if (want != is) SendMessage(c, BM_SETSTYLE, want ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
  }
}

void set_dialog_focus(HWND dlg, HWND ctl) {
  if (!ctl) return;
  // Controls that report DLGC_HASSETSEL get their whole text selected (0 to -1), so typing after a
  // Tab replaces the old contents.
  if (dlg_code(ctl, nullptr) & DLGC_HASSETSEL) SendMessage(ctl, EM_SETSEL, 0, -1);
  SetFocus(ctl);
  update_default_look(dlg, ctl);
}

HWND first_tab_item(HWND dlg) { return GetNextDlgTabItem(dlg, nullptr, FALSE); }

// Notes the control of `dlg` that has the focus, to give it back when the dialog is
// active again.
void save_focus(HWND dlg, DialogInfo& info) {
  HWND f = GetFocus();
  // Focus outside the dialog leaves the earlier note in place, so a second save after the focus
  // has moved away does not lose it.
  if (f && IsChild(dlg, f)) info.saved_focus = f;
}

// Gives the focus back to the control that last had it, else to the first tab stop
// (its text selected, as Tab does); nothing when no control can take it (a hidden
// dialog).
void restore_focus(HWND dlg, DialogInfo& info) {
  HWND f = info.saved_focus;
  // The noted control may have been destroyed, moved elsewhere, hidden or disabled since. When it
  // still qualifies it gets the plain focus, without set_dialog_focus, so its text selection stays
  // as the user left it.
  if (f && IsWindow(f) && IsChild(dlg, f) && IsWindowVisible(f) && IsWindowEnabled(f)) {
    SetFocus(f);
    update_default_look(dlg, f);
    return;
  }
  set_dialog_focus(dlg, first_tab_item(dlg));
}

int mul_div(int v, int num, int den) {
  // The product is taken in 64 bits so that it cannot overflow; den must be positive. For 7 * 6 /
  // 4 = 10.5, (42 + 2) / 4 gives 11, and -7 gives -11.
  long long t = static_cast<long long>(v) * num;
  // Rounds half away from zero, as MulDiv does.
  return static_cast<int>(t >= 0 ? (t + den / 2) / den : -((-t + den / 2) / den));
}

const char* class_name_of(const std::string& cls) {
  return cls.empty() ? "#32770" : cls.c_str();
}

bool do_mnemonic(HWND dlg, HWND focus, char ch) {
  ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  std::vector<HWND> ctls;
  collect(dlg, ctls);
  if (ctls.empty()) return false;
  std::size_t start = 0;
  auto it = std::find(ctls.begin(), ctls.end(), focus);
  if (it != ctls.end()) start = static_cast<std::size_t>(it - ctls.begin()) + 1;
  // The search begins after the focused control, wraps round and tries that control last, so
  // repeating a letter shared by several controls moves on from one to the next. With five
  // controls and the focus on index 1 the order is 2, 3, 4, 0, 1.
  for (std::size_t k = 0; k < ctls.size(); ++k) {
    HWND c = ctls[(start + k) % ctls.size()];
    if (!IsWindowVisible(c)) continue;
    LRESULT code = dlg_code(c, nullptr);
    // Edit fields and lists are passed over: their window text is content, and an ampersand in it
    // marks nothing.
    if (!(code & (DLGC_STATIC | DLGC_BUTTON | DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON | DLGC_RADIOBUTTON)))
      continue;
    // In an SS_NOPREFIX label the ampersand is ordinary text.
    if ((code & DLGC_STATIC) && (style_of(c) & SS_NOPREFIX)) continue;
    if (mnemonic_of(window_text(c)) != ch) continue;
    if (code & DLGC_STATIC) {
      // A label: the focus goes to the next control that takes it.
      HWND next = GetNextDlgTabItem(dlg, c, FALSE);
      if (next) set_dialog_focus(dlg, next);
      return true;
    }
    // This test comes after the label case, so a disabled label still passes the focus on, while a
    // disabled button is skipped and the search continues with later controls.
    if (!IsWindowEnabled(c)) continue;
    // A group box acts as a label for what follows it, so the focus goes to the next tab stop and
    // nothing is clicked.
    if ((style_of(c) & BS_TYPEMASK) == BS_GROUPBOX) {
      HWND next = GetNextDlgTabItem(dlg, c, FALSE);
      if (next) set_dialog_focus(dlg, next);
      return true;
    }
    set_dialog_focus(dlg, c);
    SendMessage(c, BM_CLICK, 0, 0);
    return true;
  }
  return false;
}

// Dialog class procedure: every dialog without a class of its own.
LRESULT CALLBACK dialog_class_proc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefDlgProc(h, m, w, l); }

}  // namespace

// Finds the upper-case character after the first single '&', or 0 without one. In "Save && &Exit"
// the doubled pair is stepped over as a literal ampersand and the result is 'E'. An '&' at the
// very end has nothing after it and is ignored.
char mnemonic_of(const std::string& caption) {
  for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    if (caption[i + 1] == '&') {
      ++i;
      continue;
    }
    return static_cast<char>(std::toupper(static_cast<unsigned char>(caption[i + 1])));
  }
  return 0;
}

// Reads the style bits directly instead of asking by WM_GETDLGCODE, so the handle must be a
// button's: in other classes the same bits mean something else.
void mark_default(HWND button, bool mark) {
  const bool has = (GetWindowLongPtr(button, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
  if (mark != has) SendMessage(button, BM_SETSTYLE, mark ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
}

// ---- Registration ------------------------------------------------------------------------

namespace {
std::atomic<bool> g_registered{false};
}  // namespace

void register_classes() {
  // Pairs with the release store at the end: a thread that reads true here also sees the finished
  // registrations, without taking the lock.
  if (g_registered.load(std::memory_order_acquire)) return;
  // Class look-ups below may ask for the system classes again: this thread is
  // registering them already.
  thread_local bool registering = false;
  // A nested call on this thread would otherwise lock mu a second time, which std::mutex does not
  // allow. Other threads have their own flag and wait at the lock.
  if (registering) return;
  static std::mutex mu;
  std::lock_guard lk(mu);
  registering = true;
  // Clears the flag on each way out, including the early return below and an exception; if it
  // stayed set, this thread could never register again after a reset.
  struct Done {
    ~Done() { registering = false; }
  } done;
  // Another thread may have completed the work while this one waited for the lock.
  if (g_registered.load(std::memory_order_relaxed)) return;
  static bool hooked = false;
  if (!hooked) {
    // The flag outlives a reset, so the hook is added once and not again with each new
    // registration.
    hooked = true;
    // Tests rebuild the window manager between runs: register again afterwards.
    plat::on_reset([] { g_registered.store(false); });
  }
  WNDCLASS wc{};
  if (!GetClassInfo(nullptr, "#32770", &wc)) {
    wc = WNDCLASS{};
    wc.style = CS_SAVEBITS | CS_DBLCLKS | CS_GLOBALCLASS;
    wc.lpfnWndProc = dialog_class_proc;
    // Reserves the dialog slots in the window: DefDlgProc reads DWLP_DLGPROC and writes
    // DWLP_MSGRESULT there.
    wc.cbWndExtra = DLGWINDOWEXTRA;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = "#32770";
    RegisterClass(&wc);
  }
  register_controls();
  // Stored last, so no other thread takes the quick way out before the classes exist.
  g_registered.store(true, std::memory_order_release);
}

bool message_box_answers_itself() {
  return user::headless() && !user::next_script_dialog_action().has_value();
}

// ---- Fonts and units --------------------------------------------------------------------------
HFONT template_font(const res::DialogTemplate& t) {
  if (t.font_face.empty()) return static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
  if (plat::str::iequal(t.font_face, "MS Sans Serif") && t.font_size == 8) return dialog_font();
  static std::mutex mu;
  static std::map<std::pair<std::string, int>, HFONT> fonts;
  std::lock_guard lk(mu);
  // Dialogs with the same face and size share one handle, so a dialog must not delete its font; a
  // deleted one is made again here. Size 10 becomes 960 / 72 = 13.33, a height of 13 pixels. A
  // failed creation leaves null in the map, and the next call tries again.
  HFONT& f = fonts[{t.font_face, t.font_size}];
  if (!f || GetObjectType(f) == 0)
    f = CreateFont(-mul_div(t.font_size, 96, 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0,
                   0, 0, t.font_face.c_str());
  return f ? f : dialog_font();
}

SIZE font_base_units(HFONT font) {
  static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font_or_default(font));
  SIZE ext{0, 0};
  GetTextExtentPoint32(dc, kLetters, 52, &ext);
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  // The 52 letters give the average width, rounded to nearest by halving last: 338 pixels make 338
  // / 26 = 13, and (13 + 1) / 2 = 7 for a true average of 6.5. A useless measurement falls back to
  // 8 by 16, as zero units would shrink dialogs to nothing.
  SIZE units{(ext.cx / 26 + 1) / 2, tm.tmHeight};
  if (units.cx <= 0 || units.cy <= 0) units = SIZE{8, 16};
  return units;
}

// ---- Creation ------------------------------------------------------------------------------
HWND create_dialog(HINSTANCE inst, const res::DialogTemplate& t, HWND owner, DLGPROC proc,
                   LPARAM param, bool modal) {
  register_classes();
  DWORD style = t.style;
  DWORD ex = t.ex_style;
  if (style & DS_MODALFRAME) ex |= WS_EX_DLGMODALFRAME;
  // Such a dialog sits inside another one: it loses its caption, and WS_EX_CONTROLPARENT makes
  // collect walk into it, so its controls join the outer tab order.
  if (style & DS_CONTROL) {
    style &= ~(WS_CAPTION | WS_SYSMENU);
    ex |= WS_EX_CONTROLPARENT;
  }
  bool child = (style & WS_CHILD) != 0;

  // The template's units follow its font.
  HFONT font = template_font(t);
  const SIZE units = font_base_units(font);
  // Horizontal units are quarters of the base width, vertical ones eighths of the base height.
  // With units of 6 by 13, a template of 200 by 100 becomes 300 by 163 pixels (162.5 rounded up).
  // This is the client area; the frame is added round it below.
  RECT client{0, 0, mul_div(t.cx, units.cx, 4), mul_div(t.cy, units.cy, 8)};
  RECT frame = client;
  AdjustWindowRectEx(&frame, style & ~WS_VISIBLE, FALSE, ex);
  int w = frame.right - frame.left, h = frame.bottom - frame.top;
  int x = mul_div(t.x, units.cx, 4), y = mul_div(t.y, units.cy, 8);
  if (!child) {
    int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    if (style & DS_CENTER) {
      x = (sw - w) / 2;
      y = (sh - h) / 2;
    } else {
      // Template positions count from the owner's client area, or from the screen corner without
      // an owner. A child dialog skips this block because its position is already relative to its
      // parent.
      POINT origin{0, 0};
      if (owner) ClientToScreen(owner, &origin);
      x += origin.x;
      y += origin.y;
    }
    // A dialog stays on the screen.
    x = std::max(0, std::min(x, sw - w));
    // The outer max decides when the dialog is larger than the screen: with sh = 480 and h = 600
    // the min gives -120 at most, and y becomes 0, which keeps the caption in view.
    y = std::max(0, std::min(y, sh - h));
  }

  HMENU menu = nullptr;
  HWND dlg = CreateWindowEx(ex, class_name_of(t.window_class), t.caption.c_str(), style & ~WS_VISIBLE,
                            x, y, w, h, owner, menu, inst, nullptr);
  if (!dlg) return nullptr;
  // Messages sent during CreateWindowEx arrived before this entry and before the dialog procedure
  // was stored, so DefDlgProc has to cope with both being absent.
  auto info = std::make_shared<DialogInfo>();
  info->modal = modal;
  info->units = units;
  {
    Registry& r = reg();
    std::lock_guard lk(r.mu);
    r.info[dlg] = info;
  }
  // Set after creation, so the procedure sees none of the creation messages.
  SetWindowLongPtr(dlg, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(proc));

  // Recorded directly as well, because a procedure that answers WM_SETFONT itself keeps DefDlgProc
  // from noting the font.
  info->font = font;
  SendMessage(dlg, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);

  for (const res::DialogItem& it : t.items) {
    RECT r{it.x, it.y, it.x + it.cx, it.y + it.cy};
    // Edges are mapped, not sizes, so controls that touch in the template still touch on screen.
    // At a base width of 6, x = 5 with cx = 5 maps to 8 and 15: 7 pixels wide, where 5 units
    // mapped alone would give 8.
    MapDialogRect(dlg, &r);
    DWORD cs = it.style | WS_CHILD | WS_VISIBLE;
    DWORD cex = it.ex_style | WS_EX_NOPARENTNOTIFY;
    if ((cs & WS_BORDER) && (plat::str::iequal(it.cls, "EDIT") || plat::str::iequal(it.cls, "LISTBOX") || plat::str::iequal(it.cls, "COMBOBOX"))) {
      // Windows 95 draws the bordered fields of a dialog sunken.
      cs &= ~WS_BORDER;
      cex |= WS_EX_CLIENTEDGE;
    }
    HWND c = CreateWindowEx(cex, it.cls.c_str(), it.text.c_str(), cs, r.left,
                            r.top, r.right - r.left, r.bottom - r.top, dlg,
                            reinterpret_cast<HMENU>(static_cast<LONG_PTR>(it.id)), inst, nullptr);
    if (!c) {
      if (t.style & DS_NOFAILCREATE) continue;
      // The state goes before the window, so messages sent during the destruction find no
      // DialogInfo.
      forget(dlg);
      DestroyWindow(dlg);
      // Set after DestroyWindow, which may change the last error on its own.
      SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
      return nullptr;
    }
    // Template order is z-order and so tab order: each control goes below the ones
    // before it.
    SetWindowPos(c, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOREDRAW);
    SendMessage(c, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    // The first default button wins. The DLGC_BUTTON test is needed because the low style bits
    // differ by class: the value of BS_DEFPUSHBUTTON is also SS_CENTER on a label.
    if (!info->def_id && (it.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON && (dlg_code(c, nullptr) & DLGC_BUTTON))
      info->def_id = it.id;
  }

  HWND first = first_tab_item(dlg);
  update_default_look(dlg, nullptr);
  LRESULT set_focus = SendMessage(dlg, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param);
  // The procedure may have destroyed the dialog while handling WM_INITDIALOG, and the handle must
  // not be used after that.
  if (!IsWindow(dlg)) return nullptr;
  // A nonzero answer asks for the focus on the first tab stop; zero says the procedure has placed
  // it. A child dialog leaves the focus where it is.
  if (set_focus && first && !child) set_dialog_focus(dlg, first);
  // When EndDialog was called during WM_INITDIALOG the dialog is never shown.
  if ((t.style & WS_VISIBLE) && !info->ended) ShowWindow(dlg, SW_SHOW);
  return dlg;
}

INT_PTR run_modal(HWND dlg, HWND owner, bool owner_was_disabled_by_us, KeyFilter keys) {
  // Keeps the state alive past WM_NCDESTROY, whose handling removes the registry entry while the
  // loop below still tests ended.
  auto info = info_of(dlg);
  if (!info) return -1;
  if (!info->ended) {
    ShowWindow(dlg, SW_SHOW);
    HWND focus = GetFocus();
    if (!focus || !IsChild(dlg, focus)) {
      HWND first = first_tab_item(dlg);
      if (first) set_dialog_focus(dlg, first);
    }
  }
  MSG msg{};
  try {
    // An EndDialog during WM_INITDIALOG has already set ended, and then no message is fetched at
    // all. Otherwise the flag is looked at between messages.
    while (!info->ended && IsWindow(dlg)) {
      BOOL got = GetMessage(&msg, nullptr, 0, 0);
      if (got == 0) {  // WM_QUIT: leave the dialog and let the caller's loop see it too
        PostQuitMessage(static_cast<int>(msg.wParam));
        break;
      }
      if (got < 0) break;
      // The filter sees a message before the dialog keys do, and a true answer swallows it.
      if (keys && keys(dlg, msg)) continue;
      // Messages for windows outside the dialog are refused by IsDialogMessage and go out here, so
      // the rest of the thread's windows keep painting and responding.
      if (!IsDialogMessage(dlg, &msg)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
      }
    }
  } catch (...) {
    // The program is being ended from inside the dialog (the script runner's verdict,
    // an error): the dialog and its controls go with it, without its procedure.
    if (IsWindow(dlg)) {
      forget(dlg);
      DestroyWindow(dlg);
    }
    throw;
  }
  // The value given to EndDialog counts if there was one. A loop left by WM_QUIT or a GetMessage
  // error gives 0 while the window still exists; a dialog destroyed without EndDialog gives -1.
  INT_PTR result = info->ended ? info->result : (IsWindow(dlg) ? 0 : -1);
  // Must come before the dialog is destroyed: a disabled owner cannot be activated, and the
  // activation would pass to some other window. EndDialog has often done it already; this also
  // covers the other ways out of the loop.
  if (owner && owner_was_disabled_by_us) EnableWindow(owner, TRUE);
  if (IsWindow(dlg)) {
    forget(dlg);
    DestroyWindow(dlg);
  }
  // The owner may itself have been destroyed while the dialog ran.
  if (owner && IsWindow(owner)) SetActiveWindow(owner);
  return result;
}

// A control or other child given as owner is replaced by its top-level window, as that is the
// window to be disabled.
HWND modal_owner(HWND owner) {
  if (!owner) return nullptr;
  HWND root = GetAncestor(owner, GA_ROOT);
  return root ? root : owner;
}

INT_PTR dialog_box(HINSTANCE inst, const res::DialogTemplate& t, HWND owner, DLGPROC proc, LPARAM param,
                   KeyFilter keys) {
  owner = modal_owner(owner);
  bool disabled = false;
  // Disabling the owner takes the focus from its control: a dialog owner keeps it in
  // mind, to give it back when the dialog above closes.
  if (auto oi = owner ? info_of(owner) : nullptr) save_focus(owner, *oi);
  // An owner that is already disabled, perhaps by another dialog, is left alone and not enabled
  // afterwards either.
  if (owner && IsWindowEnabled(owner)) {
    EnableWindow(owner, FALSE);
    disabled = true;
  }
  res::DialogTemplate tt = t;
  // A modal dialog has to be a top-level window. The change is made in a copy because the caller's
  // template is const.
  tt.style &= ~WS_CHILD;
  HWND dlg = create_dialog(inst, tt, owner, proc, param, true);
  if (!dlg) {
    if (disabled) EnableWindow(owner, TRUE);
    return -1;
  }
  // Known only after create_dialog returns. An EndDialog during WM_INITDIALOG therefore finds no
  // owner to enable, and run_modal does it through its disabled argument.
  if (auto info = info_of(dlg); info && disabled) info->reenable_owner = owner;
  return run_modal(dlg, owner, disabled, keys);
}

}  // namespace plat::dlg

// ---- The Windows calls ---------------------------------------------------------------------
using namespace plat::dlg;

INT_PTR DialogBoxParam(HINSTANCE inst, LPCSTR name, HWND owner, DLGPROC proc, LPARAM param) {
  const plat::res::DialogTemplate* t = plat::res::find_dialog(inst, name);
  if (!t) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return -1;
  }
  return dialog_box(inst, *t, owner, proc, param);
}

INT_PTR DialogBox(HINSTANCE inst, LPCSTR name, HWND owner, DLGPROC proc) {
  return DialogBoxParam(inst, name, owner, proc, 0);
}

HWND CreateDialogParam(HINSTANCE inst, LPCSTR name, HWND owner, DLGPROC proc, LPARAM param) {
  const plat::res::DialogTemplate* t = plat::res::find_dialog(inst, name);
  if (!t) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  return create_dialog(inst, *t, owner, proc, param, false);
}

HWND CreateDialog(HINSTANCE inst, LPCSTR name, HWND owner, DLGPROC proc) {
  return CreateDialogParam(inst, name, owner, proc, 0);
}

// Marks the dialog as ended and hides it but does not destroy it. For a modal dialog run_modal
// notices the flag and destroys the window; a modeless one stays hidden until its program calls
// DestroyWindow.
BOOL EndDialog(HWND dlg, INT_PTR result) {
  auto info = info_of(dlg);
  if (!info) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  info->ended = true;
  info->result = result;
  if (info->modal) {
    // The owner comes back before the dialog goes, so the activation returns to it.
    if (info->reenable_owner) EnableWindow(info->reenable_owner, TRUE);
    ShowWindow(dlg, SW_HIDE);
    PostMessage(dlg, WM_NULL, 0, 0);  // wakes the modal loop
  } else {
    ShowWindow(dlg, SW_HIDE);
  }
  return TRUE;
}

// TRUE means the message is dealt with, whether used as a dialog key or dispatched here, so the
// caller must not dispatch it again. FALSE is for null arguments, a dead dialog or a message that
// belongs to a window outside it.
BOOL IsDialogMessage(HWND dlg, LPMSG msg) {
  if (!dlg || !msg || !IsWindow(dlg)) return FALSE;
  if (msg->hwnd != dlg && !IsChild(dlg, msg->hwnd)) return FALSE;
  HWND focus = msg->hwnd;
  auto dispatch = [&] {
    TranslateMessage(msg);
    DispatchMessage(msg);
    return TRUE;
  };
  switch (msg->message) {
    case WM_KEYDOWN: {
      LRESULT code = dlg_code(focus, msg);
      // The control claims this key for itself, so no dialog meaning is tried.
      if (code & DLGC_WANTMESSAGE) return dispatch();
      switch (msg->wParam) {
        case VK_TAB: {
          // Leaving the inner switch leads to the dispatch below it, so the control receives the
          // Tab as an ordinary key.
          if (code & DLGC_WANTTAB) break;
          bool back = GetKeyState(VK_SHIFT) < 0;
          HWND next = GetNextDlgTabItem(dlg, focus == dlg ? nullptr : focus, back ? TRUE : FALSE);
          if (next) set_dialog_focus(dlg, next);
          return TRUE;
        }
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN: {
          if (code & DLGC_WANTARROWS) break;
          bool back = msg->wParam == VK_LEFT || msg->wParam == VK_UP;
          HWND next = GetNextDlgGroupItem(dlg, focus, back ? TRUE : FALSE);
          if (next && next != focus) {
            set_dialog_focus(dlg, next);
            // Moving onto a radio button by arrow key also selects it, so the choice follows the
            // focus.
            if (dlg_code(next, nullptr) & DLGC_RADIOBUTTON) SendMessage(next, BM_CLICK, 0, 0);
          }
          return TRUE;
        }
        case VK_RETURN: {
          // A focused push button is pressed by Enter; otherwise the default button is, and
          // without one IDOK is used. The command goes out even if no control has that id, with a
          // null handle. A disabled target swallows the key.
          int id = IDOK;
          HWND target = nullptr;
          if (focus != dlg && is_push_button(focus)) {
            target = focus;
            id = GetDlgCtrlID(focus);
          } else {
            LRESULT d = SendMessage(dlg, DM_GETDEFID, 0, 0);
            if (HIWORD(static_cast<DWORD_PTR>(d)) == DC_HASDEFID) id = LOWORD(static_cast<DWORD_PTR>(d));
            target = GetDlgItem(dlg, id);
          }
          if (target && !IsWindowEnabled(target)) return TRUE;
          SendMessage(dlg, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED),
                      reinterpret_cast<LPARAM>(target));
          return TRUE;
        }
        case VK_ESCAPE: {
          // Without a cancel button the command is still sent, with a null handle, so the
          // procedure can react to Escape.
          HWND cancel = GetDlgItem(dlg, IDCANCEL);
          if (cancel && !IsWindowEnabled(cancel)) return TRUE;
          SendMessage(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
          return TRUE;
        }
        default: break;
      }
      return dispatch();
    }
    case WM_SYSCHAR:
      // Alt with a letter is tried whatever the focused control wants, unlike a plain character
      // below.
      if (do_mnemonic(dlg, focus, static_cast<char>(msg->wParam))) return TRUE;
      return dispatch();
    case WM_CHAR: {
      LRESULT code = dlg_code(focus, msg);
      // A plain letter acts as a mnemonic when the focused control takes no characters, as with a
      // button. The comparison with ' ' keeps out the space and control characters.
      if (!(code & (DLGC_WANTCHARS | DLGC_WANTMESSAGE)) && msg->wParam > ' ' &&
          do_mnemonic(dlg, focus, static_cast<char>(msg->wParam)))
        return TRUE;
      return dispatch();
    }
    default:
      return dispatch();
  }
}

LRESULT CALLBACK DefDlgProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  auto proc = reinterpret_cast<DLGPROC>(GetWindowLongPtr(dlg, DWLP_DLGPROC));
  if (proc) {
    // Cleared before each call so that a procedure that returns TRUE without setting a result
    // yields 0 and not the value of an earlier message.
    SetWindowLongPtr(dlg, DWLP_MSGRESULT, 0);
    INT_PTR r = proc(dlg, msg, wp, lp);
    // Done here because a nonzero answer returns before the WM_NCDESTROY case further down.
    if (msg == WM_NCDESTROY) forget(dlg);
    if (r) {
      // For these messages the procedure's return value is itself the answer, such as a brush or
      // an item index. For the others it merely says "handled", and the answer is read from
      // DWLP_MSGRESULT.
      switch (msg) {
        case WM_CTLCOLORMSGBOX:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORSCROLLBAR:
        case WM_CTLCOLORSTATIC:
        case WM_COMPAREITEM:
        case WM_VKEYTOITEM:
        case WM_CHARTOITEM:
        case WM_QUERYDRAGICON:
        case WM_INITDIALOG:
          return r;
        default:
          return IsWindow(dlg) ? GetWindowLongPtr(dlg, DWLP_MSGRESULT) : 0;
      }
    }
    // The procedure may have destroyed the dialog, as when it handles a close command.
    if (!IsWindow(dlg)) return 0;
  }
  auto info = info_of(dlg);
  switch (msg) {
    case WM_ERASEBKGND: {
      HDC dc = reinterpret_cast<HDC>(wp);
      RECT rc;
      GetClientRect(dlg, &rc);
      SetBkColor(dc, sys(COLOR_BTNFACE));
      // Sent to the dialog itself, so its procedure can supply the background brush.
      LRESULT b = SendMessage(dlg, WM_CTLCOLORDLG, wp, reinterpret_cast<LPARAM>(dlg));
      HBRUSH brush = b ? reinterpret_cast<HBRUSH>(b) : GetSysColorBrush(COLOR_BTNFACE);
      FillRect(dc, &rc, brush);
      return 1;
    }
    case WM_CLOSE: {
      HWND cancel = GetDlgItem(dlg, IDCANCEL);
      if (cancel && !IsWindowEnabled(cancel)) return 0;
      // Closing becomes a posted Cancel command, so the procedure decides what happens. A disabled
      // cancel button blocks closing.
      PostMessage(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
      return 0;
    }
    case WM_ACTIVATE:
      if (!info) break;
      if (LOWORD(wp) == WA_INACTIVE) {
        save_focus(dlg, *info);
      } else {
        // A control that already has the focus (set by WM_INITDIALOG) keeps it.
        HWND cur = GetFocus();
        if (cur && IsChild(dlg, cur)) return 0;
        restore_focus(dlg, *info);
      }
      return 0;
    case WM_SETFOCUS:
      if (!info) break;
      restore_focus(dlg, *info);
      return 0;
    case WM_SHOWWINDOW:
      // Notes the focus as the dialog is being hidden, for restore_focus to use later.
      if (!wp && info) save_focus(dlg, *info);
      break;
    case WM_WINDOWPOSCHANGED: {
      // A dialog made hidden and shown later, already the active window (activated
      // while hidden, when none of its controls could take the focus): the focus goes
      // into it now.
      const auto* pos = reinterpret_cast<const WINDOWPOS*>(lp);
      if (info && pos && (pos->flags & SWP_SHOWWINDOW) && GetActiveWindow() == dlg) {
        HWND cur = GetFocus();
        if (!cur || (cur != dlg && !IsChild(dlg, cur))) restore_focus(dlg, *info);
      }
      break;
    }
    case WM_SETFONT:
      if (info) info->font = reinterpret_cast<HFONT>(wp);
      return 0;
    case WM_GETFONT:
      return info ? reinterpret_cast<LRESULT>(info->font) : 0;
    case DM_GETDEFID: {
      // The remembered id comes first because update_default_look moves the BS_DEFPUSHBUTTON style
      // to a focused push button; a search by style would then find that one instead.
      if (info && info->def_id) return MAKELRESULT(info->def_id, DC_HASDEFID);
      std::vector<HWND> ctls;
      collect(dlg, ctls);
      for (HWND c : ctls)
        if ((dlg_code(c, nullptr) & DLGC_BUTTON) && (style_of(c) & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
          return MAKELRESULT(GetDlgCtrlID(c), DC_HASDEFID);
      return 0;
    }
    case DM_SETDEFID:
      if (info) {
        info->def_id = static_cast<int>(wp);
        HWND f = GetFocus();
        update_default_look(dlg, f && IsChild(dlg, f) && is_push_button(f) ? f : nullptr);
      }
      return TRUE;
    case DM_REPOSITION:
      return 0;
    case WM_NEXTDLGCTL: {
      HWND f = GetFocus();
      HWND target;
      // A nonzero low word of lParam means wParam is the control's handle; zero means wParam is a
      // direction, nonzero for backwards.
      if (LOWORD(static_cast<DWORD_PTR>(lp)))
        target = reinterpret_cast<HWND>(wp);
      else
        target = GetNextDlgTabItem(dlg, f && IsChild(dlg, f) ? f : nullptr, wp ? TRUE : FALSE);
      if (target) set_dialog_focus(dlg, target);
      return 0;
    }
    case WM_NCDESTROY:
      forget(dlg);
      break;
    default: break;
  }
  return DefWindowProc(dlg, msg, wp, lp);
}

BOOL MapDialogRect(HWND dlg, LPRECT r) {
  if (!r) return FALSE;
  // A dialog's own units; anything else maps in the system font's.
  auto info = dlg ? info_of(dlg) : nullptr;
  const SIZE u = info ? info->units : font_base_units(static_cast<HFONT>(GetStockObject(SYSTEM_FONT)));
  r->left = mul_div(r->left, u.cx, 4);
  r->right = mul_div(r->right, u.cx, 4);
  r->top = mul_div(r->top, u.cy, 8);
  r->bottom = mul_div(r->bottom, u.cy, 8);
  return TRUE;
}

LONG GetDialogBaseUnits() {
  const SIZE u = font_base_units(static_cast<HFONT>(GetStockObject(SYSTEM_FONT)));
  return MAKELONG(u.cx, u.cy);
}

// Looks at direct children, not inside nested containers as collect does. Where ids repeat, the
// first in z-order wins, which for a template is the first listed.
HWND GetDlgItem(HWND dlg, int id) {
  if (!dlg) return nullptr;
  for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    if (static_cast<int>(GetWindowLongPtr(c, GWLP_ID)) == id) return c;
  SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return nullptr;
}

int GetDlgCtrlID(HWND hwnd) { return static_cast<int>(GetWindowLongPtr(hwnd, GWLP_ID)); }

BOOL SetDlgItemText(HWND dlg, int id, LPCSTR text) {
  HWND c = GetDlgItem(dlg, id);
  return c ? SetWindowText(c, text ? text : "") : FALSE;
}

UINT GetDlgItemText(HWND dlg, int id, LPSTR buf, int size) {
  if (!buf || size <= 0) return 0;
  HWND c = GetDlgItem(dlg, id);
  if (!c) {
    // The caller gets an empty string even when the control is missing, not whatever the buffer
    // held.
    buf[0] = 0;
    return 0;
  }
  int n = GetWindowText(c, buf, size);
  return n > 0 ? static_cast<UINT>(n) : 0;
}

BOOL SetDlgItemInt(HWND dlg, int id, UINT value, BOOL is_signed) {
  // The longest result, "-2147483648", takes 12 bytes with its null.
  char buf[16];
  if (is_signed)
    std::snprintf(buf, sizeof buf, "%d", static_cast<int>(value));
  else
    std::snprintf(buf, sizeof buf, "%u", value);
  return SetDlgItemText(dlg, id, buf);
}

// Accepts spaces, an optional sign if is_signed, digits and spaces, and nothing else: " 12 " gives
// 12, "12a" fails. Failure returns 0 with *translated FALSE, so a caller that passes no flag
// cannot tell it from a real zero.
UINT GetDlgItemInt(HWND dlg, int id, BOOL* translated, BOOL is_signed) {
  if (translated) *translated = FALSE;
  HWND c = GetDlgItem(dlg, id);
  if (!c) return 0;
  std::string s = window_text(c);
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool neg = false;
  if (is_signed && i < s.size() && (s[i] == '-' || s[i] == '+')) neg = s[i++] == '-';
  if (i >= s.size() || !std::isdigit(static_cast<unsigned char>(s[i]))) return 0;
  unsigned long long v = 0;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
    v = v * 10 + static_cast<unsigned>(s[i] - '0');
    // Testing after each digit keeps v far from overflowing 64 bits, however long the text is.
    if (v > 0xFFFFFFFFull) return 0;
    ++i;
  }
  while (i < s.size() && s[i] == ' ') ++i;
  if (i != s.size()) return 0;
  if (is_signed) {
    // The negative side reaches one further: -2147483648 is accepted, 2147483648 is not.
    if ((!neg && v > static_cast<unsigned long long>(INT_MAX)) ||
        (neg && v > static_cast<unsigned long long>(INT_MAX) + 1))
      return 0;
    if (translated) *translated = TRUE;
    long long sv = neg ? -static_cast<long long>(v) : static_cast<long long>(v);
    return static_cast<UINT>(static_cast<int>(sv));
  }
  if (translated) *translated = TRUE;
  return static_cast<UINT>(v);
}

BOOL CheckDlgButton(HWND dlg, int id, UINT check) {
  HWND c = GetDlgItem(dlg, id);
  if (!c) return FALSE;
  SendMessage(c, BM_SETCHECK, check, 0);
  return TRUE;
}

UINT IsDlgButtonChecked(HWND dlg, int id) {
  HWND c = GetDlgItem(dlg, id);
  return c ? static_cast<UINT>(SendMessage(c, BM_GETCHECK, 0, 0)) : 0;
}

// A check_id outside the range leaves the whole range unchecked. The range is by id and need not
// match a WS_GROUP group; the result is FALSE when no child falls in it.
BOOL CheckRadioButton(HWND dlg, int first_id, int last_id, int check_id) {
  bool any = false;
  for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    int id = GetDlgCtrlID(c);
    if (id < first_id || id > last_id) continue;
    SendMessage(c, BM_SETCHECK, id == check_id ? BST_CHECKED : BST_UNCHECKED, 0);
    any = true;
  }
  return any ? TRUE : FALSE;
}

LRESULT SendDlgItemMessage(HWND dlg, int id, UINT msg, WPARAM wp, LPARAM lp) {
  HWND c = GetDlgItem(dlg, id);
  return c ? SendMessage(c, msg, wp, lp) : 0;
}

HWND GetNextDlgTabItem(HWND dlg, HWND ctl, BOOL previous) {
  std::vector<HWND> ctls;
  collect(dlg, ctls);
  auto ok = [](HWND h) { return usable(h) && (style_of(h) & WS_TABSTOP); };
  int n = static_cast<int>(ctls.size());
  if (n == 0) return nullptr;
  int start = index_in(ctls, ctl);
  if (start < 0) {
    // No control: the first (or last) that takes the tab.
    for (int k = 0; k < n; ++k) {
      HWND h = ctls[static_cast<std::size_t>(previous ? n - 1 - k : k)];
      if (ok(h)) return h;
    }
    return nullptr;
  }
  // Counting to n includes the starting control, so a lone tab stop finds itself. Going back from
  // index 0 of 5, (0 - 1 + 10) % 5 gives 4; the added n * 2 keeps the value from going negative.
  for (int k = 1; k <= n; ++k) {
    int i = previous ? (start - k + n * 2) % n : (start + k) % n;
    HWND h = ctls[static_cast<std::size_t>(i)];
    if (ok(h)) {
      // Within a group of radio buttons, the tab goes to the checked one.
      if (dlg_code(h, nullptr) & DLGC_RADIOBUTTON) {
        HWND g = h;
        // Goes round the group once and stops on coming back to h.
        for (HWND x = GetNextDlgGroupItem(dlg, h, FALSE); x && x != h; x = GetNextDlgGroupItem(dlg, x, FALSE))
          if ((dlg_code(x, nullptr) & DLGC_RADIOBUTTON) && SendMessage(x, BM_GETCHECK, 0, 0) == BST_CHECKED) {
            g = x;
            break;
          }
        // If the checked button is ctl itself, returning it would hold the focus in place, so h is
        // taken instead.
        if (g != h && g != ctl) return g;
      }
      return h;
    }
  }
  return ctl;
}

HWND GetNextDlgGroupItem(HWND dlg, HWND ctl, BOOL previous) {
  std::vector<HWND> ctls;
  collect(dlg, ctls);
  int n = static_cast<int>(ctls.size());
  int at = index_in(ctls, ctl);
  // A control outside the dialog, or null, has no group, so the search falls back to the first or
  // last tab stop.
  if (at < 0) return n ? GetNextDlgTabItem(dlg, nullptr, previous) : nullptr;
  // The group runs from the last WS_GROUP control at or before `ctl` to the control
  // before the next WS_GROUP one.
  int first = at;
  while (first > 0 && !(style_of(ctls[static_cast<std::size_t>(first)]) & WS_GROUP)) --first;
  // One past the end of the group. Controls before the first WS_GROUP one form a group that starts
  // at index 0.
  int last = at + 1;
  while (last < n && !(style_of(ctls[static_cast<std::size_t>(last)]) & WS_GROUP)) ++last;
  int size = last - first;
  for (int k = 1; k <= size; ++k) {
    // Wraps inside the group. With a group at indices 0 to 2 and at = 2, forward gives (2 + 1) % 3
    // = 0 and backward (2 - 1 + 6) % 3 = 1. The last step comes back to ctl itself.
    int off = previous ? (at - first - k + size * 2) % size : (at - first + k) % size;
    HWND h = ctls[static_cast<std::size_t>(first + off)];
    if (usable(h)) return h;
  }
  return ctl;
}
