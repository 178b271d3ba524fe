// What the X display's root window tells without opening a back end: where the pointer
// is, and the picture the desktop and the windows on it show (the screen a saver
// starts from).
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "backend/backend.h"
#include "backend/sdl/x11_errors.h"
#include "backend/sdl/x11_util.h"

namespace plat::backend {

namespace {

bool env_is(const char* name, const char* value) {
  const char* v = std::getenv(name);
  return v && std::strcmp(v, value) == 0;
}

}  // namespace

bool display_pointer(int* x, int* y, int* root_w, int* root_h) {
  x11_errors_install();
  Display* d = XOpenDisplay(nullptr);
  if (!d) return false;
  ::Window root = DefaultRootWindow(d), r = 0, child = 0;
  int rx = 0, ry = 0, wx = 0, wy = 0;
  unsigned mask = 0;
  bool ok = XQueryPointer(d, root, &r, &child, &rx, &ry, &wx, &wy, &mask) != 0;
  *x = rx;
  *y = ry;
  *root_w = DisplayWidth(d, DefaultScreen(d));
  *root_h = DisplayHeight(d, DefaultScreen(d));
  XCloseDisplay(d);
  return ok;
}

bool read_display_picture(int* width, int* height, std::vector<std::uint32_t>& rgb, std::string* why) {
  rgb.clear();
  // Under Wayland the X server is a guest: its root window holds nothing of the screen.
  if (env_is("XDG_SESSION_TYPE", "wayland")) {
    *why = "a Wayland session does not let programs read the screen";
    return false;
  }
  x11_errors_install();
  Display* d = XOpenDisplay(nullptr);
  if (!d) {
    *why = "no X11 display";
    return false;
  }
  int screen = DefaultScreen(d);
  ::Window root = RootWindow(d, screen);
  const int w = DisplayWidth(d, screen), h = DisplayHeight(d, screen);
  Visual* visual = DefaultVisual(d, screen);
  if (w <= 0 || h <= 0 || w > 16384 || h > 16384) {
    *why = "the display's size is out of range";
    XCloseDisplay(d);
    return false;
  }
  if (!visual || visual->c_class != TrueColor) {
    *why = "the display is not true colour";
    XCloseDisplay(d);
    return false;
  }
  XImage* img = nullptr;
  int error = 0;
  {
    XErrorTrap trap(d);
    img = XGetImage(d, root, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h), AllPlanes, ZPixmap);
    error = trap.error();
  }
  if (!img || error != 0) {
    *why = "the X server refused to give the root window's picture";
    if (img) XDestroyImage(img);
    XCloseDisplay(d);
    return false;
  }
  image_rgb(img, w, h, rgb);
  XDestroyImage(img);
  XCloseDisplay(d);
  *width = w;
  *height = h;
  return true;
}

}  // namespace plat::backend
