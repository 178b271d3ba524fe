// System metrics, SystemParametersInfo (screen-saver flags recorded as events) and the
// system colours (kept by the GDI, changed here with the message every window hears).
#include <mutex>
#include <string>

#include "gdi/gdi_internal.h"
#include "gdi/syscolors.h"
#include "kernel/eventlog.h"
#include "kernel/state.h"
#include "user/frame.h"
#include "user/host.h"
#include "user/wm.h"
#include "win_gdi.h"

namespace plat::user {
namespace {

// Answers queries about the system: metrics come from the screen size, the frame constants or
// fixed numbers, and colours are passed through to the GDI. The screen-saver flags and timeout are
// the only settings stored here, in one shared object whose mutex guards each access. Setting a
// flag or the timeout also records an event, and a running saver makes input_held report true.
// Changes that other windows must hear of are stored first and broadcast afterwards.
struct Sys {
  std::mutex m;
  bool saver_running = false;
  bool saver_active = true;
  UINT saver_timeout = 900;
};

// The object is built on first use and never deleted, so the pointer held by the reset callback
// stays valid. The callback is registered once, along with it, and its values must match the
// member initialisers, or a reset would leave a different state from a fresh start.
Sys& SY() {
  static Sys* s = [] {
    auto* x = new Sys;
    plat::on_reset([x] {
      std::lock_guard g(x->m);
      x->saver_running = false;
      x->saver_active = true;
      x->saver_timeout = 900;
    });
    return x;
  }();
  return *s;
}

}  // namespace
}  // namespace plat::user

using namespace plat::user;

DWORD GetSysColor(int index) { return plat::gdi::sys_color(index); }

HBRUSH GetSysColorBrush(int index) { return plat::gdi::sys_color_brush(index); }

// Every top-level window hears of the change (a window passes it on to its controls
// itself), then everything is painted again in the new colours.
BOOL SetSysColors(int count, const int* idx, const COLORREF* colors) {
  // Null arrays are accepted only with a count of 0; such a call changes no colour but still
  // broadcasts and repaints.
  if (count < 0 || (count && (!idx || !colors))) return FALSE;
  // The table changes before the broadcast, so a handler that calls GetSysColor while processing
  // WM_SYSCOLORCHANGE already reads the new colour.
  plat::gdi::set_sys_colors(count, idx, colors);
  SendMessage(HWND_BROADCAST, WM_SYSCOLORCHANGE, 0, 0);
  // A null window means all of them, and TRUE has backgrounds erased too, since those may be drawn
  // with a system colour.
  InvalidateRect(nullptr, nullptr, TRUE);
  return TRUE;
}

// An index without a case yields 0 and sets no error, so callers can't tell it from a metric that
// is really 0, such as SM_SWAPBUTTON.
int GetSystemMetrics(int i) {
  plat::user::screen_before_backend();
  auto si = plat::gdi::screen_info();
  switch (i) {
    case SM_CXSCREEN: case SM_CXVIRTUALSCREEN: case SM_CXMAXIMIZED: case SM_CXFULLSCREEN:
      return si.width;
    case SM_CYSCREEN: case SM_CYVIRTUALSCREEN: case SM_CYMAXIMIZED: return si.height;
    case SM_CYFULLSCREEN: return si.height - frame::kCaption;
    case SM_XVIRTUALSCREEN: case SM_YVIRTUALSCREEN: return 0;
    case SM_CXVSCROLL: case SM_CYHSCROLL: case SM_CYVSCROLL: case SM_CXHSCROLL: return 16;
    case SM_CYVTHUMB: case SM_CXHTHUMB: return 16;
    // Frame sizes come from the shared frame constants rather than literals, so that metrics,
    // client insets and painted frames stay in agreement.
    case SM_CYCAPTION: return frame::kCaption;
    case SM_CXBORDER: case SM_CYBORDER: return frame::kBorder;
    case SM_CXDLGFRAME: case SM_CYDLGFRAME: return frame::kDlgFrame;
    case SM_CXFRAME: case SM_CYFRAME: return frame::kThickFrame;
    case SM_CXICON: case SM_CYICON: return 32;
    case SM_CXCURSOR: case SM_CYCURSOR: return 32;
    case SM_CYMENU: return frame::kMenu;
    case SM_MOUSEPRESENT: return 1;
    case SM_CMOUSEBUTTONS: return 3;
    case SM_SWAPBUTTON: return 0;
    case SM_CXMIN: return frame::kMinTrackWidth;
    case SM_CYMIN: return frame::kMinTrackHeight;
    case SM_CXSIZE: case SM_CYSIZE: return frame::kCaptionButton;
    case SM_CXMINTRACK: return frame::kMinTrackWidth;
    case SM_CYMINTRACK: return frame::kMinTrackHeight;
    case SM_CXDOUBLECLK: case SM_CYDOUBLECLK: return 4;
    case SM_CXICONSPACING: case SM_CYICONSPACING: return 75;
    case SM_CXEDGE: case SM_CYEDGE: return frame::kClientEdge;
    case SM_CXSMICON: case SM_CYSMICON: return 16;
    case SM_CYSMCAPTION: return frame::kSmallCaption;
    case SM_CXSMSIZE: case SM_CYSMSIZE: return 13;
    case SM_CXMENUSIZE: case SM_CYMENUSIZE: return 18;
    case SM_CXDRAG: case SM_CYDRAG: return 4;
    case SM_CMONITORS: return 1;
    case SM_MOUSEWHEELPRESENT: return 1;
  }
  return 0;
}

