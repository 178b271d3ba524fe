// System colours (one table for every painter) and the window frame's sizes.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "testing/core/fixture.h"
#include "testing/programs/runner.h"
#include "winapi.h"

namespace {

std::vector<HWND>* g_heard = nullptr;

LRESULT CALLBACK listening(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_SYSCOLORCHANGE && g_heard) g_heard->push_back(h);
  return DefWindowProc(h, m, wp, lp);
}

class SysColors : public plat::testing::TempRoot {
 protected:
  void SetUp() override {
    TempRoot::SetUp();
    g_heard = &heard;
    WNDCLASS wc{};
    wc.lpfnWndProc = listening;
    wc.lpszClassName = "Listen";
    wc.hbrBackground = red_brush;
    ASSERT_NE(RegisterClass(&wc), 0);
  }
  void TearDown() override {
    g_heard = nullptr;
    TempRoot::TearDown();
    DeleteObject(red_brush);
  }
  void pump() {
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
  }
  static void set(int index, COLORREF c) { ASSERT_TRUE(SetSysColors(1, &index, &c)); }
  // A memory DC over a small bitmap of the screen's format, for painting tests.
  struct Mem {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bmp;
    HGDIOBJ old;
    Mem() {
      HDC screen = GetDC(nullptr);
      bmp = CreateCompatibleBitmap(screen, 16, 16);
      ReleaseDC(nullptr, screen);
      old = SelectObject(dc, bmp);
    }
    ~Mem() {
      SelectObject(dc, old);
      DeleteObject(bmp);
      DeleteDC(dc);
    }
  };
  std::vector<HWND> heard;
  HBRUSH red_brush = CreateSolidBrush(RGB(255, 0, 0));  // the class's client colour
};

TEST_F(SysColors, ColourIndexBrushesAndSystemBrushesFollowSetSysColors) {
  const COLORREF red = RGB(255, 0, 0);
  HBRUSH window_brush = GetSysColorBrush(COLOR_WINDOW);
  set(COLOR_WINDOW, red);
  EXPECT_EQ(GetSysColor(COLOR_WINDOW), red);
  Mem m;
  RECT r{0, 0, 4, 4};
  FillRect(m.dc, &r, reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1)));
  EXPECT_EQ(GetPixel(m.dc, 1, 1), red);
  // The system brush keeps its handle, takes the new colour and outlives DeleteObject.
  EXPECT_EQ(GetSysColorBrush(COLOR_WINDOW), window_brush);
  DeleteObject(window_brush);
  RECT s{4, 0, 8, 4};
  FillRect(m.dc, &s, GetSysColorBrush(COLOR_WINDOW));
  EXPECT_EQ(GetPixel(m.dc, 5, 1), red);
  // Indexes outside the table are skipped; those inside still change.
  int idx[2] = {999, COLOR_BTNSHADOW};
  COLORREF cols[2] = {RGB(1, 2, 3), RGB(0, 0, 255)};
  EXPECT_TRUE(SetSysColors(2, idx, cols));
  EXPECT_EQ(GetSysColor(999), 0u);
  EXPECT_EQ(GetSysColor(COLOR_BTNSHADOW), RGB(0, 0, 255));
  // Bevels take the table's colours too: a sunken edge starts with the shadow.
  RECT e{0, 8, 8, 16};
  DrawEdge(m.dc, &e, EDGE_SUNKEN, BF_RECT);
  EXPECT_EQ(GetPixel(m.dc, 0, 8), RGB(0, 0, 255));
}

