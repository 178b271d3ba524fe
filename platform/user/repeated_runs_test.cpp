// Several in-process runs in one test: each starts from a clean state, with the clock
// at its start and its own script (menu choices, dialog actions, timers).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/core/fixture.h"
#include "testing/programs/runner.h"
#include "winapi.h"

namespace {

class RepeatedRuns : public plat::testing::TempRoot {};

constexpr int kEdit = 101, kOk = 1, kTimer = 7;
constexpr UINT kItemA = 201, kItemB = 202;

// What one run of the program saw.
struct Seen {
  DWORD start_tick = 0;
  UINT menu = 0;
  std::string text;
  bool ok_clicked = false;
  DWORD timer_tick = 0;
  int timers = 0;
};
Seen seen;

LRESULT CALLBACK main_proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  switch (m) {
    case WM_KEYDOWN:
      if (w == 'M') {
        HMENU menu = CreatePopupMenu();
        AppendMenu(menu, MF_STRING, kItemA, "A");
        AppendMenu(menu, MF_STRING, kItemB, "B");
        seen.menu = static_cast<UINT>(TrackPopupMenu(menu, TPM_RETURNCMD, 0, 0, 0, h, nullptr));
        DestroyMenu(menu);
      }
      return 0;
    case WM_COMMAND:
      if (LOWORD(w) == kOk) {
        char buf[64] = {};
        GetDlgItemText(h, kEdit, buf, sizeof buf);
        seen.text = buf;
        seen.ok_clicked = true;
      }
      return 0;
    case WM_TIMER:
      // A minute timer: it ends the run.
      if (w == kTimer) {
        ++seen.timers;
        seen.timer_tick = GetTickCount();
        DestroyWindow(h);
      }
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProc(h, m, w, l);
  }
}

int WINAPI program(HINSTANCE inst, HINSTANCE, LPSTR, int) {
  seen = Seen{};
  seen.start_tick = GetTickCount();
  WNDCLASS wc{};
  wc.lpfnWndProc = main_proc;
  wc.hInstance = inst;
  wc.lpszClassName = "RepeatedRunMain";
  RegisterClass(&wc);
  HWND h = CreateWindow("RepeatedRunMain", "Runs", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                        nullptr, inst, nullptr);
  CreateWindow("EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 5, 5, 100, 20, h,
               reinterpret_cast<HMENU>(static_cast<INT_PTR>(kEdit)), inst, nullptr);
  CreateWindow("BUTTON", "OK", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 5, 30, 60, 20, h,
               reinterpret_cast<HMENU>(static_cast<INT_PTR>(kOk)), inst, nullptr);
  SetActiveWindow(h);
  SetFocus(h);
  SetTimer(h, kTimer, 60000, nullptr);
  MSG msg;
  while (GetMessage(&msg, nullptr, 0, 0)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  return static_cast<int>(msg.wParam);
}

std::string script_for(UINT item, const std::string& text) {
  return "at 100 menu " + std::to_string(item) +
         "\n"
         "at 200 key M\n"
         "at 300 dlg set 101 \"" + text +
         "\"\n"
         "at 400 dlg click 1\n"
         "at 70000 expect-exit 0\n";
}

TEST_F(RepeatedRuns, EachRunHasItsOwnClockScriptMenuDialogAndTimer) {
  struct Case {
    UINT item;
    const char* text;
  } cases[] = {{kItemA, "first"}, {kItemB, "second"}, {kItemA, "third"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(plat::testing::run_in_process(program, {}, script_for(c.item, c.text)), 0);
    EXPECT_LT(seen.start_tick, 100u);
    EXPECT_EQ(seen.menu, c.item);
    EXPECT_TRUE(seen.ok_clicked);
    EXPECT_EQ(seen.text, c.text);
    EXPECT_EQ(seen.timers, 1);
    EXPECT_GE(seen.timer_tick, 60000u);
    EXPECT_LT(seen.timer_tick, 70000u);
  }
}

// A menu choice the first run left unused is not taken by the next run's menu, and a
// run without a script sees none of the previous run's actions.
TEST_F(RepeatedRuns, LeftoversOfARunDoNotReachTheNext) {
  EXPECT_EQ(plat::testing::run_in_process(program, {}, "at 100 menu 202\nat 70000 expect-exit 0\n"), 0);
  EXPECT_EQ(seen.menu, 0u);
  EXPECT_EQ(plat::testing::run_in_process(program, {}, "at 200 key M\nat 70000 expect-exit 0\n"), 0);
  EXPECT_EQ(seen.menu, 0u);
  EXPECT_EQ(seen.timers, 1);
  EXPECT_EQ(plat::testing::run_in_process(program, {}), 0);
  EXPECT_LT(seen.start_tick, 100u);
  EXPECT_FALSE(seen.ok_clicked);
  EXPECT_EQ(seen.timers, 1);
}

// ---- Windows left at the end of a run ------------------------------------------------------

// Every WM_DESTROY and WM_NCDESTROY the windows of one run received, in order.
std::vector<std::string> destroyed;
WNDPROC edit_proc = nullptr;

LRESULT CALLBACK logging_proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_DESTROY || m == WM_NCDESTROY) {
    char name[32] = {};
    GetWindowText(h, name, sizeof name);
    destroyed.push_back((m == WM_DESTROY ? "destroy " : "ncdestroy ") + std::string(name));
  }
  return DefWindowProc(h, m, w, l);
}

