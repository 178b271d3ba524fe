// The application object, forms and timers of the forms library.
#include <algorithm>
#include <cctype>
#include <map>
#include <vector>

#include "frameworks/vcl/vcl.h"
#include "frameworks/vcl/vcl_internal.h"
#include "user/dialogs/dialog_keys.h"

namespace vcl {
namespace {

// Pumps window messages and turns them into calls of form, control and timer handlers. One
// application object holds a hidden utility window that receives timer ticks and synchronization
// requests, while form windows are created on first use and pass their messages through one window
// procedure to WndProc. Run and ShowModal both loop over HandleMessage, which offers a message to
// the form's keyboard handling before translating and dispatching it, then looks where the focus
// went. A form remembers its active control as a window handle, and the tab, arrow, mnemonic and
// activation code share it.
const char kUtilityClass[] = "TPUtilWindow";
const char kFormClass[] = "TVclForm";

// Built on the first call, so a timer constructed during static initialization finds the map
// ready. It holds plain pointers: the TTimer constructor adds an entry and the destructor removes
// it.
std::map<UINT_PTR, TTimer*>& timers() {
  static std::map<UINT_PTR, TTimer*> m;
  return m;
}
// The id is both the key in the map and the wParam of WM_TIMER. Ids are handed out in rising order
// and not reused, so a late tick can't reach a newer timer.
UINT_PTR next_timer_id = 1;

LRESULT CALLBACK utility_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  // Modal loops run by Windows, such as that of a message box, dispatch messages without passing
  // through HandleMessage. Handling the request here lets synchronized work run during them too.
  if (msg == detail::kSyncMessage) {
    CheckSynchronize();
    return 0;
  }
  if (msg == WM_TIMER) {
    auto it = timers().find(wp);
    // KillTimer leaves a WM_TIMER that is already queued, so a tick can arrive after its timer was
    // destroyed. The lookup drops it.
    if (it != timers().end()) it->second->Fire();
    return 0;
  }
  return DefWindowProc(hwnd, msg, wp, lp);
}

HWND make_utility_window() {
  WNDCLASS wc{};
  wc.lpfnWndProc = utility_proc;
  wc.hInstance = GetModuleHandle(nullptr);
  wc.lpszClassName = kUtilityClass;
  // The result is ignored because the class is still registered when Initialize makes a second
  // window, and the creation below then uses the existing class.
  RegisterClass(&wc);
  // Has no WS_VISIBLE and no size. Being invisible, it is also passed over when ShowModal collects
  // windows to disable.
  return CreateWindowEx(0, kUtilityClass, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                        wc.hInstance, nullptr);
}

void register_form_class(WNDPROC proc, const char* name) {
  WNDCLASS wc{};
  // The first registration of a name stands, so later forms with the same class name share it.
  if (GetClassInfo(GetModuleHandle(nullptr), name, &wc)) return;
  // With this style the second press of a double click arrives as a WM_LBUTTONDBLCLK (or its right
  // or middle twin), which WndProc hands to DefaultHandler and not to OnMouseDown.
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = proc;
  wc.hInstance = GetModuleHandle(nullptr);
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.lpszClassName = name;
  RegisterClass(&wc);
}

// The MK_ bits of a mouse message pass through unchanged; WM_KEYDOWN in WndProc builds its shift
// state from the same bits.
TShiftState shift_of(WPARAM wp) { return static_cast<TShiftState>(wp); }
// The cast to short keeps the sign: a low word of 0xFFF6 gives -10, not 65526. Negative positions
// occur when the mouse is captured and leaves the window to the left or top.
int x_of(LPARAM lp) { return static_cast<short>(LOWORD(lp)); }
int y_of(LPARAM lp) { return static_cast<short>(HIWORD(lp)); }

}  // namespace

// ---- TApplication -------------------------------------------------------------------------

TApplication::TApplication() {
  detail::note_main_thread();
  utility_ = make_utility_window();
}

