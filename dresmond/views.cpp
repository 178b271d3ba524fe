#include "views.h"

#include "art.h"

namespace dresmond {
namespace {

constexpr UINT kFirstSwitch = WM_APP + 1;

void Terminate() { vcl::Application().Terminate(); }

void FullScreen(vcl::TForm& f) {
  f.Left = 0;
  f.Top = 0;
  f.Width = GetSystemMetrics(SM_CXSCREEN);
  f.Height = GetSystemMetrics(SM_CYSCREEN);
  if (f.HandleAllocated()) MoveWindow(f.Handle(), 0, 0, f.Width, f.Height, TRUE);
}

}  // namespace

// ---- TForm1: the banner view --------------------------------------------------------------

TForm1::TForm1() {
  Caption = "Dresmond";
  WindowClassName = "TForm1";
  BorderStyle = vcl::TBorderStyle::None;
  Color = vcl::clBlack;
  FullScreen(*this);
  LoadArt(kVerticalBanner, Banner2.Picture());
  Banner2.ScrollDirection = vcl::TScrollDirection::TopToBottom;
  Banner2.ScrollInterval = 1;
  Banner2.Step = 2;
  Banner2.SetAlign(vcl::TAlign::Left);
  LoadArt(kHorizontalBanner, Banner1.Picture());
  Banner1.ScrollInterval = 1;
  Banner1.Step = 3;
  Banner1.SetAlign(vcl::TAlign::Bottom);
  Banner1.OnMouseDown = [](vcl::TMouseButton, vcl::TShiftState, int, int) { Terminate(); };
  Timer1.SetInterval(10000);
  Timer1.SetEnabled(false);
  Timer1.OnTimer = [this] { DoStuff(); };
  Timer2.SetInterval(60000);
  Timer2.OnTimer = [this] { SwitchIt(); };
  OnCreate = [this] { FormCreate(); };
  OnKeyDown = [](WORD&, vcl::TShiftState) { Terminate(); };
}

TForm1::~TForm1() { vcl::Application().OnIdle = nullptr; }

void TForm1::CreateParams(vcl::TCreateParams& p) {
  TForm::CreateParams(p);
  p.ExStyle |= WS_EX_TOPMOST;
}

void TForm1::FormCreate() {
  // Banner switches go on while the application is idle, also under the picture view.
  vcl::Application().OnIdle = [this] {
    Timer1.SetEnabled(true);
    Timer2.SetEnabled(true);
  };
  Timer1.SetEnabled(false);
  // Seeded once: both flags come from one sequence (each true two times in three).
  vcl::Randomize();
  ShowVerticalNext = vcl::Random(3) != 1;
  PictureViewOn = vcl::Random(3) != 1;
}

// Each activation puts the form over the whole screen; only the first one starts the
// views, so the form coming back when the picture view hides does not bring that view
// straight back.
void TForm1::FormActivate() {
  FullScreen(*this);
  if (activated_) return;
  activated_ = true;
  // Once the activation has finished (the form is in front), so a picture view shown
  // now stays in front of it.
  PostMessage(Handle(), kFirstSwitch, 0, 0);
}

void TForm1::DoStuff() {
  if (ShowVerticalNext) {
    Banner2.SetAlign(vcl::Random(2) == 1 ? vcl::TAlign::Left : vcl::TAlign::Right);
    Banner1.SetVisible(false);
    Banner1.SetEnabled(false);
    Banner2.SetVisible(true);
    Banner2.SetEnabled(true);
    ShowVerticalNext = false;
  } else {
    Banner1.SetAlign(vcl::Random(2) == 1 ? vcl::TAlign::Top : vcl::TAlign::Bottom);
    Banner2.SetVisible(false);
    Banner2.SetEnabled(false);
    Banner1.SetVisible(true);
    Banner1.SetEnabled(true);
    ShowVerticalNext = true;
  }
}

void TForm1::SwitchIt() {
  if (!PictureView) return;
  if (PictureViewOn) {
    PictureView->Hide();
    PictureView->Timer2.SetEnabled(false);
    PictureViewOn = false;
    DoStuff();
  } else {
    Timer1.SetEnabled(false);
    PictureView->Show();
    PictureView->FormActivate();
    PictureViewOn = true;
  }
}

void TForm1::WndProc(vcl::TMessage& m) {
  if (m.Msg == WM_ACTIVATE && LOWORD(m.WParam) != WA_INACTIVE) FormActivate();
  if (m.Msg == kFirstSwitch) {
    SwitchIt();
    DoStuff();
    m.Result = 0;
    return;
  }
  if (m.Msg == WM_SYSKEYDOWN) {
    Terminate();
    m.Result = 0;
    return;
  }
  TForm::WndProc(m);
}

// ---- TForm2: the picture view -------------------------------------------------------------

TForm2::TForm2() {
  Caption = "Dresmond Pictures";
  WindowClassName = "TForm2";
  BorderStyle = vcl::TBorderStyle::None;
  Color = vcl::clBlack;
  FullScreen(*this);
  for (int i = 0; i < 12; ++i) {
    auto img = std::make_unique<vcl::TImage>(this, 201 + i);
    LoadArt(*kPictures[i], img->Picture());
    img->SetBounds(0, 0, 105, 105);
    img->SetVisible(false);
    img->OnMouseDown = [](vcl::TMouseButton, vcl::TShiftState, int, int) { Terminate(); };
    images_[static_cast<std::size_t>(i)] = std::move(img);
  }
  Timer2.SetInterval(1000);
  Timer2.SetEnabled(false);
  Timer2.OnTimer = [this] { DoStuff2(); };
  OnKeyDown = [](WORD&, vcl::TShiftState) { Terminate(); };
  OnMouseDown = [](vcl::TMouseButton, vcl::TShiftState, int, int) { Terminate(); };
}

void TForm2::CreateParams(vcl::TCreateParams& p) {
  TForm::CreateParams(p);
  p.ExStyle |= WS_EX_TOPMOST;
}

void TForm2::FormActivate() {
  FullScreen(*this);
  Timer2.SetEnabled(true);
  DoStuff2();
}

void TForm2::DoStuff2() {
  int i = vcl::Random(12);
  vcl::TImage& img = Image(i);
  img.SetVisible(false);
  img.SetBounds(vcl::Random(Width - 50), vcl::Random(Height - 50), 105, 105);
  img.SetVisible(true);
  img.BringToFront();
  LastMoved = i;
}

void TForm2::WndProc(vcl::TMessage& m) {
  if (m.Msg == WM_SYSKEYDOWN || (m.Msg == WM_CHAR)) {
    Terminate();
    m.Result = 0;
    return;
  }
  TForm::WndProc(m);
}

}  // namespace dresmond
