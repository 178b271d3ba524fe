// The platform's own popups (tracked menus, combo box lists, tips) on an X11 display:
// each shows in a window of its own at its place, override-redirect so no window
// manager frames or moves it, and typed for the desktop as a popup menu, a combo list
// or a tooltip. A menu holds the pointer and the keyboard while it shows, as menus on
// X do: every click and key comes to it, wherever the pointer is. The popups have a
// connection to the display of their own; their input comes back as InputEvents in
// screen coordinates.
#pragma once
#include <memory>
#include <vector>

#include "backend/backend.h"
#include "backend/damage.h"

namespace plat::backend {

class X11Popups {
 public:
  // Null when no X display opens.
  static std::unique_ptr<X11Popups> open();
  virtual ~X11Popups() = default;

  // Shows these popups, front first, with the screen's (0, 0) at display position
  // (ox, oy), and takes down the others. A menu among them holds the pointer and the
  // keyboard (asked for again while another client holds them).
  virtual void place(const std::vector<ShownPopup>& popups, int ox, int oy) = 0;
  // Sends the parts of the shown popups that the screen boxes touch; all of a popup
  // that has not been drawn yet. False when the screen changed size meanwhile.
  virtual bool draw(const std::vector<Box>& boxes, int screen_w, int screen_h) = 0;
  // Appends the input on the popups, and while a menu shows, all input.
  virtual void poll(std::vector<InputEvent>& out) = 0;
  // Whether events wait on the connection.
  virtual bool pending() = 0;
  virtual bool empty() const = 0;
  // Whether the pointer is over one of the popups, or held by a menu.
  virtual bool has_pointer() const = 0;
  // Whether a shown menu holds both the pointer and the keyboard.
  virtual bool holding() const = 0;
  // Where the top left corner of X window `xid` (its client area) lies on the display.
  virtual bool window_origin(unsigned long xid, int* x, int* y) = 0;
};

}  // namespace plat::backend
