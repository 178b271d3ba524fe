// Controls of forms: thin wrappers of the platform's standard and common controls that
// hold their properties until the window exists and turn notifications into events.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <tuple>

#include "frameworks/vcl/vcl.h"
#include "user/dialogs/window_tips.h"

namespace vcl {

// ---- TControl -----------------------------------------------------------------------------

TControl::TControl(TForm* owner, int id, const char* window_class, DWORD style)
    : owner_(owner), id_(id), class_(window_class), style_(style) {
  // The form keeps a bare pointer to each control in creation order, and the destructor reaches
  // back into the same list, so the form has to outlive its controls.
  owner_->controls_.push_back(this);
}

// Leaves the form's list before the window goes, so nothing walking that list meets a
// half-destroyed control. The IsWindow test covers a parent window that was destroyed first and
// took this child window with it, which leaves hwnd_ stale.
TControl::~TControl() {
  auto& v = owner_->controls_;
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
  if (hwnd_ && IsWindow(hwnd_)) DestroyWindow(hwnd_);
}

namespace {

// The forms' font, as the library's forms have by default: MS Sans Serif, 8 points.
HFONT form_font() {
  // Made on the first call and shared by every control that has no font of its own, so no control
  // may delete it. The height is negative to mean character height: 8 points at 96 dots per inch
  // is 10.67, rounded to 11.
  static HFONT font = [] {
    LOGFONT lf{};
    lf.lfHeight = -11;
    lf.lfWeight = FW_NORMAL;
    std::strcpy(lf.lfFaceName, "MS Sans Serif");
    return CreateFontIndirect(&lf);
  }();
  return font;
}

// A control's own font; made once for each face, size and weight, kept to the end.
HFONT font_for(const TFont& f) {
  static std::map<std::tuple<std::string, int, bool>, HFONT> fonts;
  // Indexing inserts a null handle for a new key, and the reference lets the block below fill it
  // in place. If creation fails the entry stays null and the next call tries again.
  HFONT& h = fonts[{f.Name, f.Size, f.Bold}];
  if (!h) {
    LOGFONT lf{};
    // Points to pixels at 96 dots per inch, with 36 added to round to nearest: size 8 gives 804 /
    // 72 = 11, size 10 gives 996 / 72 = 13.
    lf.lfHeight = -(f.Size * 96 + 36) / 72;
    lf.lfWeight = f.Bold ? FW_BOLD : FW_NORMAL;
    // Cuts a long face name to the fixed field and still ends it with a null.
    std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", f.Name.c_str());
    h = CreateFontIndirect(&lf);
  }
  return h;
}

}  // namespace

// Turns the stored properties into a real window. A second call does nothing, and after a failed
// creation hwnd_ stays null, so the setters go on storing values and a later call can try again.
void TControl::CreateHandle(HWND parent) {
  if (hwnd_) return;
  DWORD style = WS_CHILD | style_ | (visible_ ? WS_VISIBLE : 0) | (enabled_ ? 0 : WS_DISABLED);
  hwnd_ = CreateWindowEx(0, class_, caption_.c_str(), style, l_, t_, w_, h_, parent,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(id_)), GetModuleHandle(nullptr),
                         nullptr);
  if (!hwnd_) return;
  // ControlFont is virtual, so a label can supply its own font here; the font goes in before Apply
  // adds the content.
  if (HFONT f = ControlFont()) SendMessage(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(f), FALSE);
  // Derived classes send what CreateWindowEx cannot take, such as items, ranges and check marks.
  // They use hwnd_ without testing it, so it must be set by now.
  Apply();
  if (ShowHint && !Hint.empty()) plat::dlg::add_window_tip(hwnd_, Hint);
}

void TControl::SetBounds(int l, int t, int w, int h) {
  l_ = l, t_ = t, w_ = w, h_ = h;
  if (hwnd_) MoveWindow(hwnd_, l, t, w, h, TRUE);
}

void TControl::SetCaption(const std::string& text) {
  caption_ = text;
  if (hwnd_) SetWindowText(hwnd_, text.c_str());
}

