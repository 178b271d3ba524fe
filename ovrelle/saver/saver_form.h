// TForm2, the full-screen form of a saver run: the picture list, the three timers,
// loading and fitting each picture, the drift, and ending on input.
#pragma once
#include <string>
#include <vector>

#include "frameworks/vcl/vcl.h"
#include "slideshow.h"

namespace ovrelle {

// Every "*.jpg" of the folder (the folder's text followed by the file name), in the
// order the search gives them.
std::vector<std::string> ListPictures(const std::string& directory);

class TForm2 : public vcl::TForm {
 public:
  TForm2();
  ~TForm2() override;

  // Loads a random picture of the list, trying each one at most once; when none
  // loads the form stays black.
  void ShowNextPicture();
  void MovePicture();
  void TryEndSaver();

  // The registry's values as read at start.
  std::string Directory;
  std::vector<std::string> PictureList;
  int MoveCount = 0;
  Drift drift;
  vcl::TTimer Timer1, Timer2, Timer3;
  const vcl::TBitmap& Shown() const { return shown_; }
  int PictureWidth() const { return fit_.width; }
  int PictureHeight() const { return fit_.height; }

 protected:
  void CreateParams(vcl::TCreateParams& p) override;
  void WndProc(vcl::TMessage& m) override;

 private:
  void FormCreate();
  void FormClose();
  void repaint();

  vcl::TBitmap shown_;  // the picture at its shown size
  Fit fit_;
  bool running_flag_ = false, cursor_hidden_ = false, verifying_ = false;
};

}  // namespace ovrelle
