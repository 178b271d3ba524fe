/*
 * Finds the X11 connection and id behind an SDL window, and takes or releases the keyboard and
 * pointer grabs on that connection. The null display returned for a window not on X11 makes the
 * hold call answer false.
 */
#include "backend/sdl/x11_hold.h"

#include <SDL_syswm.h>

namespace plat::backend {

X11Window x11_window_of(SDL_Window* window) {
  SDL_SysWMinfo info;
  // SDL reads the version to know the layout of the struct, so it is filled in before the query.
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return {};
  return X11Window{info.info.x11.display, static_cast<unsigned long>(info.info.x11.window)};
}

bool x11_hold_input(const X11Window& window, bool hold) {
  auto* d = static_cast<Display*>(window.display);
  if (!d) return false;
  const Window w = static_cast<Window>(window.id);
  if (!hold) {
    XUngrabKeyboard(d, CurrentTime);
    XUngrabPointer(d, CurrentTime);
    // Done at the server on return: a client asking next finds both free.
    XSync(d, False);
    return true;
  }
  XRaiseWindow(d, w);
  const int keys = XGrabKeyboard(d, w, True, GrabModeAsync, GrabModeAsync, CurrentTime);
  const int pointer = XGrabPointer(d, w, True, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                                   GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
  XFlush(d);
  // When just one grab was taken the answer is false, yet that grab stays until a call with hold
  // false.
  return keys == GrabSuccess && pointer == GrabSuccess;
}

}  // namespace plat::backend
