// Where the dialog manager keeps the focus, headless on the virtual clock: it comes back
// to the control that had it when a dialog or message box above closes and when the
// program is activated again, a dialog shown after its creation takes the keys, and
// mnemonics press or focus their controls.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "testing/core/fixture.h"
#include "user/host.h"
#include "user/script.h"
#include "user/dialogs/dialog_focus_fixture.h"
#include "winapi.h"

namespace {

using namespace plat::testing::focus;

class DialogFocus : public plat::testing::TempRoot {
 protected:
  void TearDown() override {
    plat::script::clear();
    TempRoot::TearDown();
  }
  // Runs `text` as the process's script, its times counted from now.
  void script(const std::string& text) {
    std::string shifted;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
      unsigned long at = 0;
      int used = 0;
      if (std::sscanf(line.c_str(), "at %lu %n", &at, &used) == 1 && used > 0)
        line = "at " + std::to_string(at + GetTickCount()) + " " + line.substr(static_cast<std::size_t>(used));
      shifted += line + "\n";
    }
    plat::script::Script s;
    std::string err;
    ASSERT_TRUE(plat::script::parse(shifted, s, err)) << err;
    plat::script::install(std::move(s));
  }
};

// What the settings dialog saw when it closed.
struct Seen {
  std::string field;
  int focus = 0;       // the control with the focus at the end
  int marked = 0;      // push buttons drawn as the default one
  bool checked = false;
  int clicked = 0;     // "Ask" and "Fame" pressed
  bool caption_active = false;  // the last WM_NCACTIVATE
  UINT_PTR gain_at = 0;         // a timer that gives the program the focus back, or 0
  bool init_focus = true;       // what WM_INITDIALOG answers
  bool ended = false;
};

INT_PTR CALLBACK fame_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
  if (msg == WM_INITDIALOG) return TRUE;
  if (msg == WM_COMMAND && (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL)) {
    EndDialog(dlg, LOWORD(wp));
    return TRUE;
  }
  return FALSE;
}

