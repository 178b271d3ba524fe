// Painting order: a parent's background erase and its children's frames.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "testing/core/fixture.h"
#include "testing/programs/runner.h"
#include "winapi.h"

namespace {

using plat::res::DialogTemplate;

class ChildFrames : public plat::testing::TempRoot {
 protected:
  void SetUp() override {
    ::setenv("SAVERS_SCREEN", "400x300x32", 1);
    TempRoot::SetUp();
  }
  void TearDown() override {
    TempRoot::TearDown();
    ::unsetenv("SAVERS_SCREEN");
  }
  static void pump() {
    MSG m;
    for (int i = 0; i < 1000 && PeekMessage(&m, nullptr, 0, 0, PM_REMOVE); ++i) {
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
  }
  static COLORREF rgb_at(int x, int y) {
    std::uint32_t p = plat::testing::screen_pixel(x, y);
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
  }
  // The two-pixel sunken edge of a control: shadow then dark shadow along the top
  // and the left, highlight then light along the bottom and the right.
  static void expect_sunken(HWND c, const char* what) {
    RECT r;
    GetWindowRect(c, &r);
    int mx = (r.left + r.right) / 2, my = (r.top + r.bottom) / 2;
    EXPECT_EQ(rgb_at(mx, r.top), GetSysColor(COLOR_BTNSHADOW)) << what << " top";
    EXPECT_EQ(rgb_at(r.left, my), GetSysColor(COLOR_BTNSHADOW)) << what << " left";
    EXPECT_EQ(rgb_at(mx, r.top + 1), GetSysColor(COLOR_3DDKSHADOW)) << what << " inner top";
    EXPECT_EQ(rgb_at(mx, r.bottom - 1), GetSysColor(COLOR_BTNHIGHLIGHT)) << what << " bottom";
    EXPECT_EQ(rgb_at(r.right - 1, my), GetSysColor(COLOR_BTNHIGHLIGHT)) << what << " right";
    EXPECT_EQ(rgb_at(mx, r.bottom - 2), GetSysColor(COLOR_3DLIGHT)) << what << " inner bottom";
  }
  // The group box's etched line runs along its left side, below its caption.
  static void expect_group_line(HWND g) {
    RECT r;
    GetWindowRect(g, &r);
    int y = (r.top + r.bottom) / 2;
    bool shadow = false;
    for (int x = r.left; x < r.left + 3; ++x) shadow = shadow || rgb_at(x, y) == GetSysColor(COLOR_BTNSHADOW);
    EXPECT_TRUE(shadow) << "group box line";
  }
};

INT_PTR CALLBACK plain_proc(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG; }

TEST_F(ChildFrames, ParentEraseLeavesChildFramesVisible) {
  DialogTemplate t;
  t.style = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
  t.x = 10;
  t.y = 10;
  t.cx = 180;
  t.cy = 120;
  t.caption = "Frames";
  t.items = {
      {"EDIT", "text", 101, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 0, 10, 10, 100, 12},
      {"LISTBOX", "", 102, LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 0, 10, 30, 80, 40},
      {"BUTTON", "Group", 103, BS_GROUPBOX, 0, 100, 30, 70, 50},
      {"BUTTON", "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 120, 8, 50, 14},
  };
  plat::res::add_dialog("FRAMES", t);
  HWND dlg = CreateDialog(nullptr, "FRAMES", nullptr, plain_proc);
  ASSERT_TRUE(dlg);
  for (const char* s : {"one", "two", "three"})
    SendDlgItemMessage(dlg, 102, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  pump();
  HWND edit = GetDlgItem(dlg, 101), list = GetDlgItem(dlg, 102), group = GetDlgItem(dlg, 103);
  expect_sunken(edit, "edit");
  expect_sunken(list, "list box");
  expect_group_line(group);

  // The whole dialog erased and painted again, the way a settings page refreshes:
  // the dialog does not clip its children, so its erase covers their frames, and
  // the children repaint after it.
  struct Refresh {
    const char* name;
    void (*run)(HWND);
  } refreshes[] = {
      {"InvalidateRect", [](HWND d) { InvalidateRect(d, nullptr, TRUE); }},
      {"RedrawWindow", [](HWND d) { RedrawWindow(d, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE); }},
      {"UpdateWindow", [](HWND d) {
         InvalidateRect(d, nullptr, TRUE);
         UpdateWindow(d);
       }},
      {"part", [](HWND d) {
         RECT r{0, 0, 80, 60};  // the top-left corner, across the edit and list box
         InvalidateRect(d, &r, TRUE);
       }},
  };
  for (const Refresh& f : refreshes) {
    SCOPED_TRACE(f.name);
    f.run(dlg);
    pump();
    expect_sunken(edit, "edit");
    expect_sunken(list, "list box");
    expect_group_line(group);
  }
  DestroyWindow(dlg);
}

}  // namespace

class DesktopDc : public plat::testing::TempRoot {};

TEST_F(DesktopDc, TheDesktopWindowGivesADcOfTheScreen) {
  HWND desktop = GetDesktopWindow();
  HDC dc = GetDC(desktop);
  ASSERT_NE(dc, nullptr);
  EXPECT_GT(GetDeviceCaps(dc, HORZRES), 0);
  EXPECT_EQ(ReleaseDC(desktop, dc), 1);
}