TApplication::~TApplication() = default;

// The first call creates the application and its utility window. A window belongs to the thread
// that made it, so the first call has to come from the thread that runs the message loop.
TApplication& Application() {
  static TApplication app;
  return app;
}

HWND detail::utility_window() {
  TApplication& app = Application();
  return app.Handle();
}

// Puts the application back to its starting state so that Run can be used again after an earlier
// run ended.
void TApplication::Initialize() {
  detail::note_main_thread();
  main_form_ = nullptr;
  OnIdle = nullptr;
  terminated_ = false;
  if (!IsWindow(utility_)) utility_ = make_utility_window();
  // Windows drops a window's timers along with the window, so they are set again on the current
  // one. For a window that survived, this restarts the running intervals.
  for (auto& [id, t] : timers()) {
    (void)id;
    t->Refresh();
  }
}

// The first form added becomes the main form; later ones don't replace it unless form_gone has
// cleared the place.
void TApplication::AddForm(TForm* form) {
  if (!main_form_) main_form_ = form;
}

void TApplication::form_gone(TForm* form) {
  if (main_form_ == form) main_form_ = nullptr;
}

void TApplication::Run() {
  // A form closed before the loop starts must not have its window created or its OnShow run, so
  // this is tested before calling Show.
  if (main_form_ && !main_form_->Closed() && !terminated_) main_form_->Show();
  while (!terminated_) {
    if (!HandleMessage()) break;
  }
  terminated_ = true;
}

void TApplication::Terminate() {
  if (terminated_) return;
  terminated_ = true;
  // The flag stops the loops once the current message is done; WM_QUIT wakes a GetMessage that is
  // waiting and also ends modal loops run by Windows. The early return keeps a second WM_QUIT out
  // of the queue.
  PostQuitMessage(0);
}

bool TApplication::HandleMessage() {
  CheckSynchronize();
  MSG msg{};
  // OnIdle runs once per call, and only when the queue is empty, just before GetMessage waits.
  // PM_NOREMOVE leaves a waiting message for GetMessage to take.
  if (OnIdle && !PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) OnIdle();
  // GetMessage returns 0 for WM_QUIT and -1 for an error; both end the application.
  if (GetMessage(&msg, nullptr, 0, 0) <= 0) {
    terminated_ = true;
    return false;
  }
  // A key used up here is not translated, so no WM_CHAR follows it into the focused control.
  if (TForm::dialog_message(msg)) {
    TForm::focus_moved();
    return true;
  }
  TranslateMessage(&msg);
  DispatchMessage(&msg);
  TForm::focus_moved();
  return true;
}

// Empties the queue without waiting and without calling OnIdle, so a long-running handler can keep
// windows responsive. Handlers may therefore be entered again from inside their own call.
void TApplication::ProcessMessages() {
  MSG msg{};
  CheckSynchronize();
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // WM_QUIT has been taken off the queue at this point. The flag is what tells the loops in
      // Run and ShowModal to stop.
      terminated_ = true;
      break;
    }
    if (!TForm::dialog_message(msg)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
    TForm::focus_moved();
  }
  TForm::focus_moved();  // the focus a handler that called this moved
  CheckSynchronize();
}

int TApplication::MessageBox(const std::string& text, const std::string& caption, UINT flags) {
  // Asks HandleAllocated first because Handle would create the main form's window just to own a
  // message box.
  HWND owner = main_form_ && main_form_->HandleAllocated() ? main_form_->Handle() : nullptr;
  return ::MessageBox(owner, text.c_str(), (caption.empty() ? Title : caption).c_str(), flags);
}

void ShowMessage(const std::string& text) { Application().MessageBox(text); }

// ---- TForm --------------------------------------------------------------------------------

TForm::TForm() = default;

