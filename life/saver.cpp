/*
 * Runs the screen saver: the command line picks the full-screen form, the preview, the password
 * change or the settings. Both displays share one scheme: a timer asks Run for a frame, Run steps
 * the field and places patterns, and FieldPainter turns the ages into pixels that are copied to
 * the window. The form also judges mouse and keyboard input, which either acts on the field or
 * ends the run. The preview has its own window procedure and message loop and reaches its state
 * through a global pointer.
 */
#include "saver.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>

#include "scrnsave.h"
#include "settings_form.h"

namespace life {

// Reads a switch letter and an optional window number, so "/p 1234", "-P:1234" and "/p:0x4D2" all
// give 'P' and 1234. The number stays 0 when no digits follow.
Command ParseCommand(const std::string& cmd_line) {
  Command c;
  size_t i = 0;
  while (i < cmd_line.size() && cmd_line[i] == ' ') ++i;
  if (i < cmd_line.size() && (cmd_line[i] == '/' || cmd_line[i] == '-')) ++i;
  if (i >= cmd_line.size()) return c;
  c.letter = static_cast<char>(std::toupper(static_cast<unsigned char>(cmd_line[i++])));
  while (i < cmd_line.size() && (cmd_line[i] == ' ' || cmd_line[i] == ':')) ++i;
  unsigned long long v = 0;
  if (cmd_line.compare(i, 2, "0x") == 0 || cmd_line.compare(i, 2, "0X") == 0) {
    i += 2;
    size_t start = i;
    // Sixteen hex digits fill 64 bits exactly, and the 19 decimal digits allowed below also fit,
    // so v cannot overflow.
    while (i < cmd_line.size() && std::isxdigit(static_cast<unsigned char>(cmd_line[i])) && i - start < 16) {
      char d = static_cast<char>(std::tolower(static_cast<unsigned char>(cmd_line[i++])));
      v = v * 16 + static_cast<unsigned>(d <= '9' ? d - '0' : d - 'a' + 10);
    }
  } else {
    size_t start = i;
    while (i < cmd_line.size() && std::isdigit(static_cast<unsigned char>(cmd_line[i])) && i - start < 19)
      v = v * 10 + static_cast<unsigned>(cmd_line[i++] - '0');
  }
  c.window = v;
  return c;
}

// ---- Painting -------------------------------------------------------------------------

FieldPainter::~FieldPainter() {
  // GDI does not delete a bitmap that is still selected into a device context, so the old one goes
  // back in first.
  if (dc_) {
    SelectObject(dc_, old_);
    DeleteObject(bmp_);
    DeleteDC(dc_);
  }
}

// Keeps the bitmap when the size is unchanged; otherwise makes a new one, whose pixels Paint
// writes directly through bits_.
bool FieldPainter::Resize(int width, int height) {
  if (dc_ && width == w_ && height == h_) return true;
  this->~FieldPainter();
  dc_ = nullptr, bmp_ = nullptr, bits_ = nullptr;
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = width;
  // A negative height puts row 0 at the top, which Paint relies on when it computes y0 * w_.
  bi.bmiHeader.biHeight = -height;  // top-down
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  bmp_ = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  // After a failure dc_ and bits_ stay null, so Paint does nothing and the next Resize tries
  // again.
  if (!bmp_) return false;
  dc_ = CreateCompatibleDC(nullptr);
  old_ = SelectObject(dc_, bmp_);
  bits_ = static_cast<std::uint32_t*>(bits);
  w_ = width, h_ = height;
  return true;
}

// Each cell takes a square of scale pixels followed by pad pixels of background. Whatever does not
// fit in the bitmap is cut off.
void FieldPainter::Paint(const Field& f, const Colors& colors, int scale, int pad) {
  if (!bits_) return;
  // DIB pixels are 0x00RRGGBB; the colours are COLORREFs (0x00BBGGRR).
  std::uint32_t px[256];
  auto dib = [](std::uint32_t c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); };
  px[0] = dib(colors[0]);
  // Ages from 8 up share the last colour: age 200 gives colors[8]. Filling all 256 entries lets
  // the loop below index by age without a check.
  for (int a = 1; a < 256; ++a) px[a] = dib(colors[std::min(a, 8)]);
  const std::uint32_t bg = px[0];
  const int pitch = scale + pad;
  std::fill_n(bits_, static_cast<size_t>(w_) * h_, bg);
  for (int cy = 0; cy < f.Height(); ++cy) {
    int y0 = cy * pitch;
    if (y0 >= h_) break;
    std::uint32_t* row = bits_ + static_cast<size_t>(y0) * w_;
    const std::uint8_t* ages = f.Row(cy);
    // Rounds up so that a cell partly over the right edge is still drawn: 10 pixels at a pitch of
    // 4 give 3 cells, and x1 cuts the last one short.
    const int cells = std::min(f.Width(), (w_ + pitch - 1) / pitch);
    for (int cx = 0; cx < cells; ++cx) {
      if (!ages[cx]) continue;
      std::uint32_t c = px[ages[cx]];
      int x0 = cx * pitch, x1 = std::min(x0 + scale, w_);
      for (int x = x0; x < x1; ++x) row[x] = c;
    }
    int rows = std::min(scale, h_ - y0);
    // Only the top pixel row of a line of cells is drawn, then copied down scale - 1 times. The
    // padding rows below keep the background.
    for (int k = 1; k < rows; ++k) std::copy_n(row, w_, row + static_cast<size_t>(k) * w_);
  }
}