LRESULT CALLBACK logging_edit(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_NCDESTROY) destroyed.push_back("ncdestroy edit");
  return CallWindowProc(edit_proc, h, m, w, l);
}

// Makes a main window with a child and an edit control, and a window it owns; then
// destroys them and returns, returns leaving them, or runs until the script ends it.
int WINAPI leaves_windows(HINSTANCE inst, HINSTANCE, LPSTR cmd, int) {
  destroyed.clear();
  WNDCLASS wc{};
  wc.lpfnWndProc = logging_proc;
  wc.hInstance = inst;
  wc.lpszClassName = "LeftWindow";
  RegisterClass(&wc);
  HWND main = CreateWindow("LeftWindow", "main", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                           nullptr, inst, nullptr);
  CreateWindow("LeftWindow", "child", WS_CHILD | WS_VISIBLE, 5, 5, 50, 20, main, nullptr, inst, nullptr);
  HWND edit = CreateWindow("EDIT", "", WS_CHILD | WS_VISIBLE, 5, 30, 100, 20, main,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(kEdit)), inst, nullptr);
  edit_proc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtr(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(logging_edit)));
  CreateWindow("LeftWindow", "owned", WS_POPUP | WS_VISIBLE, 50, 50, 80, 40, main, nullptr, inst, nullptr);
  const std::string how = cmd;
  if (how == "destroy") DestroyWindow(main);
  if (!how.empty()) return 0;
  MSG msg;
  while (GetMessage(&msg, nullptr, 0, 0)) DispatchMessage(&msg);
  return 0;
}

// Whether a script ended the program or its entry returned with its windows open, the
// windows get the messages DestroyWindow would have sent (owned windows first; WM_DESTROY
// to a parent before its children, WM_NCDESTROY to the children first), so what their
// procedures and the controls keep is freed.
TEST_F(RepeatedRuns, WindowsLeftAtTheEndAreDestroyedWithTheirMessages) {
  struct Case {
    const char* how;
    std::vector<std::string> args;
    const char* script;
    int code;
  } cases[] = {{"destroyed by the program", {"destroy"}, "", 0},
               {"ended by the script", {}, "at 100 expect-exit 0\n", 99},
               {"entry returned", {"return"}, "", 0}};
  // Children go in z-order, which is the order they were made in.
  const std::vector<std::string> expected{
      "destroy owned",   "ncdestroy owned", "destroy main",  "destroy child",
      "ncdestroy child", "ncdestroy edit",  "ncdestroy main"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    EXPECT_EQ(plat::testing::run_in_process(leaves_windows, c.args, c.script), c.code);
    EXPECT_EQ(destroyed, expected);
    EXPECT_FALSE(FindWindow("LeftWindow", nullptr));
  }
}

}  // namespace