TForm::~TForm() {
  // Done first so that the application holds no pointer to a form being destroyed.
  Application().form_gone(this);
  // The canvas takes its pen, brush and font out of the device context here, while that context
  // still exists.
  canvas_.SetHandle(nullptr);
  if (hwnd_) {
    if (window_dc_) ReleaseDC(hwnd_, window_dc_);
    // DestroyWindow sends further messages. With the pointer cleared, window_proc passes them to
    // DefWindowProc and not to a half-destroyed form.
    SetWindowLongPtr(hwnd_, GWLP_USERDATA, 0);
    DestroyWindow(hwnd_);
  }
}

void TForm::CreateParams(TCreateParams& p) {
  p.Caption = Caption;
  switch (BorderStyle) {
    case TBorderStyle::None: p.Style = WS_POPUP; break;
    case TBorderStyle::Dialog: p.Style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_DLGFRAME; break;
    case TBorderStyle::Sizeable: p.Style = WS_OVERLAPPEDWINDOW; break;
  }
  p.X = Left;
  p.Y = Top;
  p.Width = Width;
  p.Height = Height;
  // Centring changes only the creation parameters, not Left and Top. On a screen 1920 wide, a form
  // 800 wide gets X = (1920 - 800) / 2 = 560.
  if (Position == TPosition::ScreenCenter) {
    p.X = (GetSystemMetrics(SM_CXSCREEN) - Width) / 2;
    p.Y = (GetSystemMetrics(SM_CYSCREEN) - Height) / 2;
  }
}

void TForm::create_window() {
  const char* cls = WindowClassName.empty() ? kFormClass : WindowClassName.c_str();
  register_form_class(window_proc, cls);
  TCreateParams p;
  CreateParams(p);
  // The last argument carries the form to window_proc, which links window and form at WM_NCCREATE.
  // Messages sent during this call therefore already reach WndProc with hwnd_ set.
  HWND hwnd = CreateWindowEx(p.ExStyle, cls, p.Caption.c_str(), p.Style, p.X, p.Y, p.Width,
                             p.Height, p.WndParent, nullptr, GetModuleHandle(nullptr), this);
  if (!hwnd) return;
  hwnd_ = hwnd;
  // Kept until the form is destroyed, so the canvas can be used outside OnPaint as well.
  window_dc_ = GetDC(hwnd_);
  canvas_.SetHandle(window_dc_);
  // Controls are created as children of the form, so they have to wait for its window.
  for (TControl* c : controls_) c->CreateHandle(hwnd_);
}

TControl* TForm::FindControl(int id) const {
  for (TControl* c : controls_)
    if (c->Id() == id) return c;
  return nullptr;
}

// Creates the window on first use and can return null when that fails; the functions that must not
// create it test hwnd_ directly.
HWND TForm::Handle() {
  if (!hwnd_) create_window();
  return hwnd_;
}

int TForm::ClientWidth() {
  // Stays all zero when no window could be created, which makes the width 0.
  RECT r{};
  GetClientRect(Handle(), &r);
  return r.right - r.left;
}

int TForm::ClientHeight() {
  RECT r{};
  GetClientRect(Handle(), &r);
  return r.bottom - r.top;
}

bool TForm::Visible() const { return hwnd_ && IsWindowVisible(hwnd_); }

void TForm::DoCreate() {
  if (created_) return;
  // Set before the handler runs, so a nested call from OnCreate does not run it again.
  created_ = true;
  if (OnCreate) OnCreate();
}

void TForm::Show() {
  Handle();
  if (!shown_once_) {
    // Set before OnShow, so a handler that calls Show itself doesn't run a second time.
    shown_once_ = true;
    if (OnShow) OnShow();
  }
  // OnShow may have closed the form, in which case it must not appear.
  if (!hwnd_ || closed_) return;
  ShowWindow(hwnd_, SW_SHOW);
  SetForegroundWindow(hwnd_);
  // Windows can refuse to bring the form to the front, so the focus is placed only if the form did
  // become active.
  if (GetActiveWindow() == hwnd_) focus_active();
  // Paints now; a WM_PAINT would otherwise wait until the queue has nothing else.
  UpdateWindow(hwnd_);
}

