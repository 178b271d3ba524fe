/*
 * Runs the slideshow full screen, driven by three timers and ended by input. FormCreate reads the
 * settings, lists the pictures and shows the first; then Timer3 swaps pictures, Timer2 moves the
 * current one and Timer1 forgets small mouse movements. ShowNextPicture leaves the scaled bitmap
 * in shown_ and its size in fit_, which MovePicture uses at each tick. Clicks, keys and repeated
 * moves lead to TryEndSaver, which may ask for the password before closing.
 */
#include "saver_form.h"

#include "nview_binding.h"
#include "scrnsave.h"

namespace ovrelle {

// The folder must end in a backslash because names are simply appended: "C:\PICS\" gives
// "C:\PICS\*.jpg".
std::vector<std::string> ListPictures(const std::string& directory) {
  std::vector<std::string> out;
  WIN32_FIND_DATA fd{};
  HANDLE h = FindFirstFile((directory + "*.jpg").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return out;
  do {
    if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) out.push_back(directory + fd.cFileName);
  } while (FindNextFile(h, &fd));
  FindClose(h);
  return out;
}

TForm2::TForm2() {
  Caption = "Screen Saver Run";
  WindowClassName = "TForm2";
  BorderStyle = vcl::TBorderStyle::None;
  Color = vcl::clBlack;
  OnCreate = [this] { FormCreate(); };
  OnClose = [this](vcl::TCloseAction&) { FormClose(); };
  OnMouseDown = [this](vcl::TMouseButton, vcl::TShiftState, int, int) { TryEndSaver(); };
  // It takes a fourth move between two ticks of Timer1 to count as input, so a slight knock does
  // not end the saver.
  OnMouseMove = [this](vcl::TShiftState, int, int) {
    if (++MoveCount > 3) TryEndSaver();
  };
  Timer1.SetInterval(1000);
  Timer1.OnTimer = [this] { MoveCount = 0; };
  Timer2.SetInterval(1);
  Timer2.OnTimer = [this] { MovePicture(); };
  Timer3.SetInterval(1000);
  Timer3.OnTimer = [this] { ShowNextPicture(); };
}

TForm2::~TForm2() { FormClose(); }

void TForm2::CreateParams(vcl::TCreateParams& p) {
  TForm::CreateParams(p);
  p.ExStyle |= WS_EX_TOPMOST;
}

void TForm2::FormCreate() {
  Left = 0;
  Top = 0;
  Width = GetSystemMetrics(SM_CXSCREEN);
  Height = GetSystemMetrics(SM_CYSCREEN);
  MoveCount = 0;
  vcl::TRegistry reg(HKEY_CURRENT_USER);
  if (reg.OpenKey(kSettingsKey, false)) {
    Directory = reg.ReadString("Directory").value_or("");
    // A value out of range (or missing) is taken as the nearest allowed time.
    Timer3.SetInterval(static_cast<UINT>(ClampDisplayTime(reg.ReadInteger("Display Time").value_or(60))) * 1000);
  }
  // The list lives in memory: nothing in a shared temporary file to race over.
  PictureList = ListPictures(Directory);
  Canvas().Pen.Color = Color;
  BOOL old = FALSE;
  SystemParametersInfo(SPI_SETSCREENSAVERRUNNING, 1, &old, 0);
  running_flag_ = true;
  ShowCursor(FALSE);
  cursor_hidden_ = true;
  vcl::Randomize();
  ShowNextPicture();
}

// Runs from OnClose and again from the destructor; the two flags let each system call be undone
// just once.
void TForm2::FormClose() {
  Timer2.SetEnabled(false);
  Timer3.SetEnabled(false);
  if (running_flag_) {
    BOOL old = FALSE;
    SystemParametersInfo(SPI_SETSCREENSAVERRUNNING, 0, &old, 0);
    running_flag_ = false;
  }
  PictureList.clear();
  if (cursor_hidden_) {
    ShowCursor(TRUE);
    cursor_hidden_ = false;
  }
}

void TForm2::repaint() {
  HWND h = Handle();
  InvalidateRect(h, nullptr, TRUE);
  UpdateWindow(h);
}

void TForm2::ShowNextPicture() {
  int fw = Width, fh = Height;
  repaint();
  // Positions in PictureList, not paths: each one drawn is erased, so the loop ends even if no
  // file loads.
  std::vector<int> untried(PictureList.size());
  for (std::size_t i = 0; i < untried.size(); ++i) untried[i] = static_cast<int>(i);
  HBITMAP loaded = nullptr;
  while (!loaded && !untried.empty()) {
    int k = vcl::Random(static_cast<int>(untried.size()));
    const std::string& path = PictureList[static_cast<std::size_t>(untried[static_cast<std::size_t>(k)])];
    untried.erase(untried.begin() + k);
    loaded = LoadJpg(path.c_str());
  }
  vcl::TBitmap picture;
  picture.SetHandle(loaded);
  fit_ = FitPicture(picture.Width(), picture.Height(), fw, fh);
  // Scaled once here; every tick then copies it unscaled.
  shown_.SetSize(fit_.width, fit_.height);
  if (fit_.width > 0 && fit_.height > 0)
    shown_.Canvas().StretchDraw(vcl::Rect(0, 0, fit_.width, fit_.height), picture);
  drift.Start(fw, fh, fit_.width, fit_.height);
}

void TForm2::MovePicture() {
  vcl::TCanvas& c = Canvas();
  c.Pen.Color = Color;
  Drift::Step s = drift.Tick(Width, Height, fit_.width, fit_.height);
  for (const Line& l : s.clear) {
    c.MoveTo(l.x0, l.y0);
    c.LineTo(l.x1, l.y1);
  }
  if (fit_.width > 0 && fit_.height > 0) c.Draw(s.draw.left, s.draw.top, shown_);
  // The first tick of a picture still draws at its predecessor's last place; erasing the form
  // afterwards wipes that before the next tick draws near the centre.
  if (s.repaint_all) repaint();
}

void TForm2::TryEndSaver() {
  // Input that arrives while the password is asked for goes to that dialog.
  if (verifying_) return;
  vcl::TRegistry reg(HKEY_CURRENT_USER);
  if (!reg.OpenKeyReadOnly("Control Panel\\desktop")) return Close();
  int use = reg.ReadInteger("ScreenSaveUsePassword").value_or(0);
  if (use == 0) {
    // Also kept as text by some set-ups.
    use = vcl::StrToIntDef(reg.ReadString("ScreenSaveUsePassword").value_or("0"), 0);
  }
  if (use == 0) return Close();
  // The layer's verifier asks for the Windows saver password; a wrong or missing
  // answer (or no verifier) leaves the saver running.
  ShowCursor(TRUE);
  verifying_ = true;
  bool ok = VerifyScreenSavePwd(Handle());
  verifying_ = false;
  // Moves made during the dialog were still counted, so a refused password sets the count back to
  // zero.
  if (ok)
    Close();
  else
    MoveCount = 0;
  // ShowCursor keeps a count: this cancels the TRUE above, so FormClose's TRUE still pairs with
  // FormCreate's FALSE.
  ShowCursor(FALSE);
}

void TForm2::WndProc(vcl::TMessage& m) {
  switch (m.Msg) {
    case WM_SYSCOMMAND:
      // The low four bits belong to the system, so 0xF142 also matches SC_SCREENSAVE (0xF140);
      // swallowing it keeps another saver from starting.
      if ((m.WParam & 0xFFF0) == SC_SCREENSAVE) {
        m.Result = 1;
        return;
      }
      break;
    case WM_KEYDOWN:
    // Alt combinations skip the base handler too, so Alt+F4 goes through TryEndSaver instead of
    // closing the form directly.
    case WM_SYSKEYDOWN:
      TryEndSaver();
      m.Result = 0;
      return;
    default:
      break;
  }
  TForm::WndProc(m);
}

}  // namespace ovrelle
