// Forms, their controls and timers, and the keyboard routing of the message loops.
#include <algorithm>
#include <cctype>
#include <map>

#include "frameworks/forms/forms.h"
#include "frameworks/forms/forms_internal.h"
#include "user/dialogs/dialog_keys.h"
#include "user/dialogs/window_tips.h"

namespace forms {
namespace {

const char kFormClass[] = "FormsRunTimeForm";

// The list holds the forms without owning them. Being local to the function, it is built on first
// use, so a form that is a global object can register itself whatever the initialisation order.
std::vector<Form*>& all_forms() {
  static std::vector<Form*> v;
  return v;
}

// Maps timer ids to their objects, so that a tick still in the queue after its Timer is gone finds
// no entry.
std::map<UINT_PTR, Timer*>& timers() {
  static std::map<UINT_PTR, Timer*> m;
  return m;
}
// Ids are counted up and not given out again, so a late tick cannot reach a newer timer.
UINT_PTR next_timer_id = 1;

// The form whose OnActivate ran last. It keeps OnActivate from running again when the same form
// returns from behind a message box.
Form* last_active = nullptr;

int px(int twips) { return TwipsToPixels(twips); }

int shift_state() {
  int s = 0;
  // GetKeyState sets the high bit of a short while the key is down, which makes the result
  // negative.
  if (GetKeyState(VK_SHIFT) < 0) s |= vbShiftMask;
  if (GetKeyState(VK_CONTROL) < 0) s |= vbCtrlMask;
  if (GetKeyState(VK_MENU) < 0) s |= vbAltMask;
  return s;
}

// Climbs from a control's window through its parents until one is a form's window; null when the
// chain ends without a match or h is null.
Form* form_of(HWND h) {
  for (; h; h = GetParent(h))
    for (Form* f : all_forms())
      if (f->hWnd() == h) return f;
  return nullptr;
}

bool intersects(const RECT& a, const RECT& b) {
  // Right and bottom edges lie outside a rectangle: one ending at 10 and another starting at 10 do
  // not meet.
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

}  // namespace

const std::vector<Form*>& AllForms() { return all_forms(); }

int detail::loaded_count() {
  int n = 0;
  for (Form* f : all_forms()) n += f->Loaded();
  return n;
}

void detail::fire_timer(UINT_PTR id) {
  // An unknown id is ignored, as a WM_TIMER may already be queued when its timer is destroyed.
  auto it = timers().find(id);
  if (it != timers().end()) it->second->Fire();
}

Form* ActiveForm() { return form_of(GetActiveWindow()); }

// ---- Control ------------------------------------------------------------------------------

Control::Control(Form* form, std::string name, int index)
    : form_(form), name_(std::move(name)), index_(index) {
  // The order of creation is kept and has meaning: it is the tab order, the painting order of
  // images and, reversed, the order of hit testing.
  if (form_) form_->controls_.push_back(this);
}

Control::~Control() {
  // A form that is destroyed first sets form_ to null, so its list is not touched afterwards.
  if (form_) {
    auto& v = form_->controls_;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
  }
}

// Goes through the virtual four-argument Move, so derived classes need to override only that one
// to catch both.
void Control::Move(int left, int top) { Move(left, top, width_, height_); }

void Control::Move(int left, int top, int width, int height) {
  left_ = left, top_ = top, width_ = width, height_ = height;
}

void Control::SetVisible(bool on) { visible_ = on; }
void Control::SetEnabled(bool on) { enabled_ = on; }

// ---- Image --------------------------------------------------------------------------------

Image::Image(Form* form, std::string name, int index) : Control(form, std::move(name), index) {}

RECT Image::PixelRect() const {
  // The size comes from the picture and not from width_ and height_, so an image with an empty
  // picture covers no more than the picture reports.
  int l = px(left_), t = px(top_);
  return RECT{l, t, l + picture_.WidthPixels(), t + picture_.HeightPixels()};
}

void Image::DrawOn(HDC dc) const {
  RECT r = PixelRect();
  picture_.Draw(dc, r.left, r.top);
}

// Repaints the place the image had and the one it has now; `before` must be taken ahead of the
// change. Equal rectangles are painted once.
void Image::invalidate_around(const RECT& before) {
  if (!form_ || !form_->hWnd()) return;
  form_->Redraw(before);
  RECT now = PixelRect();
  if (!EqualRect(&now, &before)) form_->Redraw(now);
}

void Image::SetPicture(const Picture& p) {
  if (p == picture_) return;
  // Taken while the old picture is still set, since PixelRect depends on it. A smaller new picture
  // would otherwise leave the old one's edges on the form.
  RECT before = PixelRect();
  picture_ = p;
  width_ = p.WidthPixels() * kTwipsPerPixel;
  height_ = p.HeightPixels() * kTwipsPerPixel;
  if (visible_) invalidate_around(before);
}

void Image::Move(int left, int top) { Move(left, top, width_, height_); }

void Image::Move(int left, int top, int width, int height) {
  // Only the place is compared: a call that changes nothing but the size returns here, as the
  // drawn size follows the picture.
  if (left == left_ && top == top_) return;
  RECT before = PixelRect();
  Control::Move(left, top, width, height);
  if (visible_) invalidate_around(before);
}

void Image::SetVisible(bool on) {
  if (on == visible_) return;
  // Set before the repaint, because painting skips hidden images; that is how hiding one brings
  // back the layer beneath it.
  visible_ = on;
  if (form_ && form_->hWnd()) form_->Redraw(PixelRect());
}

// ---- Windowed controls --------------------------------------------------------------------

WindowedControl::WindowedControl(Form* form, std::string name, int id, const char* window_class, DWORD style)
    : Control(form, std::move(name)), id_(id), class_(window_class), style_(style) {}

WindowedControl::~WindowedControl() {
  // The form is being taken apart (its members go before it does) or the control alone
  // goes: no event of the form runs while this window goes, as its handlers may reach
  // controls that are already gone.
  if (form_) ++form_->quiet_;
  // Called from a destructor, this runs WindowedControl's own Destroyed, as the derived part of
  // the object is already gone.
  Destroyed();
  if (form_) --form_->quiet_;
  // The brush and font go after the window, which may use them as long as it exists.
  if (brush_) DeleteObject(brush_);
  if (font_) DeleteObject(font_);
}

void WindowedControl::Created() {
  // Does nothing for a control that has its window or whose form has none. The form calls this for
  // its controls when its own window is made, so a control must be constructed before the form
  // loads.
  if (hwnd_ || !form_ || !form_->hWnd()) return;
  // The stored flags become style bits, so visibility and enabling set before loading take effect
  // from the start.
  DWORD style = WS_CHILD | style_ | (visible_ ? WS_VISIBLE : 0) | (TabStop ? WS_TABSTOP : 0) |
                (enabled_ ? 0 : WS_DISABLED);
  hwnd_ = CreateWindowEx(0, class_, caption_.c_str(), style, px(left_), px(top_), px(width_), px(height_),
                         form_->hWnd(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(id_)),
                         GetModuleHandle(nullptr), nullptr);
  if (hwnd_) {
    HGDIOBJ font = GetStockObject(DEFAULT_GUI_FONT);
    if (FontSize > 0 || FontBold) {
      // A bold label without a size of its own keeps the dialog font's 8 points.
      const int points = FontSize > 0 ? FontSize : 8;
      // Made once and kept for later loads. The height is points * 96 / 72 with 36 added to round
      // to the nearest pixel: 8 points give 804 / 72 = 11. The minus sign asks for character
      // height, not cell height.
      if (!font_)
        font_ = CreateFont(-(points * 96 + 36) / 72, 0, 0, 0, FontBold ? FW_BOLD : FW_NORMAL, FALSE, FALSE,
                           FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                           DEFAULT_PITCH, FontName.c_str());
      if (font_) font = font_;
    }
    SendMessage(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
    // Comes after the window exists and has its font; derived classes send their stored state
    // here.
    Apply();
    if (!ToolTipText.empty()) plat::dlg::add_window_tip(hwnd_, ToolTipText);
  }
}

void WindowedControl::Destroyed() {
  if (hwnd_) {
    // Text typed by the user lives in the window, so it is fetched before the window goes and is
    // there again at the next load.
    caption_ = Caption();
    // The window may already be gone together with its parent, hence the test.
    if (IsWindow(hwnd_)) DestroyWindow(hwnd_);
    hwnd_ = nullptr;
  }
}

std::string WindowedControl::Caption() const {
  if (!hwnd_) return caption_;
  int n = GetWindowTextLength(hwnd_);
  // One byte more than the text, for the terminating zero that GetWindowText writes; the resize
  // below cuts it off again. Five characters need a buffer of 6.
  std::string s(static_cast<size_t>(n) + 1, '\0');
  GetWindowText(hwnd_, s.data(), n + 1);
  s.resize(static_cast<size_t>(n));
  return s;
}

void WindowedControl::SetCaption(const std::string& text) {
  caption_ = text;
  if (hwnd_) SetWindowText(hwnd_, text.c_str());
}

void WindowedControl::Move(int left, int top, int width, int height) {
  Control::Move(left, top, width, height);
  if (hwnd_) MoveWindow(hwnd_, px(left), px(top), px(width), px(height), TRUE);
}

void WindowedControl::SetVisible(bool on) {
  visible_ = on;
  if (hwnd_) ShowWindow(hwnd_, on ? SW_SHOW : SW_HIDE);
}

void WindowedControl::SetEnabled(bool on) {
  enabled_ = on;
  if (hwnd_) EnableWindow(hwnd_, on);
}

// The form notes its active control at once: a message box opened next disables the
// form, which takes the focus away before the form could see where it was.
void WindowedControl::SetFocus() {
  if (!hwnd_) return;
  ::SetFocus(hwnd_);
  // SetFocus can fail, and the focus events it causes can move the focus on, so the control is
  // noted only if it really has the focus now.
  if (form_ && GetFocus() == hwnd_) {
    form_->active_control_ = hwnd_;
    form_->mark_default(hwnd_);
  }
}

// Sets the text colours on each call but keeps one brush between calls. The control owns that
// brush: Windows does not delete a brush returned for a WM_CTLCOLOR message.
HBRUSH WindowedControl::ColorBrush(HDC dc) {
  SetTextColor(dc, ForeColor);
  SetBkColor(dc, BackColor);
  // Made again when BackColor has changed since.
  if (brush_ && brush_color_ != BackColor) {
    DeleteObject(brush_);
    brush_ = nullptr;
  }
  if (!brush_) {
    brush_ = CreateSolidBrush(BackColor);
    brush_color_ = BackColor;
  }
  return brush_;
}

void WindowedControl::Notify(WORD code) {
  // These are the codes of edit controls. An override has to call this method to keep the two
  // focus events, as TextBox does.
  if (code == EN_SETFOCUS && OnGotFocus) OnGotFocus();
  if (code == EN_KILLFOCUS && OnLostFocus) OnLostFocus();
}

Label::Label(Form* form, std::string name, int id, const std::string& caption, bool centred)
    : WindowedControl(form, std::move(name), id, "STATIC", centred ? SS_CENTER : SS_LEFT) {
  caption_ = caption;
  TabStop = false;
}

Frame::Frame(Form* form, std::string name, int, const std::string& caption)
    : Control(form, std::move(name)), Caption(caption) {}

void Frame::Created() {
  // A frame has no window: it is drawn once into the form's layer, which must exist by now.
  // Whatever clears the layer, such as Cls or a change of the inside size, clears the frame with
  // it.
  HDC dc = form_ ? form_->LayerDC() : nullptr;
  if (!dc || !visible_) return;
  RECT r{px(left_), px(top_), px(left_ + width_), px(top_ + height_)};
  HBRUSH b = CreateSolidBrush(BackColor);
  FillRect(dc, &r, b);
  DeleteObject(b);
  // An etched border a little below the top, broken by the caption.
  HGDIOBJ old_font = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  SIZE text{};
  GetTextExtentPoint32(dc, Caption.c_str(), static_cast<int>(Caption.size()), &text);
  // The border runs through the middle of the caption line: text 13 pixels high puts it 6 below
  // the top.
  int y = r.top + text.cy / 2;
  HPEN dark = CreatePen(PS_SOLID, 1, 0x808080), light = CreatePen(PS_SOLID, 1, 0xFFFFFF);
  HGDIOBJ old_pen = SelectObject(dc, dark);
  HGDIOBJ old_brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  Rectangle(dc, r.left, y, r.right - 1, r.bottom - 1);
  SelectObject(dc, light);
  // The same rectangle in white, one pixel right and down of the grey one, gives the etched look.
  Rectangle(dc, r.left + 1, y + 1, r.right, r.bottom);
  SetBkColor(dc, BackColor);
  SetTextColor(dc, 0x000000);
  // The opaque background in BackColor wipes out the piece of border behind the caption.
  SetBkMode(dc, OPAQUE);
  TextOut(dc, r.left + 8, r.top, Caption.c_str(), static_cast<int>(Caption.size()));
  // The old objects go back first, as a pen still selected into a device context cannot be
  // deleted.
  SelectObject(dc, old_brush);
  SelectObject(dc, old_pen);
  SelectObject(dc, old_font);
  DeleteObject(dark);
  DeleteObject(light);
  form_->Redraw(r);
}

// Only stores the flag, which is read when the frame is drawn, so a change shows at the next load.
void Frame::SetVisible(bool on) { visible_ = on; }

CommandButton::CommandButton(Form* form, std::string name, int id, const std::string& caption)
    : WindowedControl(form, std::move(name), id, "BUTTON", BS_PUSHBUTTON) {
  caption_ = caption;
}

void CommandButton::Apply() {
  if (Default) SendMessage(hwnd_, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
}

void CommandButton::Click() {
  if (OnClick) OnClick();
}

void CommandButton::Notify(WORD code) {
  // The same Click also runs directly from PreTranslate for Enter and Esc, without a window
  // message.
  if (code == BN_CLICKED && enabled_) Click();
}

CheckBox::CheckBox(Form* form, std::string name, int id, const std::string& caption)
    : WindowedControl(form, std::move(name), id, "BUTTON", BS_CHECKBOX) {
  caption_ = caption;
}

// BM_SETCHECK sends no BN_CLICKED back, so restoring the state does not run OnClick.
void CheckBox::Apply() { SendMessage(hwnd_, BM_SETCHECK, static_cast<WPARAM>(value_), 0); }

int CheckBox::Value() const { return value_; }

void CheckBox::SetValue(int v) {
  // Every nonzero value counts as ticked: 2 is stored as 1. A change made by the program runs
  // OnClick just as a user's click does.
  v = v ? 1 : 0;
  if (v == value_) return;
  value_ = v;
  if (hwnd_) SendMessage(hwnd_, BM_SETCHECK, static_cast<WPARAM>(v), 0);
  if (OnClick) OnClick();
}

void CheckBox::Notify(WORD code) {
  // A click toggles the box, then runs Click (through SetValue).
  if (code == BN_CLICKED && enabled_) SetValue(value_ ? 0 : 1);
}

TextBox::TextBox(Form* form, std::string name, int id)
    : WindowedControl(form, std::move(name), id, "EDIT", WS_BORDER | ES_AUTOHSCROLL) {}

void TextBox::Apply() {
  if (PasswordChar) {
    SetWindowLongPtr(hwnd_, GWL_STYLE, GetWindowLongPtr(hwnd_, GWL_STYLE) | ES_PASSWORD);
    // The step through unsigned char keeps characters above 127 from turning into negative values.
    SendMessage(hwnd_, EM_SETPASSWORDCHAR, static_cast<WPARAM>(static_cast<unsigned char>(PasswordChar)), 0);
  }
  // A MaxLength of 0 leaves the edit control's own limit in place.
  if (MaxLength > 0) SendMessage(hwnd_, EM_LIMITTEXT, static_cast<WPARAM>(MaxLength), 0);
}

void TextBox::SelectAll() {
  if (hwnd_) SendMessage(hwnd_, EM_SETSEL, 0, -1);
}

void TextBox::Notify(WORD code) {
  // Setting the text by program sends EN_CHANGE too, so OnChange also runs after SetCaption on a
  // loaded form.
  if (code == EN_CHANGE && OnChange) OnChange();
  WindowedControl::Notify(code);
}

// ---- Timer --------------------------------------------------------------------------------

Timer::Timer(Form* form, UINT interval, bool enabled)
    : form_(form), interval_(interval), enabled_(enabled), id_(next_timer_id++) {
  // The constructor only registers the timer. The system timer starts in Refresh, which
  // Form::Load, SetInterval and SetEnabled call.
  timers()[id_] = this;
  if (form_) form_->timers_.push_back(this);
}

Timer::~Timer() {
  // Uses the application window only if there is one, so that destroying a timer at program end
  // does not create it.
  if (HWND app = detail::app_window_if_any()) KillTimer(app, id_);
  timers().erase(id_);
  if (form_) {
    auto& v = form_->timers_;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
  }
}

void Timer::SetInterval(UINT ms) {
  interval_ = ms;
  Refresh();
}

void Timer::SetEnabled(bool on) {
  enabled_ = on;
  Refresh();
}

void Timer::Refresh() {
  HWND w = detail::app_window();
  // The running timer is stopped first, so each call starts the interval afresh. An interval of 0
  // means off, and a timer of an unloaded form waits for Load to call this again.
  KillTimer(w, id_);
  if (enabled_ && interval_ > 0 && (!form_ || form_->Loaded())) SetTimer(w, id_, interval_, nullptr);
}

void Timer::Fire() {
  // A handler that opens a message box or a modal form keeps messages flowing, so ticks can arrive
  // while it still runs; running_ drops them.
  if (running_ || !enabled_ || (form_ && !form_->Loaded()) || !OnTimer) return;
  running_ = true;
  // Clears the flag also when the handler throws. It writes to the timer after the handler
  // returns, so a handler must not destroy its own Timer.
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{running_};
  OnTimer();
}

// ---- Form ---------------------------------------------------------------------------------

Form::Form(std::string name) : name_(std::move(name)) { all_forms().push_back(this); }

Form::~Form() {
  // The window goes without asking OnUnload; only Unload runs that event.
  destroy_window();
  auto& v = all_forms();
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
  // Timers and controls that outlive the form lose their pointer to it, so their own destructors
  // leave it alone.
  for (Timer* t : timers_) t->form_ = nullptr;
  for (Control* c : controls_) c->form_ = nullptr;
}

void Form::create_window() {
  WNDCLASS wc{};
  // The class is registered when the first form loads and found again by later ones.
  if (!GetClassInfo(GetModuleHandle(nullptr), kFormClass, &wc)) {
    // Without this style Windows sends no WM_LBUTTONDBLCLK, and OnDblClick would not run.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = window_proc;
    wc.hInstance = GetModuleHandle(nullptr);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = kFormClass;
    RegisterClass(&wc);
  }
  // WS_CLIPCHILDREN keeps the form's painting from running over its child windows.
  DWORD style = WS_POPUP | WS_CLIPCHILDREN;
  switch (Border) {
    case BorderStyle::None: break;
    case BorderStyle::FixedSingle:
    case BorderStyle::FixedDialog: style |= WS_CAPTION | WS_DLGFRAME; break;
    case BorderStyle::Sizable: style |= WS_CAPTION | WS_THICKFRAME; break;
  }
  if (ControlBox && Border != BorderStyle::None) style |= WS_SYSMENU;
  int x = px(Left), y = px(Top), w = px(Width), h = px(Height);
  // A maximized form is simply given the size of the screen at 0, 0; Left, Top, Width and Height
  // keep their values.
  if (State == WindowState::Maximized) {
    x = y = 0;
    w = GetSystemMetrics(SM_CXSCREEN);
    h = GetSystemMetrics(SM_CYSCREEN);
  }
  // `this` travels as the creation parameter; window_proc picks it up in WM_NCCREATE and binds the
  // window before this call returns.
  HWND hwnd = CreateWindowEx(0, kFormClass, Caption.c_str(), style, x, y, w, h, nullptr, nullptr,
                             GetModuleHandle(nullptr), this);
  if (!hwnd) Raise(5);
  hwnd_ = hwnd;
  // The layer comes before the controls, because a Frame draws itself into it in Created.
  ensure_layer();
  for (Control* c : controls_) c->Created();
}

void Form::ensure_layer() {
  RECT r{};
  GetClientRect(hwnd_, &r);
  // Held to at least 1 by 1, so that a form with no inside area still has a bitmap.
  int w = std::max<int>(1, r.right), h = std::max<int>(1, r.bottom);
  // At an unchanged size the drawing is kept; otherwise a new layer filled with BackColor replaces
  // it and earlier drawing is lost.
  if (layer_ && w == layer_w_ && h == layer_h_) return;
  if (layer_dc_) {
    // The bitmap must be out of the device context before it can be deleted.
    SelectObject(layer_dc_, layer_old_);
    DeleteObject(layer_);
    DeleteDC(layer_dc_);
  }
  HDC screen = GetDC(nullptr);
  layer_dc_ = CreateCompatibleDC(screen);
  // Made to match the screen, because a new memory device context holds a monochrome bitmap and
  // would give a monochrome one.
  layer_ = CreateCompatibleBitmap(screen, w, h);
  ReleaseDC(nullptr, screen);
  layer_old_ = SelectObject(layer_dc_, layer_);
  layer_w_ = w, layer_h_ = h;
  RECT all{0, 0, w, h};
  HBRUSH b = CreateSolidBrush(BackColor);
  FillRect(layer_dc_, &all, b);
  DeleteObject(b);
}

void Form::destroy_window() {
  // Cleared first: from here on timers do not fire and a modal loop on this form ends.
  loaded_ = false;
  if (HWND app = detail::app_window_if_any())
    for (Timer* t : timers_) KillTimer(app, t->id_);
  // The controls go while the form's window still stands, so they can read their text back from
  // their windows.
  for (Control* c : controls_) c->Destroyed();
  if (hwnd_) {
    HWND h = hwnd_;
    // Both links between window and object are cut before DestroyWindow, so the messages it sends
    // get the default handling and run no event of the form.
    hwnd_ = nullptr;
    SetWindowLongPtr(h, GWLP_USERDATA, 0);
    if (IsWindow(h)) DestroyWindow(h);
    // A message loop waiting for this form to go (modal, or the program's) looks again.
    if (HWND app = detail::app_window_if_any()) PostMessage(app, WM_NULL, 0, 0);
  }
  if (layer_dc_) {
    SelectObject(layer_dc_, layer_old_);
    DeleteObject(layer_);
    DeleteDC(layer_dc_);
    layer_dc_ = nullptr, layer_ = nullptr;
  }
  // Lets OnActivate run again when the form is loaded and activated the next time.
  if (last_active == this) last_active = nullptr;
  active_control_ = nullptr;
  pressed_ = nullptr;
  pressed_form_ = false;
}

void Form::Load() {
  if (loaded_) return;
  // Set before the window is made: a Load called from a handler returns at once, and the timers'
  // Refresh below finds the form loaded.
  loaded_ = true;
  create_window();
  for (Timer* t : timers_) t->Refresh();
  // Runs last, with windows and timers in place. The handler may unload the form again, which Show
  // checks for.
  if (OnLoad) OnLoad();
}

bool Unload(Form& f) {
  if (!f.loaded_) return true;
  int cancel = 0;
  // A handler that sets its argument to a nonzero value keeps the form loaded, and false is
  // returned. A form that is not loaded counts as gone and runs no event.
  if (f.OnUnload) f.OnUnload(cancel);
  if (cancel) return false;
  f.destroy_window();
  return true;
}

void Form::Show(bool modal) {
  // Noted before loading, as showing this form makes it the active one.
  Form* before = ActiveForm();
  Load();
  if (!loaded_ || !hwnd_) return;
  ShowWindow(hwnd_, SW_SHOW);
  SetForegroundWindow(hwnd_);
  // The focus goes to the active control, else to the first that takes it.
  focus_active();
  UpdateWindow(hwnd_);
  if (!modal) return;

  // Every other form is disabled while this one is up.
  std::vector<HWND> disabled;
  for (Form* f : all_forms())
    if (f != this && f->hwnd_ && IsWindowEnabled(f->hwnd_)) {
      EnableWindow(f->hwnd_, FALSE);
      disabled.push_back(f->hwnd_);
    }
  // Enables the forms again if a handler throws out of the loop. On the normal way out the list is
  // emptied first and this does nothing.
  struct Restore {
    std::vector<HWND>& windows;
    ~Restore() {
      for (HWND h : windows)
        if (IsWindow(h)) EnableWindow(h, TRUE);
    }
  } restore{disabled};
  modal_ = true;
  MSG msg{};
  // Ends when the form is unloaded or hidden. Both post a WM_NULL, since GetMessage would
  // otherwise go on waiting.
  while (loaded_ && IsWindowVisible(hwnd_)) {
    int r = GetMessage(&msg, nullptr, 0, 0);
    if (r <= 0) {
      // WM_QUIT was taken from the queue here, so it is posted again with its code for the loop
      // outside this one.
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (!PreTranslate(msg)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
    detail::focus_moved();
  }
  modal_ = false;
  // Must come before the previous form is brought forward, as a disabled window does not take the
  // focus.
  for (HWND h : disabled)
    if (IsWindow(h)) EnableWindow(h, TRUE);
  disabled.clear();
  if (before && before != this && before->Visible()) {
    SetForegroundWindow(before->hwnd_);
    before->focus_active();
  }
}

void Form::Hide() {
  if (hwnd_) ShowWindow(hwnd_, SW_HIDE);
  // The form stays loaded; the empty message only wakes the modal loop so that it sees the form is
  // hidden.
  if (HWND app = detail::app_window_if_any(); app && modal_) PostMessage(app, WM_NULL, 0, 0);
}

bool Form::Visible() const { return hwnd_ && IsWindowVisible(hwnd_); }

int Form::ScaleWidth() const {
  RECT r{};
  if (hwnd_) GetClientRect(hwnd_, &r);
  return r.right * kTwipsPerPixel;
}

int Form::ScaleHeight() const {
  RECT r{};
  if (hwnd_) GetClientRect(hwnd_, &r);
  return r.bottom * kTwipsPerPixel;
}

void Form::Move(int left, int top) { Move(left, top, Width, Height); }

void Form::Move(int left, int top, int width, int height) {
  Left = left, Top = top, Width = width, Height = height;
  if (hwnd_) {
    MoveWindow(hwnd_, px(left), px(top), px(width), px(height), TRUE);
    // A new inside size replaces the layer, so drawing made before the call has to be repeated; a
    // move alone keeps it.
    ensure_layer();
  }
}

void Form::PSet(int x, int y, COLORREF c) {
  if (!hwnd_) return;
  int X = px(x), Y = px(y);
  // Points outside the layer are ignored here, while Point answers CLR_INVALID for them.
  if (X < 0 || Y < 0 || X >= layer_w_ || Y >= layer_h_) return;
  SetPixel(layer_dc_, X, Y, c);
  Redraw(RECT{X, Y, X + 1, Y + 1});
}

COLORREF Form::Point(int x, int y) const {
  if (!layer_dc_) return CLR_INVALID;
  int X = px(x), Y = px(y);
  if (X < 0 || Y < 0 || X >= layer_w_ || Y >= layer_h_) return CLR_INVALID;
  return GetPixel(layer_dc_, X, Y);
}

void Form::Cls() {
  if (!hwnd_) return;
  RECT all{0, 0, layer_w_, layer_h_};
  HBRUSH b = CreateSolidBrush(BackColor);
  // Clears drawn points and frames. Images survive, because they are painted over the layer and
  // are not part of it.
  FillRect(layer_dc_, &all, b);
  DeleteObject(b);
  Redraw(all);
}

namespace {

void paint_into(HDC dc, const RECT& r, HDC layer, const std::vector<Control*>& controls) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  // The layer goes first and the images on top in control order, so a later image covers an
  // earlier one.
  BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, layer, r.left, r.top, SRCCOPY);
  int saved = SaveDC(dc);
  // An image that only partly overlaps r is drawn whole, so the clip keeps it from painting over
  // its surroundings.
  IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
  for (Control* c : controls) {
    auto* img = dynamic_cast<Image*>(c);
    if (!img || !img->Visible() || img->GetPicture().Empty()) continue;
    RECT ir = img->PixelRect();
    if (intersects(ir, r)) img->DrawOn(dc);
  }
  RestoreDC(dc, saved);
}

}  // namespace

void Form::Redraw(const RECT& r) {
  // Paints at once without waiting for WM_PAINT. A hidden form needs nothing, as it is painted
  // when shown.
  if (!hwnd_ || !layer_dc_ || !IsWindowVisible(hwnd_)) return;
  HDC dc = GetDC(hwnd_);
  paint_into(dc, r, layer_dc_, controls_);
  ReleaseDC(hwnd_, dc);
}

Image* Form::hit(int x, int y) const {
  POINT p{x, y};
  // Goes backwards, against the painting order, so the image on top is found first. The whole
  // rectangle counts, transparent parts included.
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
    auto* img = dynamic_cast<Image*>(*it);
    if (!img || !img->Visible() || !img->Enabled() || img->GetPicture().Empty() || !img->TakesMouse()) continue;
    RECT r = img->PixelRect();
    if (PtInRect(&r, p)) return img;
  }
  return nullptr;
}

CommandButton* Form::DefaultButton() const {
  // If several buttons are marked Default, the first one created wins.
  for (Control* c : controls_)
    if (auto* b = dynamic_cast<CommandButton*>(c); b && b->Default) return b;
  return nullptr;
}

CommandButton* Form::CancelButton() const {
  for (Control* c : controls_)
    if (auto* b = dynamic_cast<CommandButton*>(c); b && b->Cancel) return b;
  return nullptr;
}

WindowedControl* Form::FindWindowed(HWND hwnd) const {
  for (Control* c : controls_)
    if (auto* w = dynamic_cast<WindowedControl*>(c); w && w->hWnd() == hwnd) return w;
  return nullptr;
}

WindowedControl* Form::FindWindowed(int id) const {
  // The first control with the id is taken, so ids must be unique within a form, including those a
  // toolbar counts up from its first id.
  for (Control* c : controls_)
    if (auto* w = dynamic_cast<WindowedControl*>(c); w && w->Id() == id) return w;
  return nullptr;
}

void Form::mouse(UINT msg, WPARAM wp, LPARAM lp) {
  // Signed, as positions left of or above the form are negative while the mouse is captured.
  int x = static_cast<short>(LOWORD(lp)), y = static_cast<short>(HIWORD(lp));
  Image* img = hit(x, y);
  float fx = static_cast<float>(x * kTwipsPerPixel), fy = static_cast<float>(y * kTwipsPerPixel);
  // Over an image the position is measured from the image's own corner, otherwise from the form's.
  if (img) fx -= static_cast<float>(img->Left()), fy -= static_cast<float>(img->Top());
  int shift = shift_state();
  // Moves report the set of buttons held down; presses and releases report just the one that
  // changed.
  int held = ((wp & MK_LBUTTON) ? vbLeftButton : 0) | ((wp & MK_RBUTTON) ? vbRightButton : 0) |
             ((wp & MK_MBUTTON) ? vbMiddleButton : 0);
  int button = (msg == WM_LBUTTONDOWN || msg == WM_LBUTTONUP || msg == WM_LBUTTONDBLCLK) ? vbLeftButton
               : (msg == WM_RBUTTONDOWN || msg == WM_RBUTTONUP)                        ? vbRightButton
                                                                                        : vbMiddleButton;
  MouseEvent& down = img ? img->OnMouseDown : OnMouseDown;
  MouseEvent& move = img ? img->OnMouseMove : OnMouseMove;
  MouseEvent& up = img ? img->OnMouseUp : OnMouseUp;
  std::function<void()>& click = img ? img->OnClick : OnClick;
  std::function<void()>& dbl = img ? img->OnDblClick : OnDblClick;
  switch (msg) {
    case WM_MOUSEMOVE:
      if (move) move(held, shift, fx, fy);
      break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      // Remembers where the press began, so that a release elsewhere is no click.
      pressed_ = img;
      pressed_form_ = !img;
      if (down) down(button, shift, fx, fy);
      break;
    case WM_LBUTTONDBLCLK:
      // The second press of a double click does not set pressed_, so its release runs OnMouseUp
      // but no second OnClick.
      if (dbl) dbl();
      break;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP: {
      // Worked out before the press is forgotten and the handlers run. OnMouseUp may unload the
      // form, hence the loaded_ test ahead of the click.
      bool same = img ? pressed_ == img : pressed_form_;
      pressed_ = nullptr;
      pressed_form_ = false;
      if (up) up(button, shift, fx, fy);
      if (same && msg == WM_LBUTTONUP && loaded_ && click) click();
      break;
    }
    default: break;
  }
}

LRESULT Form::handle(UINT msg, WPARAM wp, LPARAM lp) {
  // While a control's window is being destroyed, messages get the default handling only.
  if (quiet_) return DefWindowProc(hwnd_, msg, wp, lp);
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps{};
      // BeginPaint runs even without a layer, because it marks the area as painted; otherwise
      // WM_PAINT would keep coming.
      HDC dc = BeginPaint(hwnd_, &ps);
      if (layer_dc_) paint_into(dc, ps.rcPaint, layer_dc_, controls_);
      EndPaint(hwnd_, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;  // the layer covers the whole inside
    case WM_ACTIVATE:
      // The form keeps its active control while another window is active (a message
      // box, a standard dialog, another program) and focuses it again on its return.
      if (LOWORD(wp) == WA_INACTIVE) {
        if (HWND f = GetFocus(); f && IsChild(hwnd_, f)) active_control_ = f;
        return 0;
      }
      // The high word is nonzero while the form is minimized, when there is nothing to focus.
      if (!HIWORD(wp)) focus_active();
      if (last_active != this) {
        last_active = this;
        if (OnActivate) OnActivate();
      }
      return 0;
    case WM_CLOSE:
      // Routed through Unload so that OnUnload can refuse; the default handling would destroy the
      // window at once.
      Unload(*this);
      return 0;
    case WM_COMMAND:
      if (WindowedControl* c = FindWindowed(static_cast<int>(LOWORD(wp)))) {
        c->Notify(HIWORD(wp));
        return 0;
      }
      break;
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_NOTIFY:
    case WM_DRAWITEM: {
      // Each kind of message carries its sender's handle in a different place. It is null for a
      // scroll bar that belongs to the form's own window.
      HWND from = msg == WM_NOTIFY     ? reinterpret_cast<NMHDR*>(lp)->hwndFrom
                  : msg == WM_DRAWITEM ? reinterpret_cast<DRAWITEMSTRUCT*>(lp)->hwndItem
                                       : reinterpret_cast<HWND>(lp);
      LRESULT result = 0;
      if (WindowedControl* c = from ? FindWindowed(from) : nullptr; c && c->Message(msg, wp, lp, &result))
        return result;
      break;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
      // A control without HasColors gets the system's colours from the default handling.
      if (WindowedControl* c = FindWindowed(reinterpret_cast<HWND>(lp)); c && c->HasColors)
        return reinterpret_cast<LRESULT>(c->ColorBrush(reinterpret_cast<HDC>(wp)));
      break;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
    case WM_LBUTTONDBLCLK:
      mouse(msg, wp, lp);
      return 0;
    default: break;
  }
  return DefWindowProc(hwnd_, msg, wp, lp);
}

LRESULT CALLBACK Form::window_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCT*>(lp);
    // WM_NCCREATE brings the creation parameter. Storing the object and its handle now lets the
    // later messages of CreateWindowEx reach handle().
    SetWindowLongPtr(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    if (auto* f = static_cast<Form*>(cs->lpCreateParams)) f->hwnd_ = hwnd;
  }
  auto* f = reinterpret_cast<Form*>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
  // Covers messages that arrive before WM_NCCREATE and those after destroy_window has cut the
  // link.
  if (!f || f->hwnd_ != hwnd) return DefWindowProc(hwnd, msg, wp, lp);
  return f->handle(msg, wp, lp);
}

// ---- Focus, tab order, mnemonics ----------------------------------------------------------

namespace {

HWND last_focus = nullptr;  // the focus when the message loop last looked

bool takes_focus(const WindowedControl* w) {
  return w && w->hWnd() && w->TabStop && w->Visible() && w->Enabled() && IsWindowVisible(w->hWnd());
}

}  // namespace

bool Form::select_next(const Control* from, bool forward) {
  const std::size_t n = controls_.size();
  auto at = std::find(controls_.begin(), controls_.end(), from);
  // When `from` is not in the list, the start is chosen so that the first step lands on the first
  // control going forward and on the last going back.
  std::size_t start = at == controls_.end() ? (forward ? n - 1 : 0) : static_cast<std::size_t>(at - controls_.begin());
  for (std::size_t step = 1; step <= n; ++step) {
    // With 4 controls and a start at 1, forward tries 2, 3, 0, 1 and backward 0, 3, 2, 1. The
    // start itself comes last, so a lone control keeps the focus.
    auto* w = dynamic_cast<WindowedControl*>(controls_[forward ? (start + step) % n : (start + n - step) % n]);
    if (!takes_focus(w)) continue;
    w->SetFocus();
    return true;
  }
  return false;
}

void Form::focus_active() {
  if (!hwnd_) return;
  // The remembered control is used only if it still exists and can be seen and used; TabStop does
  // not matter here.
  if (WindowedControl* w = active_control_ ? FindWindowed(active_control_) : nullptr;
      w && w->Visible() && w->Enabled() && IsWindowVisible(w->hWnd())) {
    w->SetFocus();
    return;
  }
  active_control_ = nullptr;
  // With no control to take it, the form's own window gets the focus, so that key messages still
  // arrive.
  if (!select_next(nullptr, true)) ::SetFocus(hwnd_);
}

void Form::mark_default(HWND focus) {
  auto* focused = dynamic_cast<CommandButton*>(FindWindowed(focus));
  for (Control* c : controls_) {
    auto* b = dynamic_cast<CommandButton*>(c);
    if (!b || !b->hWnd()) continue;
    // A focused command button looks like the default one, matching what Enter does in
    // PreTranslate; with the focus elsewhere the button marked Default does.
    plat::dlg::mark_default(b->hWnd(), focused ? b == focused : b->Default);
  }
}

void detail::focus_moved() {
  HWND f = GetFocus();
  // Looked at after each message of the modal loop, this catches focus changes made by a mouse
  // click, which do not pass through WindowedControl::SetFocus.
  if (f == last_focus) return;
  last_focus = f;
  Form* form = f ? form_of(f) : nullptr;
  // Focus on the form itself leaves the remembered control as it was.
  if (!form || f == form->hWnd()) return;
  form->active_control_ = f;
  form->mark_default(f);
}

// A command button, check box or option button is clicked with the focus on it; a
// label or frame gives the focus to the next control in tab order. Of several with
// the letter, the next after the focus.
bool Form::mnemonic(WPARAM key) {
  // The virtual key codes of letters and digits equal their upper-case characters, so the key can
  // be compared with a mnemonic directly.
  if (!((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'))) return false;
  const std::size_t n = controls_.size();
  auto at = std::find(controls_.begin(), controls_.end(), FindWindowed(GetFocus()));
  // The search begins after the focused control and ends with it, so repeated presses go round all
  // controls that share a letter.
  std::size_t start = at == controls_.end() ? n - 1 : static_cast<std::size_t>(at - controls_.begin());
  for (std::size_t step = 1; step <= n; ++step) {
    Control* c = controls_[(start + step) % n];
    if (!c->Visible() || !c->Enabled()) continue;
    if (auto* frame = dynamic_cast<Frame*>(c)) {
      if (plat::dlg::mnemonic_of(frame->Caption) == static_cast<char>(key)) return select_next(frame, true);
      continue;
    }
    auto* w = dynamic_cast<WindowedControl*>(c);
    if (!w || !w->hWnd() || !IsWindowVisible(w->hWnd()) || plat::dlg::mnemonic_of(w->Caption()) != static_cast<char>(key)) continue;
    if (dynamic_cast<Label*>(w)) return select_next(w, true);
    char cls[16] = {};
    GetClassName(w->hWnd(), cls, sizeof cls);
    // Tested by window class, which covers every kind of button; for other classes the search goes
    // on.
    if (lstrcmpi(cls, "BUTTON") != 0) continue;
    // The focus moves before the click, so the handler finds the button as the active control.
    // BM_CLICK then comes back as BN_CLICKED through Notify.
    w->SetFocus();
    SendMessage(w->hWnd(), BM_CLICK, 0, 0);
    return true;
  }
  return false;
}

// ---- Keyboard routing ---------------------------------------------------------------------

bool PreTranslate(MSG& m) {
  // Runs before the loop translates and dispatches a message. True means it is used up, so no
  // character message follows from a key handled here.
  bool keydown = m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN;
  if (!keydown && m.message != WM_CHAR) return false;
  Form* f = form_of(m.hwnd);
  if (!f || !f->Loaded()) return false;
  bool on_form = m.hwnd == f->hWnd();
  if (keydown) {
    if ((f->KeyPreview || on_form) && f->OnKeyDown) {
      int key = static_cast<int>(m.wParam);
      f->OnKeyDown(key, shift_state());
      // The handler can change the key: 0 swallows it, another code replaces it. If the handler
      // unloaded the form, the message has no window left to go to.
      if (key == 0 || !f->Loaded()) return true;
      m.wParam = static_cast<WPARAM>(key);
    }
    // Ctrl must be up, because AltGr reports Ctrl and Alt together and is used to type characters.
    if (m.message == WM_SYSKEYDOWN && GetKeyState(VK_MENU) < 0 && GetKeyState(VK_CONTROL) >= 0 &&
        f->mnemonic(m.wParam))
      return true;
    // Other Alt combinations stay with Windows, such as Alt+F4.
    if (m.message != WM_KEYDOWN) return false;
    if (m.wParam == VK_RETURN) {
      WindowedControl* focus = f->FindWindowed(GetFocus());
      CommandButton* b = dynamic_cast<CommandButton*>(focus);
      // The focused button goes before the Default one. If the button found is disabled, the key
      // passes on unused.
      if (!b) b = f->DefaultButton();
      if (b && b->Enabled()) {
        b->Click();
        return true;
      }
    } else if (m.wParam == VK_ESCAPE) {
      if (CommandButton* b = f->CancelButton(); b && b->Enabled()) {
        b->Click();
        return true;
      }
    } else if (m.wParam == VK_TAB && GetKeyState(VK_CONTROL) >= 0) {
      // The next (or, with Shift, previous) control that takes the focus.
      f->select_next(f->FindWindowed(GetFocus()), GetKeyState(VK_SHIFT) >= 0);
      // Tab is used up even when no control could take the focus.
      return true;
    }
    return false;
  }
  // Typed characters: the form first with KeyPreview, then a text box's own handler.
  int ascii = static_cast<int>(m.wParam);
  if (f->KeyPreview && f->OnKeyPress) {
    f->OnKeyPress(ascii);
    if (ascii == 0 || !f->Loaded()) return true;
  }
  if (auto* tb = dynamic_cast<TextBox*>(f->FindWindowed(m.hwnd)); tb && tb->OnKeyPress) {
    tb->OnKeyPress(ascii);
    if (ascii == 0 || !f->Loaded()) return true;
  }
  // With KeyPreview the handler has already run above, so this case is kept to forms without it to
  // avoid a second call.
  if (on_form && !f->KeyPreview && f->OnKeyPress) {
    f->OnKeyPress(ascii);
    if (ascii == 0) return true;
  }
  // Enter and Esc were handled as keys.
  if (ascii == '\r' || ascii == 27) return true;
  // A handler may have replaced the character, for instance 'a' by 'A'; the changed message then
  // goes on to the control.
  m.wParam = static_cast<WPARAM>(ascii);
  return false;
}

}  // namespace forms