// Once the window exists its text counts, not caption_, because typing in an edit changes only the
// window. The buffer limits the result to 1023 characters.
std::string TControl::Caption() const {
  if (!hwnd_) return caption_;
  char buf[1024] = {};
  int n = GetWindowText(hwnd_, buf, sizeof buf);
  return std::string(buf, static_cast<std::size_t>(std::max(n, 0)));
}

void TControl::SetEnabled(bool on) {
  enabled_ = on;
  if (hwnd_) EnableWindow(hwnd_, on);
}

void TControl::SetVisible(bool on) {
  visible_ = on;
  if (hwnd_) ShowWindow(hwnd_, on ? SW_SHOW : SW_HIDE);
}

// False means the message was not handled; overrides return true for the notifications they take.
bool TControl::Notify(UINT, WPARAM, LPARAM) { return false; }

// ---- Labels, buttons, check boxes ---------------------------------------------------------

TLabel::TLabel(TForm* owner, int id, const std::string& caption) : TControl(owner, id, "STATIC", SS_LEFT) {
  caption_ = caption;
}

HFONT TControl::ControlFont() { return form_font(); }

// A font equal to a default TFont means "not set" and shares the form's font. CreateHandle asks
// for it, so Font has to be set before the window is made.
HFONT TLabel::ControlFont() { return Font == TFont{} ? form_font() : font_for(Font); }

TButton::TButton(TForm* owner, int id, const std::string& caption)
    : TControl(owner, id, "BUTTON", BS_PUSHBUTTON | WS_TABSTOP) {
  caption_ = caption;
}

// TCheckBox replaces this without calling it, so Default on a check box does not restyle it as a
// push button.
void TButton::Apply() {
  if (Default) SendMessage(hwnd_, BM_SETSTYLE, BS_DEFPUSHBUTTON, FALSE);
}

bool TButton::Notify(UINT msg, WPARAM wp, LPARAM) {
  if (msg != WM_COMMAND || HIWORD(wp) != BN_CLICKED) return false;
  Click();
  return true;
}

TCheckBox::TCheckBox(TForm* owner, int id, const std::string& caption, bool radio) : TButton(owner, id, caption) {
  // Replaces the push button style given by the TButton constructor. This works because style_ is
  // not read until CreateHandle. The AUTO styles make the window change its own mark on a click.
  style_ = (radio ? BS_AUTORADIOBUTTON : BS_AUTOCHECKBOX) | WS_TABSTOP;
}

bool TCheckBox::Checked() const {
  // The window is asked while it exists, since picking one auto radio button clears the others of
  // its group without updating their checked_.
  return hwnd_ ? SendMessage(hwnd_, BM_GETCHECK, 0, 0) == BST_CHECKED : checked_;
}

void TCheckBox::SetChecked(bool on) {
  checked_ = on;
  if (hwnd_) SendMessage(hwnd_, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}

void TCheckBox::Apply() { SendMessage(hwnd_, BM_SETCHECK, checked_ ? BST_CHECKED : BST_UNCHECKED, 0); }

bool TCheckBox::Notify(UINT msg, WPARAM wp, LPARAM lp) {
  // The window has already changed its mark when BN_CLICKED arrives, so checked_ is brought up to
  // date before the base class runs the click handler.
  if (msg == WM_COMMAND && HIWORD(wp) == BN_CLICKED) checked_ = Checked();
  return TButton::Notify(msg, wp, lp);
}

// ---- Edits and lists ----------------------------------------------------------------------

TEdit::TEdit(TForm* owner, int id, DWORD extra_style)
    : TControl(owner, id, "EDIT", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | extra_style) {}

bool TEdit::Notify(UINT msg, WPARAM wp, LPARAM) {
  if (msg != WM_COMMAND || HIWORD(wp) != EN_KILLFOCUS) return false;
  if (OnExit) OnExit();
  return true;
}

TComboBox::TComboBox(TForm* owner, int id, std::vector<std::string> items)
    : TControl(owner, id, "COMBOBOX", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP), items_(std::move(items)) {}

// Adds items without clearing old ones, so it must run once per window, as CreateHandle does. An
// index_ of -1 leaves nothing selected.
void TComboBox::Apply() {
  for (const auto& s : items_) SendMessage(hwnd_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.c_str()));
  SendMessage(hwnd_, CB_SETCURSEL, static_cast<WPARAM>(index_), 0);
}

