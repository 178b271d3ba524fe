/*
 * Builds and runs the settings form: ten numbered buttons with thumbnails, a large image and a
 * slider for the interval. Files are loaded through ShowFile, which keeps the picture in source_
 * and has redraw_image stretch it with the current back colour. ApplyColor changes that colour for
 * the form, frames, labels and images together. Images, source_ and loads_ are indexed from 0,
 * StoredPath and ChosenPath by the picture number itself; image 11 is the large one.
 */
#include "setup_form.h"

#include "settings.h"

namespace delvanor {

namespace {

// A COLORREF holds blue, green and red from the high byte down, so this is a dark green.
constexpr COLORREF kDesignColor = 0x004000;
constexpr char kFilter[] = "Images (*.bmp; *.gif; *.ico; *.jpg; *.wmf)|*.bmp; *.gif; *.ico; *.jpg; *.wmf";
constexpr DWORD kOpenFlags = 6148;  // file and path must exist, no read-only box

int tw(int px) { return forms::PixelsToTwips(px); }

}  // namespace

// After the base class has done its part, the caption is written in white on the parent's layer.
// OPAQUE fills the background of the text with BackColor, so nothing drawn there before shows
// between the letters. ApplyColor calls this again to repaint the captions in a new colour.
void WhiteFrame::Created() {
  forms::Frame::Created();
  HDC dc = Parent() ? Parent()->LayerDC() : nullptr;
  if (!dc || !Visible()) return;
  RECT r{forms::TwipsToPixels(Left()), forms::TwipsToPixels(Top()), forms::TwipsToPixels(Left() + Width()),
         forms::TwipsToPixels(Top() + Height())};
  HGDIOBJ old_font = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  SetBkColor(dc, BackColor);
  SetBkMode(dc, OPAQUE);
  SetTextColor(dc, 0xFFFFFF);
  TextOut(dc, r.left + 8, r.top, Caption.c_str(), static_cast<int>(Caption.size()));
  SelectObject(dc, old_font);
  Parent()->Redraw(r);
}

// The range goes in before the position, because a trackbar holds its position within the range it
// has at that moment.
void IntervalSlider::Apply() {
  SendMessage(hwnd_, TBM_SETRANGEMIN, FALSE, Min);
  SendMessage(hwnd_, TBM_SETRANGEMAX, FALSE, Max);
  SendMessage(hwnd_, TBM_SETTICFREQ, static_cast<WPARAM>(TickFrequency), 0);
  SendMessage(hwnd_, TBM_SETLINESIZE, 0, SmallChange);
  SendMessage(hwnd_, TBM_SETPAGESIZE, 0, LargeChange);
  SendMessage(hwnd_, TBM_SETPOS, TRUE, value_);
}

// Numbers run down a column of five, then on to the next: 7 gives column 1, row 1, so x = 54 + 120
// = 174 and y = 26 + 52 = 78.
Place ThumbPlace(int k) {
  int col = (k - 1) / 5, row = (k - 1) % 5;
  return Place{54 + col * 120, 26 + row * 52};
}

SetupForm::SetupForm()
    : forms::Form("frmSetup"),
      Frame1(this, "Frame1", 0, "Select Image"),
      Frame2(this, "Frame2", 0, "Current Image"),
      Frame3(this, "Frame3", 0, "Image Change Speed"),
      cmdReset(this, "cmdReset", kResetId, "&Reset"),
      cmdOK(this, "cmdOK", kOkId, "&OK"),
      cmdCancel(this, "cmdCancel", kCancelId, "&Cancel"),
      Slider1(this, "Slider1", kSliderId),
      lblFaster(this, "lblFaster", 130, "Faster"),
      lblSlower(this, "lblSlower", 131, "Slower") {
  Caption = "QUORLIN SETUP";
  Border = forms::BorderStyle::FixedSingle;
  BackColor = kDesignColor;
  Left = 0, Top = 0, Width = tw(526), Height = tw(382);
  Frame1.Move(tw(8), tw(8), tw(250), tw(310));
  Frame2.Move(tw(266), tw(8), tw(246), tw(246));
  Frame3.Move(tw(266), tw(258), tw(246), tw(60));
  for (int k = 1; k <= 10; ++k) {
    Place p = ThumbPlace(k);
    auto& b = Command[static_cast<size_t>(k - 1)];
    b = std::make_unique<forms::CommandButton>(this, "Command" + std::to_string(k), kCommandId + k - 1,
                                               std::to_string(k));
    b->Move(tw(p.x - 38), tw(p.y + 12), tw(32), tw(24));
    b->OnClick = [this, k] { command_click(k); };
  }
  for (int i = 1; i <= 11; ++i) {
    auto& img = Images[static_cast<size_t>(i - 1)];
    img = std::make_unique<forms::Image>(this, "Image" + std::to_string(i));
    Place p = i == 11 ? kLargePlace : ThumbPlace(i);
    img->Move(tw(p.x), tw(p.y));
    if (i == 11) img->OnClick = [this] { color_click(); };
    else img->OnClick = [this, i] { image_click(i); };
  }
  cmdReset.Move(tw(16), tw(288), tw(80), tw(22));
  Slider1.Min = 500, Slider1.Max = 60500;
  Slider1.SetValue(kDefaultSpeed);
  lblFaster.Move(tw(272), tw(284), tw(40), tw(16));
  Slider1.Move(tw(312), tw(276), tw(152), tw(28));
  lblSlower.Move(tw(466), tw(284), tw(40), tw(16));
  for (forms::Label* l : {&lblFaster, &lblSlower}) l->HasColors = true, l->ForeColor = 0xFFFFFF;
  cmdOK.Move(tw(332), tw(326), tw(84), tw(24));
  cmdCancel.Move(tw(426), tw(326), tw(84), tw(24));
  ApplyColor(kDesignColor);
  // ApplyColor stops before its drawing part while the form has no window, so the images are first
  // filled here.
  for (int i = 1; i <= 11; ++i) redraw_image(i);

  OnLoad = [this] {
    forms::ResumeNext on_error;
    on_error([&] {
      std::string c = forms::GetSetting(kApp, kColorSection, kColorKey);
      unsigned v = 0;
      if (!c.empty() && ParseColor(c, v)) ApplyColor(v);
    });
    on_error([&] {
      std::string s = forms::GetSetting(kApp, kSpeedSection, kSpeedKey);
      Slider1.SetValue(ParseSpeed(s));
    });
    for (int k = 1; k <= 10; ++k) {
      on_error([&] { StoredPath[static_cast<size_t>(k)] = ReadPicturePath(k); });
      on_error([&] { ShowFile(k, StoredPath[static_cast<size_t>(k)]); });
    }
    on_error([&] { ShowFile(11, StoredPath[1]); });
  };
  cmdReset.OnClick = [this] { reset(); };
  // Only the speed waits for OK. Paths and the colour are stored as soon as they are chosen, and
  // Reset clears the paths at once, so Cancel gives up just the slider's new value.
  cmdOK.OnClick = [this] {
    forms::ResumeNext on_error;
    on_error([&] { forms::SaveSetting(kApp, kSpeedSection, kSpeedKey, std::to_string(Slider1.Value())); });
    forms::Unload(*this);
  };
  cmdCancel.OnClick = [this] { forms::Unload(*this); };
  cmdOK.Default = true;
  cmdCancel.Cancel = true;
}

void SetupForm::redraw_image(int i) {
  const size_t at = static_cast<size_t>(i - 1);
  int size = i == 11 ? kLarge : kThumb;
  Images[at]->SetPicture(forms::StretchPicture(source_[at], size, size, back_));
}

void SetupForm::ShowFile(int i, const std::string& path) {
  const size_t at = static_cast<size_t>(i - 1);
  loads_[at].Start(path, [this, i, at](const forms::Picture& p, int error) {
    // On failure source_ keeps the picture it had, and the image stays as it was.
    if (error) return;
    source_[at] = p;
    redraw_image(i);
  });
}

void SetupForm::ApplyColor(COLORREF c) {
  back_ = c;
  BackColor = c;
  for (WhiteFrame* f : {&Frame1, &Frame2, &Frame3}) f->BackColor = c;
  for (forms::Label* l : {&lblFaster, &lblSlower}) {
    l->BackColor = c;
    if (l->hWnd()) InvalidateRect(l->hWnd(), nullptr, TRUE);
  }
  if (!hWnd()) return;
  // Cls clears what was drawn on the form, so the captions must be drawn after it. The images are
  // stretched again because back_ goes into their result.
  Cls();
  for (WhiteFrame* f : {&Frame1, &Frame2, &Frame3}) f->Created();
  for (int i = 1; i <= 11; ++i) redraw_image(i);
}

void SetupForm::command_click(int k) {
  const size_t at = static_cast<size_t>(k);
  forms::ResumeNext on_error;
  on_error([&] { StoredPath[at] = forms::GetSetting(kApp, kPathSection, PictureKey(k), ChosenPath[at]); });
  CommonDialog1.FileName = StoredPath[at];
  CommonDialog1.Filter = kFilter;
  CommonDialog1.Flags = kOpenFlags;
  CommonDialog1.CancelError = true;
  try {
    CommonDialog1.ShowOpen();
  } catch (const forms::RuntimeError& e) {
    if (e.Number() == ole::CommonDialog::kCancelError) return;  // Cancel: nothing changes
  }
  const std::string chosen = CommonDialog1.FileName;
  on_error([&] { ShowFile(k, chosen); });
  on_error([&] { ShowFile(11, chosen); });
  // Kept apart from the stored setting, as the default handed to GetSetting on later clicks.
  ChosenPath[at] = chosen;
  on_error([&] { WritePicturePath(k, chosen); });
}

void SetupForm::image_click(int k) {
  const size_t at = static_cast<size_t>(k);
  forms::ResumeNext on_error;
  on_error([&] { StoredPath[at] = forms::GetSetting(kApp, kPathSection, PictureKey(k), ChosenPath[at]); });
  on_error([&] { ShowFile(11, StoredPath[at]); });
}

void SetupForm::color_click() {
  CommonDialog1.CancelError = true;
  CommonDialog1.Flags = 0;
  CommonDialog1.Color = back_;
  try {
    CommonDialog1.ShowColor();
  } catch (const forms::RuntimeError& e) {
    if (e.Number() == ole::CommonDialog::kCancelError) return;
  }
  forms::ResumeNext on_error;
  // Cut to 24 bits so that ParseColor, which refuses anything above 0xFFFFFF, accepts the stored
  // text next time; 0x004000 is stored as "16384".
  COLORREF c = CommonDialog1.Color & 0xFFFFFF;
  on_error([&] { ApplyColor(c); });
  on_error([&] { forms::SaveSetting(kApp, kColorSection, kColorKey, std::to_string(c)); });
}

void SetupForm::reset() {
  // Loads under way are cancelled first; one that finished later would put its picture back into
  // source_ after the clearing.
  for (auto& l : loads_) l.Cancel();
  for (int i = 1; i <= 11; ++i) {
    source_[static_cast<size_t>(i - 1)] = forms::Picture();
    redraw_image(i);
  }
  // These go too, since a later click would otherwise offer them as the default path.
  for (auto& p : ChosenPath) p.clear();
  for (int k = 1; k <= 10; ++k) WritePicturePath(k, "");
}

}  // namespace delvanor
