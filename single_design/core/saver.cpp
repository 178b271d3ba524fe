/*
 * Gives a design its random values, clock and palette rotation, then runs it in small steps. The
 * constructor takes the rotation's delay and length from the palette, so that must exist before a
 * design is built. attach draws one step; idle counts down between palette turns and, when a
 * direction is used up, reverses it or, past the run length, sets finish.
 */
#include "saver.h"

#include "ftapp.h"
#include "ftdc.h"
#include "fttrace.h"
#include "shell.h"
#include "variant.h"

Saver::Saver() : rand(app.rand.next()) {
  if (trace_on && swin) trace_value("saver2.c", variant->line_design_seed, "rand.seed()", rand.seed());
  finish = false;
  for (std::uint32_t i = 0; i < 50; ++i) values[static_cast<std::int32_t>(i)] = static_cast<float>(u());
  start_clock = GetTickCount();
  ft_Palette& pal = app.display.pal();
  const bool allowed = !swin || swin->palette_animation_allowed;
  if (u() >= variant->rotation_chance && pal.palette_mode && allowed && pal.palette_device) {
    rotation_mode = static_cast<int>(3 * u());
  } else {
    rotation_mode = 0;
  }
  rotation_range = IntRange(0, pal.size - 1);
  const int runs = pal.ramp_count;
  if (variant->veruvi) {
    rotation_delay = static_cast<int>(10 * u()) + runs;
  } else {
    const double sf = swin_speed_factor();
    const double base = static_cast<int>(u() * runs) + static_cast<double>(runs) * runs + 400;
    // A speed factor of 2 makes the delay four times as long: 4 runs and a draw of 0.5 give 2 + 16
    // + 400 = 418, then 1672.
    rotation_delay = static_cast<int>(base * sf * sf);
  }
  rotation_countdown = rotation_delay;
  const double u2 = u();
  const double u1 = u();
  steps_per_direction = static_cast<int>(u1 * (u2 * pal.size * 10));
  steps_left = steps_per_direction;
  if (trace_on && swin) trace_value("saver2.c", variant->line_design_msg, "swin->no_msg()", no_msg() ? 1 : 0);
}

void Saver::attach(ft_Dc& d) {
  if (!d.handle) return;
  dc = &d;
  d.select_palette(app.display.pal());
  draw();
  d.restore_pen();
  d.restore_brush();
  d.restore_font();
}

bool Saver::run_expired() {
  const float minutes = static_cast<float>(static_cast<unsigned>(GetTickCount() - start_clock)) / 60000.0f;
  if (minutes > variant->run_minutes) {
    finish = true;
    return true;
  }
  return false;
}

void Saver::idle() {
  if (rotation_mode == 0) return;
  if (rotation_countdown-- != 0) return;
  // With 3 steps, the first three turns use them up; the fourth finds 0, reverses and already
  // turns the new way.
  if (steps_left-- == 0 && !run_expired()) {
    rotation_mode = rotation_mode == 1 ? 2 : 1;
    steps_left = steps_per_direction;
  }
  app.display.pal().rotate(rotation_mode, rotation_range);
  rotation_countdown = rotation_delay;
}

void Saver::print(std::ostream& os) const {
  os << " s " << number() << " gdi " << 0 << " mem " << 0 << " " << " seed " << rand.seed();
  if (variant->veruvi) os << " " << rotation_delay;
}
