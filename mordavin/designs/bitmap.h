// Design 24: one of the user's own .bmp pictures from the setting "bitmaps dir",
// unscaled at a random place; without a usable picture (no folder, no file, no valid
// bitmap, larger than the screen, or a random miss) one bright filled shape instead.
// At most one picture or shape a minute.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/saver.h"

// Minutes since the program started at the last picture or shape, for every instance.
inline float last_picture_time = -1;

// The ordinary files (no folders, hidden or system files) matching "*.bmp" in a folder
// whose text ends with a backslash, each as the folder text followed by its name.
std::vector<std::string> bitmap_files(const std::string& folder);

class BitmapSaver : public Saver {
 public:
  BitmapSaver();

  std::int32_t number() const override { return 24; }
  void draw() override;
  bool fits_mode1() const override { return false; }

  // What the last draw did: nothing, a picture, or a shape of regime mode 0..3.
  enum class Outcome { nothing, picture, shape };
  Outcome outcome = Outcome::nothing;
  std::string picture_path;

 private:
  bool paint_picture();
  void paint_shape();
};
