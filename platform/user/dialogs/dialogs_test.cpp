// Dialogs, controls, message boxes and resources, driven headless on the virtual clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "testing/core/fixture.h"
#include "user/dialogs/caption_check.h"
#include "user/script.h"
#include "winapi.h"

namespace {

using plat::res::DialogItem;
using plat::res::DialogTemplate;

constexpr DWORD kDlgStyle = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_CENTER;

class DialogTest : public plat::testing::TempRoot {
 protected:
  void TearDown() override {
    plat::script::clear();
    TempRoot::TearDown();
  }
  // Runs `text` as the process's script.
  void script(const std::string& text) {
    plat::script::Script s;
    std::string err;
    ASSERT_TRUE(plat::script::parse(text, s, err)) << err;
    plat::script::install(std::move(s));
  }
  std::vector<std::string> events_with(const std::string& prefix) {
    std::vector<std::string> out;
    for (auto& e : events())
      if (e.rfind(prefix, 0) == 0) out.push_back(e);
    return out;
  }
};

// ---- A settings dialog filled and confirmed by a script ----------------------------------
struct Settings {
  std::string name;
  bool sound = false;
  int speed = 0;  // 203..205
  std::string picture;
  int changes = 0;  // EN_CHANGE of the name field
  int focus_at_ok = 0;
};

void add_settings_dialog() {
  DialogTemplate t;
  t.style = kDlgStyle;
  t.cx = 200;
  t.cy = 140;
  t.caption = "Options";
  t.items = {
      {"STATIC", "&Name:", -1, SS_LEFT, 0, 7, 9, 30, 8},
      {"EDIT", "", 101, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 0, 40, 7, 100, 12},
      {"BUTTON", "&Sound", 102, BS_AUTOCHECKBOX | WS_TABSTOP, 0, 7, 25, 60, 10},
      {"BUTTON", "Slow", 203, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 0, 7, 40, 50, 10},
      {"BUTTON", "Medium", 204, BS_AUTORADIOBUTTON, 0, 7, 52, 50, 10},
      {"BUTTON", "Fast", 205, BS_AUTORADIOBUTTON, 0, 7, 64, 50, 10},
      {"LISTBOX", "", 106, LBS_SORT | LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP | WS_GROUP, 0, 70, 40,
       80, 50},
      {"BUTTON", "Disabled", 107, BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED, 0, 70, 95, 50, 14},
      {"BUTTON", "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 0, 143, 7, 50, 14},
      {"BUTTON", "Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 0, 143, 24, 50, 14},
  };
  plat::res::add_dialog("OPTIONS", t);
}

INT_PTR CALLBACK settings_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  auto* s = reinterpret_cast<Settings*>(GetWindowLongPtr(dlg, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG:
      SetWindowLongPtr(dlg, DWLP_USER, lp);
      for (const char* p : {"Gamma", "alpha", "Beta"}) SendDlgItemMessage(dlg, 106, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(p));
      CheckRadioButton(dlg, 203, 205, 203);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wp) == 101 && HIWORD(wp) == EN_CHANGE) s->changes++;
      if (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL) {
        char buf[81];
        GetDlgItemText(dlg, 101, buf, sizeof buf);
        s->name = buf;
        s->sound = IsDlgButtonChecked(dlg, 102) == BST_CHECKED;
        for (int id = 203; id <= 205; ++id)
          if (IsDlgButtonChecked(dlg, id)) s->speed = id;
        LRESULT sel = SendDlgItemMessage(dlg, 106, LB_GETCURSEL, 0, 0);
        if (sel >= 0) {
          SendDlgItemMessage(dlg, 106, LB_GETTEXT, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(buf));
          s->picture = buf;
        }
        s->focus_at_ok = GetDlgCtrlID(GetFocus());
        EndDialog(dlg, LOWORD(wp));
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

TEST_F(DialogTest, ScriptFillsAndConfirmsADialog) {
  add_settings_dialog();
  script(
      "at 100 dlg set 101 \"hello\"\n"
      "at 110 dlg check 102\n"
      "at 120 dlg check 204\n"
      "at 130 dlg select 106 \"beta\"\n"
      "at 140 dlg click 1\n");
  Settings s;
  INT_PTR r = DialogBoxParam(nullptr, "OPTIONS", nullptr, settings_proc, reinterpret_cast<LPARAM>(&s));
  EXPECT_EQ(r, IDOK);
  EXPECT_EQ(s.name, "hello");
  EXPECT_GE(s.changes, 1);
  EXPECT_TRUE(s.sound);
  EXPECT_EQ(s.speed, 204);  // the group's other buttons were cleared
  EXPECT_EQ(s.picture, "Beta");
}

TEST_F(DialogTest, EscapeCancelsAndEnterPressesTheDefaultButton) {
  add_settings_dialog();
  {
    script("at 100 text typed\nat 200 key Escape\n");
    Settings s;
    EXPECT_EQ(DialogBoxParam(nullptr, "OPTIONS", nullptr, settings_proc, reinterpret_cast<LPARAM>(&s)), IDCANCEL);
    EXPECT_EQ(s.name, "typed");  // the first tab stop, the edit, had the focus
  }
  {
    script("at 100 key Enter\n");
    Settings s;
    EXPECT_EQ(DialogBoxParam(nullptr, "OPTIONS", nullptr, settings_proc, reinterpret_cast<LPARAM>(&s)), IDOK);
  }
}

TEST_F(DialogTest, TabWalksTheTabStopsAndSkipsDisabledOnes) {
  add_settings_dialog();
  // edit -> check box -> checked radio (203) -> list -> (disabled skipped) OK -> Cancel;
  // back once: OK.
  script(
      "at 100 key Tab\nat 110 key Tab\nat 120 key Tab\nat 130 key Tab\nat 140 key Tab\n"
      "at 150 key Shift+Tab\nat 200 key Escape\n");
  Settings s;
  DialogBoxParam(nullptr, "OPTIONS", nullptr, settings_proc, reinterpret_cast<LPARAM>(&s));
  EXPECT_EQ(s.focus_at_ok, IDOK);
}

TEST_F(DialogTest, ArrowsMoveWithinARadioGroup) {
  add_settings_dialog();
  script("at 100 key Tab\nat 110 key Tab\nat 120 key Down\nat 130 key Down\nat 200 key Escape\n");
  Settings s;
  DialogBoxParam(nullptr, "OPTIONS", nullptr, settings_proc, reinterpret_cast<LPARAM>(&s));
  EXPECT_EQ(s.speed, 205);
  EXPECT_EQ(s.focus_at_ok, 205);
}

TEST_F(DialogTest, AltMnemonicsClickAndFocus) {
  add_settings_dialog();
  // Alt+S clicks "&Sound"; Alt+N, on the label "&Name:", focuses the edit after it.
  script("at 100 key Tab\nat 110 key Alt+S\nat 120 key Alt+N\nat 200 dlg click 1\n");
  Settings s;
  EXPECT_EQ(DialogBoxParam(nullptr, "OPTIONS", nullptr, settings_proc, reinterpret_cast<LPARAM>(&s)), IDOK);
  EXPECT_TRUE(s.sound);
  EXPECT_EQ(s.focus_at_ok, 101);
}

// The owner is disabled while a modal dialog runs, and its timers keep firing.
int g_owner_timers = 0;
bool g_owner_enabled_during = true;
LRESULT CALLBACK owner_proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_TIMER) {
    ++g_owner_timers;
    g_owner_enabled_during = g_owner_enabled_during && IsWindowEnabled(h);
    return 0;
  }
  return DefWindowProc(h, m, wp, lp);
}

TEST_F(DialogTest, OwnerIsDisabledAndItsTimersFireDuringAModalDialog) {
  add_settings_dialog();
  WNDCLASS wc{};
  wc.lpfnWndProc = owner_proc;
  wc.lpszClassName = "DialogTestTimerOwner";
  RegisterClass(&wc);
  HWND owner = CreateWindowEx(0, "DialogTestTimerOwner", "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200,
                              nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(owner);
  SetTimer(owner, 1, 100, nullptr);
  script("at 1050 dlg click 2\n");
  Settings s;
  EXPECT_EQ(DialogBoxParam(nullptr, "OPTIONS", owner, settings_proc, reinterpret_cast<LPARAM>(&s)), IDCANCEL);
  EXPECT_GE(g_owner_timers, 9);
  EXPECT_FALSE(g_owner_enabled_during);
  EXPECT_TRUE(IsWindowEnabled(owner));
  KillTimer(owner, 1);
  DestroyWindow(owner);
}

TEST_F(DialogTest, UnknownControlClassFailsCleanly) {
  DialogTemplate t;
  t.style = kDlgStyle;
  t.cx = 100;
  t.cy = 50;
  t.items = {{"BUTTON", "OK", IDOK, BS_PUSHBUTTON, 0, 5, 5, 40, 14},
             {"NoSuchClass", "", 100, 0, 0, 5, 25, 40, 14}};
  plat::res::add_dialog(77, t);
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "DialogTestOwner";
  RegisterClass(&wc);
  HWND owner = CreateWindowEx(0, "DialogTestOwner", "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100,
                              nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(owner);
  EXPECT_EQ(DialogBoxParam(nullptr, MAKEINTRESOURCE(77), owner, settings_proc, 0), -1);
  EXPECT_TRUE(IsWindowEnabled(owner));
  EXPECT_EQ(CreateDialogParam(nullptr, MAKEINTRESOURCE(77), owner, settings_proc, 0), nullptr);
  EXPECT_EQ(DialogBoxParam(nullptr, "MISSING", owner, settings_proc, 0), -1);
  DestroyWindow(owner);
}

// ---- Message boxes ------------------------------------------------------------------------
TEST_F(DialogTest, MessageBoxAnswersWithItsDefaultButtonHeadless) {
  EXPECT_EQ(MessageBox(nullptr, "Save changes?", "Editor", MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2), IDNO);
  EXPECT_EQ(MessageBox(nullptr, "Done", nullptr, MB_OK), IDOK);
  EXPECT_EQ(MessageBox(nullptr, "x", "c", MB_OKCANCEL | MB_DEFBUTTON3), IDOK);  // no third button
  auto ev = events_with("messagebox");
  ASSERT_EQ(ev.size(), 3u);
  EXPECT_EQ(ev[0], "messagebox Editor | Save changes? -> IDNO");
  EXPECT_EQ(ev[1], "messagebox Error | Done -> IDOK");
}

TEST_F(DialogTest, ScriptAnswersAMessageBox) {
  script("at 500 dlg click 7\n");
  EXPECT_EQ(MessageBox(nullptr, "Quit?", "Saver", MB_YESNO | MB_ICONQUESTION), IDNO);
  script("at 900 key Escape\n");
  EXPECT_EQ(MessageBox(nullptr, "Hi", "Only OK", MB_OK), IDOK);  // Escape on a lone OK
  script("at 1500 key Enter\n");
  EXPECT_EQ(MessageBox(nullptr, "Retry?", "Disk", MB_RETRYCANCEL | MB_DEFBUTTON2), IDCANCEL);  // focus on default
  auto ev = events_with("messagebox");
  ASSERT_EQ(ev.size(), 3u);
  EXPECT_EQ(ev[0], "messagebox Saver | Quit? -> IDNO");
}

// ---- Edit controls ------------------------------------------------------------------------
class EditTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    InitCommonControls();
    parent_ = CreateWindowEx(0, "#32770", "host", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr,
                             nullptr, nullptr);
    ASSERT_TRUE(parent_);
  }
  void TearDown() override {
    DestroyWindow(parent_);
    DialogTest::TearDown();
  }
  HWND edit(DWORD style, const char* text = "") {
    return CreateWindowEx(WS_EX_CLIENTEDGE, "EDIT", text, WS_CHILD | WS_VISIBLE | style, 5, 5, 150, 20, parent_,
                          reinterpret_cast<HMENU>(static_cast<LONG_PTR>(++id_)), nullptr, nullptr);
  }
  static void type(HWND e, const std::string& s) {
    for (char c : s) SendMessage(e, WM_CHAR, static_cast<unsigned char>(c), 1);
  }
  static std::string text(HWND e) {
    char buf[256];
    GetWindowText(e, buf, sizeof buf);
    return buf;
  }
  HWND parent_ = nullptr;
  int id_ = 100;
};

TEST_F(EditTest, StylesShapeWhatIsTyped) {
  struct Case {
    DWORD style;
    int limit;
    const char* typed;
    const char* expect;
  } cases[] = {
      {ES_UPPERCASE, 0, "abc Def", "ABC DEF"},
      {ES_LOWERCASE, 0, "AbC", "abc"},
      {ES_NUMBER, 0, "1a2b3", "123"},
      {0, 3, "abcdef", "abc"},
      {ES_PASSWORD, 0, "secret", "secret"},  // the text stays; only the display masks it
      {0, 0, "ab\bc", "ac"},                 // backspace
  };
  for (const Case& c : cases) {
    HWND e = edit(c.style);
    ASSERT_TRUE(e);
    if (c.limit) SendMessage(e, EM_LIMITTEXT, static_cast<WPARAM>(c.limit), 0);
    type(e, c.typed);
    EXPECT_EQ(text(e), c.expect) << c.typed;
  }
  HWND p = edit(ES_PASSWORD);
  EXPECT_EQ(SendMessage(p, EM_GETPASSWORDCHAR, 0, 0), '*');
  HWND limited = edit(0, "longer than three");  // WM_SETTEXT is not limited
  SendMessage(limited, EM_LIMITTEXT, 3, 0);
  EXPECT_EQ(text(limited), "longer than three");
}

TEST_F(EditTest, SelectionAndReplace) {
  HWND e = edit(ES_AUTOHSCROLL, "hello world");
  SendMessage(e, EM_SETSEL, 0, 5);
  DWORD s = 0, f = 0;
  SendMessage(e, EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&f));
  EXPECT_EQ(s, 0u);
  EXPECT_EQ(f, 5u);
  SendMessage(e, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("goodbye"));
  EXPECT_EQ(text(e), "goodbye world");
  SendMessage(e, EM_SETSEL, 0, -1);
  type(e, "x");
  EXPECT_EQ(text(e), "x");
  SendMessage(e, EM_UNDO, 0, 0);
  EXPECT_EQ(text(e), "goodbye world");
  HWND m = edit(ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN);
  type(m, "one\rtwo\rthree");
  EXPECT_EQ(text(m), "one\r\ntwo\r\nthree");
  EXPECT_EQ(SendMessage(m, EM_GETLINECOUNT, 0, 0), 3);
  EXPECT_EQ(SendMessage(m, EM_LINEINDEX, 2, 0), 10);
}

// The left- and rightmost columns of the screen holding `ink` inside a window's client area.
std::pair<int, int> ink_columns(HWND w, COLORREF ink) {
  RECT rc;
  GetClientRect(w, &rc);
  POINT o{0, 0};
  ClientToScreen(w, &o);
  HDC dc = GetDC(nullptr);
  int first = -1, last = -1;
  for (int x = 0; x < rc.right; ++x)
    for (int y = 0; y < rc.bottom; ++y)
      if (GetPixel(dc, o.x + x, o.y + y) == ink) {
        if (first < 0) first = x;
        last = x;
        break;
      }
  ReleaseDC(nullptr, dc);
  return {first, last};
}

TEST_F(EditTest, TextScrollsNoFurtherThanItOverflows) {
  // A single-line edit (and a combo box's edit) whose text is a little too long shows
  // its end at the right edge when the caret goes to the end, without room after it;
  // made wide enough, it shows the text from its start again.
  HWND e = edit(ES_AUTOHSCROLL);
  RECT rc;
  GetClientRect(e, &rc);
  HDC dc = GetDC(e);
  HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
  std::string s = "[R] Saved Sound Settings";
  SIZE sz{};
  for (GetTextExtentPoint32(dc, s.c_str(), static_cast<int>(s.size()), &sz); sz.cx < rc.right;
       GetTextExtentPoint32(dc, s.c_str(), static_cast<int>(s.size()), &sz))
    s += "x";
  SelectObject(dc, old);
  ReleaseDC(e, dc);
  SetWindowText(e, s.c_str());
  SendMessage(e, EM_SETSEL, 0, -1);
  UpdateWindow(parent_);
  const COLORREF ink = GetSysColor(COLOR_WINDOWTEXT);
  auto [first, last] = ink_columns(e, ink);
  EXPECT_GE(last, rc.right - 4) << "the end of the text at the right edge";
  EXPECT_LT(first, 3);
  MoveWindow(e, 5, 5, 300, 20, TRUE);
  UpdateWindow(parent_);
  EXPECT_LE(ink_columns(e, ink).first, 3) << "the start shows again";

  HWND cb = CreateWindowEx(0, "COMBOBOX", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, 5, 40, 120, 80, parent_,
                           reinterpret_cast<HMENU>(202), nullptr, nullptr);
  ASSERT_TRUE(cb);
  HWND ce = GetWindow(cb, GW_CHILD);
  ASSERT_TRUE(ce);
  GetClientRect(ce, &rc);
  SendMessage(cb, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.c_str()));
  SendMessage(cb, CB_SETCURSEL, 0, 0);
  UpdateWindow(parent_);
  EXPECT_GE(ink_columns(ce, ink).second, rc.right - 4);
}