void TForm::ShowModal() {
  // Lets a form that was closed before be shown again.
  closed_ = false;
  // The other top-level windows of this thread wait disabled, as under a dialog box.
  std::vector<HWND> disabled;
  HWND self = Handle();
  EnumThreadWindows(GetCurrentThreadId(), [](HWND h, LPARAM lp) -> BOOL {
    auto* v = reinterpret_cast<std::vector<HWND>*>(lp);
    // Windows that are already disabled are left out. If A opens B and B opens C, A is disabled
    // while B is up, so C records only B, and closing C leaves A waiting.
    if (IsWindowVisible(h) && IsWindowEnabled(h)) v->push_back(h);
    return TRUE;
  }, reinterpret_cast<LPARAM>(&disabled));
  std::erase(disabled, self);
  for (HWND h : disabled) EnableWindow(h, FALSE);
  Show();
  TApplication& app = Application();
  while (!closed_ && !app.Terminated()) {
    if (!app.HandleMessage()) break;
  }
  for (HWND h : disabled)
    if (IsWindow(h)) EnableWindow(h, TRUE);
  Hide();
  // Close hides the form while the other windows are still disabled, so Windows may have activated
  // another program by now. This brings one of the form's own companions back to the front.
  if (!disabled.empty() && IsWindow(disabled.front())) SetForegroundWindow(disabled.front());
}

void TForm::Hide() {
  if (hwnd_) ShowWindow(hwnd_, SW_HIDE);
}

void TForm::Close() {
  if (closed_) return;
  TCloseAction action = TCloseAction::Hide;
  // The handler can refuse by setting None, which leaves the form open. Other actions hide the
  // window without destroying it.
  if (OnClose) OnClose(action);
  if (action == TCloseAction::None) return;
  // Ends the loop in ShowModal, and makes further calls of Close return at once.
  closed_ = true;
  Hide();
  if (Application().MainForm() == this) Application().Terminate();
}

void TForm::paint() {
  PAINTSTRUCT ps{};
  // Needed even without an OnPaint handler: it marks the area as painted, and without it Windows
  // would keep sending WM_PAINT.
  HDC dc = BeginPaint(hwnd_, &ps);
  canvas_.SetHandle(dc);
  if (OnPaint) OnPaint();
  // EndPaint frees the paint context, so the canvas must have removed its objects and moved back
  // to the window's own context before that.
  canvas_.SetHandle(window_dc_);
  EndPaint(hwnd_, &ps);
}

void TForm::DefaultHandler(TMessage& m) {
  m.Result = DefWindowProc(hwnd_, m.Msg, m.WParam, m.LParam);
}

