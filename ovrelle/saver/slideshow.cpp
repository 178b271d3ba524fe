/*
 * Does the saver's calculations without touching a window or the registry: results depend on the
 * arguments and, for Drift, on its own fields. The form calls Start once per picture and Tick at
 * each step of the movement.
 */
#include "slideshow.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace ovrelle {

Mode ModeOf(const std::vector<std::string>& args) {
  if (args.empty()) return Mode::Settings;
  std::string s = args[0].size() > 1 ? args[0].substr(1) : std::string();
  // toupper is undefined for most negative values, which a plain char can hold, hence the cast.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (s.empty() || s == "C") return Mode::Settings;
  if (s == "A") return Mode::ChangePassword;
  if (s == "P") return Mode::Preview;
  return Mode::Run;
}

std::vector<std::string> SplitArgs(const std::string& line) {
  std::vector<std::string> out;
  std::istringstream in(line);
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

int ClampDisplayTime(int seconds) { return std::clamp(seconds, kMinDisplayTime, kMaxDisplayTime); }

Fit FitPicture(int w, int h, int fw, int fh) {
  Fit f{w, h, false};
  if (w <= 0 || h <= 0) return Fit{0, 0, false};
  if (w > 2.0 * fw / 3) {
    f.stretched = true;
    f.width = vcl::Round(2.0 * fw / 3);
    f.height = vcl::Round(2.0 * fw * h / (3.0 * w));
  }
  // Tests the height left by the width step but scales from the original w and h: 900 × 1200 on a
  // 1200 × 900 form first becomes 800 × 1067, then 450 × 600.
  if (f.height > 2.0 * fh / 3) {
    f.stretched = true;
    f.height = vcl::Round(2.0 * fh / 3);
    f.width = vcl::Round(2.0 * fh * w / (3.0 * h));
  }
  return f;
}

void Drift::Start(int fw, int fh, int width, int height) {
  PicX = (fw - width) / 2;
  PicY = (fh - height) / 2;
  FirstDrawDone = false;
}

Drift::Step Drift::Tick(int fw, int fh, int width, int height) {
  Step s{};
  // The turns also catch a picture that starts on (or past) an edge, which only a
  // form hardly wider than the picture allows.
  if (MovingLeft) {
    s.clear[0] = {LastRight, LastTop - 1, LastRight, LastBottom + 1};
    if (PicX <= 1) MovingLeft = false;
    --PicX;
  } else {
    s.clear[0] = {LastLeft - 1, LastTop - 1, LastLeft - 1, LastBottom + 1};
    // The turn takes effect at the next tick: with fw 640 and width 200, PicX 439 sets the flag
    // and still moves to 440, where the right edge touches.
    if (fw <= width + PicX + 1) MovingLeft = true;
    ++PicX;
  }
  if (MovingUp) {
    s.clear[1] = {LastLeft - 1, LastBottom, LastRight + 1, LastBottom};
    if (PicY <= 1) MovingUp = false;
    --PicY;
  } else {
    s.clear[1] = {LastLeft - 1, LastTop - 1, LastRight + 1, LastTop - 1};
    if (fh <= height + PicY + 1) MovingUp = true;
    ++PicY;
  }
  // The place stored by the previous tick; PicX and PicY are already one step ahead.
  s.draw = vcl::Rect(LastLeft, LastTop, LastRight, LastBottom);
  s.repaint_all = !FirstDrawDone;
  FirstDrawDone = true;
  LastLeft = PicX;
  LastTop = PicY;
  LastRight = PicX + width;
  LastBottom = PicY + height;
  return s;
}

}  // namespace ovrelle