TEST_F(EditTest, ComboBoxesSitInASunkenEdgeLikeTheirEdits) {
  // Both kinds of combo box draw the two-pixel sunken edge an edit's client edge has.
  for (DWORD kind : {DWORD{CBS_DROPDOWN}, DWORD{CBS_DROPDOWNLIST}}) {
    HWND cb = CreateWindowEx(0, "COMBOBOX", "", WS_CHILD | WS_VISIBLE | kind, 20, 60, 120, 80, parent_,
                             reinterpret_cast<HMENU>(203), nullptr, nullptr);
    ASSERT_TRUE(cb);
    UpdateWindow(parent_);
    RECT r;
    GetWindowRect(cb, &r);
    HDC dc = GetDC(nullptr);
    const int mid_y = (r.top + r.bottom) / 2, mid_x = r.left + 30;
    EXPECT_EQ(GetPixel(dc, r.left, mid_y), GetSysColor(COLOR_BTNSHADOW)) << kind;
    EXPECT_EQ(GetPixel(dc, r.left + 1, mid_y), GetSysColor(COLOR_3DDKSHADOW)) << kind;
    EXPECT_EQ(GetPixel(dc, mid_x, r.top), GetSysColor(COLOR_BTNSHADOW)) << kind;
    EXPECT_EQ(GetPixel(dc, mid_x, r.bottom - 1), GetSysColor(COLOR_BTNHIGHLIGHT)) << kind;
    EXPECT_EQ(GetPixel(dc, r.right - 1, mid_y), GetSysColor(COLOR_BTNHIGHLIGHT)) << kind;
    ReleaseDC(nullptr, dc);
    DestroyWindow(cb);
  }
}

