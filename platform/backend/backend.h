// A back end shows the virtual screen and turns real input into events. The window
// manager owns the choice (headless when there is no display or SAVERS_BACKEND says so)
// and turns events into input messages.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat::backend {

struct InputEvent {
  // PointerAt: the pointer moved over none of the program's windows; the cursor position
  // follows it (GetCursorPos), and only a window holding the capture hears of it.
  // Moved: the desktop window showing the program's windows was moved on the display
  // (by the window manager) by (x, y); the shown top-level windows move with it.
  enum Kind { MouseMove, ButtonDown, ButtonUp, KeyDown, KeyUp, Text, FocusLost, FocusGained, Quit, PointerAt, Moved };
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
  // Shows what changed on the screen since the last call (all of it when the display
  // lost the picture).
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
  // Where the real pointer is, in screen coordinates (false: no real pointer).
  virtual bool pointer(int* x, int* y) {
    (void)x;
    (void)y;
    return false;
  }
  // The left button went down on the caption of the top-level window at this screen
  // rectangle: true when the display's window manager now moves it (the window alone
  // fills a desktop window of its own), with a Moved event once it has moved; false
  // when the caller moves it itself.
  virtual bool hand_move(int x, int y, int w, int h) {
    (void)x, (void)y, (void)w, (void)h;
    return false;
  }
};

// The SDL2 back end. On its own window: full screen while a visible top-level window
// covers the screen (a window of the screen's size with SAVERS_WINDOWED=1), otherwise an
// ordinary desktop window showing the program's visible top-level windows; on X11 the
// platform's popups show apart, in popup windows of their own. Null when no display
// opens.
std::unique_ptr<Backend> make_sdl();

// The preview back end: the screen drawn into a foreign X11 window (what another
// program's settings panel hands over with "/p"). The screen takes the window's size
// and follows it. Null with `*missing` false when no display opens, with `*missing`
// true when the display opened but `window` names no window there.
std::unique_ptr<Backend> make_x11_preview(std::uint64_t window, bool* missing);

// Where the real pointer is on the X display (DISPLAY), in root window coordinates,
// and the root window's size, asked without opening a back end; false without one.
bool display_pointer(int* x, int* y, int* root_w, int* root_h);

// The picture the X display shows (its root window's contents, the windows on it
// included), `width` x `height` pixels 0x00RRGGBB row by row. False, with `why` saying
// why, where the screen cannot be read (no X11 display, a Wayland session, an error).
bool read_display_picture(int* width, int* height, std::vector<std::uint32_t>& rgb, std::string* why);

// A window id as a host program hands it over: decimal, or hexadecimal after "0x";
// nothing else (no sign, blanks or trailing characters). Zero is no window.
std::optional<std::uint64_t> parse_window_id(std::string_view text);

// Chooses the back end for a program run from its arguments (after the program name
// in argv[0]): when the first is "/p" or "-p" with a window id ("/p <id>", "/p:<id>")
// that is not one of the program's own windows, the preview back end draws into that
// window, with a window standing for it that covers the screen. Returns 0, or an exit
// code after telling the user on stderr that the window does not exist, or that
// "/p" or "-p" came without a usable id (unless the program accepts that: then, as for
// every other switch, the ordinary back end is chosen and the program reads it).
int open_for_program(int argc, char** argv);

// ---- What the back ends ask of the window manager ----------------------------------

// One of the platform's own popups (a tracked menu, a combo box's list, a tip) shown
// on the screen: a back end that can shows it as a popup window of its own at its
// place, apart from the program's other windows.
struct ShownPopup {
  enum Kind { Menu, List, Tip };
  std::uintptr_t id = 0;           // the window's handle
  Kind kind = Menu;
  int x = 0, y = 0, w = 0, h = 0;  // clipped to the screen
  friend bool operator==(const ShownPopup&, const ShownPopup&) = default;
};

// The program's visible top-level windows: its popups apart, front first, and the
// others.
struct Shown {
  bool any = false;            // at least one visible top-level window that is no popup
  bool covers_screen = false;  // one of them covers the whole screen
  int x = 0, y = 0, w = 0, h = 0;  // their union, clipped to the screen
  // Their union as it is (a window may reach past the screen's edges): what a desktop
  // window on a display shows. Windows wholly off the screen count in neither.
  int ux = 0, uy = 0, uw = 0, uh = 0;
  std::string caption;         // the caption of the main one (unowned, front first)
  std::vector<ShownPopup> popups;
  // Counts the popups in with the other windows (for a back end that shows them all in
  // one window).
  void merge_popups();
};
Shown shown_windows();

// The foreign preview host changed size: the screen, the window standing for the host
// and the preview windows covering it follow (WM_SIZE).
void host_resized(int width, int height);
// The foreign preview host is gone: its preview windows are destroyed and the program's
// message loop ends (exit code 0).
void host_gone();

}  // namespace plat::backend
