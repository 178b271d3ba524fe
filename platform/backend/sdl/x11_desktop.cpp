/*
 * Asks the X server about a window, given as a display pointer and an id, and passes a drag of it
 * to the window manager. x11_wm_moves tells whether a manager lists the request that x11_hand_move
 * sends. Nothing is kept between calls, and each function returns false on a null display.
 */
#include "backend/sdl/x11_desktop.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>

#include <string>

namespace plat::backend {

bool x11_wm_moves(const X11Window& window) {
  auto* d = static_cast<Display*>(window.display);
  if (!d) return false;
  // A manager that is running owns its screen's selection; _NET_SUPPORTED alone may be
  // left over from one that has gone.
  const std::string selection = "WM_S" + std::to_string(DefaultScreen(d));
  // On screen 0 the name is WM_S0. No owner means no running manager, and the property is not
  // read.
  if (XGetSelectionOwner(d, XInternAtom(d, selection.c_str(), False)) == 0) return false;
  const Atom supported = XInternAtom(d, "_NET_SUPPORTED", False);
  const Atom moveresize = XInternAtom(d, "_NET_WM_MOVERESIZE", False);
  Atom type = 0;
  int format = 0;
  unsigned long n = 0, after = 0;
  unsigned char* data = nullptr;
  bool found = false;
  // The length counts 32-bit units, so at most 4096 atoms are looked at.
  if (XGetWindowProperty(d, DefaultRootWindow(d), supported, 0, 4096, False, XA_ATOM, &type, &format, &n, &after,
                         &data) == Success &&
      data && format == 32) {
    // Xlib returns format 32 items as unsigned long, even where that is 64 bits wide.
    const auto* atoms = reinterpret_cast<const unsigned long*>(data);
    for (unsigned long i = 0; i < n && !found; ++i) found = atoms[i] == moveresize;
  }
  if (data) XFree(data);
  return found;
}

bool x11_hand_move(const X11Window& window) {
  auto* d = static_cast<Display*>(window.display);
  if (!d) return false;
  const Window w = static_cast<Window>(window.id);
  Window root = 0, child = 0;
  int rx = 0, ry = 0, wx = 0, wy = 0;
  unsigned mask = 0;
  // Fails when the pointer is on another screen; nothing has been released or sent by then.
  if (!XQueryPointer(d, w, &root, &child, &rx, &ry, &wx, &wy, &mask)) return false;
  XUngrabPointer(d, CurrentTime);
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = XInternAtom(d, "_NET_WM_MOVERESIZE", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = rx;
  e.xclient.data.l[1] = ry;
  e.xclient.data.l[2] = 8;  // _NET_WM_MOVERESIZE_MOVE
  e.xclient.data.l[3] = Button1;
  e.xclient.data.l[4] = 1;  // asked for by an ordinary program
  XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
  // Without the flush, the ungrab and the message could wait in Xlib's output buffer.
  XFlush(d);
  // The button's release: the program's idea of the button (and SDL's) is up again.
  XEvent up{};
  up.xbutton.type = ButtonRelease;
  up.xbutton.display = d;
  up.xbutton.window = w;
  up.xbutton.root = DefaultRootWindow(d);
  up.xbutton.time = CurrentTime;
  up.xbutton.x = wx;
  up.xbutton.y = wy;
  up.xbutton.x_root = rx;
  up.xbutton.y_root = ry;
  up.xbutton.state = Button1Mask;
  up.xbutton.button = Button1;
  up.xbutton.same_screen = True;
  // This goes to the head of the program's own queue, not through the server, so it is the next
  // event read.
  XPutBackEvent(d, &up);
  return true;
}

bool x11_window_origin(const X11Window& window, int* x, int* y) {
  auto* d = static_cast<Display*>(window.display);
  if (!d) return false;
  Window child = 0;
  return XTranslateCoordinates(d, static_cast<Window>(window.id), DefaultRootWindow(d), 0, 0, x, y, &child) != 0;
}

bool x11_pointer_in(const X11Window& window, int* x, int* y) {
  auto* d = static_cast<Display*>(window.display);
  if (!d) return false;
  Window root = 0, child = 0;
  int rx = 0, ry = 0;
  unsigned mask = 0;
  // Success means only that the pointer is on the window's screen; outside the window the
  // coordinates are negative or beyond its size.
  return XQueryPointer(d, static_cast<Window>(window.id), &root, &child, &rx, &ry, x, y, &mask) != 0;
}

}  // namespace plat::backend