// ---- Lists, combo boxes, numbers ------------------------------------------------------------
TEST_F(EditTest, ListAndComboMessages) {
  HWND lb = CreateWindowEx(0, "LISTBOX", "", WS_CHILD | WS_VISIBLE | LBS_SORT | LBS_NOTIFY, 5, 30, 100, 60, parent_,
                           reinterpret_cast<HMENU>(200), nullptr, nullptr);
  ASSERT_TRUE(lb);
  for (const char* s : {"pear", "Apple", "banana"}) SendMessage(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  char buf[32];
  SendMessage(lb, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(buf));
  EXPECT_STREQ(buf, "Apple");
  EXPECT_EQ(SendMessage(lb, LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("BAN")), 1);
  EXPECT_EQ(SendMessage(lb, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("ban")), LB_ERR);
  SendMessage(lb, LB_SETITEMDATA, 2, 42);
  EXPECT_EQ(SendMessage(lb, LB_GETITEMDATA, 2, 0), 42);
  EXPECT_EQ(SendMessage(lb, LB_SETCURSEL, 5, 0), LB_ERR);
  EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), LB_ERR);
  EXPECT_EQ(SendMessage(lb, LB_DELETESTRING, 0, 0), 2);

  HWND cb = CreateWindowEx(0, "COMBOBOX", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_SORT, 5, 100, 100, 80,
                           parent_, reinterpret_cast<HMENU>(201), nullptr, nullptr);
  ASSERT_TRUE(cb);
  RECT r;
  GetWindowRect(cb, &r);
  EXPECT_LT(r.bottom - r.top, 40);  // closed, it is as tall as its field
  for (const char* s : {"800 x 600", "640 x 480", "1024 x 768"}) SendMessage(cb, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  EXPECT_EQ(SendMessage(cb, CB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("64")), 1);
  EXPECT_EQ(SendMessage(cb, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("8")), 2);
  GetWindowText(cb, buf, sizeof buf);
  EXPECT_STREQ(buf, "800 x 600");
  EXPECT_EQ(SendMessage(cb, CB_SETCURSEL, 9, 0), CB_ERR);
}