void TForm::WndProc(TMessage& m) {
  switch (m.Msg) {
    case WM_PAINT:
      paint();
      return;
    case WM_ERASEBKGND: {
      RECT r{};
      GetClientRect(hwnd_, &r);
      // The window class has no background brush, so the form's Color is painted here. Result 1
      // tells Windows that the erasing is done.
      HBRUSH b = CreateSolidBrush(Color);
      FillRect(reinterpret_cast<HDC>(m.WParam), &r, b);
      DeleteObject(b);
      m.Result = 1;
      return;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP: {
      TMouseButton b = (m.Msg == WM_LBUTTONDOWN || m.Msg == WM_LBUTTONUP)   ? TMouseButton::Left
                       : (m.Msg == WM_RBUTTONDOWN || m.Msg == WM_RBUTTONUP) ? TMouseButton::Right
                                                                            : TMouseButton::Middle;
      bool down = m.Msg == WM_LBUTTONDOWN || m.Msg == WM_RBUTTONDOWN || m.Msg == WM_MBUTTONDOWN;
      auto& handler = down ? OnMouseDown : OnMouseUp;
      if (handler) handler(b, shift_of(m.WParam), x_of(m.LParam), y_of(m.LParam));
      m.Result = 0;
      return;
    }
    case WM_MOUSEMOVE:
      if (OnMouseMove) OnMouseMove(shift_of(m.WParam), x_of(m.LParam), y_of(m.LParam));
      m.Result = 0;
      return;
    case WM_KEYDOWN:
      if (OnKeyDown) {
        WORD key = static_cast<WORD>(m.WParam);
        TShiftState shift = 0;
        // WM_KEYDOWN carries no modifier state, so it is read from the keyboard; a negative value
        // means the key is down.
        if (GetKeyState(VK_SHIFT) < 0) shift |= MK_SHIFT;
        if (GetKeyState(VK_CONTROL) < 0) shift |= MK_CONTROL;
        OnKeyDown(key, shift);
      }
      m.Result = 0;
      return;
    case WM_ACTIVATE:
      // The form keeps its active control while another window is active, and gives
      // it the focus again when it comes back.
      if (LOWORD(m.WParam) == WA_INACTIVE) {
        // IsChild is false for the form itself, so a form that holds the focus directly keeps the
        // control it remembered earlier.
        if (HWND f = GetFocus(); f && IsChild(hwnd_, f)) active_control_ = f;
      } else if (!HIWORD(m.WParam)) {
        focus_active();
      }
      m.Result = 0;
      return;
    case WM_CLOSE:
      // DefWindowProc would destroy the window, so the message is not passed on; Close decides and
      // at most hides it.
      Close();
      m.Result = 0;
      return;
    case WM_COMMAND:
      // The low word is the control's id. A command that no control accepts goes to the default
      // handling.
      if (TControl* c = FindControl(LOWORD(m.WParam)); c && c->Notify(m.Msg, m.WParam, m.LParam)) {
        m.Result = 0;
        return;
      }
      DefaultHandler(m);
      return;
    case WM_NOTIFY: {
      auto* h = reinterpret_cast<NMHDR*>(m.LParam);
      if (TControl* c = h ? FindControl(static_cast<int>(h->idFrom)) : nullptr;
          c && c->Notify(m.Msg, m.WParam, m.LParam)) {
        m.Result = 0;
        return;
      }
      DefaultHandler(m);
      return;
    }
    case WM_HSCROLL:
    case WM_VSCROLL:
      for (TControl* c : controls_)
        if (c->Handle() && c->Handle() == reinterpret_cast<HWND>(m.LParam)) {
          c->Notify(m.Msg, m.WParam, m.LParam);
          m.Result = 0;
          return;
        }
      DefaultHandler(m);
      return;
    default:
      DefaultHandler(m);
      return;
  }
}

LRESULT CALLBACK TForm::window_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCT*>(lp);
    SetWindowLongPtr(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    // Set here and not only after CreateWindowEx returns, because DefaultHandler needs hwnd_ for
    // the messages sent during creation.
    if (auto* f = static_cast<TForm*>(cs->lpCreateParams)) f->hwnd_ = hwnd;
  }
  auto* form = reinterpret_cast<TForm*>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
  // Covers messages that arrive before WM_NCCREATE and those sent after the destructor cleared the
  // pointer.
  if (!form) return DefWindowProc(hwnd, msg, wp, lp);
  TMessage m{msg, wp, lp, 0};
  form->WndProc(m);
  return m.Result;
}

TForm* TForm::of_window(HWND hwnd) {
  HWND root = hwnd ? GetAncestor(hwnd, GA_ROOT) : nullptr;
  if (!root) root = hwnd;
  // The user data of a foreign window could hold anything. It is read as a TForm pointer only when
  // the window uses this class's procedure.
  if (!root || GetWindowLongPtr(root, GWLP_WNDPROC) != reinterpret_cast<LONG_PTR>(&TForm::window_proc))
    return nullptr;
  return reinterpret_cast<TForm*>(GetWindowLongPtr(root, GWLP_USERDATA));
}

// ---- The form's keys and focus --------------------------------------------------------------

