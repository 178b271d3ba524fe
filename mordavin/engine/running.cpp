// Running a design: the paint step, the work budget, pacing, the time limit, the end of
// a section and the shared frame, depth, group and angle draws.
#include <cmath>
#include <cstring>

#include "engine/arith.h"
#include "engine/saver.h"
#include "ftapp.h"
#include "ftcolor.h"
#include "ftdc.h"
#include "ftdisplay.h"
#include "ftglobals.h"

// Defined in saver.cpp as a wrapper round a search local to that file. The declaration is repeated
// here by hand, so both must change together.
std::int32_t saver_nearest_index(const ft_Color& c);

namespace {

// Milliseconds since a clock reading; the tick count may wrap.
std::uint32_t since(std::uint32_t then) { return GetTickCount() - then; }

// Waits until the clock has moved `ms` past `from` or a message waits, asleep in the
// queue's wait rather than spinning on the clock.
void wait_until(std::uint32_t from, std::uint32_t ms) {
  SaverHost& w = host();
  for (;;) {
    // The elapsed time is taken afresh on each turn because the wait may end early. The test below
    // has returned once gone reaches ms, so ms - gone cannot wrap.
    const std::uint32_t gone = since(from);
    if (gone >= ms || !w.no_msg()) return;
    w.wait_msg(ms - gone);
  }
}

// The caller owns the brush. run_saver and remake_pen_and_brush delete it after taking it out of
// the device context.
ft_Brush* design_brush(bool hollow) {
  if (hollow) {
    auto* b = new ft_Brush();
    b->make(1, 0);
    return b;
  }
  return new ft_Brush(ft_Brush::random(spread));
}

}  // namespace

// Decides whether a design may run under the current mode and speed. At speed 3 a design of 5
// minutes or more is refused outright. At speeds 2 and 3 one of 4 minutes or more needs both
// totals above 30, one of the two switches, or a negative design_request.
bool saver_fits(const Saver& d) {
  SaverHost& w = host();
  if (w.run_mode == 1 && !d.fits_mode1()) return false;
  if (w.run_mode >= 2 && w.run_mode <= 4 && !d.fits_mode()) return false;
  const std::int32_t minutes = d.run_minutes();
  if (w.speed == 3 && minutes >= 5) return false;
  if ((w.speed == 2 || w.speed == 3) && minutes >= 4) {
    const bool seasoned = fade_total > 30u && run_total > 30u;
    if (!(seasoned || has_switch("-t") || has_switch("-v") || w.design_request < 0)) return false;
  }
  return true;
}

// Runs one design from start to end on the given device context. A refused design goes through
// finish(), which corrects run_total and marks it as not running. A context without a handle
// returns before the design has been touched.
void run_saver(Saver& d, ft_Dc& c) {
  if (!saver_fits(d)) {
    d.finish();
    return;
  }
  if (!c.handle) return;
  // The design borrows the context for this call, and dc is cleared again at the end. Methods such
  // as fill_point and step test it for null because of that.
  d.dc = &c;
  c.select_palette(app.display.pal());
  d.pen = new ft_Pen(d.pen_colour, d.mlw, d.pen_style);
  d.dot_size = d.pen->width;
  d.brush = design_brush(d.hollow);
  c.select_pen(*d.pen);
  c.select_brush(*d.brush);
  SetTextColor(c.handle, d.pen_colour.value);
  c.set_rop2(R2_COPYPEN);
  ft_Color background(rgb_mode ? 0u : 0x02000000u);
  background.random(spread);
  c.set_bk_color(background);
  // Spreads without a routine of their own, such as 1, go to draw().
  switch (spread) {
    case 4: d.draw_spread4(); break;
    case 5: d.draw_spread5(); break;
    case 8: d.draw_spread8(); break;
    case 9: d.draw_spread9(); break;
    case 10: d.draw_spread10(); break;
    case 11: d.draw_spread11(); break;
    case 12: d.draw_spread12(); break;
    default: d.draw(); break;
  }
  // GDI objects must not be deleted while they are selected, so the restores come before the
  // deletes. step() may have replaced the pen and brush meanwhile, which is why the current
  // members are deleted rather than pointers kept from above.
  c.restore_pen();
  c.restore_brush();
  c.restore_font();
  delete d.brush;
  d.brush = nullptr;
  delete d.pen;
  d.pen = nullptr;
  d.dc = nullptr;
}