TEST_F(EditTest, DlgItemIntParsing) {
  HWND e = edit(0);
  int id = GetDlgCtrlID(e);
  struct Case {
    const char* text;
    BOOL is_signed;
    BOOL ok;
    int value;
  } cases[] = {
      {"12", FALSE, TRUE, 12},  {" -5 ", TRUE, TRUE, -5}, {"-5", FALSE, FALSE, 0},
      {"abc", TRUE, FALSE, 0},  {"", TRUE, FALSE, 0},     {"99999999999", FALSE, FALSE, 0},
      {"12x", FALSE, FALSE, 0},
  };
  for (const Case& c : cases) {
    SetDlgItemText(parent_, id, c.text);
    BOOL ok = -1;
    UINT v = GetDlgItemInt(parent_, id, &ok, c.is_signed);
    EXPECT_EQ(ok, c.ok) << c.text;
    EXPECT_EQ(static_cast<int>(v), c.value) << c.text;
  }
  SetDlgItemInt(parent_, id, static_cast<UINT>(-7), TRUE);
  char buf[16];
  GetDlgItemText(parent_, id, buf, sizeof buf);
  EXPECT_STREQ(buf, "-7");
}

// ---- Dialog fonts and units ------------------------------------------------------------------
INT_PTR CALLBACK plain_proc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

