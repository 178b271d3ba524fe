// The full-screen form that hosts the running effect.
#pragma once
#include <memory>

#include "saver_basics.h"

namespace glimmora {

class TfrmFullScreen : public vcl::TForm {
 public:
  TfrmFullScreen();
  ~TfrmFullScreen() override;
  void TryEndSaver();
  void EndSaver();
  int MoveCount = 3;
  TSaverBasics* Effect() const { return thread_.get(); }

 protected:
  void CreateParams(vcl::TCreateParams& p) override;
  void WndProc(vcl::TMessage& m) override;

 private:
  void FormCreate();
  void FormShow();
  void FormClose();
  void Moved();
  void stop_effect();
  std::unique_ptr<TSaverBasics> thread_;
  vcl::TTimer timer1_;
  bool cursor_hidden_ = false;
  bool running_flag_ = false;
};

// Makes the effect of a Mode on a canvas (none for an unknown mode).
std::unique_ptr<TSaverBasics> MakeEffect(int mode, vcl::TCanvas* canvas, const vcl::TRect& r);

}  // namespace glimmora
