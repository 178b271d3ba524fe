// The tooltip control under scripted mouse moves on the virtual clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/core/fixture.h"
#include "testing/programs/runner.h"
#include "winapi.h"

namespace {

// The looks are kept as strings in order, so one vector comparison checks both what was seen and
// when.
struct Seen {
  std::vector<std::string> at;  // "<ms> shown <text>" or "<ms> hidden"
};
Seen seen;
HWND tip = nullptr;

LRESULT CALLBACK main_proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  // Each timer's id is also its delay in milliseconds, so w serves as the time label of the look.
  if (m == WM_TIMER) {
    char text[64] = {};
    GetWindowText(tip, text, sizeof text);
    seen.at.push_back(std::to_string(w) + (IsWindowVisible(tip) ? std::string(" shown ") + text : " hidden"));
    KillTimer(h, w);  // each look once
    // The look at 2000 is the last; destroying the window leads through WM_DESTROY to the quit
    // message that ends the loop in program.
    if (w == 2000) DestroyWindow(h);
    return 0;
  }
  if (m == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProc(h, m, w, l);
}

int WINAPI program(HINSTANCE inst, HINSTANCE, LPSTR, int) {
  WNDCLASS wc{};
  wc.lpfnWndProc = main_proc;
  wc.hInstance = inst;
  wc.lpszClassName = "TooltipTestMain";
  RegisterClass(&wc);
  // A popup without a border at 0,0 makes client and screen coordinates the same. The button
  // covers x 10 to 89 and y 10 to 39, so the script's 30,20 and 40,20 lie on it and 300,200 does
  // not.
  HWND main = CreateWindow("TooltipTestMain", "Tips", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr,
                           inst, nullptr);
  HWND button = CreateWindow("BUTTON", "Go", WS_CHILD | WS_VISIBLE, 10, 10, 80, 30, main, nullptr, inst, nullptr);
  InitCommonControls();
  tip = CreateWindowEx(WS_EX_TOPMOST, TOOLTIPS_CLASS, nullptr, WS_POPUP, 0, 0, 0, 0, main, nullptr, inst, nullptr);
  TOOLINFO ti{};
  ti.cbSize = sizeof ti;
  // TTF_IDISHWND makes uId a window handle, here the button. With TTF_SUBCLASS the tooltip picks
  // up the button's mouse messages itself, so the loop below relays nothing.
  ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  ti.hwnd = main;
  ti.uId = reinterpret_cast<UINT_PTR>(button);
  ti.lpszText = const_cast<char*>("Starts it");
  SendMessage(tip, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti));
  // Looks: before the half second, after it, after leaving, resting again, after a click.
  for (UINT t : {300u, 800u, 1100u, 1700u, 1900u, 2000u}) SetTimer(main, t, t, nullptr);
  MSG msg;
  while (GetMessage(&msg, nullptr, 0, 0)) DispatchMessage(&msg);
  return 0;
}

class Tooltip : public plat::testing::TempRoot {};

TEST_F(Tooltip, ShowsAfterTheMouseRestsAndGoesWhenItLeavesOrClicks) {
  // The record is a global, so looks left from an earlier run in this process would spoil the
  // comparison.
  seen = Seen{};
  plat::testing::run_in_process(program, {},
                                "at 100 move 30 20\n"   // onto the button
                                "at 1000 move 300 200\n"  // off it
                                "at 1050 move 40 20\n"    // back on it
                                "at 1800 click left 40 20\n");
  // The mouse has rested 200 ms at the first look and 700 ms at the second. After the return at
  // 1050, the look at 1700 comes 650 ms later, again past the half second.
  EXPECT_EQ(seen.at, (std::vector<std::string>{"300 hidden", "800 shown Starts it", "1100 hidden",
                                                "1700 shown Starts it", "1900 hidden", "2000 hidden"}));
}

}  // namespace
