// A back end shows the virtual screen and turns real input into events. The window
// manager owns the choice (headless when there is no display or SAVERS_BACKEND says so)
// and turns events into input messages.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plat::backend {

struct InputEvent {
  enum Kind { MouseMove, ButtonDown, ButtonUp, KeyDown, KeyUp, Text, FocusLost, FocusGained, Quit };
  Kind kind = MouseMove;
  int x = 0, y = 0;       // screen position for mouse events
  int button = 0;         // 0 left, 1 right, 2 middle
  bool double_click = false;
  int vk = 0;             // Windows virtual-key code for key events
  int scancode = 0;
  bool extended = false;
  std::string text;       // UTF-8 characters for Text events
};

class Backend {
 public:
  virtual ~Backend() = default;
  virtual const char* name() const = 0;
  // Shows the screen if it changed since the last call.
  virtual void present() = 0;
  // Appends the events that arrived, without blocking.
  virtual void poll(std::vector<InputEvent>& out) = 0;
  // Blocks for at most `timeout_ms` real milliseconds or until input arrives or wake()
  // is called.
  virtual void wait_input(int timeout_ms) = 0;
  // Ends a wait_input() in progress (or the next one) early; callable from any thread.
  virtual void wake() {}
  virtual void show_cursor(bool visible) = 0;
  virtual void warp_mouse(int x, int y) = 0;
};

// The SDL2 back end: full screen unless SAVERS_WINDOWED=1; with a non-zero foreign
// window id it draws into that X11 window (preview). Null when no display opens.
std::unique_ptr<Backend> make_sdl(std::uint64_t foreign_window = 0);

}  // namespace plat::backend