// Replaces both objects with ones in the current pen_colour: deselect, delete, create, select, in
// that order. Without a context the objects are still made, just not selected.
void Saver::remake_pen_and_brush(int width, int style) {
  if (dc) {
    dc->restore_pen();
    dc->restore_brush();
  }
  delete brush;
  delete pen;
  pen = new ft_Pen(pen_colour, width, style);
  dot_size = pen->width;
  brush = design_brush(hollow);
  if (dc) {
    dc->select_pen(*pen);
    dc->select_brush(*brush);
  }
}

bool Saver::frame_big_enough() const {
  const int py = units_per_pixel_y != 0 ? trunc_i32(2 / units_per_pixel_y) : 1;
  const int px = units_per_pixel_x != 0 ? trunc_i32(2 / units_per_pixel_x) : 1;
  return (py < 1 ? 1 : py) >= 8 && (px < 1 ? 1 : px) >= 8;
}

// Charges one element to the budgets and renews whatever has run out. The result is true while ic
// still has work left. A waiting message or an expired time returns false before anything is
// charged, but the frame is counted.
bool Saver::step() {
  SaverHost& w = host();
  bool result = false;
  if (!w.no_msg() || (dla > 0 && time_up())) {
    ++frame_count;
    return false;
  }
  // The work of one element; 64-bit so that large budgets never wrap.
  ic = clamp_i32(static_cast<std::int64_t>(ic) - decr);
  result = ic > 0;
  if (result) {
    layout_budget = clamp_i32(static_cast<std::int64_t>(layout_budget) - decr);
    if (layout_budget <= 0) {
      layout_mark = app.rand.next();
      make_spread();
      bool keep = false;
      // In layout phase 2 the frame is drawn anew without using up a random number here. Otherwise
      // one layout in five keeps its frame, provided that it is big enough.
      if (layout_phase != 2) keep = u() >= 0.8 && frame_big_enough();
      if (!keep)
        random_frame();
      // Needed even after random_frame(), which returns without scaling at speed 1 and is skipped
      // when the frame is kept.
      scale_areas();
      restart_kind();
      // Makes the colour countdown below run out in this same step, so a new layout starts with a
      // new pen colour.
      colour_countdown = -1;
    }
  }
  colour_countdown = clamp_i32(static_cast<std::int64_t>(colour_countdown) - decr);
  if (colour_countdown <= 0) {
    colour_countdown = colour_period;
    // random_values[0] is fixed per design, so about one design in twenty moves on with next()
    // while the others jump to random colours.
    if (random_values[0] < 0.05f)
      pen_colour.next(spread);
    else
      pen_colour.random(spread);
    pen_index = saver_nearest_index(pen_colour);
    if (dc) {
      // Width and style are copied first because remake_pen_and_brush deletes the pen they come
      // from.
      const int width = pen ? pen->width : mlw;
      const int style = pen ? pen->style : pen_style;
      remake_pen_and_brush(width, style);
      dc->set_rop2(R2_COPYPEN);
    }
    if (u() < 0.1) shift_x = static_cast<float>(s());
    if (u() < 0.1) shift_y = static_cast<float>(s());
  }
  width_countdown = clamp_i32(static_cast<std::int64_t>(width_countdown) - decr);
  if (width_countdown <= 0) {
    if (w.speed != 1) {
      // decr carries the square of the line width as a factor, since a wider line does more work.
      // The old square is divided out here and the new one multiplied in below: at width 3 a decr
      // of 90 becomes 10, and at width 4 it becomes 160. A width of 0 has no factor to remove.
      if (mlw != 0) {
        const std::int64_t sq = static_cast<std::int64_t>(mlw) * mlw;
        decr = clamp_i32(std::max<std::int64_t>(decr / sq, 1));
      }
      mlw += width_step;
      // The width swings between min_width and 30, turning round at either end.
      if (mlw < min_width) {
        mlw = min_width;
        width_step = 1;
      }
      if (mlw > 30) {
        mlw = 29;
        width_step = -1;
      }
      decr = clamp_i32(static_cast<std::int64_t>(decr) * mlw * mlw);
      if (dc && pen) {
        const int style = pen->style;
        dc->restore_pen();
        delete pen;
        pen = new ft_Pen(pen_colour, mlw, style);
        dot_size = pen->width;
        dc->select_pen(*pen);
      }
    }
    width_countdown = width_period;
  }
  // A counter that climbs to osc_top and back to 1. With osc_top at 3, a rise from 1 goes 2, 3, 2,
  // 1, 2.
  if (osc_on) {
    osc_value += osc_step;
    if (osc_step > 0) {
      if (osc_value >= osc_top) osc_step = -1;
    } else if (osc_value <= 1) {
      osc_step = 1;
    }
  }
  pace();
  ++frame_count;
  return result;
}

