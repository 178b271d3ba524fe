// Test support of the designs: a screen, a saver window without a window (the shell's
// values at their defaults), an empty layout, and a window whose paint step runs one
// design the way the shell does until the design has ended.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "designs/bitmap.h"
#include "designs/design_util.h"
#include "engine/host.h"
#include "engine/layout.h"
#include "engine/saver.h"
#include "ft_gui_test_util.h"
#include "ftdc.h"
#include "ftglobals.h"
#include "shell/savewin.h"

namespace design_test {

class DesignFixture : public ft_test::ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    start("320x240x32", 4242);
  }
  void TearDown() override {
    clear_areas();
    w.reset();
    set_saver_host(nullptr);
    ScreenFixture::TearDown();
  }
  // A fresh screen, seed, saver window and empty layout.
  void start(const std::string& mode, int seed) {
    clear_areas();
    w.reset();
    set_saver_host(nullptr);
    choose_screen(mode, seed);
    w = std::make_unique<SaveWin>(SaveWin::NoWindow{});
    for (int i = 0; i < 75; ++i) w->regime_values[i] = static_cast<float>((i * 37 % 100) / 100.0);
    for (int i = 0; i < 4; ++i) w->side_keep_chances[i] = 0.5f;
    w->speed = w->speed_setting = 2;
    w->design_request = -1;  // as if forced: long designs draw at once
    app.display.pal();
    spread = 0;
    layout_budget = -1;
    layout_phase = 0;
    gap_mode = false;
    horizon_fraction = 0.5f;
    run_total = 0;
    fade_total = 0;
    trace_on = dev_mode = false;
    reset_first_background();
    background_done = false;
    last_picture_time = -1;
  }
  static std::string dump(const Saver& s) {
    std::ostringstream os;
    s.print(os);
    return os.str();
  }
  std::unique_ptr<SaveWin> w;
};

// Runs a design one paint step at a time, as the shell's paint does, until its budget
// is spent (or `max_paints` steps); answers the number of paint steps.
class RunWindow : public ft_test::TestWindow {
 public:
  RunWindow() : TestWindow(319, 239) {}
  void paint(ft_Dc& dc) override {
    ++paints;
    if (design && design->ic >= 1 && paints <= max_paints) run_saver(*design, dc);
    if (design && design->ic < 1 && picture_hash == 0) picture_hash = hash(dc.handle);
    if (design && design->ic >= 1 && paints < max_paints)
      InvalidateRect(hwnd, nullptr, FALSE);
    else
      PostQuitMessage(0);
  }
  // FNV-1a over the window's pixels.
  static std::uint64_t hash(HDC h) {
    std::uint64_t v = 1469598103934665603ull;
    for (int y = 0; y < 240; ++y)
      for (int x = 0; x < 320; ++x) v = (v ^ GetPixel(h, x, y)) * 1099511628211ull;
    return v | 1;
  }
  Saver* design = nullptr;
  int paints = 0;
  int max_paints = 100000;
  std::uint64_t picture_hash = 0;
};

// Runs `design` in a fresh window until it has ended; answers the paint steps taken
// and, when asked, the hash of the finished picture.
inline int run_to_end(Saver& design, int max_paints = 100000, std::uint64_t* picture = nullptr) {
  RunWindow win;
  if (!win.create("design run")) return -1;
  win.design = &design;
  win.max_paints = max_paints;
  app.main_win = &win;
  const int show = app.cmd_show;
  app.cmd_show = SW_SHOWNORMAL;
  app.message_loop();
  app.cmd_show = show;
  app.main_win = nullptr;
  if (picture) *picture = win.picture_hash;
  return win.paints;
}

}  // namespace design_test
