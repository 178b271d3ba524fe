// Scroll bars, common controls and property sheets, headless on the virtual clock.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "testing/core/fixture.h"
#include "user/script.h"
#include "winapi.h"

namespace {

struct Note {
  UINT msg;
  int code;
  int pos;
};
std::vector<Note> g_notes;
LRESULT g_delta_answer = 0;
int g_scroll_page = 0;  // when set, the host moves a scroll bar control by a page as asked

LRESULT CALLBACK host_proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  switch (m) {
    case WM_HSCROLL:
    case WM_VSCROLL: {
      g_notes.push_back({m, LOWORD(wp), static_cast<SHORT>(HIWORD(wp))});
      HWND bar = reinterpret_cast<HWND>(lp);
      if (g_scroll_page && bar && (LOWORD(wp) == SB_PAGEUP || LOWORD(wp) == SB_PAGEDOWN))
        SetScrollPos(bar, SB_CTL, GetScrollPos(bar, SB_CTL) + (LOWORD(wp) == SB_PAGEUP ? -1 : 1) * g_scroll_page,
                     TRUE);
      return 0;
    }
    case WM_NOTIFY: {
      auto* hdr = reinterpret_cast<NMHDR*>(lp);
      if (hdr->code == UDN_DELTAPOS) {
        auto* nm = reinterpret_cast<NMUPDOWN*>(lp);
        g_notes.push_back({m, nm->iDelta, nm->iPos});
        return g_delta_answer;
      }
      g_notes.push_back({m, static_cast<int>(hdr->code), 0});
      return hdr->code == TCN_SELCHANGING ? g_delta_answer : 0;
    }
    default:
      return DefWindowProc(h, m, wp, lp);
  }
}

class ControlsTest : public plat::testing::TempRoot {
 protected:
  void SetUp() override {
    TempRoot::SetUp();
    INITCOMMONCONTROLSEX icc{sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES};
    ASSERT_TRUE(InitCommonControlsEx(&icc));
    WNDCLASS wc{};
    wc.lpfnWndProc = host_proc;
    wc.lpszClassName = "ControlsTestHost";
    RegisterClass(&wc);
    host_ = CreateWindowEx(0, "ControlsTestHost", "host", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr,
                           nullptr, nullptr);
    ASSERT_TRUE(host_);
    g_notes.clear();
    g_delta_answer = 0;
    g_scroll_page = 0;
  }
  void TearDown() override {
    DestroyWindow(host_);
    plat::script::clear();
    TempRoot::TearDown();
  }
  HWND child(const char* cls, DWORD style, int id, int w = 150, int h = 30) {
    return CreateWindowEx(0, cls, "", WS_CHILD | WS_VISIBLE | style, 10, 10, w, h, host_,
                          reinterpret_cast<HMENU>(static_cast<LONG_PTR>(id)), nullptr, nullptr);
  }
  void key(HWND h, int vk) {
    SendMessage(h, WM_KEYDOWN, static_cast<WPARAM>(vk), 1);
    SendMessage(h, WM_KEYUP, static_cast<WPARAM>(vk), 0xC0000001);
  }
  void script(const std::string& text) {
    plat::script::Script s;
    std::string err;
    ASSERT_TRUE(plat::script::parse(text, s, err)) << err;
    plat::script::install(std::move(s));
  }
  // Runs the thread's message loop for `ms` of the clock (held buttons repeat meanwhile).
  void run_for(UINT ms) {
    SetTimer(host_, 99, ms, nullptr);
    MSG m;
    while (GetMessage(&m, nullptr, 0, 0) && !(m.message == WM_TIMER && m.hwnd == host_ && m.wParam == 99))
      DispatchMessage(&m);
    KillTimer(host_, 99);
  }
  HWND host_ = nullptr;
};

