/*
 * Drives the message loop with small windows whose idle, paint and message handlers bring about
 * the quit, then checks the exit code and call counts. The tests share app, so one that points
 * main_win at a local window clears it before that window goes. run_app is defined here as well,
 * which lets the WinMain test go through a whole start and finish.
 */
#include "ftapp.h"

#include <gtest/gtest.h>

#include "ft_gui_test_util.h"
#include "ftcolor.h"
#include "ftdc.h"
#include "win_main.h"

namespace {

class LoopTest : public ft_test::ScreenFixture {};

// Counts idle calls; its paint draws a red box through ft_Dc.
class LoopWindow : public ft_test::TestWindow {
 public:
  int idle_calls = 0;
  int idle_result = 0;
  int paints = 0;
  int relays = 0;
  int on_idle() override {
    ++idle_calls;
    // Only the first idle call starts the chain, so the relays begin after the loop has gone idle
    // once.
    if (idle_calls == 1) PostMessage(hwnd, WM_APP + 1, 0, 0);
    return idle_result;
  }
  void paint(ft_Dc& dc) override {
    ++paints;
    ft_Brush red(RGB(255, 0, 0));
    dc.fill_rect(ft_Rect{10, 10, 20, 20}, red);
  }
  int on_other(WinMsg& m) override {
    // A short chain of posted messages, then the quit message with code 7.
    if (m.msg == WM_APP + 1) {
      if (++relays < 3) {
        PostMessage(hwnd, WM_APP + 1, 0, 0);
      } else {
        app.quit(7);
      }
      return 1;
    }
    return 0;
  }
};

TEST_F(LoopTest, QuitBeforeTheFirstIdleCallEndsTheLoopWithoutIdle) {
  LoopWindow w;
  ASSERT_TRUE(w.create("loop"));
  app.main_win = &w;
  app.quit(3);
  app.message_loop();
  EXPECT_EQ(app.exit_code, 3);
  EXPECT_EQ(w.idle_calls, 0);
  app.main_win = nullptr;
}

TEST_F(LoopTest, IdleIsNeverCalledAgainAfterZeroAndPaintingGoesThroughTheDc) {
  LoopWindow w;
  ASSERT_TRUE(w.create("loop"));
  app.main_win = &w;
  app.cmd_show = SW_SHOW;
  app.message_loop();
  EXPECT_EQ(app.exit_code, 7);
  // The idle call returned 0, so the three relayed messages arrive through GetMessage without a
  // second idle call.
  EXPECT_EQ(w.idle_calls, 1);
  EXPECT_EQ(w.relays, 3);
  EXPECT_GE(w.paints, 1);
  HDC dc = GetDC(w.hwnd);
  // (15, 15) lies inside the painted box, (50, 50) outside it but still in the window; the mask
  // keeps the three colour bytes.
  EXPECT_EQ(GetPixel(dc, 15, 15) & 0xFFFFFF, RGB(255, 0, 0));
  EXPECT_NE(GetPixel(dc, 50, 50) & 0xFFFFFF, RGB(255, 0, 0));
  ReleaseDC(w.hwnd, dc);
  app.main_win = nullptr;
}

TEST_F(LoopTest, IdleKeepsRunningWhileItReturnsNonZero) {
  class Busy : public ft_test::TestWindow {
   public:
    int calls = 0;
    int on_idle() override {
      // The quit posted in the fifth call is found by the next PeekMessage, before a sixth call
      // can happen.
      if (++calls == 5) app.quit(0);
      return 1;
    }
  } w;
  ASSERT_TRUE(w.create());
  app.main_win = &w;
  app.message_loop();
  EXPECT_EQ(w.calls, 5);
  EXPECT_EQ(app.exit_code, 0);
  app.main_win = nullptr;
}

TEST_F(LoopTest, WithoutACreatedMainWindowTheLoopEndsAtOnceWithAnError) {
  app.main_win = nullptr;
  app.message_loop();
  EXPECT_NE(app.exit_code, 0);
  ft_test::TestWindow never_created;
  app.main_win = &never_created;
  // Cleared because the first run left 1 here, which would satisfy the second check by itself.
  app.exit_code = 0;
  app.message_loop();
  EXPECT_NE(app.exit_code, 0);
  app.main_win = nullptr;
}

TEST_F(LoopTest, SetArgsAndRestart) {
  app.set_args(nullptr, nullptr, "/s -p", 3);
  EXPECT_STREQ(app.cmd_line, "/s -p");
  EXPECT_EQ(app.cmd_show, 3);
  app.cmd_line = "";
  app.restart(99);
  const int a = app.rand.next();
  app.restart(99);
  EXPECT_EQ(app.rand.next(), a);
  EXPECT_EQ(app.display.width, 320);
  EXPECT_EQ(app.display.height, 240);
  EXPECT_EQ(app.display.palette, nullptr);
}

}  // namespace

// The shell's start, as this test program has it: a window whose first paint ends the
// run with code 5.
void run_app(ft_App& a) {
  class Once : public ft_test::TestWindow {
   public:
    void paint(ft_Dc&) override { app.quit(5); }
  } w;
  if (!w.create("entry")) return;
  a.main_win = &w;
  a.message_loop();
  a.main_win = nullptr;
}

namespace {

TEST_F(LoopTest, WinMainKeepsItsArgumentsAndReturnsTheQuitCode) {
  char line[] = "/s";
  EXPECT_EQ(WinMain(nullptr, nullptr, line, SW_SHOW), 5);
  EXPECT_STREQ(app.cmd_line, "/s");
  EXPECT_EQ(app.cmd_show, SW_SHOW);
  // set_args keeps the pointer, not a copy, so it must be replaced before the local array goes out
  // of scope.
  app.cmd_line = "";
}

}  // namespace
