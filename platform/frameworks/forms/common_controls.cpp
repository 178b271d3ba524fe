/*
 * Keeps the values of scroll bars, sliders and tab strips in the objects themselves, so they can
 * be set and read with or without a window. User actions arrive from the form through Message or
 * Notify and go through the same setters, or the same Click, that the program calls; these run the
 * event handlers. Apply copies the stored state to the window and runs no handler itself. The
 * toolbar has no window of its own: it owns a row of button windows and passes its place,
 * visibility and enabled state on to them.
 */
#include "common_controls.h"

#include <algorithm>

namespace forms {

// ---- Scroll bars and the slider ---------------------------------------------------------

ScrollBar::ScrollBar(Form* form, std::string name, int id, bool vertical)
    : WindowedControl(form, std::move(name), id, "SCROLLBAR", vertical ? SBS_VERT : SBS_HORZ), vertical_(vertical) {
  TabStop = false;
}

void ScrollBar::Apply() {
  // The window takes the lower bound first, while Min may be the larger one: Min 10 and Max 0 are
  // sent as 0 to 10.
  SendMessage(hwnd_, SBM_SETRANGE, static_cast<WPARAM>(std::min(Min, Max)), std::max(Min, Max));
  SendMessage(hwnd_, SBM_SETPOS, static_cast<WPARAM>(value_), TRUE);
}

void ScrollBar::SetRange(int min, int max) {
  Min = min, Max = max;
  // The window learns the new range before SetValue brings the value inside it. A value of 50
  // becomes 10 under SetRange(0, 10) and runs OnChange; a value that already fits runs nothing.
  if (hwnd_) Apply();
  SetValue(value_);
}

void ScrollBar::SetValue(int v) {
  v = std::clamp(v, std::min(Min, Max), std::max(Min, Max));
  // An unchanged value ends here, so pushing on against an end of the range does not run OnChange
  // again.
  if (v == value_) return;
  value_ = v;
  if (hwnd_) SendMessage(hwnd_, SBM_SETPOS, static_cast<WPARAM>(v), TRUE);
  if (OnChange) OnChange();
}

bool ScrollBar::Message(UINT msg, WPARAM wp, LPARAM, LRESULT* result) {
  if (msg != WM_HSCROLL && msg != WM_VSCROLL) return false;
  *result = 0;
  // The horizontal codes have the same numbers as the vertical ones (SB_LINELEFT is SB_LINEUP), so
  // one switch serves both directions. A step may overshoot, as SetValue holds it to the range.
  switch (LOWORD(wp)) {
    case SB_LINEUP: SetValue(value_ - SmallChange); break;
    case SB_LINEDOWN: SetValue(value_ + SmallChange); break;
    case SB_PAGEUP: SetValue(value_ - LargeChange); break;
    case SB_PAGEDOWN: SetValue(value_ + LargeChange); break;
    case SB_THUMBPOSITION:
    // The position is the high 16 bits of wp; the cast to short keeps negative positions negative.
    case SB_THUMBTRACK: SetValue(static_cast<short>(HIWORD(wp))); break;
    case SB_TOP: SetValue(Min); break;
    case SB_BOTTOM: SetValue(Max); break;
    default: break;
  }
  return true;
}

Slider::Slider(Form* form, std::string name, int id)
    : WindowedControl(form, std::move(name), id, TRACKBAR_CLASS, TBS_HORZ | TBS_AUTOTICKS) {}

void Slider::Apply() {
  SendMessage(hwnd_, TBM_SETRANGE, TRUE, MAKELONG(Min, Max));
  SendMessage(hwnd_, TBM_SETPOS, TRUE, value_);
}

void Slider::SetValue(int v) {
  v = std::clamp(v, std::min(Min, Max), std::max(Min, Max));
  if (v == value_) return;
  value_ = v;
  if (hwnd_) SendMessage(hwnd_, TBM_SETPOS, TRUE, v);
  if (OnChange) OnChange();
}

bool Slider::Message(UINT msg, WPARAM, LPARAM, LRESULT* result) {
  if (msg != WM_HSCROLL && msg != WM_VSCROLL) return false;
  *result = 0;
  // The track bar has already moved itself, so its position is read back and the scroll code is
  // not looked at.
  if (hwnd_) SetValue(static_cast<int>(SendMessage(hwnd_, TBM_GETPOS, 0, 0)));
  return true;
}

// ---- The tab strip ----------------------------------------------------------------------

TabStrip::TabStrip(Form* form, std::string name, int id)
    : WindowedControl(form, std::move(name), id, WC_TABCONTROL, WS_CLIPSIBLINGS) {}

void TabStrip::Apply() {
  // All tabs are put in again from tabs_, so repeated calls leave no duplicates. Emptying the
  // strip loses its selection, which the last message restores; TCM_SETCURSEL sends no
  // TCN_SELCHANGE, so OnClick does not run.
  SendMessage(hwnd_, TCM_DELETEALLITEMS, 0, 0);
  for (size_t i = 0; i < tabs_.size(); ++i) {
    TCITEM item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<char*>(tabs_[i].Caption.c_str());
    SendMessage(hwnd_, TCM_INSERTITEM, i, reinterpret_cast<LPARAM>(&item));
  }
  SendMessage(hwnd_, TCM_SETCURSEL, static_cast<WPARAM>(selected_), 0);
}

void TabStrip::AddTab(const std::string& caption, const std::string& key, const std::string& tip) {
  tabs_.push_back({caption, key, tip});
  if (hwnd_) Apply();
}

void TabStrip::SetSelectedIndex(int i) {
  if (i < 0 || i >= static_cast<int>(tabs_.size())) Raise(380);
  selected_ = i;
  // After a user's click the strip already shows tab i, so the message is needed only when the
  // program chooses. OnClick runs either way, even for the tab that was selected before.
  if (hwnd_ && static_cast<int>(SendMessage(hwnd_, TCM_GETCURSEL, 0, 0)) != i)
    SendMessage(hwnd_, TCM_SETCURSEL, static_cast<WPARAM>(i), 0);
  if (OnClick) OnClick();
}

bool TabStrip::Message(UINT msg, WPARAM, LPARAM lp, LRESULT* result) {
  if (msg != WM_NOTIFY) return false;
  *result = 0;
  // The zero in result also lets a TCN_SELCHANGING go ahead, so the change is not vetoed.
  if (reinterpret_cast<NMHDR*>(lp)->code == TCN_SELCHANGE && hwnd_) {
    int i = static_cast<int>(SendMessage(hwnd_, TCM_GETCURSEL, 0, 0));
    if (i >= 0 && i < static_cast<int>(tabs_.size())) SetSelectedIndex(i);
  }
  return true;
}

// ---- Image list and toolbar -------------------------------------------------------------

void ImageList::Add(const std::string& key, const Picture& picture) { images_.emplace_back(key, picture); }

Picture ImageList::Get(int index) const {
  if (index < 0 || index >= Count()) return {};
  return images_[static_cast<size_t>(index)].second;
}

Picture ImageList::Get(const std::string& key) const {
  // Of several pictures with the same key the one added first is found.
  for (const auto& [k, p] : images_)
    if (k == key) return p;
  return {};
}

class Toolbar::Button : public WindowedControl {
 public:
  Button(Toolbar* bar, Form* form, int id, std::string key, std::string tip, std::string image)
      : WindowedControl(form, bar->Name() + "." + key, id, "BUTTON", BS_OWNERDRAW),
        bar_(bar), key_(std::move(key)), tip_(std::move(tip)), image_(std::move(image)) {
    caption_ = key_;
    TabStop = false;
  }
  const std::string& Key() const { return key_; }
  const std::string& Tip() const { return tip_; }
  void Notify(WORD code) override {
    // Both flags count: a button that is itself enabled stays silent while its toolbar is
    // disabled.
    if (code == BN_CLICKED && enabled_ && bar_->Enabled()) bar_->Click(key_);
  }
  bool Message(UINT msg, WPARAM, LPARAM lp, LRESULT* result) override {
    if (msg != WM_DRAWITEM) return false;
    const auto* di = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
    RECT r = di->rcItem;
    FillRect(di->hDC, &r, GetSysColorBrush(COLOR_BTNFACE));
    bool down = (di->itemState & ODS_SELECTED) != 0;
    DrawEdge(di->hDC, &r, down ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    // Without an image key of its own the button looks for a picture under its button key; if
    // there is none, the key is drawn as text.
    Picture pic = bar_->images_ ? bar_->images_->Get(image_.empty() ? key_ : image_) : Picture{};
    int off = down ? 1 : 0;
    if (!pic.Empty()) {
      // A 16-pixel picture in a 24-pixel button starts at (0 + 24 - 16) / 2 = 4, and at 5 while
      // pressed.
      pic.Draw(di->hDC, (r.left + r.right - pic.WidthPixels()) / 2 + off,
               (r.top + r.bottom - pic.HeightPixels()) / 2 + off);
    } else {
      SetBkMode(di->hDC, TRANSPARENT);
      OffsetRect(&r, off, off);
      DrawText(di->hDC, key_.c_str(), -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    *result = TRUE;
    return true;
  }

 private:
  Toolbar* bar_;
  std::string key_, tip_, image_;
};

Toolbar::Toolbar(Form* form, std::string name, int first_id, const ImageList* images)
    : Control(form, std::move(name)), images_(images), first_id_(first_id) {}

Toolbar::~Toolbar() {
  // The toolbar owns its buttons; each one takes itself off the form's control list as it is
  // deleted.
  for (Button* b : buttons_) delete b;
}

void Toolbar::AddButton(const std::string& key, const std::string& tip, const std::string& image_key) {
  // The id is worked out before the button joins the list: with first_id 300 the second button
  // gets 300 + 1 = 301.
  buttons_.push_back(new Button(this, form_, first_id_ + static_cast<int>(buttons_.size()), key, tip, image_key));
  layout();
}

int Toolbar::ButtonId(const std::string& key) const {
  for (const Button* b : buttons_)
    if (b->Key() == key) return b->Id();
  return 0;
}

std::string Toolbar::ButtonTip(const std::string& key) const {
  for (const Button* b : buttons_)
    if (b->Key() == key) return b->Tip();
  return {};
}

void Toolbar::Click(const std::string& key) {
  if (OnButtonClick) OnButtonClick(key);
}

void Toolbar::Move(int left, int top, int width, int height) {
  Control::Move(left, top, width, height);
  layout();
}

void Toolbar::SetVisible(bool on) {
  Control::SetVisible(on);
  for (Button* b : buttons_) b->SetVisible(on);
}

void Toolbar::SetEnabled(bool on) {
  Control::SetEnabled(on);
  for (Button* b : buttons_) b->SetEnabled(on);
}

void Toolbar::layout() {
  // Buttons stand edge to edge in the order they were added, and the toolbar's own size follows
  // from them, replacing the size given to Move. A changed ButtonSize shows at the next Move or
  // AddButton.
  const int size = PixelsToTwips(ButtonSize);
  width_ = size * static_cast<int>(buttons_.size());
  height_ = size;
  for (size_t i = 0; i < buttons_.size(); ++i) buttons_[i]->Move(left_ + size * static_cast<int>(i), top_, size, size);
}

}  // namespace forms