TEST_F(ControlsTest, ScrollBarKeysAndRange) {
  HWND sb = child("SCROLLBAR", SBS_VERT | WS_TABSTOP, 1, 16, 100);
  ASSERT_TRUE(sb);
  SetScrollRange(sb, SB_CTL, 0, 50, FALSE);
  EXPECT_EQ(SetScrollPos(sb, SB_CTL, 80, TRUE), 0);
  EXPECT_EQ(GetScrollPos(sb, SB_CTL), 50);  // clamped
  SCROLLINFO si{sizeof si, SIF_PAGE, 0, 0, 10, 0, 0};
  SetScrollInfo(sb, SB_CTL, &si, TRUE);
  EXPECT_EQ(GetScrollPos(sb, SB_CTL), 41);  // the last page starts at max - page + 1
  // Home gives SB_TOP and End SB_BOTTOM; the bar itself does not move.
  for (int vk : {VK_HOME, VK_END, VK_UP, VK_NEXT}) key(sb, vk);
  std::vector<int> codes;
  for (auto& n : g_notes) codes.push_back(n.code);
  EXPECT_EQ(codes, (std::vector<int>{SB_TOP, SB_ENDSCROLL, SB_BOTTOM, SB_ENDSCROLL, SB_LINEUP, SB_ENDSCROLL,
                                     SB_PAGEDOWN, SB_ENDSCROLL}));
  EXPECT_EQ(g_notes[0].msg, WM_VSCROLL);
  EXPECT_EQ(GetScrollPos(sb, SB_CTL), 41);
  // A window's own bars keep their values.
  SetScrollRange(host_, SB_HORZ, 0, 9, FALSE);
  SetScrollPos(host_, SB_HORZ, 4, FALSE);
  EXPECT_EQ(GetScrollPos(host_, SB_HORZ), 4);
}

TEST_F(ControlsTest, TrackBarMovesAndNotifies) {
  HWND tb = child(TRACKBAR_CLASS, TBS_AUTOTICKS, 2, 200, 30);
  ASSERT_TRUE(tb);
  SendMessage(tb, TBM_SETRANGE, TRUE, MAKELONG(0, 10));
  SendMessage(tb, TBM_SETPOS, TRUE, 4);
  key(tb, VK_RIGHT);
  EXPECT_EQ(SendMessage(tb, TBM_GETPOS, 0, 0), 5);
  key(tb, VK_END);
  EXPECT_EQ(SendMessage(tb, TBM_GETPOS, 0, 0), 10);
  SendMessage(tb, TBM_SETPOS, TRUE, 99);
  EXPECT_EQ(SendMessage(tb, TBM_GETPOS, 0, 0), 10);
  ASSERT_EQ(g_notes.size(), 4u);
  EXPECT_EQ(g_notes[0].code, TB_LINEDOWN);
  EXPECT_EQ(g_notes[1].code, TB_ENDTRACK);
  EXPECT_EQ(g_notes[2].code, TB_BOTTOM);
  EXPECT_EQ(g_notes[0].msg, WM_HSCROLL);
}

TEST_F(ControlsTest, AClickOnTheTrackPagesTowardsThePointerWhileHeld) {
  // A press beside the thumb pages once at once, then again and again while the button
  // is held, until the thumb lies under the pointer; the release ends the tracking.
  HWND tb = child(TRACKBAR_CLASS, TBS_AUTOTICKS, 3, 200, 30);
  ASSERT_TRUE(tb);
  SendMessage(tb, TBM_SETRANGE, TRUE, MAKELONG(0, 100));
  SendMessage(tb, TBM_SETPAGESIZE, 0, 10);
  SendMessage(tb, TBM_SETPOS, TRUE, 0);
  const LPARAM at = MAKELPARAM(160, 15);  // about 83 on the channel
  SendMessage(tb, WM_LBUTTONDOWN, MK_LBUTTON, at);
  EXPECT_EQ(SendMessage(tb, TBM_GETPOS, 0, 0), 10);
  run_for(2000);
  EXPECT_EQ(SendMessage(tb, TBM_GETPOS, 0, 0), 80);  // the thumb over 83 stops it
  SendMessage(tb, WM_LBUTTONUP, 0, at);
  ASSERT_FALSE(g_notes.empty());
  EXPECT_EQ(g_notes.back().code, TB_ENDTRACK);
  int pages = 0;
  for (const Note& n : g_notes) pages += n.code == TB_PAGEDOWN;
  EXPECT_EQ(pages, 8);
}