TEST_F(DialogTest, UnitsAndControlsFollowTheTemplateFont) {
  // A template without a font is in the system font (8 x 16 base units); one that
  // names the classic dialog face has its 6 x 13.
  struct Case {
    const char* face;
    int points;
    SIZE units;
  } cases[] = {{"", 0, {8, 16}}, {"MS Sans Serif", 8, {6, 13}}, {"Helv", 8, {6, 13}}};
  for (const Case& c : cases) {
    DialogTemplate t;
    t.style = DS_MODALFRAME | WS_POPUP | WS_CAPTION;
    t.x = 4, t.y = 8, t.cx = 240, t.cy = 137;
    t.font_face = c.face;
    t.font_size = c.points;
    t.items = {{"STATIC", "&Label", 100, SS_LEFT, 0, 10, 20, 40, 8}};
    plat::res::add_dialog("UNITS", t);
    HWND dlg = CreateDialogParam(nullptr, "UNITS", nullptr, plain_proc, 0);
    ASSERT_TRUE(dlg) << c.face;
    RECT client;
    GetClientRect(dlg, &client);
    EXPECT_EQ(client.right, 240 * c.units.cx / 4) << c.face;
    EXPECT_EQ(client.bottom, (137 * c.units.cy + 4) / 8) << c.face;
    RECT r{4, 8, 40, 16};
    MapDialogRect(dlg, &r);
    EXPECT_EQ(r.left, c.units.cx) << c.face;
    EXPECT_EQ(r.top, c.units.cy) << c.face;
    EXPECT_EQ(r.right, 10 * c.units.cx) << c.face;
    EXPECT_EQ(r.bottom, 2 * c.units.cy) << c.face;
    HWND label = GetDlgItem(dlg, 100);
    RECT lr;
    GetWindowRect(label, &lr);
    EXPECT_EQ(lr.right - lr.left, 10 * c.units.cx) << c.face;
    // The controls draw in the dialog's font: the system font's cell is 16 pixels.
    auto font = reinterpret_cast<HFONT>(SendMessage(label, WM_GETFONT, 0, 0));
    EXPECT_EQ(font, reinterpret_cast<HFONT>(SendMessage(dlg, WM_GETFONT, 0, 0))) << c.face;
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    EXPECT_EQ(tm.tmHeight, c.units.cy) << c.face;
    EXPECT_EQ(tm.tmWeight, c.face[0] ? FW_NORMAL : FW_BOLD) << c.face;
    DestroyWindow(dlg);
  }
  // Outside a dialog the units are the system font's.
  EXPECT_EQ(GetDialogBaseUnits(), MAKELONG(8, 16));
  RECT r{4, 8, 240, 137};
  MapDialogRect(nullptr, &r);
  EXPECT_EQ(r.right, 480);
  EXPECT_EQ(r.bottom, 274);
}

