// Tip texts: shown after the mouse rests on the control, gone on leaving or a click.
#include <gtest/gtest.h>

#include "frameworks/forms/forms.h"
#include "frameworks/forms/forms_internal.h"
#include "testing/core/fixture.h"

namespace {

using namespace forms;

class FormsTips : public plat::testing::TempRoot {};

void pump(DWORD ms) {
  Sleep(ms);
  DoEvents();
}

TEST_F(FormsTips, TipAppearsAfterARestAndGoesOnAClick) {
  Form f("f");
  f.Width = 4000, f.Height = 3000;
  CommandButton with(&f, "with", 1, "With"), without(&f, "without", 2, "Without");
  with.ToolTipText = "Click here for Options.";
  with.Move(100, 100, 1500, 400);
  without.Move(100, 800, 1500, 400);
  f.Show();
  auto rest_on = [](HWND h) {
    MSG m{};
    m.hwnd = h;
    m.message = WM_MOUSEMOVE;
    PreTranslate(m);
  };
  rest_on(with.hWnd());
  pump(100);
  HWND tip = detail::tooltip_window();
  ASSERT_TRUE(tip);
  EXPECT_FALSE(IsWindowVisible(tip));  // not yet: half a second of rest
  pump(600);
  EXPECT_TRUE(IsWindowVisible(tip));
  // The box is wide enough for its text.
  RECT r{};
  GetWindowRect(tip, &r);
  EXPECT_GT(r.right - r.left, 60);
  MSG click{};
  click.hwnd = with.hWnd();
  click.message = WM_LBUTTONDOWN;
  PreTranslate(click);
  EXPECT_FALSE(IsWindowVisible(tip));

  // A control without a tip shows none; leaving before the delay cancels it.
  rest_on(without.hWnd());
  pump(700);
  EXPECT_FALSE(IsWindowVisible(tip));
  rest_on(with.hWnd());
  pump(200);
  rest_on(f.hWnd());
  pump(700);
  EXPECT_FALSE(IsWindowVisible(tip));
  // It hides by itself after a while.
  rest_on(without.hWnd());
  rest_on(with.hWnd());
  pump(600);
  EXPECT_TRUE(IsWindowVisible(tip));
  pump(5500);
  EXPECT_FALSE(IsWindowVisible(tip));
  Unload(f);
}

}  // namespace
