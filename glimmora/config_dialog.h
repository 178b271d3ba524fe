// The settings dialog TConfigDlg and the values it reads from and writes to
// GLIMMORA.INI.
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "frameworks/vcl/vcl.h"

namespace glimmora {

// Every setting the dialog shows, with the dialog's defaults.
struct DialogSettings {
  int country = 43;
  bool trail_left = false, trail_right = false, trail_up = false, trail_down = false;
  vcl::TColor bg_color = 0;
  int logo_speed = 3;  // 0..5
  bool use_dir = true;
  std::string image_dir = "C:\\windows";
  bool clear_bg = true;
  int step_hor = 1, step_vert = 1;  // 1..9
  bool use_sub_dirs = false;
  int fader_speed = 4;  // 1..5
  int fader_mode = 1;   // 1..3
  vcl::TColor fader_color = 255;
  int fader_width = 1;  // 0..5
  int blend_type = 0;   // 0..7
  vcl::TColor blend_from = 0xFF0000, blend_to = 0xFFFFFF;
  int blend_speed = 3;  // 1..5
  int rain_type = 0;    // 0..7
  int rain_speed = 4;   // 1..5
  int mode = 1;         // the page
  bool operator==(const DialogSettings&) const = default;
};

// Reads the file; every number is held to the range its control shows.
DialogSettings ReadDialogSettings(const vcl::TIniFile& ini);
// Writes every key the dialog owns, in the dialog's order.
void WriteDialogSettings(vcl::TIniFile& ini, const DialogSettings& s);

// Info texts of the speed track bars (empty outside 1..5) and of the fader mode.
std::string SpeedInfo(int position);
std::string FaderModeInfo(int position);

// The checks of a number edit left by the user: nullopt when it may stay, else the
// message to show and the text to put back.
struct RangeFix {
  std::string message;
  std::string replacement;
};
std::optional<RangeFix> CheckSpeedEdit(const std::string& text);
std::optional<RangeFix> CheckStepEdit(const std::string& text);

// Opens the dialog as the program's main form and runs it until it closes.
void RunConfigDialog();

}  // namespace glimmora