// A message box seen from its owner's timer while it waits for the script's answer.
RECT g_box_rect{};
std::string g_box_title;
void CALLBACK find_box(HWND, UINT, UINT_PTR, DWORD) {
  if (HWND box = FindWindow("#32770", g_box_title.c_str())) GetWindowRect(box, &g_box_rect);
}

TEST_F(DialogTest, MessageBoxFitsItsCaptionAndStaysOnTheScreen) {
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "DialogTestBoxOwner";
  RegisterClass(&wc);
  const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  // The owner hangs over the right edge of the screen.
  HWND owner = CreateWindowEx(0, "DialogTestBoxOwner", "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, sw - 150, 40,
                              400, 300, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(owner);
  SetTimer(owner, 1, 50, find_box);
  auto box_for = [&](const char* caption, int at) {
    g_box_title = caption;
    g_box_rect = RECT{};
    script("at " + std::to_string(at) + " dlg click 1\n");
    EXPECT_EQ(MessageBox(owner, "Retyped password does not match.", caption, MB_OK), IDOK);
    return g_box_rect;
  };
  RECT small = box_for("Pw", 1000);
  const std::string long_caption = "Glimmorant ScreenSaver - Password Settings Confirmation";
  RECT wide = box_for(long_caption.c_str(), 2000);
  KillTimer(owner, 1);
  DestroyWindow(owner);
  ASSERT_GT(small.right, small.left);
  ASSERT_GT(wide.right, wide.left);
  RECT work{};
  SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  for (const RECT& r : {small, wide}) {
    EXPECT_GE(r.left, work.left);
    EXPECT_GE(r.top, work.top);
    EXPECT_LE(r.right, work.right);
    EXPECT_LE(r.bottom, std::min<LONG>(work.bottom, sh));
  }
  // The long caption widens the box to the whole title, the close box beside it.
  HFONT bold = CreateFont(-11, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "MS Sans Serif");
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bold);
  SIZE title{};
  GetTextExtentPoint32(dc, long_caption.c_str(), static_cast<int>(long_caption.size()), &title);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  DeleteObject(bold);
  EXPECT_GT(wide.right - wide.left, small.right - small.left);
  EXPECT_GE(wide.right - wide.left, title.cx + GetSystemMetrics(SM_CXSIZE) + 8);
  // Centred on the owner's middle vertically (the owner fits the screen that way).
  EXPECT_NEAR((small.top + small.bottom) / 2, 40 + 150, 1);
}

