/*
 * Paints the whole screen in one colour and starts a new palette, but only once fade_total has
 * reached 150. draw() takes over a kept desktop at most once, may run fade_palette() on a palette
 * display, and then fills, rebuilds and resets the shared counters. The fade works through
 * entry_index in one of two ways chosen by random_values[0], and both give way to a waiting
 * message.
 */
#include "designs/palette_fade.h"

#include "designs/design_util.h"
#include "engine/paint_util.h"
#include "ftdc.h"
#include "ftglobals.h"
#include "shell/savewin.h"

namespace {

// Moves c one unit towards target and leaves it alone when equal: 10 towards 12 gives 11, 12
// towards 12 stays 12.
int toward(int c, int target) { return c + (target > c) - (target < c); }

}  // namespace

PaletteFadeSaver::PaletteFadeSaver() { dla = 1 + trunc_i32(20 * u()); }

// Answers whether at least one entry still had to move, so false means the whole palette has
// arrived.
bool PaletteFadeSaver::stepwise_sweep(int r, int g, int b, bool& stopped) {
  ft_Palette& p = paint::pal();
  bool changed = false;
  for (entry_index = 0; entry_index < p.size; ++entry_index) {
    const PALETTEENTRY e = p.entry(entry_index);
    if (e.peRed == r && e.peGreen == g && e.peBlue == b) continue;
    p.set_entry(entry_index, paint::rgb(toward(e.peRed, r), toward(e.peGreen, g), toward(e.peBlue, b)), true);
    changed = true;
    if (paint::msg_waits()) {
      stopped = true;
      break;
    }
  }
  return changed;
}

bool PaletteFadeSaver::fade_palette() {
  ft_Palette& p = paint::pal();
  if (random_values[0] >= 0.5f) {
    const int r = pen_colour.red(), g = pen_colour.green(), b = pen_colour.blue();
    bool stopped = false;
    // Each sweep moves every channel one unit, so 256 sweeps always end it.
    for (int sweep = 0; sweep < 256; ++sweep) {
      if (!stepwise_sweep(r, g, b, stopped)) return true;
      if (stopped || paint::msg_waits()) return false;
    }
    return true;
  }
  // entry_index is not reset here, so a wipe cut short goes on from the entry it had reached.
  while (!paint::msg_waits() && entry_index < p.size) {
    p.set_entry(entry_index, pen_colour, true);
    ++entry_index;
    // A negative dla would turn into a huge unsigned wait, hence the floor of 0.
    host().wait_msg(static_cast<std::uint32_t>(std::max(dla, 0)));
  }
  return entry_index >= p.size;
}

void PaletteFadeSaver::draw() {
  filled = false;
  if (fade_total < 150u) {
    finish();
    return;
  }
  SaverHost& w = host();
  if (swin && w.keep_desktop && !swin->screen_erased) {
    swin->screen_erased = true;
    w.keep_desktop = false;
  }
  if (!w.keep_desktop) {
    fade_total = 0;
    ft_Color f;
    const double r = u();
    // Each test draws afresh; for a uniform u() the chances are 0.25 black, 0.375 white, about
    // 0.28 grey and 0.09 the pen colour.
    if (r < 0.25) {
      f = paint::rgb(0, 0, 0);
    } else if (u() < 0.5) {
      f = paint::rgb(255, 255, 255);
    } else if (u() < 0.75) {
      const int g = trunc_i32(256 * u());
      f = paint::rgb(g, g, g);
    } else {
      f = pen_colour;
    }
    ft_Palette& p = paint::pal();
    if (p.palette_mode && p.palette_device && dla > 0) {
      anim_mode = 0;
      fade_palette();
    }
    ft_Brush brush(f.value);
    if (dc && dc->handle) dc->fill_screen(brush);
    fill_colour = f.value;
    filled = true;
    screen_colour = f;
    if (swin) {
      swin->clear_history();
      swin->remember_palette(3);
    }
    p.build();
    p.animate();
    if (swin) swin->reshuffle();
  }
  end_section();
  colour_countdown = 0;
  layout_budget = 0;
  background_done = false;
}
