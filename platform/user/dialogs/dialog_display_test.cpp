// The dialog manager's keyboard on a real display, in this process: each case on an X
// server of its own, with and without Debian's openbox window manager, real keys through
// xdotool. The focus comes back to the control that had it when a dialog above closes
// and when the window manager gives the program the focus again; a dialog made hidden
// and shown later takes the keys at once; Alt+letter presses or focuses its control.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "kernel/state.h"
#include "testing/programs/xdisplay.h"
#include "user/dialogs/dialog_focus_fixture.h"
#include "winapi.h"

// After the platform's headers: Xlib's macros (None, Success ...) would clash with theirs.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

using plat::testing::eventually;
using namespace plat::testing::focus;

// Another client of the display: whether this process shows a window, and a plain
// window of its own that stands for another program's.
class Other {
 public:
  Other() : d_(XOpenDisplay(nullptr)) {}
  ~Other() {
    if (d_ && win_) XDestroyWindow(d_, win_);
    if (d_) XCloseDisplay(d_);
  }
  Other(const Other&) = delete;
  Other& operator=(const Other&) = delete;
  bool ok() const { return d_ != nullptr; }

  // A viewable window of this process, or 0.
  unsigned long ours() { return find(DefaultRootWindow(d_)); }

  // Maps a window of this client; a window manager gives it the focus.
  void show_window() {
    win_ = XCreateSimpleWindow(d_, DefaultRootWindow(d_), 300, 300, 200, 120, 0, 0, 0xFFFFFF);
    XStoreName(d_, win_, "Another program");
    XMapRaised(d_, win_);
    XSync(d_, False);
  }
  void end_window() {
    if (win_) XDestroyWindow(d_, win_);
    win_ = 0;
    XSync(d_, False);
  }

 private:
  unsigned long find(Window parent) {
    Window root = 0, up = 0, *kids = nullptr;
    unsigned n = 0;
    unsigned long found = 0;
    if (!XQueryTree(d_, parent, &root, &up, &kids, &n)) return 0;
    for (unsigned i = 0; i < n && !found; ++i) {
      XWindowAttributes a{};
      if (!XGetWindowAttributes(d_, kids[i], &a) || a.map_state != IsViewable || a.override_redirect) continue;
      Atom type = 0;
      int format = 0;
      unsigned long items = 0, after = 0;
      unsigned char* data = nullptr;
      long pid = -1;
      if (XGetWindowProperty(d_, kids[i], XInternAtom(d_, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL, &type,
                             &format, &items, &after, &data) == Success &&
          data && items == 1 && format == 32)
        pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
      if (data) XFree(data);
      found = pid == ::getpid() ? kids[i] : find(kids[i]);  // a frame holds its client
    }
    if (kids) XFree(kids);
    return found;
  }

  Display* d_ = nullptr;
  Window win_ = 0;
};

// What the dialogs saw, shared with the thread that types.
struct Seen {
  std::atomic<HWND> setup{nullptr};
  std::atomic<bool> setup_active{false};
  std::atomic<bool> fame_active{false};
  std::atomic<bool> fame_gone{false};
  // At the end.
  std::string field;
  int focus = 0;
  bool checked = false;
  bool caption_active = false;
  bool ended = false;
};
Seen* g_seen = nullptr;

INT_PTR CALLBACK fame_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG: return TRUE;
    case WM_ACTIVATE: g_seen->fame_active = LOWORD(wp) != WA_INACTIVE; return FALSE;
    case WM_DESTROY: g_seen->fame_gone = true; return FALSE;
    case WM_COMMAND:
      if (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL) {
        EndDialog(dlg, LOWORD(wp));
        return TRUE;
      }
      return FALSE;
    default: return FALSE;
  }
}