// ---- Resources ----------------------------------------------------------------------------
TEST_F(DialogTest, LoadStringTruncates) {
  plat::res::add_string(2001, "4.0.8.1");
  char buf[16] = "xxxxxxxxxxxxxxx";
  struct Case {
    UINT id;
    int size;
    int ret;
    const char* text;
  } cases[] = {{2001, 16, 7, "4.0.8.1"}, {2001, 8, 7, "4.0.8.1"}, {2001, 4, 3, "4.0"}, {2001, 1, 0, ""},
               {9999, 16, 0, ""}};
  for (const Case& c : cases) {
    EXPECT_EQ(LoadString(nullptr, c.id, buf, c.size), c.ret);
    EXPECT_STREQ(buf, c.text);
  }
}

TEST_F(DialogTest, CustomResourcesAndIcons) {
  plat::res::add_data("WAV", 115, {'R', 'I', 'F', 'F', 1, 2});
  HINSTANCE inst = reinterpret_cast<HINSTANCE>(0x400000);
  HRSRC r = FindResource(inst, MAKEINTRESOURCE(115), "wav");
  ASSERT_TRUE(r);
  EXPECT_EQ(SizeofResource(inst, r), 6u);
  auto* p = static_cast<const char*>(LockResource(LoadResource(inst, r)));
  ASSERT_TRUE(p);
  EXPECT_EQ(std::string(p, 4), "RIFF");
  EXPECT_EQ(FindResource(inst, MAKEINTRESOURCE(116), "WAV"), nullptr);
  EXPECT_EQ(FindResource(inst, "#115", "WAV"), r);

  // A program icon comes from the program only; the system's come with a null instance.
  EXPECT_EQ(LoadIcon(inst, MAKEINTRESOURCE(32512)), nullptr);
  EXPECT_NE(LoadIcon(nullptr, IDI_QUESTION), nullptr);
  plat::res::Image img;
  img.width = img.height = 2;
  img.argb = {0xFFFF0000, 0, 0, 0xFF0000FF};
  plat::res::add_icon("APP_ICON", img);
  HICON a = LoadIcon(inst, "app_icon");
  ASSERT_TRUE(a);
  EXPECT_EQ(LoadIcon(inst, "APP_ICON"), a);  // shared
}

// A 2 x 2 24-bit BMP file: bottom row blue, white; top row red, green.
std::string tiny_bmp() {
  std::string f = "BM";
  auto u32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) f.push_back(static_cast<char>(v >> (8 * i)));
  };
  auto u16 = [&](std::uint16_t v) {
    f.push_back(static_cast<char>(v));
    f.push_back(static_cast<char>(v >> 8));
  };
  u32(14 + 40 + 16);
  u32(0);
  u32(14 + 40);
  u32(40);
  u32(2);
  u32(2);
  u16(1);
  u16(24);
  u32(0);
  u32(16);
  u32(0);
  u32(0);
  u32(0);
  u32(0);
  const unsigned char rows[16] = {255, 0, 0, 255, 255, 255, 0, 0,   // blue, white, pad
                                  0, 0, 255, 0, 255, 0, 0, 0};      // red, green, pad
  f.append(reinterpret_cast<const char*>(rows), 16);
  return f;
}

