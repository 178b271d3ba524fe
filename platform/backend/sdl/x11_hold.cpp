#include "backend/sdl/x11_hold.h"

#include <SDL_syswm.h>

namespace plat::backend {

bool x11_hold_input(SDL_Window* window, bool hold) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  Display* d = info.info.x11.display;
  const Window w = info.info.x11.window;
  if (!hold) {
    XUngrabKeyboard(d, CurrentTime);
    XUngrabPointer(d, CurrentTime);
    XFlush(d);
    return true;
  }
  XRaiseWindow(d, w);
  const int keys = XGrabKeyboard(d, w, True, GrabModeAsync, GrabModeAsync, CurrentTime);
  const int pointer = XGrabPointer(d, w, True, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                                   GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
  XFlush(d);
  return keys == GrabSuccess && pointer == GrabSuccess;
}

}  // namespace plat::backend
