// The two full-screen views: the banner view TForm1 (one of two scrolling banners,
// switching every ten seconds) and the picture view TForm2 (twelve pictures moved one
// a second to random places); the views change every minute.
#pragma once
#include <array>
#include <memory>

#include "frameworks/vcl/vcl.h"

namespace dresmond {

class TForm2;

class TForm1 : public vcl::TForm {
 public:
  TForm1();
  ~TForm1() override;
  void SwitchIt();
  void DoStuff();
  void FormActivate();

  TForm2* PictureView = nullptr;
  bool ShowVerticalNext = false;
  bool PictureViewOn = false;

  vcl::TBanner Banner2{this, 101};  // vertical
  vcl::TBanner Banner1{this, 102};  // horizontal
  vcl::TTimer Timer1, Timer2;

 protected:
  void CreateParams(vcl::TCreateParams& p) override;
  void WndProc(vcl::TMessage& m) override;

 private:
  void FormCreate();
  bool activated_ = false;
};

class TForm2 : public vcl::TForm {
 public:
  TForm2();
  void FormActivate();
  void DoStuff2();
  vcl::TImage& Image(int i) { return *images_[static_cast<std::size_t>(i)]; }
  // The picture DoStuff2 moved last (-1 before the first).
  int LastMoved = -1;
  vcl::TTimer Timer2;

 protected:
  void CreateParams(vcl::TCreateParams& p) override;
  void WndProc(vcl::TMessage& m) override;

 private:
  std::array<std::unique_ptr<vcl::TImage>, 12> images_;
};

}  // namespace dresmond