TEST_F(DialogTest, BitmapsFromFilesAndResources) {
  write_win("C:\\WINDOWS\\tiny.bmp", tiny_bmp());
  write_win("C:\\WINDOWS\\bad.bmp", "BM not really a bitmap");
  for (UINT flags : {LR_LOADFROMFILE, LR_LOADFROMFILE | LR_CREATEDIBSECTION}) {
    auto bmp = static_cast<HBITMAP>(LoadImage(nullptr, "C:\\WINDOWS\\tiny.bmp", IMAGE_BITMAP, 0, 0, flags));
    ASSERT_TRUE(bmp) << flags;
    BITMAP bm{};
    ASSERT_TRUE(GetObject(bmp, sizeof bm, &bm));
    EXPECT_EQ(bm.bmWidth, 2);
    EXPECT_EQ(bm.bmHeight, 2);
    HDC mem = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(mem, bmp);
    EXPECT_EQ(GetPixel(mem, 0, 0), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(mem, 1, 1), RGB(255, 255, 255));
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(bmp);
  }
  EXPECT_EQ(LoadImage(nullptr, "C:\\WINDOWS\\bad.bmp", IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr);
  EXPECT_EQ(LoadImage(nullptr, "C:\\WINDOWS\\none.bmp", IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr);

  plat::res::add_bitmap_pixels(103, 3, 1, {0xFF0000, 0x00FF00, 0x0000FF});
  HBITMAP faces = LoadBitmap(reinterpret_cast<HINSTANCE>(0x400000), MAKEINTRESOURCE(103));
  ASSERT_TRUE(faces);
  HDC mem = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(mem, faces);
  EXPECT_EQ(GetPixel(mem, 2, 0), RGB(0, 0, 255));
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(faces);
  EXPECT_EQ(LoadBitmap(nullptr, MAKEINTRESOURCE(104)), nullptr);
}

TEST_F(DialogTest, MenusFromResourcesAndCalls) {
  EXPECT_EQ(LoadMenu(nullptr, "APP_MENU"), nullptr);  // a missing menu is harmless
  plat::res::add_menu("APP_MENU", {{"&File", 0, 0, {{"&Open", 100, 0, {}}, {"", 0, MF_SEPARATOR, {}}, {"E&xit", 256, 0, {}}}},
                                   {"&About", 300, MF_GRAYED, {}}});
  HMENU m = LoadMenu(nullptr, "app_menu");
  ASSERT_TRUE(m);
  EXPECT_EQ(GetMenuItemCount(m), 2);
  HMENU file = GetSubMenu(m, 0);
  ASSERT_TRUE(file);
  EXPECT_EQ(GetMenuItemID(file, 2), 256u);
  EXPECT_EQ(GetMenuItemID(m, 0), static_cast<UINT>(-1));
  EXPECT_EQ(GetMenuState(m, 300, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
  EXPECT_EQ(EnableMenuItem(m, 300, MF_ENABLED), static_cast<BOOL>(MF_GRAYED));
  EXPECT_EQ(CheckMenuItem(m, 100, MF_CHECKED), 0u);  // found inside the submenu
  EXPECT_EQ(GetMenuState(file, 100, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
  EXPECT_EQ(CheckMenuItem(m, 999, MF_CHECKED), static_cast<DWORD>(-1));
  HMENU pop = CreatePopupMenu();
  AppendMenu(pop, MF_STRING, 7, "Settings");
  EXPECT_TRUE(SetMenuDefaultItem(pop, 7, FALSE));
  EXPECT_EQ(GetMenuDefaultItem(pop, FALSE, 0), 7u);
  EXPECT_EQ(TrackPopupMenu(pop, TPM_RETURNCMD | TPM_NONOTIFY, 0, 0, 0, nullptr, nullptr), 0);
  EXPECT_TRUE(DestroyMenu(m));
  EXPECT_FALSE(IsMenu(file));  // submenus go with their menu
  EXPECT_TRUE(DestroyMenu(pop));
}

// ---- The caption check ----------------------------------------------------------------
// Faults the caption check reports for one template.
std::vector<std::string> caption_faults_of(const std::string& name) {
  std::vector<std::string> out;
  for (const std::string& f : plat::dlg::caption_faults())
    if (f.rfind("dialog " + name + ":", 0) == 0) out.push_back(f);
  return out;
}

TEST_F(DialogTest, CaptionCheckFindsCaptionsThatRunIntoTheNextControl) {
  // "Ramp" is 25 pixels wide and "Sound" 26: 16 + 25 fills a 28-unit (42-pixel) radio
  // button and 17 + 26 a 29-unit check box, so a control placed right after either
  // starts where its caption ends; `gap` units apart they stand clear.
  auto rows = [](int gap, int group_width) {
    DialogTemplate t;
    t.style = kDlgStyle;
    t.cx = 200;
    t.cy = 60;
    t.items = {
        {"BUTTON", "Effect", -1, BS_GROUPBOX, 0, 5, 5, group_width, 24},
        {"BUTTON", "Ramp", 301, BS_AUTORADIOBUTTON | WS_GROUP, 0, 9, 14, 28, 10},
        {"BUTTON", "Ramp", 302, BS_AUTORADIOBUTTON, 0, 37 + gap, 14, 28, 10},
        {"BUTTON", "Sound", 303, BS_AUTOCHECKBOX, 0, 9, 40, 29, 10},
        {"EDIT", "", 304, WS_BORDER, 0, 38 + gap, 39, 30, 12},
        {"STATIC", "below", -1, SS_LEFT, 0, 9, 51, 40, 8},
    };
    return t;
  };
  plat::res::add_dialog("TIGHTROW", rows(0, 62));
  plat::res::add_dialog("OPENROW", rows(3, 70));
  const auto tight = caption_faults_of("TIGHTROW");
  ASSERT_EQ(tight.size(), 3u) << ::testing::PrintToString(tight);
  EXPECT_NE(tight[0].find("control 301 \"Ramp\" runs into control 302"), std::string::npos) << tight[0];
  EXPECT_NE(tight[1].find("control 302 \"Ramp\" runs into the frame of its group"), std::string::npos) << tight[1];
  EXPECT_NE(tight[2].find("control 303 \"Sound\" runs into control 304"), std::string::npos) << tight[2];
  EXPECT_EQ(caption_faults_of("OPENROW"), std::vector<std::string>{});
}

}  // namespace
