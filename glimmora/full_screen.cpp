#include "full_screen.h"

#include "effects.h"
#include "scrnsave.h"
#include "settings.h"

namespace glimmora {

std::unique_ptr<TSaverBasics> MakeEffect(int mode, vcl::TCanvas* canvas, const vcl::TRect& r) {
  switch (mode) {
    case 0: return vcl::StartThread<TFrameThread>(canvas, r);
    case 1: return vcl::StartThread<TBrisolThread>(canvas, r);
    case 2: return vcl::StartThread<TFractThread>(canvas, r);
    case 3: return vcl::StartThread<TBlendThread>(canvas, r);
    case 4: return vcl::StartThread<TRainThread>(canvas, r);
    default: return nullptr;
  }
}

TfrmFullScreen::TfrmFullScreen() {
  Caption = "Full Screen - Screen Saver Window ";
  BorderStyle = vcl::TBorderStyle::None;
  Color = vcl::clLime;
  OnCreate = [this] { FormCreate(); };
  OnShow = [this] { FormShow(); };
  OnPaint = [this] {
    if (thread_) thread_->AddDirtyRect(Canvas().ClipRect());
  };
  OnClose = [this](vcl::TCloseAction&) { FormClose(); };
  OnMouseDown = [this](vcl::TMouseButton, vcl::TShiftState, int, int) { TryEndSaver(); };
  OnMouseUp = [this](vcl::TMouseButton, vcl::TShiftState, int, int) { Moved(); };
  OnMouseMove = [this](vcl::TShiftState, int, int) { Moved(); };
  timer1_.SetInterval(2000);
  timer1_.OnTimer = [this] { MoveCount = 3; };
}

// However the run ends (an effect that ends the application included), the system
// learns that no saver runs any more and the cursor shows again.
TfrmFullScreen::~TfrmFullScreen() { FormClose(); }

void TfrmFullScreen::CreateParams(vcl::TCreateParams& p) {
  TForm::CreateParams(p);
  p.ExStyle |= WS_EX_TOPMOST;
}

void TfrmFullScreen::FormCreate() {
  Left = 0;
  Top = 0;
  Width = GetSystemMetrics(SM_CXSCREEN);
  Height = GetSystemMetrics(SM_CYSCREEN);
  BOOL old = FALSE;
  SystemParametersInfo(SPI_SETSCREENSAVERRUNNING, 1, &old, 0);
  running_flag_ = true;
  MoveCount = 3;
  ShowCursor(FALSE);
  cursor_hidden_ = true;
}

void TfrmFullScreen::FormShow() {
  if (thread_) return;
  int mode = SettingsFile().ReadInteger("Config", "Mode", 1);
  Handle();
  thread_ = MakeEffect(mode, &Canvas(), vcl::TRect{0, 0, Width, Height});
}

void TfrmFullScreen::stop_effect() {
  // The worker is joined before the canvas or form it draws on goes away.
  if (thread_) thread_->Stop();
  thread_.reset();
}

void TfrmFullScreen::FormClose() {
  stop_effect();
  if (running_flag_) {
    BOOL old = FALSE;
    SystemParametersInfo(SPI_SETSCREENSAVERRUNNING, 0, &old, 0);
    running_flag_ = false;
  }
  if (cursor_hidden_) {
    ShowCursor(TRUE);
    cursor_hidden_ = false;
  }
}

void TfrmFullScreen::EndSaver() {
  FormClose();
  Close();
}

void TfrmFullScreen::Moved() {
  if (MoveCount <= 0)
    TryEndSaver();
  else
    --MoveCount;
}

void TfrmFullScreen::TryEndSaver() {
  vcl::TRegistry reg(HKEY_CURRENT_USER);
  if (!reg.OpenKeyReadOnly("Control Panel\\desktop")) return EndSaver();
  auto use = reg.ReadInteger("ScreenSaveUsePassword");
  if (!use || *use == 0) return EndSaver();
  // The layer's own verifier asks for the Windows saver password; without it the
  // saver keeps running.
  ShowCursor(TRUE);
  BOOL ok = VerifyScreenSavePwd(Handle());
  if (ok) {
    ShowCursor(FALSE);  // EndSaver shows it again
    return EndSaver();
  }
  MoveCount = 3;
  ShowCursor(FALSE);
}

void TfrmFullScreen::WndProc(vcl::TMessage& m) {
  switch (m.Msg) {
    case WM_ERASEBKGND:
      m.Result = 0;
      return;
    case WM_SYSCOMMAND:
      if ((m.WParam & 0xFFF0) == SC_SCREENSAVE) {
        m.Result = 1;
        return;
      }
      break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      TryEndSaver();
      m.Result = 0;
      return;
    default:
      break;
  }
  TForm::WndProc(m);
}

}  // namespace glimmora