TEST_F(ControlsTest, ATrackBarsPageRepeatKeepsTheDirectionOfThePress) {
  // The direction is the press's; paging stops once the thumb reaches or passes the
  // pointer, even where a page carries it past, and a pointer moved behind the thumb
  // stops it without turning back. Range 0..100 on a 200-pixel bar: a page is 20, and
  // the pointer at 100 lies between the thumbs at 40 (76..87) and at 60 (113..124).
  struct Case {
    int from, move_to, want_pos, want_pages;
    int code;
  };
  const Case cases[] = {
      {0, -1, 60, 3, TB_PAGEDOWN},
      {100, -1, 40, 3, TB_PAGEUP},
      {0, 10, 20, 1, TB_PAGEDOWN},  // the pointer goes back behind the thumb after the first page
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "from " << c.from << " move to " << c.move_to);
    HWND tb = child(TRACKBAR_CLASS, TBS_AUTOTICKS, 3, 200, 30);
    ASSERT_TRUE(tb);
    SendMessage(tb, TBM_SETRANGE, TRUE, MAKELONG(0, 100));
    SendMessage(tb, TBM_SETPOS, TRUE, c.from);
    g_notes.clear();
    SendMessage(tb, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 15));
    if (c.move_to >= 0) SendMessage(tb, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(c.move_to, 15));
    run_for(2000);
    EXPECT_EQ(SendMessage(tb, TBM_GETPOS, 0, 0), c.want_pos);
    SendMessage(tb, WM_LBUTTONUP, 0, MAKELPARAM(100, 15));
    int pages = 0, others = 0;
    for (const Note& n : g_notes) {
      if (n.code == c.code) ++pages;
      else if (n.code != TB_ENDTRACK) ++others;
    }
    EXPECT_EQ(pages, c.want_pages);
    EXPECT_EQ(others, 0);
    DestroyWindow(tb);
  }
}

TEST_F(ControlsTest, ATrackBarThatLosesTheMouseStopsPaging) {
  // Another window taking the mouse mid-press ends the press as a button release
  // would: no more pages, and the end of the tracking.
  HWND tb = child(TRACKBAR_CLASS, TBS_AUTOTICKS, 3, 200, 30);
  ASSERT_TRUE(tb);
  SendMessage(tb, TBM_SETRANGE, TRUE, MAKELONG(0, 100));
  g_notes.clear();
  SendMessage(tb, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(190, 15));
  SetCapture(host_);
  run_for(2000);
  ReleaseCapture();
  std::vector<int> codes;
  for (const Note& n : g_notes) codes.push_back(n.code);
  EXPECT_EQ(codes, (std::vector<int>{TB_PAGEDOWN, TB_ENDTRACK}));
  EXPECT_EQ(SendMessage(tb, TBM_GETPOS, 0, 0), 20);
}

TEST_F(ControlsTest, AScrollBarsPageRepeatStopsOnceTheThumbReachesThePointer) {
  // A vertical bar of 200 pixels, range 0..100 with a page of 20 (positions 0..81); the
  // pointer held at 100 lies in the thumb at 40 (82..115) and at 41, and below the
  // thumb at 20 and above the one at 61. A pointer moved behind the thumb stops it.
  struct Case {
    int from, move_to, want_pos, want_pages;
    int code;
  };
  const Case cases[] = {
      {0, -1, 40, 2, SB_PAGEDOWN},
      {81, -1, 41, 2, SB_PAGEUP},
      {0, 20, 20, 1, SB_PAGEDOWN},
  };
  g_scroll_page = 20;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "from " << c.from << " move to " << c.move_to);
    HWND sb = child("SCROLLBAR", SBS_VERT, 1, 16, 200);
    ASSERT_TRUE(sb);
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 100, 20, c.from, 0};
    SetScrollInfo(sb, SB_CTL, &si, FALSE);
    g_notes.clear();
    SendMessage(sb, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(8, 100));
    if (c.move_to >= 0) SendMessage(sb, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(8, c.move_to));
    run_for(2000);
    EXPECT_EQ(GetScrollPos(sb, SB_CTL), c.want_pos);
    SendMessage(sb, WM_LBUTTONUP, 0, MAKELPARAM(8, 100));
    int pages = 0, others = 0;
    for (const Note& n : g_notes) {
      if (n.code == c.code) ++pages;
      else if (n.code != SB_ENDSCROLL) ++others;
    }
    EXPECT_EQ(pages, c.want_pages);
    EXPECT_EQ(others, 0);
    DestroyWindow(sb);
  }
}