namespace {

HWND last_focus = nullptr;  // the focus when the message loop last looked

// IsWindowVisible also looks at the parents, so a control inside a hidden window counts as not
// shown.
bool shown_and_enabled(HWND h) { return h && IsWindowVisible(h) && IsWindowEnabled(h); }

// Null is accepted and gives false, which mark_default relies on when the focus is on no control.
bool is_push_button(const TControl* c) {
  return dynamic_cast<const TButton*>(c) && !dynamic_cast<const TCheckBox*>(c);
}

}  // namespace

bool TControl::TabStop() const {
  return hwnd_ && shown_and_enabled(hwnd_) && (GetWindowLongPtr(hwnd_, GWL_STYLE) & WS_TABSTOP);
}

// Lists the controls in creation order, except that those on the pages of a page control follow
// directly after it. With P, X and a, where a sits on a page of P, the result is P, a, X.
std::vector<TControl*> TForm::tab_order() const {
  std::vector<TPageControl*> page_controls;
  for (TControl* c : controls_)
    if (auto* p = dynamic_cast<TPageControl*>(c)) page_controls.push_back(p);
  auto on_pages_of = [](const TControl* c, const TPageControl* p) { return c->Page && p->HasPage(c->Page); };
  std::vector<TControl*> out;
  for (TControl* c : controls_) {
    bool nested = false;
    for (TPageControl* p : page_controls) nested = nested || on_pages_of(c, p);
    if (nested) continue;
    out.push_back(c);
    if (auto* p = dynamic_cast<TPageControl*>(c))
      for (TControl* d : controls_)
        if (on_pages_of(d, p)) out.push_back(d);
  }
  return out;
}

TControl* TForm::control_of(HWND hwnd) const {
  // Climbs from the window towards the form, so the focus in an inner window, such as the edit
  // field of a combo box, is credited to the control around it.
  for (; hwnd && hwnd != hwnd_; hwnd = GetParent(hwnd))
    for (TControl* c : controls_)
      if (c->Handle() == hwnd) return c;
  return nullptr;
}

bool TForm::select_next(TControl* from, bool forward) {
  std::vector<TControl*> order = tab_order();
  const std::size_t n = order.size();
  auto at = std::find(order.begin(), order.end(), from);
  // An unknown starting control is replaced so that the first step lands on an end: forward from n
  // - 1 reaches 0, backward from 0 reaches n - 1. Wrapping works alike: with n = 4, backward from
  // 0 gives (0 + 4 - 1) % 4 = 3. The last step comes back to the start, so a lone tab stop keeps
  // the focus.
  std::size_t start = at == order.end() ? (forward ? n - 1 : 0) : static_cast<std::size_t>(at - order.begin());
  for (std::size_t step = 1; step <= n; ++step) {
    TControl* c = order[forward ? (start + step) % n : (start + n - step) % n];
    if (!c->TabStop()) continue;
    focus_control(c);
    return true;
  }
  return false;
}

void TForm::focus_control(TControl* c) {
  SetFocus(c->Handle());
  // Noted at once: a message box opened next disables the form, which takes the focus
  // away before the form could see where it was.
  active_control_ = c->Handle();
  mark_default(c->Handle());
  char cls[16] = {};
  GetClassName(c->Handle(), cls, sizeof cls);
  // Selects the whole text, so typing replaces it.
  if (lstrcmpi(cls, "EDIT") == 0) SendMessage(c->Handle(), EM_SETSEL, 0, -1);
}

void TForm::focus_active() {
  HWND ac = active_control_;
  // The remembered handle may since have been destroyed, hidden or disabled, so it is checked
  // before use.
  if (ac && IsWindow(ac) && IsChild(hwnd_, ac) && shown_and_enabled(ac)) {
    SetFocus(ac);
    return;
  }
  active_control_ = nullptr;
  // With no tab stop the form takes the focus itself, so its OnKeyDown still receives keys.
  if (!select_next(nullptr, true)) SetFocus(hwnd_);
}