// Records how the dialog ends; the dialog also ends (without a record) when it gets
// WM_APP from the test, should the keys not have ended it.
INT_PTR CALLBACK setup_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
  Seen* s = g_seen;
  switch (msg) {
    case WM_INITDIALOG: s->setup = dlg; return TRUE;
    case WM_ACTIVATE: s->setup_active = LOWORD(wp) != WA_INACTIVE; return FALSE;
    case WM_NCACTIVATE:
      if (!s->ended) s->caption_active = wp != 0;  // not as the dialog goes
      return FALSE;
    case WM_APP:
      s->ended = true;
      EndDialog(dlg, -2);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wp)) {
        case kFame:
          g_seen->fame_gone = false;
          DialogBox(nullptr, "FAME", dlg, fame_proc);
          return TRUE;
        case IDOK:
        case IDCANCEL: {
          char buf[64];
          GetDlgItemText(dlg, kEdit, buf, sizeof buf);
          s->field = buf;
          s->focus = GetDlgCtrlID(GetFocus());
          s->checked = IsDlgButtonChecked(dlg, kCheck) == BST_CHECKED;
          s->ended = true;
          EndDialog(dlg, LOWORD(wp));
          return TRUE;
        }
      }
      return FALSE;
    default: return FALSE;
  }
}

class DialogKeysOnDisplay : public plat::testing::OwnDisplayTest {
 protected:
  void TearDown() override {
    OwnDisplayTest::TearDown();
    g_seen = nullptr;
  }

  // Runs the "SETUP" dialog on this thread while `keys` types on another, once the
  // dialog shows on the display under the pointer. Should the dialog outlive the keys by
  // 20 s, the test ends it; false then. `later`: kwentray's way, a dialog made hidden
  // with CreateDialog, activated while hidden (as before a tray menu) and then shown
  // with ShowWindow and SetForegroundWindow, its messages through IsDialogMessage.
  bool run_setup(Seen& seen, const std::function<void(Other&)>& keys, bool later = false) {
    g_seen = &seen;
    std::atomic<bool> done{false}, rescued{false};
    std::thread typist([&] {
      Other other;
      unsigned long ours = 0;
      if (other.ok() && eventually([&] { return seen.setup_active.load() && (ours = other.ours()) != 0; }, 20000)) {
        // Without a window manager the keys go to the window under the pointer.
        xdotool({"mousemove", "--window", std::to_string(ours), "5", "5"});
        keys(other);
      }
      if (!eventually([&] { return done.load(); }, 20000)) {
        rescued = true;
        PostMessage(seen.setup.load(), WM_APP, 0, 0);
      }
    });
    if (!later) {
      DialogBoxParam(nullptr, "SETUP", nullptr, setup_proc, 0);
    } else if (HWND dlg = CreateDialogParam(nullptr, "SETUP", nullptr, setup_proc, 0)) {
      SetForegroundWindow(dlg);
      ShowWindow(dlg, SW_SHOW);
      SetForegroundWindow(dlg);
      MSG m;
      while (!seen.ended && GetMessage(&m, nullptr, 0, 0) > 0)
        if (!IsDialogMessage(dlg, &m)) {
          TranslateMessage(&m);
          DispatchMessage(&m);
        }
      DestroyWindow(dlg);
    }
    done = true;
    typist.join();
    return !rescued;
  }

};

// quelbrin's way: Shift+Tab to the button, Space opens a dialog over the settings,
// Escape closes it, and the 7 typed then goes to the button again (not into the first
// field), which keeps the focus.
TEST_F(DialogKeysOnDisplay, FocusComesBackWhenADialogAboveCloses) {
  for (bool wm : {false, true}) {
    SCOPED_TRACE(wm ? "openbox" : "no window manager");
    std::string why;
    if (!own_display(wm, &why)) GTEST_SKIP() << "no display of its own for this test: " << why;
    add_dialogs();
    Seen seen;
    bool ok = run_setup(seen, [&](Other&) {
      xdotool({"key", "shift+Tab"});
      xdotool({"key", "space"});
      if (!eventually([&] { return seen.fame_active.load(); }, 20000)) return;
      xdotool({"key", "Escape"});
      if (!eventually([&] { return seen.fame_gone.load() && seen.setup_active.load(); }, 20000)) return;
      xdotool({"type", "7"});
      xdotool({"key", "Escape"});
    });
    EXPECT_TRUE(ok) << "the keys did not end the dialog";
    EXPECT_EQ(seen.field, "");
    EXPECT_EQ(seen.focus, kFame);
  }
}

