// The rain effect and the fractal.
#include "effects.h"
#include "settings.h"

namespace glimmora {

TRainThread::TRainThread(vcl::TCanvas* canvas, const vcl::TRect& r) : TSaverThread(canvas, r) {
  vcl::TIniFile ini = SettingsFile();
  type_ = ini.ReadInteger("Rain", "RainType", 0);
  SetSpeed(ini.ReadInteger("Rain", "Speed", 4));
}

void TRainThread::AStep() {
  if (first_) {
    first_ = false;
    ShowStartBanner();
  }
  int x = vcl::Random(width_);
  int y = vcl::Random(height_);
  Rain(x, y);
}

void TRainThread::Rain(int x, int y) {
  const vcl::TCanvas& copy = screen_.Canvas();
  // The mirrored places stay inside the picture: the last column or row mirrors the first.
  int mx = width_ - 1 - x, my = height_ - 1 - y;
  switch (type_) {
    case 0:
      canvas_->Pen.Mode = R2_COPYPEN;
      canvas_->Pen.Width = vcl::Random(3) + 1;
      for (int i = 0; i < 25; ++i) {
        int a = vcl::Random(width_), b = vcl::Random(height_);
        canvas_->Pen.Color = (canvas_->Pixel(a, b) ^ 0x808080) & 0xFFFFFF;
        canvas_->Ellipse(a - 1, b - 1, a, b + 1);
      }
      break;
    case 1: canvas_->SetPixel(x, y, copy.Pixel(mx, my)); break;
    case 2: canvas_->SetPixel(x, y, copy.Pixel(mx, my) & 0x808080); break;
    case 3: canvas_->SetPixel(x, y, copy.Pixel(mx, y)); break;
    case 4: canvas_->SetPixel(x, y, copy.Pixel(x, my)); break;
    case 5: canvas_->SetPixel(x, y, vcl::clBlack); break;
    case 6: {
      // Dark rain: the copy's pixel at half its brightness.
      vcl::TColor c = copy.Pixel(x, y);
      canvas_->SetPixel(x, y, (c >> 1) & 0x7F7F7F);
      break;
    }
    case 7: canvas_->SetPixel(x, y, static_cast<vcl::TColor>(vcl::Random(0x7FFFFFFF)) & 0xFFFFFF); break;
    default: break;
  }
}

// ---- Fractal ------------------------------------------------------------------------------

vcl::TColor FractColour(int column, int row, int width, int height) {
  const double x0 = -2.25, x1 = 1.125, y0 = -1.25, y1 = 1.25;
  double cx = x0 + (x1 - x0) * column / width;
  double cy = y0 + (y1 - y0) * row / height;
  double zr = 0, zi = 0, zr2, zi2;
  int n = 0;
  do {
    zr2 = zr * zr;
    zi2 = zi * zi;
    zi = 2 * zr * zi + cy;
    zr = zr2 - zi2 + cx;
    ++n;
  } while (!(n >= 255 || zr2 + zi2 >= 15));
  if (n > 128) return vcl::clBlack;
  if (n > 64) return vcl::clYellow;
  if (n > 32) return vcl::clLime;
  return static_cast<vcl::TColor>((n - 1) * 8);
}

TFractThread::TFractThread(vcl::TCanvas* canvas, const vcl::TRect& r) : TSaverThread(canvas, r) {
  delay_ = 0;
}

void TFractThread::AStep() {
  if (first_) {
    first_ = false;
    ShowStartBanner();
  }
  if (width_ <= 0 || height_ <= 0) return;
  vcl::TColor c = pass_ == 1 ? FractColour(column_, row_, width_, height_) : vcl::clBlack;
  canvas_->SetPixel(column_, row_, c);
  if (++column_ >= width_) {
    column_ = 0;
    if (++row_ >= height_) {
      row_ = 0;
      pass_ = pass_ == 1 ? 2 : 1;
    }
  }
}

}  // namespace glimmora
