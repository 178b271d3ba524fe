// scorvik.scr: ten small computers fall from the top of the screen into a strip of
// flames along the bottom, vanish there and start again from the top; the flames
// flicker through three pictures. No settings, no password.
#pragma once
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "frameworks/forms/forms.h"

namespace scorvik {

// The pictures, as .bmp bytes drawn at build time.
extern const std::string kComputerBmp, kFlameABmp, kFlameBBmp, kFlameCBmp;

// What the command line asks for: "/s" anywhere (any case) runs the saver, else "/c"
// anywhere shows the no-settings box, else nothing.
enum class Action { Run, Settings, Nothing };
Action ActionOf(const std::string& cmd_line);

inline constexpr int kFall = 268;           // twips a picture falls each tick
inline constexpr int kPictureWidth = 510;   // twips
inline constexpr const char kNoSettings[] = "No settings are availiable...";

// One tick of one falling picture: it falls while the flames' top lies below its top,
// else it starts again above the screen at a random place (`rnd` gives [0, 1), asked
// only then).
void FallStep(int flames_top, int screen_width, const std::function<float()>& rnd, int& left, int& top);

// An image that lets the mouse through to the form beneath it.
class PassImage : public forms::Image {
 public:
  using forms::Image::Image;
  bool TakesMouse() const override { return false; }
};

class Form1 : public forms::Form {
 public:
  Form1();
  forms::Timer Timer1;
  std::array<std::unique_ptr<PassImage>, 10> Image1;
  std::array<std::unique_ptr<PassImage>, 2> Image2, Image3, Image4;
  int mouse_moves = 0;
  int phase = 0;

  void Load_();
  void Tick();
  void Quit();
};

int Main(const char* cmd_line);

}  // namespace scorvik