int TComboBox::ItemIndex() const {
  return hwnd_ ? static_cast<int>(SendMessage(hwnd_, CB_GETCURSEL, 0, 0)) : index_;
}

void TComboBox::SetItemIndex(int i) {
  // Anything outside the list becomes -1, no selection: with three items, 3 and -5 both give -1.
  index_ = i >= 0 && i < static_cast<int>(items_.size()) ? i : -1;
  if (hwnd_) SendMessage(hwnd_, CB_SETCURSEL, static_cast<WPARAM>(index_), 0);
}

bool TComboBox::Notify(UINT msg, WPARAM wp, LPARAM) {
  if (msg == WM_COMMAND && HIWORD(wp) == CBN_SELCHANGE) {
    index_ = ItemIndex();
    return true;
  }
  return false;
}

// ---- Track bars and up-downs --------------------------------------------------------------

TTrackBar::TTrackBar(TForm* owner, int id, int min, int max, bool vertical)
    : TControl(owner, id, TRACKBAR_CLASS, WS_TABSTOP | TBS_AUTOTICKS | (vertical ? TBS_VERT : TBS_HORZ)),
      min_(min), max_(max), pos_(min) {}

void TTrackBar::Apply() {
  // The range goes first because the bar limits a position to its current range; a new bar has 0
  // to 100, so a position of 300 sent earlier would be cut to 100. Both ends travel as 16-bit
  // halves.
  SendMessage(hwnd_, TBM_SETRANGE, FALSE, MAKELPARAM(min_, max_));
  SendMessage(hwnd_, TBM_SETPOS, TRUE, pos_);
}

int TTrackBar::Position() const {
  return hwnd_ ? static_cast<int>(SendMessage(hwnd_, TBM_GETPOS, 0, 0)) : pos_;
}

void TTrackBar::SetPosition(int p) {
  p = std::clamp(p, min_, max_);
  // Compared before pos_ is overwritten, because without a window Position() returns pos_ itself
  // and no move would ever be seen.
  bool moved = p != Position();
  pos_ = p;
  if (hwnd_) SendMessage(hwnd_, TBM_SETPOS, TRUE, p);
  if (moved && OnChange) OnChange();
}

bool TTrackBar::Notify(UINT msg, WPARAM, LPARAM) {
  if (msg != WM_HSCROLL && msg != WM_VSCROLL) return false;
  int p = Position();
  // One drag sends several scroll messages, some with the same position; comparing with the last
  // known one calls OnChange only for real moves.
  if (p != pos_) {
    pos_ = p;
    if (OnChange) OnChange();
  }
  return true;
}

TUpDown::TUpDown(TForm* owner, int id, TEdit* associate, int min, int max)
    : TControl(owner, id, UPDOWN_CLASS, UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS | UDS_NOTHOUSANDS),
      buddy_(associate), min_(min), max_(max) {}

void TUpDown::Apply() {
  // The edit is attached only if its window already exists at this moment.
  if (buddy_ && buddy_->Handle()) SendMessage(hwnd_, UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy_->Handle()), 0);
  // The upper limit is the low word and the lower limit the high word, the reverse of the track
  // bar's message.
  SendMessage(hwnd_, UDM_SETRANGE, 0, MAKELPARAM(max_, min_));
  SendMessage(hwnd_, UDM_SETPOS, 0, MAKELPARAM(pos_, 0));
}

int TUpDown::Position() const {
  if (!hwnd_) return pos_;
  // The low word holds the position and the cast restores its sign, so 0xFFFF reads as -1; the
  // high word is only an error flag.
  return static_cast<short>(LOWORD(SendMessage(hwnd_, UDM_GETPOS, 0, 0)));
}