TEST_F(ControlsTest, UpDownWithBuddyAndDefaultRange) {
  HWND edit = child("EDIT", WS_BORDER, 3, 60, 20);
  HWND ud = CreateUpDownControl(WS_CHILD | WS_VISIBLE | UDS_SETBUDDYINT | UDS_ARROWKEYS | UDS_ALIGNRIGHT, 0, 0, 16,
                                20, host_, 4, nullptr, edit, 99, 1, 5);
  ASSERT_TRUE(ud);
  char buf[16];
  GetWindowText(edit, buf, sizeof buf);
  EXPECT_STREQ(buf, "5");
  key(edit, VK_UP);  // the buddy's arrow keys step the control
  GetWindowText(edit, buf, sizeof buf);
  EXPECT_STREQ(buf, "6");
  SetWindowText(edit, "42");  // the position follows the buddy's text
  EXPECT_EQ(LOWORD(SendMessage(ud, UDM_GETPOS, 0, 0)), 42);
  g_delta_answer = 1;  // the parent refuses the change
  key(edit, VK_DOWN);
  EXPECT_EQ(LOWORD(SendMessage(ud, UDM_GETPOS, 0, 0)), 42);

  // The default range runs from 100 down to 0: "up" (here: right) means one less.
  g_delta_answer = 0;
  g_notes.clear();
  HWND plain = CreateWindowEx(0, UPDOWN_CLASS, "", WS_CHILD | WS_VISIBLE | UDS_HORZ, 100, 100, 30, 16, host_,
                              reinterpret_cast<HMENU>(5), nullptr, nullptr);
  EXPECT_EQ(SendMessage(plain, UDM_GETRANGE, 0, 0), MAKELONG(0, 100));
  SendMessage(plain, UDM_SETPOS, 0, MAKELONG(50, 0));
  SendMessage(plain, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(25, 8));
  SendMessage(plain, WM_LBUTTONUP, 0, MAKELPARAM(25, 8));
  EXPECT_EQ(LOWORD(SendMessage(plain, UDM_GETPOS, 0, 0)), 49);
  ASSERT_FALSE(g_notes.empty());
  EXPECT_EQ(g_notes[0].code, -1);  // NMUPDOWN.iDelta
  EXPECT_EQ(g_notes[0].pos, 50);   // NMUPDOWN.iPos
}

// An up-down made after its edit takes that edit as its buddy by itself and moves to its
// right edge, taking its width from the edit once: naming the same buddy again (as
// programs do after creating the control from a template) moves nothing.
TEST_F(ControlsTest, AnUpDownTakesItsBuddysWidthOnce) {
  HWND edit = child("EDIT", WS_BORDER, 3, 60, 20);
  HWND ud = CreateWindowEx(0, UPDOWN_CLASS, "", WS_CHILD | WS_VISIBLE | UDS_AUTOBUDDY | UDS_ALIGNRIGHT, 0, 0, 16, 20,
                           host_, reinterpret_cast<HMENU>(4), nullptr, nullptr);
  ASSERT_TRUE(ud);
  EXPECT_EQ(reinterpret_cast<HWND>(SendMessage(ud, UDM_GETBUDDY, 0, 0)), edit);
  auto width_of = [](HWND h) {
    RECT r;
    GetWindowRect(h, &r);
    return r.right - r.left;
  };
  EXPECT_EQ(width_of(edit), 44);
  EXPECT_EQ(reinterpret_cast<HWND>(SendMessage(ud, UDM_SETBUDDY, reinterpret_cast<WPARAM>(edit), 0)), edit);
  EXPECT_EQ(width_of(edit), 44);
  EXPECT_EQ(width_of(ud), 16);
}

