// Test support for the drawing half of the library: a fixture that chooses the
// screen before rebuilding app's display, and a small framework window to draw in.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "ftapp.h"
#include "ftfont.h"
#include "ftshell.h"
#include "ftwindow.h"
#include "kernel/state.h"
#include "testing/core/fixture.h"

namespace ft_test {

// A temporary root with the screen `mode` (e.g. "320x240x8"); app restarts with `seed`.
class ScreenFixture : public plat::testing::TempRoot {
 protected:
  void choose_screen(const std::string& mode, int seed = 12345, const char* cmd_line = "") {
    setenv("SAVERS_SCREEN", mode.c_str(), 1);
    plat::reset_all();
    ft_Font::empty_lists();
    shell_view = ft_ShellView{};
    app.cmd_line = cmd_line;
    app.restart(seed);
  }
  void SetUp() override {
    TempRoot::SetUp();
    choose_screen("320x240x32");
  }
  void TearDown() override {
    app.display.refresh();
    app.cmd_line = "";
    shell_view = ft_ShellView{};
    ft_Font::empty_lists();
    unsetenv("SAVERS_SCREEN");
    TempRoot::TearDown();
  }
};

// A borderless framework window at (0, 0) with the inclusive rectangle given.
class TestWindow : public ft_MainWindow {
 public:
  explicit TestWindow(int right = 99, int bottom = 99) : ft_MainWindow(nullptr) {
    create_style = WS_POPUP | WS_VISIBLE;
    create_rect = ft_Rect{0, 0, right, bottom};
  }
  ~TestWindow() override {
    if (hwnd && IsWindow(hwnd)) DestroyWindow(hwnd);
  }
};

}  // namespace ft_test
