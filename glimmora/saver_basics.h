// The base of every effect: a worker thread that paces drawing steps and hands each
// one to the main thread, over a copy of the screen taken when the effect starts.
#pragma once
#include <mutex>

#include "frameworks/vcl/vcl.h"

namespace glimmora {

class TSaverBasics : public vcl::TThread {
 public:
  // Keeps the canvas and rectangle and copies the screen; the thread is started by
  // whoever made the object (vcl::StartThread), once it is fully built.
  TSaverBasics(vcl::TCanvas* canvas, const vcl::TRect& r);
  ~TSaverBasics() override;

  virtual void AStep() {}
  virtual void CleanUp() {}

  void AddDirtyRect(const vcl::TRect& r);
  void ClearDirtyRect();
  vcl::TRect DirtyRect() const { return damaged_; }
  int Delay() const { return delay_; }
  const vcl::TBitmap& ScreenCopy() const { return screen_; }

 protected:
  void Execute() override;
  void ShowStartBanner();
  // Reads a speed setting into the delay between steps.
  void SetSpeed(int speed);

  vcl::TCanvas* canvas_;
  int left_, top_, width_, height_;
  vcl::TBitmap screen_;
  int delay_ = 1;

 private:
  vcl::TRect damaged_;
};

// The bare effect: its step draws nothing (the preview runs it).
class TSaverThread : public TSaverBasics {
 public:
  using TSaverBasics::TSaverBasics;
};

// The texts of the start banner.
extern const char* const kBannerGerman;
extern const char* const kBannerEnglish;
extern const char* const kBannerSecond;
extern const char* const kNoPreview;

}  // namespace glimmora