// Under openbox, the dialog loses the focus to another program's window and gets it
// back (Alt+Tab, or that window ending): its caption is active again and Space presses
// the control that had the focus.
TEST_F(DialogKeysOnDisplay, ADialogActivatedAgainByTheWindowManagerTakesTheKeys) {
  for (bool alt_tab : {true, false}) {
    SCOPED_TRACE(alt_tab ? "Alt+Tab back" : "the other window ends");
    std::string why;
    if (!own_display(true, &why)) GTEST_SKIP() << "no display of its own for this test: " << why;
    add_dialogs();
    Seen seen;
    bool back = false;
    bool ok = run_setup(seen, [&](Other& other) {
      xdotool({"key", "Tab"});
      other.show_window();
      if (!eventually([&] { return !seen.setup_active.load(); }, 20000)) return;
      if (alt_tab)
        xdotool({"key", "alt+Tab"});
      else
        other.end_window();
      back = eventually([&] { return seen.setup_active.load(); }, 20000);
      xdotool({"key", "space"});
      xdotool({"key", "Escape"});
    });
    EXPECT_TRUE(back) << "the dialog was not activated again";
    EXPECT_TRUE(ok) << "the keys did not end the dialog";
    EXPECT_TRUE(seen.caption_active);
    EXPECT_TRUE(seen.checked);
    EXPECT_EQ(seen.focus, kCheck);
  }
}

// A dialog made hidden and shown later takes the keys at its first showing: Tab goes
// from its first tab stop to the next, Space presses it, Escape cancels.
TEST_F(DialogKeysOnDisplay, ADialogShownAfterItsCreationTakesTheKeys) {
  for (bool wm : {false, true}) {
    SCOPED_TRACE(wm ? "openbox" : "no window manager");
    std::string why;
    if (!own_display(wm, &why)) GTEST_SKIP() << "no display of its own for this test: " << why;
    add_dialogs();
    Seen seen;
    bool ok = run_setup(
        seen,
        [&](Other&) {
          xdotool({"key", "Tab"});
          xdotool({"key", "space"});
          xdotool({"key", "Escape"});
        },
        true);
    EXPECT_TRUE(ok) << "the keys did not end the dialog";
    EXPECT_TRUE(seen.checked);
    EXPECT_EQ(seen.focus, kCheck);
  }
}

// Alt+R presses the check box "&Random"; Alt+I, on the label "&Interval:", puts the
// focus into the field after it, so the 7 typed next goes there.
TEST_F(DialogKeysOnDisplay, AltAndAnUnderlinedLetterPressOrFocusTheControl) {
  for (bool wm : {false, true}) {
    SCOPED_TRACE(wm ? "openbox" : "no window manager");
    std::string why;
    if (!own_display(wm, &why)) GTEST_SKIP() << "no display of its own for this test: " << why;
    add_dialogs();
    Seen seen;
    bool ok = run_setup(seen, [&](Other&) {
      xdotool({"key", "shift+Tab"});  // from the field to the last button
      xdotool({"key", "alt+r"});
      xdotool({"key", "alt+i"});
      xdotool({"type", "7"});
      xdotool({"key", "Escape"});
    });
    EXPECT_TRUE(ok) << "the keys did not end the dialog";
    EXPECT_TRUE(seen.checked);
    EXPECT_EQ(seen.field, "7");
    EXPECT_EQ(seen.focus, kEdit);
  }
}

}  // namespace