// Rotates the palette when a rotation is due, or else waits out the delay dla. A call that rotates
// returns without waiting.
void Saver::pace() {
  SaverHost& w = host();
  if (anim_mode != 0) {
    // The counter is tested before it is lowered, so a period of 2 rotates on the third call.
    // reverse_countdown works the same way but counts rotations, not calls.
    const bool anim_due = anim_countdown == 0;
    --anim_countdown;
    if (anim_due) {
      const bool reverse_due = reverse_countdown == 0;
      --reverse_countdown;
      if (reverse_due && !time_up()) {
        anim_mode = anim_mode == 1 ? 2 : 1;
        reverse_countdown = reverse_period;
      }
      app.display.pal().rotate(anim_mode, anim_range);
      anim_countdown = anim_period;
      return;
    }
    if (!(w.speed == 1 && dla != 0)) return;
  } else if (dla == 0 || time_up()) {
    return;
  }
  // The wait is measured from the end of the previous one, so drawing time counts towards it: with
  // dla at 20 and 15 ms of drawing, 5 ms remain. A negative dla waits for nothing.
  wait_until(frame_clock, static_cast<std::uint32_t>(dla > 0 ? dla : 0));
  frame_clock = GetTickCount();
}

float Saver::minutes_run() const { return static_cast<float>(since(start_clock)) / 60000.0f; }

// More than a query: once the limit is passed it clears ic, which ends the section's work. Speeds
// other than 1 to 3 have no limit. At speeds 2 and 3 a design with a delay gets one minute.
bool Saver::time_up() {
  const float m = minutes_run();
  bool up;
  switch (host().speed) {
    case 1: up = m > 30; break;
    case 2: up = dla > 0 ? m > 1 : m > static_cast<float>(run_minutes()); break;
    case 3: up = dla > 0 ? m > 1 : m > 2; break;
    default: up = false; break;
  }
  if (up) ic = 0;
  return up;
}

// Closes a section: one last step, no budget left, and half of the remaining layout budget given
// up. Designs of 5 minutes or more then hold the picture for 15 seconds at speed 1 and for 5 at
// other speeds, unless a message arrives or they have run for a minute or less at another speed.
void Saver::end_section() {
  step();
  ic = 0;
  layout_budget /= 2;
  const float m = minutes_run();
  if (run_minutes() < 5) return;
  const int speed = host().speed;
  if (m <= 1 && speed != 1) return;
  const std::uint32_t hold = speed == 1 ? 15000u : 5000u;
  wait_until(GetTickCount(), hold + 1);
}

void Saver::finish() {
  ic = 0;
  // Also keeps the destructor from shrinking the areas, which it does just for designs still
  // marked as running.
  running = false;
  // A design cut short counts as one minute; the total never wraps below zero.
  const std::int64_t total = static_cast<std::int64_t>(run_total) - run_minutes() + 1;
  run_total = total < 0 ? 0u : (total > 0xFFFFFFFFll ? 0xFFFFFFFFu : static_cast<std::uint32_t>(total));
  host().forget_newest();
}

// Gives the design a new frame, or the full square in about half of the calls. Speed 1 leaves both
// frame and scales as they are.
void Saver::random_frame() {
  SaverHost& w = host();
  if (w.speed == 1) return;
  if (u() >= 0.5 && (layout_phase != 2 || (spread != 9 && spread != 11))) {
    // A frame covering 95 percent or more of the square's area of 4 gives f = 1, the largest frame
    // that fits. Otherwise f is random and above 0.
    const double f = (frame.x1 - frame.x0) * (frame.y1 - frame.y0) / 4 >= 0.95 ? 1.0 : 1 - u();
    const auto& R = w.regime_values;
    auto reg = [&](int i) { return R.in_range(i) ? static_cast<double>(R[i]) : 0.0; };
    double x0, y0, xs, ys;
    if (layout_phase == 2 && (spread == 8 || spread == 12)) {
      // Spreads 8 and 12 take their position from the regime values instead of fresh random
      // numbers. A value of 0 puts the frame at the low edge and 1 at the high edge.
      const double o = max_area_width > 0 ? f * 2 * max_area_height / max_area_width : 2 * f;
      const int i = spread == 8 ? 0 : 2;
      x0 = (2 - o) * reg(i) - 1;
      y0 = (2 - 2 * f) * reg(i + 1) - 1;
      xs = o;
      ys = 2 * f;
    } else {
      const double wd = max_area_width, ht = max_area_height;
      // The longer side is shortened so that the frame is square in pixels. For an area of 800 by
      // 600 and f = 0.5, xs is 0.75 and ys is 1, which is 300 pixels each way.
      if (wd > ht) {
        xs = f * 2 * ht / wd;
        ys = 2 * f;
      } else {
        xs = 2 * f;
        ys = ht > 0 ? f * 2 * wd / ht : 2 * f;
      }
      x0 = u() * (2 - xs) - 1;
      y0 = u() * (2 - ys) - 1;
    }
    frame.x0 = static_cast<float>(x0);
    frame.update();
    frame.y0 = static_cast<float>(y0);
    frame.update();
    frame.x1 = static_cast<float>(x0 + xs);
    frame.update();
    frame.y1 = static_cast<float>(y0 + ys);
    frame.update();
  } else {
    frame.reset();
  }
  scale_areas();
}