TEST_F(SysColors, TopLevelWindowsHearOfTheChangeAndRepaint) {
  HWND top = CreateWindowEx(0, "Listen", "", WS_POPUP | WS_VISIBLE | WS_DLGFRAME, 10, 10, 60,
                            40, nullptr, nullptr, nullptr, nullptr);
  HWND child = CreateWindowEx(0, "Listen", "", WS_CHILD | WS_VISIBLE, 5, 5, 10, 10, top,
                              nullptr, nullptr, nullptr);
  HWND other = CreateWindowEx(0, "Listen", "", WS_POPUP, 100, 100, 10, 10, nullptr, nullptr,
                              nullptr, nullptr);
  ASSERT_TRUE(top && child && other);
  pump();
  const int face_x = 10 + GetSystemMetrics(SM_CXDLGFRAME) - 1, face_y = 30;
  EXPECT_EQ(plat::testing::screen_pixel(face_x, face_y), 0xC0C0C0u);
  set(COLOR_BTNFACE, RGB(0, 255, 0));
  // Sent to every top-level window (shown or not) before SetSysColors returns; children
  // hear of it from their parents.
  EXPECT_EQ(heard.size(), 2u);
  EXPECT_NE(std::find(heard.begin(), heard.end(), top), heard.end());
  EXPECT_NE(std::find(heard.begin(), heard.end(), other), heard.end());
  pump();
  EXPECT_EQ(plat::testing::screen_pixel(face_x, face_y), 0x00FF00u);  // the frame's face
}

// The frame's widths are one set of numbers: the metrics, the client insets (through
// AdjustWindowRectEx and a real window) and the painted frame, which ends exactly
// where the client area begins.
TEST_F(SysColors, FrameSizesAgreeWithTheMetricsAndThePaintedFrame) {
  const int edge = GetSystemMetrics(SM_CXEDGE);
  struct Case {
    DWORD style, ex;
    int side, top;
  } cases[] = {
      {WS_POPUP | WS_BORDER, 0, GetSystemMetrics(SM_CXBORDER), GetSystemMetrics(SM_CXBORDER)},
      {WS_POPUP | WS_DLGFRAME, 0, GetSystemMetrics(SM_CXDLGFRAME),
       GetSystemMetrics(SM_CXDLGFRAME)},
      {WS_POPUP | WS_THICKFRAME, 0, GetSystemMetrics(SM_CXFRAME), GetSystemMetrics(SM_CXFRAME)},
      {WS_POPUP | WS_CAPTION, 0, GetSystemMetrics(SM_CXDLGFRAME),
       GetSystemMetrics(SM_CXDLGFRAME) + GetSystemMetrics(SM_CYCAPTION)},
      {WS_POPUP | WS_CAPTION, WS_EX_TOOLWINDOW, GetSystemMetrics(SM_CXDLGFRAME),
       GetSystemMetrics(SM_CXDLGFRAME) + GetSystemMetrics(SM_CYSMCAPTION)},
      {WS_POPUP | WS_DLGFRAME, WS_EX_CLIENTEDGE, GetSystemMetrics(SM_CXDLGFRAME) + edge,
       GetSystemMetrics(SM_CXDLGFRAME) + edge},
  };
  const int x0 = 20, y0 = 20;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.style << " " << c.ex);
    RECT adj{0, 0, 100, 100};
    AdjustWindowRectEx(&adj, c.style, FALSE, c.ex);
    EXPECT_EQ(-adj.left, c.side);
    EXPECT_EQ(-adj.top, c.top);
    HWND h = CreateWindowEx(c.ex, "Listen", "", c.style | WS_VISIBLE, x0, y0, 80, 60, nullptr,
                            nullptr, nullptr, nullptr);
    ASSERT_TRUE(h);
    pump();
    POINT origin{0, 0};
    ClientToScreen(h, &origin);
    EXPECT_EQ(origin.x - x0, c.side);
    EXPECT_EQ(origin.y - y0, c.top);
    // The client colour right at the inset, the frame's just outside it.
    const int mid_y = y0 + 40;
    EXPECT_EQ(plat::testing::screen_pixel(x0 + c.side, mid_y), 0xFF0000u);
    EXPECT_NE(plat::testing::screen_pixel(x0 + c.side - 1, mid_y), 0xFF0000u);
    EXPECT_EQ(plat::testing::screen_pixel(x0 + 40, y0 + c.top), 0xFF0000u);
    EXPECT_NE(plat::testing::screen_pixel(x0 + 40, y0 + c.top - 1), 0xFF0000u);
    DestroyWindow(h);
    pump();
  }
}

}  // namespace