// The focused push button shows the default mark; with the focus elsewhere, the
// Default button does.
void TForm::mark_default(HWND focus) {
  TControl* focused = control_of(focus);
  bool on_button = is_push_button(focused);
  for (TControl* c : controls_) {
    // This test also makes the static_cast below valid.
    if (!is_push_button(c) || !c->Handle()) continue;
    plat::dlg::mark_default(c->Handle(), on_button ? c == focused : static_cast<TButton*>(c)->Default);
  }
}

void TForm::focus_moved() {
  HWND f = GetFocus();
  // Called after messages, so the usual case of an unchanged focus must cost little. Moves made by
  // mouse or by handlers are noticed this way.
  if (f == last_focus) return;
  last_focus = f;
  TForm* form = f ? of_window(f) : nullptr;
  if (!form || f == form->hwnd_) return;
  form->active_control_ = f;
  form->mark_default(f);
}

bool TForm::dialog_message(const MSG& msg) {
  if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) return false;
  TForm* f = of_window(msg.hwnd);
  if (!f || !f->hwnd_) return false;
  const bool alt = GetKeyState(VK_MENU) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
  // F10 also arrives as WM_SYSKEYDOWN, without Alt, hence the test. Keys such as Alt+F4 are no
  // mnemonic and go on to Windows.
  if (msg.message == WM_SYSKEYDOWN) return alt && !ctrl && f->mnemonic(msg.wParam);
  TControl* focused = f->control_of(GetFocus());
  // The focused control has the first say, ahead of Tab, Enter, Escape and the arrows.
  if (focused && focused->KeyDown(msg.wParam)) return true;
  switch (msg.wParam) {
    case VK_TAB:
      if (ctrl || alt) return false;
      return f->select_next(focused, GetKeyState(VK_SHIFT) >= 0);
    case VK_RETURN:
    case VK_ESCAPE:
      return f->dialog_key(msg.wParam);
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
      return !ctrl && !alt && f->radio_step(focused, msg.wParam == VK_RIGHT || msg.wParam == VK_DOWN);
    default:
      return false;
  }
}

namespace {

bool is_radio(const TControl* c) {
  // The low four bits of a button's style hold its type; the mask removes the other flags.
  return c && c->Handle() && (GetWindowLongPtr(c->Handle(), GWL_STYLE) & 0x0F) == BS_AUTORADIOBUTTON;
}

}  // namespace

// The radio buttons next to each other in tab order (on the same page) are a group:
// only the checked one is a tab stop, and the arrows move through the group, checking
// the button they reach.
bool TForm::radio_step(TControl* from, bool forward) {
  if (!is_radio(from)) return false;
  std::vector<TControl*> order = tab_order();
  auto at = std::find(order.begin(), order.end(), from);
  auto same_group = [&](const TControl* c) { return is_radio(c) && c->Page == from->Page; };
  std::size_t first = static_cast<std::size_t>(at - order.begin()), last = first;
  while (first > 0 && same_group(order[first - 1])) --first;
  while (last + 1 < order.size() && same_group(order[last + 1])) ++last;
  // n is the size of the group and i the place of the button in it. With radio buttons at 4 to 6
  // and the focus on 5, first = 4, n = 3, i = 1: forward tries 6, then 4; backward tries 4, then
  // 6.
  const std::size_t n = last - first + 1, i = static_cast<std::size_t>(at - order.begin()) - first;
  for (std::size_t step = 1; step < n; ++step) {
    TControl* c = order[first + (forward ? (i + step) % n : (i + n - step) % n)];
    if (!shown_and_enabled(c->Handle())) continue;
    focus_control(c);
    // BM_CLICK checks the button and notifies the form just as a mouse click does.
    SendMessage(c->Handle(), BM_CLICK, 0, 0);
    return true;
  }
  return true;  // a group of one keeps the focus where it is
}

