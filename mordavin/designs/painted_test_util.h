// Test support of the line and pattern designs: runs a design to its end in a window
// and answers how many pixels it changed.
#pragma once
#include <functional>
#include <vector>

#include "designs/design_test_util.h"

namespace design_test {

class ChangeWindow : public RunWindow {
 public:
  void paint(ft_Dc& dc) override {
    if (before.empty()) {
      if (prepare) prepare(dc.handle);
      before.reserve(320 * 240);
      for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) before.push_back(GetPixel(dc.handle, x, y));
    }
    RunWindow::paint(dc);
    if (design && design->ic < 1 && changed < 0) {
      changed = 0;
      for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) changed += GetPixel(dc.handle, x, y) != before[y * 320 + x] ? 1 : 0;
    }
  }
  std::function<void(HDC)> prepare;  // paints the screen before the design starts
  std::vector<COLORREF> before;
  int changed = -1;
};

// Runs `design` until it has ended; answers the pixels changed (-1: it never ended).
inline int changed_pixels(Saver& design, int max_paints = 20000, std::function<void(HDC)> prepare = nullptr) {
  ChangeWindow win;
  win.prepare = std::move(prepare);
  if (!win.create("design run")) return -1;
  win.design = &design;
  win.max_paints = max_paints;
  app.main_win = &win;
  const int show = app.cmd_show;
  app.cmd_show = SW_SHOWNORMAL;
  app.message_loop();
  app.cmd_show = show;
  app.main_win = nullptr;
  return win.changed;
}

}  // namespace design_test
