// Vozo.scr's run: the command line, the full-screen form fScreen with its logo, the
// preview inside another window, ending on input with the Windows saver password, and
// the painting of the field.
#pragma once
#include <memory>
#include <string>

#include "automaton.h"
#include "frameworks/forms/forms.h"
#include "path.h"
#include "settings.h"

namespace life {

// The command: the letter after the switch character ("/" or "-"), upper-cased ('C'
// when there is none), and the window handle that follows it ("/p 1234", "/c:1234").
struct Command {
  char letter = 'C';
  unsigned long long window = 0;
};
Command ParseCommand(const std::string& cmd_line);

// A field's pixels: a 32-bit top-down DIB section the size of the picture, each cell a
// square of `scale` pixels with `pad` pixels between cells, coloured by its age.
class FieldPainter {
 public:
  FieldPainter() = default;
  ~FieldPainter();
  FieldPainter(const FieldPainter&) = delete;
  FieldPainter& operator=(const FieldPainter&) = delete;
  bool Resize(int width, int height);
  void Paint(const Field& f, const Colors& colors, int scale, int pad);
  HDC DC() const { return dc_; }
  int Width() const { return w_; }
  int Height() const { return h_; }

 private:
  HDC dc_ = nullptr;
  HBITMAP bmp_ = nullptr;
  HGDIOBJ old_ = nullptr;
  std::uint32_t* bits_ = nullptr;
  int w_ = 0, h_ = 0;
};

// The field's size in cells for a picture of the given pixels.
inline int CellsFor(int pixels, int scale, int pad) { return std::max(1, (pixels + pad) / (scale + pad)); }

// The running automaton: field, rule, path walk and pacing, shared by the full-screen
// form and the preview.
class Run {
 public:
  Run(const Settings& s, int width_px, int height_px, bool use_path, std::uint32_t seed);
  // One frame: a cycle; the pattern at the next path node after a restart or when the
  // time lapse has passed. Returns the events.
  unsigned Frame();
  void PlaceNext();  // the pattern at the next node of the path
  Field& field() { return *field_; }
  Settings settings;
  Random rnd;

 private:
  std::unique_ptr<Field> field_;
  Path path_;
  PathWalk walk_;
  bool use_path_;
  long lapse_ = 0;
};

class ScreenForm : public forms::Form {
 public:
  ScreenForm();
  forms::PictureBox picLogo;
  forms::Timer tmrMouse;  // 5000 ms: hides the logo, lets the mouse act again
  forms::Timer tmrFrame;  // the frame pace

  void DrawFull();
  void SetUpPic();
  void TryEnd();
  void MouseMoved(float x, float y);

  std::unique_ptr<Run> run;
  FieldPainter painter;
  bool mouse_armed = true;
  bool have_mouse = false;
  int mouse_x = 0, mouse_y = 0;
  DWORD started = 0;
  bool asking = false;
};

// The program: what the command line asks for.
int Main(const char* cmd_line);

// The preview: draws into a child of `parent` until the parent goes away.
int RunPreview(HWND parent);

}  // namespace life
