/*
 * Decides where an X error of the process goes. A live trap on the same connection takes it first,
 * an error about a window that went becomes an event, and the rest goes to the replaced handler.
 * Traps of every connection share one mutex-guarded list, which a trap joins and leaves only after
 * an XSync, so errors land with the right owner.
 */
#include "backend/sdl/x11_errors.h"

#include <X11/Xproto.h>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "kernel/eventlog.h"

namespace plat::backend {

int note_trapped(Display* d, const XErrorEvent& e);

namespace {

// The traps alive, newest last.
std::mutex& traps_lock() {
  static std::mutex m;
  return m;
}
std::vector<XErrorTrap*>& traps() {
  static std::vector<XErrorTrap*> t;
  return t;
}

// The handler there was before the platform's: the errors the platform does not let pass
// go on to it.
std::atomic<XErrorHandler>& replaced() {
  static std::atomic<XErrorHandler> h{nullptr};
  return h;
}

// Core requests have codes below 128 and are looked up by number in Xlib's error text database; an
// extension's request reads, for example, "request 130.3".
std::string request_name(Display* d, const XErrorEvent& e) {
  char number[16];
  std::snprintf(number, sizeof number, "%u", static_cast<unsigned>(e.request_code));
  if (e.request_code < 128) {
    char name[64] = "";
    XGetErrorDatabaseText(d, "XRequest", number, number, name, sizeof name);
    return name;
  }
  // An extension's request: its major and minor codes.
  std::snprintf(number, sizeof number, "%u.%u", static_cast<unsigned>(e.request_code),
                static_cast<unsigned>(e.minor_code));
  return std::string("request ") + number;
}

const char* error_name(int code) {
  switch (code) {
    case BadWindow: return "BadWindow";
    case BadDrawable: return "BadDrawable";
    case BadMatch: return "BadMatch";
    default: return "error";
  }
}

int handle(Display* d, XErrorEvent* e) {
  if (note_trapped(d, *e)) return 0;
  if (about_gone_window(*e)) {
    char id[32];
    std::snprintf(id, sizeof id, "0x%lx", static_cast<unsigned long>(e->resourceid));
    plat::event(std::string("x11 error passed: ") + error_name(e->error_code) + " on " + request_name(d, *e) +
                " for " + id);
    return 0;
  }
  // With no earlier handler, or with this one as its own predecessor, the chain ends here instead
  // of calling itself without end.
  const XErrorHandler next = replaced().load();
  return next && next != handle ? next(d, e) : 0;
}

}  // namespace

// 1 when a trap took the error.
int note_trapped(Display* d, const XErrorEvent& e) {
  std::lock_guard g(traps_lock());
  auto& all = traps();
  for (auto it = all.rbegin(); it != all.rend(); ++it)
    if ((*it)->display_ == d) {
      // The exchange succeeds only while the code is 0, so the first error is kept: BadWindow
      // followed by BadMatch leaves BadWindow.
      int none = 0;
      (*it)->code_.compare_exchange_strong(none, e.error_code ? e.error_code : 1);
      return 1;
    }
  return 0;
}

bool about_gone_window(const XErrorEvent& e) {
  switch (e.error_code) {
    case BadWindow:
    case BadDrawable:
      return true;
    case BadMatch:
      // The focus asked for a window that is no longer viewable (unmapped or going).
      return e.request_code == X_SetInputFocus;
    default:
      return false;
  }
}

void x11_errors_install() {
  static std::once_flag once;
  std::call_once(once, [] { replaced().store(XSetErrorHandler(handle)); });
}

XErrorTrap::XErrorTrap(Display* display) : display_(display) {
  x11_errors_install();
  // Synced before the lock is taken, because XSync can run handle() on this thread, which locks
  // the same non-recursive mutex and would deadlock.
  if (display_) XSync(display_, False);
  std::lock_guard g(traps_lock());
  traps().push_back(this);
}

XErrorTrap::~XErrorTrap() {
  // The trap is still listed during this sync, so late errors of its own requests end up in it.
  if (display_) XSync(display_, False);
  std::lock_guard g(traps_lock());
  auto& all = traps();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

int XErrorTrap::error() {
  if (display_) XSync(display_, False);
  return code_.load();
}

}  // namespace plat::backend