TEST_F(ControlsTest, ProgressAndTabControl) {
  HWND pb = child(PROGRESS_CLASS, 0, 6);
  EXPECT_EQ(SendMessage(pb, PBM_SETRANGE, 0, MAKELPARAM(0, 30)), MAKELONG(0, 100));
  SendMessage(pb, PBM_SETSTEP, 20, 0);
  SendMessage(pb, PBM_STEPIT, 0, 0);
  EXPECT_EQ(SendMessage(pb, PBM_SETPOS, 25, 0), 20);
  SendMessage(pb, PBM_STEPIT, 0, 0);  // past the end: starts over
  EXPECT_EQ(SendMessage(pb, PBM_GETPOS, 0, 0), 15);

  HWND tab = child(WC_TABCONTROL, WS_TABSTOP, 7, 300, 100);
  for (const char* t : {"General", "Sound"}) {
    TCITEM it{};
    it.mask = TCIF_TEXT;
    it.pszText = const_cast<char*>(t);
    SendMessage(tab, TCM_INSERTITEM, 9, reinterpret_cast<LPARAM>(&it));
  }
  EXPECT_EQ(SendMessage(tab, TCM_GETCURSEL, 0, 0), 0);
  key(tab, VK_RIGHT);
  EXPECT_EQ(SendMessage(tab, TCM_GETCURSEL, 0, 0), 1);
  g_delta_answer = 1;  // TCN_SELCHANGING refused
  key(tab, VK_LEFT);
  EXPECT_EQ(SendMessage(tab, TCM_GETCURSEL, 0, 0), 1);
  std::vector<int> codes;
  for (auto& n : g_notes)
    if (n.msg == WM_NOTIFY) codes.push_back(n.code);
  EXPECT_EQ(codes, (std::vector<int>{static_cast<int>(TCN_SELCHANGING), static_cast<int>(TCN_SELCHANGE),
                                     static_cast<int>(TCN_SELCHANGING)}));
}

TEST_F(ControlsTest, MultilineTabsWrapAndTheSelectedRowLiesNextToTheBody) {
  HWND tab = child(WC_TABCONTROL, TCS_MULTILINE, 8, 120, 100);
  for (const char* t : {"Alpha", "Bravo", "Charlie", "Delta", "Echo"}) {
    TCITEM it{};
    it.mask = TCIF_TEXT;
    it.pszText = const_cast<char*>(t);
    SendMessage(tab, TCM_INSERTITEM, 9, reinterpret_cast<LPARAM>(&it));
  }
  RECT first{}, last{};
  SendMessage(tab, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first));
  SendMessage(tab, TCM_GETITEMRECT, 4, reinterpret_cast<LPARAM>(&last));
  EXPECT_GT(first.top, last.top);  // the selected first tab's row is the lowest
  for (int i = 0; i < 5; ++i) {
    RECT r{};
    SendMessage(tab, TCM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
    EXPECT_LE(r.right, 118) << i;
  }
  SendMessage(tab, TCM_SETCURSEL, 4, 0);
  SendMessage(tab, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first));
  SendMessage(tab, TCM_GETITEMRECT, 4, reinterpret_cast<LPARAM>(&last));
  EXPECT_LT(first.top, last.top);
  // The body shrinks by the rows.
  RECT body{0, 0, 120, 100};
  SendMessage(tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&body));
  EXPECT_GE(body.top, last.bottom);
}

// ---- Property sheets ---------------------------------------------------------------------
struct PageLog {
  std::vector<std::string> events;
};
PageLog g_log;

