// The slideshow's pure parts: the command line, the settings key, fitting a picture
// into two thirds of the screen and the one-pixel drift with its bounces.
#pragma once
#include <string>
#include <vector>

#include "frameworks/vcl/vcl.h"

namespace ovrelle {

inline constexpr const char* kSettingsKey = "Software\\Brevnak\\Ovrelle\\Version 1.0";
inline constexpr int kMinDisplayTime = 5;
inline constexpr int kMaxDisplayTime = 600;

enum class Mode { Settings, ChangePassword, Preview, Run };

// The first argument upper-cased without its first character: none or "C" settings,
// "A" password change, "P" nothing, anything else the saver.
Mode ModeOf(const std::vector<std::string>& args);
// The words of a command line (blanks between them).
std::vector<std::string> SplitArgs(const std::string& line);

// The seconds a picture stays, held to 5 .. 600.
int ClampDisplayTime(int seconds);

// The size a W × H picture is shown at on an FW × FH form: its own size, unless it is
// wider or higher than two thirds of the form, when it is scaled (proportions kept,
// halves rounded to even) to fit into two thirds of each side.
struct Fit {
  int width = 0, height = 0;
  bool stretched = false;
};
Fit FitPicture(int w, int h, int fw, int fh);

// A line drawn with MoveTo/LineTo (the end point is left out).
struct Line {
  int x0, y0, x1, y1;
};

// The drift: each tick clears the column and the row the picture left, draws it where
// the previous tick placed it, and moves it one pixel along each axis, turning at the
// tick in which it touches an edge of the form.
struct Drift {
  int PicX = 0, PicY = 0;
  int LastLeft = 0, LastTop = 0, LastRight = 0, LastBottom = 0;
  bool MovingLeft = false, MovingUp = false;
  bool FirstDrawDone = false;

  // A new picture of the given shown size, centred; the directions stay.
  void Start(int fw, int fh, int width, int height);

  struct Step {
    Line clear[2];
    vcl::TRect draw;    // where the picture goes this tick
    bool repaint_all;   // the first drawing of a picture: the whole form is cleared after it
  };
  Step Tick(int fw, int fh, int width, int height);
};

}  // namespace ovrelle