// Recomputes the sizes and scales that depend on the areas and the frame, so it must follow a
// change to either. It also picks a new group at random and uses random numbers for that.
void Saver::scale_areas() {
  SaverHost& w = host();
  const auto n = static_cast<std::int32_t>(areas.count);
  if (n == 0) {
    max_area_width = max_area_height = 0;
    units_per_pixel_x = units_per_pixel_y = 1;
    return;
  }
  // The group first: a random area's group, then the largest sizes within it.
  for (int round = 0; round < 64; ++round) {
    int g = -1;
    // Drawing an area rather than a group makes large groups likelier. Group -1 is passed over. If
    // no other group turns up, or a message cuts the search short, group 0 is used.
    for (int tries = 0; tries < 64; ++tries) {
      Area** pa = areas.at(trunc_i32(u() * n));
      g = pa ? (*pa)->group : -1;
      if (g != -1 || !w.no_msg()) break;
    }
    group = g == -1 ? 0 : g;
    max_area_width = max_area_height = 0;
    ListIter<Area*> it(areas);
    for (Area** pa = it.first(); pa; pa = it.next()) {
      const Area& a = **pa;
      if (a.group == group) {
        max_area_width = std::max(max_area_width, static_cast<float>(a.width()));
        max_area_height = std::max(max_area_height, static_cast<float>(a.height()));
      }
      if (!w.no_msg()) break;
    }
    if ((max_area_width > 0 && max_area_height > 0) || !w.no_msg()) break;
  }
  if (max_area_width == 0) {
    Area** last = areas.at(n - 1);
    if (last) {
      max_area_width = static_cast<float>((*last)->width());
      max_area_height = static_cast<float>((*last)->height());
    }
  }
  const float fw = frame.x1 - frame.x0, fh = frame.y1 - frame.y0;
  ListIter<Area*> it(areas);
  for (Area** pa = it.first(); pa; pa = it.next()) {
    Area& a = **pa;
    // The length of one pixel in the design's unit coordinates. A full frame 2 wide over an area
    // 800 wide gives 0.0025, and a frame half as wide gives 0.005.
    a.scale_x = (4 / fw) / static_cast<float>(a.width());
    a.scale_y = (4 / fh) / static_cast<float>(a.height());
  }
  if (fw > 0 && fh > 0 && max_area_width > 0 && max_area_height > 0) {
    units_per_pixel_x = 4 / max_area_width / fw;
    units_per_pixel_y = 4 / max_area_height / fh;
  } else {
    units_per_pixel_x = units_per_pixel_y = 1;
  }
}

void Saver::random_depth() {
  SaverHost& w = host();
  warp_count = trunc_i32(6 * u()) + 1;
  if (warp_count > kMaxWarps) warp_count = kMaxWarps;
  for (int i = 0; i < warp_count; ++i) {
    for (int draws = 0; draws < 12; ++draws) {
      const int k = range(18, 4);
      // The draw is stored before it is tested, so after twelve refusals, or when a message waits,
      // the last draw stays even if the spread or mirror mode bars it.
      warp_ops[i] = k;
      bool ok;
      if (spread == 8 || spread == 9)
        ok = k == 0;
      else if (spread == 10)
        ok = k != 2 && k != 3 && k != 11;
      else
        ok = true;
      if (ok && (w.mirror_mode == 2 || w.mirror_mode == 3)) ok = k != 3 && k != 7;
      if (ok || !w.no_msg()) break;
    }
  }
}

// The cosine and sine are kept beside the angle, so change the angle through this method to keep
// the three in step.
void Saver::set_angle(double a) {
  angle = static_cast<float>(a);
  angle_cos = static_cast<float>(std::cos(a));
  angle_sin = static_cast<float>(std::sin(a));
}
