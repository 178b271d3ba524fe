/*
 * Runs the falling pictures and the flame cycle until input ends them. Main turns the command line
 * into an action and shows Form1 only for Run. The constructor creates the images and handlers,
 * Load_ places them, and each Timer1 tick moves the pictures through FallStep and swaps the
 * flames.
 */
#include "saver.h"

#include <algorithm>
#include <cctype>

namespace scorvik {

Action ActionOf(const std::string& cmd_line) {
  if (forms::InStr(forms::LCase(cmd_line), "/s") > 0) return Action::Run;
  if (forms::InStr(forms::LCase(cmd_line), "/c") > 0) return Action::Settings;
  return Action::Nothing;
}

// With flames_top 6585, a picture at -30 falls 25 times to 6670, and the next call restarts it.
void FallStep(int flames_top, int screen_width, const std::function<float()>& rnd, int& left, int& top) {
  if (flames_top > top) {
    top += kFall;
    return;
  }
  // Int rounds down before the width is added back: 0.1 * 1000 - 510 gives -410, so left becomes
  // 100.
  left = static_cast<int>(forms::Int(static_cast<double>(rnd()) * screen_width - kPictureWidth)) + kPictureWidth;
  top = -30;
}

Form1::Form1() : forms::Form("Form1"), Timer1(this, 25, true) {
  Caption = "Form1";
  Border = forms::BorderStyle::None;
  ControlBox = false;
  State = forms::WindowState::Maximized;
  BackColor = 0x000000;
  forms::Picture computer = forms::LoadPictureBytes(kComputerBmp);
  forms::Picture a = forms::LoadPictureBytes(kFlameABmp), b = forms::LoadPictureBytes(kFlameBBmp),
                 c = forms::LoadPictureBytes(kFlameCBmp);
  for (int i = 0; i < 10; ++i) {
    Image1[i] = std::make_unique<PassImage>(this, "Image1", i);
    Image1[i]->SetPicture(computer);
  }
  for (int i = 0; i < 2; ++i) {
    Image2[i] = std::make_unique<PassImage>(this, "Image2", i);
    Image2[i]->SetPicture(a);
    Image3[i] = std::make_unique<PassImage>(this, "Image3", i);
    Image3[i]->SetPicture(b);
    Image4[i] = std::make_unique<PassImage>(this, "Image4", i);
    Image4[i]->SetPicture(c);
  }
  OnLoad = [this] { Load_(); };
  Timer1.OnTimer = [this] { Tick(); };
  OnKeyPress = [this](int&) { Quit(); };
  OnMouseMove = [this](int, int, float, float) {
    // The count is never reset, so six moves in total end the saver, however far apart.
    if (++mouse_moves == 6) Quit();
  };
}

void Form1::Load_() {
  forms::Randomize();
  SetWindowPos(hWnd(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  ShowCursor(FALSE);
  const int sw = forms::ScreenWidth(), sh = forms::ScreenHeight();
  for (auto& img : Image1) {
    int x = static_cast<int>(forms::Int(forms::Rnd() * static_cast<double>(sw) - kPictureWidth)) + 1;
    int y = static_cast<int>(forms::Int(forms::Rnd() * static_cast<double>(sh))) + 1;
    img->Move(x, y);
  }
  // All three strips take their tops from Image2, which Tick also uses as the landing line
  // whichever strip is showing.
  const int left_top = sh - Image2[0]->Height(), right_top = sh - Image2[1]->Height();
  for (auto* strip : {&Image2, &Image3, &Image4}) {
    (*strip)[0]->Move(0, left_top);
    (*strip)[1]->Move(sw / 2, right_top);
  }
}

void Form1::Tick() {
  const int sw = forms::ScreenWidth();
  for (auto& img : Image1) {
    int left = img->Left(), top = img->Top();
    FallStep(Image2[0]->Top(), sw, forms::Rnd, left, top);
    img->Move(left, top);
  }
  std::array<std::unique_ptr<PassImage>, 2>* strips[3] = {&Image2, &Image3, &Image4};
  // All strips start visible, so the first tick leaves Image3 and Image4 showing; from the second
  // on, one shows at a time.
  auto& hide = *strips[phase];
  auto& show = *strips[(phase + 1) % 3];
  hide[0]->SetVisible(false), hide[1]->SetVisible(false);
  show[0]->SetVisible(true), show[1]->SetVisible(true);
  phase = (phase + 1) % 3;
}

void Form1::Quit() {
  // ShowCursor keeps a count, so this undoes the FALSE call in Load_.
  ShowCursor(TRUE);
  forms::Unload(*this);
  forms::End();
}

int Main(const char* cmd_line) {
  std::string line = cmd_line ? cmd_line : "";
  forms::App::Title() = "scorvik";
  // Declared outside the callback, so the form outlives the callback's return.
  Form1 form;
  return forms::RunProgram(cmd_line, [&] {
    if (forms::App::PrevInstance()) forms::End();
    switch (ActionOf(line)) {
      case Action::Run: form.Show(); break;
      case Action::Settings: forms::MsgBox(kNoSettings, forms::vbInformation, kNoSettings); break;
      case Action::Nothing: break;
    }
  });
}

}  // namespace scorvik