INT_PTR CALLBACK setup_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  auto* s = reinterpret_cast<Seen*>(GetWindowLongPtr(dlg, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG:
      SetWindowLongPtr(dlg, DWLP_USER, lp);
      s = reinterpret_cast<Seen*>(lp);
      if (s->gain_at) SetTimer(dlg, 1, static_cast<UINT>(s->gain_at), nullptr);
      SetTimer(dlg, 2, 5000, nullptr);  // ends the dialog should the keys not have
      return s->init_focus;
    case WM_TIMER: {
      if (wp == 2) {
        KillTimer(dlg, 2);
        s->ended = true;
        EndDialog(dlg, -2);
        return TRUE;
      }
      // The window manager gives the program's window the focus again.
      KillTimer(dlg, 1);
      plat::backend::InputEvent e;
      e.kind = plat::backend::InputEvent::FocusGained;
      plat::user::inject(e);
      return TRUE;
    }
    case WM_NCACTIVATE:
      if (s && !s->ended) s->caption_active = wp != 0;  // not as the dialog goes
      return FALSE;
    case WM_COMMAND:
      switch (LOWORD(wp)) {
        case kFame:
          ++s->clicked;
          DialogBox(nullptr, "FAME", dlg, fame_proc);
          return TRUE;
        case kAsk:
          ++s->clicked;
          MessageBox(dlg, "Really?", "Setup", MB_OK);
          return TRUE;
        case IDOK:
        case IDCANCEL: {
          char buf[64];
          GetDlgItemText(dlg, kEdit, buf, sizeof buf);
          s->field = buf;
          s->focus = GetDlgCtrlID(GetFocus());
          s->checked = IsDlgButtonChecked(dlg, kCheck) == BST_CHECKED;
          for (int id : {IDOK, IDCANCEL, kAsk, kFame})
            if (SendDlgItemMessage(dlg, id, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON) ++s->marked;
          s->ended = true;
          EndDialog(dlg, LOWORD(wp));
          return TRUE;
        }
      }
      return FALSE;
    default:
      return FALSE;
  }
}

// After a modal dialog or a message box over the dialog closes, the control that opened
// it has the focus again: keys go to it, not to the first field, and only it is marked.
TEST_F(DialogFocus, FocusComesBackWhenADialogAboveCloses) {
  add_dialogs();
  struct Case {
    const char* what;
    const char* script;
    int control;
  } cases[] = {
      {"dialog", "at 100 key Shift+Tab\nat 200 key Space\nat 300 key Escape\nat 400 text 7\nat 500 key Escape\n",
       kFame},
      {"message box",
       "at 100 key Shift+Tab\nat 110 key Shift+Tab\nat 200 key Space\nat 300 dlg click 1\nat 400 text 7\n"
       "at 500 key Escape\n",
       kAsk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    script(c.script);
    Seen s;
    EXPECT_EQ(DialogBoxParam(nullptr, "SETUP", nullptr, setup_proc, reinterpret_cast<LPARAM>(&s)), IDCANCEL);
    EXPECT_EQ(s.clicked, 1);
    EXPECT_EQ(s.field, "");
    EXPECT_EQ(s.focus, c.control);
    EXPECT_EQ(s.marked, 1);
  }
}

// A program that the window manager deactivates and activates again (Alt+Tab away and
// back) has its caption active again and its focus where it was; keys work at once.
TEST_F(DialogFocus, ADialogActivatedAgainHasItsFocusBack) {
  add_dialogs();
  script("at 100 key Tab\nat 200 away\nat 250 text 5\nat 400 key Space\nat 500 key Escape\n");
  Seen s;
  s.gain_at = 300;
  EXPECT_EQ(DialogBoxParam(nullptr, "SETUP", nullptr, setup_proc, reinterpret_cast<LPARAM>(&s)), IDCANCEL);
  EXPECT_EQ(s.field, "");      // nothing is active while the program is away: the 5 goes nowhere
  EXPECT_TRUE(s.checked);      // Space pressed "Random" again
  EXPECT_EQ(s.focus, kCheck);
  EXPECT_TRUE(s.caption_active);
}

// kwentray's Properties: made hidden with CreateDialog at start-up, activated while
// hidden (as before its tray menu), then shown with ShowWindow and SetForegroundWindow.
// At its first showing Tab, Space and Escape work, from its first tab stop.
TEST_F(DialogFocus, ADialogShownAfterItsCreationTakesTheKeys) {
  add_dialogs();
  for (bool init_focus : {true, false}) {
    SCOPED_TRACE(init_focus ? "WM_INITDIALOG sets the focus" : "WM_INITDIALOG sets none");
    Seen s;
    s.init_focus = init_focus;
    HWND dlg = CreateDialogParam(nullptr, "SETUP", nullptr, setup_proc, reinterpret_cast<LPARAM>(&s));
    ASSERT_NE(dlg, nullptr);
    ASSERT_FALSE(IsWindowVisible(dlg));
    SetForegroundWindow(dlg);
    ShowWindow(dlg, SW_SHOW);
    SetForegroundWindow(dlg);
    script("at 100 key Tab\nat 200 key Space\nat 300 key Escape\n");
    MSG m;
    while (!s.ended && GetMessage(&m, nullptr, 0, 0) > 0)
      if (!IsDialogMessage(dlg, &m)) {
        TranslateMessage(&m);
        DispatchMessage(&m);
      }
    EXPECT_TRUE(s.ended);
    EXPECT_TRUE(s.checked);
    EXPECT_EQ(s.focus, kCheck);
    DestroyWindow(dlg);
  }
}

// A letter alone is a mnemonic while the focused control takes no characters (a
// button), and typed text where it does (the field).
TEST_F(DialogFocus, ALetterAloneIsAMnemonicWhereTheFocusTakesNoCharacters) {
  add_dialogs();
  script("at 100 key Shift+Tab\nat 200 text r\nat 300 key Alt+I\nat 400 text ri\nat 500 key Escape\n");
  Seen s;
  EXPECT_EQ(DialogBoxParam(nullptr, "SETUP", nullptr, setup_proc, reinterpret_cast<LPARAM>(&s)), IDCANCEL);
  EXPECT_TRUE(s.checked);
  EXPECT_EQ(s.field, "ri");
  EXPECT_EQ(s.focus, kEdit);
}

}  // namespace
