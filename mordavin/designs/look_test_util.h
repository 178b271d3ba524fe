// Runs a design to its end in a test window and counts the colours of the finished
// picture, so a test can tell that a design painted something with variety.
#pragma once
#include <cstdint>
#include <functional>
#include <set>
#include <utility>

#include "designs/design_test_util.h"

namespace design_test {

class LookWindow : public RunWindow {
 public:
  void paint(ft_Dc& dc) override {
    if (before && paints == 0) before(dc.handle);
    RunWindow::paint(dc);
    if (design && design->ic < 1 && colours.empty())
      for (int y = 0; y < 240; y += 2)
        for (int x = 0; x < 320; x += 2) colours.insert(GetPixel(dc.handle, x, y));
  }
  std::set<COLORREF> colours;
  // Paints the picture a design starts from, before the first paint step.
  std::function<void(HDC)> before;
};

// The number of colours (sampled every second pixel) of the finished picture; `before`
// paints the picture the design starts from, `picture` gets the finished picture's hash.
inline int colours_after_run(Saver& design, int max_paints = 100000, std::function<void(HDC)> before = {},
                             std::uint64_t* picture = nullptr) {
  LookWindow win;
  win.before = std::move(before);
  if (!win.create("design look")) return -1;
  win.design = &design;
  win.max_paints = max_paints;
  app.main_win = &win;
  const int show = app.cmd_show;
  app.cmd_show = SW_SHOWNORMAL;
  app.message_loop();
  app.cmd_show = show;
  app.main_win = nullptr;
  if (picture) *picture = win.picture_hash;
  return static_cast<int>(win.colours.size());
}

}  // namespace design_test
