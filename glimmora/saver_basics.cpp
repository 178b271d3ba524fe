#include "saver_basics.h"

#include <algorithm>

#include "settings.h"

namespace glimmora {

const char* const kBannerGerman = "Glimmorant Bildschirmschoner - Taste oder Maus beendet ihn";
const char* const kBannerEnglish = "Glimmorant screen saver - a key or the mouse ends it";
const char* const kBannerSecond = "GLIMMORANT Screen-Saver v1.2";
const char* const kNoPreview = "Sorry, no preview available.";

TSaverBasics::TSaverBasics(vcl::TCanvas* canvas, const vcl::TRect& r)
    : canvas_(canvas),
      left_(r.left),
      top_(r.top),
      width_(r.right - r.left),
      height_(r.bottom - r.top),
      damaged_(r) {
  screen_.SetSize(width_, height_);
  HDC screen = GetDC(nullptr);
  SetStretchBltMode(screen_.Canvas().Handle(), COLORONCOLOR);
  StretchBlt(screen_.Canvas().Handle(), 0, 0, width_, height_, screen, 0, 0,
             GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), SRCCOPY);
  ReleaseDC(nullptr, screen);
}

TSaverBasics::~TSaverBasics() { Stop(); }

void TSaverBasics::SetSpeed(int speed) { delay_ = SpeedDelay(speed); }

void TSaverBasics::Execute() {
  if (!canvas_) return;
  while (!Terminated()) {
    Synchronize([this] { AStep(); });
    if (delay_ > 0) Rest(static_cast<DWORD>(delay_));
  }
  Synchronize([this] { CleanUp(); });
}

void TSaverBasics::AddDirtyRect(const vcl::TRect& r) {
  damaged_.left = std::min(damaged_.left, r.left);
  damaged_.top = std::min(damaged_.top, r.top);
  damaged_.right = std::max(damaged_.right, r.right);
  damaged_.bottom = std::max(damaged_.bottom, r.bottom);
}

void TSaverBasics::ClearDirtyRect() { damaged_ = vcl::TRect{0, 0, 0, 0}; }

void TSaverBasics::ShowStartBanner() {
  int country = SettingsFile().ReadInteger("Config", "Country", kGerman);
  canvas_->Brush.Color = vcl::clBlack;
  canvas_->Brush.Style = vcl::TBrushStyle::Solid;
  canvas_->Font.Size = 8;
  canvas_->Font.Bold = true;
  canvas_->Font.Color = vcl::clRed;
  if (width_ <= 200) {
    canvas_->TextOut(7, 10, kNoPreview);
  } else {
    canvas_->TextOut(10, height_ - 34, country == kGerman ? kBannerGerman : kBannerEnglish);
    canvas_->Font.Color = vcl::clGray;
    canvas_->TextOut(10, height_ - 21, kBannerSecond);
  }
  Sleep(1500);
}

}  // namespace glimmora
