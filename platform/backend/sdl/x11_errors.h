// X errors in the platform's processes. Xlib hands every error of every connection to
// one process-wide handler, whose default ends the process; windows of other clients
// (a window manager's frames, a tray, a preview's host) go whenever they like, so a
// request about one may fail at any time. The platform's handler lets the errors about
// a window that is gone pass, each an event ("x11 error passed: ..."), and hands every
// other error to the handler it replaced. SDL's handler, put over it when SDL's video
// starts, hands the errors on to it.
//
// Requests that may fail on purpose (about a foreign window, reading the root) are
// made under an XErrorTrap, which takes the errors of its connection while it lives:
// the caller reads them and treats a failed request as "not there".
#pragma once
#include <X11/Xlib.h>

#include <atomic>

namespace plat::backend {

// Makes the platform's handler the process's, once; every part of the platform that
// opens a connection (SDL's back end before SDL's video starts, the tray, the popups,
// the preview, the root's readers) calls it first.
void x11_errors_install();

// While it lives, the errors on `display` go to it rather than to any handler (the
// newest trap of a display takes them). One thread uses a connection at a time; traps
// of different connections may live on different threads at once.
class XErrorTrap {
 public:
  explicit XErrorTrap(Display* display);  // waits for the requests made before it
  ~XErrorTrap();                          // waits for those made under it
  XErrorTrap(const XErrorTrap&) = delete;
  XErrorTrap& operator=(const XErrorTrap&) = delete;

  // Waits for the replies to the requests made so far; the first error's code since the
  // trap was made or cleared (0: none).
  int error();
  void clear() { code_ = 0; }

 private:
  friend int note_trapped(Display*, const XErrorEvent&);
  Display* display_;
  std::atomic<int> code_{0};
};

// Whether an error says that the window (or drawable) a request names is not there
// (any more): these the platform's handler lets pass.
bool about_gone_window(const XErrorEvent& e);

}  // namespace plat::backend
