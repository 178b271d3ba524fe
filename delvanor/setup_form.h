// delvanor.scr's settings form: ten picture buttons with their thumbnails, one large
// picture, the interval slider, the form's colour, OK and Cancel. Pictures and the
// colour are stored as soon as they are chosen, the interval on OK.
#pragma once
#include <array>
#include <memory>
#include <string>

#include "frameworks/forms/common_controls.h"
#include "frameworks/forms/forms.h"
#include "frameworks/forms/stretch.h"
#include "frameworks/ole/common_dialog.h"

namespace delvanor {

// A frame whose caption is drawn in white.
class WhiteFrame : public forms::Frame {
 public:
  using forms::Frame::Frame;
  void Created() override;
};

// The slider over the full range of 32-bit positions, with its steps and tick spacing.
class IntervalSlider : public forms::Slider {
 public:
  using forms::Slider::Slider;
  int SmallChange = 100, LargeChange = 500, TickFrequency = 5000;

 protected:
  void Apply() override;
};

// Control ids (what scripts address).
inline constexpr int kCommandId = 101;  // Command1 ... Command10: 101 ... 110
inline constexpr int kResetId = 111, kSliderId = 120, kOkId = 1, kCancelId = 2;
// Places on the form's inside, in pixels.
inline constexpr int kThumb = 48, kLarge = 216;
struct Place {
  int x, y;
};
Place ThumbPlace(int k);  // Image1 ... Image10
inline constexpr Place kLargePlace{281, 30};

class SetupForm : public forms::Form {
 public:
  SetupForm();
  WhiteFrame Frame1, Frame2, Frame3;
  std::array<std::unique_ptr<forms::CommandButton>, 10> Command;
  std::array<std::unique_ptr<forms::Image>, 11> Images;  // Image1 ... Image11
  forms::CommandButton cmdReset, cmdOK, cmdCancel;
  IntervalSlider Slider1;
  forms::Label lblFaster, lblSlower;
  ole::CommonDialog CommonDialog1;

  std::array<std::string, 11> StoredPath, ChosenPath;  // 1 ... 10 used

  // Image i (1 to 11) shows the file once it is loaded, the form answering meanwhile;
  // a file that cannot be loaded leaves the image as it was. "" clears it. A later call
  // for the same image gives the earlier load up.
  void ShowFile(int i, const std::string& path);
  void ApplyColor(COLORREF c);

 private:
  void redraw_image(int i);
  void command_click(int k);
  void image_click(int k);
  void color_click();
  void reset();
  std::array<forms::Picture, 11> source_;
  COLORREF back_ = 0x004000;
  std::array<forms::PictureLoad, 11> loads_;  // the pictures being loaded, by image
};

}  // namespace delvanor