INT_PTR CALLBACK page_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  int index = static_cast<int>(GetWindowLongPtr(dlg, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG:
      index = static_cast<int>(reinterpret_cast<PROPSHEETPAGE*>(lp)->lParam);
      SetWindowLongPtr(dlg, DWLP_USER, index);
      g_log.events.push_back("init " + std::to_string(index));
      return TRUE;
    case WM_COMMAND:
      if (HIWORD(wp) == EN_CHANGE) PropSheet_Changed(GetParent(dlg), dlg);
      return FALSE;
    case WM_NOTIFY: {
      auto* hdr = reinterpret_cast<NMHDR*>(lp);
      std::string what;
      LRESULT answer = 0;
      switch (hdr->code) {
        case PSN_SETACTIVE:
          what = "setactive";
          PropSheet_SetWizButtons(GetParent(dlg), index == 0   ? PSWIZB_NEXT
                                                  : index == 2 ? (PSWIZB_BACK | PSWIZB_FINISH)
                                                               : (PSWIZB_BACK | PSWIZB_NEXT));
          break;
        case PSN_KILLACTIVE: what = "killactive"; break;
        case PSN_APPLY: what = "apply"; break;
        case PSN_RESET: what = "reset"; break;
        case PSN_WIZNEXT: {
          // The middle page refuses the first Next.
          static int refusals = 0;
          what = "wiznext";
          if (index == 1 && refusals++ == 0) answer = -1;
          break;
        }
        case PSN_WIZBACK: what = "wizback"; break;
        case PSN_WIZFINISH: what = "wizfinish"; break;
        default: return FALSE;
      }
      g_log.events.push_back(what + " " + std::to_string(index));
      SetWindowLongPtr(dlg, DWLP_MSGRESULT, answer);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

class SheetTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    g_log = {};
    for (int id : {501, 502, 503}) {
      plat::res::DialogTemplate t;
      t.style = WS_CHILD | DS_CONTROL;
      t.cx = 180;
      t.cy = 100;
      t.caption = "Page " + std::to_string(id);
      t.items = {{"EDIT", "", 300 + id % 10, WS_BORDER | WS_TABSTOP, 0, 10, 10, 80, 12}};
      plat::res::add_dialog(id, t);
    }
    for (int i = 0; i < 3; ++i) {
      PROPSHEETPAGE& p = pages_[i];
      p = PROPSHEETPAGE{};
      p.dwSize = sizeof(PROPSHEETPAGE);
      p.pszTemplate = MAKEINTRESOURCE(501 + i);
      p.pfnDlgProc = page_proc;
      p.lParam = i;
    }
  }
  INT_PTR run(DWORD flags, UINT n) {
    PROPSHEETHEADER h{};
    h.dwSize = sizeof h;
    h.dwFlags = PSH_PROPSHEETPAGE | flags;
    h.hwndParent = host_;
    h.pszCaption = "Display";
    h.nPages = n;
    h.ppsp = pages_;
    return PropertySheet(&h);
  }
  PROPSHEETPAGE pages_[3];
};

TEST_F(SheetTest, OkAppliesThePagesThatWereShown) {
  script("at 100 dlg set 301 \"x\"\nat 200 dlg click 1\n");
  EXPECT_EQ(run(0, 2), 1);
  EXPECT_EQ(g_log.events, (std::vector<std::string>{"init 0", "setactive 0", "killactive 0", "apply 0"}));
  EXPECT_TRUE(IsWindowEnabled(host_));
}

TEST_F(SheetTest, CancelAfterApplyStillReportsSavedChanges) {
  script("at 100 dlg set 301 \"x\"\nat 150 dlg click 12321\nat 200 key Escape\n");
  EXPECT_EQ(run(0, 2), 1);
  EXPECT_EQ(g_log.events.back(), "reset 0");
  g_log = {};
  script("at 100 key Escape\n");
  EXPECT_EQ(run(0, 2), 0);
}

TEST_F(SheetTest, ScriptsChooseTabs) {
  script("at 100 dlg select 12320 1\nat 200 dlg set 302 \"y\"\nat 300 dlg click 1\n");
  EXPECT_EQ(run(0, 2), 1);
  std::vector<std::string> want = {"init 0",  "setactive 0", "killactive 0", "init 1",
                                   "setactive 1", "killactive 1", "apply 0", "apply 1"};
  EXPECT_EQ(g_log.events, want);
}

TEST_F(SheetTest, WizardWalksThePages) {
  script(
      "at 100 dlg click 12324\n"   // Next: page 0 -> 1
      "at 200 dlg click 12324\n"   // Next refused by page 1
      "at 300 dlg click 12324\n"   // Next: page 1 -> 2
      "at 400 dlg click 12325\n");  // Finish
  EXPECT_EQ(run(PSH_WIZARD, 3), 1);
  std::vector<std::string> want = {"init 0",     "setactive 0", "wiznext 0",   "killactive 0", "init 1",
                                   "setactive 1", "wiznext 1",  "wiznext 1",   "killactive 1", "init 2",
                                   "setactive 2", "wizfinish 2"};
  EXPECT_EQ(g_log.events, want);
}

// The control with the focus, every 100 ms while a sheet runs (keys come at 150, 250 ...).
std::vector<int> g_focus;
void CALLBACK note_focus(HWND, UINT, UINT_PTR, DWORD) { g_focus.push_back(GetDlgCtrlID(GetFocus())); }

std::string key_lines(std::initializer_list<const char*> keys) {
  std::string s;
  int at = 150;
  for (const char* k : keys) {
    s += "at " + std::to_string(at) + " key " + k + "\n";
    at += 100;
  }
  return s;
}

TEST_F(SheetTest, CtrlKeysTurnThePages) {
  // Ctrl+Tab and Ctrl+PgDn show the next page, Ctrl+Shift+Tab and Ctrl+PgUp the one
  // before, round the sheet; a focus on the page left goes to the new page's first
  // control, and the page left is asked first.
  g_focus.clear();
  script(key_lines({"Tab", "Ctrl+Tab", "Ctrl+PageDown", "Ctrl+Tab", "Ctrl+Shift+Tab", "Ctrl+PageUp"}) +
         "at 900 dlg click 1\n");
  SetTimer(host_, 8, 100, note_focus);
  EXPECT_EQ(run(0, 3), 1);
  KillTimer(host_, 8);
  ASSERT_GE(g_focus.size(), 7u);
  EXPECT_EQ(std::vector<int>(g_focus.begin(), g_focus.begin() + 7),
            (std::vector<int>{0x3020, 301, 302, 303, 301, 303, 302}));
  std::vector<std::string> want = {"init 0",       "setactive 0", "killactive 0", "init 1",       "setactive 1",
                                   "killactive 1", "init 2",      "setactive 2",  "killactive 2", "setactive 0",
                                   "killactive 0", "setactive 2", "killactive 2", "setactive 1",  "killactive 1",
                                   "apply 0",      "apply 1",     "apply 2"};
  EXPECT_EQ(g_log.events, want);
}

// A page that makes controls of its own as it starts, as pages built from data do.
INT_PTR CALLBACK rows_page_proc(HWND dlg, UINT msg, WPARAM, LPARAM) {
  if (msg != WM_INITDIALOG) return FALSE;
  for (int i = 0; i < 3; ++i)
    CreateWindowEx(WS_EX_CLIENTEDGE, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 200 - i * 60, 40, 50, 20, dlg,
                   reinterpret_cast<HMENU>(static_cast<LONG_PTR>(601 + i)), nullptr, nullptr);
  return TRUE;
}

TEST_F(SheetTest, ControlsMadeAtRunTimeFollowInTheOrderMade) {
  // The template's control first, then the ones made, in the order made (whatever their
  // places), then the sheet's buttons.
  pages_[0].pfnDlgProc = rows_page_proc;
  g_focus.clear();
  script(key_lines({"Tab", "Tab", "Tab", "Tab", "Tab", "Shift+Tab"}) + "at 900 key Escape\n");
  SetTimer(host_, 8, 100, note_focus);
  run(0, 2);
  KillTimer(host_, 8);
  ASSERT_GE(g_focus.size(), 7u);
  EXPECT_EQ(std::vector<int>(g_focus.begin(), g_focus.begin() + 7),
            (std::vector<int>{0x3020, 301, 601, 602, 603, IDOK, 603}));
}

// What a timer of the owner sees of the running sheet: its caption icon and the icon
// colour in its caption and in its first tab.
struct SheetLook {
  HICON caption_icon = nullptr;
  int caption_ink = 0, tab_ink = 0;
  HWND sheet = nullptr;
  int ticks = 0;
};
SheetLook g_look;
constexpr COLORREF kIconInk = RGB(255, 0, 255);

int count_ink(const RECT& screen_rect) {
  HDC dc = GetDC(nullptr);
  int n = 0;
  for (LONG y = screen_rect.top; y < screen_rect.bottom; ++y)
    for (LONG x = screen_rect.left; x < screen_rect.right; ++x) n += GetPixel(dc, x, y) == kIconInk;
  ReleaseDC(nullptr, dc);
  return n;
}

void CALLBACK look_at_sheet(HWND, UINT, UINT_PTR, DWORD) {
  HWND sheet = GetActiveWindow();
  if (!sheet || g_look.sheet || ++g_look.ticks < 3) return;  // once it has been painted
  g_look.sheet = sheet;
  g_look.caption_icon = reinterpret_cast<HICON>(SendMessage(sheet, WM_GETICON, ICON_SMALL, 0));
  RECT wr;
  GetWindowRect(sheet, &wr);
  g_look.caption_ink = count_ink(RECT{wr.left, wr.top, wr.left + 30, wr.top + 24});
  if (HWND tab = PropSheet_GetTabControl(sheet)) {
    RECT r{};
    SendMessage(tab, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r));
    MapWindowPoints(tab, nullptr, reinterpret_cast<POINT*>(&r), 2);
    g_look.tab_ink = count_ink(r);
  }
  PostMessage(sheet, WM_COMMAND, IDCANCEL, 0);
}