namespace plat::user {

// The inner block releases the mutex before hotkeys_held runs, so that call never happens with
// this lock held.
bool input_held() {
  {
    Sys& s = SY();
    std::lock_guard g(s.m);
    if (s.saver_running) return true;
  }
  return hotkeys_held();
}

}  // namespace plat::user

BOOL SystemParametersInfo(UINT action, UINT ui, PVOID pv, UINT win_ini) {
  Sys& s = SY();
  // A null pv is tolerated: the value is dropped and the action still succeeds.
  auto put_bool = [&](bool v) {
    if (pv) *static_cast<BOOL*>(pv) = v ? TRUE : FALSE;
  };
  switch (action) {
    case SPI_SETSCREENSAVERRUNNING: {
      bool old;
      {
        std::lock_guard g(s.m);
        // Reading the old flag and storing the new one under one lock keeps the pair consistent
        // between threads. With the flag clear and ui 5, pv receives FALSE and the event reads "1
        // (was 0)".
        old = s.saver_running;
        s.saver_running = ui != 0;
      }
      put_bool(old);
      plat::event(std::string("spi screensaverrunning ") + (ui ? "1" : "0") + " (was " +
                  (old ? "1" : "0") + ")");
      return TRUE;
    }
    case SPI_GETSCREENSAVERRUNNING: {
      std::lock_guard g(s.m);
      put_bool(s.saver_running);
      return TRUE;
    }
    case SPI_GETSCREENSAVEACTIVE: {
      std::lock_guard g(s.m);
      put_bool(s.saver_active);
      return TRUE;
    }
    case SPI_SETSCREENSAVEACTIVE: {
      {
        std::lock_guard g(s.m);
        s.saver_active = ui != 0;
      }
      plat::event(std::string("spi screensaveactive ") + (ui ? "1" : "0") + " flags " +
                  std::to_string(win_ini));
      // The lock is already released here: a window procedure may answer the broadcast by calling
      // SystemParametersInfo, which would deadlock on this non-recursive mutex.
      if (win_ini & SPIF_SENDWININICHANGE)
        SendMessage(HWND_BROADCAST, WM_WININICHANGE, SPI_SETSCREENSAVEACTIVE, 0);
      return TRUE;
    }
    case SPI_GETSCREENSAVETIMEOUT: {
      std::lock_guard g(s.m);
      if (pv) *static_cast<int*>(pv) = static_cast<int>(s.saver_timeout);
      return TRUE;
    }
    case SPI_SETSCREENSAVETIMEOUT: {
      std::lock_guard g(s.m);
      s.saver_timeout = ui;
      plat::event("spi screensavetimeout " + std::to_string(ui));
      return TRUE;
    }
    case SPI_GETWORKAREA: {
      // Unlike the flag queries, this one fails on a null pv. The work area is the whole screen,
      // with nothing deducted.
      if (!pv) return FALSE;
      auto si = plat::gdi::screen_info();
      *static_cast<RECT*>(pv) = {0, 0, si.width, si.height};
      return TRUE;
    }
    case SPI_GETBEEP: put_bool(true); return TRUE;
    case SPI_GETFASTTASKSWITCH: put_bool(true); return TRUE;
    case SPI_GETSHOWSOUNDS: put_bool(false); return TRUE;
    case SPI_GETLOWPOWERACTIVE:
    case SPI_GETPOWEROFFACTIVE: put_bool(false); return TRUE;
    case SPI_GETLOWPOWERTIMEOUT:
    case SPI_GETPOWEROFFTIMEOUT:
      if (pv) *static_cast<int*>(pv) = 0;
      return TRUE;
    case SPI_GETKEYBOARDDELAY:
      if (pv) *static_cast<int*>(pv) = 1;
      return TRUE;
    case SPI_GETKEYBOARDSPEED:
      if (pv) *static_cast<DWORD*>(pv) = 31;
      return TRUE;
    // These settings are logged but not kept here, so SPI_GETBEEP still answers TRUE after
    // SPI_SETBEEP with 0. Only the double-click time is passed on.
    case SPI_SETLOWPOWERACTIVE: case SPI_SETPOWEROFFACTIVE: case SPI_SETLOWPOWERTIMEOUT:
    case SPI_SETPOWEROFFTIMEOUT: case SPI_SETDESKWALLPAPER: case SPI_SETBEEP:
    case SPI_SETDOUBLECLICKTIME:
      plat::event("spi " + std::to_string(action) + " " + std::to_string(ui));
      if (action == SPI_SETDOUBLECLICKTIME) SetDoubleClickTime(ui);
      return TRUE;
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}
