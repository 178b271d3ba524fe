// Display power states: the X server's DPMS extension on a real display, a simulated
// display headless.
#include "shell/display_power.h"

#include <X11/Xlib.h>
#include <X11/extensions/dpms.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

#include "kernel/eventlog.h"
#include "kernel/state.h"

// From user/host.h, which cannot come in beside the X11 headers (both name BOOL).
namespace plat::user {
bool headless();
}

namespace plat::power {
namespace {

struct Power {
  std::mutex m;
  int state = kOn;
};

Power& P() {
  static Power* p = [] {
    auto* x = new Power;
    plat::on_reset([x] {
      std::lock_guard g(x->m);
      x->state = kOn;
    });
    return x;
  }();
  return *p;
}

const char* state_name(int code) {
  switch (code) {
    case kOn: return "on";
    case kStandby: return "standby";
    case kSuspend: return "suspend";
    case kOff: return "off";
    default: return nullptr;
  }
}

unsigned bit_of(int code) {
  return code == kStandby ? kCanStandby : code == kSuspend ? kCanSuspend : code == kOff ? kCanOff : 0;
}

// The simulated display serves headless runs and any run that sets SAVERS_DPMS.
bool simulated() { return std::getenv("SAVERS_DPMS") || plat::user::headless(); }

unsigned simulated_capabilities() {
  const char* spec = std::getenv("SAVERS_DPMS");
  if (!spec) return kCanStandby | kCanSuspend | kCanOff | kVersion10;
  return parse_simulated(spec);
}

// A connection to the X server for one request; the extension's answers are per call.
struct XConn {
  Display* d = XOpenDisplay(nullptr);
  ~XConn() {
    if (d) XCloseDisplay(d);
  }
  bool has_dpms() {
    int ev = 0, err = 0;
    return d && DPMSQueryExtension(d, &ev, &err) && DPMSCapable(d);
  }
};

CARD16 x_level(int code) {
  switch (code) {
    case kStandby: return DPMSModeStandby;
    case kSuspend: return DPMSModeSuspend;
    case kOff: return DPMSModeOff;
    default: return DPMSModeOn;
  }
}

}  // namespace

unsigned parse_simulated(std::string_view spec) {
  unsigned caps = 0;
  std::size_t i = 0;
  while (i <= spec.size()) {
    std::size_t e = spec.find_first_of(", +", i);
    if (e == std::string_view::npos) e = spec.size();
    std::string_view w = spec.substr(i, e - i);
    i = e + 1;
    if (w.empty()) continue;
    if (w == "standby") caps |= kCanStandby;
    else if (w == "suspend") caps |= kCanSuspend;
    else if (w == "off") caps |= kCanOff;
    else if (w != "none")
      std::fprintf(stderr, "SAVERS_DPMS: unknown state '%.*s' (standby, suspend, off or none)\n",
                   static_cast<int>(w.size()), w.data());
  }
  return caps ? caps | kVersion10 : 0;
}

unsigned capabilities() {
  if (simulated()) return simulated_capabilities();
  XConn x;
  // The extension offers all three states on a display that is capable.
  if (x.has_dpms()) return kCanStandby | kCanSuspend | kCanOff | kVersion10;
  // A program that finds no state refuses to start or greys every state out; the
  // user learns why once.
  static std::once_flag said;
  std::call_once(said, [] {
    std::fputs("no display power management on this display (the X server offers no DPMS); "
               "SAVERS_DPMS=standby,suspend,off simulates it\n",
               stderr);
  });
  return 0;
}

int set_state(int code) {
  const char* name = state_name(code);
  if (!name) {
    plat::event("power " + std::to_string(code) + " -> refused");
    return -1;
  }
  bool ok;
  if (simulated()) {
    ok = code == kOn || (simulated_capabilities() & bit_of(code));
  } else {
    XConn x;
    ok = x.has_dpms();
    if (ok) {
      // Forcing a level needs DPMS switched on; turning the display back on does not.
      if (code != kOn) DPMSEnable(x.d);
      ok = DPMSForceLevel(x.d, x_level(code));
      XSync(x.d, False);
    }
  }
  if (ok) {
    Power& p = P();
    std::lock_guard g(p.m);
    p.state = code;
  }
  plat::event(std::string("power ") + name + (ok ? "" : " -> refused"));
  return ok ? 0 : -1;
}

int state() {
  Power& p = P();
  std::lock_guard g(p.m);
  return p.state;
}

}  // namespace plat::power