// ---- The run --------------------------------------------------------------------------

Run::Run(const Settings& s, int width_px, int height_px, bool use_path, std::uint32_t seed)
    : settings(s), rnd(seed),
      field_(std::make_unique<Field>(CellsFor(width_px, s.scale, s.padding), CellsFor(height_px, s.scale, s.padding))),
      path_(use_path ? LoadPath() : Path{}), walk_(path_.size(), s.path_reverse, s.path_back_track),
      use_path_(use_path && !path_.empty()) {
  field_->rule = RuleOf(s);
  field_->options = OptionsOf(s);
  // Random counts mean nothing to a logical rule, which goes by its patterns.
  if (s.random_rule && !s.use_logical) RandomizeCounts(field_->rule, rnd);
  // The pattern must be on the field before Start, which records the state that restarts and
  // atavism go back to.
  PlaceNext();
  field_->Start();
}

// Puts the pattern at the next node of the path, or in the middle of the field without a path. It
// does not call Start, so the caller decides whether this becomes the new starting state.
void Run::PlaceNext() {
  Field& f = *field_;
  const Pattern& p = settings.pattern;
  int x = f.Width() / 2, y = f.Height() / 2;
  bool centre = true;
  if (use_path_) {
    bool wrapped = false;
    const Node& n = path_[walk_.Next(&wrapped)];
    if (wrapped && settings.path_cls) f.Clear();
    // Scales thousandths to cells: 500 on a field 200 wide gives 100, and 999 gives 199, still
    // inside.
    x = n.x * f.Width() / kPathScale, y = n.y * f.Height() / kPathScale;
    centre = settings.path_center;
  }
  // Moves from the centre to the pattern's top left corner: a size of 5 at x = 100 starts at 98.
  if (centre) x -= p.size / 2, y -= p.size / 2;
  f.Stamp(p, x, y);
}

// Advances the field by one cycle and returns its events. Patterns placed here come after the
// step, so they first take part in the next one.
unsigned Run::Frame() {
  unsigned ev = field_->Step(rnd);
  if ((ev & kRestarted) && use_path_) {
    // A restart puts the initial pattern at the next node of the path.
    field_->Clear();
    PlaceNext();
    // The new place becomes the starting state, so a later atavism refers to it and not to the
    // previous node.
    field_->Start();
    lapse_ = 0;
    return ev;
  }
  // With a time lapse of 3 a further pattern is added at frames 3, 6 and so on, counted anew after
  // a restart on a path; 0 turns this off.
  if (settings.time_lapse > 0 && ++lapse_ >= settings.time_lapse) {
    lapse_ = 0;
    PlaceNext();
  }
  return ev;
}

// ---- The full-screen form -------------------------------------------------------------

namespace {

// One beep at most for a frame: extinction and overpopulation take precedence over the other
// events.
void play_event_sound(const Settings& s, unsigned ev) {
  if (!s.sound) return;
  if (ev & (kExtinct | kOverpopulated)) MessageBeep(MB_ICONEXCLAMATION);
  else if (ev & (kEpidemic | kAtavism | kMutated)) MessageBeep(MB_OK);
}

}  // namespace