// Also writes the number into the buddy edit, as the arrows do.
void TUpDown::SetPosition(int p) {
  pos_ = std::clamp(p, min_, max_);
  if (hwnd_) SendMessage(hwnd_, UDM_SETPOS, 0, MAKELPARAM(pos_, 0));
  // Written directly as well, so that the edit has its text before either window exists;
  // TSpinEdit's constructor depends on this.
  if (buddy_) buddy_->SetText(IntToStr(pos_));
}

bool TUpDown::Notify(UINT msg, WPARAM, LPARAM) { return msg == WM_VSCROLL || msg == WM_HSCROLL; }

// ---- Page control -------------------------------------------------------------------------

TPageControl::TPageControl(TForm* owner, int id)
    : TControl(owner, id, WC_TABCONTROL, WS_TABSTOP | WS_CLIPSIBLINGS) {}

// Keeps only the pointer, so the sheet must outlive the page control.
void TPageControl::AddPage(TTabSheet* page) {
  pages_.push_back(page);
  if (hwnd_) Apply();
}

bool TPageControl::HasPage(const TTabSheet* page) const {
  return std::find(pages_.begin(), pages_.end(), page) != pages_.end();
}

// Clears the tabs first, so AddPage can run it again on a live window. TCM_SETCURSEL sends no
// TCN_SELCHANGE, so the pages have to be switched by hand afterwards.
void TPageControl::Apply() {
  SendMessage(hwnd_, TCM_DELETEALLITEMS, 0, 0);
  for (std::size_t i = 0; i < pages_.size(); ++i) {
    TCITEM item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<char*>(pages_[i]->Caption.c_str());
    SendMessage(hwnd_, TCM_INSERTITEM, i, reinterpret_cast<LPARAM>(&item));
  }
  SendMessage(hwnd_, TCM_SETCURSEL, static_cast<WPARAM>(active_), 0);
  show_active();
}

void TPageControl::SetPageCaption(int i, const std::string& caption) {
  if (i < 0 || i >= PageCount()) return;
  pages_[static_cast<std::size_t>(i)]->Caption = caption;
  if (hwnd_) {
    TCITEM item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<char*>(caption.c_str());
    SendMessage(hwnd_, TCM_SETITEM, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
  }
}

// A change made by the program does not call OnChange; one made by the user does, through Notify.
void TPageControl::SetActivePageIndex(int i) {
  if (i < 0 || i >= PageCount()) return;
  active_ = i;
  if (hwnd_) SendMessage(hwnd_, TCM_SETCURSEL, static_cast<WPARAM>(i), 0);
  show_active();
}

// The controls of the active page are shown (disabled ones too); the others hidden.
void TPageControl::show_active() {
  // With no pages active_ is not below the count, so page is null and every control that belongs
  // to a page is hidden.
  TTabSheet* page = active_ < PageCount() ? pages_[static_cast<std::size_t>(active_)] : nullptr;
  for (TControl* c : owner_->Controls()) {
    if (!c->Page) continue;
    c->SetVisible(c->Page == page);
    // The tab control is a window over the same area, so the page's controls are raised to keep
    // them from being covered by it.
    if (c->Handle() && c->Page == page) BringWindowToTop(c->Handle());
  }
}

bool TPageControl::Notify(UINT msg, WPARAM, LPARAM lp) {
  if (msg != WM_NOTIFY) return false;
  auto* h = reinterpret_cast<NMHDR*>(lp);
  if (h->code != TCN_SELCHANGE) return false;
  int i = static_cast<int>(SendMessage(hwnd_, TCM_GETCURSEL, 0, 0));
  if (i >= 0 && i < PageCount()) {
    active_ = i;
    // Pages are switched before OnChange, so the handler already sees the new page's controls.
    show_active();
    if (OnChange) OnChange();
  }
  return true;
}

}  // namespace vcl
