// The five effects, each a TSaverThread made by the full-screen form for its Mode.
#pragma once
#include <array>
#include <memory>

#include "saver_basics.h"

namespace glimmora {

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