// The frame timer starts disabled because there is no run until OnLoad has made one. The mouse
// timer runs from the start, every five seconds.
ScreenForm::ScreenForm()
    : forms::Form("fScreen"), picLogo(this, "picLogo"), tmrMouse(this, 5000, true), tmrFrame(this, 10, false) {
  Caption = "Vozo";
  Border = forms::BorderStyle::None;
  ControlBox = false;
  State = forms::WindowState::Maximized;
  KeyPreview = true;
  BackColor = 0x000000;
  OnLoad = [this] {
    forms::ResumeNext on_error;
    Settings s;
    on_error([&] { s = LoadSettings(); });
    RECT r{};
    GetClientRect(hWnd(), &r);
    // At least one pixel each way, so that the field and the bitmap never get a size of zero.
    int w = std::max<int>(1, r.right), h = std::max<int>(1, r.bottom);
    run = std::make_unique<Run>(s, w, h, true, static_cast<std::uint32_t>(GetTickCount()));
    painter.Resize(w, h);
    on_error([&] { SetUpPic(); });
    started = GetTickCount();
    tmrFrame.SetInterval(static_cast<UINT>(std::max(s.delay, 10)));
    tmrFrame.SetEnabled(true);
    SetWindowPos(hWnd(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    BOOL old = FALSE;
    // Tells Windows that a screen saver is running; TryEnd takes this back before the program
    // ends.
    SystemParametersInfo(SPI_SETSCREENSAVERRUNNING, TRUE, &old, 0);
    ShowCursor(FALSE);
  };
  OnActivate = [this] { DrawFull(); };
  tmrFrame.OnTimer = [this] {
    if (!run) return;
    play_event_sound(run->settings, run->Frame());
    DrawFull();
  };
  // The first tick hides the logo. Each tick also allows one more mouse action, so steady movement
  // changes the field at most once in five seconds.
  tmrMouse.OnTimer = [this] {
    picLogo.SetVisible(false);
    mouse_armed = true;
  };
  OnKeyDown = [this](int&, int) { TryEnd(); };
  OnMouseDown = [this](int, int, float, float) { TryEnd(); };
  // Copies the handler, so it has to follow the assignment above; a click on the logo then ends
  // the run as well.
  picLogo.OnMouseDown = OnMouseDown;
  OnMouseMove = [this](int, int, float x, float y) { MouseMoved(x, y); };
  picLogo.OnMouseMove = [this](int, int, float x, float y) {
    // The logo reports positions relative to itself. Adding its place gives form coordinates, so
    // crossing its edge does not look like a jump.
    MouseMoved(x + static_cast<float>(picLogo.Left()), y + static_cast<float>(picLogo.Top()));
  };
}

// Draws into the bitmap first and copies it to the form's layer in one go, so no half-drawn field
// is shown.
void ScreenForm::DrawFull() {
  if (!run || !LayerDC()) return;
  const Settings& s = run->settings;
  painter.Paint(run->field(), s.colors, s.scale, s.padding);
  BitBlt(LayerDC(), 0, 0, painter.Width(), painter.Height(), painter.DC(), 0, 0, SRCCOPY);
  Redraw(RECT{0, 0, painter.Width(), painter.Height()});
}

void ScreenForm::SetUpPic() {
  HBITMAP logo = MakeLogo(run ? run->settings.colors[0] : 0, run ? run->settings.colors[1] : 0x00FF00);
  picLogo.SetPicture(forms::Picture::FromBitmap(logo));
  // The picture must be set first, as its size decides the place: bottom right, 16 pixels from
  // each edge.
  picLogo.Move(ScaleWidth() - forms::PixelsToTwips(picLogo.GetPicture().WidthPixels() + 16),
               ScaleHeight() - forms::PixelsToTwips(picLogo.GetPicture().HeightPixels() + 16));
}

void ScreenForm::MouseMoved(float x, float y) {
  int X = forms::TwipsToPixels(static_cast<int>(x)), Y = forms::TwipsToPixels(static_cast<int>(y));
  // The first position only serves as the reference, because a mouse message can arrive without
  // the mouse having been moved.
  if (!have_mouse) {
    have_mouse = true, mouse_x = X, mouse_y = Y;
    return;
  }
  // Jitter of up to 3 pixels in all is ignored: from (101, 101) to (103, 102) is 3. The reference
  // is not updated, so a slow drift still adds up.
  if (std::abs(X - mouse_x) + std::abs(Y - mouse_y) <= 3) return;
  mouse_x = X, mouse_y = Y;
  if (!run || run->settings.mouse == 0) {
    TryEnd();
    return;
  }
  if (!mouse_armed) return;
  mouse_armed = false;
  Field& f = run->field();
  switch (run->settings.mouse) {
    case 1: f.Mutate(run->rnd); break;
    case 2: f.Infect(static_cast<Epidemic>(run->settings.epidemic_type), run->settings.epidemic_factor, run->rnd); break;
    default: {
      Atavism saved = f.options.atavism;
      // Never would leave the field unchanged, so Xor stands in for this one action and the saved
      // setting is put back afterwards.
      if (saved == Atavism::Never) f.options.atavism = Atavism::Xor;
      f.Atavise();
      f.options.atavism = saved;
    }
  }
  DrawFull();
}

void ScreenForm::TryEnd() {
  // The password dialog can let further input through to the form; without this check it would
  // open a second dialog.
  if (asking) return;
  // The unsigned difference stays right when the tick count wraps past its maximum. A password
  // delay of 5 gives 5000 milliseconds from the start.
  bool in_grace = run && GetTickCount() - started < static_cast<DWORD>(run->settings.password_delay) * 1000u;
  if (!in_grace && plat::scrnsave::password_on()) {
    // Without the verifier's yes the run goes on.
    asking = true;
    // The field stands still and the cursor is visible while the dialog is open.
    tmrFrame.SetEnabled(false);
    ShowCursor(TRUE);
    BOOL ok = VerifyScreenSavePwd(hWnd());
    ShowCursor(FALSE);
    asking = false;
    // The mouse was moved in the dialog. The next position becomes a new reference, or the run
    // would react to that distance at once.
    have_mouse = false;
    if (!ok) {
      tmrFrame.SetEnabled(true);
      return;
    }
  }
  BOOL old = FALSE;
  SystemParametersInfo(SPI_SETSCREENSAVERRUNNING, FALSE, &old, 0);
  ShowCursor(TRUE);
  forms::End();
}

// ---- The preview ----------------------------------------------------------------------

namespace {

// Everything the preview window needs, kept together so that a new size can replace the run and
// the bitmap in step.
struct PreviewState {
  std::unique_ptr<Run> run;
  FieldPainter painter;
  Settings settings;
  // A new field for a new size of the window.
  void Size(int w, int h) {
    w = std::max(w, 1), h = std::max(h, 1);
    // A size message without a real change must not start the field over.
    if (run && painter.Width() == w && painter.Height() == h) return;
    run = std::make_unique<Run>(settings, w, h, false, static_cast<std::uint32_t>(GetTickCount()));
    painter.Resize(w, h);
  }
};
PreviewState* preview = nullptr;
const char kPreviewText[] = "No path used in Demo";

// The timer only steps the field and asks for a repaint; the drawing happens in WM_PAINT. No event
// sounds are played here.
LRESULT CALLBACK preview_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_TIMER:
      if (preview && preview->run) {
        preview->run->Frame();
        InvalidateRect(hwnd, nullptr, FALSE);
      }
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps{};
      HDC dc = BeginPaint(hwnd, &ps);
      if (preview && preview->run) {
        const Settings& s = preview->run->settings;
        preview->painter.Paint(preview->run->field(), s.colors, s.scale, s.padding);
        BitBlt(dc, 0, 0, preview->painter.Width(), preview->painter.Height(), preview->painter.DC(), 0, 0, SRCCOPY);
      }
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      // Claims the background is erased, as the painted field covers the window and erasing first
      // would flicker.
      return 1;
    case WM_SIZE:
      if (preview) preview->Size(LOWORD(lp), HIWORD(lp));
      return 0;
    case WM_DESTROY:
      KillTimer(hwnd, 1);
      // Ends the message loop in RunPreview, which lets the process finish when the host window
      // goes away.
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProc(hwnd, msg, wp, lp);
}

}  // namespace

int RunPreview(HWND parent) {
  // Our own host window, the Display settings' demo window, or a window of another
  // program: the back end then shows the screen in it, and the preview covers the screen.
  bool foreign = false;
  if (!IsWindow(parent)) {
    HWND demo = FindWindow("SSDemoParent", nullptr);
    // The demo window inside the Display settings dialog.
    if (HWND props = demo ? nullptr : FindWindow("#32770", "Display properties"))
      EnumChildWindows(
          props,
          [](HWND h, LPARAM found) {
            char cls[32] = {};
            GetClassName(h, cls, sizeof cls);
            // TRUE continues the search through the child windows; FALSE below stops it once the
            // demo window is found.
            if (std::string(cls) != "SSDemoParent") return TRUE;
            *reinterpret_cast<HWND*>(found) = h;
            return FALSE;
          },
          reinterpret_cast<LPARAM>(&demo));
    // Only a number that was given, is no window here and has no demo window to replace it counts
    // as foreign. "/p" alone without a demo window returns 0 below.
    foreign = !demo && parent;
    parent = demo;
  }
  if (!parent && !foreign) return 0;
  WNDCLASS wc{};
  wc.lpfnWndProc = preview_proc;
  wc.hInstance = GetModuleHandle(nullptr);
  wc.lpszClassName = "VozoPreview";
  RegisterClass(&wc);
  RECT r{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  if (parent) GetClientRect(parent, &r);
  PreviewState state;
  forms::ResumeNext on_error;
  on_error([&] { state.settings = LoadSettings(); });
  // The little window shows the field at one pixel a cell from the middle, no path.
  state.settings.scale = 1, state.settings.padding = 0, state.settings.time_lapse = 0;
  state.Size(r.right, r.bottom);
  // Must be set before the window is created, since creation already sends messages such as
  // WM_SIZE to preview_proc.
  preview = &state;
  // The window is disabled so that mouse and keyboard input is not meant for it. With a parent it
  // is a child filling the client area, otherwise a popup as large as the screen.
  HWND child = parent ? CreateWindowEx(0, wc.lpszClassName, kPreviewText, WS_CHILD | WS_VISIBLE | WS_DISABLED, 0, 0,
                                       r.right, r.bottom, parent, nullptr, wc.hInstance, nullptr)
                      : CreateWindowEx(0, wc.lpszClassName, kPreviewText, WS_POPUP | WS_VISIBLE | WS_DISABLED, 0, 0,
                                       r.right, r.bottom, nullptr, nullptr, wc.hInstance, nullptr);
  if (child) {
    // At least 40 milliseconds, so at most 25 frames a second whatever the delay setting says.
    SetTimer(child, 1, static_cast<UINT>(std::max(state.settings.delay, 40)), nullptr);
    MSG m;
    // GetMessage gives 0 for WM_QUIT and -1 for an error; comparing with > 0 ends the loop on
    // both.
    while (GetMessage(&m, nullptr, 0, 0) > 0) {
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
  }
  // The state lives on this function's stack, so the pointer must not outlast it.
  preview = nullptr;
  return 0;
}

// ---- The program ----------------------------------------------------------------------

int Main(const char* cmd_line) {
  Command c = ParseCommand(cmd_line ? cmd_line : "");
  forms::App::Title() = "Vozo";
  switch (c.letter) {
    case 'P':
      // The preview runs its own message loop and does not go through RunProgram as the other
      // cases do.
      return RunPreview(reinterpret_cast<HWND>(static_cast<ULONG_PTR>(c.window)));
    case 'A':
      return forms::RunProgram(cmd_line, [&] {
        HWND owner = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(c.window));
        if (!IsWindow(owner)) owner = nullptr;
        DWORD rc = PwdChangePasswordA("SCRSAVE", owner, 0, 0);
        // Cancelling the dialog is a choice and not a failure, so it brings no message.
        if (rc != NO_ERROR && rc != ERROR_CANCELLED)
          forms::MsgBox("The screen saver password cannot be set.", forms::vbExclamation);
      });
    case 'S': {
      // Declared outside the lambda, which returns after Show: the form has to live until
      // RunProgram is done.
      ScreenForm screen;
      return forms::RunProgram(cmd_line, [&] {
        if (forms::App::PrevInstance()) forms::End();
        screen.Show();
      });
    }
    default:
      // Letters other than P, A and S all come here, so an unknown switch opens the settings. A
      // second instance ends at once.
      return forms::RunProgram(cmd_line, [] {
        if (forms::App::PrevInstance()) forms::End();
        ShowSettings();
      });
  }
}

}  // namespace life
