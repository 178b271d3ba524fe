// The five effects, each a TSaverThread made by the full-screen form for its Mode.
#pragma once
#include <array>
#include <memory>
#include <string>

#include "saver_basics.h"

namespace glimmora {

// The size a picture is drawn at on a drawing area: both sides reduced by 30 while it
// is higher than the area's height - 30 or wider than its width - 30 (never below 1).
struct FrameSize {
  int width, height;
  bool reduced;
};
FrameSize ReduceToFit(int w, int h, int area_w, int area_h);

// The picture file mode 0 shows, chosen as the settings say; "" when none was found
// (`why` then holds the message to show).
std::string ChooseFrameFile(const vcl::TIniFile& ini, std::string& why);

// Mode 0: a picture moves over the screen, bouncing at its edges, optionally leaving
// trails.
class TFrameThread : public TSaverThread {
 public:
  TFrameThread(vcl::TCanvas* canvas, const vcl::TRect& r);
  void AStep() override;
  void CleanUp() override;
  bool Stopped() const { return stopped_; }
  const std::string& File() const { return file_; }
  int X() const { return x_; }
  int Y() const { return y_; }
  int PictureWidth() const { return w_; }
  int PictureHeight() const { return h_; }

 private:
  int w_ = 0, h_ = 0, full_w_ = 0, full_h_ = 0;
  int x_, y_, px_, py_;
  int step_hor_, step_vert_;
  bool left_ = false, right_ = true, up_ = false, down_ = true;
  bool trail_left_, trail_right_, trail_up_, trail_down_;
  vcl::TColor bg_;
  bool clear_bg_;
  bool first_ = true, stopped_ = false;
  std::string file_;
  vcl::TPicture picture_;
};

// Mode 1: a coloured line wipes the screen to black downwards (or upwards), then a
// line across it puts the screen copy back, and so on.
class TBrisolThread : public TSaverThread {
 public:
  TBrisolThread(vcl::TCanvas* canvas, const vcl::TRect& r);
  void AStep() override;
  int Phase() const { return phase_; }
  int Pos() const { return pos_; }
  int StepSize() const { return step_size_; }
  int PenMode() const { return mode_; }

 private:
  void draw_line(int x0, int y0, int x1, int y1, vcl::TColor colour);
  int phase_ = 0, step_size_ = 1, pos_ = 0;
  bool first_ = true;
  vcl::TColor colour_;
  int line_width_;
  int mode_;
};

// The mix mode of a FaderMode setting.
int FaderPenMode(int fader_mode);

// Mode 4: random pixels or drops change in one of eight ways.
class TRainThread : public TSaverThread {
 public:
  TRainThread(vcl::TCanvas* canvas, const vcl::TRect& r);
  void AStep() override;
  // One change at (x, y) (the drops of type 0 pick their own places).
  void Rain(int x, int y);

 private:
  bool first_ = true;
  int type_;
};

// The escape-time colour of a point of the complex plane window.
vcl::TColor FractColour(int column, int row, int width, int height);

// Mode 2: the fractal drawn pixel by pixel, then blacked out pixel by pixel.
class TFractThread : public TSaverThread {
 public:
  TFractThread(vcl::TCanvas* canvas, const vcl::TRect& r);
  void AStep() override;
  int Pass() const { return pass_; }

 private:
  bool first_ = true;
  int column_ = 0, row_ = 0, pass_ = 1;
};

// The gradient's colour table: 151 entries from `from` to `to`, and its turning.
struct BlendTable {
  std::array<vcl::TColor, 151> entry{};
  std::array<vcl::TColor, 151> saved{};
  int offset = 0;
  int direction = 1;
  void Prepare(vcl::TColor from, vcl::TColor to);
  void Turn();
};

// Mode 3: a colour-gradient shape whose colours cycle.
class TBlendThread : public TSaverThread {
 public:
  TBlendThread(vcl::TCanvas* canvas, const vcl::TRect& r);
  void AStep() override;
  void CleanUp() override;
  const BlendTable& Table() const { return table_; }
  // One fill of the shape with the current table.
  void Fill();

 private:
  void linear(bool stacked);
  void radial(bool circles, bool as_rectangles);
  void conic();
  void angle(int degrees);
  bool first_ = true;
  vcl::TColor from_, to_;
  int type_;
  HRGN clip_ = nullptr;
  BlendTable table_;
};

}  // namespace glimmora