// Alt with a letter: the next control after the focus whose caption underlines it.
// A button is pressed (a check box or radio button clicked) with the focus on it; a
// label gives the focus to its FocusControl, else (as a group box does) to the next
// control in tab order.
bool TForm::mnemonic(WPARAM key) {
  // The virtual key codes of letters and digits equal their ASCII codes, so the key can be
  // compared as a character below.
  if (!((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'))) return false;
  std::vector<TControl*> order = tab_order();
  const std::size_t n = order.size();
  auto at = std::find(order.begin(), order.end(), control_of(GetFocus()));
  std::size_t start = at == order.end() ? n - 1 : static_cast<std::size_t>(at - order.begin());
  // Starts after the focus and ends on it, so repeated presses move between captions that share a
  // letter. With S at places 1 and 4, pressing Alt+S on 1 reaches 4, and again returns to 1.
  for (std::size_t step = 1; step <= n; ++step) {
    TControl* c = order[(start + step) % n];
    const bool label = dynamic_cast<TLabel*>(c) || dynamic_cast<TGroupBox*>(c);
    if (!label && !dynamic_cast<TButton*>(c)) continue;
    if (!shown_and_enabled(c->Handle()) || plat::dlg::mnemonic_of(c->Caption()) != static_cast<char>(key)) continue;
    if (label) {
      auto* l = dynamic_cast<TLabel*>(c);
      if (TControl* to = l ? l->FocusControl : nullptr; to && shown_and_enabled(to->Handle())) {
        focus_control(to);
        return true;
      }
      return select_next(c, true);
    }
    focus_control(c);
    SendMessage(c->Handle(), BM_CLICK, 0, 0);
    return true;
  }
  return false;
}

bool TForm::dialog_key(WPARAM key) {
  auto usable = [](TButton* b) {
    return b && !dynamic_cast<TCheckBox*>(b) && b->Handle() && IsWindowVisible(b->Handle()) &&
           IsWindowEnabled(b->Handle());
  };
  TButton* pick = nullptr;
  HWND focus = GetFocus();
  for (TControl* c : controls_) {
    auto* b = dynamic_cast<TButton*>(c);
    if (!usable(b)) continue;
    // The search goes on after a default button is found, since a later button may hold the focus.
    // Escape ignores the focus and takes the first usable Cancel button.
    if (key == VK_RETURN && b->Handle() == focus) {
      pick = b;  // the focused button wins over the default one
      break;
    }
    if (!pick && (key == VK_RETURN ? b->Default : b->Cancel)) pick = b;
  }
  // The key then continues to the focused control as an ordinary message.
  if (!pick) return false;
  pick->Click();
  return true;
}

// ---- TTimer -------------------------------------------------------------------------------

TTimer::TTimer() : id_(next_timer_id++) { timers()[id_] = this; }

TTimer::~TTimer() {
  if (HWND w = Application().Handle()) KillTimer(w, id_);
  timers().erase(id_);
}

void TTimer::SetInterval(UINT ms) {
  // Setting the same interval doesn't restart the countdown. If an earlier attempt to start the
  // timer failed, armed_ differs from the wanted state and the call tries again.
  if (ms == interval_ && armed_ == (enabled_ && ms > 0)) return;
  interval_ = ms;
  Refresh();
}

void TTimer::SetEnabled(bool on) {
  if (on == enabled_ && armed_ == (on && interval_ > 0)) return;
  enabled_ = on;
  Refresh();
}

void TTimer::Refresh() {
  HWND w = Application().Handle();
  // Cleared first, so that a missing window leaves the timer marked as not running.
  armed_ = false;
  if (!w) return;
  if (enabled_ && interval_ > 0)
    armed_ = SetTimer(w, id_, interval_, nullptr) != 0;
  else
    KillTimer(w, id_);
}

void TTimer::Fire() {
  // A tick queued before the timer was disabled still arrives, and is dropped here.
  if (enabled_ && OnTimer) OnTimer();
}

}  // namespace vcl
