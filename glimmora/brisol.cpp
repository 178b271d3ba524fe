// The wipe-out effect.
#include <algorithm>

#include "effects.h"
#include "settings.h"

namespace glimmora {

// Sweeps a level line over the area, erasing it in black as it goes, then an upright line that
// copies the picture back from screen_. Each step moves pos_ once, and phase_ tells which line it
// belongs to. The sign of step_size_ flips only after a level pass, so four passes make a cycle:
// down, left, up, right. The pen mode chosen here applies to every line, and an unknown setting
// gives R2_BLACK, which ignores the pen's colour.
int FaderPenMode(int fader_mode) {
  switch (fader_mode) {
    case 1: return R2_COPYPEN;
    case 2: return R2_MERGEPENNOT;
    case 3: return R2_MERGEPEN;
    default: return R2_BLACK;
  }
}

TBrisolThread::TBrisolThread(vcl::TCanvas* canvas, const vcl::TRect& r) : TSaverThread(canvas, r) {
  vcl::TIniFile ini = SettingsFile();
  SetSpeed(ini.ReadInteger("Fader", "Speed", 4));
  line_width_ = std::clamp(ini.ReadInteger("Fader", "FaderWidth", 1), 0, 100);
  colour_ = static_cast<vcl::TColor>(ini.ReadInteger("Fader", "FaderColor", 255)) & 0xFFFFFF;
  mode_ = FaderPenMode(ini.ReadInteger("Fader", "FaderMode", 1));
  canvas_->Pen.Width = line_width_;
  canvas_->Pen.Mode = mode_;
}

void TBrisolThread::draw_line(int x0, int y0, int x1, int y1, vcl::TColor colour) {
  canvas_->Pen.Color = colour;
  canvas_->Pen.Width = line_width_;
  canvas_->Pen.Mode = mode_;
  canvas_->MoveTo(x0, y0);
  canvas_->LineTo(x1, y1);
}

void TBrisolThread::AStep() {
  const int left = 0, top = 0;
  if (first_) {
    first_ = false;
    ShowStartBanner();
  }
  // Moving first means that the previous line lies at pos_ - step_size_ in both phases.
  pos_ += step_size_;
  auto put_back = [&](const vcl::TRect& r) { canvas_->CopyRect(r, screen_.Canvas(), r); };
  auto black = [&](const vcl::TRect& r) {
    canvas_->Brush.Color = vcl::clBlack;
    canvas_->Brush.Style = vcl::TBrushStyle::Solid;
    canvas_->FillRect(r);
  };
  if (phase_ == 0) {
    // Something disturbed the area, so both sides of the line are rebuilt: picture ahead of it,
    // black behind. The upright phase has them the other way round.
    if (DirtyRect().bottom > 0) {
      if (step_size_ < 0) {
        put_back({left, top, left + width_, pos_});
        black({left, pos_, left + width_, top + height_});
      } else {
        put_back({left, pos_, left + width_, top + height_});
        black({left, top, left + width_, pos_});
      }
      ClearDirtyRect();
    }
    draw_line(left, pos_ - step_size_, left + width_, pos_ - step_size_, vcl::clBlack);
    if (pos_ != height_ && pos_ != 0) {
      draw_line(left, pos_, left + width_, pos_, colour_);
    } else {
      draw_line(left, pos_, left + width_, pos_, vcl::clBlack);
      step_size_ = -step_size_;
      // The flipped sign picks the starting edge: a downward pass is followed by one from the
      // right.
      pos_ = step_size_ < 0 ? width_ : 0;
      phase_ = 3;
    }
  } else if (phase_ == 3) {
    if (DirtyRect().bottom > 0) {
      if (step_size_ < 0) {
        put_back({pos_, top, left + width_, top + height_});
        black({left, top, pos_, top + height_});
      } else {
        put_back({left, top, pos_, top + height_});
        black({pos_, top, left + width_, top + height_});
      }
      ClearDirtyRect();
    }
    // The band behind the line, as wide as its pen, up to the new line's place and
    // never beyond it: ahead of the line the screen stays black.
    const int prev = pos_ - step_size_;
    // With pen width 3, step -4 and pos_ 96, prev is 100 and columns 97 to 103 come back.
    if (step_size_ < 0)
      put_back({pos_ + 1, top, prev + line_width_ + 1, top + height_});
    else
      put_back({prev - line_width_, top, pos_, top + height_});
    // The line runs a full pen width past the edge, so its last traces are restored too.
    if (pos_ != -line_width_ && pos_ != width_ + line_width_) {
      draw_line(pos_, top, pos_, top + height_, colour_);
    } else {
      pos_ = step_size_ < 0 ? height_ : 0;
      phase_ = 0;
    }
  }
  ClearDirtyRect();
}

}  // namespace glimmora