TEST_F(SheetTest, SheetAndPagesShowTheirIconsInCaptionAndTabs) {
  plat::res::Image img;
  img.width = img.height = 32;
  img.argb.assign(32 * 32, 0xFFFF00FF);
  plat::res::add_icon(140, img);
  const HINSTANCE inst = GetModuleHandle(nullptr);
  const HICON icon = LoadIcon(inst, MAKEINTRESOURCE(140));
  ASSERT_TRUE(icon);
  for (DWORD flags : {DWORD{PSH_USEICONID}, DWORD{PSH_USEICONID | PSH_WIZARD}, DWORD{0}}) {
    g_look = {};
    for (PROPSHEETPAGE& p : pages_) {
      p.dwFlags = flags ? PSP_USEICONID : 0;
      p.hInstance = inst;
      p.pszIcon = MAKEINTRESOURCE(140);
    }
    PROPSHEETHEADER h{};
    h.dwSize = sizeof h;
    h.dwFlags = PSH_PROPSHEETPAGE | flags;
    h.hwndParent = host_;
    h.hInstance = inst;
    h.pszIcon = MAKEINTRESOURCE(140);
    h.pszCaption = "Display";
    h.nPages = 2;
    h.ppsp = pages_;
    SetTimer(host_, 7, 50, look_at_sheet);
    PropertySheet(&h);
    KillTimer(host_, 7);
    const std::string what = "flags " + std::to_string(flags);
    ASSERT_TRUE(g_look.sheet) << what;
    if (!flags) {
      EXPECT_EQ(g_look.caption_icon, nullptr);
      EXPECT_EQ(g_look.caption_ink + g_look.tab_ink, 0);
      continue;
    }
    EXPECT_EQ(g_look.caption_icon, icon) << what;
    EXPECT_GE(g_look.caption_ink, 16 * 14) << what << ": the icon at the caption's left, 16 x 16";
    if (!(flags & PSH_WIZARD)) EXPECT_GE(g_look.tab_ink, 16 * 14) << what << ": the page's icon in its tab";
  }
}

}  // namespace
