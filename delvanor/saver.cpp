/*
 * Runs the picture saver or its settings form, as the command line asks. Main hides the cursor and
 * shows ScreenForm, whose FirstPicture timer loads picture 1 once while Timer1 calls Tick at the
 * stored interval. Tick gets a path from NextPicture and hands it to ShowPicture, with iCounter1
 * carrying the position from tick to tick. The key, click and mouse handlers end the run through
 * EndSaver, which needs the count that HideCursorLoop saved.
 */
#include "saver.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>

#include "settings.h"
#include "setup_form.h"

namespace delvanor {

Action ActionOf(const std::string& cmd_line) {
  if (forms::InStr(forms::LCase(cmd_line), "/s") > 0) return Action::Run;
  if (forms::InStr(forms::LCase(cmd_line), "/c") > 0) return Action::Settings;
  return Action::Nothing;
}

std::int16_t SavedCursorCount = 0;

void HideCursorLoop() {
  int n = ShowCursor(FALSE);
  // ShowCursor returns the count after its change, so the count before is n + 1. From 2 the first
  // call gives 1 and 2 is saved; the loop then goes on to -1, where the cursor is hidden.
  SavedCursorCount = static_cast<std::int16_t>(n + 1);
  while (n >= 0) n = ShowCursor(FALSE);
}

void ShowCursorLoop() {
  while (ShowCursor(TRUE) < SavedCursorCount) {
  }
}

void EndSaver() {
  ShowCursorLoop();
  forms::End();
}

std::string NextPicture(std::int16_t& counter, const std::function<std::string(int)>& path_of) {
  if (++counter > 10) counter = 0;
  // An empty entry moves the counter to k + 1, which the next pass of the loop then matches. With
  // paths only at 3 and 7, a counter of 3 goes through 4, 5 and 6 to 7; the tick after that passes
  // 8, 9 and 10, falls to 0 and gives nothing.
  for (int k = 1; k <= 10; ++k) {
    if (counter != k) continue;
    std::string path = path_of(k);
    if (!path.empty()) return path;
    counter = static_cast<std::int16_t>(k == 10 ? 0 : k + 1);
  }
  return {};
}

bool MouseEnds(std::int16_t last[2], int x, int y) {
  bool ends = (std::abs(x - last[0]) > 3 || std::abs(y - last[1]) > 3) && last[0] > 0 && last[1] > 0;
  last[0] = static_cast<std::int16_t>(x), last[1] = static_cast<std::int16_t>(y);
  return ends;
}

ScreenForm::ScreenForm()
    : forms::Form("frmScreenSaver"), Picture1(this, "Picture1"), Timer1(this, 5000, true), FirstPicture(this, 1, false) {
  Caption = "BRISENDAL";
  Border = forms::BorderStyle::None;
  ControlBox = false;
  State = forms::WindowState::Maximized;
  BackColor = 0x000000;
  OnLoad = [this] {
    forms::ResumeNext on_error;
    iCounter1 = 0;
    on_error([&] { Timer1.SetInterval(static_cast<UINT>(ReadSpeed())); });
    // Picture 1 comes from the message loop once the form is on the screen, so that input
    // reaches the saver while it decodes.
    FirstPicture.SetEnabled(true);
  };
  // Switched off first, so that it fires just once. iCounter1 stays at 0, so the first Timer1 tick
  // starts its walk at picture 1 again.
  FirstPicture.OnTimer = [this] {
    FirstPicture.SetEnabled(false);
    forms::ResumeNext on_error;
    on_error([&] { ShowPicture(ReadPicturePath(1)); });
  };
  Timer1.OnTimer = [this] { Tick(); };
  OnKeyDown = [](int&, int) { EndSaver(); };
  OnMouseDown = [](int, int, float, float) { EndSaver(); };
  OnMouseMove = [this](int, int, float x, float y) {
    // The form measures in pixels; the run time reports twips.
    int px = forms::CInt(x / forms::TwipsPerPixelX()), py = forms::CInt(y / forms::TwipsPerPixelY());
    if (MouseEnds(LastMousePos, px, py)) EndSaver();
  };
}

void ScreenForm::CenterPicture() {
  const double tx = forms::TwipsPerPixelX(), ty = forms::TwipsPerPixelY();
  int ph = forms::CInt(Picture1.Height() / ty), pw = forms::CInt(Picture1.Width() / tx);
  int sh = forms::CInt(ScaleHeight() / ty), sw = forms::CInt(ScaleWidth() / tx);
  Picture1.Move(forms::PixelsToTwips(sw / 2 - pw / 2), forms::PixelsToTwips(sh / 2 - ph / 2));
}

bool ScreenForm::ShowPicture(const std::string& path) {
  if (unreadable_.count(path)) return true;  // failed earlier in this run: the last picture stays
  forms::ResumeNext on_error;
  bool gave_way = false;
  // Each step is guarded by itself, so a failed load still reaches the lines that centre the box
  // and make it visible again.
  on_error([&] { Picture1.SetVisible(false); });
  on_error([&] {
    try {
      std::optional<forms::Picture> loaded = forms::LoadPictureUnlessInput(path);
      if (loaded) Picture1.SetPicture(*loaded);
      else gave_way = true;
    } catch (const forms::RuntimeError& e) {
      if (e.Number() != 53) unreadable_.insert(path);  // a missing file may come back
      throw;
    }
  });
  on_error([&] { CenterPicture(); });
  on_error([&] { Picture1.SetVisible(true); });
  return !gave_way;
}

void ScreenForm::Tick() {
  forms::ResumeNext on_error;
  std::string path;
  // Saved before the walk, because NextPicture moves the counter itself, perhaps past several
  // empty entries.
  const std::int16_t before = iCounter1;
  on_error([&] { path = NextPicture(iCounter1, [](int k) { return ReadPicturePath(k); }); });
  // Input that came during a big picture's decoding is handled first (it may end the
  // saver); the same picture comes again at the next tick.
  if (!path.empty() && !ShowPicture(path)) iCounter1 = before;
}

int Main(const char* cmd_line) {
  std::string line = cmd_line ? cmd_line : "";
  forms::App::Title() = "delvanor";
  ScreenForm screen;
  SetupForm setup;
  return forms::RunProgram(cmd_line, [&] {
    if (forms::App::PrevInstance()) forms::End();
    switch (ActionOf(line)) {
      case Action::Run:
        HideCursorLoop();
        screen.Show();
        break;
      case Action::Settings: setup.Show(); break;
      case Action::Nothing: break;
    }
  });
}

}  // namespace delvanor
