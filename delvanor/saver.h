// delvanor.scr: up to ten chosen pictures shown in turn, each centred on a black
// full-screen form, until a key, a click or a real mouse move ends it; "/c" shows the
// settings form.
#pragma once
#include <cstdint>
#include <functional>
#include <set>
#include <string>

#include "frameworks/forms/forms.h"

namespace delvanor {

enum class Action { Run, Settings, Nothing };
// "/s" anywhere in any case runs the saver, else "/c" anywhere shows the settings.
Action ActionOf(const std::string& cmd_line);

// The cursor count before the saver hid the cursor.
extern std::int16_t SavedCursorCount;
void HideCursorLoop();
void ShowCursorLoop();
// Shows the cursor again and ends the program.
[[noreturn]] void EndSaver();

// One tick of the picture walk: the counter steps on (after 10 it rests at 0) and
// skips the pictures without a path, each read afresh through `path_of`. Returns the
// path to show, or "" when this tick shows nothing new.
std::string NextPicture(std::int16_t& counter, const std::function<std::string(int)>& path_of);

// The mouse rule: a move ends the saver when it goes more than 3 pixels from the last
// position seen in either direction and both stored values are above 0. The position
// is stored in every case.
bool MouseEnds(std::int16_t last[2], int x, int y);

class ScreenForm : public forms::Form {
 public:
  ScreenForm();
  forms::PictureBox Picture1;
  forms::Timer Timer1;
  forms::Timer FirstPicture;  // once, when the form is up: picture 1
  std::int16_t iCounter1 = 0;
  std::int16_t LastMousePos[2] = {0, 0};

  void CenterPicture();
  // Hides the picture box, loads the file into it, centres and shows it; a file that
  // cannot be loaded leaves the old picture, centred again, and is not loaded again in
  // this run (unless it was missing).
  // False when input came while the picture was decoding: the load was given up.
  bool ShowPicture(const std::string& path);
  void Tick();

 private:
  std::set<std::string> unreadable_;
};

int Main(const char* cmd_line);

}  // namespace delvanor
